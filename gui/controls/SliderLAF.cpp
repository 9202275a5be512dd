/*
 * Drives one slider's look and behaviour. The constructor picks images by style. setGeometry
 * stores sizes and arms needsAttach, and the next drawRotarySlider then calls attachTo, which
 * registers this object as the slider's listener and configures its value box. Each paint
 * recomputes drawArea and draws a frame chosen by mode: by position, by step, or by combining part
 * images. Mouse events from the slider and its label drive stepping and toggling. The three timers
 * fade the label, and the partOn fields mirror which part of a split-image selector is selected.
 */
#include "SliderLAF.h"

#include "EmbeddedImages.h"
#include "ModifierKeysSource.h"

namespace LAFs
{
namespace
{
struct StripStyle
{
    // The style number that loadImages matches against SliderLAF::style.
    int style;
    const char* resource;
    int frames;
};

// Film-strip styles: the resource and how many frames it is cut into.
constexpr StripStyle stripStyles[] {
    { 2, "ICON_noise_png", 113 },      { 5, "KNB_SCRW_png", 140 },      { 6, "KNB_main_png", 151 },
    { 7, "SLDR_GRN_L_png", 111 },      { 8, "SLDR_GRN_R_png", 111 },    { 9, "SLDR_BLU_L_png", 111 },
    { 10, "SLDR_BLU_R_png", 111 },     { 11, "SLDR_WHT_L_png", 111 },   { 12, "SLDR_WHT_R_png", 111 },
    { 16, "KNB_big_DLY_png", 161 },    { 17, "KNB_big_RVB_png", 160 },  { 18, "KNB_tripos_png", 3 },
    { 19, "ICON_mout_png", 113 },      { 20, "ICON_mixrule_png", 7 },
};

// Index 0 is drawn while the part is not selected, and index 1 while it is the selected part (see
// drawSplitImages).
std::array<juce::Image, 2> partImages (const char* resource)
{
    const auto halves = EmbeddedImages::cutFrames (EmbeddedImages::get (resource), 2);
    return { halves[0], halves[1] };
}

// Styles 7 to 12, the six fader strips in the table.
bool isFader (int style) { return style >= 7 && style <= 12; }

// The panel the slider sits in; empty until it has one. The framework would answer for a slider
// without a parent with the size of its monitor, which needs a display that a headless host does
// not have; the slider is laid out again once it is added to its panel.
juce::Rectangle<int> panelArea (const juce::Slider& slider)
{
    if (const auto* parent = slider.getParentComponent())
        return parent->getLocalBounds();
    return {};
}
} // namespace

SliderLAF::SliderLAF (int styleToUse, int modeToUse) : mode (modeToUse), style (styleToUse)
{
    // Runs after the initialiser list, so style is already set when the table is searched.
    loadImages();
}

SliderLAF::~SliderLAF()
{
    // Timers stop first, so no timer callback runs while the hooks below are removed.
    stopTimer (fadeInTimer);
    stopTimer (fadeOutTimer);
    stopTimer (leaveCheckTimer);

    // A slider that outlives its look must not call back into it.
    if (auto* slider = attachedSlider.getComponent())
    {
        slider->removeListener (this);
        slider->removeMouseListener (this);
        slider->removeKeyListener (this);
        slider->onDragStart = nullptr;
        // The look is cleared only if it is still this one, so a look the slider has been given
        // since then is left alone.
        if (&slider->getLookAndFeel() == this)
            slider->setLookAndFeel (nullptr);
    }
    if (auto* label = valueLabel.getComponent())
        label->removeListener (this);
}

void SliderLAF::loadImages()
{
    for (const auto& s : stripStyles)
    {
        if (s.style != style)
            continue;
        // The first matching entry wins. The frame count must match the strip, or frames would be
        // cut at the wrong places.
        frameCount = s.frames;
        frames = EmbeddedImages::cutFrames (EmbeddedImages::get (s.resource), frameCount);
        // The selector of style 20 has 7 frames, and so 7 steps.
        if (style == 20)
            stepCount = 7;
        return;
    }

    if (style == 13 || style == 14 || style == 15)
    {
        frameCount = 2;
        // Style 14 alone loads a third part.
        frames = EmbeddedImages::cutFrames ({}, 2);
        if (style == 13)
        {
            partA = partImages ("BTN_GRN_dotted_png");
            partB = partImages ("BTN_GRN_tripple_png");
        }
        else if (style == 14)
        {
            partA = partImages ("BTN_duck_png");
            partB = partImages ("BTN_rev_duck_png");
            partC = partImages ("BTN_gate_png");
        }
        else
        {
            // Part A is the image captioned L+R, part B the one captioned L|R.
            partA = partImages ("BTN_TRQ_ppong1_png");
            partB = partImages ("BTN_TRQ_ppong2_png");
        }
        return;
    }

    // Style 0 and unknown styles: empty frames, nothing visible.
    frames = EmbeddedImages::cutFrames ({}, frameCount);
}

void SliderLAF::setGeometry (float cw, float ch, float iw, float ih, float icx, float icy)
{
    controlWidth = cw;
    controlHeight = ch;
    // Any value of zero or less falls back to the control. For example, cw = 90 with icx = 0 puts
    // the centre at 45.
    imageCentreX = icx > 0.0f ? icx : cw * 0.5f;
    imageCentreY = icy > 0.0f ? icy : ch * 0.5f;
    imageWidth = iw > 0.0f ? iw : cw;
    imageHeight = ih > 0.0f ? ih : ch;
    // The next paint runs attachTo again, picking up the new sizes for the value box.
    needsAttach = true;
}

//==================================================================================================
void SliderLAF::attachTo (juce::Slider& slider)
{
    // A SafePointer, so callbacks find null once the slider is deleted instead of touching freed
    // memory.
    attachedSlider = &slider;
    slider.addListener (this);               // the framework ignores a second registration
    slider.addMouseListener (this, true);    // the value label's events arrive too
    slider.addKeyListener (this);

    if (mode == splitImage || mode == stepped)
    {
        // These controls react to clicks only: the first press's framework drag disables them.
        slider.onDragStart = [this]
        {
            if (auto* s = attachedSlider.getComponent(); s != nullptr && style != 0)
                s->setEnabled (false);
        };
        if (auto* label = valueLabel.getComponent())
            label->setVisible (false);
    }

    if (mode == continuous)
    {
        // Keep whatever the panel decided about typing into the box (a selector's value box may
        // be read-only); the box's bounds come from getSliderLayout.
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, ! slider.isTextBoxEditable(),
                                (int) controlWidth, (int) (controlHeight * 0.01f));
    }

