#include "dsp/stages/HalfBandOversampler.h"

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

// The places of a full history of `length` (odd) samples that can hold anything but 0.
constexpr size_t compactLength (size_t length) noexcept
{
    return (length + 1) / 2;
}

// How many of those pairs of places the sum visits: the even places below the centre.
constexpr size_t sumTerms (size_t length) noexcept
{
    return (length / 2 + 1) / 2;
}

// Samples whose sums are worked out in one run; their sums live on the stack.
constexpr size_t stretch = 256;
static_assert (stretch <= slideRoom);

// Both lanes of a pair: channel 2p and, where the block has it, channel 2p + 1.
DoublePair lanes (const double* first, const double* second, size_t i) noexcept
{
    return DoublePair::of (first[i], second != nullptr ? second[i] : 0.0);
}

void storeLanes (DoublePair value, double* first, double* second, size_t i) noexcept
{
    first[i] = value.first();
    if (second != nullptr)
        second[i] = value.second();
}
} // namespace

double* HalfBandOversampler::PairHistory::window (size_t kept, size_t incoming) noexcept
{
    if (2 * (start + kept + incoming) > store.size())
    {
        std::copy (store.begin() + static_cast<std::ptrdiff_t> (2 * start),
                   store.begin() + static_cast<std::ptrdiff_t> (2 * (start + kept)), store.begin());
        start = 0;
    }
    return store.data() + 2 * start;
}

std::vector<double> HalfBandOversampler::pairedTaps (const std::vector<double>& coefficients)
{
    std::vector<double> taps;
    for (size_t j = 0; j < sumTerms (coefficients.size()); ++j)
        taps.insert (taps.end(), 4, coefficients[2 * j]);

    // The centre tap last.
    taps.insert (taps.end(), 4, coefficients[coefficients.size() / 2]);
    return taps;
}

HalfBandOversampler::HalfBandOversampler (size_t channels, symmetricsums::Kernel kernel)
    : sums (kernel), numChannels (channels), numPairs ((channels + 1) / 2)
{
    // Maximum quality, first (and only) stage: transition widths 0.10 and 0.12 halved, stopbands
    // -90 dB up and -75 dB down.
    coefficientsUp = designHalfBand (0.10f * 0.5f, -90.0f + 10.0f * 0.0f);
    coefficientsDown = designHalfBand (0.12f * 0.5f, -75.0f + 10.0f * 0.0f);
    lengthUp = coefficientsUp.size();
    lengthDown = coefficientsDown.size();
    tapsUp = pairedTaps (coefficientsUp);
    tapsDown = pairedTaps (coefficientsDown);

    // Only even places of a history are ever written, because every window starts at an even
    // place and the newest sample goes to the last one: half-band designs have odd lengths. The
    // upsampler's odd output reads the place just above the centre, which must be even too.
    jassert (lengthUp % 2 == 1 && lengthDown % 2 == 1);
    jassert ((lengthUp / 2 + 1) % 2 == 0);

    const auto orderUp = lengthUp - 1, orderDown = lengthDown - 1;
    latency = (static_cast<double> (orderUp + orderDown) * 0.5f) / 2.0;

    historyUp.resize (numPairs);
    historyDown.resize (numPairs);
    oddHistoryDown.resize (numPairs);
    oddPosition.assign (numPairs, 0);

    for (size_t p = 0; p < numPairs; ++p)
    {
        historyUp[p].store.assign (2 * (compactLength (lengthUp) + slideRoom), 0.0);
        historyDown[p].store.assign (2 * (compactLength (lengthDown) + slideRoom), 0.0);
        oddHistoryDown[p].assign (2 * (lengthDown / 2 / 2 + 1), 0.0);
    }
}

void HalfBandOversampler::initProcessing (size_t maximumNumberOfSamplesBeforeOversampling)
{
    // Only scratch between the two halves of a block: its contents need not survive.
    oversampled.setSize (static_cast<int> (numChannels), static_cast<int> (maximumNumberOfSamplesBeforeOversampling * 2),
                         false, true, true);
}

void HalfBandOversampler::reset() noexcept
{
    oversampled.clear();

    for (size_t p = 0; p < numPairs; ++p)
    {
        std::fill (historyUp[p].store.begin(), historyUp[p].store.end(), 0.0);
        std::fill (historyDown[p].store.begin(), historyDown[p].store.end(), 0.0);
        std::fill (oddHistoryDown[p].begin(), oddHistoryDown[p].end(), 0.0);
        historyUp[p].start = 0;
        historyDown[p].start = 0;
        oddPosition[p] = 0;
    }
}

