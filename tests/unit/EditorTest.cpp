/*
 * Tests the plug-in editor and its main panel: their size rules, the about overlay, the user-guide
 * and web-link launching, the control-to-parameter mapping, the drawing and the widgets' reactions
 * to parameter and modifier changes. Most tests build an `EditorFixture`, which gives a processor
 * and an editor on top of it, then act on public members of the editor directly. Timers are driven
 * by calling `timerCallback` with a timer id instead of waiting, so each test controls when
 * deferred work runs. Desktop and OS access goes through hooks that tests replace with lambdas:
 * `userAreasOfDisplays`, `openDocument`, `reportMissingFile`, `reportFailedLaunch`,
 * `currentModifiers` and `pointerIsOver`. `runMessageLoop` is used wherever a result arrives
 * through posted messages.
 */
#include "ControlTestSupport.h"
#include "ProcessorTestSupport.h"

#include "gui/controls/EmbeddedImages.h"
#include "gui/editor/PluginEditor.h"
#include "presets/PresetStore.h"

using namespace k746test;

namespace
{
// Owns a processor and an editor built on it. The processor is declared first, so it exists before
// the editor and is destroyed after it.
struct EditorFixture
{
    // `mono` is forwarded to `ProcessorFixture`, so the tests can have a mono track. The editor is
    // drawn once into an image right away, so every test starts from an editor that has already
    // been painted.
    explicit EditorFixture (bool mono = false) : processor (mono)
    {
        editor = std::make_unique<PluginEditor> (*processor);
        snapshot (*editor);
    }
    // Destroys the editor explicitly before any member is torn down, so the editor never outlives
    // the processor it refers to.
    ~EditorFixture() { editor.reset(); }

    PluginGUI& panel() { return editor->mainPanel; }

    ProcessorFixture processor;
    std::unique_ptr<PluginEditor> editor;
};

// A folder that stands first on PATH for as long as it lives; PATH is restored afterwards.
struct ScopedPathFolder
{
    // `hadPath` is declared before `previous`, so it is already set when `previous` is initialised
    // from it. An unset PATH is remembered as unset rather than as an empty string.
    ScopedPathFolder() : hadPath (std::getenv ("PATH") != nullptr), previous (hadPath ? std::getenv ("PATH") : "")
    {
        folder.createDirectory();
    }
    ~ScopedPathFolder()
    {
        // Puts back exactly what was there: the old value if PATH existed, otherwise no PATH at
        // all.
        if (hadPath)
            ::setenv ("PATH", previous.toRawUTF8(), 1);
        else
            ::unsetenv ("PATH");
        folder.deleteRecursively();
    }
    // Only this folder on PATH, or this folder before the previous PATH.
    void use (bool alone) const
    {
        // Uses ':' as the POSIX separator, so with `alone` false the folder is searched before
        // every previous entry.
        const auto path = alone ? folder.getFullPathName() : folder.getFullPathName() + ":" + previous;
        ::setenv ("PATH", path.toRawUTF8(), 1);
    }

    bool hadPath;
    juce::String previous;
    // A fresh `juce::Uuid` in the name gives each instance its own folder under the temp
    // directory.
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("k746-path-" + juce::Uuid().toString()) };
};

// Returns the first child of `state` with the `Ids::extraType` tag whose "id" attribute equals
// `id`, or nullptr when there is none.
juce::XmlElement* settingIn (juce::XmlElement& state, const juce::String& id)
{
    for (auto* child : state.getChildWithTagNameIterator (Ids::extraType))
        if (child->getStringAttribute ("id") == id)
            return child;
    return nullptr;
}
} // namespace

