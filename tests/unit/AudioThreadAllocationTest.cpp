// The audio thread never allocates, locks or prints: counted with this binary's replaced allocation
// functions and mutex (AllocationCounter.h), on a thread of its own as a host's audio callback
// runs, from the first block after prepareToPlay on.
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <functional>
#include <thread>

using k746alloc::ScopedTally;
using k746alloc::Tally;
using k746test::ProcessorFixture;

namespace
{
// What a stretch of audio-thread work did besides its job.
struct AudioThreadRun : Tally
{
    std::string printed; // everything written to standard error meanwhile
};

// Runs the work on a fresh thread and returns what that thread allocated and locked meanwhile,
// and what was printed. A fresh thread is not the message thread, which some code paths check.
AudioThreadRun countOnAudioThread (const std::function<void()>& work)
{
    AudioThreadRun run;
    ::testing::internal::CaptureStderr();
    std::thread audio ([&]
    {
        ScopedTally counting;
        work();
        static_cast<Tally&> (run) = counting.get();
    });
    audio.join();
    run.printed = ::testing::internal::GetCapturedStderr();
    return run;
}

std::string describe (const Tally& t)
{
    return std::to_string (t.allocations) + " allocations (" + std::to_string (t.bytes) + " bytes), "
           + std::to_string (t.deallocations) + " frees, " + std::to_string (t.locks) + " locks";
}

// Locks are counted only where the build lets the counter own the mutex functions.
void expectNoAllocationOrLock (const AudioThreadRun& t, const std::string& what)
{
    EXPECT_EQ (t.allocations, 0u) << what << ": " << describe (t);
    EXPECT_EQ (t.deallocations, 0u) << what << ": " << describe (t);
    if (k746alloc::countsMallocAndLocks())
        EXPECT_EQ (t.locks, 0u) << what << ": " << describe (t);
    EXPECT_EQ (t.printed, "") << what << " printed";
}

// A host play head whose tempo changes whenever asked, so every block re-applies a locked clock.
struct DriftingPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        bpm = bpm >= 180.0 ? 60.0 : bpm + 7.5;
        info.setBpm (bpm);
        info.setIsPlaying (true);
        return info;
    }
    mutable double bpm = 60.0;
};

// Blocks of noise in sizes a host may use, all within the prepared maximum of 512, including a
// block of no samples.
class BlockFeeder
{
public:
    BlockFeeder (int channels) : buffer (channels, 512)
    {
        juce::Random random (746);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.8f * (2.0f * random.nextFloat() - 1.0f));
    }

    // Touches nothing but the processor: views of a buffer made before counting starts.
    void run (PluginProcessor& processor, int size)
    {
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, size);
        processor.processBlock (view, midi);
    }

    void runSizes (PluginProcessor& processor)
    {
        for (int size : { 512, 1, 17, 64, 0, 333, 512, 2, 512 })
            run (processor, size);
    }

private:
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

struct Setting
{
    const juce::String& id;
    float value;
};

// Everything engaged: noise, modulation, ping-pong, the ducker, saturation in every stage.
std::vector<Setting> everythingEngaged()
{
    return { { ParamIds::bbdPower, 1.0f },     { ParamIds::revPower, 1.0f },     { ParamIds::noiseSwitch, 1.0f },
             { ParamIds::noiseLevel, -20.0f }, { ParamIds::modDepth, 5.0f },     { ParamIds::modRate, 3.0f },
             { ParamIds::pingPongType, 2.0f }, { ParamIds::offsetLeft, 10.0f },  { ParamIds::offsetRight, 5.0f },
             { ParamIds::regen, 6.0f },        { ParamIds::bbdSat, 5.0f },       { ParamIds::revSat, 5.0f },
             { ParamIds::wetSat, 5.0f },       { ParamIds::duckingMode, 1.0f },  { ParamIds::duckingPos, 2.0f },
             { ParamIds::duckingThreshold, -30.0f }, { ParamIds::preDelay, 120.0f }, { ParamIds::plateSize, 2.0f },
             { ParamIds::decay, 6.0f },        { ParamIds::mixType, 3.0f },      { ParamIds::mix, 50.0f } };
}

struct Routing
{
    const char* name;
    float parallel, order, delayOn, reverbOn;
};

const Routing routings[] = {
    { "series BBD>REV", 0.0f, 0.0f, 1.0f, 1.0f },   { "series REV>BBD", 0.0f, 1.0f, 1.0f, 1.0f },
    { "parallel", 1.0f, 0.0f, 1.0f, 1.0f },         { "parallel, delay only", 1.0f, 0.0f, 1.0f, 0.0f },
    { "parallel, reverb only", 1.0f, 0.0f, 0.0f, 1.0f }, { "series, delay only", 0.0f, 0.0f, 1.0f, 0.0f },
    { "series, reverb only", 0.0f, 1.0f, 0.0f, 1.0f }, { "modules off", 0.0f, 0.0f, 0.0f, 0.0f },
};
} // namespace