    if (auto* label = valueLabel.getComponent())
    {
        // Value-bar controls keep the label hidden and draw the value themselves. Turning off the
        // double-click reset leaves double-clicks free for mouseDoubleClick to open the editor.
        if (inlineValueText != 0)
        {
            label->setVisible (false);
            label->addListener (this);
            slider.setDoubleClickReturnValue (false, 0.0, juce::ModifierKeys::altModifier);
        }
        else
        {
            // A hover label starts fully transparent and is faded in by the timers.
            label->setAlpha (0.0f);
        }
    }

    needsAttach = false;
}

void SliderLAF::computeDrawArea()
{
    // The first frame sets the aspect ratio. With no frames, or an invalid image, the sizes are 0
    // and so drawH is 0.
    const auto& first = frames.isEmpty() ? juce::Image() : frames.getReference (0);
    const float frameW = (float) first.getWidth(), frameH = (float) first.getHeight();

    // Only true before setGeometry, since its fallbacks make imageWidth and imageHeight positive
    // for any positive control size.
    if (imageCentreX > 0.0f || imageCentreY > 0.0f || imageWidth > 0.0f || imageHeight > 0.0f)
    {
        float drawW = imageWidth;
        // Keeps the strip's aspect ratio. Width 90 on a 100 x 120 frame gives a height of 108, and
        // with a centre at 45, drawY is 45 - 54 = -9.
        float drawH = frameW > 0.0f ? imageWidth * frameH / frameW : 0.0f;
        float drawX = imageCentreX - drawW / 2.0f;
        float drawY = imageCentreY - drawH / 2.0f;

        // These styles move the image up or down by scaling the centre's height. Style 6 with
        // centre 45 and height 108 gives 36 - 54 = -18.
        if (style == 6 || style == 16)
            drawY = imageCentreY * 0.8f - drawH / 2.0f;
        else if (isFader (style))
            drawY = imageCentreY * 0.95f - drawH / 2.0f;
        else if (style == 17)
            drawY = imageCentreY * 0.85f - drawH / 2.0f;
        else if (style == 18)
            drawY = imageCentreY * 1.18f - drawH / 2.0f;
        else if (style == 5)
        {
            // The screw head, drawn at half size toward the right of its control.
            drawX = controlWidth * 0.74f - imageWidth / 2.0f;
            // drawY is computed from the full height before that height is halved. With cw = iw =
            // 90, drawX = 66.6 - 45 = 21.6 and drawW = 45.
            drawY = imageCentreY * 1.65f - drawH / 2.0f;
            drawW = imageWidth * 0.5f;
            drawH = drawH * 0.5f;
        }
        drawArea = { drawX, drawY, drawW, drawH };
    }
    else
    {
        drawArea = { 0.0f, 0.0f, imageWidth, frameW > 0.0f ? imageWidth * frameH / frameW : 0.0f };
    }
}

