#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "tests/unit/TestSupport.h"

// The whole-processor benchmarks build real processor instances: they need JUCE's message
// manager, and a documents root of their own so the preset store never touches a user's folder.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    k746test::TempDocumentsRoot documentsRoot;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