// The counters themselves: each of these must show, or a zero below would prove nothing.
void* volatile sink = nullptr;

TEST (AudioThreadRules, CountersSeeAllocationsLocksTimerStartsAndPrints)
{
    struct Probe : juce::MultiTimer
    {
        void timerCallback (int) override {}
        ~Probe() override { stopTimer (1); }
    } probe;
    probe.startTimer (1, 1000); // created here, so a restart below allocates nothing

    juce::CriticalSection section;
    juce::AudioBuffer<double> buffer (2, 16);

    struct Case
    {
        const char* what;
        std::function<void()> action;
        bool allocates, locks;
    };
    const Case cases[] = {
        { "operator new", [] { sink = new int (7); delete static_cast<int*> (sink); }, true, false },
        { "vector growth", [] { std::vector<double> v; v.resize (1000); }, true, false },
        { "audio buffer growth", [&] { buffer.setSize (2, 4096); }, true, false },
        { "critical section", [&] { const juce::ScopedLock lock (section); }, false, true },
        { "timer restart", [&] { probe.startTimer (1, 500); }, false, true },
        { "timer stop", [&] { probe.stopTimer (1); }, false, true },
    };

    for (const auto& c : cases)
    {
        const bool needsMallocCounting = c.locks || juce::String (c.what) == "audio buffer growth";
        if (needsMallocCounting && ! k746alloc::countsMallocAndLocks())
            continue;
        const auto t = countOnAudioThread (c.action);
        EXPECT_EQ (t.allocations > 0, c.allocates) << c.what << ": " << describe (t);
        EXPECT_EQ (t.locks > 0, c.locks) << c.what << ": " << describe (t);
    }

    EXPECT_EQ (countOnAudioThread ([] { std::fputs ("warning\n", stderr); }).printed, "warning\n");
}

TEST (AudioThreadRules, NoAllocationOrLockInAnyRoutingFromTheFirstBlockAfterPrepare)
{
    for (bool mono : { false, true })
        for (float oversampling : { 0.0f, 1.0f })
            for (const auto& routing : routings)
            {
                const auto what = std::string (routing.name) + (oversampling != 0.0f ? ", oversampled" : "")
                                  + (mono ? ", mono" : ", stereo");
                ProcessorFixture f (mono);
                for (const auto& s : everythingEngaged())
                    f.set (s.id, s.value);
                f.set (ParamIds::processingType, routing.parallel);
                f.set (ParamIds::moduleOrder, routing.order);
                f.set (ParamIds::bbdPower, routing.delayOn);
                f.set (ParamIds::revPower, routing.reverbOn);
                f.set (ParamIds::oversampling, oversampling);
                f.prepare (48000.0, 512);

                BlockFeeder feeder (mono ? 1 : 2);
                expectNoAllocationOrLock (countOnAudioThread ([&] { feeder.runSizes (*f); }), what);
            }
}

TEST (AudioThreadRules, NoAllocationOrLockForEveryDuckerModeAndPosition)
{
    ProcessorFixture f;
    for (const auto& s : everythingEngaged())
        f.set (s.id, s.value);
    f.prepare (44100.0, 512);
    BlockFeeder feeder (2);

    // Mode and position move on the audio thread, as host automation delivers them.
    for (float oversampling : { 0.0f, 1.0f })
        for (float mode : { 0.0f, 1.0f, 2.0f, 3.0f })
            for (float position : { 0.0f, 1.0f, 2.0f, 3.0f })
            {
                const auto t = countOnAudioThread ([&]
                {
                    f->parameterChanged (ParamIds::oversampling, oversampling);
                    f->parameterChanged (ParamIds::duckingMode, mode);
                    f->parameterChanged (ParamIds::duckingPos, position);
                    feeder.runSizes (*f);
                });
                expectNoAllocationOrLock (t, "ducker mode " + std::to_string ((int) mode) + ", position "
                                                 + std::to_string ((int) position)
                                                 + (oversampling != 0.0f ? ", oversampled" : ""));
            }
}