int SliderLAF::frameForPosition (float sliderPos) const noexcept
{
    // Maps 0 to the first frame and 1 to the last. With 151 frames, a position of 0.5 gives
    // round(75.0) = 75.
    return (int) std::round ((float) (frameCount - 1) * sliderPos);
}

void SliderLAF::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float sliderPos,
                                  float, float, juce::Slider& slider)
{
    // Attaching is deferred to here because drawRotarySlider is where the look is handed its
    // slider.
    if (needsAttach)
        attachTo (slider);

    // Recomputed on every paint, so changes to geometry or frames show without further calls.
    computeDrawArea();

    auto drawFrame = [&] (int index)
    {
        // An index out of range, or a frame that is empty, draws nothing rather than failing.
        if (juce::isPositiveAndBelow (index, frames.size()) && frames.getReference (index).isValid())
            g.drawImage (frames.getReference (index), drawArea, juce::RectanglePlacement::stretchToFit);
    };

    if (mode == stepped)
    {
        // The value is truncated to give the frame index, so 2.9 shows frame 2.
        drawFrame ((int) slider.getValue());
        return;
    }

    if (mode == splitImage && (style == 13 || style == 14 || style == 15))
    {
        drawSplitImages (g, (int) slider.getValue());
        return;
    }

    if (inlineValueText == 0)
    {
        drawFrame (frameForPosition (sliderPos));
        return;
    }

    // Value bars: the frame, then the value in yellow over the right half.
    auto* label = valueLabel.getComponent();
    if (label == nullptr)
        return;

    drawFrame (frameForPosition (sliderPos));
    // While the label is being edited, its editor shows the value, so the text is not drawn twice.
    if (label->isBeingEdited())
        return;

    // This changes the shared labelFont, so after such a paint the editor font in
    // fillTextEditorBackground is sized from 80 % of the control height.
    labelFont = labelFont.withHorizontalScale (0.65f).withHeight (controlHeight * 0.8f);
    g.setColour (juce::Colour (0xffffff00));
    g.setFont (labelFont);
    // One decimal place, so 12.345 shows as "12.3".
    g.drawText (juce::String (slider.getValue(), 1),
                juce::Rectangle<float> ((float) width * 0.5f, (float) height * 0.015f, (float) width * 0.5f, (float) height),
                juce::Justification::centred, true);
}

