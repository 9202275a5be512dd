/*
 * Runs a stereo plate reverb one block at a time. The constructor ties the eight tank slots to
 * their delay lines and sizes every line for the largest plate at the sample rate, and
 * updateDelayLengths scales the lengths, tap offsets and filter coefficients to the working rate.
 * process cuts a block into stretches no longer than chunk or the tap room. For each stretch,
 * runInputs fills the diffused input buffers, readTankAhead reads tank outputs or modulation
 * targets ahead, tickTank runs the figure-of-eight sample by sample, lines that were read ahead
 * get their inputs written back, and tapSums forms the wet outputs from line history. The
 * smoothers, cached coefficients and per-stretch buffers are shared by these steps, so they must
 * run in that order within a stretch.
 */
#include "dsp/reverb/Lexicon.h"

#include "dsp/lanes/ModulatedReads.h"
#include "dsp/lanes/TapSum.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stk
{

namespace
{
// Used as exp (minusTwoPi * hz / rate), the pole of a one-pole filter; for example 1000 Hz at
// 48000 Hz gives exp (-0.1309), about 0.877.
constexpr double minusTwoPi = -6.283185307179586;

// Delay and glide speed of the decay smoother.
constexpr double decaySmootherTime = 9.999999747378752e-05;

// Each line is built empty with the toolkit's usual capacity and grown before use.
constexpr unsigned long initialCapacity = 4095;

// Modulation frequencies of the four tank allpasses (672, 908, 1800, 2656), in Hz.
constexpr double modulationHz[4] { 2.1, 1.97, 0.93, 1.3 };
// How far the modulated allpasses swing either side of their length, in base-length samples.
constexpr double modulationDepth = 8.0;

// Noise level by plate size, and the ceiling of the scaled noise sample.
const float smallPlateNoise = std::pow (10.0f, -4.5f);
const float mediumPlateNoise = std::pow (10.0f, -4.0f);
const float largePlateNoise = std::pow (10.0f, -3.5f);
const double noiseCeiling = static_cast<double> (std::pow (10.0f, -1.5f));

// Rounds to the nearest float and widens back, giving the single-precision rounding points the
// sound depends on.
inline double single (double x) noexcept
{
    return static_cast<double> (static_cast<float> (x));
}

// Eight seconds of samples at the given rate; for example 48000 Hz gives 384000.
inline double preDelayCapacity (double rate) noexcept
{
    return rate * 8.0;
}
} // namespace

// Indexed by Line, in samples at referenceRate. The pre-delays have no base length because their
// delay comes from setPreDelayTime in seconds.
const std::array<double, Lexicon::numLines> Lexicon::baseLengths {
    0.0, 0.0,
    142.0, 107.0, 379.0, 277.0,
    142.0, 107.0, 379.0, 277.0,
    672.0, 4453.0, 1800.0, 3720.0,
    908.0, 4217.0, 2656.0, 3163.0
};

// Signs alternate as + + - + - - -; the second right tap sits at 3327.
const std::array<Lexicon::Tap, 7> Lexicon::leftTaps { {
    { delay4217, 266 }, { delay4217, 2974 }, { allpass2656, 1913 }, { delay3163, 1996 },
    { delay4453, 1990 }, { allpass1800, 187 }, { delay3720, 1066 } } };

// Read with the same sign pattern and gain as leftTaps, through tapSums.
const std::array<Lexicon::Tap, 7> Lexicon::rightTaps { {
    { delay4453, 353 }, { delay4453, 3327 }, { allpass1800, 1228 }, { delay3720, 2673 },
    { delay4217, 2111 }, { allpass2656, 335 }, { delay3163, 121 } } };

Lexicon::Lexicon (DSPContext* context)
    : Effect (context),
      lines { {
          DelayL (context, 0.0, initialCapacity), DelayL (context, 0.0, initialCapacity),
          DelayL (context, 0.0, initialCapacity), DelayL (context, 0.0, initialCapacity),
          DelayL (context, 0.0, initialCapacity), DelayL (context, 0.0, initialCapacity),
          DelayL (context, 0.0, initialCapacity), DelayL (context, 0.0, initialCapacity),
          DelayL (context, 0.0, initialCapacity), DelayL (context, 0.0, initialCapacity),
          DelayL (context, 0.0, initialCapacity), DelayL (context, 0.0, initialCapacity),
          DelayL (context, 0.0, initialCapacity), DelayL (context, 0.0, initialCapacity),
          DelayL (context, 0.0, initialCapacity), DelayL (context, 0.0, initialCapacity),
          DelayL (context, 0.0, initialCapacity), DelayL (context, 0.0, initialCapacity) } },
      oscillators { { SineWave (context), SineWave (context), SineWave (context), SineWave (context) } },
      inputLowPassL (context), inputLowPassR (context),
      inputHighPassL (context), inputHighPassR (context),
      dampingLeft (context), dampingRight (context),
      noise (context),
      noiseShaper (context)
{
    // This order must match TankLineIndex, because tank[t] is addressed by that enum everywhere
    // else.
    const Line tankLines[8] { delay4453, delay3720, delay4217, delay3163, allpass672, allpass908, allpass1800, allpass2656 };
    for (size_t t = 0; t < 8; ++t)
        tank[t].line = &lines[tankLines[t]];

    // Sized before the first length computation, so that no length is ever clamped.
    sizeLines (context_->sampleRate());
    // Capacities follow the sample rate and lengths the working rate, which never exceeds it.
    updateDelayLengths (context_->workingRate());
    // Registers for sampleRateChanged. The destructor removes the registration so the context
    // never calls a destroyed plate.
    context_->addClient (this);
    // The noise shaper's 1 kHz pole uses the sample rate. It is not recomputed in
    // sampleRateChanged.
    noiseShaper.setCoefficient (std::exp (minusTwoPi * 1000.0 / context_->sampleRate()));
}

Lexicon::~Lexicon()
{
    context_->removeClient (this);
}

void Lexicon::sampleRateChanged (double, double)
{
    // Same order as in the constructor: capacity first, then lengths.
    sizeLines (context_->sampleRate());
    updateDelayLengths (context_->workingRate());
}

unsigned long Lexicon::lineCapacity (int line, double sampleRate) noexcept
{
    // For example, at 48000 Hz k is 48000 / 29761 * 1.3, about 2.097. The line delay4453 then
    // needs ceil (9336.6) + 260 = 9597 samples, so the minimum of 44100 applies.
    const double k = sampleRate / referenceRate * largestScale;
    const bool modulated = line == allpass672 || line == allpass908 || line == allpass1800 || line == allpass2656;
    // The modulated allpasses get their modulation depth of 8 base samples added before scaling,
    // so the full swing fits.
    const double longest = k * (baseLengths[(size_t) line] + (modulated ? modulationDepth : 0.0));
    // The chunk plus four samples of headroom leave room for a stretch to be read ahead past the
    // longest delay.
    const double needed = std::ceil (longest) + static_cast<double> (chunk + 4);
    // The lines that held these lengths before keep their size: their read positions, and so
    // their samples, depend on it to the last bit.
    return needed > static_cast<double> (minimumLineCapacity) ? static_cast<unsigned long> (needed) : minimumLineCapacity;
}

void Lexicon::sizeLines (double rate)
{
    // Truncated to whole samples, for both pre-delay lines alike.
    const auto preDelayMaximum = static_cast<unsigned long> (preDelayCapacity (rate));
    lines[preDelayL].setMaximumDelay (preDelayMaximum);
    lines[preDelayR].setMaximumDelay (preDelayMaximum);

    // Relies on the Line order: every line after the two pre-delays is a diffuser or tank line.
    for (int i = diffuserL1; i < numLines; ++i)
        lines[(size_t) i].setMaximumDelay (lineCapacity (i, rate));
}

void Lexicon::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The decay smoother steps once per sample; its time is set after its spec.
    decaySmoother.setSpec (spec, MSmoother::Pace::perSample);
    decaySmoother.setTime (decaySmootherTime);

    const auto preDelayMaximum = static_cast<unsigned long> (preDelayCapacity (spec.sampleRate));

    // The pre-delays get eight seconds at the prepared rate and glide when their target changes.
    for (auto line : { preDelayL, preDelayR })
    {
        lines[line].prepare (spec);
        lines[line].setMaximumDelay (preDelayMaximum);
        lines[line].setGlide (true);
    }

    // Every diffuser and tank line is prepared, set to glide and sized for the largest plate at
    // the prepared rate.
    for (int i = diffuserL1; i < numLines; ++i)
    {
        lines[(size_t) i].prepare (spec);
        lines[(size_t) i].setGlide (true);
        lines[(size_t) i].setMaximumDelay (lineCapacity (i, spec.sampleRate));
    }

    lowPassSmoother.setSpec (spec, MSmoother::Pace::perSample);
    highPassSmoother.setSpec (spec, MSmoother::Pace::perSample);
}

