#include "dsp/delay/K_742.h"

#include <algorithm>
#include <cmath>

namespace
{
using Designs = juce::dsp::IIR::ArrayCoefficients<double>;

// 1 / Q for the Butterworth Q of 1/sqrt 2, as the biquad designs write it.
constexpr double inverseQ = 1.414213562373095;
constexpr double pi = juce::MathConstants<double>::pi;

// The longest delay the ping-pong and offset lines are sized for, in seconds.
constexpr double longestLineSeconds = 18.0;

// Seconds of the ramps, held in single precision where the ramp lengths are taken from them.
constexpr double mixRampSeconds = static_cast<double> (0.01f);

// Low-pass and high-pass cutoffs glide with this speed, one step per block and at least one per
// stretch as long as bandStepSamples last at bandStepRate.
constexpr double cutoffGlideTime = 0.1;
constexpr double bandStepSamples = 512.0;
constexpr double bandStepRate = 48000.0;

unsigned long lineLengthFor (double sampleRate) noexcept
{
    return static_cast<unsigned long> (longestLineSeconds * sampleRate);
}

// The offset lines' targets never exceed one second.
unsigned long offsetReachFor (double sampleRate) noexcept
{
    return static_cast<unsigned long> (std::ceil (sampleRate));
}

} // namespace

K_742::K_742 (DSPContext* ctx)
    : context (ctx),
      tail (ctx),
      leftLine (ctx),
      rightLine (ctx),
      pingPongLine (ctx, 0.0, 4095),
      // An offset is at least one sample (setOffsets); at zero the interpolation would take its
      // second sample, with weight zero, from the far end of the memory, where a non-finite
      // sample written a second earlier would still poison the output.
      leftOffsetLine (ctx, 1.0, 4095),
      rightOffsetLine (ctx, 1.0, 4095),
      // Valid second-order sets from the start, so the filters never meet an empty coefficient
      // pointer; the first block replaces the values.
      lowPass (Designs::makeLowPass (44100.0, 20000.0)),
      highPass (Designs::makeHighPass (44100.0, 10.0)),
      inputTrim (std::make_unique<GainRamp>()),
      dryWet (std::make_unique<DryWetStage>())
{
    inputTrim->setImmediate (1.0f);

    // Size the ping-pong and offset lines for the construction rate now: a state restored before
    // the first prepare sets delays of up to several seconds on them.
    sizeLines (spec.sampleRate);

    context->resetRateDivisor();
}

K_742::~K_742() = default;

void K_742::sizeLines (double sampleRate)
{
    // Every line computes its read position as an 18-second line would (the rounding of that
    // position is part of the sound); the offset lines only keep the second they can reach.
    pingPongLine.setReach (lineLengthFor (sampleRate));
    for (auto* line : { &leftOffsetLine, &rightOffsetLine })
        line->setReach (offsetReachFor (sampleRate));

    for (auto* line : { &pingPongLine, &leftOffsetLine, &rightOffsetLine })
        line->setMaximumDelay (lineLengthFor (sampleRate));
}

void K_742::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    tail.prepareOversampling (newSpec);

    const bool newRate = newSpec.sampleRate != spec.sampleRate;
    const bool sameLayout = preparedChannels > 0 && ! newRate
                            && static_cast<int> (newSpec.numChannels) == preparedChannels;
    spec = newSpec;
    leftLine.prepare (spec);
    rightLine.prepare (spec);

    // Another block size at the same rate and channel count is a pause: the band filters, the
    // mix ramp and the ducker go on as they were. Anything else starts them afresh.
    if (! sameLayout)
    {
        lowPass.reset();
        highPass.reset();
        mixRamp.reset (spec.sampleRate, mixRampSeconds);
        mixRamp.setCurrentAndTargetValue (1.0);
        mixRequest = 1.0;
        tail.prepareDucker (spec.sampleRate);
    }

    work.setSize (static_cast<int> (spec.numChannels), static_cast<int> (spec.maximumBlockSize));
    work.clear();

    pingPongLine.prepare (spec);
    pingPongLine.setGlide (true);

    leftLine.setWetMix (1.0);
    rightLine.setWetMix (1.0);

    dryWet->prepare (spec);

    for (auto* line : { &leftOffsetLine, &rightOffsetLine })
    {
        line->prepare (spec);
        line->setGlide (true);
    }
    sizeLines (spec.sampleRate);

    // Not on the audio thread: the whole memory can be cleared at once here.
    if (newRate)
    {
        leftLine.clearSignalState();
        rightLine.clearSignalState();
        for (auto* line : { &pingPongLine, &leftOffsetLine, &rightOffsetLine })
            line->clear();
    }

    inputTrim->setSampleRate (spec.sampleRate);
    tail.outputTrim->setSampleRate (spec.sampleRate);

    for (auto* smoother : { &lowPassSmoother, &highPassSmoother })
    {
        smoother->setTime (cutoffGlideTime);
        smoother->setSpec (spec, MSmoother::Pace::perBlock);
    }

    preparedChannels = static_cast<int> (spec.numChannels);
    preparedBlockSize = std::max (1, static_cast<int> (spec.maximumBlockSize));
}

