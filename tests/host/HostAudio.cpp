/*
 * Helpers the audio tests build on: setting parameters on the hosted instance, running silence
 * through it, waiting out the startup flush, generating impulses and sines, and measuring output
 * buffers. The signal generators and measurements are plain loops over AudioBuffer and never touch
 * the plug-in. Only apply, applyTransparentSettings, runSilence and waitForStartupFlush use the
 * HostedPlugin. runSilence needs the instance prepared first, because it sizes its block from the
 * prepared block size and goes through HostedPlugin::processBlock.
 */
#include "HostAudio.h"

#include <cmath>

namespace k746host
{
// Entries are applied in list order, so a later entry for the same id overrides an earlier one.
void apply (HostedPlugin& host, Settings settings)
{
    for (const auto& [id, value] : settings)
        host.setValue (id, value);
}

void applyTransparentSettings (HostedPlugin& host)
{
    apply (host, { { ids::delayPower, 0.0f }, { ids::reverbPower, 0.0f }, { ids::wetSaturation, 0.0f } });
}

void runSilence (HostedPlugin& host, double seconds)
{
    const auto& instance = host.instance();
    const int numChannels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    const int blockSize = instance.getBlockSize();
    juce::AudioBuffer<float> block (numChannels, blockSize);
    // The block size is never shortened, so the run can exceed the requested time by up to one
    // block: 0.1 s at 48000 Hz is 4800 samples, which runs as 10 blocks of 512, or 5120 samples.
    for (auto remaining = (juce::int64) std::ceil (seconds * instance.getSampleRate()); remaining > 0; remaining -= blockSize)
    {
        // The plug-in processes in place, so the buffer is cleared on every pass; otherwise the
        // previous output would be fed back in as input.
        block.clear();
        host.processBlock (block);
    }
}

void waitForStartupFlush (const HostedPlugin& host)
{
    // The last timed step comes 1200 ms after creation; the module timers poll every 10 ms.
    constexpr double flushOverMs = 1300.0;
    // Counted from load, so a test that has already spent the time does not sleep at all; 400 ms
    // after load it sleeps 900 ms.
    const double remaining = flushOverMs - host.millisecondsSinceLoad();
    if (remaining > 0.0)
        juce::Thread::sleep ((int) std::ceil (remaining));
}

juce::AudioBuffer<float> impulse (int numChannels, int numSamples, int position, float amplitude)
{
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    // A newly constructed AudioBuffer has undefined contents, so it is cleared before the single
    // spike is written; position must lie inside numSamples.
    signal.clear();
    for (int ch = 0; ch < numChannels; ++ch)
        signal.setSample (ch, position, amplitude);
    return signal;
}

juce::AudioBuffer<float> sine (int numChannels, int numSamples, double sampleRate, double frequency, float amplitude)
{
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            signal.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
    return signal;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int delay)
{
    jassert (a.getNumChannels() == b.getNumChannels());
    float worst = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            // j is the index in b that lines up with sample i of a. With delay 3, a[3] is compared
            // to b[0] and a[0..2] to zero. Samples of b beyond a's length are never checked.
            const int j = i - delay;
            const float expected = j >= 0 && j < b.getNumSamples() ? b.getSample (ch, j) : 0.0f;
            worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - expected));
        }
    return worst;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

double energy (const juce::AudioBuffer<float>& buffer, int start, int end)
{
    double sum = 0.0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = start; i < end; ++i)
            sum += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
    return sum;
}

double rmsDecibels (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    // Ten times the log of the mean square equals 20·log10 of the RMS. A full-scale sine gives
    // about -3 dB, and an all-zero range gives negative infinity.
    return 10.0 * std::log10 (sum / (end - start));
}

int peakIndex (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    // A negative end covers the whole channel; -1 is the header's default.
    if (end < 0)
        end = buffer.getNumSamples();
    // Only a strictly larger magnitude moves best, so ties keep the earlier index; when start
    // equals end, start itself is returned.
    int best = start;
    for (int i = start; i < end; ++i)
        if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
            best = i;
    return best;
}

int firstIndexAbove (const juce::AudioBuffer<float>& buffer, int channel, float threshold)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > threshold)
            return i;
    return -1;
}

std::vector<int> indicesAbove (const juce::AudioBuffer<float>& buffer, int channel, float threshold)
{
    std::vector<int> found;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > threshold)
            found.push_back (i);
    return found;
}
} // namespace k746host
