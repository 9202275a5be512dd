#include "ChildProcessSupport.h"
#include "ControlTestSupport.h"
#include "PresetTestSupport.h"
#include "ProcessorTestSupport.h"

#include "presets/PresetManagerGui.h"
#include "presets/PresetStore.h"

#include <fcntl.h>
#include <unistd.h>

using namespace k746test;

namespace
{
constexpr const char* rootVariable = "K746_CHILD_DOCUMENTS_ROOT";
constexpr juce::int64 mebibyte = 1024 * 1024;
constexpr juce::int64 twoGibibytes = 2048 * mebibyte, sixtyFourGibibytes = 65536 * mebibyte;

// A file of the given size that holds no data blocks: it costs the disk nothing, and reads as
// zeros.
void makeSparseFile (const juce::File& file, juce::int64 size)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (::ftruncate (fd, (off_t) size), 0);
    ::close (fd);
}

// This process's memory high-water mark, by the kernel's account.
juce::int64 peakResidentMebibytes()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    return status.fromFirstOccurrenceOf ("VmHWM:", false, false).trim().getLargeIntValue() / 1024;
}

// A number a child printed after the label.
double printed (const juce::String& output, const juce::String& label)
{
    return output.fromFirstOccurrenceOf (label, false, false).upToFirstOccurrenceOf ("\n", false, false).getDoubleValue();
}
} // namespace

// Every read of a preset refuses, without reading it, a file larger than the limit, and reads one
// of exactly the limit whole.
TEST (PresetSizeBound, AReadRefusesOnlyWhatIsLargerThanTheLimit)
{
    struct Case
    {
        juce::int64 size;
        WholeFileRead result;
    };
    const Case cases[] {
        { wholeFileReadLimit, WholeFileRead::done },
        { wholeFileReadLimit + 1, WholeFileRead::tooLarge },
        { twoGibibytes, WholeFileRead::tooLarge },
        { sixtyFourGibibytes, WholeFileRead::tooLarge },
    };
    ScopedTempFolder temp;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        const auto file = temp.getFolder().getChildFile ("Large.K746Preset");
        makeSparseFile (file, c.size);
        juce::MemoryBlock bytes;
        const auto startedAt = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (readWholeFileWithReason (file, bytes), c.result);
        const auto took = juce::Time::getMillisecondCounterHiRes() - startedAt;
        EXPECT_EQ ((juce::int64) bytes.getSize(), c.result == WholeFileRead::done ? c.size : 0);
        if (c.result == WholeFileRead::tooLarge)
            EXPECT_LT (took, 50.0);
        EXPECT_EQ (file.getSize(), c.size);
    }
}

// A start beside a 2 GiB and a 64 GiB file named like presets lists them, as it lists a file it
// cannot decode, and reads neither: it takes no noticeable time or memory more than a start
// without them, and leaves both in place. Each start runs in a child process of its own, so that
// the memory's high-water mark is the start's alone.
TEST (PresetSizeBound, AStartBesideFilesFarTooLargeReadsNeither)
{
    if (ChildTestRun::childRole() == "starting")
    {
        ::setenv (TempDocumentsRoot::variableName, std::getenv (rootVariable), 1);
        const auto startedAt = juce::Time::getMillisecondCounterHiRes();
        PluginProcessor instance;
        const auto took = juce::Time::getMillisecondCounterHiRes() - startedAt;
        std::cout << "listed: " << fileNames (instance.presetFiles).joinIntoString ("|") << "\n"
                  << "start ms: " << took << "\n"
                  << "peak MiB: " << peakResidentMebibytes() << std::endl;
        return;
    }

    const auto start = [] (const TempDocumentsRoot& root)
    {
        ChildTestRun child ("starting", { { rootVariable, root.getFolder().getFullPathName() } });
        return expectChildPasses (child);
    };
    const auto presetFolderIn = [] (const TempDocumentsRoot& root)
    {
        return root.getFolder().getChildFile ("Tavrin Brennic/K746 Osmera Vinthal/Presets");
    };

    TempDocumentsRoot plainRoot, hugeRoot;
    for (auto* root : { &plainRoot, &hugeRoot })
        start (*root); // the first start makes the folder and its Default preset
    const auto huge = presetFolderIn (hugeRoot).getChildFile ("Huge.K746Preset");
    const auto vast = presetFolderIn (hugeRoot).getChildFile ("Vast.K746Preset");
    makeSparseFile (huge, twoGibibytes);
    makeSparseFile (vast, sixtyFourGibibytes);

    const auto plain = start (plainRoot);
    const auto besideHuge = start (hugeRoot);

    EXPECT_EQ (besideHuge.fromFirstOccurrenceOf ("listed: ", false, false).upToFirstOccurrenceOf ("\n", false, false),
               "Default.K746Preset|Huge.K746Preset|Vast.K746Preset");
    EXPECT_LT (printed (besideHuge, "start ms: ") - printed (plain, "start ms: "), 500.0);
    EXPECT_LT (printed (besideHuge, "peak MiB: "), 400.0);
    EXPECT_EQ (huge.getSize(), twoGibibytes);
    EXPECT_EQ (vast.getSize(), sixtyFourGibibytes);
    std::cout << "a start took " << printed (plain, "start ms: ") << " ms and peaked at " << printed (plain, "peak MiB: ")
              << " MiB alone, " << printed (besideHuge, "start ms: ") << " ms and " << printed (besideHuge, "peak MiB: ")
              << " MiB beside the two files" << std::endl;
}

// Choosing such a file in the preset bar loads nothing and says why, once, also through Next
// (which handles a choice twice).
TEST (PresetSizeBound, ChoosingAFileFarTooLargeSaysWhy)
{
    ProcessorFixture processor;
    const auto huge = processor->presetFolder.getChildFile ("Huge.K746Preset");
    makeSparseFile (huge, twoGibibytes);
    PresetManagerGui bar (*processor);
    juce::StringArray reports;
    bar.reportError = [&] (const juce::String& title, const juce::String& message) { reports.add (title + ": " + message); };
    runMessageLoop();
    ASSERT_EQ (bar.presetBox.getItemText (1), "Huge");
    const auto report = "Error whilst loading: " + PresetManagerGui::tooLargeMessage (huge);

    bar.presetBox.setSelectedId (2, juce::sendNotificationSync); // the list never opened: only recorded
    runMessageLoop();
    EXPECT_EQ (reports.joinIntoString ("\n"), "");

    // Chosen from the opened list, and through Next: the settings stay as they are.
    for (const bool throughNext : { false, true })
    {
        SCOPED_TRACE (throughNext ? "Next" : "the list");
        reports.clear();
        bar.presetBoxLAF.presetPopupShown = true;
        bar.presetBox.setSelectedId (1, juce::sendNotificationSync); // Default
        processor.set (ParamIds::regen, 7.0f);
        if (throughNext)
            clickMomentary (bar.nextButton);
        else
            bar.presetBox.setSelectedId (2, juce::sendNotificationSync);
        runMessageLoop();
        EXPECT_EQ (reports.joinIntoString ("\n"), report);
        EXPECT_FLOAT_EQ (parameterValue (*processor, ParamIds::regen), 7.0f);
    }
    EXPECT_TRUE (report.contains ("too large to be a preset"));
    EXPECT_EQ (huge.getSize(), twoGibibytes);
}
