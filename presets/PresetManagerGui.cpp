/*
 * Editor panel for presets: a combo box of the folder's presets, with Save and previous on the
 * left, next and Save As on the right, and a red dot painted while the processor's marker says the
 * state is modified. Picking an entry reads the file whole and, when the user chose it, applies it
 * to the processor. Both saves write the processor's state under the folder lock. listedFiles
 * mirrors the items (item id = list position + 1) and is checked against a fresh listing before a
 * file is used. The chooser, writer, error and confirm steps are std::function members set in the
 * constructor; each async callback guards the panel with a SafePointer.
 */
#include "PresetManagerGui.h"

#include "gui/editor/PanelWiring.h"
#include "platform/WholeFileRead.h"
#include "presets/PresetStore.h"

#include <utility>

PresetManagerGui::PresetManagerGui (PluginProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
{
    // The Save As chooser starts in the shared folder. This is an invalid File when there is no
    // documents root.
    saveAsFolder = getPresetFolder();

    for (auto* look : { &saveLAF, &saveAsLAF, &previousLAF, &nextLAF })
        look->releaseDelay = 100;

    const std::pair<juce::ToggleButton*, LAFs::ButtonLAF*> buttons[] {
        { &saveButton, &saveLAF }, { &saveAsButton, &saveAsLAF }, { &previousButton, &previousLAF }, { &nextButton, &nextLAF }
    };
    for (auto [button, look] : buttons)
    {
        // The look is set only when it differs from the button's current one.
        if (&button->getLookAndFeel() != look)
            button->setLookAndFeel (look);
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    // Besides the listener added below, each change arms PanelWiring's reselect action. Its
    // callback re-runs comboBoxChanged only while the panel still exists.
    presetBox.onChange = [this] { armReselectAction(); };
    presetBox.setLookAndFeel (&presetBoxLAF);
    presetBox.addListener (this);
    presetBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff008000));
    presetBox.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff000000));
    // This text shows whenever no item is selected, for instance when the stored index lies
    // outside the list.
    presetBox.setTextWhenNothingSelected ("\t  " + juce::String ("Default"));
    presetBox.setJustificationType (juce::Justification::left);
    addAndMakeVisible (presetBox);

    // The list is filled before the timers start, so the box already shows the stored preset when
    // tracking begins.
    refreshPresetList();

    // The dot timer polls the marker every 500 ms. The tracking timer fires once after a second
    // and then hands change tracking to the processor.
    startTimer (dotTimer, 500);
    startTimer (trackingTimer, 1000);

    // Default steps. Each step is checked for null before it is used, so any of them may be
    // replaced or cleared.
    saveAsTarget = [this] (const juce::File& start, std::function<void (const juce::File&)> done)
    {
        // The chooser lives in a member because launchAsync needs it alive until its callback
        // runs. The destructor resets it.
        saveAsChooser = std::make_unique<juce::FileChooser> (juce::translate ("Save Current Preset"), start,
                                                             "*" + Ids::presetExtension, true);
        saveAsChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                        | juce::FileBrowserComponent::warnAboutOverwriting,
                                    [done] (const juce::FileChooser& chooser) { done (chooser.getResult()); });
    };
    writePresetFile = [] (const juce::File& target, const juce::MemoryBlock& bytes) { return presetstore::writeWholeFile (target, bytes); };
    reportError = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    };
    confirmOverwrite = [] (const juce::File& existing, std::function<void (bool)> answer)
    {
        const auto options = juce::MessageBoxOptions()
                                 .withIconType (juce::MessageBoxIconType::WarningIcon)
                                 .withTitle (juce::translate ("File already exists"))
                                 .withMessage (juce::translate ("There's already a file called: FLNM").replace ("FLNM", existing.getFullPathName())
                                               + "\n\n" + juce::translate ("Are you sure you want to overwrite it?"))
                                 .withButton (juce::translate ("Overwrite"))
                                 .withButton (juce::translate ("Cancel"));
        // Only result 1 counts as consent; every other result, Cancel included, answers false.
        juce::AlertWindow::showAsync (options, [answer] (int button) { answer (button == 1); });
    };
}

PresetManagerGui::~PresetManagerGui()
{
    // Timers stop first so that no callback runs during teardown. The look-and-feels are detached
    // before their members go.
    stopTimer (dotTimer);
    stopTimer (trackingTimer);
    presetBox.setLookAndFeel (nullptr);
    for (auto* b : { &saveButton, &saveAsButton, &previousButton, &nextButton })
        b->setLookAndFeel (nullptr);
    // The processor's marker timer, which the tracking timer started, is stopped as well.
    processor.stopModifiedMarkerTimer();
    saveAsChooser.reset();
}