void SliderLAF::drawSplitImages (juce::Graphics& g, int value)
{
    const float w = controlWidth, h = controlHeight;
    auto draw = [&g] (const juce::Image& image, juce::Rectangle<float> r)
    {
        if (image.isValid())
            g.drawImage (image, r, juce::RectanglePlacement::stretchToFit);
    };

    // Three parts, each a third of the width. The selected part is drawn last, with its second
    // image. Value 0 shows all three parts unselected, and values outside 0 to 3 draw nothing.
    if (style == 14)
    {
        const juce::Rectangle<float> a (0.0f, 0.0f, w * 0.33f, h), b (w * 0.33f, 0.0f, w * 0.33f, h), c (w * 0.66f, 0.0f, w * 0.33f, h);
        switch (value)
        {
            case 0: draw (partA[0], a); draw (partB[0], b); draw (partC[0], c); break;
            case 1: draw (partB[0], b); draw (partC[0], c); draw (partA[1], a); break;
            case 2: draw (partA[0], a); draw (partC[0], c); draw (partB[1], b); break;
            case 3: draw (partA[0], a); draw (partB[0], b); draw (partC[1], c); break;
            default: break;
        }
        return;
    }

    // The two halves overlap. With style 13 at w = 100, the left part spans 0 to 63.34 and the
    // right part 36.6 to 99.94, so the part drawn last lies on top.
    const float partWidth = style == 13 ? 0.6334f : 0.6055f;
    const float rightX = style == 13 ? 0.366f : 0.3944f;
    const juce::Rectangle<float> left (0.0f, 0.0f, w * partWidth, h), right (w * rightX, 0.0f, w * partWidth, h);
    switch (value)
    {
        case 0: draw (partA[0], left); draw (partB[0], right); break;
        case 1: draw (partB[0], right); draw (partA[1], left); break;
        case 2: draw (partA[0], left); draw (partB[1], right); break;
        default: break;
    }
}

juce::Label* SliderLAF::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V2::createSliderTextBox (slider);
    // The label is remembered for attachTo, the fades and the value-bar drawing.
    valueLabel = label;
    needsAttach = true; // a new label is hidden or hooked up at the next paint
    label->setJustificationType (juce::Justification::centred);
    // The font height is 2.5 % of the panel, so a panel 800 tall gives 20. With no panel, the
    // previous height is kept.
    if (const int parentHeight = panelArea (slider).getHeight(); parentHeight > 0)
        labelFont = labelFont.withHeight ((float) parentHeight * 0.025f);
    labelFont = labelFont.withHorizontalScale (0.8f);
    label->setFont (labelFont);
    label->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    label->setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xffffffff));
    // White text on a translucent black box, with an outline that cannot be seen.
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0xcc000000));
    label->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xff000000));
    label->setColour (juce::Label::outlineColourId, juce::Colour (0x00000000));
    return label;
}

juce::Slider::SliderLayout SliderLAF::getSliderLayout (juce::Slider& slider)
{
    const auto panel = panelArea (slider);
    const int parentWidth = panel.getWidth(), parentHeight = panel.getHeight();
    const float w = controlWidth, h = controlHeight;

    juce::Slider::SliderLayout layout;
    // The knob fills the control. With no panel, the box is 0 x 0, because panelArea is empty.
    layout.sliderBounds = { 0, 0, (int) w, (int) h };
    const int boxWidth = (int) ((float) parentWidth * 0.16f), boxHeight = (int) ((float) parentHeight * 0.027f);
    const int x = (int) (w * 0.5f) - boxWidth / 2;
    // The box is centred horizontally and centred vertically at 1.35 % of the panel height above
    // the control's bottom, or below its top for style 5. For a panel of 1000 x 800 and a control
    // of 90 x 90, the box is 160 x 21 at (-35, 69).
    const int y = style == 5 ? (int) ((float) parentHeight * 0.0135f) - boxHeight / 2
                             : (int) (h - (float) parentHeight * 0.0135f) - boxHeight / 2;
    layout.textBoxBounds = { x, y, boxWidth, boxHeight };
    return layout;
}

void SliderLAF::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor& editor)
{
    // The base method is not called, so no background is painted. This hook only sets the editor's
    // layout.
    if (editor.getJustificationType() != juce::Justification::centred)
        editor.setJustification (juce::Justification::centred);

    const auto font = (style == 2 || style == 19)
                          ? juce::Font (labelFont.getHeight()).withHorizontalScale (0.65f)
                          : juce::Font (labelFont.getHeight() * 0.95f).withHorizontalScale (0.95f);
    // The font is compared first so that it is not applied again on every repaint.
    if (editor.getFont() != font)
        editor.applyFontToAllText (font);
}

