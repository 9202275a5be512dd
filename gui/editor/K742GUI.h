#pragma once

#include "gui/controls/ComponentMask.h"
#include "gui/controls/CrossMovement.h"
#include "gui/controls/ExtraComponent.h"
#include "gui/controls/Lamp.h"
#include "gui/controls/Tapping.h"
#include "gui/editor/ModulePanel.h"

// The bucket-brigade delay module's panel: every control of the module, the tempo lamp, tap pad,
// lock to the host tempo, note captions, the eleven regeneration click targets, a readout of the
// effective clock and the mask that dims the panel while the module is off.
class K742GUI : public ModulePanel
{
public:
    explicit K742GUI (PluginProcessor& processor);
    ~K742GUI() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void timerCallback (int timerID) override;
    void comboBoxChanged (juce::ComboBox*) override;

    // The readout's text: the effective clock in beats per minute or milliseconds per beat.
    juce::String clockRateLabelText() const;
    // The lamp blinks once per beat of the clock knob.
    float lampPeriod() const;
    float ringValue() const { return (float) satKnob.getValue() / 10.0f; }

    // Channels of the processor's first input bus; 0 without one.
    int inputChannels() const;

    LAFs::ButtonLAF hotspotLook { 0, false, false };
    LAFs::ButtonLAF powerLook { 25, false, false };
    MToggleButton powerToggle;
    Lamp tempoLamp { [this] { return lampPeriod(); } };
    LAFs::SliderLAF clockRateLook { 6, 0 };
    MSlider clockRateKnob;
    LAFs::ButtonLAF clockUnitLook { 28, false, false };
    juce::ToggleButton clockUnitToggle;
    LAFs::ButtonLAF lockLook { 21, false, false };
    MToggleButton lockToggle;
    TimeSignLAF noteLook;
    juce::ComboBox noteBox;
    LAFs::SliderLAF offsetLeftLook { 5, 0 };
    MSlider offsetLeftKnob { ParamIds::offsetLeft };
    LAFs::SliderLAF offsetRightLook { 5, 0 };
    MSlider offsetRightKnob { ParamIds::offsetRight };
    LAFs::SliderLAF rhythmLook { 13, 1 };
    MSlider rhythmSelector;
    LAFs::SliderLAF textureLook { 6, 0 };
    MSlider textureKnob { ParamIds::texture };
    Tapping tapPad { &clockRateKnob, false };
    LAFs::SliderLAF regenLook { 16, 0 };
    MSlider regenKnob;
    LAFs::SliderLAF pingPongLook { 15, 1 };
    MSlider pingPongSelector;
    LAFs::SliderLAF modRateLook { 6, 0 };
    MSlider modRateKnob;
    LAFs::SliderLAF modDepthLook { 6, 0 };
    MSlider modDepthKnob { ParamIds::modDepth };
    LAFs::SliderLAF satLook { 6, 0 };
    MSlider satKnob { ParamIds::bbdSat };
    ExtraComponent satRing { ExtraComponent::redRing, [this] { return ringValue(); } };
    LAFs::SliderLAF hpfLook { 7, 0 };
    MSlider hpfFader { ParamIds::bbdHpf };
    LAFs::SliderLAF bandwidthLook { 6, 0 };
    MSlider bandwidthKnob { ParamIds::bbdBw };
    LAFs::SliderLAF lpfLook { 8, 0 };
    MSlider lpfFader { ParamIds::bbdLpf };
    LAFs::SliderLAF inputLook { 7, 0 };
    MSlider inputFader;
    LAFs::ButtonLAF phaseLook { 27, false, false };
    MToggleButton phaseToggle;
    LAFs::SliderLAF mixLook { 6, 0 };
    MSlider mixKnob;
    LAFs::SliderLAF outputLook { 8, 0 };
    MSlider outputFader;
    std::array<float, 11> regenValues { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    juce::OwnedArray<juce::ToggleButton> regenButtons;
    LabelComponent clockLabel { [this] { return clockRateLabelText(); } };
    int lastInputChannels = 3;
    ComponentMask powerMask;
    CrossMovement inputToOutput { inputFader, outputFader }, outputToInput { outputFader, inputFader };

    // Attachments last, so that they let go of their widgets first.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> powerAttachment, lockAttachment, phaseAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> noteAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> clockRateAttachment, offsetLeftAttachment, offsetRightAttachment,
        rhythmAttachment, textureAttachment, regenAttachment, pingPongAttachment, modRateAttachment, modDepthAttachment,
        satAttachment, hpfAttachment, bandwidthAttachment, lpfAttachment, inputAttachment, mixAttachment, outputAttachment;

private:
    BottomStrip strip() { return { hpfFader, bandwidthKnob, lpfFader, inputFader, mixKnob, outputFader,
                                   hpfLook, bandwidthLook, lpfLook, inputLook, mixLook, outputLook }; }
    void createRegenButtons();
    void placeRegenButtons();
    void applyLock();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (K742GUI)
};