//==================================================================================================
void PresetManagerGui::placePresetButton (int designX, int designW, juce::Button& button, LAFs::ButtonLAF& look)
{
    // Design units are scaled by 0.5 * width / designHalfWidth. At a width of twice
    // designHalfWidth they map 1:1; at half that width, designX 76 lands at 38 pixels.
    const float w = (float) getWidth();
    button.setBounds ((int) ((float) designX * 0.5f * w / designHalfWidth), 0,
                      (int) ((float) designW * 0.5f * w / designHalfWidth), getHeight());
    const float bw = (float) button.getWidth(), bh = (float) button.getHeight();
    // The look is given the button's size twice and its centre point.
    look.setGeometry (bw, bh, bw, bh, bw * 0.5f, bh * 0.5f);
}

void PresetManagerGui::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    placePresetButton (0, 70, saveButton, saveLAF);
    placePresetButton (76, 22, previousButton, previousLAF);
    // The box is scaled by both width and height and centred in the panel.
    const int boxWidth = (int) (w * 125.0f / designHalfWidth), boxHeight = (int) (h * 19.0f / designHalfHeight);
    presetBox.setBounds ((int) (w * 0.5f) - boxWidth / 2, (int) (h * 0.5f) - boxHeight / 2, boxWidth, boxHeight);
    // The right-hand buttons are measured back from designWidth: Save As takes the last 70 units
    // and next starts 97 units from the right edge.
    placePresetButton ((int) designWidth - 97, 22, nextButton, nextLAF);
    placePresetButton ((int) designWidth - 70, 70, saveAsButton, saveAsLAF);
}

juce::Rectangle<float> PresetManagerGui::dotArea() const
{
    // The dot sits at the top-left corner, with a diameter of a fiftieth of the panel width.
    const float d = (float) getWidth() / 50.0f;
    return { 0.0f, 0.0f, d, d };
}

void PresetManagerGui::paintOverChildren (juce::Graphics& g)
{
    // Each paint reads the marker from the processor again, not from paintedDot.
    if ((bool) processor.getExtraValue (Ids::redDotState, Ids::extraType))
    {
        g.setColour (juce::Colour (0xffff0000));
        g.fillEllipse (dotArea());
    }
}

void PresetManagerGui::timerCallback (int id)
{
    if (id == dotTimer)
    {
        // The dot's corner is repainted when the marker changes.
        if (const bool dot = (bool) processor.getExtraValue (Ids::redDotState, Ids::extraType); dot != paintedDot)
        {
            paintedDot = dot;
            // Only the top-left corner is repainted, a quarter of Save As's width by a third of
            // its height.
            repaint (0, 0, saveAsButton.getWidth() / 4, saveAsButton.getHeight() / 3);
        }
    }
    else if (id == trackingTimer)
    {
        // One-shot: after the first second, the processor's own marker timer takes over.
        stopTimer (trackingTimer);
        processor.startModifiedMarkerTimer();
    }
}

void PresetManagerGui::clearModifiedMarker()
{
    // The stored dot value and the processor's modified flag are always reset together.
    processor.setExtraValue (0, Ids::redDotState, Ids::extraType);
    processor.presetModified = false;
}

//==================================================================================================
juce::Array<juce::File> PresetManagerGui::freshOrderedList() const
{
    // Rebuilt from the folder on every call: Default is moved first, then the list is sorted. It
    // only reads and takes no lock.
    return sortPresetFiles (moveDefaultFirst (listPresetFiles (processor.presetFolder)));
}

void PresetManagerGui::refreshPresetList()
{
    repaint();
    // The pipeline's result becomes both the items and listedFiles, so each item id stays its
    // file's position + 1.
    auto files = runRefreshPipeline (processor.presetFolder);
    presetBox.clear (juce::sendNotificationAsync);
    fillPresetCombo (files);
    listedFiles = files;

    // The stored index picks the shown name. Out of range (say -1, or past a list that shrank),
    // the text is empty and getItemId gives 0, which clears the selection so the Default
    // placeholder shows. Both notifications are async, so comboBoxChanged runs later.
    const int index = (int) processor.getExtraValue (Ids::presetIndex, Ids::extraType);
    presetBox.setText (juce::isPositiveAndBelow (index, listedFiles.size()) ? presetstore::presetNameOf (listedFiles[index]) : juce::String(),
                       juce::sendNotificationAsync);
    presetBox.setSelectedId (presetBox.getItemId (index), juce::sendNotificationAsync);
}

