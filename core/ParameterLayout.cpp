/*
 * Builds the parameter list the host sees. Each control is registered with its range, step, skew,
 * default and a pair of text converters, and its ID is appended to parameterIds, which the
 * processor later walks to attach listeners and to re-send every value during preparation. Most
 * controls go through the addFloat lambda to addFloatParameter, which reads each default from the
 * control's mirror, so the mirrors must already hold their starting values when
 * createParameterLayout runs. Choices, bypass and the AAX-only gain-reduction meter are registered
 * differently, and every display lambda ignores the host's maximum length.
 */
#include "core/PluginProcessor.h"
#include "core/ParameterText.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
namespace T = ParameterText;

// Text factories adapt ParameterText to the (value, maximum length) signature the attributes
// expect, and they drop the length argument.
auto generalText() { return [] (float v, int) { return T::general (v); }; }
// The suffix is captured as a raw pointer, so it must outlive the parameter; every caller passes a
// string literal.
auto generalWith (const char* suffix) { return [suffix] (float v, int) { return T::general (v) + suffix; }; }
auto fixedText (int decimals) { return [decimals] (float v, int) { return T::fixed (v, decimals); }; }
// The value is rounded to the given decimals before the suffix is added, so fixedWith (1, " dB")
// shows 2.46 as "2.5 dB".
auto fixedWith (int decimals, const char* suffix)
{
    return [decimals, suffix] (float v, int) { return T::fixed (v, decimals) + suffix; };
}
auto frequencyText() { return [] (float v, int) { return T::frequency (v); }; }
auto rhythmText() { return [] (float v, int) { return T::rhythm (v); }; }
auto onOffText() { return [] (float v, int) { return T::onOff (v); }; }

// Parsers: kNumberParse also accepts a k suffix, so "8k" gives 8000, and negatedParse turns "20"
// into -20 for ranges below zero.
auto numberParse() { return [] (const juce::String& t) { return T::number (t); }; }
auto kNumberParse() { return [] (const juce::String& t) { return T::kNumber (t); }; }
auto negatedParse() { return [] (const juce::String& t) { return T::negatedNumber (t); }; }
} // namespace

void PluginProcessor::addFloatParameter (Layout& layout, const juce::String& id, const juce::String& name,
                                         const std::atomic<float>& defaultValue, float minimum, float maximum,
                                         float interval, float skew,
                                         std::function<juce::String (float, int)> valueToText,
                                         std::function<float (const juce::String&)> textToValue)
{
    // The ID is recorded in layout order, and the listeners and the re-dispatch in prepareToPlay
    // come only from this list, so a parameter left out of it would never reach parameterChanged.
    parameterIds.add (id);
    // Only the gain-reduction ID is marked as a compressor/limiter gain-reduction meter; every
    // other float is generic.
    const auto category = id == ParamIds::gainReduction
                              ? juce::AudioProcessorParameter::compressorLimiterGainReductionMeter
                              : juce::AudioProcessorParameter::genericParameter;
    // Symmetric skew is off, so a skew below 1 gives low values more of the control's travel. The
    // default is read from the mirror once, here.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name,
        juce::NormalisableRange<float> (minimum, maximum, interval, skew, false),
        defaultValue.load(),
        juce::AudioParameterFloatAttributes()
            .withLabel ({})
            .withCategory (category)
            .withStringFromValueFunction (std::move (valueToText))
            .withValueFromStringFunction (std::move (textToValue))));
}

