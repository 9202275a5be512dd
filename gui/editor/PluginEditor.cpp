/*
 * Top-level editor window: it decodes the embedded art, installs the embedded typeface and
 * restores its size from the processor's stored values, within screen-based limits and a fixed
 * aspect ratio. It hosts the main panel, the about overlay and the options button, and lays out
 * and draws them in a content area that keeps the design proportions. That area is centred when a
 * host imposes another shape. The options menu opens the about overlay or a user guide, or writes
 * the current size into the Default preset. Both timers apply pending overlay visibility; the
 * faster one also finishes preset loads and repaints the clip lamp.
 */
#include "PluginEditor.h"

#include "gui/controls/EmbeddedImages.h"
#include "platform/DetachedProcess.h"
#include "platform/DocumentsRoot.h"
#include "platform/WholeFileRead.h"
#include "presets/PresetFolderLock.h"
#include "presets/PresetStore.h"

namespace
{
// Path slots 0 to 6 hold these languages' print guides and slots 7 to 13 the same languages' dark
// guides, so a language's index here, plus 7 for dark, finds its path.
const juce::StringArray guideLanguages { "EN", "FR", "DE", "IT", "ES", "JA", "ZH" };
// The menu's guide items run through the languages in this order, print style then dark style.
const juce::StringArray menuLanguageOrder { "ZH", "EN", "FR", "DE", "IT", "JA", "ES" };
constexpr float largestStoredSide = 16384.0f;

// Decoded images stay in the cache this long after the editor closed, so reopening it soon after
// costs no decoding; then they are freed.
constexpr unsigned int imageCacheMilliseconds = 60000;

juce::Array<juce::Image> decodeEditorArt()
{
    juce::ImageCache::setCacheTimeout ((int) imageCacheMilliseconds);
    auto names = EmbeddedImages::allImageNames();
    names.removeString ("STARS_png"); // decoded in the background by the star field itself
    return EmbeddedImages::decodeInParallel (names);
}

// A small dialog telling the user why nothing happened.
void showWarningDialog (const juce::String& message)
{
    // The label is handed to the dialog with setOwned, so the dialog deletes it; launchAsync
    // returns at once and the window deletes itself when closed.
    auto* label = new juce::Label ({}, message);
    label->setSize (300, 200);
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, juce::Colour (0xfff5f5f5));
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "WARNING";
    options.dialogBackgroundColour = juce::Colour (0xff555555);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
    options.content.setOwned (label);
    options.launchAsync();
}

juce::Rectangle<int> allUserAreas()
{
    juce::Rectangle<int> area;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        area = area.isEmpty() ? display.userArea : area.getUnion (display.userArea);
    return area;
}
} // namespace

// A replaceable hook for the screen area; restoreEditorSize treats a null hook as an empty area,
// which leaves the maximum at the default size.
std::function<juce::Rectangle<int>()> PluginEditor::userAreasOfDisplays = allUserAreas;

PluginEditor::PluginEditor (PluginProcessor& p)
    : juce::AudioProcessorEditor (p), decodedArt (decodeEditorArt()), mainPanel (p), aboutWindow (p), processor (p)
{
    face = juce::Typeface::createSystemTypefaceFor (EmbeddedImages::faceData(), EmbeddedImages::faceSize());
    if (face != nullptr)
    {
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (face);
        getLookAndFeel().setDefaultSansSerifTypeface (face);
    }

    // Two frames: paint draws frame 0 as the unlit lamp and frame 1 while the clipper reduces
    // gain.
    clipLampFrames = EmbeddedImages::cutFrames (EmbeddedImages::get ("LED_clip_png"), 2);
    // The opener and both warnings are members rather than direct calls, so they can be swapped;
    // openUserGuide and the alert helpers check them for null.
    openDocument = openWithDesktop;
    reportMissingFile = [] { showWarningDialog ("File does not exist!"); };
    reportFailedLaunch = [] { showWarningDialog ("No program could be started to open it."); };
    aboutWindow.hyperlink.onLaunchFailed = [this] { showFailedLaunchAlert(); };

    buildUserGuidePaths();
    // The setSize inside runs resized before the resize corner exists, which is why resized checks
    // the corner for null.
    restoreEditorSize();

    optionsButton.setClickingTogglesState (true);
    optionsButton.setLookAndFeel (&optionsButtonLAF);
    optionsButton.addListener (this);
    addAndMakeVisible (optionsButton);

    addChildComponent (aboutWindow);

    startTimer (overlayTimer, 100);
    startTimer (presetActionTimer, 50);
    processor.setExtraValue (Ids::versionText, Ids::version, Ids::extraType);
    // Listening to all children too routes every click to mouseDown, where a click away from the
    // hyperlink closes the about overlay.
    addMouseListener (this, true);
}