void Lexicon::settleGlides() noexcept
{
    decaySmoother.setCurrentValue (decayGain);
    lowPassSmoother.setCurrentValue (lowPassCutoff);
    highPassSmoother.setCurrentValue (highPassCutoff);

    const Line modulated[4] { allpass672, allpass908, allpass1800, allpass2656 };
    // The glide follows targets of centre + a single-precision swing of at most the excursion.
    const double reach = excursion * (1.0 + 1.0e-6) + 1.0e-9;
    // True only for a modulated allpass whose current glide delay lies within reach of its own
    // centre. Pre-delays, diffusers and fixed tank lines always settle.
    const auto swinging = [&] (int line)
    {
        for (size_t m = 0; m < 4; ++m)
            if (modulated[m] == line)
                return std::abs (lines[(size_t) line].getGlideDelay() - modulationCentres[m]) <= reach;
        return false;
    };

    for (int line = 0; line < numLines; ++line)
        if (! swinging (line))
            lines[(size_t) line].settleGlide();
}

void Lexicon::updateDelayLengths (double rate)
{
    // For example, a working rate of 48000 Hz with plate 1.0 gives k of about 1.6129. The target
    // of delay4453 becomes about 7182 samples and the excursion about 12.9 samples.
    const double k = rate / referenceRate * plateScale;
    lengthFactor = k;
    excursion = modulationDepth * k;

    for (auto line : { diffuserL1, diffuserL2, diffuserL3, diffuserL4,
                       diffuserR1, diffuserR2, diffuserR3, diffuserR4,
                       allpass672, allpass1800, allpass908, allpass2656,
                       delay4453, delay3720, delay4217, delay3163 })
        lines[line].setTargetDelay (k * baseLengths[line]);

    const Line modulated[4] { allpass672, allpass908, allpass1800, allpass2656 };

    // Same order as the oscillators and modulationHz, which readTankAhead and settleGlides rely
    // on.
    for (size_t i = 0; i < 4; ++i)
        modulationCentres[i] = k * baseLengths[modulated[i]];

    for (size_t i = 0; i < leftTaps.size(); ++i)
    {
        // Truncated toward zero; for example 266 * 1.6129 = 429.02 gives an offset of 429. One
        // index serves both sides because each side has seven taps.
        leftTapOffsets[i] = static_cast<int> (leftTaps[i].length * k);
        rightTapOffsets[i] = static_cast<int> (rightTaps[i].length * k);
    }

    for (size_t i = 0; i < 4; ++i)
        oscillators[i].setFrequency (modulationHz[i]);

    // Recomputed from the stored cutoff, so it overrides any coefficient setDamping computed at an
    // earlier rate.
    const double damping = std::exp (minusTwoPi * dampingCutoff / rate);
    dampingLeft.setCoefficient (damping);
    dampingRight.setCoefficient (damping);

    const double lowPass = std::exp (minusTwoPi * lowPassCutoff / rate);
    inputLowPassL.setCoefficient (lowPass);
    inputLowPassR.setCoefficient (lowPass);

    // The cutoff is rounded to float, exp is taken in double and the result is rounded to float.
    // This is the same value highPassCoefficient yields for that cutoff, so the smoothed and
    // settled paths agree.
    const double highPassHz = static_cast<double> (static_cast<float> (highPassCutoff.load()));
    const double highPass = single (std::exp (minusTwoPi * highPassHz / rate));
    inputHighPassL.setCoefficient (highPass);
    inputHighPassR.setCoefficient (highPass);
}

