/*
 * Builds the AAX registration description from a live processor. describeAaxCollection sets up the
 * framework and asks the host for its stem-format feature, then hands an effect descriptor to
 * describeAaxEffect. That function creates an AAX-typed processor and adds names, category and
 * meters, then walks every pair of host stem formats. Each pair that both the host and the
 * processor's bus negotiation accept becomes one component filled by describeAaxComponent. Meters
 * must be described first: their count fixes the meter ids that each component's meter-tap field
 * lists.
 */
#include "aax/AaxIdentity.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace aaxidentity
{
std::unique_ptr<juce::AudioProcessor> createAaxTypedProcessor()
{
    // The type must be set before construction so the processor sees AAX as its wrapper type.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    // Resetting afterwards keeps any later construction from also being tagged AAX.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

namespace
{
// Maps each meter category to the host's meter-type value by a fixed table; any other category
// falls to 5.
aaxlayer::PropertyValue meterTypeForCategory (juce::AudioProcessorParameter::Category category)
{
    using Category = juce::AudioProcessorParameter::Category;
    switch (category)
    {
        case Category::inputMeter:                          return 0;
        case Category::outputMeter:                         return 1;
        case Category::compressorLimiterGainReductionMeter: return 2;
        case Category::expanderGateGainReductionMeter:      return 3;
        case Category::analysisMeter:                       return 4;
        default:                                            return 5;
    }
}

bool isMeterCategory (juce::AudioProcessorParameter::Category category)
{
    // Keeps categories whose value has 2 in its upper 16 bits, the group the meter categories
    // share; every other parameter is skipped.
    return (((std::uint32_t) category & 0xFFFF0000u) >> 16) == 2;
}

// One meter per meter parameter, numbered in parameter order; a meter whose property map the
// host does not give is left out and uses no number. Returns the number of meters described.
int describeMeters (juce::AudioProcessor& processor, aaxlayer::IEffectDescriptor& descriptor)
{
    // Counts only meters actually added. Ids run firstMeterId, firstMeterId+1, … with no gaps,
    // which describeAaxComponent rebuilds from the count alone.
    int meterCount = 0;
    for (auto* parameter : processor.getParameters())
    {
        const auto category = parameter->getCategory();
        if (! isMeterCategory (category))
            continue;

        if (auto* properties = descriptor.NewPropertyMap())
        {
            properties->AddProperty (propertyMeterType, meterTypeForCategory (category));
            // Orientation is set to the same value for every meter.
            properties->AddProperty (propertyMeterOrientation, 1);
            descriptor.AddMeterDescription (firstMeterId + (aaxlayer::TypeId) meterCount++,
                                            parameter->getName (1024).toRawUTF8(), properties);
        }
    }
    return meterCount;
}

// Starts from each bus's default layout, so negotiation begins from what the processor would
// choose unprompted.
juce::AudioProcessor::BusesLayout defaultLayoutWithAllBusesEnabled (const juce::AudioProcessor& processor)
{
    juce::AudioProcessor::BusesLayout layout;
    for (const bool isInput : { true, false })
    {
        auto& buses = isInput ? layout.inputBuses : layout.outputBuses;
        for (int i = 0; i < processor.getBusCount (isInput); ++i)
            if (auto* bus = processor.getBus (isInput, i))
                buses.add (bus->getDefaultLayout());
    }
    return layout;
}

// The framework's rule for the full layout that goes with a pair of main-bus layouts: move the
// main buses to them one after the other, as the processor's own layout negotiation allows, and
// accept the result only when both main buses ended where asked and the processor accepts the
// layout with every other bus disabled. The rule's further branches for side-chain inputs and
// auxiliary outputs are not reproduced: this processor has one input and one output bus.
bool fullLayoutForMainBuses (const juce::AudioProcessor& processor,
                             const juce::AudioChannelSet& mainInput,
                             const juce::AudioChannelSet& mainOutput,
                             juce::AudioProcessor::BusesLayout& fullLayout)
{
    // Holds the layout that each isLayoutSupported call rewrites in place as negotiation proceeds.
    auto layout = defaultLayoutWithAllBusesEnabled (processor);

    if (auto* bus = processor.getBus (true, 0))
        if (! bus->isLayoutSupported (mainInput, &layout))
            return false;

    if (auto* bus = processor.getBus (false, 0))
        if (! bus->isLayoutSupported (mainOutput, &layout))
            return false;

    // Moving the output may have moved the input again.
    if (processor.getBusCount (true) > 0 && layout.inputBuses.getReference (0) != mainInput)
        return false;

    // Bus 0 is skipped. All other buses are forced disabled so the final check judges the main
    // pair alone.
    for (int i = 1; i < layout.inputBuses.size(); ++i)
        layout.inputBuses.getReference (i) = juce::AudioChannelSet::disabled();
    for (int i = 1; i < layout.outputBuses.size(); ++i)
        layout.outputBuses.getReference (i) = juce::AudioChannelSet::disabled();

    if (! processor.checkBusesLayoutSupported (layout))
        return false;

    // fullLayout is written only on success; on any false return it keeps what the caller passed.
    fullLayout = layout;
    return true;
}
} // namespace
} // namespace aaxidentity

void describeAaxComponent (aaxlayer::IComponentDescriptor& component,
                           const juce::AudioProcessor::BusesLayout& layout,
                           juce::AudioProcessor& processor,
                           juce::Array<juce::int32>& nativePluginIds,
                           int meterCount)
{
    using namespace aaxidentity;

    // The stem formats come from the negotiated layout. A set with no table entry yields
    // stemFormatNone.
    const auto mainInput = layout.getMainInputChannelSet();
    const auto mainOutput = layout.getMainOutputChannelSet();
    const auto inputFormat = stemFormatForChannelSet (mainInput);
    const auto outputFormat = stemFormatForChannelSet (mainOutput);

    // Fields are added in ComponentField order, so each field index matches its enum value.
    component.AddAudioIn (fieldAudioIn);
    component.AddAudioOut (fieldAudioOut);
    component.AddAudioBufferLength (fieldBufferLength);
    component.AddDataInPort (fieldBypass, 4, aaxlayer::dataInPortBuffered);
    // Eight bytes at the plug-in instance field; the flag that follows gets four.
    component.AddPrivateData (fieldPluginInstance, 8, 0);
    component.AddPrivateData (fieldPreparedFlag, 4, 0);

    if (meterCount > 0)
    {
        std::vector<aaxlayer::TypeId> meterIds;
        // Rebuilds the same consecutive ids describeMeters handed out. With 3 meters:
        // firstMeterId, +1, +2.
        for (int i = 0; i < meterCount; ++i)
            meterIds.push_back (firstMeterId + (aaxlayer::TypeId) i);
        component.AddMeters (fieldMeterTaps, meterIds.data(), (std::uint32_t) meterIds.size());
    }
    else
    {
        // The context has no gaps: a placeholder field stands where the meter taps would be.
        component.AddPrivateData (fieldMeterTaps, 8, 0);
    }

    auto* properties = component.NewPropertyMap();
    jassert (properties != nullptr);

    properties->AddProperty (propertyManufacturerId, (aaxlayer::PropertyValue) manufacturerId);
    properties->AddProperty (propertyProductId, (aaxlayer::PropertyValue) productId);
    properties->AddProperty (propertyCanBypass, 1);
    properties->AddProperty (propertyInputStemFormat, inputFormat);
    properties->AddProperty (propertyOutputStemFormat, outputFormat);

    // Each component's native id is also collected in nativePluginIds, one per accepted layout, in
    // the order components are made.
    const auto nativeId = processor.getAAXPluginIDForMainBusConfig (mainInput, mainOutput, false);
    nativePluginIds.add (nativeId);
    properties->AddProperty (propertyNativePluginId, nativeId);
    // The same main-bus pair asks for a second id, with the last argument true, for the AudioSuite
    // property.
    properties->AddProperty (propertyAudioSuitePluginId,
                             processor.getAAXPluginIDForMainBusConfig (mainInput, mainOutput, true));
    properties->AddProperty (propertyMultiMonoSupport, 1);

    // A side-chain input is declared only when input bus 1 is mono. Otherwise a placeholder keeps
    // the field index filled.
    if (layout.getChannelSet (true, 1) == juce::AudioChannelSet::mono())
    {
        component.AddSideChainIn (fieldSideChainIn);
        properties->AddProperty (propertySupportsSideChainInput, 1);
    }
    else
    {
        component.AddPrivateData (fieldSideChainIn, 8, 0);
    }

    // Caps auxiliary outputs at 15 and never below 0. Example: 3 output buses give 2, so buses 1
    // and 2 are visited.
    const int auxiliaryOutputs = juce::jlimit (0, 15, layout.outputBuses.size() - 1);
    for (int bus = 1; bus <= auxiliaryOutputs; ++bus)
    {
        const auto set = layout.getChannelSet (false, bus);
        // Stops at the first disabled bus, so auxiliaries after a gap are never described.
        if (set.isDisabled())
            break;

        const auto format = stemFormatForChannelCount (set.size());
        // Channel counts with no format are skipped silently, and later buses are still tried.
        if (format != aaxlayer::stemFormatNone)
            if (auto* outputBus = processor.getBus (false, bus))
                component.AddAuxOutputStem (0, format, outputBus->getName().toRawUTF8());
    }

    // The property map is attached here, so every property above must be added before this call.
    component.AddProcessProc_Native (aaxlayer::nativeProcessPlaceholder, properties);
}

void describeAaxEffect (aaxlayer::IEffectDescriptor& descriptor, const aaxlayer::IFeatureInfo* stemFormatFeature)
{
    using namespace aaxidentity;

    auto processor = createAaxTypedProcessor();
    const int inputBuses = processor->getBusCount (true);
    const int outputBuses = processor->getBusCount (false);

    // Puts the product name first and drops later exact, case-sensitive repeats, so it is always
    // the first name added.
    auto names = processor->getAlternateDisplayNames();
    names.insert (0, productName);
    names.removeDuplicates (false);
    for (const auto& name : names)
        descriptor.AddName (name.toRawUTF8());

    descriptor.AddCategory (effectCategory);

    // Must run before components are built, because each component needs meterCount.
    const int meterCount = describeMeters (*processor, descriptor);

    descriptor.AddProcPtr (aaxlayer::createEffectGuiPlaceholder, aaxlayer::procIdCreateEffectGui);
    descriptor.AddProcPtr (aaxlayer::createEffectParametersPlaceholder, aaxlayer::procIdCreateEffectParameters);

    juce::Array<juce::int32> nativePluginIds;
    // A direction with no buses gets zero formats. The loops below then run once for it with
    // stemFormatNone, rather than zero times.
    const int inputFormats = inputBuses > 0 ? stemFormatCount : 0;
    const int outputFormats = outputBuses > 0 ? stemFormatCount : 0;

    // With one input and one output bus this tries 18 × 18 = 324 format pairs. Each is filtered
    // first by host support, then by the processor.
    for (int in = 0; in < juce::jmax (inputFormats, 1); ++in)
    {
        const auto inputFormat = inputFormats > 0 ? stemFormatAt (in) : aaxlayer::stemFormatNone;

        for (int out = 0; out < juce::jmax (outputFormats, 1); ++out)
        {
            const auto outputFormat = outputFormats > 0 ? stemFormatAt (out) : aaxlayer::stemFormatNone;

            if (! hostSupportsStemFormat (inputFormat, stemFormatFeature)
                || ! hostSupportsStemFormat (outputFormat, stemFormatFeature))
                continue;

            juce::AudioProcessor::BusesLayout layout;
            if (! fullLayoutForMainBuses (*processor, channelSetForStemFormat (inputFormat),
                                          channelSetForStemFormat (outputFormat), layout))
                continue;

            // A descriptor the host fails to hand out just drops that layout.
            if (auto* component = descriptor.NewComponentDescriptor())
            {
                describeAaxComponent (*component, layout, *processor, nativePluginIds, meterCount);
                descriptor.AddComponent (component);
            }
        }
    }
}

aaxlayer::Result describeAaxCollection (aaxlayer::ICollection& collection)
{
    using namespace aaxidentity;

    // Kept alive for the whole call, because building the processor needs the framework's message
    // machinery.
    const juce::ScopedJuceInitialiser_GUI framework;

    std::unique_ptr<const aaxlayer::IFeatureInfo> stemFormatFeature;
    // Without a description host the feature stays null, and hostSupportsStemFormat falls back to
    // its index rule.
    if (const auto* host = collection.DescriptionHost())
        stemFormatFeature = host->AcquireFeatureProperties (aaxlayer::stemFormatFeatureId);

    auto* descriptor = collection.NewDescriptor();
    // Returns before anything is added to the collection.
    if (descriptor == nullptr)
        return aaxlayer::resultNullObject;

    describeAaxEffect (*descriptor, stemFormatFeature.get());

    collection.AddEffect (effectIdentifier, descriptor);
    collection.SetManufacturerName (manufacturerName);
    collection.AddPackageName (productName);
    collection.AddPackageName (productName);
    collection.SetPackageVersion (packageVersion);
    return aaxlayer::resultSuccess;
}
