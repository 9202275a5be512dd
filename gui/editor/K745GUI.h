/*
 * Declares the reverb module's panel on top of ModulePanel: each control is an image widget paired
 * with its own look member, and most sliders carry their parameter id from construction, while the
 * attachments declared at the end bind them to the processor. The tap pad, the saturation ring,
 * the pre-delay label and the cross-moving trims take pointers, references or lambdas to controls
 * declared above them. The declaration order therefore makes those controls exist before them and
 * outlive them. The bottom strip is handed to the shared strip code as one bundle of references.
 */
#pragma once

#include "gui/controls/ComponentMask.h"
#include "gui/controls/CrossMovement.h"
#include "gui/controls/ExtraComponent.h"
#include "gui/controls/Tapping.h"
#include "gui/editor/ModulePanel.h"

// The plate reverb module's panel: pre-delay with tap pad and lock to one beat of the host tempo,
// note value and rhythm, damping, decay, diffusion, plate size with three click targets,
// saturation with its ring, filters that keep 100 Hz apart, trims, mix, a readout of the
// effective pre-delay and the power mask.
class K745GUI : public ModulePanel
{
public:
    explicit K745GUI (PluginProcessor& processor);
    ~K745GUI() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void timerCallback (int timerID) override;
    void comboBoxChanged (juce::ComboBox*) override;

    juce::String preDelayLabelText() const;
    // Scales the saturation knob's value down by ten for the ring, so a knob reading 5 draws the
    // ring at 0.5.
    float ringValue() const { return (float) satKnob.getValue() / 10.0f; }
    // One beat of the host tempo in milliseconds.
    double lockedPreDelay() const;

    LAFs::ButtonLAF hotspotLook { 0, false, false };
    LAFs::ButtonLAF powerLook { 25, false, false };
    MToggleButton powerToggle;
    LAFs::SliderLAF preDelayLook { 6, 0 };
    MSlider preDelayKnob { ParamIds::preDelay };
    LAFs::ButtonLAF lockLook { 21, false, false };
    MToggleButton lockToggle;
    TimeSignLAF noteLook;
    juce::ComboBox noteBox;
    LAFs::SliderLAF rhythmLook { 13, 1 };
    MSlider rhythmSelector;
    LAFs::SliderLAF dampingLook { 6, 0 };
    MSlider dampingKnob { ParamIds::damping };
    // Declared after preDelayKnob: members are built in declaration order, so the pointer it gets
    // already points at a constructed knob.
    Tapping tapPad { &preDelayKnob, true };
    LAFs::SliderLAF decayLook { 17, 0 };
    MSlider decayKnob { ParamIds::decay };
    LAFs::SliderLAF diffusionOneLook { 6, 0 };
    MSlider diffusionOneKnob { ParamIds::diffOne };
    LAFs::SliderLAF plateSizeLook { 18, 0 };
    MSlider plateSizeKnob { ParamIds::plateSize };
    LAFs::SliderLAF satLook { 6, 0 };
    MSlider satKnob { ParamIds::revSat };
    // The lambda reads the knob each time the ring asks, so the ring follows the knob without a
    // listener of its own.
    ExtraComponent satRing { ExtraComponent::redRing, [this] { return ringValue(); } };
    LAFs::SliderLAF diffusionTwoLook { 6, 0 };
    MSlider diffusionTwoKnob { ParamIds::diffTwo };
    LAFs::SliderLAF hpfLook { 9, 0 };
    MSlider hpfFader { ParamIds::revHpf };
    LAFs::SliderLAF bandwidthLook { 6, 0 };
    MSlider bandwidthKnob { ParamIds::revBandwidth };
    LAFs::SliderLAF lpfLook { 10, 0 };
    MSlider lpfFader { ParamIds::revLpf };
    LAFs::SliderLAF inputLook { 9, 0 };
    MSlider inputFader;
    LAFs::SliderLAF mixLook { 6, 0 };
    MSlider mixKnob { ParamIds::revMix };
    LAFs::SliderLAF outputLook { 10, 0 };
    MSlider outputFader;
    std::array<float, 3> plateValues { 0, 1, 2 };
    LabelComponent preDelayLabel { [this] { return preDelayLabelText(); } };
    juce::OwnedArray<juce::ToggleButton> plateButtons;
    ComponentMask powerMask;
    // One mover for each direction between the input and output faders; declared after both
    // faders, so it is destroyed before them.
    CrossMovement inputToOutput { inputFader, outputFader }, outputToInput { outputFader, inputFader };

    // Attachments last, so that they let go of their widgets first.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> powerAttachment, lockAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> noteAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> preDelayAttachment, rhythmAttachment, dampingAttachment,
        decayAttachment, diffusionOneAttachment, plateSizeAttachment, satAttachment, diffusionTwoAttachment,
        hpfAttachment, bandwidthAttachment, lpfAttachment, inputAttachment, mixAttachment, outputAttachment;

private:
    // Built fresh on each call from references, so it copies no controls; the arguments must
    // follow the order of BottomStrip's fields.
    BottomStrip strip() { return { hpfFader, bandwidthKnob, lpfFader, inputFader, mixKnob, outputFader,
                                   hpfLook, bandwidthLook, lpfLook, inputLook, mixLook, outputLook }; }
    void createPlateButtons();
    void placePlateButtons();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (K745GUI)
};