void PresetManagerGui::fillPresetCombo (juce::Array<juce::File> presetFiles)
{
    // A file whose name comes back empty gets no item. The other items keep the id of their list
    // position + 1.
    for (int i = 0; i < presetFiles.size(); ++i)
        if (const auto name = presetstore::presetNameOf (presetFiles[i]); name.isNotEmpty())
            presetBox.addItem (name, i + 1);
}

juce::File PresetManagerGui::selectedPresetFile() const
{
    // The folder may have changed since the list was filled (another instance saved a preset):
    // take the file the user saw selected, and only while it still exists in the folder, rather
    // than whatever file now stands at that position.
    const int index = presetBox.getSelectedItemIndex();
    if (! juce::isPositiveAndBelow (index, listedFiles.size()))
        return {};
    const auto file = listedFiles[index];
    return freshOrderedList().contains (file) ? file : juce::File();
}

void PresetManagerGui::comboBoxChanged (juce::ComboBox*)
{
    const auto file = selectedPresetFile();
    juce::MemoryBlock bytes;
    // Without a file nothing is read; the result counts as failed, and only the repaint runs.
    const auto read = file != juce::File() ? readWholeFileWithReason (file, bytes) : WholeFileRead::failed;
    // The size error is reported only for an entry the user picked, not for a selection set by
    // code.
    if (read == WholeFileRead::tooLarge && presetBoxLAF.presetPopupShown)
        reportTooLarge (file);
    // A read that succeeds but gives no bytes is ignored as well: an empty file is never applied.
    if (read == WholeFileRead::done && ! bytes.isEmpty())
    {
        // Its place in the folder as it is now, which the next opening's listing also gives: the
        // folder may have gained presets that sort before it since this bar listed it. Applying
        // the file brings the index the file holds; the folder's own order stands over it.
        const int index = freshOrderedList().indexOf (file);
        processor.setExtraValue (index, Ids::presetIndex, Ids::extraType);
        // When the user did not pick the entry, only its index is recorded and the preset is not
        // applied.
        if (presetBoxLAF.presetPopupShown)
        {
            applyPreset (bytes);
            processor.setExtraValue (index, Ids::presetIndex, Ids::extraType);
        }

        // getPresetName gives "false" when the state has extra entries but none holds the name;
        // the box text is then left as it is.
        const auto name = getPresetName();
        if (! name.equalsIgnoreCase ("false"))
            presetBox.setText (name, juce::sendNotificationAsync);
    }
    repaint();
}

void PresetManagerGui::applyPreset (const juce::MemoryBlock& bytes)
{
    // Marker tracking is paused while the state is replaced, so loading does not mark the preset
    // modified. The tracking timer restarts it a second later.
    processor.stopModifiedMarkerTimer();
    stopTimer (trackingTimer);
    // The version extra is zeroed before the file's state is loaded over it.
    processor.setExtraValue (0, Ids::version, Ids::extraType);
    processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
    clearModifiedMarker();
    presetActionDone = 1;
    // Each listed parameter's current value is pushed through parameterChanged so that the
    // processing follows the new state. Ids without a raw value are skipped.
    for (const auto& id : processor.parameterIds)
        if (auto* raw = processor.parameterTree.getRawParameterValue (id))
            processor.parameterChanged (id, raw->load());
    processor.resetModules();
    startTimer (trackingTimer, 1000);
}

void PresetManagerGui::reportTooLarge (const juce::File& file)
{
    // Reports are coalesced. While one callAsync is pending, a later file only replaces
    // tooLargeToReport, and the single report names the last file.
    const bool reportOnItsWay = tooLargeToReport != juce::File();
    tooLargeToReport = file;
    if (reportOnItsWay)
        return;
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<PresetManagerGui> (this)]
    {
        if (safe == nullptr)
            return;
        // Taking the file out here lets the next too-large read post a new report.
        const auto tooLarge = std::exchange (safe->tooLargeToReport, juce::File());
        if (safe->reportError != nullptr)
            safe->reportError (juce::translate ("Error whilst loading"), tooLargeMessage (tooLarge));
    });
}

void PresetManagerGui::armReselectAction()
{
    PanelWiring::armReselect (presetBox, [safe = juce::Component::SafePointer<PresetManagerGui> (this)]
    {
        if (safe != nullptr)
            safe->comboBoxChanged (&safe->presetBox);
    });
}

