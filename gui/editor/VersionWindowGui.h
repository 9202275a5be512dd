#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/Identifiers.h"

class PluginProcessor;

// The About box: logo, product, version, build date and host format, and a link to the maker's
// site, in a dark rounded box that the editor lays over a blurred picture of itself.
class VersionWindowGui : public juce::AudioProcessorEditor
{
public:
    explicit VersionWindowGui (PluginProcessor& processor);

    void paint (juce::Graphics&) override;
    void resized() override;

    // The three paragraphs of the box.
    juce::String aboutText() const;

    // The link to the maker's site. It looks and behaves as the framework's link, but opens the
    // address through the detached launcher, which leaves no process behind in the host, and
    // tells when nothing could be started.
    class AboutLink : public juce::HyperlinkButton
    {
    public:
        using juce::HyperlinkButton::HyperlinkButton;
        // Called when no program could be started to open the address.
        std::function<void()> onLaunchFailed;

    protected:
        void clicked() override;
    };

    AboutLink hyperlink;
    juce::String versionText { Ids::versionText };
    juce::String buildDate { Ids::releaseDate };
    int aboutShown = 0;
    int aboutShownApplied = -1;
    int designWidth = 500, designHeight = 250;
    PluginProcessor* processor;
    juce::Image logo;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionWindowGui)
};
