#include "dsp/stages/ModuleTail.h"

ModuleTail::ModuleTail (DSPContext* context)
    : outputTrim (std::make_unique<GainRamp>()),
      saturation (makeK748 (context)),
      saturateStep ([this] (juce::dsp::AudioBlock<double>& block) { saturateBlock (block); })
{
    outputTrim->setImmediate (1.0f);
}

void ModuleTail::saturateBlock (juce::dsp::AudioBlock<double>& block) noexcept
{
    saturation->processBlock (block);
}

void ModuleTail::process (juce::AudioBuffer<double>& dry, juce::AudioBuffer<double>& wet) noexcept
{
    // The dry line records the input without oversampling too, so that switching it on delays
    // the recent input rather than silence or audio from long ago.
    const bool oversampled = oversampling.isEnabled();
    oversampling.ownDryLine->delayChannels (dry, oversampled);
    if (oversampled)
    {
        oversampling.processOversampled (wet, saturateStep);
    }
    else
    {
        oversampling.rest();
        juce::dsp::AudioBlock<double> block (wet);
        saturateBlock (block);
    }

    outputTrim->apply (wet);

    if (duckerSwitch != 0)
        ducker.process (dry, wet);
}