//==================================================================================================
void PresetManagerGui::buttonClicked (juce::Button* button)
{
    // Only the press that turns the toggle on does anything; a null button or the switch back off
    // returns.
    if (button == nullptr || ! button->getToggleState())
        return; // the momentary look switching the button off again

    if (button == &saveButton)
    {
        // Only the file that is selected, and only while it is still the same file; name and
        // marker change once the write has succeeded.
        if (presetBox.getSelectedItemIndex() < 0)
            return;
        // Under the folder's lock, so that no other instance rewrites the file from a copy it
        // read before this save.
        const PresetFolderLock lock (processor.presetFolder, PresetFolderLock::saveWaitMs);
        if (lock.isBusy())
        {
            showFolderBusy (lock);
            return;
        }
        // The file is looked up again only once the lock is held, so no other locked step can
        // remove it before the write.
        const auto target = selectedPresetFile();
        if (target == juce::File())
        {
            showSaveError(); // the selected preset is no longer in the folder
            return;
        }
        // The item's text becomes the name in the state before the state is captured, so the
        // written file carries that name.
        const auto name = presetBox.getItemText (presetBox.getSelectedItemIndex());
        const auto previousName = getPresetName();
        setPresetName (name);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        // A failed write puts the previous name back and reports the error. The modified marker
        // stays as it was.
        if (writePresetFile == nullptr || ! writePresetFile (target, state))
        {
            setPresetName (previousName);
            showSaveError();
            return;
        }
        clearModifiedMarker();
        repaint();
        presetActionDone = 1;
        return;
    }

    if (button == &saveAsButton)
    {
        repaint();
        launchSaveAsChooser();
        return;
    }

    // Stepping is by item id, with no wrap-around: with nothing selected (id 0), next picks item 1
    // and previous does nothing. An id of 0 here means there is no move.
    int newId = 0;
    if (button == &previousButton && presetBox.getSelectedId() > 1)
        newId = presetBox.getSelectedId() - 1;
    else if (button == &nextButton && presetBox.getSelectedId() < presetBox.getNumItems())
        newId = presetBox.getSelectedId() + 1;
    if (newId == 0)
        return;

    // Flagged as the user's pick so the file is applied. comboBoxChanged is called directly so the
    // load happens now; the async notification from setSelectedId calls it again.
    presetBoxLAF.presetPopupShown = true;
    presetBox.setSelectedId (newId, juce::sendNotificationAsync);
    comboBoxChanged (&presetBox);
}

void PresetManagerGui::launchSaveAsChooser()
{
    if (saveAsTarget == nullptr)
        return;
    // The callback holds only a SafePointer, so a chosen file is dropped when the panel has been
    // closed.
    saveAsTarget (saveAsFolder, [safe = juce::Component::SafePointer<PresetManagerGui> (this)] (const juce::File& chosen)
    {
        if (safe != nullptr)
            safe->handleSaveAsResult (chosen);
    });
}

void PresetManagerGui::showSaveError()
{
    if (reportError != nullptr)
        reportError (juce::translate ("Error whilst saving"), juce::translate ("Couldn't write to the specified file!"));
}

void PresetManagerGui::showFolderBusy (const PresetFolderLock& lock)
{
    if (reportError == nullptr)
        return;
    // An unusable lock file gets a message naming the file and its problem. A busy folder gets the
    // generic message.
    reportError (juce::translate ("Error whilst saving"),
                 lock.getOutcome() == PresetFolderLock::Outcome::unusable
                     ? unusableLockFileMessage (lock.getLockFile(), lock.getProblem())
                     : folderBusyMessage());
}

juce::String PresetManagerGui::folderBusyMessage()
{
    return juce::translate ("The preset folder is busy: another instance or another program is using it. Nothing was saved; please try again.");
}

juce::String PresetManagerGui::unusableLockFileMessage (const juce::File& lockFile, const juce::String& problem)
{
    return juce::translate ("The preset folder's lock file FLNM cannot be used: PRBL. Without it other instances could "
                            "undo this save, so nothing was saved; please remove or repair that file and try again.")
        .replace ("FLNM", lockFile.getFullPathName())
        .replace ("PRBL", problem);
}

juce::String PresetManagerGui::hiddenNameMessage()
{
    return juce::translate ("A preset name cannot begin with a dot: the preset list never shows such a file. "
                            "Nothing was saved; please choose another name.");
}

juce::String PresetManagerGui::tooLargeMessage (const juce::File& file)
{
    return juce::translate ("FLNM cannot be loaded: the file is too large to be a preset. It was left as it is.")
        .replace ("FLNM", file.getFullPathName());
}