PluginEditor::~PluginEditor()
{
    stopTimer (overlayTimer);
    stopTimer (presetActionTimer);
    optionsMenu.clear();
    // The menu is cleared and open menus dismissed before the editor goes; the menu's callback
    // holds only a safe pointer as well.
    juce::PopupMenu::dismissAllActiveMenus();
    optionsButton.setLookAndFeel (nullptr);
    removeMouseListener (this);
}

//==================================================================================================
juce::Point<int> PluginEditor::sizeFromSettings (const juce::var& storedWidth, const juce::var& storedHeight)
{
    // Sizes are compared by their ratio rounded down to one decimal; the constant floors to 16, so
    // target is 1.6.
    const float target = std::floor (16.436783f) / 10.0f;
    const float w = (float) (double) storedWidth, h = (float) (double) storedHeight;
    // A size that is no number, or absurdly large, is as invalid as one of the wrong ratio.
    const bool sane = std::isfinite (w) && std::isfinite (h) && w > 0.0f && h > 0.0f
                      && w <= largestStoredSide && h <= largestStoredSide;
    // Example: a stored 1200 x 740 gives 1.6216, times 10 is 16.216, floored to 16, back to 1.6,
    // so it is kept; 1000 x 700 gives 1.4 and falls back to the default size.
    if (sane && std::floor (w / h * 10.0f) / 10.0f == target)
        return { (int) w, (int) h };
    return { defaultWidth, defaultHeight };
}

juce::Point<int> PluginEditor::maximumSize (juce::Rectangle<int> userAreas)
{
    // Ninety percent of the combined screen area, never below the default: a 2560 x 1440 union
    // allows up to 2304 x 1296.
    return { juce::jmax (defaultWidth, (int) (0.9f * (float) userAreas.getWidth())),
             juce::jmax (defaultHeight, (int) (0.9f * (float) userAreas.getHeight())) };
}

void PluginEditor::restoreEditorSize()
{
    const auto size = sizeFromSettings (processor.getExtraValue (Ids::editorWidth, Ids::extraType),
                                        processor.getExtraValue (Ids::editorHeight, Ids::extraType));
    setSize (size.x, size.y);
    // Resizable by the host and by a corner of our own: the framework's corner sits in the view's
    // corner, which lies outside the drawn editor when a host imposes another shape.
    setResizable (true, false);
    const auto maximum = maximumSize (userAreasOfDisplays != nullptr ? userAreasOfDisplays() : juce::Rectangle<int>());
    setResizeLimits (defaultWidth, defaultHeight, maximum.x, maximum.y);
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio (aspectRatio);
    // The corner uses the same constrainer that holds the limits and the fixed ratio, so host
    // resizing and corner dragging keep the same shape and bounds.
    resizeCorner = std::make_unique<juce::ResizableCornerComponent> (this, getConstrainer());
    resizeCorner->setAlwaysOnTop (true);
    addAndMakeVisible (*resizeCorner);
    addAndMakeVisible (mainPanel);
}

