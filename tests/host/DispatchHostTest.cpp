// Parameters set through the VST3 interfaces, checked on the audio the host gets back: delay
// times from tempo and note values, the reverb's pre-delay, the output ducker, the latency the
// host reads, and a saved state that a new instance takes over in full.
#include <gtest/gtest.h>

#include "ExpectedParameters.h"
#include "HostAudio.h"
#include "HostTest.h"

#include <array>
#include <cmath>

using namespace k746host;

namespace
{
constexpr double rate = 48000.0;

// The processor's and each module's oversampler add the same whole-sample latency.
constexpr int oversamplerLatency = 49;

double toMilliseconds (int samples)
{
    return 1000.0 * samples / rate;
}
} // namespace

TEST_F (HostTest, FirstEchoArrivesOneBeatOfTheClockOrHostTempoLater)
{
    ASSERT_TRUE (host->prepare ({ rate, 512, juce::AudioChannelSet::stereo() }));

    // One clean echo of the delay module alone: no regeneration, noise, modulation or texture.
    apply (*host, { { ids::reverbPower, 0.0f }, { ids::delayPower, 1.0f }, { ids::delayMix, 100.0f },
                    { ids::regen, 0.0f }, { ids::noiseSwitch, 0.0f }, { ids::modDepth, 0.0f },
                    { ids::texture, 0.0f }, { ids::mix, 100.0f }, { ids::clockRate, 120.0f } });

    struct Case
    {
        const char* name;
        float subDivision; // index into the note values, 2 = "1/4"
        float rhythm;      // 1 = "Dotted", 2 = "Triplet"
        float lockToHost;
        std::optional<double> hostTempo;
        double expectedMs; // one beat of the clock, times the note value and the rhythm
    };
    const Case cases[] {
        { "120 BPM 1/4", 2.0f, 0.0f, 0.0f, std::nullopt, 500.0 },
        { "120 BPM 1/4 dotted", 2.0f, 1.0f, 0.0f, std::nullopt, 750.0 },
        { "120 BPM 1/4 triplet", 2.0f, 2.0f, 0.0f, std::nullopt, 1000.0 / 3.0 },
        { "120 BPM 1/8", 3.0f, 0.0f, 0.0f, std::nullopt, 250.0 },
        { "host at 100 BPM, unlocked", 2.0f, 0.0f, 0.0f, 100.0, 500.0 },
        { "locked to host at 100 BPM", 2.0f, 0.0f, 1.0f, 100.0, 600.0 },
        { "locked to host at 100 BPM dotted", 2.0f, 1.0f, 1.0f, 100.0, 900.0 },
        { "locked to host at 150 BPM 1/2", 1.0f, 0.0f, 1.0f, 150.0, 800.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        host->setHostTempo (c.hostTempo);
        apply (*host, { { ids::delaySubDivision, c.subDivision }, { ids::delayRhythm, c.rhythm },
                        { ids::delayLockToHost, c.lockToHost } });
        // The clock glides to a new delay time.
        runSilence (*host, 3.0);

        const auto output = host->process (impulse (2, (int) (1.2 * rate), 0, 0.5f), 512);
        ASSERT_TRUE (allFinite (output));
        for (int ch = 0; ch < 2; ++ch)
        {
            // The bucket-brigade line band-limits the echo: its envelope peaks a little after
            // the delay time (the offset line adds one sample).
            const double peakMs = toMilliseconds (peakIndex (output, ch));
            EXPECT_GE (peakMs, c.expectedMs) << "channel " << ch;
            EXPECT_LE (peakMs, c.expectedMs + 2.0) << "channel " << ch;
            // Nothing comes out before the echo.
            const float peak = std::abs (output.getSample (ch, peakIndex (output, ch)));
            EXPECT_GT (peak, 0.01f);
            EXPECT_GE (toMilliseconds (firstIndexAbove (output, ch, 0.01f * peak)), c.expectedMs) << "channel " << ch;
        }
    }
}

TEST_F (HostTest, PreDelayMovesTheReverbOnsetByItsValue)
{
    ASSERT_TRUE (host->prepare ({ rate, 512, juce::AudioChannelSet::stereo() }));
    // A short tail, so each measurement starts from silence.
    apply (*host, { { ids::delayPower, 0.0f }, { ids::reverbPower, 1.0f }, { ids::reverbMix, 100.0f },
                    { ids::mix, 100.0f }, { ids::decay, 0.0f } });

    const auto onsetWith = [this] (float preDelayMs)
    {
        host->setValue (ids::preDelay, preDelayMs);
        // The pre-delay line glides to its new length; the tail of the last impulse dies.
        runSilence (*host, 2.0);
        const auto output = host->process (impulse (2, (int) (0.5 * rate), 0, 0.5f), 512);
        EXPECT_TRUE (allFinite (output));
        std::array<int, 2> onsets {};
        for (int ch = 0; ch < 2; ++ch)
        {
            const float peak = std::abs (output.getSample (ch, peakIndex (output, ch)));
            EXPECT_GT (peak, 1.0e-3f);
            onsets[(size_t) ch] = firstIndexAbove (output, ch, 1.0e-3f * peak);
        }
        return onsets;
    };

    const auto withoutPreDelay = onsetWith (0.0f);
    const auto with200Ms = onsetWith (200.0f);
    const auto with35Ms = onsetWith (35.0f);
    for (size_t ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE ("channel " + juce::String ((int) ch));
        EXPECT_EQ (with200Ms[ch] - withoutPreDelay[ch], (int) (0.2 * rate));
        EXPECT_EQ (with35Ms[ch] - withoutPreDelay[ch], (int) (0.035 * rate));
    }
}

TEST_F (HostTest, OutputDuckerLowersASteadySignalByWhatThresholdAndRatioGive)
{
    ASSERT_TRUE (host->prepare ({ rate, 512, juce::AudioChannelSet::stereo() }));
    applyTransparentSettings (*host);
    // Ducking at the output, keyed by the dry input; a release as slow as the fixed 70 ms attack
    // lets the detector settle on the key's mean square.
    apply (*host, { { ids::duckingPosition, 3.0f }, { ids::duckingRelease, 70.0f } });

    constexpr float amplitude = 0.5f;
    const double keyLevelDb = 20.0 * std::log10 (amplitude / std::sqrt (2.0)); // -9.03 dB RMS
    const auto input = sine (2, (int) rate, rate, 1000.0, amplitude);
    const int settled = (int) (0.5 * rate);

    const auto outputLevel = [&] (float mode, float threshold, float ratio)
    {
        apply (*host, { { ids::duckingMode, mode }, { ids::duckingThreshold, threshold }, { ids::duckingRatio, ratio } });
        const auto output = host->process (input, 512);
        return std::array<double, 2> { rmsDecibels (output, 0, settled, output.getNumSamples()),
                                       rmsDecibels (output, 1, settled, output.getNumSamples()) };
    };

    struct Case
    {
        float threshold;
        float ratio;
    };
    // Each far enough above the threshold to sit on the straight part beyond the 2 dB knee.
    const Case cases[] { { -30.0f, 4.0f }, { -20.0f, 2.0f }, { -15.0f, 20.0f }, { -40.0f, 1.5f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("threshold " + juce::String (c.threshold) + " dB, ratio " + juce::String (c.ratio));
        const auto off = outputLevel (0.0f, c.threshold, c.ratio);
        const auto ducked = outputLevel (1.0f, c.threshold, c.ratio);
        const double expectedReduction = (keyLevelDb - c.threshold) * (1.0 - 1.0 / c.ratio);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (off[ch], keyLevelDb, 0.01) << "channel " << ch;
            EXPECT_NEAR (off[ch] - ducked[ch], expectedReduction, 0.1) << "channel " << ch;
        }
    }
}

TEST_F (HostTest, ReportedLatencyCountsTheOversamplersInUse)
{
    ASSERT_TRUE (host->prepare ({ rate, 512, juce::AudioChannelSet::stereo() }));

    struct Case
    {
        float oversampling;
        float parallel;
        float delayPower;
        float reverbPower;
        int expected;
    };
    constexpr int L = oversamplerLatency;
    const Case cases[] {
        // Off: nothing is oversampled, whatever runs.
        { 0.0f, 0.0f, 1.0f, 1.0f, 0 },
        { 0.0f, 1.0f, 1.0f, 0.0f, 0 },
        // Series: the processor's oversampler and each powered module's.
        { 1.0f, 0.0f, 0.0f, 0.0f, L },
        { 1.0f, 0.0f, 1.0f, 0.0f, 2 * L },
        { 1.0f, 0.0f, 0.0f, 1.0f, 2 * L },
        { 1.0f, 0.0f, 1.0f, 1.0f, 3 * L },
        // Parallel: the two module copies run side by side and are aligned with each other.
        { 1.0f, 1.0f, 1.0f, 1.0f, 2 * L },
        { 1.0f, 1.0f, 0.0f, 1.0f, 2 * L },
        { 1.0f, 1.0f, 0.0f, 0.0f, L },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("OS ") + (c.oversampling != 0.0f ? "on" : "off") + (c.parallel != 0.0f ? ", parallel" : ", series")
                      + ", BBD " + (c.delayPower != 0.0f ? "on" : "off") + ", REV " + (c.reverbPower != 0.0f ? "on" : "off"));
        apply (*host, { { ids::oversampling, c.oversampling }, { ids::parallel, c.parallel },
                        { ids::delayPower, c.delayPower }, { ids::reverbPower, c.reverbPower } });
        runSilence (*host, 0.01);
        EXPECT_EQ (host->waitForLatency (c.expected), c.expected);
    }
}

