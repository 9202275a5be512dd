/*
 * Holds one table of the host's stem formats, each paired with the matching framework channel set,
 * and answers lookups against it in both directions. Lookups by position, by format and by channel
 * set all scan this one table. Lookups by auxiliary channel count use a separate fixed choice of
 * formats. hostSupportsStemFormat asks the host's feature properties when the host answers by
 * property. Otherwise it assumes support for every format whose upper bits give an index of 12 or
 * less.
 */
#include "aax/AaxIdentity.h"

namespace aaxidentity
{
namespace
{
struct StemFormatEntry
{
    aaxlayer::StemFormat format;
    // Stores a function rather than a set. Captureless lambdas convert to it, so the table can be
    // a plain static array.
    juce::AudioChannelSet (*channelSet)();
};

const StemFormatEntry& entryAt (int position)
{
    // Built once on first use. The position is not checked and must lie in 0..stemFormatCount−1.
    static const StemFormatEntry entries[stemFormatCount] {
        { 0x00001, [] { return juce::AudioChannelSet::mono(); } },
        { 0x10002, [] { return juce::AudioChannelSet::stereo(); } },
        { 0x20003, [] { return juce::AudioChannelSet::createLCR(); } },
        { 0x30004, [] { return juce::AudioChannelSet::createLCRS(); } },
        { 0x40004, [] { return juce::AudioChannelSet::quadraphonic(); } },
        { 0x50005, [] { return juce::AudioChannelSet::create5point0(); } },
        { 0x60006, [] { return juce::AudioChannelSet::create5point1(); } },
        { 0x70006, [] { return juce::AudioChannelSet::create6point0(); } },
        { 0x80007, [] { return juce::AudioChannelSet::create6point1(); } },
        { 0x90007, [] { return juce::AudioChannelSet::create7point0SDDS(); } },
        { 0xA0008, [] { return juce::AudioChannelSet::create7point1SDDS(); } },
        { 0xB0007, [] { return juce::AudioChannelSet::create7point0(); } },
        { 0xC0008, [] { return juce::AudioChannelSet::create7point1(); } },
        { 0x140009, [] { return juce::AudioChannelSet::create7point0point2(); } },
        { 0xD000A, [] { return juce::AudioChannelSet::create7point1point2(); } },
        { 0xE0004, [] { return juce::AudioChannelSet::ambisonic (1); } },
        { 0x120009, [] { return juce::AudioChannelSet::ambisonic (2); } },
        { 0x130010, [] { return juce::AudioChannelSet::ambisonic (3); } },
    };
    return entries[position];
}

constexpr aaxlayer::StemFormat ambisonicFirstOrder = 0xE0004;
constexpr aaxlayer::StemFormat ambisonicSecondOrder = 0x120009;
constexpr int lastIndexAssumedSupported = 12;

// The upper 16 bits are the index. Example: 0xC0008 gives 12 and 0x140009 gives 20.
int stemFormatIndex (aaxlayer::StemFormat format) { return (int) ((std::uint32_t) format >> 16); }
} // namespace

aaxlayer::StemFormat stemFormatAt (int position)
{
    return entryAt (position).format;
}

juce::AudioChannelSet channelSetForStemFormat (aaxlayer::StemFormat format)
{
    // Linear scan with the first match winning. An unlisted format, such as stemFormatNone, gives
    // a disabled set.
    for (int i = 0; i < stemFormatCount; ++i)
        if (entryAt (i).format == format)
            return entryAt (i).channelSet();
    return juce::AudioChannelSet::disabled();
}

aaxlayer::StemFormat stemFormatForChannelSet (const juce::AudioChannelSet& set)
{
    // Compares whole channel sets, so two sets with equal channel counts but different layouts
    // still get different formats.
    for (int i = 0; i < stemFormatCount; ++i)
        if (entryAt (i).channelSet() == set)
            return entryAt (i).format;
    return aaxlayer::stemFormatNone;
}

aaxlayer::StemFormat stemFormatForChannelCount (int channels)
{
    switch (channels)
    {
        case 1:  return 0x00001;  // mono
        case 2:  return 0x10002;  // stereo
        case 3:  return 0x20003;  // LCR
        // Four channels map to quadraphonic, never to LCRS or first-order ambisonics.
        case 4:  return 0x40004;  // quadraphonic
        case 5:  return 0x50005;  // 5.0
        case 6:  return 0x60006;  // 5.1
        case 7:  return 0xB0007;  // 7.0
        case 8:  return 0xC0008;  // 7.1
        case 9:  return 0x140009; // 7.0.2
        case 10: return 0xD000A;  // 7.1.2
        case 16: return 0x130010; // third-order ambisonics (4 and 9 channels are taken above)
        default: return aaxlayer::stemFormatNone;
    }
}

bool hostSupportsStemFormat (aaxlayer::StemFormat format, const aaxlayer::IFeatureInfo* stemFormatFeature)
{
    if (stemFormatFeature != nullptr)
    {
        aaxlayer::FeatureSupport support {};
        // The host's property list is consulted only when its support level call succeeds and
        // reports support by property.
        if (stemFormatFeature->SupportLevel (support) == aaxlayer::resultSuccess
            && support == aaxlayer::FeatureSupport::byProperty)
        {
            const auto properties = stemFormatFeature->AcquireProperties();

            // Some hosts report first-order ambisonics as unsupported although they take it
            // whenever they take second order; the framework asks for second order instead.
            const auto asked = format == ambisonicFirstOrder ? ambisonicSecondOrder : format;

            aaxlayer::PropertyValue value = 0;
            // A missing property list or a failed lookup falls through to the index rule below
            // instead of returning false.
            if (properties != nullptr && properties->GetProperty (asked, value))
                return value == (aaxlayer::PropertyValue) aaxlayer::FeatureSupport::supported;
        }
    }
    // Example: 7.1 (index 12) passes and 7.0.2 (index 20) fails. Both ambisonic orders above first
    // also fail.
    return stemFormatIndex (format) <= lastIndexAssumedSupported;
}
} // namespace aaxidentity
