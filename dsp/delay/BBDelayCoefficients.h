#pragma once

#include <array>

// Fixed IIR tables of the bucket-brigade line, designed for 44100 Hz and used unchanged at every
// host rate (so their corners scale with the rate). Index 0 first; every filter has unity gain at
// 0 Hz.
namespace bbd
{
// Anti-aliasing low-pass ahead of the clocked line: about 10 dB down at 2 kHz, 28 dB at 4 kHz.
inline constexpr std::array<double, 8> antiAliasB {
    2.808162654240159e-05, 0.0032426018495955006, 0.012293584052552252, 0.01781338547909389,
    0.011916614276706006,  0.0035167456678036435, 0.0003410959923962533, 6.65645917792087e-06
};
inline constexpr std::array<double, 8> antiAliasA {
    1.0, 0.2700248547651125, -2.3521012158481653, -0.4762425278249445,
    1.8582518032024018, 0.3078982162978644, -0.4814563958537805, -0.07721597509005941
};

// Reconstruction low-passes after the line: resonant, about +6 dB near 2 kHz; 11 dB (first) and
// 0.6 dB (second) down at 4 kHz.
inline constexpr std::array<double, 6> reconstructionFirstB {
    0.0005151601331843709, 0.030418215224448347, 0.06752981661722374,
    0.04770540623300939,   0.01033396947561468,  1.106873510238544e-05
};
inline constexpr std::array<double, 6> reconstructionFirstA {
    1.0, -0.6330030906668338, -1.1645664309142019, 0.7652950860778727, 0.3377612775125676, -0.14897208486870764
};
inline constexpr std::array<double, 3> reconstructionSecondB { 0.014402961508220614, 0.1237417037352146, 0.013226140504812323 };
inline constexpr std::array<double, 3> reconstructionSecondA { 1.0, -1.756724927511374, 0.9080592120760752 };

// Compander envelope followers: one pole with a time constant of about 8.2 ms at the given rate,
// b = {m, 0}, a = {1, m - 1}, m = e / (e + 0.0082), e = 1 / rate in single precision.
inline double envelopeCoefficient (double sampleRate) noexcept
{
    const double e = static_cast<double> (static_cast<float> (1.0 / sampleRate));
    return e / (e + 0.0082);
}
} // namespace bbd