// Cases with a ratio of 1.6 to 1.69 are kept as given. A ratio of 1.7 or 2.0, a zero side, a
// missing setting, NaN, or sizes far above any screen all fall back to 1001 x 609.
TEST (EditorSize, StoredSizesAreAcceptedOnlyAtTheEditorsRatio)
{
    struct Case { juce::var w, h; int expectedW, expectedH; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] {
        { 1500, 913, 1500, 913 },   { 1690, 1000, 1690, 1000 }, { 1600, 1000, 1600, 1000 },
        { 1700, 1000, 1001, 609 },  { 1001, 500, 1001, 609 },   { 0, 609, 1001, 609 },
        { Ids::invalidTree, Ids::invalidTree, 1001, 609 },      // no setting at all
        { nan, nan, 1001, 609 },    { 1.6e9, 1.0e9, 1001, 609 }, // not a number, absurdly large
    };
    for (const auto& c : cases)
    {
        const auto size = PluginEditor::sizeFromSettings (c.w, c.h);
        EXPECT_EQ (size, juce::Point<int> (c.expectedW, c.expectedH)) << c.w.toString() << " x " << c.h.toString();
    }

    // In both cases the maximum is 90% of each side of the display area (1920 x 1040 gives 1728 x
    // 936), but never less than 1001 x 609: 1112 x 676 would give about 1000.8 x 608.4.
    EXPECT_EQ (PluginEditor::maximumSize ({ 0, 0, 1920, 1040 }), juce::Point<int> (1728, 936));
    EXPECT_EQ (PluginEditor::maximumSize ({ 0, 0, 1112, 676 }), juce::Point<int> (1001, 609));
}

TEST (EditorSize, OpensAtTheStoredSizeWithinTheLimits)
{
    ProcessorFixture processor;
    // The stored size is written before the editor exists, so the constructor must read it.
    processor->setExtraValue (1500, Ids::editorWidth, Ids::extraType);
    processor->setExtraValue (913, Ids::editorHeight, Ids::extraType);
    // The display query is replaced for this test only. It is restored after the inner block, once
    // the editor that may call it has been destroyed.
    const auto previous = PluginEditor::userAreasOfDisplays;
    PluginEditor::userAreasOfDisplays = [] { return juce::Rectangle<int> (0, 0, 1920, 1040); };
    {
        PluginEditor editor (*processor);
        EXPECT_EQ (editor.getWidth(), 1500);
        EXPECT_EQ (editor.getHeight(), 913);
        auto* constrainer = editor.getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_EQ (constrainer->getMaximumWidth(), 1728);
        // The minimum height is the default height of 609, and the fixed ratio matches 1001 / 609
        // to float precision.
        EXPECT_EQ (constrainer->getMinimumHeight(), 609);
        EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.6436781883239746);
        EXPECT_EQ (editor.mainPanel.getBounds(), editor.getLocalBounds());
        // Opening the editor also writes the version setting into the processor's extra values.
        EXPECT_EQ ((juce::String) processor->getExtraValue (Ids::version, Ids::extraType), "1.0.5");
    }
    PluginEditor::userAreasOfDisplays = previous;
}

TEST (EditorSize, SetDefaultSizeEditsTheOneDefaultPreset)
{
    EditorFixture f;
    const auto folder = f.processor->presetFolder;
    // `moveDefaultFirst` orders the list so that the default preset comes first; the assertion
    // checks this before the file is used.
    const auto files = moveDefaultFirst (listPresetFiles (folder));
    ASSERT_TRUE (presetstore::isDefaultPresetFile (files[0]));
    const auto defaultFile = files[0];

    // A second file whose name differs only in case must stay untouched.
    juce::MemoryBlock bytes;
    defaultFile.loadFileAsData (bytes);
    const auto twin = folder.getChildFile ("DEFAULT" + Ids::presetExtension);
    twin.replaceWithData (bytes.getData(), bytes.getSize());

    // Decodes the default preset as it now is on disk and reads its width and height settings. A
    // setting that is absent reads as -1.
    auto sizeInDefault = [&]
    {
        juce::MemoryBlock now;
        defaultFile.loadFileAsData (now);
        auto state = presetstore::decodeStateBlob (now);
        EXPECT_NE (state, nullptr);
        auto* w = settingIn (*state, Ids::editorWidth);
        auto* h = settingIn (*state, Ids::editorHeight);
        return juce::Point<int> (w != nullptr ? w->getIntAttribute ("value") : -1, h != nullptr ? h->getIntAttribute ("value") : -1);
    };

    // The same size is stored twice. The first call only adds the missing settings, with the
    // default 1001 x 609; the second call writes 1200 x 730.
    ASSERT_TRUE (f.editor->storeDefaultSize (1200.0f, 730.0f));
    EXPECT_EQ (sizeInDefault(), juce::Point<int> (1001, 609)); // settings it lacked get the default size
    ASSERT_TRUE (f.editor->storeDefaultSize (1200.0f, 730.0f));
    EXPECT_EQ (sizeInDefault(), juce::Point<int> (1200, 730));

    juce::MemoryBlock twinAfter;
    twin.loadFileAsData (twinAfter);
    // The twin is compared with its bytes from before the size was stored only when it is a
    // separate file.
    if (twin != defaultFile) // on a case-insensitive file system the two names are one file
        EXPECT_EQ (twinAfter, bytes);
}

