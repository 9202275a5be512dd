// Save As of a name that sorts before every preset: each later preset's index moves up by one, so
// the re-indexing rewrites every file of the folder while the message thread waits. Reports the
// time on the message thread per Save As and the syncs it made, of files and of the folder.
#include <benchmark/benchmark.h>

#include "core/PluginProcessor.h"
#include "presets/PresetManagerGui.h"
#include "presets/PresetStore.h"
#include "tests/unit/TestSupport.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>

namespace
{
std::atomic<long> fileSyncs { 0 }, folderSyncs { 0 };
} // namespace

// Every sync of this binary passes through here and is counted by what it syncs; the C library's
// own fsync does the work.
extern "C" int fsync (int fd)
{
    static const auto realSync = reinterpret_cast<int (*) (int)> (::dlsym (RTLD_NEXT, "fsync"));
    struct stat info {};
    if (::fstat (fd, &info) == 0 && S_ISDIR (info.st_mode))
        ++folderSyncs;
    else
        ++fileSyncs;
    return realSync (fd);
}

namespace
{
void BM_SaveAsShiftingEveryIndex (benchmark::State& state)
{
    const int presetCount = (int) state.range (0);
    k746test::TempDocumentsRoot root; // a folder of this benchmark's own, on the disk of the temp folder

    PluginProcessor processor;
    const auto folder = processor.presetFolder;
    processor.setExtraValue ("0.0", Ids::presetIndex, Ids::extraType);
    juce::MemoryBlock preset;
    processor.getStateInformation (preset);
    for (int i = 1; i <= presetCount; ++i)
        folder.getChildFile ("Preset " + juce::String (i).paddedLeft ('0', 4) + Ids::presetExtension).replaceWithData (preset.getData(), preset.getSize());
    runRefreshPipeline (folder); // every file holds its place

    PresetManagerGui bar (processor);
    bar.reportError = [&state] (const juce::String&, const juce::String& message) { state.SkipWithError (message.toRawUTF8()); };
    const auto first = folder.getChildFile ("Aardvark" + Ids::presetExtension);

    long files = 0, folders = 0;
    for (auto _ : state)
    {
        fileSyncs = 0;
        folderSyncs = 0;
        bar.handleSaveAsResult (first);
        files += fileSyncs;
        folders += folderSyncs;

        state.PauseTiming();
        first.deleteFile();
        runRefreshPipeline (folder); // back to the places before the Save As
        state.ResumeTiming();
    }
    state.counters["file_syncs"] = benchmark::Counter ((double) files, benchmark::Counter::kAvgIterations);
    state.counters["folder_syncs"] = benchmark::Counter ((double) folders, benchmark::Counter::kAvgIterations);
}
} // namespace

BENCHMARK (BM_SaveAsShiftingEveryIndex)->Arg (300)->Arg (1000)->Iterations (5)->Unit (benchmark::kMillisecond);