void K_742::settleGlides() noexcept
{
    leftLine.settleGlides();
    rightLine.settleGlides();
    for (auto* line : { &pingPongLine, &leftOffsetLine, &rightOffsetLine })
        line->settleGlide();

    lowPassSmoother.setCurrentValue (lowPassTarget);
    highPassSmoother.setCurrentValue (highPassTarget);

    mixRamp.setCurrentAndTargetValue (mixRequest);
    dryWet->setDryProportion (static_cast<float> (1.0 - mixRamp.getCurrentValue()));
    dryWet->settle();
    inputTrim->settle();
    tail.outputTrim->settle();
}

//==============================================================================
void K_742::advanceMix (int numSamples) noexcept
{
    applyMixRequest();
    mixRamp.skip (numSamples);
}

void K_742::applyMixRequest() noexcept
{
    // The ramp belongs to the audio thread; a request equal to the current target starts nothing.
    mixRamp.setTargetValue (mixRequest);
}

void K_742::process (juce::AudioBuffer<double>& io) noexcept
{
    const int channels = std::min (io.getNumChannels(), preparedChannels);
    const int total = io.getNumSamples();

    if (channels <= 0 || total <= 0)
        return;

    auto* const* channelData = io.getArrayOfWritePointers();

    for (int start = 0; start < total; start += preparedBlockSize)
    {
        // A view of the channels the module was prepared for; any further channel is left alone.
        juce::AudioBuffer<double> piece (channelData, channels, start, std::min (preparedBlockSize, total - start));
        processPiece (piece);
    }
}

void K_742::rest (int numSamples) noexcept
{
    if (! resting)
    {
        resting = true;
        leftLine.silenceGradually();
        rightLine.silenceGradually();
        for (auto* line : { &pingPongLine, &leftOffsetLine, &rightOffsetLine })
            line->clearGradually();
        lowPass.reset();
        highPass.reset();
        tail.silenceFilters();
    }

    continueClearing (numSamples);
}

void K_742::continueClearing (int numSamples) noexcept
{
    const auto slots = static_cast<std::size_t> (std::max (0, numSamples)) * stk::clearingSlotsPerSample;
    for (auto* line : { &pingPongLine, &leftOffsetLine, &rightOffsetLine })
        line->continueClearing (slots);
    leftLine.continueSilencing (slots);
    rightLine.continueSilencing (slots);
}