//==================================================================================================
void SliderLAF::mouseEnter (const juce::MouseEvent&)
{
    if (inlineValueText != 0)
        return;
    // Cancels a fade-out in progress and then raises the alpha every 25 ms.
    stopTimer (fadeOutTimer);
    startTimer (fadeInTimer, 25);
}

void SliderLAF::mouseMove (const juce::MouseEvent&)
{
    // A running fade-in is left alone, so repeated moves do not restart its timing.
    if (inlineValueText != 0 || isTimerRunning (fadeInTimer))
        return;
    stopTimer (fadeOutTimer);
    startTimer (fadeInTimer, 25);
}

void SliderLAF::mouseExit (const juce::MouseEvent&)
{
    if (inlineValueText != 0)
        return;
    // The label does not fade at once. The check once a second waits until neither the slider nor
    // the label is hovered or being edited.
    startTimer (leaveCheckTimer, 1000);
}

void SliderLAF::initialisePartToggles (double v)
{
    // Makes the toggles match the current value, with at most one part on. A value that is not 0
    // to 3 leaves them as they are.
    if (v == 3.0)
        partOnC = 1, partOnA = 0, partOnB = 0;
    else if (v == 2.0)
        partOnB = 1, partOnA = 0, partOnC = 0;
    else if (v == 1.0)
        partOnA = 1, partOnB = 0, partOnC = 0;
    else if (v == 0.0)
        partOnA = 0, partOnB = 0, partOnC = 0;
}

void SliderLAF::mouseDown (const juce::MouseEvent& e)
{
    auto* slider = attachedSlider.getComponent();
    if (slider == nullptr || style == 0)
        return;

    // Toggles start at -1, so the first press takes them from the value that the slider already
    // has.
    if (partOnA == -1 || partOnB == -1)
        initialisePartToggles (slider->getValue());

    // Fine drags: Ctrl with the left button, or the right button alone.
    const auto mods = juce::ModifierKeys::currentModifiers;
    // The last argument is the modifier that switches the slider into velocity mode. It is Ctrl
    // with the left button, or the right button itself. Velocity mode moves the value by 0.01 per
    // unit of mouse speed, after an offset of 0.1.
    if (mods.isLeftButtonDown())
        slider->setVelocityModeParameters (0.01, 0, 0.1, true, juce::ModifierKeys::ctrlModifier);
    else if (mods.isRightButtonDown())
        slider->setVelocityModeParameters (0.01, 0, 0.1, true, juce::ModifierKeys::rightButtonModifier);

    if (mode == stepped)
        stepSelector (*slider);
    else if (mode == splitImage)
        toggleParts (*slider, e.x, e.y);
}

void SliderLAF::stepSelector (juce::Slider& slider)
{
    const auto mods = juce::ModifierKeys::currentModifiers;
    int n;
    if (mods.isLeftButtonDown())
    {
        n = (int) slider.getValue() + 1;
        // Left clicks step forward and wrap around. With stepCount 7, value 6 gives 7, which
        // becomes 0.
        if (n >= stepCount)
            n = 0;
    }
    else if (mods.isRightButtonDown())
    {
        const int c = (int) slider.getValue();
        // Right clicks step back. From 0 this gives -1, which is changed below to the last step. A
        // value above stepCount resets to 0.
        n = c <= stepCount ? c - 1 : 0;
    }
    else
    {
        return;
    }
    if (n < 0)
        n = stepCount - 1;
    // A synchronous notification, so listeners see the new step before this returns.
    slider.setValue (n, juce::sendNotification);
}

