#pragma once

#include <juce_core/juce_core.h>

// Value-to-text and text-to-value conversions of the parameters. Every value is widened from
// float to double before it is formatted; the maximum length the host passes is ignored.
namespace ParameterText
{
// General notation, at most six significant digits, no trailing zeros ("0.5", "70", "-4.5").
juce::String general (float value);
// Fixed notation with the given number of decimals.
juce::String fixed (float value, int decimals);
// Below 1000: general + " Hz"; from 1000 up: two decimals of value / 1000 + " kHz".
juce::String frequency (float value);
// 0: "OFF", 1: "Dotted", anything else: "Triplet".
juce::String rhythm (float value);
// 0: "PP OFF", 2: "L|R", anything else: "L+R".
juce::String pingPong (float value);
// 0: "OFF", 1: "DUCK", 2: "KCUD", anything else: "GATE".
juce::String duckingMode (float value);
// "ON" above 0.5, else "OFF".
juce::String onOff (float value);
// Entry of the list at the whole part of the value, "Unknown" outside it.
juce::String listEntry (const juce::StringArray& names, float value);
juce::String noteDivisionToText (float value, int maximumLength);
juce::String duckingPositionToText (float value, int maximumLength);
// "120.0 bpm" or "500 ms" for a clock rate in BPM, by unit (0 BPM, 1 ms) and Shift.
juce::String clockRate (float bpm, int unit, bool shiftDown);

// The number at the start of the text; 0 when there is none.
float number (const juce::String& text);
// A trailing k or K multiplies by 1000.
float kNumber (const juce::String& text);
// Positive results are negated.
float negatedNumber (const juce::String& text);
// With unit 1 the text is milliseconds per beat and becomes BPM.
float clockNumber (const juce::String& text, int unit);
} // namespace ParameterText
