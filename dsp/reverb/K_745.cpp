/*
 * Wires up the plate reverb module: prepare sizes the plate, the mix, the tail and the work
 * buffer, and process runs the trim, the plate, the tail and the mix on a copy of each block. The
 * setters map control values onto the plate and stages. A flush mutes the decay, and advanceFlush,
 * driven by the samples processed, mutes it again or restores it from the stored decay value.
 */
#include "dsp/reverb/K_745.h"

#include "dsp/toolkit/DSPContext.h"

#include <algorithm>
#include <cmath>

namespace
{
// The decay gain is the stored decay value scaled down a little, so that no setting holds the
// tank at unity.
constexpr double decayGainScale = 0.95;
} // namespace

K_745::K_745 (DSPContext* ctx)
    : context (ctx),
      tail (ctx),
      plate (ctx),
      inputTrim (std::make_unique<GainRamp>()),
      dryWet (std::make_unique<DryWetStage>())
{
    inputTrim->setImmediate (1.0f);
    plate.setEffectMix (1.0);
}

K_745::~K_745() = default;

void K_745::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    // Compared before spec is overwritten; the first prepare counts as a new rate only when the
    // rate differs from the default 44100.
    const bool newRate = newSpec.sampleRate != spec.sampleRate;
    const bool sameLayout = preparedChannels > 0 && ! newRate
                            && static_cast<int> (newSpec.numChannels) == preparedChannels;
    spec = newSpec;
    preparedChannels = static_cast<int> (spec.numChannels);
    plate.prepare (spec);
    if (newRate)
        plate.silence();
    dryWet->prepare (spec);
    tail.prepareOversampling (spec);
    // The ducker is rebuilt only when the rate or channel count changed or nothing was prepared
    // before, so a new block size keeps its state.
    if (! sameLayout)
        tail.prepareDucker (spec.sampleRate);
    inputTrim->setSampleRate (spec.sampleRate);
    tail.outputTrim->setSampleRate (spec.sampleRate);

    // Room for a stereo block even when prepared for mono, so the copy never reallocates.
    work.setSize (std::max (2, static_cast<int> (spec.numChannels)), static_cast<int> (spec.maximumBlockSize));
    work.clear();
}

void K_745::settleGlides() noexcept
{
    plate.settleGlides();
    dryWet->settle();
    inputTrim->settle();
    tail.outputTrim->settle();
}

void K_745::runPlate (juce::AudioBuffer<double>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() == 1)
        plate.process (buffer.getWritePointer (0), nullptr, numSamples);
    else if (buffer.getNumChannels() == 2)
        plate.process (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
}

void K_745::saturateBlock (juce::dsp::AudioBlock<double>& block) noexcept
{
    tail.saturateBlock (block);
}

void K_745::rest (int numSamples) noexcept
{
    // Only the first rest after processing starts the silencing; later calls just keep clearing
    // slices.
    if (! resting)
    {
        resting = true;
        plate.silenceGradually();
        tail.silenceFilters();
    }

    continueClearing (numSamples);
}

void K_745::continueClearing (int numSamples) noexcept
{
    // The longest plate line, the pre-delay, is clean within a quarter of a second.
    plate.continueSilencing (static_cast<std::size_t> (std::max (0, numSamples)) * stk::clearingSlotsPerSample);
}

void K_745::process (juce::AudioBuffer<double>& io) noexcept
{
    // Clearing slices go on while processing too, so a silencing begun by rest finishes either
    // way.
    resting = false;
    continueClearing (io.getNumSamples());

    // A non-finite value left in the tank would otherwise ring for the rest of the instance's
    // life; ordinary signals never trigger this.
    plate.clearIfNotFinite();

    // The plate works on the copy, leaving io as the dry block for the tail and the mix.
    work.makeCopyOf (io, true);
    inputTrim->apply (work);
    runPlate (work);

    tail.process (io, work);

    dryWet->mixInto (io, work);
}

void K_745::flushModule() noexcept
{
    plate.setDecayGain (0.0);
    flushSequence.request();
}

void K_745::advanceFlush (int numSamples) noexcept
{
    // The sequence reports, from the samples counted at this rate, whether a step is due now.
    switch (flushSequence.advance (numSamples, spec.sampleRate))
    {
        case FlushSequence::Step::repeatMute:
            plate.setDecayGain (0.0);
            break;
        case FlushSequence::Step::restore:
            restoreDecay();
            break;
        case FlushSequence::Step::none:
            break;
    }
}

void K_745::holdFlushMute() noexcept
{
    if (flushSequence.isRunning())
        plate.setDecayGain (0.0);
}

void K_745::timerCallback (int)
{
    // The flush steps are timed by the audio processed (advanceFlush); no timer runs.
}

void K_745::restoreDecay() noexcept
{
    // Shared by setDecay and the flush restore, so a restore brings back the latest decay setting.
    plate.setDecayGain (static_cast<double> (decayValue.load()) * decayGainScale);
}

void K_745::setDecay (float v) noexcept
{
    // Maps 0 ... 1 to 0.05 ... 1.045; with the 0.95 scale the decay gain runs from 0.0475 at v = 0
    // to about 0.993 at v = 1.
    decayValue = static_cast<float> (0.995 * static_cast<double> (v) + 0.05);
    restoreDecay();
}

void K_745::setDiffusion (float first, float second) noexcept
{
    // A setting of 100 gives 0.9, and 50 gives 0.45.
    plate.setDecayDiffusion (static_cast<double> ((first / 100.0f) * 0.9f),
                             static_cast<double> ((second / 100.0f) * 0.9f));
}

void K_745::setPlateSize (int index)
{
    // The float constants give 1.3f and 0.3f widened to double, slightly off 1.3 and 0.3.
    const double scale = index == 1 ? 1.0 : (index == 2 ? static_cast<double> (1.3f) : static_cast<double> (0.3f));

    // The delay lengths are rebuilt only on a real change of size, so repeating the same index
    // costs nothing.
    if (std::abs (plate.getPlateScale() - scale) > 0.01)
    {
        plate.setPlateScale (scale);
        plate.updateDelayLengths (context->workingRate());
    }
}

void K_745::setDamping (float hz) noexcept
{
    plate.setDamping (static_cast<double> (hz));
}

void K_745::setPreDelay (float ms) noexcept
{
    plate.setPreDelayTime (ms / 1000.0f);
}

void K_745::setHighPassCutoff (float hz) noexcept
{
    plate.setHighPassCutoff (static_cast<double> (hz));
}

void K_745::setLowPassCutoff (float hz) noexcept
{
    plate.setLowPassCutoff (static_cast<double> (hz));
}

void K_745::setMix (float x) noexcept
{
    // The stage takes the dry share: x = 0.3 leaves 0.7 dry.
    dryWet->setDryProportion (1.0f - x);
}

void K_745::setMixingRule (int rule) noexcept
{
    dryWet->setMixingRule (rule);
}

void K_745::setSaturation (float amount) noexcept
{
    tail.setSaturation (amount);
}

void K_745::setInputGain (float gain) noexcept
{
    inputTrim->setTarget (gain);
}

void K_745::setOutputGain (float gain) noexcept
{
    tail.setOutputGain (gain);
}

void K_745::setDuckerEnabled (int enabled) noexcept
{
    tail.setDuckerEnabled (enabled);
}
