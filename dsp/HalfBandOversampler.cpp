#include "dsp/HalfBandOversampler.h"

#include <algorithm>

namespace
{
// Room for this many samples beyond a window before it is copied back to the front.
constexpr size_t slideRoom = 2048;

std::vector<double> designHalfBand (float transitionWidth, float stopbandDb)
{
    // The arguments pass through single precision exactly as JUCE computes and forwards them.
    auto coefficients = juce::dsp::FilterDesign<double>::designFIRLowpassHalfBandEquirippleMethod (
        static_cast<double> (transitionWidth), static_cast<double> (stopbandDb));
    const auto* raw = coefficients->getRawCoefficients();
    return { raw, raw + coefficients->getFilterOrder() + 1 };
}
} // namespace

double* HalfBandOversampler::History::window (size_t length) noexcept
{
    if (start + length > store.size())
    {
        // Only the first length - 2 places hold history: the last one is about to receive the
        // newest sample and the one before it is an odd place, always 0.
        std::copy (store.begin() + static_cast<std::ptrdiff_t> (start),
                   store.begin() + static_cast<std::ptrdiff_t> (start + length - 2), store.begin());
        store[length - 2] = 0.0;
        start = 0;
    }
    return store.data() + start;
}

HalfBandOversampler::HalfBandOversampler (size_t channels)
    : numChannels (channels)
{
    // Maximum quality, first (and only) stage: transition widths 0.10 and 0.12 halved, stopbands
    // -90 dB up and -75 dB down.
    coefficientsUp = designHalfBand (0.10f * 0.5f, -90.0f + 10.0f * 0.0f);
    coefficientsDown = designHalfBand (0.12f * 0.5f, -75.0f + 10.0f * 0.0f);
    lengthUp = coefficientsUp.size();
    lengthDown = coefficientsDown.size();

    // The odd entries of a history stay 0 only because every window starts at an even index and
    // the newest sample goes to the last, even, index: half-band designs have odd lengths.
    jassert (lengthUp % 2 == 1 && lengthDown % 2 == 1);

    const auto orderUp = lengthUp - 1, orderDown = lengthDown - 1;
    latency = (static_cast<double> (orderUp + orderDown) * 0.5f) / 2.0;

    historyUp.resize (numChannels);
    historyDown.resize (numChannels);
    oddHistoryDown.resize (numChannels);
    oddPosition.assign (numChannels, 0);

    for (size_t c = 0; c < numChannels; ++c)
    {
        historyUp[c].store.assign (lengthUp + slideRoom, 0.0);
        historyDown[c].store.assign (lengthDown + slideRoom, 0.0);
        oddHistoryDown[c].assign (lengthDown / 2 / 2 + 1, 0.0);
    }
}

void HalfBandOversampler::initProcessing (size_t maximumNumberOfSamplesBeforeOversampling)
{
    oversampled.setSize (static_cast<int> (numChannels), static_cast<int> (maximumNumberOfSamplesBeforeOversampling * 2),
                         false, false, true);
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    oversampled.clear();

    for (size_t c = 0; c < numChannels; ++c)
    {
        std::fill (historyUp[c].store.begin(), historyUp[c].store.end(), 0.0);
        std::fill (historyDown[c].store.begin(), historyDown[c].store.end(), 0.0);
        std::fill (oddHistoryDown[c].begin(), oddHistoryDown[c].end(), 0.0);
        historyUp[c].start = 0;
        historyDown[c].start = 0;
        oddPosition[c] = 0;
    }
}

juce::dsp::AudioBlock<double> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const double>& input) noexcept
{
    jassert (input.getNumChannels() <= numChannels);
    jassert (input.getNumSamples() * 2 <= static_cast<size_t> (oversampled.getNumSamples()));

    const double* fir = coefficientsUp.data();
    const size_t N = lengthUp;
    const size_t half = N / 2;
    const size_t numSamples = input.getNumSamples();

    for (size_t channel = 0; channel < input.getNumChannels(); ++channel)
    {
        double* out = oversampled.getWritePointer (static_cast<int> (channel));
        const double* samples = input.getChannelPointer (channel);
        auto& history = historyUp[channel];

        for (size_t i = 0; i < numSamples; ++i)
        {
            double* buf = history.window (N);
            buf[N - 1] = 2 * samples[i];

            auto sum = 0.0;
            for (size_t k = 0; k < half; k += 2)
                sum += (buf[k] + buf[N - k - 1]) * fir[k];

            out[i << 1] = sum;
            out[(i << 1) + 1] = buf[half + 1] * fir[half];
            history.advance();
        }
    }

    return juce::dsp::AudioBlock<double> (oversampled).getSubBlock (0, numSamples * 2);
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<double>& output) noexcept
{
    jassert (output.getNumChannels() <= numChannels);
    jassert (output.getNumSamples() * 2 <= static_cast<size_t> (oversampled.getNumSamples()));

    const double* fir = coefficientsDown.data();
    const size_t N = lengthDown;
    const size_t half = N / 2;
    const size_t quarter = half / 2;
    const size_t numSamples = output.getNumSamples();

    for (size_t channel = 0; channel < output.getNumChannels(); ++channel)
    {
        const double* in = oversampled.getReadPointer (static_cast<int> (channel));
        double* samples = output.getChannelPointer (channel);
        auto& history = historyDown[channel];
        double* odd = oddHistoryDown[channel].data();
        size_t pos = oddPosition[channel];

        for (size_t i = 0; i < numSamples; ++i)
        {
            double* buf = history.window (N);
            buf[N - 1] = in[i << 1];

            auto sum = 0.0;
            for (size_t k = 0; k < half; k += 2)
                sum += (buf[k] + buf[N - k - 1]) * fir[k];

            sum += odd[pos] * fir[half];
            odd[pos] = in[(i << 1) + 1];

            samples[i] = sum;
            history.advance();
            pos = (pos == 0 ? quarter : pos - 1);
        }

        oddPosition[channel] = pos;
    }
}