TEST (Editor, ClipLampLightsStronglyAtSmallReductions)
{
    // The opacity rises steeply: 0.05 already gives about 0.631, and 5 reaches full opacity, which
    // then holds (40 is still 1).
    EXPECT_FLOAT_EQ (PluginEditor::clipLampOpacity (0.0f), 0.0f);
    EXPECT_NEAR (PluginEditor::clipLampOpacity (0.05f), 0.631f, 0.001f);
    EXPECT_FLOAT_EQ (PluginEditor::clipLampOpacity (5.0f), 1.0f);
    EXPECT_FLOAT_EQ (PluginEditor::clipLampOpacity (40.0f), 1.0f);
}

TEST (Editor, AboutOverlayShowsProductVersionAndFormat)
{
    // The wrapper type has to be set before the fixture builds the processor, so that the about
    // text names VST3. It is reset right after, so later tests are not affected.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    EditorFixture f;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    // A tick of the overlay timer before any request leaves the overlay hidden.
    f.editor->timerCallback (PluginEditor::overlayTimer);
    EXPECT_FALSE (f.editor->aboutWindow.isVisible());

    // Choosing "about" does not show the overlay at once. It appears on the next tick of the
    // preset-action timer.
    f.editor->handleOptionsMenuResult (PluginEditor::aboutItem);
    f.editor->timerCallback (PluginEditor::presetActionTimer);
    EXPECT_TRUE (f.editor->aboutWindow.isVisible());
    EXPECT_FALSE (f.editor->mainPanel.isVisible());
    EXPECT_FALSE (f.editor->optionsButton.isVisible());
    EXPECT_EQ (f.editor->blurredBackground.getBounds(), f.editor->getLocalBounds());

    const auto text = f.editor->aboutWindow.aboutText();
    EXPECT_TRUE (text.startsWith ("K746 Osmera Vinthal v1.0.5\n\nBuild date: Sep 10 2024\n\n")) << text; // the release's date, the same in every build
    EXPECT_TRUE (text.endsWith ("\n\nVST3 plug-in for Linux"));
    // The overlay is centred in the 1001 x 609 editor: (1001 − 500) / 2 rounds to 250, and (609 −
    // 350) / 2 rounds to 130.
    EXPECT_EQ (f.editor->aboutWindow.getBounds(), juce::Rectangle<int> (250, 130, 500, 350));
    EXPECT_EQ (f.editor->aboutWindow.hyperlink.getBounds(), juce::Rectangle<int> (100, 320, 300, 24));

    // A click at 20, 20, outside the overlay's area, closes it on the next overlay-timer tick and
    // shows the main panel again.
    f.editor->mouseDown (mouseAt (*f.editor, { 20.0f, 20.0f }));
    f.editor->timerCallback (PluginEditor::overlayTimer);
    EXPECT_FALSE (f.editor->aboutWindow.isVisible());
    EXPECT_TRUE (f.editor->mainPanel.isVisible());
}