void Lexicon::setPreDelayTime (float seconds) noexcept
{
    preDelay = seconds;
    // Converted at the working rate; for example 0.05 s at 48000 Hz gives 2400 samples. The lines
    // move to it through their glide.
    const double samples = context_->workingRate() * static_cast<double> (seconds);
    lines[preDelayL].setTargetDelay (samples);
    lines[preDelayR].setTargetDelay (samples);
}

void Lexicon::setDecayDiffusion (double first, double second) noexcept
{
    // Read by tickTank on every sample, so a new value applies from the next sample ticked.
    decayDiffusion1 = first;
    decayDiffusion2 = second;
}

void Lexicon::setDamping (double hz) noexcept
{
    dampingCutoff = hz;
    // Applies at once, without smoothing, at the current working rate.
    const double coefficient = std::exp (minusTwoPi * hz / context_->workingRate());
    dampingLeft.setCoefficient (coefficient);
    dampingRight.setCoefficient (coefficient);
}

float Lexicon::highPassCoefficient (float cutoff, double rate) noexcept
{
    // Exact comparison: any change of the smoothed cutoff or the rate recomputes. The initial zero
    // rate ensures the first call with a real rate computes.
    if (cutoff != cachedHighPassCutoff || rate != cachedHighPassRate)
    {
        cachedHighPassCutoff = cutoff;
        cachedHighPassRate = rate;
        cachedHighPassCoefficient = static_cast<float> (std::exp (minusTwoPi * static_cast<double> (cutoff) / rate));
    }

    return cachedHighPassCoefficient;
}

