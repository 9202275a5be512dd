#pragma once

#include "HostedPlugin.h"

namespace k746host
{
// What the stress feeds the plug-in.
enum class StressSignal
{
    noise,   // full-scale white noise
    silence,
    square,  // full-scale square wave, 100 Hz
    dc       // full-scale DC, positive or negative per run
};

// How every parameter moves before each block. Every mode except hold moves all of them, every
// block, in one jump.
enum class Automation
{
    hold,     // leave the parameters where they are
    ends,     // all at the low end of their range, then all at the high end, alternating
    corners,  // each at one end of its range, chosen at random
    random,   // each at a random point of its range
    mixed     // each at the low end, the high end or a random point, chosen at random
};

const char* describe (StressSignal signal) noexcept;
const char* describe (Automation automation) noexcept;

// A seeded stress session on one hosted instance: feeds blocks of a signal while the host
// automates every parameter, and checks every output sample. All randomness comes from the seed,
// so a failure repeats exactly; the failure text says where it happened.
class StressRun
{
public:
    // +24 dBFS: a wild regeneration setting may ring, but never beyond this.
    static constexpr float outputCeiling = 15.848932f;

    StressRun (HostedPlugin& host, juce::int64 seed);

    bool prepare (double sampleRate, int maximumBlockSize, const juce::AudioChannelSet& channels);
    void release();

    // Runs the given number of blocks. A block size of 0 picks a random size from 1 up to the
    // prepared maximum for each block; a larger size than the maximum is cut to it. Stops at the
    // first output sample that is not finite or not below the ceiling.
    void run (int numBlocks, int blockSize, StressSignal signal, Automation automation);

    // "Reset" pressed for one block and released for the next, as a host's automation lane does.
    void pressReset (StressSignal signal);

    juce::MemoryBlock saveState() { return host.saveState(); }
    void restoreState (const juce::MemoryBlock& state) { host.restoreState (state); }

    bool passed() const noexcept { return failure.isEmpty(); }
    const juce::String& failureReport() const noexcept { return failure; }
    juce::int64 samplesChecked() const noexcept { return checkedSamples; }
    juce::Random& random() noexcept { return rng; }

private:
    void automate (Automation automation);
    void setNormalised (size_t parameterIndex, float value);
    void fillInput (StressSignal signal, int numSamples);
    bool checkOutput (int numSamples, StressSignal signal, Automation automation);
    juce::String parameterSnapshot() const;

    HostedPlugin& host;
    const juce::int64 seed;
    juce::Random rng;
    std::vector<juce::AudioProcessorParameter*> parameters;
    std::vector<float> lastValues;

    ProcessSpec spec;
    bool isPrepared = false;
    juce::AudioBuffer<float> block;
    double squarePhase = 0.0;
    float dcLevel = 1.0f;
    bool highEndsNext = false;

    juce::int64 blocksRun = 0;
    juce::int64 checkedSamples = 0;
    juce::String failure;
};
} // namespace k746host