void PluginEditor::buildUserGuidePaths()
{
    const auto root = getDocumentsRoot();
    for (size_t i = 0; i < userGuidePaths.size(); ++i)
    {
        const auto name = "K746 Osmera Vinthal User Guide-" + guideLanguages[(int) i % 7] + (i < 7 ? ".pdf" : "_D.pdf");
        const auto relative = Ids::companyName + "/" + Ids::productName + "/User Guides/" + name;
        userGuidePaths[i] = root != juce::File() ? root.getChildFile (relative).getFullPathName() : juce::String();
    }
}

juce::File PluginEditor::guideForMenuItem (int itemId) const
{
    if (itemId < firstGuideItem || itemId > lastGuideItem)
        return {};
    const bool dark = itemId >= 10;
    // Menu ids seven apart give the same language. Example: if the chosen id maps to JA and is 10
    // or above, JA's index 5 plus 7 picks slot 12, which holds the "_D.pdf" name.
    const auto language = menuLanguageOrder[(itemId - firstGuideItem) % 7];
    const auto& path = userGuidePaths[(size_t) (guideLanguages.indexOf (language) + (dark ? 7 : 0))];
    return path.isNotEmpty() ? juce::File (path) : juce::File();
}

void PluginEditor::openUserGuide (const juce::File& guide)
{
    // An empty path becomes a default File, so a guide with no documents root and a deleted guide
    // both end in the missing-file warning.
    if (guide == juce::File() || ! guide.existsAsFile())
    {
        showMissingFileAlert();
        return;
    }
    // With no opener nothing happens; an opener that reports failure gets the launch warning.
    if (openDocument != nullptr && ! openDocument (guide))
        showFailedLaunchAlert();
}

void PluginEditor::showMissingFileAlert()
{
    if (reportMissingFile != nullptr)
        reportMissingFile();
}

void PluginEditor::showFailedLaunchAlert()
{
    if (reportFailedLaunch != nullptr)
        reportFailedLaunch();
}

//==================================================================================================
juce::Rectangle<int> PluginEditor::contentArea (int viewWidth, int viewHeight)
{
    // The smaller of the two scale factors is taken so the default proportions fit inside the
    // view.
    const double scale = juce::jmin ((double) viewWidth / defaultWidth, (double) viewHeight / defaultHeight);
    const int w = juce::jmin (viewWidth, juce::roundToInt (defaultWidth * scale));
    const int h = juce::jmin (viewHeight, juce::roundToInt (defaultHeight * scale));
    // A view a pixel off the proportions (a host's rounding of the aspect ratio) is filled whole.
    if (viewWidth - w <= 1 && viewHeight - h <= 1)
        return { 0, 0, juce::jmax (0, viewWidth), juce::jmax (0, viewHeight) };
    // Otherwise the content is centred: for a view twice the default width at the default height,
    // scale is 1 and half the spare width lies on each side.
    return { (viewWidth - w) / 2, (viewHeight - h) / 2, juce::jmax (0, w), juce::jmax (0, h) };
}

void PluginEditor::resized()
{
    const auto area = contentArea();
    const float w = (float) area.getWidth(), h = (float) area.getHeight();
    const int x = area.getX(), y = area.getY();
    mainPanel.setBounds (area);
    // Children are placed from a canvas of 1001 x 609 scaled to the content area and offset by its
    // origin.
    aboutWindow.setBounds (x + (int) (250.0f * w / 1001.0f), y + (int) (130.0f * h / 609.0f), (int) (500.0f * w / 1001.0f), (int) (350.0f * h / 609.0f));
    optionsButton.setBounds (x + (int) (969.0f * w / 1001.0f), y + (int) (4.0f * h / 609.0f), (int) (31.0f * w / 1001.0f), (int) (19.0f * h / 609.0f));
    optionsButtonLAF.setGeometry ((float) optionsButton.getWidth(), (float) optionsButton.getHeight(), 0, 0, 0, 0);
    if (resizeCorner != nullptr)
        resizeCorner->setBounds (area.getRight() - resizeCornerSize, area.getBottom() - resizeCornerSize, resizeCornerSize, resizeCornerSize);
}

