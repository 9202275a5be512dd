#pragma once

#include <juce_core/juce_core.h>

// Identifier strings shared by the processor, the preset store and the editor.
namespace Ids
{
inline const juce::String stateType { "K746" };
inline const juce::String extraType { "EXTRA" };
inline const juce::String presetExtension { ".K746Preset" };
inline const juce::String productName { "K746 Osmera Vinthal" };
inline const juce::String companyName { "Tavrin Brennic" };
inline const juce::String invalidTree { "Invalid Tree!!" };
// The release: its version and date, shown in the About overlay and stored with every state. The
// date is the release's, not the build's, so two builds of one release show the same.
inline const juce::String versionText { "1.0.5" };
inline const juce::String releaseDate { "Sep 10 2024" };

// Settings kept as "EXTRA" children of the state tree.
inline const juce::String presetName { "tb_k746_presetname" };
inline const juce::String presetIndex { "tb_k746_presetindex" };
inline const juce::String redDotState { "tb_k746_reddotstate" };
inline const juce::String editorWidth { "tb_k746_width" };
inline const juce::String editorHeight { "tb_k746_height" };
inline const juce::String version { "tb_k746_version" };
inline const juce::String clockRateUnit { "tb_k746_clockrateunit_btn" };
inline const juce::String ioMeterMode { "tb_k746_iometermode_btn" };
// Declared for compatibility with stored files; nothing reads or writes them.
inline const juce::String themeButton { "tb_k746_theme_btn" };
inline const juce::String globalTheme { "tb_k746_globaltheme_opt" };

// Length of the preset extension in code points, cut off a file name to get a preset name.
inline const int presetExtensionLength = (int) presetExtension.toUTF8().length();
} // namespace Ids