double Lexicon::lowPassCoefficient (double cutoff, double rate) noexcept
{
    // Same caching as the high-pass, but in double throughout.
    if (cutoff != cachedLowPassCutoff || rate != cachedLowPassRate)
    {
        cachedLowPassCutoff = cutoff;
        cachedLowPassRate = rate;
        cachedLowPassCoefficient = std::exp (minusTwoPi * cutoff / rate);
    }

    return cachedLowPassCoefficient;
}

void Lexicon::runInputs (const double* left, const double* right, int count, double* dryLeft, double* dryRight,
                         double* decay) noexcept
{
    // Sized for one stretch, so count must not exceed chunk; process guarantees this.
    alignas (16) float highPassLeft[chunk], highPassRight[chunk];
    alignas (16) double lowPassLeft[chunk], lowPassRight[chunk];

    const double wr = context_->workingRate();
    const double highPassTarget = highPassCutoff;
    const double lowPassTarget = lowPassCutoff;
    const double decayTarget = decayGain;
    const double scale = plateScale;
    // The noise level depends on plate size: below 1 is small, exactly 1 is medium and anything
    // above is large, for example 1.3.
    const float level = scale < 1.0 ? smallPlateNoise : (scale == 1.0 ? mediumPlateNoise : largePlateNoise);

    // Smoothers at their targets stay there: their steps give the targets for the whole stretch.
    if (highPassSmoother.getCurrentValue() == highPassTarget && lowPassSmoother.getCurrentValue() == lowPassTarget
        && decaySmoother.getCurrentValue() == decayTarget)
    {
        highPassSmoother.setCurrentValue (highPassTarget);
        lowPassSmoother.setCurrentValue (lowPassTarget);
        decaySmoother.setCurrentValue (decayTarget);
        // One coefficient of each kind is computed and filled across the whole stretch.
        const float highPass = highPassCoefficient (static_cast<float> (highPassTarget), wr);
        const double lowPass = lowPassCoefficient (lowPassTarget, wr);
        std::fill (highPassLeft, highPassLeft + count, highPass);
        std::fill (highPassRight, highPassRight + count, highPass);
        std::fill (lowPassLeft, lowPassLeft + count, lowPass);
        std::fill (lowPassRight, lowPassRight + count, lowPass);
        // Rounded like the per-sample path, so the decay is the same whether or not the smoothers
        // are moving.
        std::fill (decay, decay + count, single (decayTarget));
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            // Input band limits: each smoother takes two steps per sample, the first for the left
            // filter, the second for the right one.
            highPassLeft[i] = highPassCoefficient (static_cast<float> (highPassSmoother.getNextValue (highPassTarget)), wr);
            highPassRight[i] = highPassCoefficient (static_cast<float> (highPassSmoother.getNextValue (highPassTarget)), wr);
            lowPassLeft[i] = lowPassCoefficient (lowPassSmoother.getNextValue (lowPassTarget), wr);
            lowPassRight[i] = lowPassCoefficient (lowPassSmoother.getNextValue (lowPassTarget), wr);
            // The decay smoother takes one step per sample, unlike the two per sample of the band
            // limits.
            decay[i] = single (decaySmoother.getNextValue (decayTarget));
        }
    }

    for (int i = 0; i < count; ++i)
    {
        // A little noise, scaled by the low-passed left input and never negative.
        double l = left[i];
        const double r = right[i];
        // The left input low-passed at 1 kHz. Its rounded value multiplies the noise, so silence
        // at the input adds no noise.
        const double B = noiseShaper.tick (l);
        // Negative noise samples clamp to zero, and large ones clamp to the ceiling.
        const double m = juce::jlimit (0.0, noiseCeiling, noise.tick() * static_cast<double> (level));
        // Only the left input receives noise. dryLeft therefore carries it into the dry mix as
        // well.
        l = l + single (B) * m;

        // Finite inputs leave the probe at zero. Infinity times zero and NaN both give NaN, which
        // then stays in the sum until clearFilterState resets it.
        inputProbe += (l + r) * 0.0;
        dryLeft[i] = l;
        dryRight[i] = r;
    }

    // Each input is independent of the tank, so each stage of the chains runs through the whole
    // stretch before the next, the two channels side by side where their arithmetic is the same.
    lines[preDelayL].tickEach (count, [dryLeft] (int i, double) noexcept { return dryLeft[i]; },
                               [this] (int i, double delayed) noexcept { diffusedLeft[i] = delayed; });
    // Each pre-delay's output goes into the diffused buffers, which the next two stages then
    // process in place.
    lines[preDelayR].tickEach (count, [dryRight] (int i, double) noexcept { return dryRight[i]; },
                               [this] (int i, double delayed) noexcept { diffusedRight[i] = delayed; });

    // Band limiting runs before diffusion, both on the whole stretch.
    bandLimitInputs (count, highPassLeft, highPassRight, lowPassLeft, lowPassRight);
    diffuseInputs (count);
}