float PluginEditor::clipLampOpacity (float reductionDb)
{
    // The reduction is clamped to 0..5 dB, mapped to 0..1, then raised to the power 0.1 so small
    // reductions already light strongly: 0.5 dB gives 0.1, which becomes about 0.79; 0 or less
    // gives 0.
    const float v = juce::jlimit (0.0f, 1.0f, juce::jlimit (0.0f, 5.0f, reductionDb) / 5.0f);
    return std::pow (v, 0.1f);
}

const juce::Image& PluginEditor::backgroundAtCurrentSize (const juce::Image& source)
{
    // Height follows the source's proportions in whole pixels; the caller must pass a source of
    // nonzero width.
    const int w = contentArea().getWidth(), h = (w * source.getHeight()) / source.getWidth();
    // The costly rescale runs only when the source or the content size changed, so repeated paints
    // reuse the cached copy.
    if (scaledBackgroundSource != source || scaledBackground.getWidth() != w || scaledBackground.getHeight() != h)
    {
        scaledBackgroundSource = source;
        scaledBackground = w > 0 && h > 0 ? source.rescaled (w, h, juce::Graphics::highResamplingQuality) : juce::Image();
    }
    return scaledBackground;
}

void PluginEditor::paint (juce::Graphics& g)
{
    const auto area = contentArea();
    // Everything below is drawn in the content area: its own origin and size.
    const float x = (float) area.getX(), y = (float) area.getY();
    const int w = area.getWidth();
    // While the about overlay is up, the blurred snapshot replaces the panel's background.
    const auto& background = aboutWindow.aboutShown != 0 ? blurredBackground : mainPanel.backgroundImage;

    // The surround where a host imposes another shape, and the row the background's whole-pixel
    // height may leave below it: everywhere the background does not cover.
    juce::RectangleList<int> uncovered (getLocalBounds());
    if (background.isValid() && background.getWidth() > 0)
        uncovered.subtract (area.withHeight ((w * background.getHeight()) / background.getWidth()));
    if (! uncovered.isEmpty())
    {
        g.setColour (juce::Colour (surroundColour));
        g.fillRectList (uncovered);
    }
    // An image that failed to load has no width to scale by: draw nothing rather than divide by it.
    if (background.isValid() && background.getWidth() > 0)
    {
        if (aboutWindow.aboutShown != 0)
            g.drawImage (background, { x, y, (float) w, (float) ((w * background.getHeight()) / background.getWidth()) },
                         juce::RectanglePlacement::stretchToFit);
        else if (const auto& scaled = backgroundAtCurrentSize (background); scaled.isValid())
            g.drawImageAt (scaled, area.getX(), area.getY());
    }
    if (aboutWindow.aboutShown != 0)
    {
        g.setColour (dimColour);
        g.setOpacity (0.2f);
        g.fillRect (area);
    }

    const auto& frames = clipLampFrames;
    const float fw = (float) w, fh = (float) area.getHeight();
    clipLampBounds = { x + fw * 921.0f / 1001.0f, y + fh * 120.0f / 609.0f, fw * 43.5f / 1001.0f, fh * 43.5f / 609.0f };
    if (frames[0].isValid())
        g.drawImage (frames[0], clipLampBounds, juce::RectanglePlacement::stretchToFit);

    const float reduction = processor.getClipGainReduction();
    g.setOpacity (clipLampOpacity (reduction));
    const auto& lit = reduction > 0.0f ? frames[1] : frames[0];
    if (lit.isValid())
        g.drawImage (lit, clipLampBounds, juce::RectanglePlacement::stretchToFit);
    g.setOpacity (1.0f);
}

int PluginEditor::getControlParameterIndex (juce::Component& component)
{
    // A control's component name is looked up as a parameter id; -1 tells the host the control has
    // no parameter.
    if (auto* parameter = processor.parameterTree.getParameter (component.getName()))
        return parameter->getParameterIndex();
    return -1;
}

