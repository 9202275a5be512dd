// The processor under stress from inside: the A/B switch (which no host can reach), state
// restores and "Reset" between blocks, and the same from the message thread while another
// thread processes blocks. Every output sample must stay finite and below +24 dBFS.
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"

#include <atomic>
#include <thread>

using k746test::ProcessorFixture;

namespace
{
constexpr float outputCeiling = 15.848932f; // +24 dBFS

enum class Signal { noise, square, dc, silence };

// Fills a block with one of the stress signals; the square runs at 100 Hz across blocks.
class SignalSource
{
public:
    explicit SignalSource (juce::int64 seed) : random (seed) {}

    void fill (juce::AudioBuffer<float>& block, Signal signal, double rate)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const float square = phase < 0.5 ? 1.0f : -1.0f;
            phase += 100.0 / rate;
            phase -= std::floor (phase);
            for (int c = 0; c < block.getNumChannels(); ++c)
            {
                float v = 0.0f;
                switch (signal)
                {
                    case Signal::noise: v = 2.0f * random.nextFloat() - 1.0f; break;
                    case Signal::square: v = square; break;
                    case Signal::dc: v = 1.0f; break;
                    case Signal::silence: v = 0.0f; break;
                }
                block.setSample (c, i, v);
            }
        }
    }

    juce::Random random;

private:
    double phase = 0.0;
};

// Empty when every sample is finite and below the ceiling, else where the first one is not.
std::string firstBadSample (const juce::AudioBuffer<float>& block)
{
    for (int c = 0; c < block.getNumChannels(); ++c)
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const float v = block.getSample (c, i);
            if (! std::isfinite (v) || std::abs (v) >= outputCeiling)
                return "sample " + std::to_string (v) + " at channel " + std::to_string (c) + ", index " + std::to_string (i);
        }
    return {};
}

// A host transport whose tempo moves every few blocks, so the audio thread re-applies the delay
// clock while the message thread dispatches too.
struct WanderingPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        calls = calls + 1;
        info.setBpm (90.0 + (double) ((calls / 4) % 7) * 13.0);
        return info;
    }
    mutable int calls = 0;
};

// Every parameter at a random point, at an end of its range, or left alone.
void automateEverything (PluginProcessor& processor, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
    {
        const int pick = random.nextInt (4);
        if (pick < 3)
            parameter->setValueNotifyingHost (pick == 0 ? 0.0f : pick == 1 ? 1.0f : random.nextFloat());
    }
}
} // namespace

TEST (ProcessorStress, AbSwitchStateRestoreAndResetBetweenBlocksStayFiniteAndBounded)
{
    for (bool mono : { false, true })
    {
        SCOPED_TRACE (mono ? "mono" : "stereo");
        ProcessorFixture f (mono);
        const double rate = mono ? 96000.0 : 44100.0;
        f.prepare (rate, 1024);
        SignalSource source (mono ? 11 : 12);
        auto& random = source.random;

        std::vector<juce::MemoryBlock> saved;
        juce::AudioBuffer<float> block (mono ? 1 : 2, 1024);
        juce::MidiBuffer midi;

        for (int step = 0; step < 400; ++step)
        {
            switch (random.nextInt (7))
            {
                case 0: automateEverything (*f, random); break;
                case 1: f->switchAbSlot (random.nextInt (2)); break;
                case 2: f->copyToOtherAbSlot(); break;
                case 3:
                    saved.emplace_back();
                    f->getStateInformation (saved.back());
                    break;
                case 4:
                    if (! saved.empty())
                    {
                        const auto& state = saved[(size_t) random.nextInt ((int) saved.size())];
                        f->setStateInformation (state.getData(), (int) state.getSize());
                    }
                    break;
                case 5: f.set (ParamIds::reset, random.nextBool() ? 1.0f : 0.0f); break;
                default: break;
            }

            const int size = 1 + random.nextInt (1024);
            block.setSize (block.getNumChannels(), size, false, false, true);
            source.fill (block, (Signal) random.nextInt (4), rate);
            f->processBlock (block, midi);
            const auto bad = firstBadSample (block);
            ASSERT_TRUE (bad.empty()) << "step " << step << ": " << bad;
        }
    }
}