// The order of the add calls below is the order of the parameters the processor exposes.
juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    using P = Param;
    namespace I = ParamIds;
    Layout layout;

    // Resolves the enum slot to its ID and mirror, so each default follows whatever the mirror
    // holds when the layout is built.
    const auto addFloat = [this, &layout] (P p, const juce::String& name, float minimum, float maximum,
                                           float interval, float skew, std::function<juce::String (float, int)> toText,
                                           std::function<float (const juce::String&)> fromText)
    {
        addFloatParameter (layout, paramIdOf (p), name, mirror (p), minimum, maximum, interval, skew,
                           std::move (toText), std::move (fromText));
    };
    // A two-state float with range 0 to 1, step 1 and no skew, shown as "0" or "1".
    const auto addSwitch = [&addFloat] (P p, const juce::String& name)
    {
        addFloat (p, name, 0.0f, 1.0f, 1.0f, 1.0f, generalText(), numberParse());
    };
    // Choices skip addFloatParameter, so they record their own ID. The mirror's float is truncated
    // to the default index, and the float-based text function is adapted to the integer index the
    // choice reports. No text-to-value function is given.
    const auto addChoice = [this, &layout] (P p, const juce::String& name, const juce::StringArray& names,
                                            juce::String (*toText) (float, int))
    {
        parameterIds.add (paramIdOf (p));
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { paramIdOf (p), 1 }, name, names, (int) mirror (p).load(),
            juce::AudioParameterChoiceAttributes().withStringFromValueFunction (
                [toText] (int index, int maximumLength) { return toText ((float) index, maximumLength); })));
    };

    addSwitch (P::infoDump, "InfoDump");

    // Bypass is a boolean registered directly under its ID, on when its mirror is non-zero;
    // getBypassParameter finds it by the same ID.
    parameterIds.add (I::bypass);
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { I::bypass, 1 }, "Bypass",
                                                            mirror (P::bypass).load() != 0.0f));

    addSwitch (P::polarity, "Polarity Flip");
    // Built like a switch, but it reads "ON" or "OFF" instead of "1" or "0".
    addFloat (P::oversampling, "OS SW", 0.0f, 1.0f, 1.0f, 1.0f, onOffText(), numberParse());
    addSwitch (P::bbdPower, "BBD Power");
    // With skew 0.42, the middle of the control lands near 592 BPM (20 + 2980 × 0.5^(1/0.42) ≈ 20
    // + 2980 × 0.192). Text goes through the processor because it depends on the cached unit and
    // Shift: 120 shows "120.0 bpm" in unit 0 and "500 ms" in unit 1. Typing "500" in unit 1 sets
    // 120.
    addFloat (P::clockRate, "ClockRate", 20.0f, 3000.0f, 0.1f, 0.42f,
              [this] (float v, int) { return clockRateToText (v); },
              [this] (const juce::String& t) { return clockTextToValue (t); });
    addFloat (P::regen, "Regen", 0.0f, 10.0f, 0.01f, 1.03f, fixedText (2), numberParse());
    // frequencyText switches to kHz from 1000 up, so 8000 shows "8.00 kHz", and kNumberParse lets
    // "8k" be typed back.
    addFloat (P::bbdLpf, "BBD LPF", 1000.0f, 20000.0f, 0.1f, 0.4f, frequencyText(), kNumberParse());
    addFloat (P::bbdBw, "BBD BW", 0.0f, 10.0f, 0.001f, 0.45f, fixedText (2), numberParse());
    // Always shown in Hz, up to "1000 Hz" at the top of the range, yet "1k" is still accepted.
    addFloat (P::bbdHpf, "BBD HPF", 5.0f, 1000.0f, 0.1f, 1.0f, generalWith (" Hz"), kNumberParse());
    addFloat (P::modDepth, "Mod Depth", 0.0f, 10.0f, 0.001f, 0.4f, fixedText (3), numberParse());
    // No space before the unit: 0.081 shows "0.08Hz".
    addFloat (P::modRate, "Mod Rate", 0.0f, 200.0f, 0.01f, 0.418f, fixedWith (2, "Hz"), numberParse());
    addFloat (P::texture, "Texture", 0.0f, 10.0f, 0.01f, 1.0f, fixedText (2), numberParse());
    addFloat (P::bbdMix, "BBD Mix", 0.0f, 100.0f, 0.1f, 1.0f, fixedWith (1, "% DLY"), numberParse());
    addSwitch (P::bbdPhase, "BBD Phase Flip");
    addFloat (P::pingPongType, "PingPong Type", 0.0f, 2.0f, 1.0f, 1.0f,
              [] (float v, int) { return T::pingPong (v); }, numberParse());
    // The percent sign comes first: 12.5 shows "%12.5".
    addFloat (P::offsetLeft, "L Offset", 0.0f, 20.0f, 0.1f, 1.0f,
              [] (float v, int) { return "%" + T::fixed (v, 1); }, numberParse());
    addFloat (P::offsetRight, "R Offset", 0.0f, 20.0f, 0.1f, 1.0f,
              [] (float v, int) { return "%" + T::fixed (v, 1); }, numberParse());
    addFloat (P::bbdSat, "BBD Sat", 0.0f, 10.0f, 0.1f, 1.0f, fixedText (1), numberParse());
    addSwitch (P::bbdLockToDaw, "BBD Lock2DAW");
    addFloat (P::bbdRhythm, "BBD Rythm", 0.0f, 2.0f, 1.0f, 1.0f, rhythmText(), numberParse());
    // Both subdivision choices use noteDivisionNames, so their entries and indices match.
    addChoice (P::bbdSubDiv, "BBD Sub Div", noteDivisionNames(), &T::noteDivisionToText);
    addSwitch (P::noiseSwitch, "Noise SW.");
    addFloat (P::noiseLevel, "Noise", -50.0f, -10.0f, 0.1f, 1.0f, generalWith (" dB"), numberParse());
    addFloat (P::bbdInput, "BBD In", -6.0f, 6.0f, 0.1f, 1.0f, fixedWith (1, " dB"), numberParse());
    addFloat (P::bbdOutput, "BBD Out", -6.0f, 6.0f, 0.1f, 1.0f, fixedWith (1, " dB"), numberParse());
    addSwitch (P::revPower, "REV Power");
    addSwitch (P::revLockToDaw, "REV Lock2DAW");
    addFloat (P::preDelay, "Pre Delay", 0.0f, 1000.0f, 1.0f, 1.0f, generalWith (" ms"), numberParse());
    addChoice (P::revSubDiv, "REV Sub Div", noteDivisionNames(), &T::noteDivisionToText);
    addFloat (P::revRhythm, "REV Rythm", 0.0f, 2.0f, 1.0f, 1.0f, rhythmText(), numberParse());
    addFloat (P::damping, "Damping", 5.0f, 15000.0f, 1.0f, 0.4f, frequencyText(), kNumberParse());
    addFloat (P::decay, "Decay", 0.0f, 10.0f, 0.01f, 1.01f, fixedText (2), numberParse());
    addFloat (P::diffOne, "Diff 1", 0.0f, 100.0f, 1.0f, 1.0f, generalText(), numberParse());
    // Stored as 0 to 2 but shown one higher, so 0 reads "Plate 1".
    addFloat (P::plateSize, "Plate Size", 0.0f, 2.0f, 1.0f, 1.0f,
              [] (float v, int) { return "Plate " + T::general (v + 1.0f); }, numberParse());
    addFloat (P::revSat, "REV Sat", 0.0f, 10.0f, 0.1f, 1.0f, fixedText (1), numberParse());
    addFloat (P::diffTwo, "Diff 2", 0.0f, 100.0f, 1.0f, 1.0f, generalText(), numberParse());
    addFloat (P::revHpf, "REV HPF", 10.0f, 1000.0f, 1.0f, 1.0f, generalWith (" Hz"), kNumberParse());
    addFloat (P::revBandwidth, "REV BandWidth", 0.0f, 10.0f, 0.001f, 0.45f, fixedText (2), numberParse());
    addFloat (P::revLpf, "REV LPF", 1000.0f, 10000.0f, 1.0f, 0.6f, frequencyText(), kNumberParse());
    addFloat (P::revInput, "REV In", -6.0f, 6.0f, 0.1f, 1.0f, fixedWith (1, " dB"), numberParse());
    addFloat (P::revMix, "REV Mix", 0.0f, 100.0f, 0.1f, 1.0f, fixedWith (1, "% REV"), numberParse());
    addFloat (P::revOutput, "REV Out", -6.0f, 6.0f, 0.1f, 1.0f, fixedWith (1, " dB"), numberParse());
    addFloat (P::wetOut, "Out", -12.0f, 12.0f, 0.1f, 1.0f, fixedWith (1, " dB"), numberParse());
    addFloat (P::wetSat, "Sat", 0.0f, 10.0f, 0.1f, 1.0f, fixedText (1), numberParse());
    addFloat (P::mix, "Mix", 0.0f, 100.0f, 0.1f, 1.0f, fixedWith (1, "% W "), numberParse());
    addChoice (P::duckingPos, "Ducking Pos", duckingPositionNames(), &T::duckingPositionToText);
    // The whole range lies below zero, so a typed "20" becomes -20 instead of a value above the
    // range.
    addFloat (P::duckingThreshold, "DKG Threshold", -50.0f, 0.0f, 0.1f, 1.0f, fixedWith (1, " dB"), negatedParse());
    addFloat (P::duckingRelease, "DKG Rel", 1.0f, 1000.0f, 0.1f, 0.7f, fixedWith (1, " ms"), numberParse());
    addFloat (P::duckingAttack, "DKG Atk", 1.0f, 500.0f, 0.1f, 1.0f, fixedWith (1, " ms"), numberParse());
    addFloat (P::duckingKnee, "DKG Knee", 0.0f, 20.0f, 0.1f, 1.0f, generalWith (" dB"), numberParse());
    // With skew 0.45, mid-travel gives 1 + 19 × 0.5^(1/0.45) ≈ 1 + 19 × 0.214, which shows as
    // "5.1:1".
    addFloat (P::duckingRatio, "DKG Ratio", 1.0f, 20.0f, 0.1f, 0.45f, fixedWith (1, ":1"), numberParse());
    addFloat (P::duckingMode, "DKG Mode", 0.0f, 3.0f, 1.0f, 1.0f,
              [] (float v, int) { return T::duckingMode (v); }, numberParse());
    // The value is continuous from 0 to 1 in steps of 0.1, but the text has two states split above
    // 0.5, so 0.5 still reads "BBD>REV". The same split applies to Processing Type.
    addFloat (P::moduleOrder, "Module Order", 0.0f, 1.0f, 0.1f, 1.0f,
              [] (float v, int) { return juce::String (v > 0.5f ? "REV>BBD" : "BBD>REV"); }, numberParse());
    addFloat (P::processingType, "Processing Type", 0.0f, 1.0f, 0.1f, 1.0f,
              [] (float v, int) { return juce::String (v > 0.5f ? "Paralel" : "Series"); }, numberParse());

    // The gain-reduction meter is added only for AAX, so there the parameter list and parameterIds
    // are one entry longer. timerCallback checks the same stored description before pushing the
    // meter value.
    wrapperTypeDescription = getWrapperTypeDescription (wrapperType);
    if (wrapperTypeDescription.equalsIgnoreCase ("AAX"))
        addFloat (P::gainReduction, "GR", 0.0f, 1.0f, 0.001f, 1.0f, generalText(), numberParse());

    // The display indexes mixRuleNames by the whole part of the value, 0 to 6, so that list's
    // order is the order of the steps.
    addFloat (P::mixType, "Mix Type", 0.0f, 6.0f, 1.0f, 1.0f,
              [this] (float v, int) { return mixRuleNames[(int) v]; }, numberParse());
    addFloat (P::mainOut, "M. Out", -9.0f, 9.0f, 0.1f, 1.0f, generalWith (" dB"), numberParse());
    // prepareToPlay leaves Reset and Bypass out when it re-sends every value.
    addFloat (P::reset, "Reset", 0.0f, 1.0f, 1.0f, 1.0f, onOffText(), numberParse());

    return layout;
}
