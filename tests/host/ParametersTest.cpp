// The parameters as a VST3 host sees them: through the edit controller's parameter info and its
// value/text conversions, addressed by the VST3 parameter ids JUCE derives from the string ids.
#include <gtest/gtest.h>

#include "ExpectedParameters.h"
#include "HostTest.h"

using namespace k746host;

namespace
{
// Prints the string id followed by the display name in quotes, so every traced failure names the
// parameter it belongs to.
std::string describe (const ExpectedParameter& p)
{
    return std::string (p.id) + " (\"" + p.name + "\")";
}
} // namespace

TEST_F (HostTest, ListsEveryParameterInLayoutOrder)
{
    const auto& params = host->instance().getParameters();
    const auto& expected = expectedParameters();
    // The count is pinned twice: first the expected table against the literal, so any change to
    // the table has to be deliberate, then the host's list against the table.
    ASSERT_EQ (expected.size(), 58u);
    ASSERT_EQ (params.size(), (int) expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("index " + std::to_string (i) + ": " + describe (expected[i]));
        // The cast is needed because getParameterID exists only on the hosted parameter type; a
        // null result means the host wrapped this parameter differently.
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[(int) i]);
        ASSERT_NE (hosted, nullptr);
        // A limit of 1024 is large enough that the name is never shortened before it is compared.
        EXPECT_EQ (hosted->getName (1024), expected[i].name);
        // The host identifies parameters by the numeric VST3 id JUCE derives from each string id,
        // written here as text.
        EXPECT_EQ (hosted->getParameterID(), juce::String (vst3ParamIdFor (expected[i].id)));
        // Every label is empty, because the units are part of each value's text instead.
        EXPECT_EQ (hosted->getLabel(), "");
        EXPECT_TRUE (hosted->isAutomatable());
    }
}

TEST_F (HostTest, BypassIsTheHostsBypassParameter)
{
    // Compares object addresses, so the host's bypass must be the very parameter it lists under
    // this id.
    EXPECT_EQ (host->instance().getBypassParameter(), &host->parameter ("tb_k746_bypass_btn"));
}

TEST_F (HostTest, StartsAtTheHostVisibleDefaultsWithTheirTexts)
{
    for (const auto& p : expectedParameters())
    {
        SCOPED_TRACE (describe (p));
        auto& param = host->parameter (p.id);
        // Maps the plain host default into 0..1 through the parameter's expected range, so both
        // the default and the current value are checked in normalised form.
        const float expectedNormalised = p.toNormalised (p.hostDefault);

        // On failure both values are converted back to plain units, which are easier to read than
        // normalised ones.
        EXPECT_NEAR (param.getDefaultValue(), expectedNormalised, 1.0e-6f)
            << "host default " << p.toPlain (param.getDefaultValue()) << ", expected " << p.hostDefault;
        EXPECT_NEAR (param.getValue(), expectedNormalised, 1.0e-6f)
            << "initial value " << p.toPlain (param.getValue()) << ", expected " << p.hostDefault;
        // The default's text is checked too, so a change in either the range or the formatting
        // shows up here.
        EXPECT_EQ (param.getText (param.getDefaultValue(), 1024), juce::String (p.defaultText));
    }
}

