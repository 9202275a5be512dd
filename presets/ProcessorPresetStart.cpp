/*
 * Sets up a new processor's preset store: the pipeline gets a callback that serialises the
 * processor's current state, and a readable start preset becomes the live state and both A/B
 * slots.
 */
#include "presets/ProcessorPresetStart.h"

#include "core/PluginProcessor.h"
#include "presets/PresetPipeline.h"

void restoreStartState (PluginProcessor& processor)
{
    processor.presetFiles = runConstructionPipeline (processor.presetFolder, [&processor] (juce::MemoryBlock& state)
    {
        processor.getStateInformation (state);
    });

    juce::MemoryBlock startState;
    if (! loadStartPreset (processor.presetFiles, processor.getExtraValue (Ids::presetIndex, Ids::extraType), startState))
        return;

    processor.setStateInformation (startState.getData(), (int) startState.getSize());
    // Both slots are read back from the processor after loading, so they hold its own encoding of
    // the state.
    processor.getStateInformation (processor.abStateB);
    processor.getStateInformation (processor.abStateA);
    processor.abActiveSlot = 0;
}
