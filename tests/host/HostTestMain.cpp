#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "../unit/TestSupport.h"
#include "../../tools/IgnoreXErrors.h"
#include "HeadlessProbe.h"

// The host runs on JUCE's message thread like a DAW's main thread. The plug-in it loads gets a
// documents root of its own, so no test touches a real user's preset folder.
int main (int argc, char** argv)
{
    const bool headlessProbe = argc > 1 && juce::String (argv[1]) == k746host::headlessProbeFlag;
    if (! headlessProbe)
        ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ignoreXErrors(); // editor windows on a bare Xvfb
    k746test::TempDocumentsRoot documentsRoot;
    if (headlessProbe)
        return k746host::runHeadlessEditorProbe();
    return RUN_ALL_TESTS();
}