TEST (Editor, AboutLinkOpensTheSiteWithoutLeavingAProcessOrReportsAFailedLaunch)
{
    EditorFixture f;
    int failed = 0;
    // Counts failed launches through the hook instead of showing anything to the user.
    f.editor->reportFailedLaunch = [&] { ++failed; };
    auto& link = f.editor->aboutWindow.hyperlink;
    EXPECT_EQ (link.getButtonText(), "www.tavrinbrennic.example");
    EXPECT_EQ (link.getURL().toString (true), "https://www.tavrinbrennic.example/k746");
    f.editor->handleOptionsMenuResult (PluginEditor::aboutItem);
    f.editor->timerCallback (PluginEditor::presetActionTimer);
    ASSERT_TRUE (f.editor->aboutWindow.isVisible());

    // A stand-in for the desktop's opener that takes a moment and notes what it was asked to open.
    ScopedPathFolder path;
    const auto opened = path.folder.getChildFile ("opened");
    const auto opener = path.folder.getChildFile ("xdg-open");
    // The script sleeps 0.2 s before appending its arguments to `opened`, one line per call. This
    // leaves time for the polling below to see it while it is still running.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nsleep 0.2\nprintf '%s\\n' \"$*\" >> '" + opened.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));
    // The folder goes in front of the old PATH, so the script is found first while the other tools
    // stay reachable.
    path.use (false);

    ASSERT_TRUE (childrenOfThisProcess().isEmpty()) << childrenOfThisProcess().joinIntoString (", ");
    for (int i = 0; i < 3; ++i)
        link.triggerClick();
    // While the clicks are delivered and the openers run, and after they ended, nothing is a
    // child of this process.
    juce::StringArray lines, children;
    // Polls every 10 ms for up to about 10 s, until three lines have been logged. Every process
    // seen as a child of this one on any poll is kept.
    for (int i = 0; i < 1000 && lines.size() < 3; ++i)
    {
        runMessageLoop (10);
        for (const auto& child : childrenOfThisProcess())
            children.addIfNotAlreadyThere (child);
        lines.clear();
        lines.addLines (opened.loadFileAsString().trimEnd());
    }
    EXPECT_TRUE (children.isEmpty()) << children.joinIntoString (", ");
    const auto address = link.getURL().toString (true);
    // Each of the three clicks must have reached the opener once, with the link's full address.
    EXPECT_EQ (lines, juce::StringArray (address, address, address));
    // Waits a little more before the last check for child processes, after the openers have
    // finished.
    juce::Thread::sleep (100);
    EXPECT_TRUE (childrenOfThisProcess().isEmpty()) << childrenOfThisProcess().joinIntoString (", ");
    EXPECT_EQ (failed, 0);

    // Nothing on PATH can open the site: the user is told.
    opener.deleteFile();
    // PATH now holds only the folder, which no longer has an opener, so the launch has to fail.
    path.use (true);
    link.triggerClick();
    // The failure is reported asynchronously, so the message loop runs until the counter moves or
    // about 10 s pass.
    for (int i = 0; i < 1000 && failed == 0; ++i)
        runMessageLoop (10);
    EXPECT_EQ (failed, 1);
    EXPECT_TRUE (childrenOfThisProcess().isEmpty()) << childrenOfThisProcess().joinIntoString (", ");
}

TEST (Editor, UserGuidesOpenWithTheDesktopOrReportAMissingFileOrAFailedLaunch)
{
    EditorFixture f;
    juce::Array<juce::File> opened;
    int missing = 0, failed = 0;
    bool openerStarts = true;
    // Records every file passed to the opener. The return value, switched by `openerStarts`, says
    // whether the opener started.
    f.editor->openDocument = [&] (const juce::File& file) { opened.add (file); return openerStarts; };
    f.editor->reportMissingFile = [&] { ++missing; };
    f.editor->reportFailedLaunch = [&] { ++failed; };

    struct Case { int item; const char* suffix; };
    // Menu items 4, 8, 11 and 15 each map to a different guide file, identified by the end of its
    // name.
    for (const auto& c : { Case { 4, "Guide-EN.pdf" }, Case { 8, "Guide-JA.pdf" }, Case { 11, "Guide-EN_D.pdf" }, Case { 15, "Guide-JA_D.pdf" } })
        EXPECT_TRUE (f.editor->guideForMenuItem (c.item).getFileName().endsWith (c.suffix)) << c.item;
    EXPECT_TRUE (f.editor->guideForMenuItem (4).getFullPathName().contains ("Tavrin Brennic/K746 Osmera Vinthal/User Guides/"));

    // Item 4's guide does not exist, so only the missing-file report fires and the opener is never
    // called.
    f.editor->handleOptionsMenuResult (4);
    EXPECT_EQ (missing, 1);
    EXPECT_TRUE (opened.isEmpty());

    const auto guide = f.editor->guideForMenuItem (11);
    // Creates an empty file at item 11's path, which is enough for it to count as present.
    guide.create();
    f.editor->handleOptionsMenuResult (11);
    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0], guide);
    // A result of 0 is a dismissed menu and triggers nothing.
    f.editor->handleOptionsMenuResult (0); // dismissed: nothing
    EXPECT_EQ (opened.size(), 1);
    EXPECT_EQ (missing, 1);
    EXPECT_EQ (failed, 0);

    // The guide is there but its opener could not be started: said so, not as a missing file.
    openerStarts = false;
    // The opener is called (`opened` grows to 2) but reports that it did not start, so this counts
    // as a failed launch and not as a missing file.
    f.editor->handleOptionsMenuResult (11);
    EXPECT_EQ (opened.size(), 2);
    EXPECT_EQ (failed, 1);
    EXPECT_EQ (missing, 1);
}

