#include "dsp/delay/BBDelay.h"

#include "dsp/delay/BBDelayCoefficients.h"
#include "dsp/lanes/ClockedLanes.h"
#include "dsp/lanes/DoublePair.h"
#include "dsp/lanes/LaneSmoother.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace stk
{

namespace
{
// The line works on the input at 0.3 (held in single precision) and undoes it at the output.
constexpr double inputScale = static_cast<double> (0.3f);

// Smoothers of the line's controls: 1e-4 held in single precision.
constexpr double controlGlideTime = static_cast<double> (1.0e-4f);

// Largest swing of the modulated delay, +-70 % (0.7 held in single precision).
constexpr double modulationSwing = static_cast<double> (0.7f);

constexpr double minusTwoPi = -6.283185307179586;
constexpr double outputHighPassHz = 50.0;
constexpr double delayTimeLowPassHz = 2.0;

// Bound of the regenerated signal. The compander makes the loop gain independent of level, so at
// high regeneration with little texture (nothing else limits the line's input) a loop whose gain
// exceeds one grows until it overflows. Decaying and self-limiting settings stay well below this
// (measured: under 1000 even with full-scale tones at the highest regeneration), so they are
// unaffected; a runaway loop is held here at a finite level instead of reaching inf and NaN.
constexpr double feedbackLimit = 1.0e4;

// The tick names each filter's order, so the tables must have it.
static_assert (bbd::antiAliasB.size() == 8 && bbd::antiAliasA.size() == 8);
static_assert (bbd::reconstructionFirstB.size() == 6 && bbd::reconstructionFirstA.size() == 6);
static_assert (bbd::reconstructionSecondB.size() == 3 && bbd::reconstructionSecondA.size() == 3);

template <std::size_t N>
std::vector<double> toVector (const std::array<double, N>& table)
{
    return std::vector<double> (table.begin(), table.end());
}
} // namespace

BBDelay::BBDelay (DSPContext* ctx)
    : context (ctx),
      lineA (ctx, 10000.0, 793801),
      lineB (ctx, 10000.0, 793801),
      antiAlias (ctx),
      reconstructionFirst (ctx),
      reconstructionSecond (ctx),
      compressorEnvelope (ctx),
      expanderEnvelope (ctx),
      modulation (ctx),
      outputHighPass (ctx),
      delayTimeLowPass (ctx)
{
    // The line is a noise source: like every other, its construction seeds the context's
    // generator (unless the seed is fixed). The block loop draws its numbers directly.
    context->reseedRandomFromClock();
    reset();
    setNoiseColour (sampleRate);
}

void BBDelay::setNoiseColour (double rate) noexcept
{
    constexpr double cutoff = 100.0;
    constexpr double resonance = 0.707;
    noiseColourG = std::tan (juce::MathConstants<double>::pi * cutoff / rate);
    noiseColourR2 = 1.0 / resonance;
    noiseColourH = 1.0 / (1.0 + noiseColourR2 * noiseColourG + noiseColourG * noiseColourG);
    noiseColourS1 = 0.0;
    noiseColourS2 = 0.0;
}

void BBDelay::reset()
{
    sampleRate = 44100.0;
    prepared = false;
    wetMix = 0.5;
    feedback = 0.2;
    amount = 1.0;
    modRate = 1.0;
    modDepth = 0.0;
    noiseSwitch = 0.0;
    setNoiseLevel (0.0f);
    pingPong = false;
    drive = 1.0f;
    compressed = 1.0;
    feedbackSignal = 0.0;

    modulation.reset();
    modulation.setFrequency (modRate);

    maxDelay = static_cast<unsigned long> (std::floor (static_cast<double> (maximumTime) * sampleRate));
    lineA.clear();
    lineB.clear();
    lineA.setMaximumDelay (maxDelay + 1);
    lineB.setMaximumDelay (maxDelay + 1);
    lineA.setTargetDelay (static_cast<double> (maxDelay));
    lineB.setTargetDelay (static_cast<double> (maxDelay));

    setFilterTables();

    // A number of samples taken as seconds: the tick limits it to the longest time, so the line
    // runs at 18 s until its owner sets a delay time.
    delayTime = static_cast<double> (maxDelay);

    outputHighPass.setState (0.0f);
    delayTimeLowPass.setState (0.0);
    setOnePoleCoefficients();
}

void BBDelay::setFilterTables()
{
    const double m = bbd::envelopeCoefficient (sampleRate);
    const std::vector<double> envelopeB { m, 0.0 };
    const std::vector<double> envelopeA { 1.0, m - 1.0 };

    antiAlias.clear();
    antiAlias.setCoefficients (toVector (bbd::antiAliasB), toVector (bbd::antiAliasA));
    reconstructionFirst.clear();
    reconstructionFirst.setCoefficients (toVector (bbd::reconstructionFirstB), toVector (bbd::reconstructionFirstA));
    reconstructionSecond.clear();
    reconstructionSecond.setCoefficients (toVector (bbd::reconstructionSecondB), toVector (bbd::reconstructionSecondA));
    compressorEnvelope.clear();
    compressorEnvelope.setCoefficients (envelopeB, envelopeA);
    expanderEnvelope.clear();
    expanderEnvelope.setCoefficients (envelopeB, envelopeA);
}

void BBDelay::setOnePoleCoefficients() noexcept
{
    const double rate = context->workingRate();
    outputHighPass.setCoefficient (std::exp (minusTwoPi * outputHighPassHz / rate));
    delayTimeLowPass.setCoefficient (std::exp (minusTwoPi * delayTimeLowPassHz / rate));
}

void BBDelay::prepare (const juce::dsp::ProcessSpec& spec)
{
    // At the same rate the line plays on: the noise colour filter keeps its state, as the other
    // filters do, and the controls glide on from where they were.
    const bool sameRate = prepared && spec.sampleRate == sampleRate;
    const double colourS1 = noiseColourS1, colourS2 = noiseColourS2;
    prepared = true;
    sampleRate = spec.sampleRate;
    maxDelay = static_cast<unsigned long> (std::floor (static_cast<double> (maximumTime) * sampleRate));
    lineA.setMaximumDelay (maxDelay + 1);
    lineB.setMaximumDelay (maxDelay + 1);

    modulation.setFrequency (modRate);
    setOnePoleCoefficients();

    setNoiseColour (spec.sampleRate);
    if (sameRate)
    {
        noiseColourS1 = colourS1;
        noiseColourS2 = colourS2;
    }

    for (auto* smoother : { &depthSmoother, &amountSmoother, &feedbackSmoother, &delayTimeSmoother, &driveSmoother })
    {
        smoother->setSpec (spec, MSmoother::Pace::perSample);
        smoother->setTime (controlGlideTime);
    }

    if (sameRate)
        return;
    amountSmoother.setCurrentValue (amount);
    feedbackSmoother.setCurrentValue (feedback);
    delayTimeSmoother.setCurrentValue (delayTime);
    driveSmoother.setCurrentValue (1.0);
}

void BBDelay::settleGlides() noexcept
{
    delayTimeSmoother.setCurrentValue (delayTime);
    depthSmoother.setCurrentValue (modDepth);
    amountSmoother.setCurrentValue (amount);
    feedbackSmoother.setCurrentValue (feedback);
    driveSmoother.setCurrentValue (static_cast<double> (drive.load()));

    // The clock follows the smoothed time through its low-pass: it too starts where the time is.
    delayTimeLowPass.setState (std::clamp (delayTime.load(), static_cast<double> (minimumTime),
                                           static_cast<double> (maximumTime)));
}

void BBDelay::setDelayTime (double seconds) noexcept
{
    // A tempo that is not a number must not reach the read position: keep the previous time.
    if (std::isfinite (seconds))
        delayTime = seconds;
}

void BBDelay::setModRate (float hz) noexcept
{
    modRate = static_cast<double> (hz);
    modulation.setFrequency (modRate);
}

void BBDelay::setNoiseLevel (float decibels) noexcept
{
    noiseLevel = decibels;
    noiseGain = std::pow (10.0f, decibels / 20.0f);
}

void BBDelay::mute() noexcept
{
    amount = 0.0;
    feedback = 0.0;
    drive = 0.0f;
}

namespace
{
// The lines' IIR filters run inside the block loop, one lane per line, with the Iir's own
// arithmetic: the same sliding histories and the same order of the sums.
template <typename V, std::size_t order>
class LaneIir
{
public:
    LaneIir (Iir* const* filters) noexcept
    {
        constexpr int lanes = laneCount<V>;
        alignas (16) double values[2];
        double inputs[2][order], outputs[2][order];

        for (int k = 0; k < lanes; ++k)
        {
            jassert (filters[k]->getOrder() == order);
            filters[k]->copyHistory (inputs[k], outputs[k]);
        }

        const auto gather = [&] (auto valueOf) noexcept
        {
            for (int k = 0; k < lanes; ++k)
                values[k] = valueOf (k);
            return lanesOf<V> (values);
        };

        for (std::size_t i = 0; i < order; ++i)
        {
            b[i] = gather ([&] (int k) { return filters[k]->getNumerator()[i]; });
            a[i] = gather ([&] (int k) { return filters[k]->getNegatedDenominator()[i]; });
        }
        gain = gather ([&] (int k) { return filters[k]->getGain(); });

        for (std::size_t i = 0; i + 1 < order; ++i)
        {
            x[slide + 1 + i] = gather ([&] (int k) { return inputs[k][i]; });
            y[slide + 1 + i] = gather ([&] (int k) { return outputs[k][i]; });
        }
    }

    void storeInto (Iir* const* filters) const noexcept
    {
        constexpr int lanes = laneCount<V>;
        alignas (16) double values[2];
        double inputs[2][order], outputs[2][order];

        for (std::size_t i = 0; i + 1 < order; ++i)
        {
            spread (x[head + i], values);
            for (int k = 0; k < lanes; ++k)
                inputs[k][i] = values[k];
            spread (y[head + i], values);
            for (int k = 0; k < lanes; ++k)
                outputs[k][i] = values[k];
        }

        for (int k = 0; k < lanes; ++k)
            filters[k]->restoreHistory (inputs[k], outputs[k]);
    }

    forcedinline V tick (V input) noexcept
    {
        advanceSlidingHead (x, y, head, order, slide);
        return directFormStep (x + head, y + head, b, a, gain, input, order, order);
    }

private:
    static constexpr std::size_t slide = 64;

    V b[order], a[order], gain;
    V x[slide + order], y[slide + order];
    std::size_t head = slide + 1;
};

// Arithmetic in single precision on values held as doubles: the exact result rounded to double
// and then to single is the single-precision result (double has more than twice the digits).
template <typename V> V singleProduct (V a, V b) noexcept { return roundedToSingle (a * b); }
template <typename V> V singleSum (V a, V b) noexcept { return roundedToSingle (a + b); }
template <typename V> V singleDifference (V a, V b) noexcept { return roundedToSingle (a - b); }

template <typename V>
V clampLanes (V value, V low, V high) noexcept
{
    // std::clamp: min (max (value, low), high), with its comparisons.
    return lesserOf (high, greaterOf (low, value));
}

// The waveshaper and the clock, per lane (see shape and delayInSamples). Inlined into the block
// loop, where the terms that depend only on a settled drive are then worked out once.
template <typename V>
forcedinline V shapeLanes (V s, V drive) noexcept
{
    const V c3 = roundedToSingle (drive * same<V> (0.125));
    const V c5 = roundedToSingle (drive * same<V> (0.05555555555555555));
    const V one = same<V> (1.0);
    const V minusOne = same<V> (-1.0);

    const V above = singleDifference (singleDifference (one, c3), c5);
    const V below = singleSum (singleDifference (minusOne, c3), c5);
    const V inner = singleSum (singleDifference (singleDifference (s, singleProduct (singleProduct (s, c3), s)),
                                                 singleProduct (singleProduct (singleProduct (s, c5), s), s)),
                               c3);
    return whereGreater (s, one, above, whereGreater (minusOne, s, below, inner));
}

template <typename V>
V delayInSamplesLanes (V seconds, V rate, V lfo, V depth, V maxDelaySamples) noexcept
{
    const V x0 = roundedToSingle (seconds * rate);
    const V x = roundedToSingle (x0 * lfo * depth * same<V> (modulationSwing) + x0);
    // std::min (std::max (x, 1), maximum), with their comparisons.
    return lesserOf (maxDelaySamples, greaterOf (same<V> (1.0), x));
}
} // namespace

// Settings of the lines of one block, a value per lane.
template <typename V>
struct BBDelay::LaneSettings
{
    double noiseAmp[2], wet[2], rate[2], maxDelaySamples[2];
    double timeTarget[2], depthTarget[2], amountTarget[2], feedbackTarget[2], driveTarget[2];
    double highPassCoefficient[2], timeLowPassCoefficient[2];
    double colourG[2], colourH[2], colourR2[2];
    bool noiseOn[2], pingPong[2];
    bool anyPingPong = false;

    explicit LaneSettings (BBDelay* const* lines) noexcept
    {
        for (int k = 0; k < laneCount<V>; ++k)
        {
            const BBDelay& line = *lines[k];
            noiseAmp[k] = static_cast<double> (line.noiseGain.load());
            noiseOn[k] = line.noiseSwitch.load() != 0.0;
            wet[k] = line.wetMix;
            rate[k] = line.sampleRate;
            maxDelaySamples[k] = static_cast<double> (line.maxDelay);
            timeTarget[k] = line.delayTime;
            depthTarget[k] = line.modDepth;
            amountTarget[k] = line.amount;
            feedbackTarget[k] = line.feedback;
            driveTarget[k] = static_cast<double> (line.drive.load());
            highPassCoefficient[k] = static_cast<double> (line.outputHighPass.getCoefficient());
            timeLowPassCoefficient[k] = line.delayTimeLowPass.getCoefficient();
            colourG[k] = line.noiseColourG;
            colourH[k] = line.noiseColourH;
            colourR2[k] = line.noiseColourR2;
            pingPong[k] = line.pingPong;
            anyPingPong = anyPingPong || pingPong[k];
        }
    }

    // Every smoother of every lane sits at its target, so each gives its target for the whole
    // block.
    bool settled (BBDelay* const* lines) const noexcept
    {
        bool result = true;
        for (int k = 0; k < laneCount<V>; ++k)
        {
            const BBDelay& line = *lines[k];
            result = result && line.delayTimeSmoother.getCurrentValue() == timeTarget[k]
                     && line.depthSmoother.getCurrentValue() == depthTarget[k]
                     && line.amountSmoother.getCurrentValue() == amountTarget[k]
                     && line.feedbackSmoother.getCurrentValue() == feedbackTarget[k]
                     && line.driveSmoother.getCurrentValue() == driveTarget[k];
        }
        return result;
    }
};

template <typename V>
void BBDelay::processLanes (BBDelay* const* lines, double* const* samples, int numSamples) noexcept
{
    const LaneSettings<V> settings (lines);

    if (settings.settled (lines))
        runLanes<V, true> (lines, samples, numSamples, settings);
    else
        runLanes<V, false> (lines, samples, numSamples, settings);
}

template <typename V, bool settled>
void BBDelay::runLanes (BBDelay* const* lines, double* const* samples, int numSamples,
                        const LaneSettings<V>& settings) noexcept
{
    constexpr int lanes = laneCount<V>;
    alignas (16) double values[2] {};

    const auto gather = [&] (auto valueOf) noexcept
    {
        for (int k = 0; k < lanes; ++k)
            values[k] = valueOf (*lines[k]);
        return lanesOf<V> (values);
    };

    const V minTime = same<V> (static_cast<double> (minimumTime));
    const V maxTime = same<V> (static_cast<double> (maximumTime));
    const V noiseAmp = lanesOf<V> (settings.noiseAmp);
    const V wet = lanesOf<V> (settings.wet);
    const V dryShare = same<V> (1.0) - wet;
    const V rate = lanesOf<V> (settings.rate);
    const V maxDelaySamples = lanesOf<V> (settings.maxDelaySamples);
    const V highPassCoefficient = lanesOf<V> (settings.highPassCoefficient);
    const V highPassInput = same<V> (1.0) - highPassCoefficient;
    const V timeLowPassCoefficient = lanesOf<V> (settings.timeLowPassCoefficient);
    const V timeLowPassInput = same<V> (1.0) - timeLowPassCoefficient;
    const V colourG = lanesOf<V> (settings.colourG);
    const V colourH = lanesOf<V> (settings.colourH);
    const V colourFeedback = colourG + lanesOf<V> (settings.colourR2);

    const V noiseOn = flagsOf<V> (settings.noiseOn);

    // Targets stand in for smoothers that sit at them.
    const V timeTarget = lanesOf<V> (settings.timeTarget);
    const V depthTarget = lanesOf<V> (settings.depthTarget);
    const V amountTarget = lanesOf<V> (settings.amountTarget);
    const V feedbackTarget = lanesOf<V> (settings.feedbackTarget);
    const V driveTarget = lanesOf<V> (settings.driveTarget);

    MSmoother BBDelay::* const smootherMembers[5] { &BBDelay::delayTimeSmoother, &BBDelay::depthSmoother,
                                                    &BBDelay::amountSmoother, &BBDelay::feedbackSmoother,
                                                    &BBDelay::driveSmoother };
    const V targets[5] { timeTarget, depthTarget, amountTarget, feedbackTarget, driveTarget };
    LaneSmoother<V> smoothers[5] {};
    for (int m = 0; m < 5; ++m)
    {
        // Settled smoothers take their targets, as a step at the target would.
        smoothers[m].current = settled ? targets[m] : gather ([&] (const BBDelay& l) { return (l.*smootherMembers[m]).getCurrentValue(); });
        smoothers[m].coefficient = gather ([&] (const BBDelay& l) { return (l.*smootherMembers[m]).getCoefficient(); });
    }
    auto& [timeSmoother, depthSmoother, amountSmoother, feedbackSmoother, driveSmoother] = smoothers;

    // A smoother already at its target in every lane stays there for the whole block (a step at
    // the target gives the target): the target stands in for its steps.
    bool still[5];
    for (int m = 0; m < 5; ++m)
    {
        alignas (16) double now[2], goal[2];
        spread (smoothers[m].current, now);
        spread (targets[m], goal);
        still[m] = settled || std::equal (now, now + lanes, goal);
    }

    const auto smooth = [&still, &smoothers] (LaneSmoother<V>& smoother, V target) noexcept
    {
        if constexpr (settled)
        {
            juce::ignoreUnused (smoother, still, smoothers);
            return target;
        }
        else
        {
            return still[&smoother - smoothers] ? target : smoother.step (target);
        }
    };

    // The signal state of each lane.
    V compressed = gather ([] (const BBDelay& l) { return l.compressed; });
    V feedbackSignal = gather ([] (const BBDelay& l) { return l.feedbackSignal; });
    V previousOutput = gather ([] (const BBDelay& l) { return l.previousOutput; });
    V timeLowPassState = gather ([] (const BBDelay& l) { return l.delayTimeLowPass.getState(); });
    V highPassState = gather ([] (const BBDelay& l) { return static_cast<double> (l.outputHighPass.getState()); });
    V colourS1 = gather ([] (const BBDelay& l) { return l.noiseColourS1; });
    V colourS2 = gather ([] (const BBDelay& l) { return l.noiseColourS2; });

    Iir* compressorFilters[2], *antiAliasFilters[2], *firstFilters[2], *secondFilters[2], *expanderFilters[2];
    for (int k = 0; k < lanes; ++k)
    {
        compressorFilters[k] = &lines[k]->compressorEnvelope;
        antiAliasFilters[k] = &lines[k]->antiAlias;
        firstFilters[k] = &lines[k]->reconstructionFirst;
        secondFilters[k] = &lines[k]->reconstructionSecond;
        expanderFilters[k] = &lines[k]->expanderEnvelope;
    }

    LaneIir<V, 2> compressorEnvelope (compressorFilters);
    LaneIir<V, 8> antiAlias (antiAliasFilters);
    LaneIir<V, 6> reconstructionFirst (firstFilters);
    LaneIir<V, 3> reconstructionSecond (secondFilters);
    LaneIir<V, 2> expanderEnvelope (expanderFilters);

    // One after another, the first line would draw numSamples numbers and then the second: the
    // second lane starts where the first one's block ends.
    DSPContext* const context = lines[0]->context;
    std::uint32_t random[2] { context->getRandomState(), 0 };
    if constexpr (lanes == 2)
    {
        jassert (lines[1]->context == context);
        random[1] = random[0];
        for (int i = 0; i < numSamples; ++i)
            DSPContext::nextRandom (random[1]);
    }

    alignas (16) double delaySamples[2] {};

    // The clocked lines side by side; the ping-pong lines too where every lane has ping-pong.
    SingleDelayL* firstLines[2] { &lines[0]->lineA, &lines[lanes - 1]->lineA };
    DelayL* secondLines[2] { &lines[0]->lineB, &lines[lanes - 1]->lineB };
    bool allPingPong = true;
    for (int k = 0; k < lanes; ++k)
        allPingPong = allPingPong && settings.pingPong[k];
    ClockedLanes<V, float> clockedA (firstLines);
    ClockedLanes<V, double> clockedB (secondLines);

    // The modulation oscillators do not depend on the signal: they run a stretch ahead.
    constexpr int stretch = 256;
    alignas (16) double lfoValues[2][stretch];

    for (int i = 0; i < numSamples; ++i)
    {
        const int inStretch = i & (stretch - 1);
        if (inStretch == 0)
        {
            const int count = std::min (stretch, numSamples - i);
            if constexpr (lanes == 2)
                SineWave::tickPair (lines[0]->modulation, lines[1]->modulation, count, lfoValues[0], lfoValues[1]);
            else
                for (int j = 0; j < count; ++j)
                    lfoValues[0][j] = lines[0]->modulation.tick();
        }

        const V in = lanesAt<V> (samples, i);

        const V smoothedTime = smooth (timeSmoother, timeTarget);
        const V time = clampLanes (smoothedTime, minTime, maxTime);
        const V s = in * same<V> (inputScale);

        // Compressor: divides by the envelope of its own output, roughly a square root of the level.
        const V envelope = compressorEnvelope.tick (absolute (compressed));
        compressed = (same<V> (0.5) * s + feedbackSignal) / (greaterOf (same<V> (1.0e-4), envelope) + same<V> (0.01));

        const V a = antiAlias.tick (compressed);
        for (int k = 0; k < lanes; ++k)
            values[k] = lfoValues[k][inStretch];
        const V lfo = lanesOf<V> (values);
        timeLowPassState = timeLowPassInput * time + timeLowPassCoefficient * timeLowPassState;

        previousOutput = clampLanes (previousOutput, same<V> (-0.99), same<V> (0.99));
        for (int k = 0; k < lanes; ++k)
            values[k] = Noise::fromRandom (DSPContext::nextRandom (random[k]));
        const V white = lanesOf<V> (values);

        // The noise follows the signal: white noise times the input times the previous output,
        // coloured by a 100 Hz low-pass.
        const V noiseIn = roundedToSingle (noiseAmp * white * in * previousOutput);
        const V highPassed = colourH * (noiseIn - colourS1 * colourFeedback - colourS2);
        const V bandPassed = highPassed * colourG + colourS1;
        colourS1 = highPassed * colourG + bandPassed;
        const V coloured = bandPassed * colourG + colourS2;
        colourS2 = bandPassed * colourG + coloured;
        const V n = keptWhere (singleProduct (roundedToSingle (coloured), same<V> (160.0)), noiseOn);

        const V texture = smooth (amountSmoother, amountTarget);
        const V driveNow = roundedToSingle (smooth (driveSmoother, driveTarget));

        const V sIn = roundedToSingle (a);
        const V shaped = shapeLanes (sIn, driveNow);
        const V j = roundedToSingle (texture);
        const V lineInput = singleSum (singleProduct (singleDifference (same<V> (1.0), j), sIn),
                                       singleProduct (singleSum (shaped, n), j));

        const V clockTime = clampLanes (timeLowPassState, minTime, maxTime);
        const V depth = smooth (depthSmoother, depthTarget);
        const V delay = delayInSamplesLanes (clockTime, rate, lfo, depth, maxDelaySamples);
        spread (delay, delaySamples);

        // Without ping-pong the second line is not ticked, so only its last delay matters; it is
        // set after the block.
        if (allPingPong)
            clockedB.set (delay);
        else
            for (int k = 0; k < lanes; ++k)
                if (settings.pingPong[k])
                    lines[k]->lineB.setTargetDelay (delaySamples[k]);
        clockedA.set (delay);
        const V delayed = clockedA.tick (lineInput);
        const V reconstructed = reconstructionSecond.tick (reconstructionFirst.tick (delayed));

        // Expander: multiplies by the envelope of its input, undoing the compressor's square root.
        const V expanded = reconstructed * expanderEnvelope.tick (absolute (reconstructed));

        // The output high-pass, in single precision with its state update in double.
        const V expandedSingle = roundedToSingle (expanded);
        const V highPassFeedback = singleProduct (highPassCoefficient, highPassState);
        highPassState = roundedToSingle (highPassInput * expandedSingle + highPassFeedback);
        const V outputHighPassed = singleDifference (expandedSingle, highPassState);

        const V regen = smooth (feedbackSmoother, feedbackTarget);
        const V regenerated = clampLanes (regen * same<V> (2.5) * expanded, same<V> (-feedbackLimit), same<V> (feedbackLimit));
        if (allPingPong)
        {
            feedbackSignal = clockedB.tick (regenerated);
        }
        else if (settings.anyPingPong)
        {
            spread (regenerated, values);
            for (int k = 0; k < lanes; ++k)
                if (settings.pingPong[k])
                    values[k] = lines[k]->lineB.tick (values[k]);
            feedbackSignal = lanesOf<V> (values);
        }
        else
        {
            feedbackSignal = regenerated;
        }

        const V output = dryShare * s + wet * outputHighPassed;
        previousOutput = output / same<V> (inputScale);

        spreadAt (previousOutput, samples, i);
    }

    clockedA.finish();
    clockedB.finish();
    for (int k = 0; k < lanes; ++k)
    {
        BBDelay& line = *lines[k];
        if (! settings.pingPong[k] && numSamples > 0)
            line.lineB.setTargetDelay (delaySamples[k]);
    }

    for (int m = 0; m < 5; ++m)
    {
        spread (smoothers[m].current, values);
        for (int k = 0; k < lanes; ++k)
            (lines[k]->*smootherMembers[m]).setCurrentValue (values[k]);
    }

    const auto scatter = [&] (V value, auto assign) noexcept
    {
        spread (value, values);
        for (int k = 0; k < lanes; ++k)
            assign (*lines[k], values[k]);
    };
    scatter (compressed, [] (BBDelay& l, double v) { l.compressed = v; });
    scatter (feedbackSignal, [] (BBDelay& l, double v) { l.feedbackSignal = v; });
    scatter (previousOutput, [] (BBDelay& l, double v) { l.previousOutput = v; });
    scatter (timeLowPassState, [] (BBDelay& l, double v) { l.delayTimeLowPass.setState (v); });
    scatter (highPassState, [] (BBDelay& l, double v) { l.outputHighPass.setState (static_cast<float> (v)); });
    scatter (colourS1, [] (BBDelay& l, double v) { l.noiseColourS1 = v; });
    scatter (colourS2, [] (BBDelay& l, double v) { l.noiseColourS2 = v; });

    compressorEnvelope.storeInto (compressorFilters);
    antiAlias.storeInto (antiAliasFilters);
    reconstructionFirst.storeInto (firstFilters);
    reconstructionSecond.storeInto (secondFilters);
    expanderEnvelope.storeInto (expanderFilters);

    context->setRandomState (random[lanes - 1]);
}

float BBDelay::shape (float s, float drive) noexcept
{
    return static_cast<float> (shapeLanes (static_cast<double> (s), static_cast<double> (drive)));
}

double BBDelay::delayInSamples (double seconds, double rate, double lfo, double depth,
                                double maxDelaySamples) noexcept
{
    return delayInSamplesLanes (seconds, rate, lfo, depth, maxDelaySamples);
}

double BBDelay::tick (double in) noexcept
{
    process (&in, 1);
    return in;
}

void BBDelay::process (double* samples, int numSamples) noexcept
{
    BBDelay* lines[1] { this };
    double* channels[1] { samples };
    processLanes<double> (lines, channels, numSamples);
}

void BBDelay::processPair (BBDelay& first, BBDelay& second, double* firstSamples, double* secondSamples,
                           int numSamples) noexcept
{
    BBDelay* lines[2] { &first, &second };
    double* channels[2] { firstSamples, secondSamples };
    processLanes<DoublePair> (lines, channels, numSamples);
}

bool BBDelay::hasFiniteState() const noexcept
{
    // A non-finite sample anywhere in the loop reaches the compressor within one trip round it
    // and then stays in its envelope, so these scalars are enough to notice it.
    return std::isfinite (compressed) && std::isfinite (feedbackSignal) && std::isfinite (previousOutput)
           && std::isfinite (compressorEnvelope.lastOut()) && std::isfinite (expanderEnvelope.lastOut())
           && std::isfinite (antiAlias.lastOut()) && std::isfinite (reconstructionSecond.lastOut());
}

void BBDelay::clearSignalState() noexcept
{
    lineA.clear();
    lineB.clear();
    clearFilterState();
}

void BBDelay::silenceGradually() noexcept
{
    lineA.clearGradually();
    lineB.clearGradually();
    clearFilterState();
}

void BBDelay::continueSilencing (std::size_t slots) noexcept
{
    lineA.continueClearing (slots);
    lineB.continueClearing (slots);
}

void BBDelay::clearFilterState() noexcept
{
    antiAlias.clear();
    reconstructionFirst.clear();
    reconstructionSecond.clear();
    compressorEnvelope.clear();
    expanderEnvelope.clear();
    noiseColourS1 = 0.0;
    noiseColourS2 = 0.0;
    outputHighPass.setState (0.0f);
    compressed = 1.0;
    feedbackSignal = 0.0;
    previousOutput = 0.0;
}

} // namespace stk
