#pragma once

// How long the effect rings on after its input falls silent, from the settings alone: what the
// host is told as the plug-in's tail. Hosts that honour it (suspending plug-ins on silent input,
// rendering offline) must not cut echoes or reverb that are still above -90 dBFS, so every part
// of the estimate errs long.
namespace TailLength
{
struct Settings
{
    bool delayOn = true, reverbOn = true, parallel = false;

    // Delay module: one beat of its clock, the larger offset as a fraction of the beat, the
    // modulation depth (0 ... 1, the delay swings by up to 70 % of itself), ping-pong (every
    // repeat after the first travels twice), and the "Regen" value (0 ... 10).
    double beatSeconds = 0.5, offsetFraction = 0.0, modulationDepth = 0.0;
    bool pingPong = false;
    double regen = 0.0;

    // Reverb module: pre-delay, the "Decay" value (0 ... 10) and the plate's length scale.
    double preDelaySeconds = 0.0, decay = 0.0, plateScale = 1.0;

    // Gain after the modules that could lift a quiet remainder above -90 dBFS again: every boost
    // of the module trims, the wet output and the main output, in decibels.
    double boostDb = 0.0;

    // The oversampling latency the plug-in reports.
    double latencySeconds = 0.0;
};

// Seconds; infinity where the settings can sustain a signal indefinitely.
double seconds (const Settings&);

// From this "Regen" value on the delay module's loop can hold a signal on its own.
constexpr double sustainingRegen = 7.0;
// The longest finite tail reported; longer estimates are reported as infinite.
constexpr double longestFiniteSeconds = 3600.0;

// Parts of the estimate, for tests and for the processor.
double delaySeconds (const Settings&);
double reverbSeconds (const Settings&);
} // namespace TailLength