TEST_F (HostTest, ShowsValuesAsText)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // Each row checks one parameter's own formatter, so parameters of the same kind can still
    // differ: damping switches to kilohertz at 1000, k745hpf still shows 1000 Hz, and 9999 on
    // k745lpf rounds up to 10.00 kHz.
    const Case cases[] = {
        // clock rate in BPM (no unit setting stored, Shift not held)
        { "tb_k746_k742clockRate_sldr", 120.0f, "120.0 bpm" },
        { "tb_k746_k742clockRate_sldr", 20.0f, "20.0 bpm" },
        { "tb_k746_k742clockRate_sldr", 3000.0f, "3000.0 bpm" },
        // frequency text: whole hertz below 1000, kilohertz with two decimals from 1000 up
        { "tb_k746_k745damping_sldr", 5.0f, "5 Hz" },
        { "tb_k746_k745damping_sldr", 999.0f, "999 Hz" },
        { "tb_k746_k745damping_sldr", 1000.0f, "1.00 kHz" },
        { "tb_k746_k745damping_sldr", 15000.0f, "15.00 kHz" },
        { "tb_k746_k742lpf_sldr", 12500.0f, "12.50 kHz" },
        { "tb_k746_k745lpf_sldr", 9999.0f, "10.00 kHz" },
        { "tb_k746_k742hpf_sldr", 12.3f, "12.3 Hz" },
        { "tb_k746_k745hpf_sldr", 1000.0f, "1000 Hz" },
        // decibels: general notation or one decimal
        { "tb_k746_mainout_sldr", -4.5f, "-4.5 dB" },
        { "tb_k746_mainout_sldr", 3.0f, "3 dB" },
        { "tb_k746_k742bbdnoise_sldr", -23.4f, "-23.4 dB" },
        { "tb_k746_duckingknee_sldr", 2.5f, "2.5 dB" },
        { "tb_k746_duckingthrshld_sldr", -12.0f, "-12.0 dB" },
        { "tb_k746_k741output_sldr", -12.0f, "-12.0 dB" },
        { "tb_k746_k742input_sldr", 6.0f, "6.0 dB" },
        // suffixes and prefixes, spaces included
        { "tb_k746_k742modrate_sldr", 0.081f, "0.08Hz" },
        { "tb_k746_k742modrate_sldr", 200.0f, "200.00Hz" },
        { "tb_k746_k742offsetl_sldr", 12.3f, "%12.3" },
        { "tb_k746_k742offsetr_sldr", 20.0f, "%20.0" },
        { "tb_k746_k741mix_sldr", 100.0f, "100.0% W " },
        { "tb_k746_k742mix_sldr", 17.1f, "17.1% DLY" },
        { "tb_k746_k745mix_sldr", 50.0f, "50.0% REV" },
        { "tb_k746_duckingratio_sldr", 20.0f, "20.0:1" },
        { "tb_k746_duckingratio_sldr", 1.0f, "1.0:1" },
        { "tb_k746_duckingrel_sldr", 1000.0f, "1000.0 ms" },
        { "tb_k746_duckingatt_sldr", 500.0f, "500.0 ms" },
        { "tb_k746_k745predelay_sldr", 250.0f, "250 ms" },
        // plain numbers with a fixed number of decimals, or general notation
        { "tb_k746_k742regen_sldr", 10.0f, "10.00" },
        { "tb_k746_k742modepth_sldr", 10.0f, "10.000" },
        { "tb_k746_k742bbd_sldr", 5.55f, "5.55" },
        { "tb_k746_k745bandwidth_sldr", 0.074f, "0.07" },
        { "tb_k746_k741inputsat_sldr", 10.0f, "10.0" },
        { "tb_k746_k745diffone_sldr", 100.0f, "100" },
        { "tb_k746_infodump_btn", 1.0f, "1" },
        { "tb_k746_k742power_btn", 0.0f, "0" },
        // plate size counts from 1
        { "tb_k746_k745platesize_sldr", 0.0f, "Plate 1" },
        { "tb_k746_k745platesize_sldr", 1.0f, "Plate 2" },
        { "tb_k746_k745platesize_sldr", 2.0f, "Plate 3" },
        // switches: above 0.5 strictly
        { "tb_k746_moduleorder_btn", 0.5f, "BBD>REV" },
        { "tb_k746_moduleorder_btn", 0.6f, "REV>BBD" },
        { "tb_k746_paralel_btn", 0.5f, "Series" },
        { "tb_k746_paralel_btn", 0.6f, "Paralel" },
        { "tb_k746_os_btn", 1.0f, "ON" },
        { "tb_k746_reset_btn", 1.0f, "ON" },
        { "tb_k746_bypass_btn", 1.0f, "On" },
        // stepped selectors
        { "tb_k746_k742pptype_sldr", 1.0f, "L+R" },
        { "tb_k746_k742pptype_sldr", 2.0f, "L|R" },
        { "tb_k746_k742rythm_sldr", 1.0f, "Dotted" },
        { "tb_k746_k742rythm_sldr", 2.0f, "Triplet" },
        { "tb_k746_k745rythm_sldr", 2.0f, "Triplet" },
        { "tb_k746_duckingmode_sldr", 1.0f, "DUCK" },
        { "tb_k746_duckingmode_sldr", 2.0f, "KCUD" },
        { "tb_k746_duckingmode_sldr", 3.0f, "GATE" },
        { "tb_k746_mixtype_sldr", 1.0f, "Balanced" },
        { "tb_k746_mixtype_sldr", 2.0f, "Sin3dB" },
        { "tb_k746_mixtype_sldr", 3.0f, "Sin4.5dB" },
        { "tb_k746_mixtype_sldr", 4.0f, "Sin6dB" },
        { "tb_k746_mixtype_sldr", 5.0f, "SR3dB" },
        { "tb_k746_mixtype_sldr", 6.0f, "SR4.5dB" },
        // choices, by index
        { "tb_k746_k742timesign_box", 0.0f, "1/1" },
        { "tb_k746_k742timesign_box", 6.0f, "1/64" },
        { "tb_k746_k745timesign_box", 3.0f, "1/8" },
        { "tb_k746_duckingpos_box", 0.0f, "DLY" },
        { "tb_k746_duckingpos_box", 1.0f, "REV" },
        { "tb_k746_duckingpos_box", 3.0f, "OUT" },
    };

    // EXPECT rather than ASSERT, so every case runs and each failure names its id and value.
    for (const auto& c : cases)
        EXPECT_EQ (host->textFor (c.id, c.value), juce::String (c.text)) << c.id << " at " << c.value;
}