TEST (Editor, NamedControlsMapToTheirParameters)
{
    EditorFixture f;
    auto& delay = f.editor->mainPanel.delayPanel;
    // The returned index counts into `getParameters()`, and a control without a parameter yields
    // -1.
    const int index = f.editor->getControlParameterIndex (delay.textureKnob);
    ASSERT_GE (index, 0);
    EXPECT_EQ (f.processor->getParameters()[index], f.processor->parameterTree.getParameter (ParamIds::texture));
    EXPECT_EQ (f.editor->getControlParameterIndex (delay.regenKnob), -1); // unnamed

    // The main panel's named controls, buttons included.
    auto& panel = f.panel();
    // Each button or knob is paired with the parameter id it must map to.
    const std::pair<juce::Component*, const juce::String*> named[] {
        { &panel.bypassButton, &ParamIds::bypass },   { &panel.polarityButton, &ParamIds::polarity },
        { &panel.oversamplingButton, &ParamIds::oversampling }, { &panel.resetButton, &ParamIds::reset },
        { &panel.wetOutKnob, &ParamIds::wetOut },     { &panel.wetSatKnob, &ParamIds::wetSat },
        { &panel.wetMixKnob, &ParamIds::mix },
    };
    for (auto [component, id] : named)
    {
        const int i = f.editor->getControlParameterIndex (*component);
        ASSERT_GE (i, 0) << *id;
        EXPECT_EQ (f.processor->getParameters()[i], f.processor->parameterTree.getParameter (*id)) << *id;
    }
}

TEST (Editor, AnImageThatFailedToLoadIsNotDrawn)
{
    EditorFixture f;
    // The image with the background drawn is kept for comparison.
    const auto withBackground = snapshot (*f.editor);
    // An empty image stands for a background that failed to load.
    f.editor->mainPanel.backgroundImage = {};
    const auto without = snapshot (*f.editor); // no division by a zero width
    // Where only the background showed (between the two module panels' titles), the plain
    // surround colour shows instead; the controls are still drawn.
    const juce::Point<int> bare (500, 60);
    EXPECT_NE (withBackground.getPixelAt (bare.x, bare.y).getARGB(), PluginEditor::surroundColour);
    EXPECT_EQ (without.getPixelAt (bare.x, bare.y).getARGB(), PluginEditor::surroundColour);
    EXPECT_EQ (without.getPixelAt (20, 10).getARGB(), withBackground.getPixelAt (20, 10).getARGB()); // the bypass button
}