//==================================================================================================
void PluginEditor::buttonClicked (juce::Button* button)
{
    // Only a click that turns the button on opens the menu.
    if (button != &optionsButton || ! optionsButton.getToggleState())
        return;

    optionsMenu.clear();
    optionsMenu.addItem (aboutItem, "About");
    juce::PopupMenu print, dark, guides;
    print.addItem (4, "English");
    print.addItem (8, "Japanese");
    dark.addItem (11, "English");
    dark.addItem (15, "Japanese");
    guides.addSubMenu ("Print Mode", print);
    guides.addSubMenu ("Dark Mode", dark);
    optionsMenu.addSubMenu ("User Guide", guides);
    optionsMenu.addItem (setDefaultSizeItem, "Set Default Size");
    // The menu call returns at once and reports later; the safe pointer drops the result if the
    // editor was deleted meanwhile.
    optionsMenu.showMenuAsync (juce::PopupMenu::Options(),
                               [safe = juce::Component::SafePointer<PluginEditor> (this)] (int result)
                               {
                                   if (safe != nullptr)
                                       safe->handleOptionsMenuResult (result);
                               });
}

void PluginEditor::handleOptionsMenuResult (int chosenId)
{
    if (chosenId == aboutItem)
    {
        processor.updateAboutInfo();
        showAboutOverlay();
    }
    else if (chosenId >= firstGuideItem && chosenId <= lastGuideItem)
    {
        openUserGuide (guideForMenuItem (chosenId));
    }
    else if (chosenId == setDefaultSizeItem)
    {
        setDefaultSize();
    }
}

void PluginEditor::setDefaultSize()
{
    {
        // A read-modify-write of the Default preset: under the folder's lock like every save.
        const PresetFolderLock lock (processor.presetFolder, PresetFolderLock::saveWaitMs);
        if (lock.isBusy())
            mainPanel.presetBar.showFolderBusy (lock);
        else if (! storeDefaultSize ((float) contentArea().getWidth(), (float) contentArea().getHeight()))
            mainPanel.presetBar.showSaveError();
    }
    mainPanel.storeEditorSize();
    processor.hostNotifyPending = true;
}

bool PluginEditor::storeDefaultSize (float width, float height)
{
    // The one Default preset the store lists first; never a blend of several files.
    const auto files = moveDefaultFirst (listPresetFiles (processor.presetFolder));
    // Each failure returns false, so setDefaultSize shows the save error: no Default preset listed
    // first, an unreadable file, an undecodable blob, or a root with another tag.
    if (files.isEmpty() || ! presetstore::isDefaultPresetFile (files[0]))
        return false;

    juce::MemoryBlock bytes;
    if (! readWholeFile (files[0], bytes))
        return false;
    auto state = presetstore::decodeStateBlob (bytes);
    if (state == nullptr || ! state->getTagName().equalsIgnoreCase (Ids::stateType))
        return false;

    bool hasWidth = false, hasHeight = false;
    for (auto* child : state->getChildIterator())
    {
        // Entries are matched by the value of their first attribute; only the "value" attribute is
        // overwritten, so other attributes are kept.
        if (! child->getTagName().equalsIgnoreCase (Ids::extraType) || child->getNumAttributes() == 0)
            continue;
        const auto first = child->getAttributeValue (0);
        if (first == Ids::editorWidth)
        {
            child->setAttribute ("value", juce::String (width));
            hasWidth = true;
        }
        else if (first == Ids::editorHeight)
        {
            child->setAttribute ("value", juce::String (height));
            hasHeight = true;
        }
    }
    for (auto [present, id, fallback] : { std::tuple<bool, juce::String, int> { hasWidth, Ids::editorWidth, defaultWidth },
                                          std::tuple<bool, juce::String, int> { hasHeight, Ids::editorHeight, defaultHeight } })
        if (! present)
        {
            auto* child = state->createNewChildElement (Ids::extraType);
            child->setAttribute ("id", id);
            child->setAttribute ("value", juce::String (fallback));
        }

    // The whole file is replaced with the re-encoded state, so its other settings are written back
    // unchanged.
    return presetstore::writeWholeFile (files[0], presetstore::encodeStateBlob (*state));
}

