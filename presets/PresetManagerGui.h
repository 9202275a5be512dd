#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/PluginProcessor.h"
#include "gui/controls/ButtonLAF.h"
#include "gui/controls/ComboBoxLAFs.h"
#include "presets/PresetFolderLock.h"

#include <optional>

// The preset strip: Save, Previous, the preset list, Next and Save As, with a red dot while the
// current preset has been modified. A choice is applied only once the list has been opened (or
// Previous or Next was used); until then a selection only records the preset index.
class PresetManagerGui : public juce::AudioProcessorEditor,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener,
                         public juce::MultiTimer
{
public:
    enum Timers { dotTimer = 0, trackingTimer = 2 };

    // Where Save As writes: asks for a file and calls back with it (an invalid file when the user
    // cancelled). The default shows the system's file dialog; tests answer directly.
    using SaveAsTarget = std::function<void (const juce::File& startFolder, std::function<void (const juce::File&)> done)>;
    // How a failed save is reported; the default shows a warning box.
    using ErrorReport = std::function<void (const juce::String& title, const juce::String& message)>;
    // Asks whether an existing file may be overwritten and calls back with the answer. The default
    // shows the warning the file dialog shows; tests answer directly.
    using OverwriteQuestion = std::function<void (const juce::File& existing, std::function<void (bool overwrite)> answer)>;

    explicit PresetManagerGui (PluginProcessor& processor);
    ~PresetManagerGui() override;

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void timerCallback (int timerID) override;

    void refreshPresetList();
    void fillPresetCombo (juce::Array<juce::File> presetFiles);
    void launchSaveAsChooser();
    void handleSaveAsResult (const juce::File& chosen);
    // The preset file a name chosen in the Save As dialog gives: the chosen name with the preset
    // extension added, or with the extension it ends with (in any case) written as ".K746Preset".
    static juce::File presetFileFor (const juce::File& chosen);
    // What a save tells the user when the preset folder was kept for the whole wait: by another
    // instance, or by another program that locks the folder itself (which no lock can tell apart).
    static juce::String folderBusyMessage();
    // What a save tells the user when the folder's lock file cannot be used, naming it and why.
    static juce::String unusableLockFileMessage (const juce::File& lockFile, const juce::String& problem);
    // What Save As tells the user about a name beginning with a dot: the list hides such files.
    static juce::String hiddenNameMessage();
    // What choosing a file too large to be a preset tells the user (nothing of it was read).
    static juce::String tooLargeMessage (const juce::File& file);
    // How a failed write and a folder the lock keeps from a save (busy, or its lock file
    // unusable) are told to the user (through reportError); the editor's "Set Default Size"
    // reports through them too.
    void showSaveError();
    void showFolderBusy (const PresetFolderLock& lock);
    juce::String getPresetName() const;
    void setPresetName (const juce::String& name);
    void clearModifiedMarker();
    void armReselectAction();

    // The dot's diameter and where it is drawn.
    juce::Rectangle<float> dotArea() const;

    juce::ComboBox presetBox;
    int presetActionDone = 0;
    LAFs::ButtonLAF saveLAF { 12, false, true };
    LAFs::ButtonLAF saveAsLAF { 13, true, true };
    LAFs::ButtonLAF previousLAF { 14, true, true };
    LAFs::ButtonLAF nextLAF { 15, true, true };
    PluginProcessor& processor;
    juce::ToggleButton saveButton, saveAsButton, previousButton, nextButton;
    ComboBoxLAF presetBoxLAF;
    juce::File saveAsFolder;
    juce::Array<juce::File> listedFiles;
    std::unique_ptr<juce::FileChooser> saveAsChooser;
    static constexpr float designHalfWidth = 225.0f, designHalfHeight = 19.0f, designWidth = 450.0f;

    // Whether the dot was shown when its corner was last repainted (unknown at first).
    std::optional<bool> paintedDot;

    SaveAsTarget saveAsTarget;
    ErrorReport reportError;
    OverwriteQuestion confirmOverwrite;
    // Writes a preset file whole; tests stand in a disk that refuses.
    std::function<bool (const juce::File&, const juce::MemoryBlock&)> writePresetFile;

private:
    void placePresetButton (int designX, int designWidth, juce::Button& button, LAFs::ButtonLAF& look);
    juce::Array<juce::File> freshOrderedList() const;
    // The file behind the box's selection, as listed when the box was filled, provided it is still
    // in the folder; an invalid file otherwise.
    juce::File selectedPresetFile() const;
    void applyPreset (const juce::MemoryBlock& bytes);
    void saveAs (const juce::File& target);
    // Tells the user once per choice: Previous and Next handle a choice twice (at once, and again
    // through the box's own notification).
    void reportTooLarge (const juce::File& file);

    juce::File tooLargeToReport; // a report is on its way while this is set

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerGui)
};
