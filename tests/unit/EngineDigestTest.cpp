// The engine's output, bit for bit, for fixed seeded input: every change that only reschedules
// the arithmetic (cached coefficients, direct calls instead of indirect ones) must keep these
// digests. A change of the sound itself changes them on purpose; the failure prints the new one.
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"
#include "tests/support/EngineScenarios.h"

#include <cinttypes>
#include <cstring>

using k746scenario::Scenario;
using k746test::ProcessorFixture;

namespace
{
// FNV-1a over the bit patterns of the output samples.
class Digest
{
public:
    void add (float sample) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &sample, sizeof bits);
        for (int b = 0; b < 4; ++b)
        {
            value ^= (bits >> (8 * b)) & 0xffu;
            value *= 0x100000001b3ull;
        }
    }

    std::uint64_t value = 0xcbf29ce484222325ull;
};

std::string hex (std::uint64_t v)
{
    char text[24];
    std::snprintf (text, sizeof text, "0x%016" PRIx64, v);
    return text;
}

// 1.5 s of noise at -6 dB with a full-scale click every quarter second, processed in blocks of
// changing sizes while some controls move, as automation would move them.
std::uint64_t outputDigest (Scenario scenario, bool mono, double rate)
{
    ProcessorFixture f (mono);
    k746scenario::apply (*f, scenario);
    f.prepare (rate, 512);

    const int channels = mono ? 1 : 2;
    const int total = (int) (1.5 * rate);
    juce::AudioBuffer<float> signal (channels, total);
    juce::Random random (4242);
    for (int i = 0; i < total; ++i)
        for (int c = 0; c < channels; ++c)
            signal.setSample (c, i, i % (int) (rate / 4) == 0 ? 1.0f : 0.5f * (2.0f * random.nextFloat() - 1.0f));

    const int sizes[] = { 512, 17, 333, 1, 64, 480 };
    juce::MidiBuffer midi;
    Digest digest;
    int block = 0;
    for (int start = 0; start < total; ++block)
    {
        if (block == 30)
        {
            f.set (ParamIds::regen, 7.0f);
            f.set (ParamIds::bbdLpf, 4000.0f);
            f.set (ParamIds::decay, 8.0f);
            f.set (ParamIds::damping, 2500.0f);
            f.set (ParamIds::clockRate, 200.0f);
            f.set (ParamIds::mainOut, -3.0f);
        }
        if (block == 60)
        {
            f.set (ParamIds::mixType, 5.0f);
            f.set (ParamIds::mix, 80.0f);
            f.set (ParamIds::modRate, 7.0f);
            f.set (ParamIds::revBandwidth, 3.0f);
            f.set (ParamIds::wetOut, 4.0f);
        }

        const int n = juce::jmin (sizes[block % 6], total - start);
        juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), channels, start, n);
        f->processBlock (view, midi);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                digest.add (view.getSample (c, i));
        start += n;
    }
    return digest.value;
}

struct DigestCase
{
    Scenario scenario;
    bool mono;
    double rate;
    std::uint64_t expected;
};

const DigestCase cases[] = {
    { Scenario::defaults, false, 48000.0, 0x8c287c2c19b7e1aaull },
    { Scenario::everythingSeries, false, 48000.0, 0x8a605d3ca53ef61aull },
    { Scenario::everythingOversampled, false, 48000.0, 0xaf535d94fc8e431aull },
    { Scenario::everythingParallel, false, 48000.0, 0xe3561fc342df1493ull },
    { Scenario::everythingOversampled, true, 44100.0, 0xee2acc59c6fa9ce8ull },
    { Scenario::everythingParallel, false, 96000.0, 0xca760159f141d787ull },
};
} // namespace

TEST (EngineDigest, OutputIsBitIdenticalToTheStoredDigest)
{
    for (const auto& c : cases)
        EXPECT_EQ (hex (outputDigest (c.scenario, c.mono, c.rate)), hex (c.expected))
            << k746scenario::name (c.scenario) << (c.mono ? ", mono, " : ", stereo, ") << c.rate << " Hz";
}

// A digest means something only when the same input gives the same output every time.
TEST (EngineDigest, RepeatedRunsGiveTheSameDigest)
{
    EXPECT_EQ (outputDigest (Scenario::everythingOversampled, false, 48000.0),
               outputDigest (Scenario::everythingOversampled, false, 48000.0));
}
