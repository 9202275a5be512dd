#include "ChildProcessSupport.h"
#include "ControlTestSupport.h"
#include "PresetTestSupport.h"
#include "ProcessorTestSupport.h"

#include "gui/editor/PluginEditor.h"
#include "platform/DurableFileWrite.h"
#include "presets/PresetManagerGui.h"
#include "presets/PresetStore.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <functional>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <cstddef>
#include <vector>

using namespace k746test;

// Every file the plug-in writes goes through a temporary file that replaces the target only once
// it was written whole and synced. These tests make the operating system refuse the writes for
// real, in a child process: a file size limit below a preset's size, and a full file system.

namespace
{
constexpr const char* rootVariable = "K746_CHILD_DOCUMENTS_ROOT";
constexpr const char* targetVariable = "K746_CHILD_TARGET";

juce::File presetFolderUnderRoot (const juce::File& root)
{
    return root.getChildFile ("Tavrin Brennic/K746 Osmera Vinthal/Presets");
}

const juce::String fillerName { "filler.bin" };

// Every file in the folder with its size and a digest of its bytes, the lock file and the
// filler of a full disk left out.
juce::StringArray describeFolder (const juce::File& folder)
{
    juce::StringArray lines;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        if (file.getFileName() == ".K746Presets.lock" || file.getFileName() == fillerName)
            continue;
        const auto bytes = readBytes (file);
        lines.add (file.getFileName() + " " + juce::String ((int) bytes.getSize()) + " bytes #"
                   + juce::String::toHexString (bytes.toBase64Encoding().hashCode64()));
    }
    lines.sort (false);
    return lines;
}

