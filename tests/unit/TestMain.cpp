#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "TestSupport.h"

// Every test process gets JUCE's message manager and a documents root of its own, so no test
// ever reads or writes a real user's preset folder.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    k746test::TempDocumentsRoot documentsRoot;
    return RUN_ALL_TESTS();
}