void K_742::processPiece (juce::AudioBuffer<double>& io) noexcept
{
    const int numChannels = io.getNumChannels();
    const int numSamples = io.getNumSamples();
    const bool stereoSpec = spec.numChannels > 1;
    const bool stereoBlock = numChannels > 1;

    resting = false;
    if (flushClearPending.exchange (false, std::memory_order_acquire))
        clearLinesForFlush();
    continueClearing (numSamples);

    work.makeCopyOf (io, true);
    inputTrim->apply (work);

    delayLineBlock (leftOffsetLine, work, 0);
    if (stereoBlock)
        delayLineBlock (rightOffsetLine, work, 1);

    const bool pingPongOn = pingPong;

    if (pingPongOn && stereoSpec && stereoBlock && monoSum)
    {
        auto* left = work.getWritePointer (0);
        auto* right = work.getWritePointer (1);
        for (int i = 0; i < numSamples; ++i)
            left[i] = right[i] = (left[i] + right[i]) * 0.5;
    }

    if (stereoBlock)
        stk::BBDelay::processPair (leftLine, rightLine, work.getWritePointer (0), work.getWritePointer (1), numSamples);
    else
        leftLine.process (work.getWritePointer (0), numSamples);

    // A line whose state went non-finite (from a non-finite input) starts again from silence
    // instead of returning NaN for good.
    for (auto* line : { &leftLine, &rightLine })
        if (! line->hasFiniteState())
            line->clearSignalState();

    if (pingPongOn && stereoSpec && stereoBlock)
        delayLineBlock (pingPongLine, work, 1);

    bandFilter (work);

    tail.process (io, work);

    applyMixRequest();
    const auto dry = static_cast<float> (1.0 - mixRamp.getCurrentValue());
    dryWet->setDryProportion (dry);

    if (phaseFlip)
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::negate (work.getWritePointer (ch), work.getReadPointer (ch), numSamples);

    dryWet->mixInto (io, work);
}

void K_742::bandFilter (juce::AudioBuffer<double>& buffer) noexcept
{
    // The cutoffs glide in steps no longer than a 512-sample block at 48 kHz, whatever the block
    // size, so a long block moves them as often as short ones would.
    const int step = std::max (1, static_cast<int> (std::lround (spec.sampleRate * bandStepSamples / bandStepRate)));
    const int numSamples = buffer.getNumSamples();
    double* left = buffer.getWritePointer (0);
    double* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int start = 0; start < numSamples; start += step)
    {
        const int n = std::min (step, numSamples - start);
        updateBandFilters (n);
        for (auto* filter : { &lowPass, &highPass })
            filter->process (left + start, right != nullptr ? right + start : nullptr, n);
    }
}

void K_742::updateBandFilters (int numSamples) noexcept
{
    const double rate = spec.sampleRate;
    const double highest = maximumCutoffRatio * rate;

    const double lowCut = std::min (lowPassSmoother.getNextValueForBlock (lowPassTarget, numSamples), highest);
    const double highCut = std::min (highPassSmoother.getNextValueForBlock (highPassTarget, numSamples), highest);

    // The values are written into the shared sets in place (b0, b1, b2, a1, a2; a0 is 1), so no
    // block allocates.
    if (lowCut > 0.0)
    {
        const double f = 1.0 / std::tan (pi * lowCut / rate);
        const double g = f * inverseQ;
        const double h = 1.0 / (g + 1.0 + f * f);
        double* c = lowPass.getCoefficients().getRawCoefficients();
        c[0] = h;
        c[1] = 2.0 * h;
        c[2] = h;
        c[3] = 2.0 * h * (1.0 - f * f);
        c[4] = (1.0 - g + f * f) * h;
    }

    if (highCut > 0.0)
    {
        const double u = std::tan (pi * highCut / rate);
        const double v = u * inverseQ;
        const double w = 1.0 / (v + 1.0 + u * u);
        double* c = highPass.getCoefficients().getRawCoefficients();
        c[0] = w;
        c[1] = -2.0 * w;
        c[2] = w;
        c[3] = 2.0 * w * (u * u - 1.0);
        c[4] = (1.0 - v + u * u) * w;
    }
}

void K_742::saturateBlock (juce::dsp::AudioBlock<double>& block) noexcept
{
    tail.saturateBlock (block);
}

void K_742::delayLineBlock (stk::WindowedDelayL& line, juce::AudioBuffer<double>& buffer, int channel) noexcept
{
    auto* data = buffer.getWritePointer (channel);
    line.tickEach (buffer.getNumSamples(), [data] (int i, double) noexcept { return data[i]; },
                   [data] (int i, double out) noexcept { data[i] = out; });
}

//==============================================================================
void K_742::flushModule() noexcept
{
    leftLine.mute();
    rightLine.mute();
    flushClearPending.store (true, std::memory_order_release);
    flushSequence.request();
}

