// Bounded, seeded stress through the VST3 interfaces: every parameter automated at its range
// ends and at random values, jumping every block, over every rate, block size and layout a host
// may choose, with re-preparation, state restores and "Reset" in the middle of processing. Every
// output sample must stay finite and below +24 dBFS.
#include <gtest/gtest.h>

#include "HostTest.h"
#include "StressRun.h"

using namespace k746host;

namespace
{
using Set = juce::AudioChannelSet;

constexpr StressSignal allSignals[] = { StressSignal::noise, StressSignal::silence, StressSignal::square,
                                        StressSignal::dc };
constexpr Automation movingAutomations[] = { Automation::ends, Automation::corners, Automation::random,
                                             Automation::mixed };

// Block counts that give each block size a few thousand samples or more at least, and the short
// blocks enough blocks for every parameter to jump hundreds of times.
int blocksFor (int blockSize)
{
    switch (blockSize)
    {
        case 1: return 384;
        case 2: return 192;
        case 17: return 64;
        case 64: return 32;
        case 512: return 16;
        default: return 8;
    }
}

struct RateAndLayout
{
    double rate;
    bool mono;
};

std::string caseName (const ::testing::TestParamInfo<RateAndLayout>& info)
{
    return std::to_string ((int) info.param.rate) + "Hz" + (info.param.mono ? "Mono" : "Stereo");
}

std::vector<RateAndLayout> everyRateAndLayout()
{
    std::vector<RateAndLayout> cases;
    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (bool mono : { false, true })
            cases.push_back ({ rate, mono });
    return cases;
}
} // namespace

// One case per rate and layout, so that ctest runs them side by side.
class RateStress : public HostTest,
                   public ::testing::WithParamInterface<RateAndLayout>
{
};

TEST_P (RateStress, EveryBlockSizeSignalAndAutomationStaysFiniteAndBounded)
{
    const auto [rate, mono] = GetParam();
    StressRun run (*host, 0x746000 + (juce::int64) rate + (mono ? 1 : 0));
    constexpr int randomSizes = 0;
    const int blockSizes[] = { 1, 2, 17, 64, 512, 4096, randomSizes };
    const auto layout = mono ? Set::mono() : Set::stereo();
    ASSERT_TRUE (run.prepare (rate, 4096, layout)) << layout.getDescription();

    size_t nextAutomation = 0;
    for (auto signal : allSignals)
    {
        for (int size : blockSizes)
        {
            const auto automation = movingAutomations[nextAutomation++ % std::size (movingAutomations)];
            run.run (blocksFor (size), size, signal, automation);
            ASSERT_TRUE (run.passed()) << run.failureReport();
        }
        // The last settings held: whatever they left ringing must settle within bounds too.
        run.run (8, randomSizes, signal, Automation::hold);
        ASSERT_TRUE (run.passed()) << run.failureReport();
    }
    EXPECT_GT (run.samplesChecked(), 0);
}

INSTANTIATE_TEST_SUITE_P (RatesAndLayouts, RateStress, ::testing::ValuesIn (everyRateAndLayout()), caseName);

TEST_F (HostTest, StressPrepareReleaseAndPrepareAgainAtAnotherRateMidRun)
{
    struct Step
    {
        double rate;
        int maximumBlockSize;
        Set layout;
    };
    const Step steps[] = {
        { 44100.0, 512, Set::stereo() },  { 192000.0, 4096, Set::mono() }, { 22050.0, 17, Set::stereo() },
        { 96000.0, 64, Set::mono() },     { 48000.0, 1, Set::stereo() },   { 44100.0, 2048, Set::stereo() },
        { 192000.0, 512, Set::stereo() }, { 22050.0, 4096, Set::mono() },  { 48000.0, 2, Set::mono() },
    };

    StressRun run (*host, 0x746001);
    for (int round = 0; round < 2; ++round)
    {
        for (const auto& step : steps)
        {
            SCOPED_TRACE (juce::String (step.rate) + " Hz, " + step.layout.getDescription() + ", blocks up to "
                          + juce::String (step.maximumBlockSize));
            ASSERT_TRUE (run.prepare (step.rate, step.maximumBlockSize, step.layout));
            run.run (24, 0, StressSignal::noise, Automation::mixed);
            run.run (8, 0, StressSignal::square, Automation::hold);
            run.run (8, 0, StressSignal::dc, Automation::corners);
            ASSERT_TRUE (run.passed()) << run.failureReport();
            // Every other time the host releases first; otherwise it prepares again directly.
            if (round == 0)
                run.release();
        }
    }
}

