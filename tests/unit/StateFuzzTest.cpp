/*
 * Feeds the processor state blobs it cannot trust and checks that each restore leaves it usable.
 * The first test builds XML with bad parameter values, duplicate or unknown ids and odd settings,
 * then checks which values are taken, clamped or kept. The second test starts from a valid saved
 * state and mutates it with a fixed seed. Both share one fixture across all cases, so each restore
 * lands on whatever the previous case left. Every case goes through expectSaneAfterRestore, which
 * checks the normalised parameters, the mirror slots and the processed audio.
 */
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"

using k746test::ProcessorFixture;

namespace
{
juce::MemoryBlock blobOf (const juce::String& xmlText)
{
    juce::MemoryBlock blob;
    // Text that fails to parse yields an empty blob, which still goes through the restore.
    if (auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}

// Runs a second of audio and checks it stays finite and bounded, and every parameter in range.
void expectSaneAfterRestore (ProcessorFixture& f, const juce::MemoryBlock& blob, const juce::String& what)
{
    f->setStateInformation (blob.getData(), (int) blob.getSize());
    for (auto* parameter : f->getParameters())
    {
        // getValue is the normalised value, so anything outside 0 to 1 means a clamp was skipped.
        const float v = parameter->getValue();
        ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << what << " " << parameter->getName (50);
    }
    for (int p = 0; p < numParamSlots; ++p)
        ASSERT_TRUE (std::isfinite (f->getMirror ((Param) p))) << what << " slot " << p;

    auto audio = k746test::sine (2, 4800, 48000.0, 220.0, 0.5f);
    f.process (audio, 480);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (c, i)) && std::abs (audio.getSample (c, i)) < 16.0f)
                << what << " at " << i;
}
} // namespace

TEST (StateFuzz, HostileValuesRestoreWhatIsValidAndClampTheRest)
{
    ProcessorFixture f;
    f.prepare (48000.0, 480);
    const juce::String header = "<K746>";
    const struct { const char* body; const char* id; float expected; } cases[] = {
        { "<PARAM id='tb_k746_k742regen_sldr' value='nan'/>", "tb_k746_k742regen_sldr", 0.31f },
        { "<PARAM id='tb_k746_k742regen_sldr' value='inf'/>", "tb_k746_k742regen_sldr", 0.31f },
        { "<PARAM id='tb_k746_k742regen_sldr' value='1e30'/>", "tb_k746_k742regen_sldr", 10.0f },
        { "<PARAM id='tb_k746_k742regen_sldr' value='-1e30'/>", "tb_k746_k742regen_sldr", 0.0f },
        { "<PARAM id='tb_k746_k742regen_sldr' value='abc'/>", "tb_k746_k742regen_sldr", 0.0f },
        { "<PARAM id='tb_k746_mainout_sldr' value='4.5'/><PARAM id='tb_k746_nonexistent' value='3'/>", "tb_k746_mainout_sldr", 4.5f },
        { "<PARAM id='tb_k746_k742timesign_box' value='99'/>", "tb_k746_k742timesign_box", 6.0f },
    };
    for (const auto& c : cases)
    {
        expectSaneAfterRestore (f, blobOf (header + c.body + "</K746>"), c.body);
        // NaN and infinity keep 0.31, plus and minus 1e30 clamp to 10 and 0, and text that is not
        // a number reads as 0. An unknown id next to a valid one does not stop the valid one from
        // being restored.
        EXPECT_FLOAT_EQ (f->parameterTree.getRawParameterValue (c.id)->load(), c.expected) << c.body;
    }

    // Settings with odd values travel as they are and break nothing.
    expectSaneAfterRestore (f, blobOf ("<K746><EXTRA id='tb_k746_presetindex' value='-7'/>"
                                       "<EXTRA id='tb_k746_width' value='99999999'/>"
                                       "<EXTRA id='tb_k746_width' value='12'/>"
                                       "<EXTRA id='tb_k746_clockrateunit_btn' value='x'/></K746>"),
                            "settings");
    // Of the two width entries, the first (99999999) is the one read back, so the later 12 has no
    // effect.
    EXPECT_EQ ((int) f->getExtraValue (Ids::editorWidth, Ids::extraType), 99999999);
    // Even after an unreadable unit value, the clock rate still formats with one of the two known
    // unit suffixes.
    EXPECT_EQ (f->clockRateToText (120.0f).endsWith ("bpm") || f->clockRateToText (120.0f).endsWith ("ms"), true);
}

TEST (StateFuzz, RandomAndMutatedBlobsNeverBreakTheInstance)
{
    ProcessorFixture f;
    f.prepare (48000.0, 480);
    juce::MemoryBlock valid;
    f->getStateInformation (valid);

    // The fixed seed makes every round reproducible.
    juce::Random random (746);
    for (int round = 0; round < 150; ++round)
    {
        juce::MemoryBlock blob;
        // The five mutations take turns, so each one runs 30 times over the 150 rounds.
        switch (round % 5)
        {
            case 0: // noise
                // The size can be zero, so an empty blob is tried as well.
                blob.setSize ((size_t) random.nextInt (600));
                random.fillBitsRandomly (blob.getData(), blob.getSize());
                break;
            case 1: // truncation
                // The truncated length runs from 0 to one byte short of the full blob.
                blob = juce::MemoryBlock (valid.getData(), (size_t) random.nextInt ((int) valid.getSize()));
                break;
            case 2: // flipped bytes in the XML
                blob = valid;
                for (int k = 0; k < 8; ++k)
                    static_cast<char*> (blob.getData())[8 + random.nextInt ((int) blob.getSize() - 9)] = (char) random.nextInt (256);
                break;
            case 3: // a wrong or huge length field
                blob = valid;
                // Word 1 of the blob is the length that follows the header.
                static_cast<juce::uint32*> (blob.getData())[1] = (juce::uint32) random.nextInt();
                break;
            default: // right magic, other text
                blob.append ("VC2!", 4);
                blob.append ("\x20\0\0\0", 4);
                blob.append ("<NOTK746 a='1'/>                ", 32);
                break;
        }
        expectSaneAfterRestore (f, blob, "round " + juce::String (round));
        // An ASSERT inside the helper returns only from the helper, so the loop has to check for
        // the failure itself and stop there.
        if (testing::Test::HasFatalFailure())
            return;
    }
}
