/*
 * Keeps non-parameter settings inside the parameter tree's state, converts that state to and from
 * the host's binary form, and builds A/B slots on those two calls. Switching slots saves the
 * current state into the outgoing slot's block before restoring the incoming one. Both
 * setExtraValue and setStateInformation refresh the cached clock-rate unit, so text conversions
 * never need to read the tree.
 */
#include "core/PluginProcessor.h"

// Settings that are not parameters live as "EXTRA" children of the parameter tree's state, so
// they travel with host state, preset files and A/B slots.

void PluginProcessor::setExtraValue (const juce::var& value, const juce::String& settingId,
                                     const juce::String& childType)
{
    // Copying the ValueTree handle still edits the shared state, so changes land in parameterTree.
    auto state = parameterTree.state;
    bool matched = false;
    for (auto child : state)
    {
        if (child.getType().toString().equalsIgnoreCase (childType)
            && child.getProperty ("id").toString().equalsIgnoreCase (settingId))
        {
            child.setProperty ("value", value, &undoManager);
            // Every child matching both type and id, ignoring case, takes the value; a new child
            // is appended only when none matched.
            matched = true;
        }
    }

    if (! matched)
    {
        juce::ValueTree child { juce::Identifier (childType) };
        child.setProperty ("id", settingId, &undoManager);
        child.setProperty ("value", value, &undoManager);
        state.appendChild (child, &undoManager);
    }

    // Only the clock-rate unit is mirrored outside the tree, so only that id triggers a refresh.
    if (settingId.equalsIgnoreCase (Ids::clockRateUnit))
        refreshCachedSettings();
}

juce::var PluginProcessor::getExtraValue (const juce::String& settingId, const juce::String& childType) const
{
    const auto& state = parameterTree.state;
    for (const auto& child : state)
        if (child.getProperty ("id").toString().equalsIgnoreCase (settingId)
            && child.getType().toString().equalsIgnoreCase (childType))
            return child.getProperty ("value");

    // With no match the caller gets Ids::invalidTree.
    return Ids::invalidTree;
}

void PluginProcessor::refreshCachedSettings()
{
    clockRateUnitCache.store ((int) getExtraValue (Ids::clockRateUnit, Ids::extraType), std::memory_order_relaxed);
}

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto copy = parameterTree.copyState();
    if (const auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Null or empty data leaves the current state untouched.
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    // A document whose root tag is not the state type is rejected whole.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (Ids::stateType))
        return;

    // A stored value that is not a finite number would reach the DSP as NaN or infinity: such a
    // parameter takes its default instead. Everything else is clamped by the framework.
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        if (child->hasAttribute ("value") && ! std::isfinite (child->getDoubleAttribute ("value")))
            child->removeAttribute ("value");

    parameterTree.replaceState (juce::ValueTree::fromXml (*xml));
    refreshCachedSettings();
}

void PluginProcessor::switchAbSlot (int slot)
{
    if (slot == abActiveSlot || (slot != 0 && slot != 1))
        return;

    abActiveSlot = slot;
    if (slot == 1)
    {
        getStateInformation (abStateA);
        // If slot B was never saved, its block is empty and the restore returns early, so B starts
        // from the current settings.
        setStateInformation (abStateB.getData(), (int) abStateB.getSize());
    }
    else
    {
        getStateInformation (abStateB);
        setStateInformation (abStateA.getData(), (int) abStateA.getSize());
    }
}

void PluginProcessor::copyToOtherAbSlot()
{
    // The active state overwrites the inactive block; with slot 1 active, abStateA receives it.
    getStateInformation (abActiveSlot == 1 ? abStateA : abStateB);
}