TEST (AudioThreadRules, NoAllocationOrLockWhenEveryParameterMovesOnTheAudioThread)
{
    // Also at the highest rate the plug-in takes, where every plate size must fit its lines.
    for (const double rate : { 96000.0, 384000.0 })
        for (bool mono : { false, true })
        {
            ProcessorFixture f (mono);
            for (const auto& s : everythingEngaged())
                f.set (s.id, s.value);
            f.prepare (rate, 512);
            BlockFeeder feeder (mono ? 1 : 2);

            // Low end, high end and random points of every parameter's range, one parameter at a
            // time with a block between, then all of them at once, as a host's automation does.
            juce::Random random (99);
            const auto plain = [&] (const juce::String& id, float normalised)
            {
                return f->parameterTree.getParameterRange (id).convertFrom0to1 (normalised);
            };

            const auto t = countOnAudioThread ([&]
            {
                for (int pass = 0; pass < 4; ++pass)
                {
                    for (const auto& id : f->parameterIds)
                    {
                        const float normalised = pass == 0 ? 0.0f : pass == 1 ? 1.0f : random.nextFloat();
                        f->parameterChanged (id, plain (id, normalised));
                        feeder.run (*f, 64);
                    }
                    for (const auto& id : f->parameterIds)
                        f->parameterChanged (id, plain (id, random.nextFloat()));
                    feeder.runSizes (*f);
                }
            });
            expectNoAllocationOrLock (t, std::string (mono ? "mono, " : "stereo, ") + std::to_string ((int) rate) + " Hz");
        }
}

// Through the parameter objects, as JUCE's plug-in wrappers deliver host automation. JUCE's
// parameter notification takes its own listener lock, so only allocations are checked here.
TEST (AudioThreadRules, NoAllocationWhenTheHostAutomatesThroughTheParameterObjects)
{
    ProcessorFixture f;
    for (const auto& s : everythingEngaged())
        f.set (s.id, s.value);
    f.prepare (48000.0, 256);
    BlockFeeder feeder (2);
    juce::Random random (7);

    const auto t = countOnAudioThread ([&]
    {
        for (int pass = 0; pass < 6; ++pass)
        {
            for (auto* parameter : f->getParameters())
                parameter->setValueNotifyingHost (pass == 0 ? 0.0f : pass == 1 ? 1.0f : random.nextFloat());
            feeder.runSizes (*f);
        }
    });
    EXPECT_EQ (t.allocations, 0u) << describe (t);
}

// "Reset" flushes both modules; the timed steps of the flush run on the message thread, so
// pressing it on the audio thread must not start a timer (which would lock the timer thread's
// list, and so show as a lock) or allocate.
TEST (AudioThreadRules, ResetOnTheAudioThreadStartsNoTimerAndAllocatesNothing)
{
    ProcessorFixture f;
    for (const auto& s : everythingEngaged())
        f.set (s.id, s.value);
    f.prepare (48000.0, 512);
    BlockFeeder feeder (2);

    const auto t = countOnAudioThread ([&]
    {
        for (int press = 0; press < 8; ++press)
        {
            f->parameterChanged (ParamIds::reset, 1.0f);
            feeder.runSizes (*f);
            f->parameterChanged (ParamIds::reset, 0.0f);
            feeder.runSizes (*f);
            f->parameterChanged (ParamIds::bypass, (float) (press & 1));
            feeder.runSizes (*f);
        }
    });
    expectNoAllocationOrLock (t, "reset and bypass");
}

// A host tempo that changes every block re-applies the locked delay clock from the audio thread.
TEST (AudioThreadRules, NoAllocationOrLockWhenTheHostTempoChangesEveryBlock)
{
    ProcessorFixture f;
    for (const auto& s : everythingEngaged())
        f.set (s.id, s.value);
    f.set (ParamIds::bbdLockToDaw, 1.0f);
    f.set (ParamIds::revLockToDaw, 1.0f);
    f.prepare (48000.0, 512);
    DriftingPlayHead playHead;
    f->setPlayHead (&playHead);
    BlockFeeder feeder (2);

    expectNoAllocationOrLock (countOnAudioThread ([&] { for (int i = 0; i < 4; ++i) feeder.runSizes (*f); }), "tempo changes");
    f->setPlayHead (nullptr);
}

// A host may send a block longer than it prepared for; it must not cost an allocation either.
TEST (AudioThreadRules, NoAllocationOrLockForABlockLongerThanPrepared)
{
    ProcessorFixture f;
    for (const auto& s : everythingEngaged())
        f.set (s.id, s.value);
    f.set (ParamIds::oversampling, 1.0f);
    f.prepare (48000.0, 100);

    juce::AudioBuffer<float> longBlock (2, 1000);
    longBlock.clear();
    longBlock.setSample (0, 0, 1.0f);
    juce::MidiBuffer midi;
    expectNoAllocationOrLock (countOnAudioThread ([&] { f->processBlock (longBlock, midi); }), "1000 samples prepared for 100");
}
