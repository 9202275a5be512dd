/*
 * This file holds the parameter table the host tests check against: id, name, range, host default
 * and default text for each parameter. The table is built once on first use and shared. Plain and
 * normalised conversions use a NormalisableRange rebuilt from a row, so every conversion applies
 * the same range, interval and skew. An id is found by a linear search, and the VST3 id is derived
 * from the string id the way JUCE's wrapper does it.
 */
#include "ExpectedParameters.h"

#include <gtest/gtest.h>

namespace k746host
{
namespace
{
// Ranges that repeat: switches, bool and choices (a choice of n entries is the index 0 ... n-1).
constexpr float sw[] = { 0.0f, 1.0f, 1.0f, 1.0f };
// There are seven note values, indices 0 to 6; index 2 is "1/4", as the default text shows.
constexpr float noteChoice[] = { 0.0f, 6.0f, 1.0f, 1.0f };
// There are four ducking positions, indices 0 to 3; index 2 shows as "D+R".
constexpr float duckingChoice[] = { 0.0f, 3.0f, 1.0f, 1.0f };

// The four array entries are minimum, maximum, interval and skew, in that order.
ExpectedParameter row (const char* id, const char* name, const float (&r)[4], float hostDefault,
                       const char* defaultText)
{
    return { id, name, r[0], r[1], r[2], r[3], hostDefault, defaultText };
}

// The brace initialiser fills the fields in the order id, name, minimum, maximum, interval, skew,
// host default, default text.
ExpectedParameter row (const char* id, const char* name, float minimum, float maximum, float interval,
                       float skew, float hostDefault, const char* defaultText)
{
    return { id, name, minimum, maximum, interval, skew, hostDefault, defaultText };
}

// Host-visible defaults: a float default is snapped to its interval, and a default outside the
// range becomes the range end. The comments name the declared default where the two differ.
std::vector<ExpectedParameter> buildTable()
{
    // Here is how the host-visible defaults are derived. Mod Rate, declared 0.081 with interval
    // 0.01, snaps to 0.08. BBD HPF, declared 8000, is above its 1000 maximum and becomes 1000.
    // Module Order and Processing Type have interval 0.1, so the switch test in the saved-state
    // test does not treat them as switches.
    return {
        row ("tb_k746_infodump_btn", "InfoDump", sw, 0.0f, "0"),
        row ("tb_k746_bypass_btn", "Bypass", sw, 0.0f, "Off"),
        row ("tb_k746_pol_btn", "Polarity Flip", sw, 0.0f, "0"),
        row ("tb_k746_os_btn", "OS SW", sw, 0.0f, "OFF"),
        row ("tb_k746_k742power_btn", "BBD Power", sw, 1.0f, "1"),
        row ("tb_k746_k742clockRate_sldr", "ClockRate", 20.0f, 3000.0f, 0.1f, 0.42f, 120.0f, "120.0 bpm"),
        row ("tb_k746_k742regen_sldr", "Regen", 0.0f, 10.0f, 0.01f, 1.03f, 0.31f, "0.31"),
        row ("tb_k746_k742lpf_sldr", "BBD LPF", 1000.0f, 20000.0f, 0.1f, 0.4f, 8000.0f, "8.00 kHz"),
        row ("tb_k746_k742bw_sldr", "BBD BW", 0.0f, 10.0f, 0.001f, 0.45f, 0.0f, "0.00"),
        row ("tb_k746_k742hpf_sldr", "BBD HPF", 5.0f, 1000.0f, 0.1f, 1.0f, 1000.0f, "1000 Hz"), // declared 8000
        row ("tb_k746_k742modepth_sldr", "Mod Depth", 0.0f, 10.0f, 0.001f, 0.4f, 0.133f, "0.133"),
        row ("tb_k746_k742modrate_sldr", "Mod Rate", 0.0f, 200.0f, 0.01f, 0.418f, 0.08f, "0.08Hz"), // declared 0.081
        row ("tb_k746_k742bbd_sldr", "Texture", 0.0f, 10.0f, 0.01f, 1.0f, 0.44f, "0.44"), // declared 0.439
        row ("tb_k746_k742mix_sldr", "BBD Mix", 0.0f, 100.0f, 0.1f, 1.0f, 17.1f, "17.1% DLY"),
        row ("tb_k746_k742phase_btn", "BBD Phase Flip", sw, 0.0f, "0"),
        row ("tb_k746_k742pptype_sldr", "PingPong Type", 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, "PP OFF"),
        row ("tb_k746_k742offsetl_sldr", "L Offset", 0.0f, 20.0f, 0.1f, 1.0f, 0.0f, "%0.0"),
        row ("tb_k746_k742offsetr_sldr", "R Offset", 0.0f, 20.0f, 0.1f, 1.0f, 0.0f, "%0.0"),
        row ("tb_k746_k742sat_sldr", "BBD Sat", 0.0f, 10.0f, 0.1f, 1.0f, 0.0f, "0.0"),
        row ("tb_k746_k742locktodaw_btn", "BBD Lock2DAW", sw, 0.0f, "0"),
        row ("tb_k746_k742rythm_sldr", "BBD Rythm", 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, "OFF"),
        row ("tb_k746_k742timesign_box", "BBD Sub Div", noteChoice, 2.0f, "1/4"),
        row ("tb_k746_k742bbdnoise_btn", "Noise SW.", sw, 1.0f, "1"),
        row ("tb_k746_k742bbdnoise_sldr", "Noise", -50.0f, -10.0f, 0.1f, 1.0f, -10.0f, "-10 dB"), // declared 0
        row ("tb_k746_k742input_sldr", "BBD In", -6.0f, 6.0f, 0.1f, 1.0f, 0.0f, "0.0 dB"),
        row ("tb_k746_k742output_sldr", "BBD Out", -6.0f, 6.0f, 0.1f, 1.0f, 0.0f, "0.0 dB"),
        row ("tb_k746_k745power_btn", "REV Power", sw, 1.0f, "1"),
        row ("tb_k746_k745locktodaw_btn", "REV Lock2DAW", sw, 0.0f, "0"),
        row ("tb_k746_k745predelay_sldr", "Pre Delay", 0.0f, 1000.0f, 1.0f, 1.0f, 0.0f, "0 ms"),
        row ("tb_k746_k745timesign_box", "REV Sub Div", noteChoice, 2.0f, "1/4"),
        row ("tb_k746_k745rythm_sldr", "REV Rythm", 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, "OFF"),
        row ("tb_k746_k745damping_sldr", "Damping", 5.0f, 15000.0f, 1.0f, 0.4f, 4000.0f, "4.00 kHz"),
        row ("tb_k746_k745decay_sldr", "Decay", 0.0f, 10.0f, 0.01f, 1.01f, 0.41f, "0.41"), // declared 0.412
        row ("tb_k746_k745diffone_sldr", "Diff 1", 0.0f, 100.0f, 1.0f, 1.0f, 70.0f, "70"),
        row ("tb_k746_k745platesize_sldr", "Plate Size", 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, "Plate 1"),
        row ("tb_k746_k745sat_sldr", "REV Sat", 0.0f, 10.0f, 0.1f, 1.0f, 0.0f, "0.0"),
        row ("tb_k746_k745difftwo_sldr", "Diff 2", 0.0f, 100.0f, 1.0f, 1.0f, 50.0f, "50"),
        row ("tb_k746_k745hpf_sldr", "REV HPF", 10.0f, 1000.0f, 1.0f, 1.0f, 10.0f, "10 Hz"),
        row ("tb_k746_k745bandwidth_sldr", "REV BandWidth", 0.0f, 10.0f, 0.001f, 0.45f, 0.074f, "0.07"),
        row ("tb_k746_k745lpf_sldr", "REV LPF", 1000.0f, 10000.0f, 1.0f, 0.6f, 10000.0f, "10.00 kHz"),
        row ("tb_k746_k745input_sldr", "REV In", -6.0f, 6.0f, 0.1f, 1.0f, 0.0f, "0.0 dB"),
        row ("tb_k746_k745mix_sldr", "REV Mix", 0.0f, 100.0f, 0.1f, 1.0f, 0.2f, "0.2% REV"), // declared 0.175
        row ("tb_k746_k745output_sldr", "REV Out", -6.0f, 6.0f, 0.1f, 1.0f, 0.0f, "0.0 dB"),
        row ("tb_k746_k741output_sldr", "Out", -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, "0.0 dB"),
        row ("tb_k746_k741inputsat_sldr", "Sat", 0.0f, 10.0f, 0.1f, 1.0f, 0.0f, "0.0"), // declared 0.01
        row ("tb_k746_k741mix_sldr", "Mix", 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, "100.0% W "),
        row ("tb_k746_duckingpos_box", "Ducking Pos", duckingChoice, 2.0f, "D+R"),
        row ("tb_k746_duckingthrshld_sldr", "DKG Threshold", -50.0f, 0.0f, 0.1f, 1.0f, 0.0f, "0.0 dB"),
        row ("tb_k746_duckingrel_sldr", "DKG Rel", 1.0f, 1000.0f, 0.1f, 0.7f, 1.0f, "1.0 ms"),
        row ("tb_k746_duckingatt_sldr", "DKG Atk", 1.0f, 500.0f, 0.1f, 1.0f, 100.0f, "100.0 ms"),
        row ("tb_k746_duckingknee_sldr", "DKG Knee", 0.0f, 20.0f, 0.1f, 1.0f, 0.0f, "0 dB"),
        row ("tb_k746_duckingratio_sldr", "DKG Ratio", 1.0f, 20.0f, 0.1f, 0.45f, 20.0f, "20.0:1"), // declared 40
        row ("tb_k746_duckingmode_sldr", "DKG Mode", 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, "OFF"),
        row ("tb_k746_moduleorder_btn", "Module Order", 0.0f, 1.0f, 0.1f, 1.0f, 0.0f, "BBD>REV"),
        row ("tb_k746_paralel_btn", "Processing Type", 0.0f, 1.0f, 0.1f, 1.0f, 0.0f, "Series"),
        row ("tb_k746_mixtype_sldr", "Mix Type", 0.0f, 6.0f, 1.0f, 1.0f, 0.0f, "Linear"),
        row ("tb_k746_mainout_sldr", "M. Out", -9.0f, 9.0f, 0.1f, 1.0f, 0.0f, "0 dB"),
        row ("tb_k746_reset_btn", "Reset", sw, 0.0f, "OFF"),
    };
}
} // namespace

// Symmetric skew is off, so the skew bends the whole range from its minimum.
juce::NormalisableRange<float> ExpectedParameter::range() const
{
    return { minimum, maximum, interval, skew, false };
}

// The value is neither snapped nor clamped before conversion.
float ExpectedParameter::toNormalised (float plainValue) const
{
    return range().convertTo0to1 (plainValue);
}

float ExpectedParameter::toPlain (float normalisedValue) const
{
    const auto r = range();
    return r.snapToLegalValue (r.convertFrom0to1 (normalisedValue));
}

// The function-local static is built once, on first call, and C++ makes that initialisation
// thread-safe. The returned reference stays valid for the rest of the program.
const std::vector<ExpectedParameter>& expectedParameters()
{
    static const auto table = buildTable();
    return table;
}

// An unknown id records a non-fatal gtest failure and returns the first row, so the caller still
// gets a reference and the test goes on.
const ExpectedParameter& expectedParameter (const juce::String& id)
{
    for (const auto& p : expectedParameters())
        if (id == p.id)
            return p;
    ADD_FAILURE() << "no parameter with id " << id;
    return expectedParameters().front();
}

// The mask keeps the result between 0 and 0x7fffffff, so it also fits a signed 32-bit id.
juce::uint32 vst3ParamIdFor (const juce::String& parameterId)
{
    // JUCE's VST3 wrapper hashes the string id and clears the top bit (some hosts reject
    // negative parameter ids).
    return static_cast<juce::uint32> (parameterId.hashCode()) & 0x7fffffffu;
}
} // namespace k746host
