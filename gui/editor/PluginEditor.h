#pragma once

#include "gui/editor/PluginGUI.h"
#include "gui/editor/VersionWindowGui.h"

// The editor a host opens: the main panel filling a resizable window of fixed aspect ratio, the
// options menu (About, user guides, Set Default Size), the About overlay and the clip lamp. It also
// finishes every preset load or save of the preset bar.
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public juce::MultiTimer
{
public:
    enum Timers { overlayTimer = 0, presetActionTimer = 7 };
    enum MenuItems { aboutItem = 1, firstGuideItem = 3, lastGuideItem = 16, setDefaultSizeItem = 17 };
    static constexpr int defaultWidth = 1001, defaultHeight = 609;
    static constexpr double aspectRatio = (double) (1001.0f / 609.0f);

    explicit PluginEditor (PluginProcessor& processor);
    ~PluginEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    int getControlParameterIndex (juce::Component&) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override {}
    void timerCallback (int timerID) override;

    void showAboutOverlay();
    void handleOptionsMenuResult (int chosenId);
    void openUserGuide (const juce::File& guide);
    void showMissingFileAlert();
    void showFailedLaunchAlert();
    // "Set Default Size": the drawn size into the Default preset's file and the instance's state;
    // a busy folder or a failed write is told to the user as a failed save is.
    void setDefaultSize();
    // Writes the size into the Default preset's file; false when there is no usable Default preset
    // or the file could not be written (it then keeps its bytes). The caller holds the folder's lock.
    bool storeDefaultSize (float width, float height);

    // The size a stored width and height give: accepted when both are positive, finite, of sane
    // size and of the editor's ratio (1.6 ... 1.7), else the default size.
    static juce::Point<int> sizeFromSettings (const juce::var& storedWidth, const juce::var& storedHeight);
    // The largest size: nine tenths of the displays' user areas, never below the default size.
    static juce::Point<int> maximumSize (juce::Rectangle<int> userAreas);
    // Where the editor draws in a view of the given size: the largest rectangle of the design's
    // proportions, centred. Hosts that ask keep the view at those proportions; hosts that impose
    // another shape get the editor at one scale, with the panel colour around it.
    static juce::Rectangle<int> contentArea (int viewWidth, int viewHeight);
    juce::Rectangle<int> contentArea() const { return contentArea (getWidth(), getHeight()); }
    static constexpr juce::uint32 surroundColour = 0xff1a1c20;
    // The clip lamp's lit opacity for a clip gain reduction in decibels.
    static float clipLampOpacity (float reductionDb);
    // The user guide for a menu item (an invalid file for any other item).
    juce::File guideForMenuItem (int itemId) const;

    // Every image the editor shows, decoded on all cores before the panels are built (they then
    // find them in the image cache); held for the editor's life.
    juce::Array<juce::Image> decodedArt;
    LAFs::ButtonLAF optionsButtonLAF { 9, false, true };
    juce::ToggleButton optionsButton;
    PluginGUI mainPanel;
    juce::PopupMenu optionsMenu;
    juce::Image blurredBackground;
    juce::Colour dimColour { 0xff232323 };
    VersionWindowGui aboutWindow;
    std::array<juce::String, 14> userGuidePaths;
    juce::Rectangle<float> clipLampBounds;
    float paintedClipLampOpacity = -1.0f;
    juce::Array<juce::Image> clipLampFrames; // unlit above lit, cut once
    PluginProcessor& processor;

    // How a guide is opened (the desktop's document opener by default), how a missing guide is
    // reported and how an opener (for a guide or the About link) that could not be started is
    // reported (dialogs by default); tests replace them.
    std::function<bool (const juce::File&)> openDocument;
    std::function<void()> reportMissingFile;
    std::function<void()> reportFailedLaunch;
    // The displays' user areas; replaced by tests before the editor is built.
    static std::function<juce::Rectangle<int>()> userAreasOfDisplays;

private:
    void restoreEditorSize();
    void buildUserGuidePaths();
    void applyAboutVisibility();
    void finishPresetAction();
    // The background as last scaled to the editor's size: scaling 2002 x 1218 pixels on every
    // repaint of a small animated area would cost more than the animation itself.
    const juce::Image& backgroundAtCurrentSize (const juce::Image& source);
    juce::Typeface::Ptr face;
    static constexpr int resizeCornerSize = 18;
    std::unique_ptr<juce::ResizableCornerComponent> resizeCorner;
    juce::Image scaledBackground, scaledBackgroundSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