void Lexicon::bandLimitInputs (int count, const float* highPassLeft, const float* highPassRight,
                               const double* lowPassLeft, const double* lowPassRight) noexcept
{
    // The high-pass in single precision with its state update in double, then the low-pass in
    // double.
    DoublePair highPassState = DoublePair::of (static_cast<double> (inputHighPassL.getState()),
                                               static_cast<double> (inputHighPassR.getState()));
    // Both filters carry their state in pairs, left and right side by side, and write it back once
    // the stretch is done.
    DoublePair lowPassState = DoublePair::of (inputLowPassL.getState(), inputLowPassR.getState());
    const DoublePair one = DoublePair::both (1.0);
    double* const diffused[] { diffusedLeft, diffusedRight };
    const double* const lowPasses[] { lowPassLeft, lowPassRight };

    for (int i = 0; i < count; ++i)
    {
        // The per-sample float coefficients are widened to double.
        const DoublePair highPass = DoublePair::of (static_cast<double> (highPassLeft[i]), static_cast<double> (highPassRight[i]));
        const DoublePair x = roundedToSingle (lanesAt<DoublePair> (diffused, i));
        // A one-pole low-pass, state = (1 - a) x + a state, rounded at each step. The high-passed
        // signal is the input minus that state. For example, 100 Hz at 48000 Hz gives an a of
        // about 0.987.
        const DoublePair feedback = roundedToSingle (highPass * highPassState);
        highPassState = roundedToSingle ((one - highPass) * x + feedback);
        const DoublePair highPassed = roundedToSingle (x - highPassState);

        const DoublePair lowPass = lanesAt<DoublePair> (lowPasses, i);
        // The low-pass state is kept in full double precision; only the value written out is
        // rounded.
        lowPassState = (one - lowPass) * highPassed + lowPass * lowPassState;
        spreadAt (roundedToSingle (lowPassState), diffused, i);
    }

    // An empty stretch leaves the filters untouched. Otherwise each filter object takes the last
    // coefficient and its final state, the high-pass state narrowed to float.
    if (count > 0)
    {
        inputHighPassL.setCoefficient (highPassLeft[count - 1]);
        inputHighPassR.setCoefficient (highPassRight[count - 1]);
        inputLowPassL.setCoefficient (lowPassLeft[count - 1]);
        inputLowPassR.setCoefficient (lowPassRight[count - 1]);
        inputHighPassL.setState (static_cast<float> (highPassState.first()));
        inputHighPassR.setState (static_cast<float> (highPassState.second()));
        inputLowPassL.setState (lowPassState.first());
        inputLowPassR.setState (lowPassState.second());
    }
}

