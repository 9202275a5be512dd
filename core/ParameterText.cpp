/*
 * Formats parameter values as display text and parses typed text back into values. The labelled
 * modes compare exact values, so any value that matches no earlier case takes the last label.
 */
#include "core/ParameterText.h"

#include "core/Identifiers.h"

namespace ParameterText
{
juce::String general (float value) { return juce::String (value); }

juce::String fixed (float value, int decimals) { return juce::String (value, decimals); }

juce::String frequency (float value)
{
    // 999 gives "999 Hz" and 1500 gives "1.50 kHz".
    if (value < 1000.0f)
        return general (value) + " Hz";
    return fixed (value / 1000.0f, 2) + " kHz";
}

juce::String rhythm (float value)
{
    if (value == 0.0f) return "OFF";
    if (value == 1.0f) return "Dotted";
    return "Triplet";
}

juce::String pingPong (float value)
{
    if (value == 0.0f) return "PP OFF";
    if (value == 2.0f) return "L|R";
    return "L+R";
}

juce::String duckingMode (float value)
{
    if (value == 0.0f) return "OFF";
    if (value == 1.0f) return "DUCK";
    if (value == 2.0f) return "KCUD";
    return "GATE";
}

juce::String onOff (float value) { return value > 0.5f ? "ON" : "OFF"; }

juce::String listEntry (const juce::StringArray& names, float value)
{
    // Truncation toward zero; NaN and huge values never index the list.
    if (! (value > -1.0f && value < (float) names.size()))
        return "Unknown";
    // Values between -1 and 0 pass the range test and truncate to 0, so -0.5 shows the first
    // entry, and 2.7 shows entry 2.
    const int index = (int) value;
    return juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String ("Unknown");
}

juce::String noteDivisionToText (float value, int) { return listEntry (noteDivisionNames(), value); }

juce::String duckingPositionToText (float value, int) { return listEntry (duckingPositionNames(), value); }

juce::String clockRate (float bpm, int unit, bool shiftDown)
{
    const auto bpmText = [bpm] { return fixed (bpm, 1) + " bpm"; };
    const auto msText = [bpm]
    {
        // 60000 / 120 rounds to 500, giving "500 ms".
        const float ms = std::round (60000.0f / bpm);
        return general (ms) + " ms";
    };

    // Shift swaps the two units, and any other unit shows "No Unit".
    if (unit == 0) return shiftDown ? msText() : bpmText();
    if (unit == 1) return shiftDown ? bpmText() : msText();
    return "No Unit";
}

float number (const juce::String& text) { return (float) text.getDoubleValue(); }

float kNumber (const juce::String& text)
{
    // "2.5k" gives 2500; text without a k is read as it stands.
    if (text.endsWithChar ('k') || text.endsWithChar ('K'))
        return number (text.dropLastCharacters (1)) * 1000.0f;
    return number (text);
}

float negatedNumber (const juce::String& text)
{
    const float v = number (text);
    // Only positive values flip: "12" and "-12" both give -12, and 0 stays 0.
    return v > 0.0f ? -v : v;
}

float clockNumber (const juce::String& text, int unit)
{
    const float v = number (text);
    // "500" in unit 1 becomes 60000 / 500 = 120 BPM, while in unit 0 the number passes through
    // unchanged.
    return unit == 1 ? 60000.0f / v : v;
}
} // namespace ParameterText
