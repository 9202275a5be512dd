#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace k746host
{
// What a host must see of one parameter: the plug-in's id, its name, the range that maps the
// host's normalised value to the plug-in's value, the default as the host sees it and the text
// of that default.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float minimum;
    float maximum;
    float interval;
    float skew;
    float hostDefault;
    const char* defaultText;

    juce::NormalisableRange<float> range() const;
    float toNormalised (float plainValue) const;

    // The plug-in's value for a normalised value, snapped to the interval as the plug-in does.
    float toPlain (float normalisedValue) const;
};

// Every parameter in the order the host lists them.
const std::vector<ExpectedParameter>& expectedParameters();

// Looks a parameter up by its id; fails the test (and returns the first entry) when unknown.
const ExpectedParameter& expectedParameter (const juce::String& id);

// The VST3 parameter id a JUCE plug-in derives from a parameter's string id; hosts store
// automation under this number.
juce::uint32 vst3ParamIdFor (const juce::String& parameterId);
} // namespace k746host