void SliderLAF::toggleParts (juce::Slider& slider, int x, int y)
{
    const float w = controlWidth, h = controlHeight;

    if (style == 13 || style == 15)
    {
        // Only a click inside the left half of the control toggles part A. Every other press, even
        // one below the control, toggles part B.
        if (x >= 0 && x < (int) (w * 0.5f) && y >= 0 && y < (int) h)
        {
            // The value is read from the old toggle, before the toggle flips. Selecting A gives 1,
            // and pressing it again gives 0.
            slider.setValue (partOnA != 0 ? 0 : 1, juce::sendNotificationAsync);
            partOnA = partOnA == 0 ? 1 : 0;
            partOnB = 0;
        }
        else
        {
            slider.setValue (partOnB != 0 ? 0 : 2, juce::sendNotificationAsync);
            partOnA = 0;
            partOnB = partOnB == 0 ? 1 : 0;
        }
        return;
    }

    if (style != 14 || y < 0 || y >= (int) h)
        return;

    // With w = 90, t = 29 and m = 59. Zones run from 0 to 28, 29 to 57 and 59 to 87, so x = 58 and
    // x of 88 or more select nothing.
    const int t = (int) (w * 0.33f), m = (int) (w * 0.66f);
    int* toggles[3] { &partOnA, &partOnB, &partOnC };
    int zone = -1;
    if (x >= 0 && x < t)
        zone = 0;
    else if (x >= t && x < 2 * t)
        zone = 1;
    else if (x >= m && x < m + t)
        zone = 2;
    if (zone < 0)
        return;

    // Selects the zone's part (value zone + 1), or clears it if it was on, and leaves at most one
    // toggle on.
    slider.setValue (*toggles[zone] != 0 ? 0 : zone + 1, juce::sendNotificationAsync);
    for (int i = 0; i < 3; ++i)
        *toggles[i] = i == zone ? (*toggles[i] == 0 ? 1 : 0) : 0;
}

void SliderLAF::mouseDoubleClick (const juce::MouseEvent&)
{
    if (inlineValueText == 0)
        return;
    // Only value-bar controls open the editor, and only when the slider would accept typing.
    if (auto* label = valueLabel.getComponent(); label != nullptr && labelMayBeEdited())
    {
        label->setVisible (true);
        label->showEditor();
    }
}

void SliderLAF::editorHidden (juce::Label* label, juce::TextEditor&)
{
    // Keeps the value-bar label hidden again once typing ends, since the value is drawn over the
    // frame.
    if (label != nullptr && inlineValueText != 0)
        label->setVisible (false);
}

bool SliderLAF::labelMayBeEdited() const
{
    // A locked or disabled control, or one whose box is read-only, takes no typing.
    auto* slider = attachedSlider.getComponent();
    return slider != nullptr && slider->isEnabled() && slider->isTextBoxEditable();
}

void SliderLAF::timerCallback (int id)
{
    auto* slider = attachedSlider.getComponent();
    auto* label = valueLabel.getComponent();
    // Does nothing for ids above the three it uses, and nothing before the slider and label exist.
    if (slider == nullptr || style == 0 || label == nullptr || id > leaveCheckTimer)
        return;

    const float a = label->getAlpha();
    // Single-click editing is on only while the label can be seen (alpha of at least 0.01) and the
    // slider accepts typing.
    label->setEditable (a >= 0.01f && labelMayBeEdited(), false, false);

    if (id == fadeInTimer)
    {
        // Alpha is clamped at 1, so from 0 it takes five ticks, about 125 ms.
        label->setAlpha (a + 0.2f);
        if (label->getAlpha() >= 1.0f)
            stopTimer (fadeInTimer);
    }
    else if (id == leaveCheckTimer)
    {
        if (! slider->isMouseOverOrDragging() && ! label->isMouseOverOrDragging() && ! label->isBeingEdited())
        {
            stopTimer (leaveCheckTimer);
            // Hand-over from the once-a-second check to the 50 ms fade-out.
            startTimer (fadeOutTimer, 50);
        }
    }
    else if (id == fadeOutTimer)
    {
        // Ten ticks of 50 ms, about half a second from full alpha.
        label->setAlpha (a - 0.1f);
        if (label->getAlpha() <= 0.0f)
        {
            stopTimer (fadeOutTimer);
            // Passing true discards any unfinished typing once the label has disappeared.
            label->hideEditor (true);
        }
    }
}

bool SliderLAF::keyPressed (const juce::KeyPress&, juce::Component*)
{
    // Refreshes the modifier state, so the Ctrl check in the next mouseDown sees it. Returning
    // false passes the key on.
    ModifierKeysSource::refresh();
    return false;
}
} // namespace LAFs