void setRegen (PluginProcessor& p, float value)
{
    auto* parameter = p.parameterTree.getParameter (ParamIds::regen);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Default, plus Alpha, Beta and Gamma, each of which holds a stale name and index: a start has all
// three to rewrite.
void fillPresetFolder (const juce::File& folder)
{
    PluginProcessor maker; // writes the Default preset
    float regen = 1.0f;
    for (const auto* name : { "Alpha", "Beta", "Gamma" })
    {
        setRegen (maker, regen++);
        maker.setExtraValue ("7.0", Ids::presetIndex, Ids::extraType);
        maker.setExtraValue ("Old", Ids::presetName, Ids::extraType);
        juce::MemoryBlock state;
        maker.getStateInformation (state);
        writeBytes (folder.getChildFile (juce::String (name) + Ids::presetExtension), state);
    }
}

struct DiskFailure
{
    std::function<void()> begin, lift;
};

// Runs in the child. Under the failure, a start, Save, Save As and "Set Default Size" leave every
// file's bytes as they were, and each save reports the failure; once it is lifted, the same
// steps do their work.
void runFailingDiskScenario (const DiskFailure& failure)
{
    const juce::File root (juce::String (std::getenv (rootVariable)));
    ::setenv (TempDocumentsRoot::variableName, root.getFullPathName().toRawUTF8(), 1);
    const auto folder = presetFolderUnderRoot (root);
    fillPresetFolder (folder);
    const auto before = describeFolder (folder);
    ASSERT_EQ (before.size(), 4) << before.joinIntoString ("\n");

    juce::StringArray errors;
    const auto reportInto = [&errors] (const juce::String& title, const juce::String& message) { errors.add (title + ": " + message); };
    const juce::String writeError = "Error whilst saving: Couldn't write to the specified file!";

    failure.begin();
    {
        SCOPED_TRACE ("while the disk refuses writes");
        PluginProcessor instance; // its start cannot rewrite the three stale presets: it stays silent
        EXPECT_EQ (fileNames (instance.presetFiles).joinIntoString ("|"),
                   "Default.K746Preset|Alpha.K746Preset|Beta.K746Preset|Gamma.K746Preset");
        EXPECT_EQ (describeFolder (folder).joinIntoString ("\n"), before.joinIntoString ("\n"));

        auto editor = std::make_unique<PluginEditor> (instance);
        auto& bar = editor->mainPanel.presetBar;
        bar.reportError = reportInto;
        bar.presetBoxLAF.presetPopupShown = true; // as the opened list does
        bar.presetBox.setSelectedId (3, juce::sendNotificationSync); // Beta, applied
        ASSERT_EQ (bar.getPresetName(), "Old");
        // Its stale name matches no item, which left the box without a selection.
        bar.presetBox.setSelectedId (3, juce::dontSendNotification);
        setRegen (instance, 6.0f);

        clickMomentary (bar.saveButton);
        EXPECT_EQ (errors.size(), 1);
        bar.handleSaveAsResult (folder.getChildFile ("Aardvark"));
        EXPECT_EQ (errors.size(), 2);
        editor->setDefaultSize();
        EXPECT_EQ (errors.size(), 3);
        for (const auto& error : errors)
            EXPECT_EQ (error, writeError);

        // Every preset keeps its bytes; no empty, short or temporary file is left anywhere.
        EXPECT_EQ (describeFolder (folder).joinIntoString ("\n"), before.joinIntoString ("\n"));
        editor.reset();
    }

    failure.lift();
    {
        SCOPED_TRACE ("once the disk takes writes again");
        errors.clear();
        PluginProcessor instance; // rewrites the stale presets, keeping what they hold
        float regen = 1.0f;
        for (int i = 1; i <= 3; ++i)
        {
            const auto state = readState (instance.presetFiles[i]);
            ASSERT_NE (state, nullptr);
            EXPECT_EQ (settingValues (*state, Ids::presetIndex), std::vector<juce::String> { juce::String (i) + ".0" });
            EXPECT_EQ (settingValues (*state, Ids::presetName), std::vector<juce::String> { presetstore::presetNameOf (instance.presetFiles[i]) });
            EXPECT_FLOAT_EQ (regenIn (instance.presetFiles[i]), regen++);
        }

        auto editor = std::make_unique<PluginEditor> (instance);
        auto& bar = editor->mainPanel.presetBar;
        bar.reportError = reportInto;
        bar.presetBoxLAF.presetPopupShown = true;
        bar.presetBox.setSelectedId (3, juce::sendNotificationSync);
        ASSERT_EQ (bar.getPresetName(), "Beta");
        setRegen (instance, 6.0f);
        clickMomentary (bar.saveButton);
        EXPECT_FLOAT_EQ (regenIn (folder.getChildFile ("Beta.K746Preset")), 6.0f);
        setRegen (instance, 4.0f);
        bar.handleSaveAsResult (folder.getChildFile ("Aardvark"));
        EXPECT_FLOAT_EQ (regenIn (folder.getChildFile ("Aardvark.K746Preset")), 4.0f);
        editor->setDefaultSize();
        const auto defaultState = readState (folder.getChildFile ("Default.K746Preset"));
        ASSERT_NE (defaultState, nullptr);
        EXPECT_EQ (settingValues (*defaultState, Ids::editorWidth).size(), 1u);
        EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
        editor.reset();
    }
}

// Makes the kernel refuse every change of a file's permissions in this process with EPERM, as a
// FAT-family mount or a share that maps every owner to one refuses them.
bool refusePermissionChanges()
{
    std::vector<sock_filter> filter { BPF_STMT (BPF_LD | BPF_W | BPF_ABS, (unsigned int) offsetof (seccomp_data, nr)) };
    std::vector<unsigned int> calls { SYS_fchmod, SYS_fchmodat };
#ifdef SYS_chmod
    calls.push_back (SYS_chmod);
#endif
    for (size_t i = 0; i < calls.size(); ++i) // each match jumps to the refusal at the end
        filter.push_back (BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, calls[i], (unsigned char) (calls.size() - i), 0));
    filter.push_back (BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back (BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM));
    sock_fprog program { (unsigned short) filter.size(), filter.data() };
    return ::prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl (PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
} // namespace

TEST (PresetsOnAFailingDisk, AFileSizeLimitLosesNoPresetAndIsReported)
{
    if (ChildTestRun::childRole() == "file size limit")
    {
        rlimit original {};
        ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &original), 0);
        runFailingDiskScenario ({ [original]
                                  {
                                      // Below any preset's size; writes past it fail with EFBIG.
                                      std::signal (SIGXFSZ, SIG_IGN);
                                      rlimit limited = original;
                                      limited.rlim_cur = 1024;
                                      ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limited), 0);
                                  },
                                  [original] { ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &original), 0); } });
        return;
    }

    ScopedTempFolder root;
    ChildTestRun child ("file size limit", { { rootVariable, root.getFolder().getFullPathName() } });
    ASSERT_TRUE (child.wasStarted());
    expectChildPasses (child);
}

