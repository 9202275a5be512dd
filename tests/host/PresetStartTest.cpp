// A new instance in a real host finds the shared preset folder under the documents root, creates
// the Default preset there on the first run and starts from whatever the Default preset holds.
#include <gtest/gtest.h>

#include "ExpectedParameters.h"
#include "HostedPlugin.h"
#include "../unit/TestSupport.h"

using namespace k746host;

namespace
{
// The preset sits under vendor and product folders below whichever documents root the test
// provides.
juce::File defaultPresetIn (const juce::File& documentsRoot)
{
    return documentsRoot.getChildFile ("Tavrin Brennic/K746 Osmera Vinthal/Presets/Default.K746Preset");
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; each caller
// asserts on null itself.
std::unique_ptr<HostedPlugin> loadInstance()
{
    juce::String error;
    auto plugin = HostedPlugin::load (error);
    EXPECT_NE (plugin, nullptr) << "the bundle did not load: " << error;
    return plugin;
}
} // namespace

TEST (PresetStart, FirstInstanceOnAnEmptyDocumentsRootCreatesTheDefaultPreset)
{
    k746test::TempDocumentsRoot root;
    const auto defaultFile = defaultPresetIn (root.getFolder());
    // The fresh root starts empty, so the file can only come from the instance loaded next.
    ASSERT_FALSE (defaultFile.exists());

    auto plugin = loadInstance();
    ASSERT_NE (plugin, nullptr);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (defaultFile.loadFileAsData (bytes));
    // JUCE's binary XML layout: a 4-byte magic, a 4-byte little-endian length, the XML text and a
    // trailing zero byte. A 1009-byte file must therefore declare a length of 1000, and anything
    // of 9 bytes or fewer holds no XML at all.
    ASSERT_GT (bytes.getSize(), 9u);
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) data, 4), "VC2!");
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (data + 4), bytes.getSize() - 9);
    EXPECT_EQ (data[bytes.getSize() - 1], 0);

    const auto state = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "K746");

    juce::StringArray parameterIds;
    juce::String presetName;
    // Gathers every PARAM id, and reads the preset name from the EXTRA child with the preset-name
    // id.
    for (auto* child : state->getChildIterator())
    {
        if (child->hasTagName ("PARAM"))
            parameterIds.add (child->getStringAttribute ("id"));
        else if (child->hasTagName ("EXTRA") && child->getStringAttribute ("id") == "tb_k746_presetname")
            presetName = child->getStringAttribute ("value");
    }
    // Equal counts together with containment of every expected id mean no parameter is missing and
    // no unknown one is saved.
    EXPECT_EQ (parameterIds.size(), (int) expectedParameters().size());
    for (const auto& expected : expectedParameters())
        EXPECT_TRUE (parameterIds.contains (expected.id)) << expected.id;
    EXPECT_EQ (presetName, "Default");
}

TEST (PresetStart, NewInstanceStartsFromTheReplacedDefaultPreset)
{
    k746test::TempDocumentsRoot root;
    const auto defaultFile = defaultPresetIn (root.getFolder());
    // The instance is destroyed at once, so the file is complete before the test edits it.
    loadInstance().reset(); // the first instance writes the Default preset

    struct Change
    {
        const char* id;
        double value;
    };
    const Change changes[] = {
        { "tb_k746_k742regen_sldr", 6.5 },
        { "tb_k746_k745damping_sldr", 12345.0 },
        { "tb_k746_duckingmode_sldr", 2.0 },
        { "tb_k746_k741mix_sldr", 42.0 },
    };

    juce::MemoryBlock bytes;
    ASSERT_TRUE (defaultFile.loadFileAsData (bytes));
    auto state = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    ASSERT_NE (state, nullptr);
    // Only the listed ids are rewritten; every other PARAM keeps the value the first instance
    // saved.
    for (auto* param : state->getChildWithTagNameIterator ("PARAM"))
        for (const auto& change : changes)
            if (param->getStringAttribute ("id") == change.id)
                param->setAttribute ("value", change.value);
    juce::MemoryBlock replaced;
    juce::AudioProcessor::copyXmlToBinary (*state, replaced);
    ASSERT_TRUE (defaultFile.replaceWithData (replaced.getData(), replaced.getSize()));

    auto plugin = loadInstance();
    ASSERT_NE (plugin, nullptr);
    for (const auto& change : changes)
        EXPECT_NEAR (plugin->value (change.id), (float) change.value, 1.0e-4f * juce::jmax (1.0f, (float) change.value)) << change.id;

    // A parameter the Default preset leaves alone keeps its default.
    const auto& untouched = expectedParameter ("tb_k746_k745decay_sldr");
    EXPECT_NEAR (plugin->value (untouched.id), untouched.hostDefault, 1.0e-5f);
}