TEST (EditorSize, AnImposedShapeShowsTheEditorAtOneScaleCentred)
{
    // `content` is where the editor's content is drawn inside a window of `w` x `h`.
    struct Case { int w, h; juce::Rectangle<int> content; };
    // At a ratio of about 1.6437, 1300 wide needs 791 high, which leaves (1000 − 791) / 2 ≈ 104
    // above it. 600 high needs 986 wide, which leaves (1300 − 986) / 2 = 157 on the left. For 1539
    // x 936, the exact width of about 1538.5 is close enough to fill the window whole. A window of
    // 0 x 0 gives an empty area.
    const Case cases[] {
        { 1001, 609, { 0, 0, 1001, 609 } },  { 1300, 791, { 0, 0, 1300, 791 } },
        { 1539, 936, { 0, 0, 1539, 936 } },  // a host's rounding of the ratio: filled whole
        { 1300, 1000, { 0, 104, 1300, 791 } }, { 1300, 600, { 157, 0, 986, 600 } },
        { 0, 0, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PluginEditor::contentArea (c.w, c.h), c.content) << c.w << " x " << c.h;

    EditorFixture f;
    f.editor->setSize (1300, 1000); // as a host that never asks sets it
    EXPECT_EQ (f.editor->mainPanel.getBounds(), juce::Rectangle<int> (0, 104, 1300, 791));
    const auto image = snapshot (*f.editor);
    // Rows 0 and 103 lie above the content, which starts at 104. Rows 895 (104 + 791) and 999 lie
    // below it. All six sample points must show the surround colour.
    for (auto y : { 0, 103, 895, 999 })
        for (auto x : { 0, 650, 1299 })
            EXPECT_EQ (image.getPixelAt (x, y).getARGB(), PluginEditor::surroundColour) << x << ", " << y;
}

TEST (Editor, FinishingAPresetActionStoresTheSizeAndPressesReset)
{
    EditorFixture f;
    f.processor->setExtraValue (1, Ids::ioMeterMode, Ids::extraType);
    f.processor->setExtraValue (1, Ids::redDotState, Ids::extraType);
    // Setting the flag by hand acts as a completed preset action, which the next preset-action
    // tick then handles.
    f.editor->mainPanel.presetBar.presetActionDone = 1;
    f.editor->timerCallback (PluginEditor::presetActionTimer);

    EXPECT_EQ (f.editor->mainPanel.presetBar.presetActionDone, 0);
    EXPECT_EQ ((int) f.processor->getExtraValue (Ids::editorWidth, Ids::extraType), 1001);
    EXPECT_TRUE (f.editor->mainPanel.meterModeToggle.getToggleState());
    EXPECT_EQ (f.editor->mainPanel.levelMeter.displayMode, 1); // the readout's mode is untouched
    EXPECT_EQ ((int) f.processor->getExtraValue (Ids::redDotState, Ids::extraType), 0);
    // Handling the action presses the reset button's look, which starts its release timer.
    EXPECT_TRUE (f.editor->mainPanel.resetLook.isTimerRunning (LAFs::ButtonLAF::releaseTimer));
    // The release is triggered by hand below; on a loaded machine the timer could otherwise fire
    // before the click's message has been delivered.
    f.editor->mainPanel.resetLook.stopTimer (LAFs::ButtonLAF::releaseTimer);
    // The press reaches the reset parameter through a posted message, so the loop waits up to
    // about 1 s for the parameter to reach 1.
    for (int wait = 0; wait < 100 && parameterValue (*f.processor, ParamIds::reset) != 1.0f; ++wait)
        runMessageLoop (10);
    EXPECT_EQ (parameterValue (*f.processor, ParamIds::reset), 1.0f);
    // Firing the release by hand must bring the reset parameter back to 0.
    f.editor->mainPanel.resetLook.timerCallback (LAFs::ButtonLAF::releaseTimer);
    EXPECT_EQ (parameterValue (*f.processor, ParamIds::reset), 0.0f);
}

TEST (MainPanel, ModuleOrderPlacesThePanelsAndPicksTheBackground)
{
    EditorFixture f;
    auto& panel = f.panel();
    // By default the delay panel is at x 1 and the reverb panel at x 411. Setting module order to
    // 1 swaps them.
    EXPECT_EQ (panel.delayPanel.getX(), 1);
    EXPECT_EQ (panel.reverbPanel.getX(), 411);
    f.processor.set (ParamIds::moduleOrder, 1.0f);
    EXPECT_EQ (panel.delayPanel.getX(), 411);
    EXPECT_EQ (panel.reverbPanel.getX(), 1);
    // Comparing pixel-data pointers checks that the panel uses the very image returned for that
    // embedded name.
    EXPECT_EQ (panel.backgroundImage.getPixelData(), EmbeddedImages::get ("_K746_background_RD_png").getPixelData());
    // Both modules on, in series, reverb first: the delay panel's indicator shows the reverb feeding it.
    EXPECT_EQ (panel.indicatorFrames(), (std::pair<int, int> { 1, 0 }));
    // With processing type set to 1, neither indicator frame is shown.
    f.processor.set (ParamIds::processingType, 1.0f);
    EXPECT_EQ (panel.indicatorFrames(), (std::pair<int, int> { 0, 0 }));
}

TEST (MainPanel, SwitchingABAndBackLosesNothingAndMovesEveryWidget)
{
    EditorFixture f;
    auto& panel = f.panel();
    // These values go into slot A, which is live when the editor opens.
    f.processor.set (ParamIds::regen, 3.0f);
    f.processor.set (ParamIds::mainOut, -4.0f);

    panel.stateSwitch.setToggleState (true, juce::sendNotificationSync); // to B
    EXPECT_EQ (f.processor->abActiveSlot, 1);
    // Slot B keeps its own values, so regen reads 0.31 and main out reads 0 there, not the values
    // just set.
    EXPECT_NEAR (panel.delayPanel.regenKnob.getValue(), 0.31, 1e-4);
    EXPECT_NEAR (panel.mainOutKnob.getValue(), 0.0, 1e-6);

    panel.stateSwitch.setToggleState (false, juce::sendNotificationSync); // back to A
    EXPECT_NEAR (panel.delayPanel.regenKnob.getValue(), 3.0, 1e-4);
    EXPECT_NEAR (panel.mainOutKnob.getValue(), -4.0, 1e-4);

    // Copy while A is live overwrites B.
    panel.stateCopy.setToggleState (true, juce::sendNotificationSync);
    panel.stateSwitch.setToggleState (true, juce::sendNotificationSync);
    EXPECT_NEAR (panel.delayPanel.regenKnob.getValue(), 3.0, 1e-4);
}

TEST (MainPanel, MonoTrackDimsTheStereoControlsAndExplainsWhy)
{
    EditorFixture mono (true);
    auto& panel = mono.panel();
    // The dimming is applied by the watch timer, so one tick is needed before the check.
    panel.timerCallback (PluginGUI::watchTimer);
    EXPECT_NEAR (panel.delayPanel.offsetRightKnob.getAlpha(), 0.45f, 0.01f);
    EXPECT_FALSE (panel.delayPanel.offsetRightKnob.isEnabled());
    EXPECT_FALSE (panel.delayPanel.pingPongSelector.isEnabled());

    // The click goes to the panel at the disabled selector's position. This opens a notice whose
    // text ends with the control's quoted name.
    panel.mouseDown (mouseAt (panel.delayPanel.pingPongSelector, { 5.0f, 5.0f }));
    EXPECT_TRUE (panel.monoNotice.shown);
    EXPECT_TRUE (panel.monoNotice.text.endsWith ("\"Ping Pong\""));

    EditorFixture stereo;
    stereo.panel().timerCallback (PluginGUI::watchTimer);
    EXPECT_EQ (stereo.panel().delayPanel.offsetRightKnob.getAlpha(), 1.0f);
    EXPECT_TRUE (stereo.panel().delayPanel.pingPongSelector.isEnabled());
}

TEST (MainPanel, CtrlAltOverAControlSwitchesItToNeutralUntilReleased)
{
    EditorFixture f;
    auto& panel = f.panel();
    auto& lpf = panel.delayPanel.lpfFader;
    juce::ModifierKeys keys;
    // Modifier state and hover are supplied by lambdas, so each watch-timer tick sees exactly the
    // keys and the control chosen here.
    panel.currentModifiers = [&] { return keys; };
    panel.pointerIsOver = [&] (juce::Component& c) { return &c == &lpf; };

    keys = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier); // Ctrl alone: nothing
    panel.timerCallback (PluginGUI::watchTimer);
    EXPECT_TRUE (f.processor->isParameterEnabled (lpf.getName()));

    keys = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    panel.timerCallback (PluginGUI::watchTimer);
    EXPECT_FALSE (f.processor->isParameterEnabled (lpf.getName()));
    EXPECT_NEAR (lpf.getAlpha(), 0.5f, 0.01f);
    EXPECT_FALSE (lpf.isEnabled());
    // Only the control under the pointer is switched off; the HPF fader beside it stays enabled.
    EXPECT_TRUE (f.processor->isParameterEnabled (panel.delayPanel.hpfFader.getName()));

    keys = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier); // one key still held: stays off
    panel.timerCallback (PluginGUI::watchTimer);
    EXPECT_FALSE (f.processor->isParameterEnabled (lpf.getName()));
    keys = {};
    panel.timerCallback (PluginGUI::watchTimer);
    // The control comes back only when no modifier key is held, with its alpha restored to 1.
    EXPECT_TRUE (f.processor->isParameterEnabled (lpf.getName()));
    EXPECT_EQ (lpf.getAlpha(), 1.0f);

    // The right offset on a stereo track: the step that undims it for stereo leaves it greyed and
    // disabled for as long as the keys hold it at its neutral value.
    auto& offsetRight = panel.delayPanel.offsetRightKnob;
    panel.pointerIsOver = [&] (juce::Component& c) { return &c == &offsetRight; };
    keys = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    // Several ticks are run because each tick also repeats the stereo step that would undim this
    // knob. The knob must stay neutral through all of them.
    for (int tick = 0; tick < 3; ++tick)
    {
        panel.timerCallback (PluginGUI::watchTimer);
        EXPECT_FALSE (f.processor->isParameterEnabled (offsetRight.getName())) << "tick " << tick;
        EXPECT_NEAR (offsetRight.getAlpha(), 0.5f, 0.01f) << "tick " << tick;
        EXPECT_FALSE (offsetRight.isEnabled()) << "tick " << tick;
    }
    keys = {};
    panel.timerCallback (PluginGUI::watchTimer);
    EXPECT_EQ (offsetRight.getAlpha(), 1.0f);
    EXPECT_TRUE (offsetRight.isEnabled());
}