TEST_F (HostTest, ReadsTypedValues)
{
    struct Case
    {
        const char* id;
        const char* text;
        float value;
    };
    // Plain values after parsing and clamping. A bare 12.5 on k742lpf means 12.5 Hz and clamps up
    // to 1000, as does a lone k; 60 on the threshold is negated to -60 and then clamped to -50; 5
    // on bbdnoise clamps down to -10; text with no leading number, such as abc, reads as 0.
    const Case cases[] = {
        // clock rate typed in BPM (no unit setting stored); the range clamps
        { "tb_k746_k742clockRate_sldr", "500", 500.0f },
        { "tb_k746_k742clockRate_sldr", "0", 20.0f },
        { "tb_k746_k742clockRate_sldr", "-5", 20.0f },
        { "tb_k746_k742clockRate_sldr", "9000", 3000.0f },
        // k-numbers: a trailing k or K multiplies by 1000
        { "tb_k746_k742lpf_sldr", "12.5k", 12500.0f },
        { "tb_k746_k742lpf_sldr", "12.5K", 12500.0f },
        { "tb_k746_k742lpf_sldr", "12.5", 1000.0f },
        { "tb_k746_k742lpf_sldr", "k", 1000.0f },
        { "tb_k746_k745damping_sldr", "2.5k", 2500.0f },
        { "tb_k746_k745damping_sldr", "999", 999.0f },
        { "tb_k746_k742hpf_sldr", "0.5k", 500.0f },
        { "tb_k746_k745hpf_sldr", "0.25k", 250.0f },
        { "tb_k746_k745lpf_sldr", "7.5k", 7500.0f },
        // negated number: a positive entry means that many dB below zero
        { "tb_k746_duckingthrshld_sldr", "12", -12.0f },
        { "tb_k746_duckingthrshld_sldr", "-12", -12.0f },
        { "tb_k746_duckingthrshld_sldr", "60", -50.0f },
        // plain numbers: the number at the start of the text, clamped to the range
        { "tb_k746_mainout_sldr", "3 dB", 3.0f },
        { "tb_k746_mainout_sldr", "-4.5", -4.5f },
        { "tb_k746_k741mix_sldr", "55.5% W", 55.5f },
        { "tb_k746_k742bbdnoise_sldr", "-23.4", -23.4f },
        { "tb_k746_k742bbdnoise_sldr", "5", -10.0f },
        { "tb_k746_mainout_sldr", "abc", 0.0f },
        { "tb_k746_duckingratio_sldr", "40", 20.0f },
        // choices and the bool use the framework's parsing
        { "tb_k746_k742timesign_box", "1/8", 3.0f },
        { "tb_k746_duckingpos_box", "OUT", 3.0f },
        { "tb_k746_bypass_btn", "On", 1.0f },
        { "tb_k746_bypass_btn", "Off", 0.0f },
    };

    // The tolerance is relative once the value is above 1: 12500 allows 0.125, while 0 or -4.5
    // allow 1e-5 or 4.5e-5.
    for (const auto& c : cases)
        EXPECT_NEAR (host->valueForText (c.id, c.text), c.value, 1.0e-5f * juce::jmax (1.0f, std::abs (c.value)))
            << c.id << " given \"" << c.text << "\"";
}