void Lexicon::diffuseInputs (int count) noexcept
{
    // Each diffuser is an allpass around its line: the line's previous output feeds back.
    double* const diffused[] { diffusedLeft, diffusedRight };
    for (int d = 0; d < 4; ++d)
    {
        // Diffuser d uses the fixed gains of index d: 0.75 for the first two stages and 0.625 for
        // the last two.
        const DoublePair g = DoublePair::of (inputDiffusionL[d], inputDiffusionR[d]);
        DelayL::tickEachPair (lines[(size_t) (diffuserL1 + d)], lines[(size_t) (diffuserR1 + d)], count,
                              [&diffused, g] (int i, DoublePair previous) noexcept
                              {
                                  // With x as the stage's input, v = x + g z is returned to
                                  // tickEachPair and y = z - g v replaces x in place. The four
                                  // stages therefore chain through the same buffers.
                                  const DoublePair z = roundedToSingle (previous);
                                  const DoublePair v = roundedToSingle (roundedToSingle (z * g) + lanesAt<DoublePair> (diffused, i));
                                  spreadAt (roundedToSingle (z - v * g), diffused, i);
                                  return v;
                              });
    }
}

void Lexicon::tapSums (const std::array<Tap, 7>& taps, const int* offsets, int count, double* sums) const noexcept
{
    static constexpr double tapGain = 0.6;
    // The signs + + - + - - -: adding -1 times a term is subtracting the term, to the bit.
    static constexpr bool subtracted[7] { false, false, true, false, true, true, true };

    for (size_t t = 0; t < taps.size(); ++t)
    {
        // The first tap overwrites sums, so the buffer need not be zeroed; later taps add or
        // subtract with gain 0.6.
        const auto step = t == 0 ? tapsum::Step::first : (subtracted[t] ? tapsum::Step::subtract : tapsum::Step::add);
        // The history may come in several pieces, each landing at its own position in sums.
        lines[taps[t].line].forEachHistoryPiece (offsets[t], count, [sums, step] (const double* piece, int at, int n) noexcept
                                                 { tapsum::take (sums + at, piece, n, tapGain, step); });
    }
}

int Lexicon::tapRoom (const int* leftOffsets, const int* rightOffsets) const noexcept
{
    // Starts at the largest int and keeps the smallest memory size minus offset over all fourteen
    // taps. For example, a memory of 44100 with an offset of 4796 leaves 39304.
    long long room = std::numeric_limits<int>::max();
    for (size_t i = 0; i < 7; ++i)
    {
        room = std::min (room, static_cast<long long> (lines[leftTaps[i].line].getMemorySize()) - leftOffsets[i]);
        room = std::min (room, static_cast<long long> (lines[rightTaps[i].line].getMemorySize()) - rightOffsets[i]);
    }
    // At least 1, so process always advances.
    return static_cast<int> (std::max (room, 1LL));
}

double Lexicon::tick (double l, double r) noexcept
{
    double left = l, right = r;
    // A block of one sample; process stores the right output in lastFrame_[1].
    process (&left, &right, 1);
    return left;
}

void Lexicon::process (double* left, double* right, int numSamples) noexcept
{
    // The inputs run through a chunk of samples before the tank, and the taps are read after it.
    alignas (16) double dryLeft[chunk], dryRight[chunk], sumLeft[chunk], sumRight[chunk];
    alignas (16) double decay[chunk];

    // The offsets are copied once per block, so tapRoom and tapSums see the same values even if
    // updateDelayLengths runs meanwhile.
    int leftOffsets[7], rightOffsets[7];
    for (size_t i = 0; i < 7; ++i)
    {
        leftOffsets[i] = leftTapOffsets[i];
        rightOffsets[i] = rightTapOffsets[i];
    }
    // A tap room below chunk makes every stretch shorter.
    const int chunkSize = std::min (chunk, tapRoom (leftOffsets, rightOffsets));

    // The mix is read once per block, and the dry gain is rounded to single.
    const double mix = getEffectMix();
    const double dry = single (1.0 - mix);

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        // Each pass has a count of at least 1, since start stays below numSamples.
        const int count = std::min (chunkSize, numSamples - start);
        double* l = left + start;
        double* r = right != nullptr ? right + start : nullptr;

        // Without a right channel, the left input feeds both sides.
        runInputs (l, r != nullptr ? r : l, count, dryLeft, dryRight, decay);
        readTankAhead (count);

        // When all eight lines were read ahead, tickTank<true> skips the per-line test on every
        // reading.
        if (std::all_of (tank.begin(), tank.end(), [] (const TankLine& t) { return t.ahead; }))
            for (int i = 0; i < count; ++i)
                tickTank<true> (i, diffusedLeft[i], diffusedRight[i], decay[i]);
        else
            for (int i = 0; i < count; ++i)
                tickTank<false> (i, diffusedLeft[i], diffusedRight[i], decay[i]);

        // Lines read ahead receive their stretch of inputs only now. The fixed lines also get the
        // stretch's last output, history[count].
        for (size_t t = 0; t < 8; ++t)
            if (tank[t].ahead)
            {
                if (t < modulated672)
                    tank[t].line->writeAhead (count, tank[t].inputs, tank[t].history[count]);
                else
                    tank[t].line->writeInputs (count, tank[t].inputs);
            }

        // Taps are read after the tank writes, so they cover this stretch's samples.
        tapSums (leftTaps, leftOffsets, count, sumLeft);
        tapSums (rightTaps, rightOffsets, count, sumRight);

        for (int i = 0; i < count; ++i)
            l[i] = sumLeft[i] * mix + dry * dryLeft[i];
        if (r != nullptr)
            for (int i = 0; i < count; ++i)
                r[i] = sumRight[i] * mix + dry * dryRight[i];

        lastFrame_[0] = l[count - 1];
        // Computed even without a right channel, so lastOut (1) always holds the right wet and dry
        // mix.
        lastFrame_[1] = sumRight[count - 1] * mix + dry * dryRight[count - 1];
    }
}

