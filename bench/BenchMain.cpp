#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "tests/unit/TestSupport.h"
#include "tools/IgnoreXErrors.h"

// The whole-processor benchmarks build real processor instances: they need JUCE's message
// manager, and a documents root of their own so the preset store never touches a user's folder.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ignoreXErrors(); // the editor benchmarks open windows on a bare Xvfb
    k746test::TempDocumentsRoot documentsRoot;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
