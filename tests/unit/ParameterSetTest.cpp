/*
 * Checks the processor's parameter list and the text conversions its parameters use. Small helpers
 * look up a parameter by id and convert between plain values and text through the parameter's own
 * normalised range, so every text test also exercises that range. Tests cover the count and order
 * per wrapper type, how declared defaults reach the host versus the mirrors, value-to-text and
 * text-to-value formatting, the clock-rate unit switch held in the extra values, and the
 * ParameterText list functions called directly.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/ParameterText.h"
#include "core/PluginProcessor.h"

namespace
{
juce::RangedAudioParameter& param (PluginProcessor& p, const juce::String& id)
{
    auto* parameter = p.parameterTree.getParameter (id);
    // EXPECT rather than ASSERT, so a missing id is reported with its name.
    EXPECT_NE (parameter, nullptr) << id;
    return *parameter;
}

juce::String textOf (PluginProcessor& p, const juce::String& id, float value)
{
    auto& parameter = param (p, id);
    // The plain value is normalised first because getText takes a 0 to 1 value. 100 is the maximum
    // text length.
    return parameter.getText (parameter.convertTo0to1 (value), 100);
}

float valueOfText (PluginProcessor& p, const juce::String& id, const juce::String& text)
{
    auto& parameter = param (p, id);
    // Parses text to a normalised value and maps it back into the parameter's plain range.
    return parameter.convertFrom0to1 (parameter.getValueForText (text));
}
} // namespace

TEST (ParameterSet, VariantsHaveTheirParameterCountsAndOrder)
{
    PluginProcessor vst3;
    // The default wrapper has 58 parameters, beginning with infoDump and ending with reset.
    ASSERT_EQ (vst3.parameterIds.size(), 58);
    EXPECT_EQ (vst3.parameterIds[0], ParamIds::infoDump);
    EXPECT_EQ (vst3.parameterIds[54], ParamIds::processingType);
    EXPECT_EQ (vst3.parameterIds[55], ParamIds::mixType);
    EXPECT_EQ (vst3.parameterIds[57], ParamIds::reset);
    EXPECT_EQ (vst3.wrapperTypeDescription, "Undefined");

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    PluginProcessor aax;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    // The AAX build adds gainReduction at index 55, so mixType moves from 55 to 56 and the count
    // becomes 59.
    ASSERT_EQ (aax.parameterIds.size(), 59);
    EXPECT_EQ (aax.parameterIds[55], ParamIds::gainReduction);
    EXPECT_EQ (aax.getParameters().size(), 59);
    EXPECT_EQ (param (aax, ParamIds::gainReduction).getCategory(),
               juce::AudioProcessorParameter::compressorLimiterGainReductionMeter);
}

TEST (ParameterSet, OutOfRangeDeclaredDefaultsBecomeRangeEndsButMirrorsKeepThem)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    PluginProcessor p;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    // Each declared default lies outside its range. The host default and the raw value use the
    // row's hostDefault, while the mirror keeps the declared value.
    const struct { Param slot; float declared; float hostDefault; } cases[] = {
        { Param::bbdHpf, 8000.0f, 1000.0f },
        { Param::noiseLevel, 0.0f, -10.0f },
        { Param::duckingRatio, 40.0f, 20.0f },
        { Param::gainReduction, 5.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        const auto& id = paramIdOf (c.slot);
        auto& parameter = param (p, id);
        EXPECT_FLOAT_EQ (parameter.convertFrom0to1 (parameter.getDefaultValue()), c.hostDefault) << id;
        EXPECT_FLOAT_EQ (p.parameterTree.getRawParameterValue (id)->load(), c.hostDefault) << id;
        EXPECT_FLOAT_EQ (p.getMirror (c.slot), c.declared) << id;
    }
}

TEST (ParameterSet, ValueTexts)
{
    PluginProcessor p;
    namespace I = ParamIds;
    // Damping switches to kHz with two decimals at 1000 Hz. mainOut shows one decimal for -4.5 but
    // none for 3, and moduleOrder changes order between 0.5 and 0.6.
    const struct { const juce::String& id; float value; const char* text; } cases[] = {
        { I::clockRate, 120.0f, "120.0 bpm" },
        { I::damping, 999.0f, "999 Hz" },
        { I::damping, 1000.0f, "1.00 kHz" },
        { I::damping, 15000.0f, "15.00 kHz" },
        { I::bbdLpf, 8000.0f, "8.00 kHz" },
        { I::mainOut, -4.5f, "-4.5 dB" },
        { I::mainOut, 3.0f, "3 dB" },
        { I::noiseLevel, -23.4f, "-23.4 dB" },
        { I::modRate, 0.08f, "0.08Hz" },
        { I::offsetLeft, 12.3f, "%12.3" },
        { I::mix, 100.0f, "100.0% W " },
        { I::bbdMix, 17.1f, "17.1% DLY" },
        { I::duckingRatio, 20.0f, "20.0:1" },
        { I::plateSize, 2.0f, "Plate 3" },
        { I::moduleOrder, 0.5f, "BBD>REV" },
        { I::moduleOrder, 0.6f, "REV>BBD" },
        { I::processingType, 1.0f, "Paralel" },
        { I::oversampling, 1.0f, "ON" },
        { I::reset, 0.0f, "OFF" },
        { I::pingPongType, 0.0f, "PP OFF" },
        { I::pingPongType, 1.0f, "L+R" },
        { I::pingPongType, 2.0f, "L|R" },
        { I::bbdRhythm, 1.0f, "Dotted" },
        { I::revRhythm, 2.0f, "Triplet" },
        { I::duckingMode, 2.0f, "KCUD" },
        { I::duckingMode, 3.0f, "GATE" },
        { I::mixType, 3.0f, "Sin4.5dB" },
        { I::bbdSubDiv, 2.0f, "1/4" },
        { I::duckingPos, 3.0f, "OUT" },
        { I::texture, 0.44f, "0.44" },
        { I::modDepth, 0.133f, "0.133" },
        { I::diffOne, 70.0f, "70" },
        { I::preDelay, 250.0f, "250 ms" },
        { I::bbdHpf, 1000.0f, "1000 Hz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textOf (p, c.id, c.value), juce::String (c.text)) << c.id << " " << c.value;
}

TEST (ParameterSet, TextsToValues)
{
    PluginProcessor p;
    namespace I = ParamIds;
    // A k or K suffix multiplies by 1000. Plain "12.5" and a bare "k" both land on 1000. A
    // positive threshold is read as negative, and unparseable text gives 0.
    const struct { const juce::String& id; const char* text; float value; } cases[] = {
        { I::bbdLpf, "12.5k", 12500.0f },
        { I::bbdLpf, "12.5K", 12500.0f },
        { I::bbdLpf, "12.5", 1000.0f },
        { I::bbdLpf, "k", 1000.0f },
        { I::duckingThreshold, "12", -12.0f },
        { I::duckingThreshold, "-12", -12.0f },
        { I::clockRate, "500", 500.0f },
        { I::regen, "abc", 0.0f },
        { I::damping, "2k", 2000.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (valueOfText (p, c.id, c.text), c.value, 0.051f) << c.id << " '" << c.text << "'";
}

TEST (ParameterSet, ClockRateFollowsTheUnitSetting)
{
    PluginProcessor p;
    // Unit 1 shows the rate as a period of 60000 / bpm, so 120 bpm is 500 ms and the 20 to 3000
    // bpm range maps to 3000 to 20 ms.
    p.setExtraValue (1, Ids::clockRateUnit, Ids::extraType);
    EXPECT_EQ (textOf (p, ParamIds::clockRate, 120.0f), "500 ms");
    EXPECT_EQ (textOf (p, ParamIds::clockRate, 3000.0f), "20 ms");
    EXPECT_EQ (textOf (p, ParamIds::clockRate, 20.0f), "3000 ms");
    EXPECT_NEAR (valueOfText (p, ParamIds::clockRate, "500"), 120.0f, 0.05f);
    // A parsed 0 ms or unparseable text gives the top rate of 3000, and -5 gives the bottom rate
    // of 20.
    EXPECT_NEAR (valueOfText (p, ParamIds::clockRate, "0"), 3000.0f, 0.05f);
    EXPECT_NEAR (valueOfText (p, ParamIds::clockRate, "x"), 3000.0f, 0.05f);
    EXPECT_NEAR (valueOfText (p, ParamIds::clockRate, "-5"), 20.0f, 0.05f);

    p.setExtraValue (2, Ids::clockRateUnit, Ids::extraType);
    EXPECT_EQ (textOf (p, ParamIds::clockRate, 120.0f), "No Unit");

    // Shift swaps the two texts.
    EXPECT_EQ (ParameterText::clockRate (120.0f, 0, true), "500 ms");
    EXPECT_EQ (ParameterText::clockRate (120.0f, 1, true), "120.0 bpm");
}

TEST (ParameterSet, ListTextsOutsideTheirListsAreUnknown)
{
    // 2.9 gives the same text as 2, so the fraction is dropped. Values below 0, past the list, or
    // NaN give "Unknown".
    EXPECT_EQ (ParameterText::noteDivisionToText (2.9f, 0), "1/4");
    EXPECT_EQ (ParameterText::noteDivisionToText (7.0f, 0), "Unknown");
    EXPECT_EQ (ParameterText::noteDivisionToText (-1.0f, 0), "Unknown");
    EXPECT_EQ (ParameterText::duckingPositionToText (4.0f, 0), "Unknown");
    EXPECT_EQ (ParameterText::duckingPositionToText (std::nanf (""), 0), "Unknown");
}
