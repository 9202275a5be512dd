// What one more instance costs a host in resident memory, prepared at the highest rate a host
// commonly runs. The delay module's long lines dominate it.
#include "HostTest.h"

#include <unistd.h>

#include <fstream>
#include <iostream>

using namespace k746host;

namespace
{
double residentMiB()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}
} // namespace

TEST_F (HostTest, AnotherInstancePreparedAt192kHzHoldsUnder200MiB)
{
    // The fixture's instance has loaded the module and the framework's shared state; the second
    // instance brings only what an instance holds. Its lines at 192 kHz held 240 MiB when the
    // offset lines kept 18 seconds and the bucket-brigade line stored doubles; now about 164 MiB.
    ASSERT_TRUE (host->prepare ({ 192000.0, 512 }));
    const double before = residentMiB();

    juce::String error;
    auto second = HostedPlugin::load (error);
    ASSERT_NE (second, nullptr) << error;
    ASSERT_TRUE (second->prepare ({ 192000.0, 512 }));
    const double grown = residentMiB() - before;

    EXPECT_LT (grown, 200.0);
    EXPECT_GT (grown, 100.0) << "the lines were not allocated at all";
    std::cout << "another instance at 192 kHz: " << grown << " MiB resident\n";
}