void K_742::advanceFlush (int numSamples) noexcept
{
    switch (flushSequence.advance (numSamples, spec.sampleRate))
    {
        case FlushSequence::Step::repeatMute: repeatMute(); break;
        case FlushSequence::Step::restore:    restoreAfterFlush(); break;
        case FlushSequence::Step::none:       break;
    }
}

void K_742::clearLinesForFlush() noexcept
{
    // Eighteen seconds of memory per line would cost a block far more than its budget at high
    // rates: the lines read as cleared at once and are zeroed over the following blocks.
    pingPongLine.clearGradually();
    leftOffsetLine.clearGradually();
    rightOffsetLine.clearGradually();

    // A reset also recovers the bucket-brigade lines from any non-finite state.
    for (auto* line : { &leftLine, &rightLine })
        if (! line->hasFiniteState())
            line->clearSignalState();
}

void K_742::timerCallback (int timerID)
{
    switch (timerID)
    {
        case repeatMuteTimerId: repeatMute(); break;
        case restoreTimerId:    restoreAfterFlush(); break;
        default: break;
    }
}

void K_742::holdFlushMute() noexcept
{
    if (flushSequence.isRunning())
        repeatMute();
}

void K_742::repeatMute() noexcept
{
    leftLine.mute();
    rightLine.mute();
}

void K_742::restoreAfterFlush() noexcept
{
    const float regen = regenValue;
    const float texture = textureValue;

    for (auto* line : { &leftLine, &rightLine })
    {
        line->setShaperDrive (1.0f);
        line->setRegen (static_cast<double> (regen));
        line->setBbdAmount (texture);
    }
}

//==============================================================================
void K_742::setDelayTimes (float leftSeconds, float rightSeconds) noexcept
{
    leftLine.setDelayTime (static_cast<double> (leftSeconds));
    rightLine.setDelayTime (static_cast<double> (rightSeconds));

    // Not finite (a host tempo that is not a number): the ping-pong line keeps its delay.
    if (std::isfinite (rightSeconds))
    {
        const double samples = static_cast<double> (rightSeconds) * spec.sampleRate;
        pingPongLine.setTargetDelay (std::clamp (samples, 0.0, static_cast<double> (lineLengthFor (spec.sampleRate))));
    }
}

void K_742::setOffsets (float leftSeconds, float rightSeconds) noexcept
{
    const double rate = spec.sampleRate;
    const auto offsetSamples = [rate] (float seconds) { return std::min (std::max (static_cast<double> (seconds) * rate, 1.0), rate); };

    if (std::isfinite (leftSeconds))
        leftOffsetLine.setTargetDelay (offsetSamples (leftSeconds));
    if (std::isfinite (rightSeconds))
        rightOffsetLine.setTargetDelay (offsetSamples (rightSeconds));
}

void K_742::setRegen (float value) noexcept
{
    regenValue = value;
    leftLine.setRegen (static_cast<double> (value));
    rightLine.setRegen (static_cast<double> (value));
}

void K_742::setBbdAmount (float value) noexcept
{
    textureValue = value;
    leftLine.setBbdAmount (value);
    rightLine.setBbdAmount (value);
}

void K_742::setModRate (float hz) noexcept
{
    leftLine.setModRate (hz);
    rightLine.setModRate (hz);
}

void K_742::setModDepth (float depth) noexcept
{
    leftLine.setModDepth (depth);
    rightLine.setModDepth (depth);
}

void K_742::setNoiseLevel (float decibels) noexcept
{
    leftLine.setNoiseLevel (decibels);
    rightLine.setNoiseLevel (decibels);
}

void K_742::setNoiseEnabled (bool enabled) noexcept
{
    leftLine.setNoiseEnabled (enabled);
    rightLine.setNoiseEnabled (enabled);
}

void K_742::setPingPong (bool enabled) noexcept
{
    leftLine.setPingPong (enabled);
    rightLine.setPingPong (enabled);
    pingPong = enabled;
}

void K_742::setLowPassCutoff (float hz) noexcept
{
    if (std::isfinite (hz))
        lowPassTarget = static_cast<double> (hz);
}

void K_742::setHighPassCutoff (float hz) noexcept
{
    if (std::isfinite (hz))
        highPassTarget = static_cast<double> (hz);
}
