// An export sounds as playback does: what the processor does in time (the timed steps of a module
// flush) is counted in the audio it processes, so a render far faster than real time gives the
// same sound as one made at the pace of playback, with the message thread's timers running.
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"

using k746test::ProcessorFixture;
using k746test::TimedChange;

namespace
{
// Both modules in series, echoes that repeat and a long plate, fed a short burst every half
// second: each flush mutes what rings, and what rings again after the flush's restore is its tail.
juce::AudioBuffer<float> render (double rate, int blockSize, bool atPlaybackPace, const std::vector<TimedChange>& events,
                                 double seconds)
{
    ProcessorFixture f;
    f.set (ParamIds::bbdPower, 1.0f);
    f.set (ParamIds::revPower, 1.0f);
    f.set (ParamIds::regen, 6.0f);
    f.set (ParamIds::bbdMix, 50.0f);
    f.set (ParamIds::revMix, 30.0f);
    f.set (ParamIds::decay, 9.0f);
    f.set (ParamIds::mix, 100.0f);
    f.prepare (rate, blockSize);

    const int total = (int) (seconds * rate);
    juce::AudioBuffer<float> audio (2, total);
    audio.clear();
    juce::Random random (99);
    for (int at = 0; at < total; at += (int) (0.5 * rate))
        for (int i = at; i < juce::jmin (total, at + (int) (0.01 * rate)); ++i)
            for (int ch = 0; ch < 2; ++ch)
                audio.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    const double startMs = juce::Time::getMillisecondCounterHiRes();
    k746test::processWithChanges (f, audio, rate, blockSize, events, [&] (int start, int n)
    {
        if (! atPlaybackPace)
            return;
        // The message thread runs its timers while playback waits for the next block.
        const double dueMs = startMs + 1000.0 * (start + n) / rate;
        const int waitMs = (int) (dueMs - juce::Time::getMillisecondCounterHiRes());
        if (waitMs > 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (waitMs);
    });
    return audio;
}

// The level of what rings between the bursts (each burst, and its echoes, which land on the
// following bursts, left out).
double tailLevelDb (const juce::AudioBuffer<float>& b, double rate, double fromSeconds, double toSeconds)
{
    const int from = (int) (fromSeconds * rate), to = (int) (toSeconds * rate);
    const int period = (int) (0.5 * rate), burst = (int) (0.03 * rate);
    double sum = 0.0;
    long count = 0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = from; i < to; ++i)
            if (i % period >= burst)
            {
                sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
                ++count;
            }
    return 10.0 * std::log10 (sum / (double) juce::jmax (1L, count) + 1.0e-30);
}
} // namespace

TEST (RenderSpeed, AFastRenderSoundsAsPlaybackDoesAfterResetAndBypass)
{
    using namespace ParamIds;
    const double rate = 48000.0;
    const int blockSize = 512;
    // Reset at 1.6 s, Bypass on at 3.2 s and off at 3.3 s.
    const std::vector<TimedChange> events { { 1.6, reset, 1.0f }, { 1.6, reset, 0.0f }, { 3.2, bypass, 1.0f }, { 3.3, bypass, 0.0f } };
    const double seconds = 5.0;

    const auto playback = render (rate, blockSize, true, events, seconds);
    const auto fast = render (rate, blockSize, false, events, seconds);

    // From 1.4 s after the start and after each flush to the next event: every flush has run its
    // course in both.
    struct Window
    {
        const char* after;
        double from, to;
    };
    for (const auto& w : { Window { "the start", 1.4, 1.6 }, Window { "Reset", 3.0, 3.2 }, Window { "Bypass", 4.7, 5.0 } })
    {
        SCOPED_TRACE (w.after);
        const double live = tailLevelDb (playback, rate, w.from, w.to);
        EXPECT_GT (live, -60.0);
        EXPECT_NEAR (tailLevelDb (fast, rate, w.from, w.to), live, 0.5);
    }
}