juce::File PresetManagerGui::presetFileFor (const juce::File& chosen)
{
    const auto fileName = chosen.getFileName();
    // The extension is always written as the store lists it, so that a name given with the
    // extension in another case means the same preset (and the overwrite question fires).
    if (fileName.endsWithIgnoreCase (Ids::presetExtension))
        return chosen.getSiblingFile (fileName.dropLastCharacters (Ids::presetExtension.length()) + Ids::presetExtension);
    return chosen.getSiblingFile (fileName + Ids::presetExtension);
}

void PresetManagerGui::handleSaveAsResult (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    // Every preset carries the extension. The dialog warned only about the name it was given:
    // when the extension makes another, existing file of it, ask again before overwriting.
    const auto target = presetFileFor (chosen);
    // A hidden file would never appear in the list: refused before anything is written.
    if (target.getFileName().startsWithChar ('.'))
    {
        if (reportError != nullptr)
            reportError (juce::translate ("Error whilst saving"), hiddenNameMessage());
        return;
    }
    // The second question is asked only when adding the extension changed the file and that file
    // exists. Without a confirm step the overwrite goes ahead.
    if (target != chosen && target.exists() && confirmOverwrite != nullptr)
    {
        confirmOverwrite (target, [safe = juce::Component::SafePointer<PresetManagerGui> (this), target] (bool overwrite)
        {
            if (overwrite && safe != nullptr)
                safe->saveAs (target);
        });
        return;
    }
    saveAs (target);
}

void PresetManagerGui::saveAs (const juce::File& target)
{
    // The name is the file name without the extension; every other dot stays.
    const auto name = target.getFileName().dropLastCharacters (Ids::presetExtension.length());

    // The write and the re-indexing after it run under the folder's lock as one step.
    const PresetFolderLock lock (processor.presetFolder, PresetFolderLock::saveWaitMs);
    if (lock.isBusy())
    {
        showFolderBusy (lock);
        return;
    }

    // As with Save, the name is set before the state is captured and put back if the write fails.
    const auto previousName = getPresetName();
    setPresetName (name);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    if (writePresetFile == nullptr || ! writePresetFile (target, state))
    {
        setPresetName (previousName);
        showSaveError();
        return;
    }
    clearModifiedMarker();

    // The refresh runs inside this lock. A lock it takes on this thread is nested and shares this
    // lock's outcome.
    refreshPresetList();
    const int index = listedFiles.indexOf (target); // the same file, not a namesake elsewhere
    // If the written file is not in the new list (for example, it was saved outside the preset
    // folder), the selection and the index are left alone.
    if (index < 0)
        return;

    juce::MemoryBlock bytes;
    // The processor is reloaded from the file just written, so it holds exactly the preset's
    // bytes. A failed read keeps the current state.
    if (readWholeFile (listedFiles[index], bytes))
        processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
    processor.setExtraValue (index, Ids::presetIndex, Ids::extraType);
    processor.hostNotifyPending = true;
    presetBox.setSelectedId (index + 1, juce::sendNotificationAsync);
    // The marker is cleared again after the reload.
    clearModifiedMarker();
}

//==================================================================================================
juce::String PresetManagerGui::getPresetName() const
{
    const auto& state = processor.parameterTree.state;
    // With no extra entry at all, the name is "Empty".
    if (! state.getChildWithName (Ids::extraType).isValid())
        return "Empty";

    // The children of the extra type are scanned for the presetName id. The first match returns
    // its value; with no match the result is "false".
    juce::String result = "false";
    for (const auto& child : state)
    {
        if (! child.getType().toString().equalsIgnoreCase (Ids::extraType))
            continue;
        if (child.getProperty ("id").toString() == Ids::presetName)
            return child.getProperty ("value").toString();
        result = "false";
    }
    return result;
}

void PresetManagerGui::setPresetName (const juce::String& name)
{
    auto& state = processor.parameterTree.state;
    // Without extra entries nothing is set, and no presetName entry is ever added, so the save
    // then goes on with the name unchanged.
    if (! state.getChildWithName (Ids::extraType).isValid())
        return;
    for (auto child : state)
        if (child.getType().toString().equalsIgnoreCase (Ids::extraType) && child.getProperty ("id").toString() == Ids::presetName)
        {
            // Both properties are set through the processor's undo manager.
            child.setProperty ("id", Ids::presetName, &processor.undoManager);
            child.setProperty ("value", name, &processor.undoManager);
            return;
        }
}