TEST (PresetsOnAFailingDisk, AFullFileSystemLosesNoPresetAndIsReported)
{
    if (ChildTestRun::childRole() == "full file system")
    {
        // The preset folder is a small file system of this process's own (see below).
        const auto folder = presetFolderUnderRoot (juce::File (juce::String (std::getenv (rootVariable))));
        const auto filler = folder.getChildFile (fillerName);
        runFailingDiskScenario ({ [filler]
                                  {
                                      const int fd = ::open (filler.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                                      ASSERT_GE (fd, 0);
                                      const std::vector<char> block (4096, 'x');
                                      while (::write (fd, block.data(), block.size()) > 0) {}
                                      const int error = errno;
                                      ::close (fd);
                                      ASSERT_EQ (error, ENOSPC); // the file system is full
                                  },
                                  [filler] { ASSERT_TRUE (filler.deleteFile()); } });
        return;
    }

    if (! userNamespacesWork())
        GTEST_SKIP() << "this machine allows no user namespace, so no file system of the test's own can be mounted";

    ScopedTempFolder root;
    const auto folder = presetFolderUnderRoot (root.getFolder());
    ASSERT_TRUE (folder.createDirectory());
    // A mount namespace of the child's own, with a 2 MiB file system on the preset folder.
    ChildTestRun child ("full file system", { { rootVariable, root.getFolder().getFullPathName() } },
                        { "unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
                          "mount -t tmpfs -o size=2m k746-full \"$0\" && exec \"$@\"", folder.getFullPathName() });
    ASSERT_TRUE (child.wasStarted());
    expectChildPasses (child);
}

TEST (DurableFileWrite, ReplacesWholeOrNotAtAll)
{
    ScopedTempFolder temp;
    const auto folder = temp.getFolder();
    const auto target = folder.getChildFile ("Lead.K746Preset");
    writeBytes (target, juce::MemoryBlock ("old content", 11));
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);

    const juce::String next ("new content, longer than the old");
    EXPECT_TRUE (replaceFileDurably (target, next.toRawUTF8(), (size_t) next.getNumBytesAsUTF8()));
    EXPECT_EQ (target.loadFileAsString(), next);
    struct stat info {};
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0640u); // the target's permissions survive the replacement
    EXPECT_EQ (folderContents (folder).joinIntoString ("|"), "Lead.K746Preset");

    // Nothing to write into: a folder in the target's place, no parent folder, no file at all.
    const auto aFolder = folder.getChildFile ("Folder.K746Preset");
    ASSERT_TRUE (aFolder.createDirectory());
    EXPECT_FALSE (replaceFileDurably (aFolder, "x", 1));
    EXPECT_FALSE (replaceFileDurably (folder.getChildFile ("missing/Lead.K746Preset"), "x", 1));
    EXPECT_FALSE (replaceFileDurably (juce::File(), "x", 1));
    EXPECT_EQ (folderContents (folder).joinIntoString ("|"), "Folder.K746Preset|Lead.K746Preset");
    EXPECT_EQ (target.loadFileAsString(), next);
}

// Once the rename has put the new bytes in place the write is done, whatever fails after or
// beside it: the folder's sync (a folder that can be written but not read cannot be opened to be
// synced) and the copy of the old file's permissions (refused by the kernel). Each in a child:
// without the capabilities that let root past a folder's permissions, and under a filter that
// makes the kernel refuse chmod.
TEST (DurableFileWrite, AReplacedFileIsReportedDoneWhateverFailsBesideTheRename)
{
    const juce::String next ("new content, longer than the old");
    if (ChildTestRun::childRole() == "unreadable folder" || ChildTestRun::childRole() == "permissions refused")
    {
        const juce::File target (juce::String (std::getenv (targetVariable)));
        if (ChildTestRun::childRole() == "unreadable folder")
        {
            EXPECT_FALSE (syncFolder (target.getParentDirectory()));
        }
        else
        {
            ASSERT_TRUE (refusePermissionChanges());
            EXPECT_NE (::chmod (target.getFullPathName().toRawUTF8(), 0600), 0);
        }
        EXPECT_TRUE (replaceFileDurably (target, next.toRawUTF8(), (size_t) next.getNumBytesAsUTF8()));
        EXPECT_EQ (target.loadFileAsString(), next);
        return;
    }

    const bool root = ::geteuid() == 0;
    struct Case
    {
        const char* role;
        mode_t folderMode;
        juce::StringArray wrapper;
    };
    const Case cases[] {
        { "unreadable folder", 0300, root ? juce::StringArray { "setpriv", "--inh-caps=-all", "--bounding-set=-all" } : juce::StringArray() },
        { "permissions refused", 0700, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.role);
        ScopedTempFolder temp;
        const auto folder = temp.getFolder().getChildFile ("presets");
        ASSERT_TRUE (folder.createDirectory());
        const auto target = folder.getChildFile ("Lead.K746Preset");
        writeBytes (target, juce::MemoryBlock ("old content", 11));
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), c.folderMode), 0);

        ChildTestRun child (c.role, { { targetVariable, target.getFullPathName() } }, c.wrapper);
        ASSERT_TRUE (child.wasStarted());
        expectChildPasses (child);

        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0700), 0);
        EXPECT_EQ (target.loadFileAsString(), next);
        EXPECT_EQ (folderContents (folder).joinIntoString ("|"), "Lead.K746Preset"); // no temporary file left
    }
}