TEST_F (HostTest, SavedStateGivesANewInstanceEveryParameterValue)
{
    ASSERT_TRUE (host->prepare ({ rate, 512, juce::AudioChannelSet::stereo() }));

    // Every parameter away from its default: switches flipped, every other one at a point of its
    // range that is neither end nor the default.
    std::vector<std::pair<const ExpectedParameter*, float>> settings;
    for (const auto& p : expectedParameters())
    {
        float value;
        if (p.minimum == 0.0f && p.maximum == 1.0f && p.interval == 1.0f)
            value = p.hostDefault != 0.0f ? 0.0f : 1.0f;
        else
        {
            value = p.toPlain (0.37f);
            if (std::abs (value - p.hostDefault) < p.interval)
                value = p.toPlain (0.71f);
        }
        ASSERT_GT (std::abs (value - p.hostDefault), 0.5f * p.interval) << p.id;
        settings.emplace_back (&p, value);
        host->setValue (p.id, value);
    }
    runSilence (*host, 0.05);
    const auto saved = host->saveState();
    host.reset();

    juce::String error;
    auto reopened = HostedPlugin::load (error);
    ASSERT_NE (reopened, nullptr) << error;
    reopened->restoreState (saved);

    for (const auto& [p, value] : settings)
        EXPECT_NEAR (reopened->value (p->id), value, 0.5f * p->interval) << p->id;

    // The restored switches drive the new instance's audio path: oversampling on, both modules
    // off, so only the processor's own oversampler counts.
    ASSERT_TRUE (reopened->prepare ({ rate, 512, juce::AudioChannelSet::stereo() }));
    runSilence (*reopened, 0.01);
    EXPECT_EQ (reopened->waitForLatency (oversamplerLatency), oversamplerLatency);
}