// The message thread changes parameters, restores states, switches A/B slots, presses "Reset",
// switches controls off and on, reads the meters and runs its timers, while a second thread
// processes blocks under a moving host tempo: the shape of a host in playback with the editor open. Run under ThreadSanitizer to find races; in every build the output stays bounded.
TEST (ProcessorStress, MessageThreadChangesWhileAnotherThreadProcesses)
{
    ProcessorFixture f;
    const double rate = 48000.0;
    WanderingPlayHead playHead;
    f->setPlayHead (&playHead);
    f.prepare (rate, 512);

    std::vector<juce::MemoryBlock> saved (3);
    for (auto& state : saved)
    {
        juce::Random r ((juce::int64) (&state - saved.data()) + 5);
        automateEverything (*f, r);
        f->getStateInformation (state);
    }

    std::atomic<bool> stop { false };
    std::atomic<int> blocksDone { 0 };
    std::atomic<bool> failed { false };
    std::string failure; // written by the audio thread only, read after it has ended

    std::thread audio ([&]
    {
        SignalSource source (21);
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        while (! stop.load() && ! failed.load())
        {
            const int size = 1 + source.random.nextInt (512);
            block.setSize (2, size, false, false, true);
            source.fill (block, (Signal) source.random.nextInt (4), rate);
            f->processBlock (block, midi);
            failure = firstBadSample (block);
            failed = ! failure.empty();
            ++blocksDone;
        }
    });

    const juce::String switchable[] = { ParamIds::offsetLeft, ParamIds::texture, ParamIds::bbdLpf, ParamIds::preDelay,
                                        ParamIds::damping, ParamIds::revBandwidth, ParamIds::wetSat };
    juce::Random random (22);
    double readings = 0.0;
    for (int step = 0; step < 300 && ! failed.load(); ++step)
    {
        // What an open editor reads on every repaint.
        readings += f->getDuckerGainReduction() + f->getFastMeterLevel (0) + f->getFastMeterLevel (1)
                    + f->getPeakMeterLevel (0) + f->getPeakMeterLevel (1) + f->getClipGainReduction()
                    + f->effectiveClockRate.load() + f->effectivePreDelay.load() + f->getLatencySamples();

        switch (random.nextInt (8))
        {
            case 6: f->setParameterEnabled (switchable[random.nextInt ((int) std::size (switchable))], random.nextInt (2)); break;
            case 7:
                f.set (ParamIds::bbdLockToDaw, random.nextBool() ? 1.0f : 0.0f);
                f.set (ParamIds::revLockToDaw, random.nextBool() ? 1.0f : 0.0f);
                break;
            case 0:
            case 1: automateEverything (*f, random); break;
            case 2:
            {
                const auto& state = saved[(size_t) random.nextInt ((int) saved.size())];
                f->setStateInformation (state.getData(), (int) state.getSize());
                break;
            }
            case 3: f->switchAbSlot (random.nextInt (2)); break;
            case 4: f.set (ParamIds::reset, random.nextBool() ? 1.0f : 0.0f); break;
            default:
            {
                juce::MemoryBlock state;
                f->getStateInformation (state);
                break;
            }
        }
        // Timers fire here: meter falls, the modules' timed flush steps, latency reports.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // Let the audio thread catch up so both sides overlapped for a while.
    while (blocksDone.load() < 200 && ! failed.load())
        std::this_thread::yield();
    stop = true;
    audio.join();
    f->setPlayHead (nullptr);
    EXPECT_TRUE (failure.empty()) << failure;
    EXPECT_GE (blocksDone.load(), 200);
    EXPECT_TRUE (std::isfinite (readings));
}