juce::dsp::AudioBlock<double> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const double>& input) noexcept
{
    jassert (input.getNumChannels() <= numChannels);
    jassert (input.getNumSamples() * 2 <= static_cast<size_t> (oversampled.getNumSamples()));

    const size_t length = compactLength (lengthUp);
    const size_t terms = sumTerms (lengthUp);
    const size_t aboveCentre = (lengthUp / 2 + 1) / 2;
    const DoublePair centreTap = DoublePair::load (tapsUp.data() + 4 * terms);
    const size_t numSamples = input.getNumSamples();
    const size_t channels = input.getNumChannels();
    alignas (16) double sum[2 * stretch];

    for (size_t p = 0; 2 * p < channels; ++p)
    {
        const bool paired = 2 * p + 1 < channels;
        const double* in0 = input.getChannelPointer (2 * p);
        const double* in1 = paired ? input.getChannelPointer (2 * p + 1) : nullptr;
        double* out0 = oversampled.getWritePointer (static_cast<int> (2 * p));
        double* out1 = paired ? oversampled.getWritePointer (static_cast<int> (2 * p + 1)) : nullptr;
        auto& history = historyUp[p];

        for (size_t done = 0; done < numSamples; done += stretch)
        {
            const size_t n = std::min (stretch, numSamples - done);
            double* buf = history.window (length - 1, n);
            for (size_t k = 0; k < n; ++k)
                (DoublePair::of (2.0, 2.0) * lanes (in0, in1, done + k)).store (buf + 2 * (length - 1 + k));

            sums (buf, tapsUp.data(), length, terms, n, sum);

            for (size_t k = 0; k < n; ++k)
            {
                const size_t i = done + k;
                storeLanes (DoublePair::load (sum + 2 * k), out0, out1, i << 1);
                storeLanes (DoublePair::load (buf + 2 * (k + aboveCentre)) * centreTap, out0, out1, (i << 1) + 1);
            }
            history.advance (n);
        }
    }

    return juce::dsp::AudioBlock<double> (oversampled).getSubBlock (0, numSamples * 2);
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<double>& output) noexcept
{
    jassert (output.getNumChannels() <= numChannels);
    jassert (output.getNumSamples() * 2 <= static_cast<size_t> (oversampled.getNumSamples()));

    const size_t length = compactLength (lengthDown);
    const size_t terms = sumTerms (lengthDown);
    const size_t quarter = lengthDown / 2 / 2;
    const DoublePair centreTap = DoublePair::load (tapsDown.data() + 4 * terms);
    const size_t numSamples = output.getNumSamples();
    const size_t channels = output.getNumChannels();
    alignas (16) double sum[2 * stretch];

    for (size_t p = 0; 2 * p < channels; ++p)
    {
        const bool paired = 2 * p + 1 < channels;
        const double* in0 = oversampled.getReadPointer (static_cast<int> (2 * p));
        const double* in1 = paired ? oversampled.getReadPointer (static_cast<int> (2 * p + 1)) : nullptr;
        double* out0 = output.getChannelPointer (2 * p);
        double* out1 = paired ? output.getChannelPointer (2 * p + 1) : nullptr;
        auto& history = historyDown[p];
        double* odd = oddHistoryDown[p].data();
        size_t pos = oddPosition[p];

        for (size_t done = 0; done < numSamples; done += stretch)
        {
            const size_t n = std::min (stretch, numSamples - done);
            double* buf = history.window (length - 1, n);
            for (size_t k = 0; k < n; ++k)
                lanes (in0, in1, (done + k) << 1).store (buf + 2 * (length - 1 + k));

            sums (buf, tapsDown.data(), length, terms, n, sum);

            for (size_t k = 0; k < n; ++k)
            {
                const size_t i = done + k;
                const auto total = DoublePair::load (sum + 2 * k) + DoublePair::load (odd + 2 * pos) * centreTap;
                lanes (in0, in1, (i << 1) + 1).store (odd + 2 * pos);
                storeLanes (total, out0, out1, i);
                pos = (pos == 0 ? quarter : pos - 1);
            }
            history.advance (n);
        }

        oddPosition[p] = pos;
    }
}