// Parameter ids, in the order the layout creates them. "GR" exists only in the AAX variant.
namespace ParamIds
{
inline const juce::String infoDump { "tb_k746_infodump_btn" };
inline const juce::String bypass { "tb_k746_bypass_btn" };
inline const juce::String polarity { "tb_k746_pol_btn" };
inline const juce::String oversampling { "tb_k746_os_btn" };
inline const juce::String bbdPower { "tb_k746_k742power_btn" };
inline const juce::String clockRate { "tb_k746_k742clockRate_sldr" };
inline const juce::String regen { "tb_k746_k742regen_sldr" };
inline const juce::String bbdLpf { "tb_k746_k742lpf_sldr" };
inline const juce::String bbdBw { "tb_k746_k742bw_sldr" };
inline const juce::String bbdHpf { "tb_k746_k742hpf_sldr" };
inline const juce::String modDepth { "tb_k746_k742modepth_sldr" };
inline const juce::String modRate { "tb_k746_k742modrate_sldr" };
inline const juce::String texture { "tb_k746_k742bbd_sldr" };
inline const juce::String bbdMix { "tb_k746_k742mix_sldr" };
inline const juce::String bbdPhase { "tb_k746_k742phase_btn" };
inline const juce::String pingPongType { "tb_k746_k742pptype_sldr" };
inline const juce::String offsetLeft { "tb_k746_k742offsetl_sldr" };
inline const juce::String offsetRight { "tb_k746_k742offsetr_sldr" };
inline const juce::String bbdSat { "tb_k746_k742sat_sldr" };
inline const juce::String bbdLockToDaw { "tb_k746_k742locktodaw_btn" };
inline const juce::String bbdRhythm { "tb_k746_k742rythm_sldr" };
inline const juce::String bbdSubDiv { "tb_k746_k742timesign_box" };
inline const juce::String noiseSwitch { "tb_k746_k742bbdnoise_btn" };
inline const juce::String noiseLevel { "tb_k746_k742bbdnoise_sldr" };
inline const juce::String bbdInput { "tb_k746_k742input_sldr" };
inline const juce::String bbdOutput { "tb_k746_k742output_sldr" };
inline const juce::String revPower { "tb_k746_k745power_btn" };
inline const juce::String revLockToDaw { "tb_k746_k745locktodaw_btn" };
inline const juce::String preDelay { "tb_k746_k745predelay_sldr" };
inline const juce::String revSubDiv { "tb_k746_k745timesign_box" };
inline const juce::String revRhythm { "tb_k746_k745rythm_sldr" };
inline const juce::String damping { "tb_k746_k745damping_sldr" };
inline const juce::String decay { "tb_k746_k745decay_sldr" };
inline const juce::String diffOne { "tb_k746_k745diffone_sldr" };
inline const juce::String plateSize { "tb_k746_k745platesize_sldr" };
inline const juce::String revSat { "tb_k746_k745sat_sldr" };
inline const juce::String diffTwo { "tb_k746_k745difftwo_sldr" };
inline const juce::String revHpf { "tb_k746_k745hpf_sldr" };
inline const juce::String revBandwidth { "tb_k746_k745bandwidth_sldr" };
inline const juce::String revLpf { "tb_k746_k745lpf_sldr" };
inline const juce::String revInput { "tb_k746_k745input_sldr" };
inline const juce::String revMix { "tb_k746_k745mix_sldr" };
inline const juce::String revOutput { "tb_k746_k745output_sldr" };
inline const juce::String wetOut { "tb_k746_k741output_sldr" };
inline const juce::String wetSat { "tb_k746_k741inputsat_sldr" };
inline const juce::String mix { "tb_k746_k741mix_sldr" };
inline const juce::String duckingPos { "tb_k746_duckingpos_box" };
inline const juce::String duckingThreshold { "tb_k746_duckingthrshld_sldr" };
inline const juce::String duckingRelease { "tb_k746_duckingrel_sldr" };
inline const juce::String duckingAttack { "tb_k746_duckingatt_sldr" };
inline const juce::String duckingKnee { "tb_k746_duckingknee_sldr" };
inline const juce::String duckingRatio { "tb_k746_duckingratio_sldr" };
inline const juce::String duckingMode { "tb_k746_duckingmode_sldr" };
inline const juce::String moduleOrder { "tb_k746_moduleorder_btn" };
inline const juce::String processingType { "tb_k746_paralel_btn" };
inline const juce::String gainReduction { "tb_k746_gainreduction_val" };
inline const juce::String mixType { "tb_k746_mixtype_sldr" };
inline const juce::String mainOut { "tb_k746_mainout_sldr" };
inline const juce::String reset { "tb_k746_reset_btn" };
} // namespace ParamIds

// Every parameter's slot in the processor's mirror array. The order is the AAX layout (the VST3
// layout is the same without gainReduction).
enum class Param : int
{
    infoDump, bypass, polarity, oversampling, bbdPower, clockRate, regen, bbdLpf, bbdBw, bbdHpf,
    modDepth, modRate, texture, bbdMix, bbdPhase, pingPongType, offsetLeft, offsetRight, bbdSat,
    bbdLockToDaw, bbdRhythm, bbdSubDiv, noiseSwitch, noiseLevel, bbdInput, bbdOutput, revPower,
    revLockToDaw, preDelay, revSubDiv, revRhythm, damping, decay, diffOne, plateSize, revSat,
    diffTwo, revHpf, revBandwidth, revLpf, revInput, revMix, revOutput, wetOut, wetSat, mix,
    duckingPos, duckingThreshold, duckingRelease, duckingAttack, duckingKnee, duckingRatio,
    duckingMode, moduleOrder, processingType, gainReduction, mixType, mainOut, reset,
    count
};

constexpr int numParamSlots = static_cast<int> (Param::count);

// The id of each slot, and the slot of an id (case-sensitive; -1 when the id is unknown).
const juce::String& paramIdOf (Param p) noexcept;
int paramSlotOf (const juce::String& id) noexcept;

// Shared name lists.
const juce::StringArray& noteDivisionNames();
const juce::StringArray& duckingPositionNames();
