/*
 * Draws the About box as a dark rounded panel with the logo on the left, the product text on the
 * right and the site link along the bottom. Every size and position is a fraction of the current
 * width and height, and the font scales with height against designHeight, so the box scales from
 * its design size. The link opens through the detached launcher and calls onLaunchFailed only when
 * the address is well formed and nothing could be started.
 */
#include "VersionWindowGui.h"

#include "core/PluginProcessor.h"
#include "gui/controls/EmbeddedImages.h"
#include "platform/DetachedProcess.h"

#ifndef K746_ABOUT_URL
 #define K746_ABOUT_URL "https://www.tavrinbrennic.example/k746"
#endif
#ifndef K746_ABOUT_LINK_TEXT
 #define K746_ABOUT_LINK_TEXT "www.tavrinbrennic.example"
#endif

// The link is given at construction: assigning a URL to the button later copies an empty block
// through a null pointer inside the framework.
VersionWindowGui::VersionWindowGui (PluginProcessor& p)
    : juce::AudioProcessorEditor (p), hyperlink (K746_ABOUT_LINK_TEXT, juce::URL (K746_ABOUT_URL)), processor (&p)
{
    setSize (designWidth, designHeight);
    logo = EmbeddedImages::get ("logo_png");
    addAndMakeVisible (hyperlink);
}

void VersionWindowGui::AboutLink::clicked()
{
    if (getURL().isWellFormed() && ! openAddressWithDesktop (getURL()) && onLaunchFailed != nullptr)
        onLaunchFailed();
}

void VersionWindowGui::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const int c = (int) (0.6f * w), d = (int) (0.07f * h);
    // The link is 60% of the width and 7% of the height, centred across and centred on 95% of the
    // height: at 500×250 it is 300×17 at x 100, y 229.
    hyperlink.setBounds ((int) (0.5f * w) - c / 2, (int) (0.95f * h) - d / 2, c, d);
}

juce::String VersionWindowGui::aboutText() const
{
    return Ids::productName + " v" + versionText + "\n\nBuild date: " + buildDate + "\n\n"
           + processor->wrapperTypeDescription + " plug-in for " + processor->osName.substring (0, 7);
}

void VersionWindowGui::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour (juce::Colour (0xff000000).withAlpha (0.8f));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.02f * w);

    g.setFont (juce::Font (h * 15.0f / (float) designHeight));
    g.setColour (juce::Colour (0xffffffff));

    const float s = 0.3f * w;
    if (logo.isValid())
        g.drawImage (logo, { 0.2f * w - s / 2.0f, 0.5f * h - s / 2.0f, s, s }, juce::RectanglePlacement::stretchToFit);

    // The text area is 80% of the height wide, capped at the width, against the right edge: at
    // 500×250 it is 200 wide, from x 300.
    const int a = juce::jmin (getWidth(), (int) (0.8f * h));
    g.drawFittedText (aboutText(), { getWidth() - a, 0, a, getHeight() }, juce::Justification::centred, 10, 1.0f);
}