//==================================================================================================
void PluginEditor::showAboutOverlay()
{
    // The snapshot is taken first, while the main panel and the button still show, and it includes
    // children.
    const auto snapshot = createComponentSnapshot (contentArea(), true, 1.0f);
    const int shown = aboutWindow.aboutShown;
    aboutWindow.setVisible (shown != 0);
    optionsButton.setVisible (shown == 0);
    mainPanel.setVisible (shown == 0);
    // Setting the flag makes the next timer tick's applyAboutVisibility show the overlay and hide
    // the rest.
    aboutWindow.aboutShown = 1;

    blurredBackground = snapshot.createCopy();
    juce::ImageConvolutionKernel kernel (7);
    kernel.clear();
    kernel.createGaussianBlur (3.0f);
    kernel.applyToImage (blurredBackground, snapshot, snapshot.getBounds());
}

void PluginEditor::applyAboutVisibility()
{
    // Visibility changes only when the flag differs from what was last applied, so an unchanged
    // flag costs no repaint.
    if (aboutWindow.aboutShown == aboutWindow.aboutShownApplied)
        return;
    aboutWindow.setVisible (aboutWindow.aboutShown != 0);
    optionsButton.setVisible (aboutWindow.aboutShown == 0);
    mainPanel.setVisible (aboutWindow.aboutShown == 0);
    aboutWindow.aboutShownApplied = aboutWindow.aboutShown;
    repaint();
}

void PluginEditor::mouseDown (const juce::MouseEvent&)
{
    // Any click away from the hyperlink clears the flag; the timer then hides the overlay.
    if (aboutWindow.aboutShown != 0 && ! aboutWindow.hyperlink.isMouseOver (false))
        aboutWindow.aboutShown = 0;
}

void PluginEditor::finishPresetAction()
{
    auto& bar = mainPanel.presetBar;
    bar.presetActionDone = 0;
    // The stored size is overwritten with the current content size.
    processor.setExtraValue (contentArea().getWidth(), Ids::editorWidth, Ids::extraType);
    processor.setExtraValue (contentArea().getHeight(), Ids::editorHeight, Ids::extraType);
    mainPanel.meterModeToggle.setToggleState ((int) processor.getExtraValue (Ids::ioMeterMode, Ids::extraType) != 0,
                                              juce::dontSendNotification);
    bar.clearModifiedMarker();

    // Press Reset, and let its momentary look release it again: both modules are flushed.
    mainPanel.resetButton.triggerClick();
    auto& look = mainPanel.resetLook;
    const auto centre = juce::Point<float> ((float) (int) (look.getWidth() / 2), (float) (int) (look.getHeight() / 2));
    const auto now = juce::Time::getCurrentTime();
    look.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre,
                                    juce::ModifierKeys::currentModifiers, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                    juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                                    &look, &look, now, centre, now, 0, false));

    mainPanel.delayPanel.clockUnitToggle.setToggleState ((bool) processor.getExtraValue (Ids::clockRateUnit, Ids::extraType),
                                                         juce::dontSendNotification);
}

void PluginEditor::timerCallback (int id)
{
    applyAboutVisibility();
    if (id != presetActionTimer)
        return;
    if (mainPanel.presetBar.presetActionDone != 0)
        finishPresetAction();
    // The lamp follows the clipper: repainted when the reading gives another opacity.
    if (const float opacity = clipLampOpacity (processor.getClipGainReduction()); opacity != paintedClipLampOpacity)
    {
        paintedClipLampOpacity = opacity;
        repaint (clipLampBounds.getSmallestIntegerContainer());
    }
}
