/*
 * Tests how PluginProcessor keeps extra settings as children of its parameter tree's state, how
 * its saved state blob is laid out and read back, and how its A/B slots swap whole states. The
 * helpers count settings children, set a parameter the way a host would, and read a parameter's
 * plain value. Blob tests build state with getStateInformation and feed bytes to
 * setStateInformation. Damaged or foreign blobs must leave the live parameters exactly as they
 * were.
 */
#include <gtest/gtest.h>

#include "PresetTestSupport.h"
#include "TestSupport.h"
#include "core/PluginProcessor.h"

namespace
{
// Counts state children of the settings type; a count of 1 after three writes shows later writes
// update one child instead of appending new ones.
int countExtraChildren (const PluginProcessor& p)
{
    int n = 0;
    for (const auto& child : p.parameterTree.state)
        n += child.hasType (juce::Identifier (Ids::extraType)) ? 1 : 0;
    return n;
}

void setParam (PluginProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.parameterTree.getParameter (id);
    // setValueNotifyingHost takes a normalised 0..1 value, so the plain value, such as 7.5 for
    // regen, is first mapped through the parameter's own range.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float rawValue (const PluginProcessor& p, const juce::String& id)
{
    // getRawParameterValue gives the atomic holding the plain, unnormalised value, which is what
    // the tests compare against.
    return p.parameterTree.getRawParameterValue (id)->load();
}
} // namespace

TEST (SettingsStore, WritesAppendOnceAndMatchIdsWithoutCase)
{
    k746test::ScopedNoDocumentsRoot noPresetStore;
    PluginProcessor p;
    // With no settings child at all, the lookup returns Ids::invalidTree as its value.
    EXPECT_EQ (p.getExtraValue (Ids::presetIndex, Ids::extraType).toString(), Ids::invalidTree);

    p.setExtraValue (800, Ids::editorWidth, Ids::extraType);
    p.setExtraValue (900, Ids::editorWidth, Ids::extraType);
    // The third write uses an upper-cased id and a literal type string, yet the count stays 1 and
    // the read gives 1000.
    p.setExtraValue (1000, Ids::editorWidth.toUpperCase(), "extra");
    EXPECT_EQ (countExtraChildren (p), 1);
    EXPECT_EQ ((int) p.getExtraValue (Ids::editorWidth, Ids::extraType), 1000);

    // Settings children exist now, but none with this id.
    EXPECT_EQ (p.getExtraValue (Ids::presetIndex, Ids::extraType).toString(), Ids::invalidTree);
    // The same missing value read as an int gives 0.
    EXPECT_EQ ((int) p.getExtraValue (Ids::presetIndex, Ids::extraType), 0);
}

TEST (SettingsStore, DuplicateChildrenAreAllUpdatedAndTheFirstIsRead)
{
    k746test::ScopedNoDocumentsRoot noPresetStore;
    PluginProcessor p;
    for (int i = 0; i < 2; ++i)
    {
        // Two children with one id are appended by hand, bypassing setExtraValue, to set up
        // duplicates.
        juce::ValueTree child { "EXTRA" };
        child.setProperty ("id", Ids::presetName, nullptr);
        child.setProperty ("value", "name" + juce::String (i), nullptr);
        p.parameterTree.state.appendChild (child, nullptr);
    }
    // With duplicates, the read returns the first child's value.
    EXPECT_EQ (p.getExtraValue (Ids::presetName, Ids::extraType).toString(), "name0");
    p.setExtraValue ("both", Ids::presetName, Ids::extraType);
    for (const auto& child : p.parameterTree.state)
        if (child.getProperty ("id") == Ids::presetName)
            EXPECT_EQ (child.getProperty ("value").toString(), "both");
}

TEST (StateBlob, LayoutIsHeaderXmlAndZeroByte)
{
    PluginProcessor p;
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    // Nine bytes frame the XML: 4 of magic, 4 of length and a trailing zero byte.
    ASSERT_GT (blob.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // Bytes 4..7 hold the XML length little-endian; 8 header bytes + length + 1 zero byte make the
    // blob, hence size - 9.
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ ((size_t) length, blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);
    const auto xml = juce::String::fromUTF8 ((const char*) bytes + 8, (int) length);
    EXPECT_TRUE (xml.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <K746"));
    EXPECT_FALSE (xml.containsChar ('\n'));
}

TEST (StateBlob, RoundTripRestoresParametersAndSettings)
{
    PluginProcessor source;
    setParam (source, ParamIds::regen, 7.5f);
    setParam (source, ParamIds::mainOut, -3.0f);
    source.setExtraValue ("My Preset", Ids::presetName, Ids::extraType);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    PluginProcessor target;
    target.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (rawValue (target, ParamIds::regen), 7.5f);
    // Restoring also updates what getMirror reports for regen, not only the tree's raw value.
    EXPECT_FLOAT_EQ (target.getMirror (Param::regen), 7.5f);
    EXPECT_FLOAT_EQ (rawValue (target, ParamIds::mainOut), -3.0f);
    EXPECT_EQ (target.getExtraValue (Ids::presetName, Ids::extraType).toString(), "My Preset");
}

TEST (StateBlob, RootTagMatchesWithoutCaseAndOtherBlobsChangeNothing)
{
    PluginProcessor source;
    setParam (source, ParamIds::regen, 4.0f);
    juce::MemoryBlock lower, other;
    // copyXmlToBinary writes JUCE's own binary framing, so only the renamed root tag differs
    // between the two blobs.
    auto xml = source.parameterTree.copyState().createXml();
    xml->setTagName ("k746");
    juce::AudioProcessor::copyXmlToBinary (*xml, lower);
    xml->setTagName ("K747");
    juce::AudioProcessor::copyXmlToBinary (*xml, other);

    PluginProcessor target;
    target.setStateInformation (other.getData(), (int) other.getSize());
    // 0.31 is regen's value in a new processor, so the K747 blob changed nothing.
    EXPECT_FLOAT_EQ (rawValue (target, ParamIds::regen), 0.31f);
    target.setStateInformation (lower.getData(), (int) lower.getSize());
    EXPECT_FLOAT_EQ (rawValue (target, ParamIds::regen), 4.0f);

    // Truncated, wrong magic, wrong length, empty: the live state stays.
    juce::MemoryBlock good;
    source.getStateInformation (good);
    setParam (target, ParamIds::regen, 2.0f);
    // Only the 8 header bytes survive, so the length field points past the end.
    juce::MemoryBlock truncated (good.getData(), 8);
    juce::MemoryBlock badMagic (good);
    static_cast<char*> (badMagic.getData())[0] = 'X';
    juce::MemoryBlock hugeLength (good);
    // Byte 7 is the top byte of the little-endian length; 0x80 there makes the length far larger
    // than the blob.
    static_cast<unsigned char*> (hugeLength.getData())[7] = 0x80;
    for (auto* blob : { &truncated, &badMagic, &hugeLength })
    {
        target.setStateInformation (blob->getData(), (int) blob->getSize());
        EXPECT_FLOAT_EQ (rawValue (target, ParamIds::regen), 2.0f);
    }
    // Null data with size 0 is ignored too.
    target.setStateInformation (nullptr, 0);
    EXPECT_FLOAT_EQ (rawValue (target, ParamIds::regen), 2.0f);
}

TEST (AbSlots, SwitchAndBackKeepsTheLiveStateAndCopyFillsTheOtherSlot)
{
    PluginProcessor p;
    // Both slots start filled with the initial state, so switching always has something to load.
    p.getStateInformation (p.abStateB);
    p.getStateInformation (p.abStateA);

    setParam (p, ParamIds::regen, 6.0f);
    // Switching saves the live state (regen 6) into slot A and loads slot B, which holds the
    // initial 0.31.
    p.switchAbSlot (1);
    EXPECT_EQ (p.abActiveSlot, 1);
    EXPECT_FLOAT_EQ (rawValue (p, ParamIds::regen), 0.31f);
    setParam (p, ParamIds::regen, 9.0f);
    p.switchAbSlot (0);
    EXPECT_FLOAT_EQ (rawValue (p, ParamIds::regen), 6.0f);
    p.switchAbSlot (1);
    EXPECT_FLOAT_EQ (rawValue (p, ParamIds::regen), 9.0f);

    // The live state (regen 9 in slot B) is copied into slot A, so switching back to A still gives
    // 9.
    p.copyToOtherAbSlot();
    p.switchAbSlot (0);
    EXPECT_FLOAT_EQ (rawValue (p, ParamIds::regen), 9.0f);
}

TEST (AbSlots, SwitchingToAnEmptySlotOnlyStoresTheLiveState)
{
    k746test::ScopedNoDocumentsRoot noPresetStore;
    PluginProcessor p;
    setParam (p, ParamIds::regen, 6.0f);
    // Slot B is empty here, so switching only saves the live state into A and leaves the
    // parameters unchanged.
    p.switchAbSlot (1);
    EXPECT_FLOAT_EQ (rawValue (p, ParamIds::regen), 6.0f);
    EXPECT_GT (p.abStateA.getSize(), 0u);
}
