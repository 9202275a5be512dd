/*
 * Maps each Param slot to its string id and back, and holds the shared choice-name lists. The id
 * table is built once on first use as pointers to the ParamIds strings, laid out in Param order.
 * paramIdOf indexes that table and paramSlotOf searches it.
 */
#include "core/Identifiers.h"

#include <array>

namespace
{
const std::array<const juce::String*, numParamSlots>& slotIds()
{
    using namespace ParamIds;
    // The position in this list is the slot number, so the entries must follow the Param enum
    // exactly. The array's size is numParamSlots, so an extra entry fails to compile.
    static const std::array<const juce::String*, numParamSlots> ids {
        &infoDump, &bypass, &polarity, &oversampling, &bbdPower, &clockRate, &regen, &bbdLpf,
        &bbdBw, &bbdHpf, &modDepth, &modRate, &texture, &bbdMix, &bbdPhase, &pingPongType,
        &offsetLeft, &offsetRight, &bbdSat, &bbdLockToDaw, &bbdRhythm, &bbdSubDiv, &noiseSwitch,
        &noiseLevel, &bbdInput, &bbdOutput, &revPower, &revLockToDaw, &preDelay, &revSubDiv,
        &revRhythm, &damping, &decay, &diffOne, &plateSize, &revSat, &diffTwo, &revHpf,
        &revBandwidth, &revLpf, &revInput, &revMix, &revOutput, &wetOut, &wetSat, &mix,
        &duckingPos, &duckingThreshold, &duckingRelease, &duckingAttack, &duckingKnee,
        &duckingRatio, &duckingMode, &moduleOrder, &processingType, &gainReduction, &mixType,
        &mainOut, &reset
    };
    return ids;
}
} // namespace

const juce::String& paramIdOf (Param p) noexcept
{
    // There is no range check, so p must be a real slot below Param::count.
    return *slotIds()[(size_t) p];
}

int paramSlotOf (const juce::String& id) noexcept
{
    const auto& ids = slotIds();
    // A linear scan with a case-sensitive compare, where the first match wins.
    for (size_t i = 0; i < ids.size(); ++i)
        if (*ids[i] == id)
            return (int) i;
    return -1;
}

const juce::StringArray& noteDivisionNames()
{
    static const juce::StringArray names { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64" };
    return names;
}

const juce::StringArray& duckingPositionNames()
{
    static const juce::StringArray names { "DLY", "REV", "D+R", "OUT" };
    return names;
}
