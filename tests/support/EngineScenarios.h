#pragma once

// Settings of the whole processor that the benchmark measures and the output digest test pins:
// the same scenarios in both, so a speed-up is always checked against the output it must keep.

#include "core/PluginProcessor.h"

#include <vector>

namespace k746scenario
{
enum class Scenario
{
    defaults,              // the parameter defaults
    everythingSeries,      // both modules in series with every part engaged
    everythingOversampled, // the same with oversampling
    everythingParallel     // the same in parallel, without oversampling
};

inline const char* name (Scenario s) noexcept
{
    switch (s)
    {
        case Scenario::defaults: return "defaults";
        case Scenario::everythingSeries: return "everything engaged, series";
        case Scenario::everythingOversampled: return "everything engaged, series, oversampled";
        case Scenario::everythingParallel: return "everything engaged, parallel";
    }
    return "?";
}

struct Setting
{
    const juce::String& id;
    float value; // plain value, in the parameter's own unit
};

// Noise, modulation, ping-pong, the module duckers, saturation in every stage, long pre-delay,
// large plate, regeneration and decay well up, a non-linear mixing law.
inline std::vector<Setting> everythingEngaged()
{
    return { { ParamIds::bbdPower, 1.0f },          { ParamIds::revPower, 1.0f },
             { ParamIds::noiseSwitch, 1.0f },       { ParamIds::noiseLevel, -30.0f },
             { ParamIds::modDepth, 4.0f },          { ParamIds::modRate, 2.5f },
             { ParamIds::pingPongType, 2.0f },      { ParamIds::offsetLeft, 8.0f },
             { ParamIds::offsetRight, 3.0f },       { ParamIds::regen, 5.5f },
             { ParamIds::texture, 6.0f },           { ParamIds::bbdSat, 4.0f },
             { ParamIds::revSat, 3.0f },            { ParamIds::wetSat, 5.0f },
             { ParamIds::duckingMode, 1.0f },       { ParamIds::duckingPos, 2.0f },
             { ParamIds::duckingThreshold, -24.0f }, { ParamIds::duckingRatio, 4.0f },
             { ParamIds::duckingRelease, 200.0f },  { ParamIds::preDelay, 80.0f },
             { ParamIds::plateSize, 2.0f },         { ParamIds::decay, 6.5f },
             { ParamIds::damping, 6000.0f },        { ParamIds::bbdMix, 50.0f },
             { ParamIds::revMix, 40.0f },           { ParamIds::mixType, 2.0f },
             { ParamIds::mix, 60.0f },              { ParamIds::bbdLpf, 9000.0f },
             { ParamIds::bbdHpf, 80.0f },           { ParamIds::revHpf, 60.0f } };
}

inline void set (PluginProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.parameterTree.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline void apply (PluginProcessor& processor, Scenario scenario)
{
    if (scenario == Scenario::defaults)
        return;
    for (const auto& s : everythingEngaged())
        set (processor, s.id, s.value);
    set (processor, ParamIds::oversampling, scenario == Scenario::everythingOversampled ? 1.0f : 0.0f);
    set (processor, ParamIds::processingType, scenario == Scenario::everythingParallel ? 1.0f : 0.0f);
}

} // namespace k746scenario
