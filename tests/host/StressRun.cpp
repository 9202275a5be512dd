/*
 * Runs seeded stress sessions on one hosted plug-in: before each block it moves every parameter,
 * fills the block with a chosen signal, processes it and checks every output sample. parameters
 * and lastValues are filled in expectedParameters order, and pressReset and parameterSnapshot rely
 * on that shared indexing. prepare has to come before run. The first bad sample writes failure,
 * which makes passed false and stops any further blocks. Block sizes, automation values, noise and
 * the DC sign all come from rng, which is seeded once in the constructor.
 */
#include "StressRun.h"

#include "ExpectedParameters.h"

#include <cmath>

namespace k746host
{
const char* describe (StressSignal signal) noexcept
{
    switch (signal)
    {
        case StressSignal::noise: return "noise";
        case StressSignal::silence: return "silence";
        case StressSignal::square: return "square";
        case StressSignal::dc: return "DC";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

const char* describe (Automation automation) noexcept
{
    switch (automation)
    {
        case Automation::hold: return "held";
        case Automation::ends: return "range ends";
        case Automation::corners: return "random ends";
        case Automation::random: return "random values";
        case Automation::mixed: return "ends and random values";
    }
    return "?";
}

StressRun::StressRun (HostedPlugin& hostToDrive, juce::int64 seedToUse)
    : host (hostToDrive), seed (seedToUse), rng (seedToUse)
{
    for (const auto& expected : expectedParameters())
    {
        auto& parameter = host.parameter (expected.id);
        parameters.push_back (&parameter);
        // lastValues starts from each parameter's current normalised value, so a snapshot taken
        // before any automation shows the starting values.
        lastValues.push_back (parameter.getValue());
    }
}

bool StressRun::prepare (double sampleRate, int maximumBlockSize, const juce::AudioChannelSet& channels)
{
    spec = { sampleRate, maximumBlockSize, channels };
    // The block is sized for the maximum even if prepare fails; the result is kept for run's
    // assertion.
    isPrepared = host.prepare (spec);
    block.setSize (channels.size(), maximumBlockSize);
    return isPrepared;
}

void StressRun::release()
{
    host.release();
    isPrepared = false;
}

void StressRun::run (int numBlocks, int blockSize, StressSignal signal, Automation automation)
{
    jassert (isPrepared);
    // The DC sign is drawn again on every call to run, not once per session.
    if (signal == StressSignal::dc)
        dcLevel = rng.nextBool() ? 1.0f : -1.0f;

    for (int b = 0; b < numBlocks && passed(); ++b)
    {
        // A positive size is capped at the prepared maximum, so 4096 prepared for 17 gives 17;
        // zero draws from 1 to the maximum inclusive, because nextInt (n) returns 0 to n - 1.
        const int size = blockSize > 0 ? juce::jmin (blockSize, spec.maximumBlockSize)
                                       : 1 + rng.nextInt (spec.maximumBlockSize);
        automate (automation);
        fillInput (signal, size);
        host.processBlock (block);
        checkOutput (size, signal, automation);
    }
}

void StressRun::pressReset (StressSignal signal)
{
    // Finds the reset button's position in expectedParameters, which is also its index in
    // parameters.
    const auto reset = (size_t) std::distance (expectedParameters().begin(),
                                               std::find_if (expectedParameters().begin(), expectedParameters().end(),
                                                             [] (const auto& p) { return juce::String (p.id) == "tb_k746_reset_btn"; }));
    for (float value : { 1.0f, 0.0f })
    {
        setNormalised (reset, value);
        const int size = 1 + rng.nextInt (spec.maximumBlockSize);
        fillInput (signal, size);
        host.processBlock (block);
        checkOutput (size, signal, Automation::hold);
    }
}

void StressRun::automate (Automation automation)
{
    if (automation == Automation::hold)
        return;

    // This toggles on every moving block of any mode, so the first ends block after construction
    // goes high, and where ends falls after other modes depends on how many of them ran.
    highEndsNext = ! highEndsNext;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        float value = 0.0f;
        switch (automation)
        {
            case Automation::ends: value = highEndsNext ? 1.0f : 0.0f; break;
            case Automation::corners: value = rng.nextBool() ? 1.0f : 0.0f; break;
            case Automation::random: value = rng.nextFloat(); break;
            case Automation::mixed:
            {
                const int pick = rng.nextInt (4);
                // Picks 0 and 1 give the low and high ends, and picks 2 and 3 give a random point,
                // so each end comes up a quarter of the time.
                value = pick == 0 ? 0.0f : pick == 1 ? 1.0f : rng.nextFloat();
                break;
            }
            case Automation::hold: break;
        }
        setNormalised (i, value);
    }
}

void StressRun::setNormalised (size_t parameterIndex, float value)
{
    parameters[parameterIndex]->setValueNotifyingHost (value);
    // Records what was requested, not what the parameter reads back, for use in the failure
    // snapshot.
    lastValues[parameterIndex] = value;
}

void StressRun::fillInput (StressSignal signal, int numSamples)
{
    // Existing content is dropped and storage is reused, since prepare already sized the block for
    // the maximum.
    block.setSize (spec.channels.size(), numSamples, false, false, true);
    // A 100 Hz square: at 48000 Hz the phase advances 1/480 per sample, so it stays at +1 for 240
    // samples and then at -1 for 240.
    const double squareStep = 100.0 / spec.sampleRate;

    for (int i = 0; i < numSamples; ++i)
    {
        // The phase moves once per sample frame and continues across blocks, so every channel gets
        // the same value.
        const float square = squarePhase < 0.5 ? 1.0f : -1.0f;
        squarePhase += squareStep;
        squarePhase -= std::floor (squarePhase);

        for (int c = 0; c < block.getNumChannels(); ++c)
        {
            float value = 0.0f;
            switch (signal)
            {
                case StressSignal::noise: value = 2.0f * rng.nextFloat() - 1.0f; break;
                case StressSignal::silence: value = 0.0f; break;
                case StressSignal::square: value = square; break;
                case StressSignal::dc: value = dcLevel; break;
            }
            block.setSample (c, i, value);
        }
    }
}

bool StressRun::checkOutput (int numSamples, StressSignal signal, Automation automation)
{
    // Counted before the check, so the block number in the report starts at 1.
    ++blocksRun;
    for (int c = 0; c < block.getNumChannels(); ++c)
    {
        const float* out = block.getReadPointer (c);
        for (int i = 0; i < numSamples; ++i)
        {
            // NaN and infinities fail std::isfinite; anything at or above the ceiling in magnitude
            // also fails.
            if (std::isfinite (out[i]) && std::abs (out[i]) < outputCeiling)
                continue;

            failure << "seed " << juce::String (seed) << ": sample " << out[i] << " at channel " << c << ", index "
                    << i << " of block " << juce::String (blocksRun) << " (" << numSamples << " samples of "
                    << describe (signal) << ", parameters at " << describe (automation) << ", "
                    << spec.channels.getDescription() << " at " << spec.sampleRate << " Hz, prepared for "
                    << spec.maximumBlockSize << ")\nparameters (normalised): " << parameterSnapshot();
            // Only the first bad sample is reported, and its block is left out of checkedSamples.
            return false;
        }
    }
    checkedSamples += numSamples * block.getNumChannels();
    return true;
}

juce::String StressRun::parameterSnapshot() const
{
    juce::StringArray values;
    const auto& expected = expectedParameters();
    for (size_t i = 0; i < lastValues.size(); ++i)
        values.add (juce::String (expected[i].id) + "=" + juce::String (lastValues[i], 4));
    return values.joinIntoString (", ");
}
} // namespace k746host