void Lexicon::readTankAhead (int count) noexcept
{
    // history[0] is each line's output before the stretch. When ahead, history[i] is the output
    // seen at sample i.
    for (int t = 0; t < 8; ++t)
        tank[t].history[0] = tank[t].line->lastOut();

    // The four fixed lines are longer than a stretch, so while they sit still their outputs for
    // it are already in their memory.
    for (int t = fixed4453; t <= fixed3163; ++t)
        tank[t].ahead = tank[t].line->readAhead (count, tank[t].outputs());

    // The modulated lines follow their oscillators, which do not depend on the signal, and are
    // longer than a stretch too: their glides and reads can run ahead.
    const double depth = excursion;
    const TankLineIndex modulated[4] { modulated672, modulated908, modulated1800, modulated2656 };
    // These locals hide the member lines for the rest of the function.
    stk::DelayL* lines[4];
    SineWave* waves[4];
    double centres[4];
    double* outs[4];
    for (int m = 0; m < 4; ++m)
    {
        lines[m] = tank[modulated[m]].line;
        waves[m] = &oscillators[(size_t) m];
        centres[m] = modulationCentres[(size_t) m];
        outs[m] = tank[modulated[m]].outputs();
    }
    // One result for all four modulated lines: either all four are read ahead or none is.
    const bool ahead = modulatedreads::readAhead (lines, waves, centres, depth, count, outs);
    for (const auto m : modulated)
        tank[m].ahead = ahead;
    if (ahead)
        return;

    // Otherwise the tank ticks them sample by sample, toward these targets.
    SineWave::tickPair (oscillators[0], oscillators[1], count, tank[modulated672].targets, tank[modulated908].targets);
    SineWave::tickPair (oscillators[2], oscillators[3], count, tank[modulated1800].targets, tank[modulated2656].targets);
    for (int m = 0; m < 4; ++m)
    {
        // target = single (sine * depth) + centre. For example, a sine of 0.5 with a depth of 12.9
        // about a centre of 1083.8 gives 1090.25.
        double* targets = tank[modulated[m]].targets;
        for (int i = 0; i < count; ++i)
            targets[i] = single (targets[i] * depth) + centres[m];
    }
}

