#include "dsp/BBDelay.h"

#include "dsp/BBDelayCoefficients.h"

#include <algorithm>
#include <cmath>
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
      noise (ctx),
      modulation (ctx),
      outputHighPass (ctx),
      delayTimeLowPass (ctx)
{
    reset();
}

void BBDelay::reset()
{
    sampleRate = 44100.0;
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
    sampleRate = spec.sampleRate;
    maxDelay = static_cast<unsigned long> (std::floor (static_cast<double> (maximumTime) * sampleRate));
    lineA.setMaximumDelay (maxDelay + 1);
    lineB.setMaximumDelay (maxDelay + 1);

    modulation.setFrequency (modRate);
    setOnePoleCoefficients();

    // Only channel 0 of the colouring filter is used, so it gets one channel even when the
    // owner's spec has none.
    auto noiseSpec = spec;
    noiseSpec.numChannels = 1;
    noiseColour.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    noiseColour.setResonance (0.707);
    noiseColour.setCutoffFrequency (100.0);
    noiseColour.prepare (noiseSpec);

    for (auto* smoother : { &depthSmoother, &amountSmoother, &feedbackSmoother, &delayTimeSmoother, &driveSmoother })
    {
        smoother->setSpec (spec);
        smoother->setTime (controlGlideTime);
    }

    amountSmoother.setCurrentValue (amount);
    feedbackSmoother.setCurrentValue (feedback);
    delayTimeSmoother.setCurrentValue (delayTime);
    driveSmoother.setCurrentValue (1.0);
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

float BBDelay::shape (float s, float drive) noexcept
{
    const auto c3 = static_cast<float> (static_cast<double> (drive) * 0.125);
    const auto c5 = static_cast<float> (static_cast<double> (drive) * 0.05555555555555555);

    if (s > 1.0f)
        return 1.0f - c3 - c5;

    if (s < -1.0f)
        return -1.0f - c3 + c5;

    return s - (s * c3) * s - ((s * c5) * s) * s + c3;
}

double BBDelay::delayInSamples (double seconds, double rate, double lfo, double depth,
                                double maxDelaySamples) noexcept
{
    const auto x0 = static_cast<float> (seconds * rate);
    const auto x = static_cast<float> (static_cast<double> (x0) * lfo * depth * modulationSwing
                                       + static_cast<double> (x0));
    return std::min (std::max (static_cast<double> (x), 1.0), maxDelaySamples);
}

double BBDelay::tick (double in) noexcept
{
    const double minTime = static_cast<double> (minimumTime);
    const double maxTime = static_cast<double> (maximumTime);

    const double smoothedTime = delayTimeSmoother.getNextValue (delayTime);
    const double time = std::clamp (smoothedTime, minTime, maxTime);

    const double noiseAmp = static_cast<double> (noiseGain.load());
    const double s = in * inputScale;

    // Compressor: divides by the envelope of its own output, roughly a square root of the level.
    const double envelope = compressorEnvelope.tickOrder<2> (std::abs (compressed));
    compressed = (0.5 * s + feedbackSignal) / (std::max (envelope, 1.0e-4) + 0.01);

    const double a = antiAlias.tickOrder<8> (compressed);
    const double lfo = modulation.tick();
    const double timeLowPassed = delayTimeLowPass.tick (time);

    previousOutput = std::clamp (previousOutput, -0.99, 0.99);
    const double white = noise.tick();

    // The noise follows the signal: white noise times the input times the previous output,
    // coloured by a 100 Hz low-pass.
    const auto noiseIn = static_cast<float> (noiseAmp * white * in * previousOutput);
    const double coloured = noiseColour.processSample (0, static_cast<double> (noiseIn));
    float n = static_cast<float> (coloured) * 160.0f;
    if (noiseSwitch.load() == 0.0)
        n = 0.0f;

    const double texture = amountSmoother.getNextValue (amount);
    const auto driveNow = static_cast<float> (driveSmoother.getNextValue (static_cast<double> (drive.load())));

    const auto sIn = static_cast<float> (a);
    const float shaped = shape (sIn, driveNow);
    const auto j = static_cast<float> (texture);
    const float lineInput = (1.0f - j) * sIn + (shaped + n) * j;

    const double clockTime = std::clamp (timeLowPassed, minTime, maxTime);
    const double depth = depthSmoother.getNextValue (modDepth);
    const double delaySamples = delayInSamples (clockTime, sampleRate, lfo, depth, static_cast<double> (maxDelay));
    lineA.setTargetDelay (delaySamples);
    lineB.setTargetDelay (delaySamples);

    const double delayed = lineA.tick (static_cast<double> (lineInput));
    const double reconstructed = reconstructionSecond.tickOrder<3> (reconstructionFirst.tickOrder<6> (delayed));

    // Expander: multiplies by the envelope of its input, undoing the compressor's square root.
    const double expanded = reconstructed * expanderEnvelope.tickOrder<2> (std::abs (reconstructed));
    const float highPassed = outputHighPass.tick (static_cast<float> (expanded));

    const double regen = feedbackSmoother.getNextValue (feedback);
    const double regenerated = std::clamp (regen * 2.5 * expanded, -feedbackLimit, feedbackLimit);
    feedbackSignal = pingPong.load() ? lineB.tick (regenerated) : regenerated;

    const double wet = wetMix;
    const double output = (1.0 - wet) * s + wet * static_cast<double> (highPassed);
    previousOutput = output / inputScale;
    return previousOutput;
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
    antiAlias.clear();
    reconstructionFirst.clear();
    reconstructionSecond.clear();
    compressorEnvelope.clear();
    expanderEnvelope.clear();
    noiseColour.reset();
    outputHighPass.setState (0.0f);
    compressed = 1.0;
    feedbackSignal = 0.0;
    previousOutput = 0.0;
}

} // namespace stk
