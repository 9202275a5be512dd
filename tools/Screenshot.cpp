// Shows one view of the editor in a real window at the top left of the screen for a while, so
// that a screenshot of the display can be taken (scripts/screenshots.sh does it under Xvfb):
//   k746_screenshot <delay|reverb|editor|editor-reverb-first|editor-clock-readout|about> <width> <height> <seconds>
// The processor behind it works on a temporary documents folder, never on a user's presets.
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/PluginProcessor.h"
#include "gui/controls/EmbeddedImages.h"
#include "gui/editor/K742GUI.h"
#include "gui/editor/K745GUI.h"
#include "gui/editor/PluginEditor.h"
#include "BackgroundAudio.h"
#include "IgnoreXErrors.h"

namespace
{
// A module panel over its part of the background, as the main panel shows it.
class PanelView : public juce::Component
{
public:
    PanelView (PluginProcessor& processor, bool delay)
        : background (EmbeddedImages::get (delay ? "_K746_background_DR_png" : "_K746_background_RD_png"))
    {
        if (delay)
            panel = std::make_unique<K742GUI> (processor);
        else
            panel = std::make_unique<K745GUI> (processor);
        addAndMakeVisible (*panel);
    }

    void paint (juce::Graphics& g) override
    {
        // The panel stands at x 2 of the 2002-wide canvas in both module orders' left half.
        g.drawImage (background, 0, 0, getWidth(), getHeight(), 2, 0, 820, 1218);
    }

    void resized() override { panel->setBounds (getLocalBounds()); }

private:
    juce::Image background;
    std::unique_ptr<juce::AudioProcessorEditor> panel;
};

// Keeps a readout shown, as the panel does while Shift rests on the control it belongs to.
struct HeldReadout : juce::Timer
{
    explicit HeldReadout (LabelComponent& r) : readout (r) { startTimer (100); }
    ~HeldReadout() override { stopTimer(); }
    void timerCallback() override { readout.fadeIn(); }
    LabelComponent& readout;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf (stderr, "usage: %s <delay|reverb> <width> <height> <seconds>\n", argv[0]);
        return 2;
    }
    const auto documents = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("k746-shot-" + juce::Uuid().toString());
    documents.createDirectory();
    ::setenv ("K746_DOCUMENTS_ROOT", documents.getFullPathName().toRawUTF8(), 1);

    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        ignoreXErrors();
        {
            // Shown as the VST3 build shows itself.
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
            PluginProcessor processor;
            processor.prepareToPlay (48000.0, 512);
            const juce::String view (argv[1]);
            std::unique_ptr<juce::Component> content;
            std::unique_ptr<HeldReadout> heldReadout; // let go before the editor
            if (view == "delay" || view == "reverb")
                content = std::make_unique<PanelView> (processor, view == "delay");
            else if (view.startsWith ("editor") || view == "about")
            {
                if (view == "editor-reverb-first")
                    processor.parameterTree.getParameter (ParamIds::moduleOrder)->setValueNotifyingHost (1.0f);
                auto editor = std::make_unique<PluginEditor> (processor);
                if (view == "about")
                    juce::Timer::callAfterDelay (800, [e = editor.get()] { e->handleOptionsMenuResult (PluginEditor::aboutItem); });
                if (view == "editor-clock-readout")
                {
                    // The clock's longest text: the fastest knob rate at a sixty-fourth triplet.
                    for (const auto& [id, value] : { std::pair { ParamIds::clockRate, 3000.0f }, std::pair { ParamIds::bbdSubDiv, 6.0f },
                                                     std::pair { ParamIds::bbdRhythm, 2.0f } })
                    {
                        auto* parameter = processor.parameterTree.getParameter (id);
                        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
                    }
                    heldReadout = std::make_unique<HeldReadout> (editor->mainPanel.delayPanel.clockLabel);
                }
                content = std::move (editor);
            }
            else
                status = 2;

            // Audio runs meanwhile, as in a host: a quiet tone, so the readouts show levels.
            BackgroundAudio audio (processor);
            audio.startThread();

            if (content != nullptr)
            {
                content->setBounds (0, 0, juce::String (argv[2]).getIntValue(), juce::String (argv[3]).getIntValue());
                content->addToDesktop (0);
                content->setVisible (true);
                juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (juce::String (argv[4]).getDoubleValue() * 1000.0));
                content->removeFromDesktop();
            }
            audio.stopThread (2000);
        }
    }
    documents.deleteRecursively();
    return status;
}
