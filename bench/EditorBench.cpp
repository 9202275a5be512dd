// The editor's cost: its first opening in a process (every image decoded), a second opening,
// several opened together, and the CPU an open, idle editor takes with audio running (its timers
// and animations). Needs a display: run under xvfb-run.
#include <benchmark/benchmark.h>

#include "core/PluginProcessor.h"
#include "gui/editor/PluginEditor.h"
#include "tests/support/StubProcessor.h"
#include "tools/BackgroundAudio.h"

#include <BinaryData.h>

#include <algorithm>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1e-6
           + (double) usage.ru_stime.tv_sec + (double) usage.ru_stime.tv_usec * 1e-6;
}

// CPU seconds of every thread of the process but the audio thread: what the message thread, the
// framework's timer thread and any other helper spent. Leaving the audio thread out keeps its
// drift (its cost varies by a few per cent of a core over seconds) out of the editor's figure.
double cpuSecondsBesidesAudio()
{
    double ticks = 0.0;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
    {
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto name = stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
        if (name == "audio")
            continue;
        // After the name: state, then 10 fields, then utime and stime (fields 14 and 15 of stat).
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
        if (fields.size() > 12)
            ticks += fields[11].getDoubleValue() + fields[12].getDoubleValue();
    }
    return ticks / (double) sysconf (_SC_CLK_TCK);
}

double residentMegabytes()
{
    long pages = 0, resident = 0;
    if (auto* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

// Opens the editor as a host does: built, sized, on the desktop, shown and painted once.
std::unique_ptr<PluginEditor> openEditor (PluginProcessor& processor)
{
    auto editor = std::make_unique<PluginEditor> (processor);
    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    juce::Graphics g (image);
    editor->paintEntireComponent (g, true);
    return editor;
}

void BM_EditorFirstOpen (benchmark::State& state)
{
    PluginProcessor processor;
    for (auto _ : state)
    {
        const double before = residentMegabytes();
        auto editor = openEditor (processor);
        benchmark::DoNotOptimize (editor.get());
        state.PauseTiming();
        // Let the star field's strip arrive, then count what the open editor holds.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
        state.counters["held_MiB"] = residentMegabytes() - before;
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorFirstOpen)->Iterations (1)->Unit (benchmark::kMillisecond);

void BM_EditorReopen (benchmark::State& state)
{
    PluginProcessor processor;
    openEditor (processor).reset();
    for (auto _ : state)
    {
        auto editor = openEditor (processor);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorReopen)->Iterations (5)->Unit (benchmark::kMillisecond);

// Several editors opened in one go, each on its own processor, as a host restoring a session does:
// the time until every star field has its strip, and the resident memory the editors then hold
// (held_MiB), and once more after the star fields have run through their frames, each scaled to
// the view once (animated_MiB). The image cache must start empty: run each count in a process of
// its own (--benchmark_filter=BM_EditorsOpenedTogether/1, then /4).
void BM_EditorsOpenedTogether (benchmark::State& state)
{
    std::vector<std::unique_ptr<PluginProcessor>> processors;
    for (int i = 0; i < state.range (0); ++i)
        processors.push_back (std::make_unique<PluginProcessor>());
    for (auto _ : state)
    {
        juce::ImageCache::releaseUnusedImages();
        const double before = residentMegabytes();
        std::vector<std::unique_ptr<PluginEditor>> editors;
        for (auto& processor : processors)
            editors.push_back (openEditor (*processor));
        const auto everyStarFieldHasItsFrames = [&]
        {
            return std::all_of (editors.begin(), editors.end(), [] (const auto& editor)
                                { return editor->mainPanel.starField.frames.size() == editor->mainPanel.starField.frameCount; });
        };
        for (int wait = 0; wait < 3000 && ! everyStarFieldHasItsFrames(); ++wait)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        state.PauseTiming();
        if (! everyStarFieldHasItsFrames())
            state.SkipWithError ("a star field got no frames within 30 s");
        state.counters["held_MiB"] = residentMegabytes() - before;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (7000);
        state.counters["animated_MiB"] = residentMegabytes() - before;
        editors.clear();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorsOpenedTogether)->Arg (1)->Arg (4)->Iterations (1)->Unit (benchmark::kMillisecond);

// A plug-in with nothing to show but three parameters, and the framework's generic editor for it:
// the floor any editor in this host costs.
class TrivialProcessor : public StubProcessor
{
public:
    TrivialProcessor()
        : StubProcessor (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                          .withOutput ("Out", juce::AudioChannelSet::stereo()))
    {
        for (auto name : { "Gain", "Tone", "Mix" })
            addParameter (new juce::AudioParameterFloat (juce::ParameterID { name, 1 }, name, 0.0f, 1.0f, 0.5f));
    }
    const juce::String getName() const override { return "Trivial"; }
    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override { b.applyGain (0.5f); }
    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor (*this); }
    bool hasEditor() const override { return true; }
};

// The CPU share an open editor takes, with audio running on another thread, over the given
// seconds: the share of every thread but the audio thread with the editor on the desktop, minus
// the same without it.
double idleEditorCorePercent (juce::AudioProcessor& processor, double seconds, double& audioPercent)
{
    processor.prepareToPlay (48000.0, 512);
    BackgroundAudio audio (processor);
    audio.startThread();
    double cpuStart = cpuSecondsBesidesAudio(), processStart = processCpuSeconds();
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
    const double withoutEditor = cpuSecondsBesidesAudio() - cpuStart;
    const double audioOnly = processCpuSeconds() - processStart - withoutEditor;

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    editor->addToDesktop (0);
    editor->setVisible (true);
    // Settle: the images arrive, the first paints are done and the star field has run through its
    // frames once (each is scaled to the view once, at its first showing).
    juce::MessageManager::getInstance()->runDispatchLoopUntil (7000);
    cpuStart = cpuSecondsBesidesAudio();
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
    const double withEditor = cpuSecondsBesidesAudio() - cpuStart;
    audio.stopThread (2000);
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    audioPercent = 100.0 * audioOnly / seconds;
    return 100.0 * (withEditor - withoutEditor) / seconds;
}

// The open, idle editor against the framework's generic editor of a trivial plug-in in the same
// process: what the editor's own animations (star field, lamps, meters) and polls add.
void BM_EditorIdleCpu (benchmark::State& state)
{
    const double seconds = (double) state.range (0);
    for (auto _ : state)
    {
        double audioPercent = 0.0, trivialAudioPercent = 0.0;
        PluginProcessor processor;
        const double ours = idleEditorCorePercent (processor, seconds, audioPercent);
        TrivialProcessor trivial;
        const double generic = idleEditorCorePercent (trivial, seconds, trivialAudioPercent);
        state.counters["editor_core_percent"] = ours;
        state.counters["generic_editor_core_percent"] = generic;
        state.counters["extra_core_percent"] = ours - generic;
        state.counters["audio_core_percent"] = audioPercent;
    }
}
BENCHMARK (BM_EditorIdleCpu)->Arg (10)->Iterations (1)->Unit (benchmark::kSecond);
} // namespace
namespace
{
void BM_DecodeEachImage (benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        {
            int size = 0;
            const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
            if (! juce::String (BinaryData::namedResourceList[i]).endsWith ("_png"))
                continue;
            const auto t0 = juce::Time::getMillisecondCounterHiRes();
            auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
            const auto t = juce::Time::getMillisecondCounterHiRes() - t0;
            if (t > 50)
                state.counters[BinaryData::namedResourceList[i]] = t;
        }
}
BENCHMARK (BM_DecodeEachImage)->Iterations (1)->Unit (benchmark::kMillisecond);
}
