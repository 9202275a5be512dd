/*
 * These tests open the plug-in's editor in a desktop window, as a DAW would. One test checks the
 * default 1001 x 609 size and that host resizes keep the aspect ratio and minimum size. The other
 * opens and closes the editor four times while a second thread processes audio and the host
 * automates parameters. Each test runs the message loop so that queued resizes and repaints finish
 * before anything is checked. It closes the window scope, then calls editorBeingDeleted, then
 * destroys the editor.
 */
#include "HostTest.h"

#include <thread>

using namespace k746host;

namespace
{
// The editor reacts to size changes through the message loop, so every check runs this first for a
// fixed time.
void runMessageLoop (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// The host's window around the plug-in's view, as a DAW puts it on screen.
struct HostWindow
{
    // The window is placed at the origin as a temporary desktop window. The destructor takes it
    // off the desktop again, so the window's scope must end before the editor it refers to is
    // destroyed.
    explicit HostWindow (juce::AudioProcessorEditor& view) : editor (view)
    {
        editor.setTopLeftPosition (0, 0);
        editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor.setVisible (true);
    }
    ~HostWindow() { editor.removeFromDesktop(); }
    juce::AudioProcessorEditor& editor;
};
} // namespace

class EditorHostTest : public HostTest
{
};

TEST_F (EditorHostTest, OpensAtItsDefaultSizeAndResizesAtItsAspectRatio)
{
    ASSERT_TRUE (host->instance().hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (host->instance().createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    {
        HostWindow window (*editor);
        runMessageLoop (300);
        EXPECT_EQ (editor->getWidth(), 1001);
        EXPECT_EQ (editor->getHeight(), 609);

        // The host asks for a bigger size of another shape: the view keeps its ratio and limits.
        editor->setSize (1500, 700);
        runMessageLoop (300);
        const double ratio = (double) editor->getWidth() / (double) editor->getHeight();
        EXPECT_NEAR (ratio, 1001.0 / 609.0, 0.01);
        EXPECT_GE (editor->getWidth(), 1001);
        EXPECT_GE (editor->getHeight(), 609);

        editor->setSize (500, 300); // below the minimum
        runMessageLoop (300);
        EXPECT_GE (editor->getWidth(), 1001);
        EXPECT_GE (editor->getHeight(), 609);
    }
    // The processor is told that its editor is going away before the unique_ptr deletes it.
    host->instance().editorBeingDeleted (editor.get());
    editor.reset();
}

TEST_F (EditorHostTest, OpensAndClosesRepeatedlyWhileAudioRuns)
{
    ASSERT_TRUE (host->prepare ({ 48000.0, 256, juce::AudioChannelSet::stereo() }));
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    // The same 256-sample block is processed over and over, with a 2 ms pause between blocks. Each
    // round runs the message loop for 250 + 150 + 50 = 450 ms, so the four rounds give the thread
    // about 1.8 s, well above the 10 blocks checked at the end.
    std::thread audio ([&]
    {
        auto block = testSignal (2, 256, 48000.0);
        while (running)
        {
            host->processBlock (block);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    for (int round = 0; round < 4; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (host->instance().createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        {
            HostWindow window (*editor);
            runMessageLoop (250);
            // Automation from the host while the view is open.
            host->setValue ("tb_k746_k742regen_sldr", (float) round);
            host->setValue ("tb_k746_k742power_btn", (float) (round % 2));
            runMessageLoop (150);
        }
        host->instance().editorBeingDeleted (editor.get());
        editor.reset();
        runMessageLoop (50);
    }

    // The thread is stopped and joined before the test returns, because its lambda uses the
    // fixture's host by reference.
    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 10);
}