TEST_F (HostTest, StressStateRestoredAndResetPressedMidProcessing)
{
    StressRun run (*host, 0x746002);
    ASSERT_TRUE (run.prepare (48000.0, 1024, Set::stereo()));

    // States a host could have saved along the way, each after a burst of automation.
    std::vector<juce::MemoryBlock> saved;
    for (int i = 0; i < 6; ++i)
    {
        run.run (6, 0, StressSignal::noise, Automation::mixed);
        saved.push_back (run.saveState());
    }
    ASSERT_TRUE (run.passed()) << run.failureReport();

    auto& rng = run.random();
    for (int step = 0; step < 120; ++step)
    {
        const auto signal = allSignals[(size_t) rng.nextInt ((int) std::size (allSignals))];
        switch (rng.nextInt (4))
        {
            case 0: run.restoreState (saved[(size_t) rng.nextInt ((int) saved.size())]); break;
            case 1: run.pressReset (signal); break;
            case 2: run.run (2, 0, signal, movingAutomations[(size_t) rng.nextInt (4)]); break;
            default: break;
        }
        run.run (3, 0, signal, Automation::hold);
        ASSERT_TRUE (run.passed()) << "step " << step << ": " << run.failureReport();
    }
}

TEST_F (HostTest, StressDamagedStateNeverBreaksProcessing)
{
    StressRun run (*host, 0x746003);
    ASSERT_TRUE (run.prepare (44100.0, 512, Set::stereo()));
    run.run (8, 0, StressSignal::noise, Automation::random);
    const auto good = run.saveState();
    ASSERT_GT (good.getSize(), 16u);

    auto& rng = run.random();
    const auto goodBytes = static_cast<const juce::uint8*> (good.getData());
    for (int trial = 0; trial < 60; ++trial)
    {
        juce::MemoryBlock damaged;
        switch (trial % 4)
        {
            case 0: // cut short
                damaged.append (goodBytes, (size_t) rng.nextInt ((int) good.getSize()));
                break;
            case 1: // a few bytes flipped
            {
                damaged = good;
                auto* bytes = static_cast<juce::uint8*> (damaged.getData());
                for (int k = 0; k < 1 + rng.nextInt (8); ++k)
                    bytes[rng.nextInt ((int) damaged.getSize())] ^= (juce::uint8) (1 + rng.nextInt (255));
                break;
            }
            case 2: // noise of any length
            {
                damaged.setSize ((size_t) rng.nextInt (4096));
                auto* bytes = static_cast<juce::uint8*> (damaged.getData());
                for (size_t k = 0; k < damaged.getSize(); ++k)
                    bytes[k] = (juce::uint8) rng.nextInt (256);
                break;
            }
            default: // a good state with trailing junk
                damaged = good;
                for (int k = 0; k < 1 + rng.nextInt (64); ++k)
                    damaged.append ("\xff", 1);
                break;
        }

        run.restoreState (damaged);
        run.run (3, 0, StressSignal::square, Automation::hold);
        ASSERT_TRUE (run.passed()) << "trial " << trial << ": " << run.failureReport();
    }

    // A good state still restores afterwards.
    run.restoreState (good);
    run.run (4, 0, StressSignal::noise, Automation::hold);
    EXPECT_TRUE (run.passed()) << run.failureReport();
}