template <bool allAhead>
void Lexicon::tickTank (int i, double Ld, double Rd, double K) noexcept
{
    TankLine& line4453 = tank[fixed4453];
    TankLine& line3720 = tank[fixed3720];
    TankLine& line4217 = tank[fixed4217];
    TankLine& line3163 = tank[fixed3163];
    TankLine& line672 = tank[modulated672];
    TankLine& line908 = tank[modulated908];
    TankLine& line1800 = tank[modulated1800];
    TankLine& line2656 = tank[modulated2656];

    // Read on every sample, so concurrent writes land between two samples.
    const double dd1 = decayDiffusion1;
    const double dd2 = decayDiffusion2;
    const float Kf = static_cast<float> (K);

    // Left tank half, fed by the right diffused input and the right half's previous output.
    const double z1 = single (line672.lastOut<allAhead> (i));
    // Feedback from the right half's last line, 3163, whose output was last written on the
    // previous sample. That output closes the figure-of-eight.
    const double u1 = single (K * line3163.lastOut<allAhead> (i) + Rd + single (z1 * dd1));
    line672.tickModulated<allAhead> (i, u1);
    const double y1 = single (z1 - u1 * dd1);

    const double damped1 = single (dampingLeft.tick (line4453.tick<allAhead> (i, y1)));
    const double z2 = line1800.lastOut<allAhead> (i);
    // Summed in float, with each term rounded to float first.
    const float u2 = static_cast<float> (damped1) * Kf + static_cast<float> (z2 * dd2);
    line1800.tickModulated<allAhead> (i, static_cast<double> (u2));
    const double y2 = single (z2 - static_cast<double> (u2) * dd2);
    // This sample's left-half output, fed straight into the right half below.
    const double oL = line3720.tick<allAhead> (i, y2);

    // Right tank half, fed by the left diffused input and the left half's output of this sample.
    const double z3 = line908.lastOut<allAhead> (i);
    // The float grouping matters: the decayed left output plus the left diffused input is formed
    // first, then added to the allpass feedback.
    const float u3 = static_cast<float> (z3 * dd1) + (static_cast<float> (oL) * Kf + static_cast<float> (Ld));
    line908.tickModulated<allAhead> (i, static_cast<double> (u3));
    const double y3 = single (z3 - static_cast<double> (u3) * dd1);

    const double damped2 = single (dampingRight.tick (line4217.tick<allAhead> (i, y3)));
    const double z4 = line2656.lastOut<allAhead> (i);
    const float u4 = static_cast<float> (damped2) * Kf + static_cast<float> (z4 * dd2);
    line2656.tickModulated<allAhead> (i, static_cast<double> (u4));
    const double y4 = single (z4 - static_cast<double> (u4) * dd2);
    // The output is dropped here; the next sample reads it back through lastOut at the top of the
    // left half.
    line3163.tick<allAhead> (i, y4);
}

bool Lexicon::clearIfNotFinite() noexcept
{
    // Covers the noise probe, the last frame, every filter state and the smoothers' current
    // values.
    bool finite = std::isfinite (inputProbe)
                  && std::isfinite (lastFrame_[0]) && std::isfinite (lastFrame_[1])
                  && std::isfinite (inputHighPassL.getState()) && std::isfinite (inputHighPassR.getState())
                  && std::isfinite (inputLowPassL.getState()) && std::isfinite (inputLowPassR.getState())
                  && std::isfinite (dampingLeft.getState()) && std::isfinite (dampingRight.getState())
                  && std::isfinite (noiseShaper.getState())
                  && std::isfinite (decaySmoother.getCurrentValue())
                  && std::isfinite (lowPassSmoother.getCurrentValue())
                  && std::isfinite (highPassSmoother.getCurrentValue());

    // Whatever circulates in the diffusers and the tank shows up at their outputs within one
    // pass; the pre-delay lines only ever hold inputs, which the probe has seen.
    for (int i = diffuserL1; finite && i < numLines; ++i)
        finite = std::isfinite (lines[(size_t) i].lastOut());

    // If everything is finite, nothing is touched.
    if (finite)
        return false;

    // One non-finite value clears every line and filter at once.
    clearState();
    return true;
}

void Lexicon::clearState() noexcept
{
    // Every line is zeroed at once.
    for (auto& line : lines)
        line.clear();
    clearFilterState();
}

void Lexicon::silenceGradually() noexcept
{
    // The lines fade out through continueSilencing, while the filter state is cleared at once.
    for (auto& line : lines)
        line.clearGradually();
    clearFilterState();
}

void Lexicon::continueSilencing (std::size_t slots) noexcept
{
    // Each line zeroes up to `slots` more of its memory per call.
    for (auto& line : lines)
        line.continueClearing (slots);
}

void Lexicon::clearFilterState() noexcept
{
    // These one-pole filters take a double state.
    for (auto* filter : { &inputLowPassL, &inputLowPassR, &dampingLeft, &dampingRight, &noiseShaper })
        filter->setState (0.0);

    // The high-pass filters keep their state in float.
    inputHighPassL.setState (0.0f);
    inputHighPassR.setState (0.0f);

    // Finite smoothers keep their position, so the settings keep gliding from where they were.
    // Only a NaN or infinite value restarts at zero.
    for (auto* smoother : { &decaySmoother, &lowPassSmoother, &highPassSmoother })
        if (! std::isfinite (smoother->getCurrentValue()))
            smoother->setCurrentValue (0.0);

    // Resets the last frame and the probe, so clearIfNotFinite passes on the next check.
    lastFrame_[0] = 0.0;
    lastFrame_[1] = 0.0;
    inputProbe = 0.0;
}

} // namespace stk
