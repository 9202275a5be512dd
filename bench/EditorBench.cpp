// The editor's cost: its first opening in a process (every image decoded), a second opening, and
// the CPU an open, idle editor takes with audio running (its timers and animations). Needs a
// display: run under xvfb-run.
#include <benchmark/benchmark.h>

#include "core/PluginProcessor.h"
#include "gui/editor/PluginEditor.h"
#include "tools/BackgroundAudio.h"

#include <BinaryData.h>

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

// Ten seconds of an open editor with audio running on another thread; the CPU share of the whole
// process minus the audio thread's own share measured without the editor.
void BM_EditorIdleCpu (benchmark::State& state)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    const double seconds = (double) state.range (0);
    for (auto _ : state)
    {
        BackgroundAudio audio (processor);
        audio.startThread();
        double cpuStart = processCpuSeconds();
        juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
        const double audioOnly = processCpuSeconds() - cpuStart;

        auto editor = openEditor (processor);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500); // settle
        cpuStart = processCpuSeconds();
        juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
        const double withEditor = processCpuSeconds() - cpuStart;
        audio.stopThread (2000);
        state.counters["editor_core_percent"] = 100.0 * (withEditor - audioOnly) / seconds;
        state.counters["audio_core_percent"] = 100.0 * audioOnly / seconds;
        editor.reset();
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
