#pragma once

#include "HostedPlugin.h"

#include <initializer_list>
#include <utility>

// Signals and measurements for the host tests that listen to the plug-in's audio.
namespace k746host
{
namespace ids
{
constexpr const char* bypass = "tb_k746_bypass_btn";
constexpr const char* polarity = "tb_k746_pol_btn";
constexpr const char* oversampling = "tb_k746_os_btn";
constexpr const char* delayPower = "tb_k746_k742power_btn";
constexpr const char* reverbPower = "tb_k746_k745power_btn";
constexpr const char* moduleOrder = "tb_k746_moduleorder_btn";
constexpr const char* parallel = "tb_k746_paralel_btn";
constexpr const char* wetSaturation = "tb_k746_k741inputsat_sldr";
constexpr const char* mix = "tb_k746_k741mix_sldr";

constexpr const char* clockRate = "tb_k746_k742clockRate_sldr";
constexpr const char* regen = "tb_k746_k742regen_sldr";
constexpr const char* delayMix = "tb_k746_k742mix_sldr";
constexpr const char* noiseSwitch = "tb_k746_k742bbdnoise_btn";
constexpr const char* modDepth = "tb_k746_k742modepth_sldr";
constexpr const char* texture = "tb_k746_k742bbd_sldr";
constexpr const char* delayLockToHost = "tb_k746_k742locktodaw_btn";
constexpr const char* delayRhythm = "tb_k746_k742rythm_sldr";
constexpr const char* delaySubDivision = "tb_k746_k742timesign_box";

constexpr const char* preDelay = "tb_k746_k745predelay_sldr";
constexpr const char* reverbMix = "tb_k746_k745mix_sldr";
constexpr const char* decay = "tb_k746_k745decay_sldr";

constexpr const char* duckingMode = "tb_k746_duckingmode_sldr";
constexpr const char* duckingPosition = "tb_k746_duckingpos_box";
constexpr const char* duckingThreshold = "tb_k746_duckingthrshld_sldr";
constexpr const char* duckingRatio = "tb_k746_duckingratio_sldr";
constexpr const char* duckingRelease = "tb_k746_duckingrel_sldr";
} // namespace ids

using Settings = std::initializer_list<std::pair<const char*, float>>;

// Sets each parameter through the host; the plug-in receives them with the next block.
void apply (HostedPlugin& host, Settings settings);

// Both modules off and no wet saturation, everything else at its default: the chain must pass a
// signal below the clipper's knee unchanged.
void applyTransparentSettings (HostedPlugin& host);

// Runs the given seconds of silence through the plug-in (delivering pending parameter changes
// and letting glides and ramps settle) and discards the output.
void runSilence (HostedPlugin& host, double seconds);

// The plug-in starts each module's flush when it is created; its timed steps mute the delay
// feedback and the reverb tank again until 1.2 s after creation. Waits until they are over.
void waitForStartupFlush (const HostedPlugin& host);

juce::AudioBuffer<float> impulse (int numChannels, int numSamples, int position, float amplitude);
juce::AudioBuffer<float> sine (int numChannels, int numSamples, double sampleRate, double frequency, float amplitude);

// Largest |a - b| over every channel and sample, with b read `delay` samples earlier than a
// (samples before b's start count as 0).
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int delay = 0);

bool allFinite (const juce::AudioBuffer<float>& buffer);

// Sum of squares over every channel of the samples [start, end).
double energy (const juce::AudioBuffer<float>& buffer, int start, int end);

// RMS level in dB of one channel over [start, end).
double rmsDecibels (const juce::AudioBuffer<float>& buffer, int channel, int start, int end);

// Index of the largest magnitude of one channel over [start, end).
int peakIndex (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int end = -1);

// First index of one channel whose magnitude exceeds the threshold; -1 when none does.
int firstIndexAbove (const juce::AudioBuffer<float>& buffer, int channel, float threshold);

// Indices of the samples of one channel whose magnitude exceeds the threshold.
std::vector<int> indicesAbove (const juce::AudioBuffer<float>& buffer, int channel, float threshold);
} // namespace k746host
