#pragma once

#include "platform/aax/AaxInterfaces.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// What the AAX deliverable tells a host when the host registers it.
namespace aaxidentity
{
inline constexpr const char* effectIdentifier = "com.TavrinBrennic.K746OsmeraVinthal";
inline constexpr const char* manufacturerName = "Tavrin Brennic";
inline constexpr const char* productName = "K746 Osmera Vinthal";
inline constexpr std::uint32_t packageVersion = 0x10005;

// Reverb (0x8) | Delay (0x10) | Effect (0x2000).
inline constexpr std::uint32_t effectCategory = 0x2018;

inline constexpr aaxlayer::TypeId manufacturerId = 0x54617672; // 'Tavr'
inline constexpr aaxlayer::TypeId productId = 0x56356F72;      // 'V5or'
inline constexpr aaxlayer::TypeId firstMeterId = 0x4D657472;   // 'Metr'

// Fields of a component's processing context, in the order they are added.
enum ComponentField : aaxlayer::FieldIndex
{
    fieldAudioIn = 0,
    fieldAudioOut = 1,
    fieldBufferLength = 2,
    fieldBypass = 3,
    fieldPluginInstance = 4,
    fieldPreparedFlag = 5,
    fieldMeterTaps = 6,
    fieldSideChainIn = 7
};

enum PropertyIds : aaxlayer::PropertyId
{
    propertyManufacturerId = 11,
    propertyProductId = 12,
    propertyNativePluginId = 13,
    propertyAudioSuitePluginId = 14,
    propertyInputStemFormat = 51,
    propertyOutputStemFormat = 52,
    propertyCanBypass = 60,
    propertySupportsSideChainInput = 116,
    propertyMeterType = 200,
    propertyMeterOrientation = 201,
    propertyMultiMonoSupport = 304
};

// The host's stem formats in the order the framework walks them.
inline constexpr int stemFormatCount = 18;
aaxlayer::StemFormat stemFormatAt (int position);
juce::AudioChannelSet channelSetForStemFormat (aaxlayer::StemFormat format);
// The format of a channel set by its layout; stemFormatNone for a disabled or unknown set.
aaxlayer::StemFormat stemFormatForChannelSet (const juce::AudioChannelSet& set);
// The format of an auxiliary output by its channel count alone; stemFormatNone when there is none.
aaxlayer::StemFormat stemFormatForChannelCount (int channels);

// The framework's decision whether the host supports a stem format.
bool hostSupportsStemFormat (aaxlayer::StemFormat format, const aaxlayer::IFeatureInfo* stemFormatFeature);

// The processor a description is made from: a normal construction with the wrapper type AAX, so
// its parameter set includes the gain-reduction meter.
std::unique_ptr<juce::AudioProcessor> createAaxTypedProcessor();
} // namespace aaxidentity

// The registration entry: describes the effect into the collection. Returns resultSuccess, or
// resultNullObject when the collection hands out no effect descriptor.
aaxlayer::Result describeAaxCollection (aaxlayer::ICollection& collection);

// Fills the effect descriptor: names, category, meters, creation procedures and one component per
// channel layout that both the host and the processor accept.
void describeAaxEffect (aaxlayer::IEffectDescriptor& descriptor, const aaxlayer::IFeatureInfo* stemFormatFeature);

// Fills one component for the given layout and appends its native plug-in id to nativePluginIds.
void describeAaxComponent (aaxlayer::IComponentDescriptor& component,
                           const juce::AudioProcessor::BusesLayout& layout,
                           juce::AudioProcessor& processor,
                           juce::Array<juce::int32>& nativePluginIds,
                           int meterCount);