TEST (MainPanel, SizeButtonStoresTheSizeAndTellsTheHostOnce)
{
    EditorFixture f;
    auto& panel = f.panel();
    // The infoDump value before the press, used to detect that the host was notified.
    const float before = parameterValue (*f.processor, ParamIds::infoDump);
    panel.sizeStoreButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ ((int) f.processor->getExtraValue (Ids::editorWidth, Ids::extraType), 1001);
    EXPECT_TRUE (f.processor->presetModified.load());
    EXPECT_TRUE (f.processor->hostNotifyPending.load());
    // The notice to the host is sent from notify-timer ticks, and the parameter change then
    // arrives through the message loop.
    panel.timerCallback (PluginGUI::notifyTimer);
    panel.timerCallback (PluginGUI::notifyTimer);
    runMessageLoop();
    EXPECT_NE (parameterValue (*f.processor, ParamIds::infoDump), before);
    // Once the notice has been sent, nothing is left pending.
    EXPECT_FALSE (f.processor->hostNotifyPending.load());
}

// Hosts open and close editors at any moment. The star field's strip is still being decoded in
// the background during the first part of a second; closing the editor then neither waits for
// the decode nor leaves anything queued that could reach the destroyed editor (the sanitizer
// build runs this too).
TEST (Editor, ClosingAtAnyMomentOfItsOpeningNeitherWaitsNorLeavesAnythingBehind)
{
    ProcessorFixture processor;
    // Everything but the star field stays decoded, so that each round decodes the strip anew.
    auto names = EmbeddedImages::allImageNames();
    names.removeString ("STARS_png");
    // `keep` holds every other image decoded, so `releaseUnusedImages` can only drop the star
    // image in each round.
    const auto keep = EmbeddedImages::decodeInParallel (names);

    // A fixed seed makes the close moments the same on every run.
    juce::Random random (11);
    double longestClose = 0.0;
    for (int round = 0; round < 10; ++round)
    {
        juce::ImageCache::releaseUnusedImages();
        auto editor = std::make_unique<PluginEditor> (*processor);
        // Round 0 closes the editor without running any messages. Later rounds close it after a
        // random wait of 0 to 999 ms.
        runMessageLoop (round == 0 ? 0 : random.nextInt (1000)); // any moment of its first second
        const auto start = juce::Time::getMillisecondCounterHiRes();
        editor.reset();
        // Only the time spent in the editor's destructor is measured, and the slowest of the ten
        // rounds is kept.
        longestClose = juce::jmax (longestClose, juce::Time::getMillisecondCounterHiRes() - start);
    }
    runMessageLoop (1000); // a decode still running finishes into nothing
    // The slowest close must stay under 150 ms, which a close that waited for the decode would
    // exceed.
    EXPECT_LT (longestClose, 150.0);
}
