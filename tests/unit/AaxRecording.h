/*
 * Records every call that code under test makes on a fake AAX description layer as text in one
 * shared CallLog, so a test can compare the whole call sequence at once. RecordingCollection owns
 * one RecordingEffect and an optional RecordingHost. The effect creates numbered
 * RecordingComponents and property maps on demand, and every object holds a reference to the same
 * log, so entries from all of them interleave in call order. Each entry starts with its object's
 * name, and pointers handed back are logged by that name. Public switches let a test make the
 * fakes return nothing or report a stem-format feature.
 */
#pragma once

#include "aax/AaxIdentity.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A recording implementation of the AAX stand-in layer: every call on the collection, the
// descriptors and the property maps is written into one shared log as text, in call order.
namespace k746test
{
using CallLog = std::vector<std::string>;

// Prefixes "0x" to JUCE's hexadecimal text of the value widened to 64 bits, so 255 is logged as
// "0xff".
inline std::string hex (std::int64_t value)
{
    return "0x" + juce::String::toHexString ((juce::int64) value).toStdString();
}

// Names a procedure by comparing its address with the layer's three placeholder functions. Any
// other address logs as "unknown procedure", so a log never depends on where code was loaded.
inline std::string procName (const void* procedure)
{
    if (procedure == (const void*) aaxlayer::createEffectGuiPlaceholder)
        return "gui creation";
    if (procedure == (const void*) aaxlayer::createEffectParametersPlaceholder)
        return "effect-parameters creation";
    if (procedure == (const void*) aaxlayer::nativeProcessPlaceholder)
        return "native process";
    return "unknown procedure";
}

class RecordingPropertyMap final : public aaxlayer::IPropertyMap
{
public:
    RecordingPropertyMap (CallLog& l, std::string n) : log (l), name (std::move (n)) {}
    // The value is logged as hex after narrowing to 32 bits. The pair is also kept, in call order
    // and with duplicates.
    aaxlayer::Result AddProperty (aaxlayer::PropertyId id, aaxlayer::PropertyValue value) override
    {
        log.push_back (name + ".AddProperty(" + std::to_string (id) + ", " + hex ((std::uint32_t) value) + ")");
        properties.emplace_back (id, value);
        return aaxlayer::resultSuccess;
    }

    CallLog& log;
    const std::string name;
    // The pairs passed to AddProperty, so a test can inspect values beyond their logged text.
    std::vector<std::pair<aaxlayer::PropertyId, aaxlayer::PropertyValue>> properties;
};

class RecordingComponent final : public aaxlayer::IComponentDescriptor
{
public:
    RecordingComponent (CallLog& l, std::string n) : log (l), name (std::move (n)) {}

    aaxlayer::Result AddAudioIn (aaxlayer::FieldIndex f) override { return record ("AddAudioIn(" + std::to_string (f) + ")"); }
    aaxlayer::Result AddAudioOut (aaxlayer::FieldIndex f) override { return record ("AddAudioOut(" + std::to_string (f) + ")"); }
    aaxlayer::Result AddAudioBufferLength (aaxlayer::FieldIndex f) override { return record ("AddAudioBufferLength(" + std::to_string (f) + ")"); }
    aaxlayer::Result AddDataInPort (aaxlayer::FieldIndex f, std::uint32_t size, aaxlayer::DataInPortType type) override
    {
        return record ("AddDataInPort(" + std::to_string (f) + ", " + std::to_string (size) + ", " + std::to_string ((int) type) + ")");
    }
    aaxlayer::Result AddPrivateData (aaxlayer::FieldIndex f, std::int32_t size, std::uint32_t options) override
    {
        return record ("AddPrivateData(" + std::to_string (f) + ", " + std::to_string (size) + ", " + std::to_string (options) + ")");
    }
    // The ids are joined by spaces inside brackets. With a count of zero, ids is not read and the
    // entry ends in "[]".
    aaxlayer::Result AddMeters (aaxlayer::FieldIndex f, const aaxlayer::TypeId* ids, std::uint32_t count) override
    {
        std::string list;
        for (std::uint32_t i = 0; i < count; ++i)
            list += (i > 0 ? " " : "") + hex (ids[i]);
        return record ("AddMeters(" + std::to_string (f) + ", [" + list + "])");
    }
    aaxlayer::Result AddSideChainIn (aaxlayer::FieldIndex f) override { return record ("AddSideChainIn(" + std::to_string (f) + ")"); }
    aaxlayer::Result AddAuxOutputStem (aaxlayer::FieldIndex f, aaxlayer::StemFormat format, const char* n) override
    {
        return record ("AddAuxOutputStem(" + std::to_string (f) + ", " + hex (format) + ", " + n + ")");
    }
    // Every map from this component is named "<component>Map" without a number, so two maps from
    // one component log under the same name. The component keeps ownership, and the returned
    // pointer stays valid while the component lives.
    aaxlayer::IPropertyMap* NewPropertyMap() override
    {
        maps.push_back (std::make_unique<RecordingPropertyMap> (log, name + "Map"));
        record ("NewPropertyMap()");
        return maps.back().get();
    }
    // The map is named by casting it back to a RecordingPropertyMap, so it must be one this
    // recording layer created.
    aaxlayer::Result AddProcessProc_Native (aaxlayer::NativeProcessProc proc, aaxlayer::IPropertyMap* properties) override
    {
        return record ("AddProcessProc_Native(" + procName ((const void*) proc) + ", "
                       + static_cast<RecordingPropertyMap*> (properties)->name + ")");
    }

    CallLog& log;
    const std::string name;
    std::vector<std::unique_ptr<RecordingPropertyMap>> maps;

private:
    aaxlayer::Result record (const std::string& call)
    {
        log.push_back (name + "." + call);
        return aaxlayer::resultSuccess;
    }
};

class RecordingEffect final : public aaxlayer::IEffectDescriptor
{
public:
    explicit RecordingEffect (CallLog& l) : log (l) {}

    aaxlayer::Result AddName (const char* n) override { return record (std::string ("AddName(") + n + ")"); }
    aaxlayer::Result AddCategory (std::uint32_t bits) override { return record ("AddCategory(" + hex (bits) + ")"); }
    // With givesPropertyMaps false, only "NewPropertyMap() -> none" is logged. Otherwise maps are
    // numbered from the count so far, giving meterMap1, meterMap2 and so on.
    aaxlayer::IPropertyMap* NewPropertyMap() override
    {
        if (! givesPropertyMaps)
        {
            record ("NewPropertyMap() -> none");
            return nullptr;
        }
        maps.push_back (std::make_unique<RecordingPropertyMap> (log, "meterMap" + std::to_string (maps.size() + 1)));
        record ("NewPropertyMap()");
        return maps.back().get();
    }
    aaxlayer::Result AddMeterDescription (aaxlayer::TypeId id, const char* n, aaxlayer::IPropertyMap* properties) override
    {
        return record ("AddMeterDescription(" + hex (id) + ", " + n + ", " + static_cast<RecordingPropertyMap*> (properties)->name + ")");
    }
    aaxlayer::Result AddProcPtr (aaxlayer::CreateProc proc, aaxlayer::ProcPtrId id) override
    {
        return record ("AddProcPtr(" + procName ((const void*) proc) + ", " + std::to_string ((int) id) + ")");
    }
    // refusedComponents counts down refusals. Set to 2, the first two calls log "-> none" and
    // return null, and the third succeeds. Numbering follows components.size(), so refusals use up
    // no numbers and that third call yields component1.
    aaxlayer::IComponentDescriptor* NewComponentDescriptor() override
    {
        if (refusedComponents > 0)
        {
            --refusedComponents;
            record ("NewComponentDescriptor() -> none");
            return nullptr;
        }
        components.push_back (std::make_unique<RecordingComponent> (log, "component" + std::to_string (components.size() + 1)));
        record ("NewComponentDescriptor()");
        return components.back().get();
    }
    // Logs the component by name through a cast, so it must have come from NewComponentDescriptor
    // here.
    aaxlayer::Result AddComponent (aaxlayer::IComponentDescriptor* c) override
    {
        return record ("AddComponent(" + static_cast<RecordingComponent*> (c)->name + ")");
    }

    CallLog& log;
    bool givesPropertyMaps = true;
    int refusedComponents = 0;
    std::vector<std::unique_ptr<RecordingPropertyMap>> maps;
    std::vector<std::unique_ptr<RecordingComponent>> components;

private:
    aaxlayer::Result record (const std::string& call)
    {
        log.push_back ("effect." + call);
        return aaxlayer::resultSuccess;
    }
};

// The host's stem-format feature: a support level and, per stem format, an optional property.
struct StemFormatFeature
{
    // Returned by SupportLevel, so a test can make the query itself fail.
    aaxlayer::Result supportLevelResult = aaxlayer::resultSuccess;
    aaxlayer::FeatureSupport level = aaxlayer::FeatureSupport::byProperty;
    // Keyed by stem format; GetProperty looks up the requested property id here.
    std::map<aaxlayer::StemFormat, aaxlayer::FeatureSupport> formats;
};

class FakeFeatureProperties final : public aaxlayer::IFeatureProperties
{
public:
    explicit FakeFeatureProperties (const StemFormatFeature& f) : feature (f) {}
    // A format without an entry returns false and leaves value untouched. A format with one writes
    // its support level, cast to a property value.
    bool GetProperty (aaxlayer::PropertyId id, aaxlayer::PropertyValue& value) const override
    {
        const auto found = feature.formats.find (id);
        if (found == feature.formats.end())
            return false;
        value = (aaxlayer::PropertyValue) found->second;
        return true;
    }
    // A copy, so changes to the test's StemFormatFeature after construction have no effect.
    const StemFormatFeature feature;
};

class FakeFeatureInfo final : public aaxlayer::IFeatureInfo
{
public:
    explicit FakeFeatureInfo (const StemFormatFeature& f) : feature (f) {}
    // level is written even when supportLevelResult reports failure.
    aaxlayer::Result SupportLevel (aaxlayer::FeatureSupport& level) const override
    {
        level = feature.level;
        return feature.supportLevelResult;
    }
    // Each call returns a new object holding its own copy of the feature.
    std::unique_ptr<const aaxlayer::IFeatureProperties> AcquireProperties() const override
    {
        return std::make_unique<FakeFeatureProperties> (feature);
    }
    const StemFormatFeature feature;
};

class RecordingHost final : public aaxlayer::IDescriptionHost
{
public:
    RecordingHost (CallLog& l, std::optional<StemFormatFeature> f) : log (l), feature (std::move (f)) {}
    // The query is logged before the outcome is decided, so refused lookups still show. Ids other
    // than the stem-format feature, or a host built without a feature, yield null.
    std::unique_ptr<const aaxlayer::IFeatureInfo> AcquireFeatureProperties (const aaxlayer::FeatureId& id) const override
    {
        const bool stemFormats = id == aaxlayer::stemFormatFeatureId;
        log.push_back (std::string ("host.AcquireFeatureProperties(") + (stemFormats ? "stem formats" : "other") + ")");
        if (! stemFormats || ! feature.has_value())
            return nullptr;
        return std::make_unique<FakeFeatureInfo> (*feature);
    }
    CallLog& log;
    const std::optional<StemFormatFeature> feature;
};

class RecordingCollection final : public aaxlayer::ICollection
{
public:
    explicit RecordingCollection (CallLog& l) : log (l), effect (l) {}

    // Returns whatever host the test installed, possibly null, and logs the call either way.
    const aaxlayer::IDescriptionHost* DescriptionHost() override
    {
        log.push_back ("collection.DescriptionHost()");
        return host.get();
    }
    // Every successful call returns the same embedded effect, so repeated descriptors share one
    // effect and one log name.
    aaxlayer::IEffectDescriptor* NewDescriptor() override
    {
        log.push_back (std::string ("collection.NewDescriptor()") + (givesDescriptor ? "" : " -> none"));
        return givesDescriptor ? &effect : nullptr;
    }
    aaxlayer::Result AddEffect (const char* id, aaxlayer::IEffectDescriptor* e) override
    {
        // The descriptor is only compared with the embedded effect, never cast, so any other
        // pointer logs as "?".
        log.push_back (std::string ("collection.AddEffect(") + id + ", " + (e == &effect ? "effect" : "?") + ")");
        return aaxlayer::resultSuccess;
    }
    aaxlayer::Result SetManufacturerName (const char* n) override { return record (std::string ("SetManufacturerName(") + n + ")"); }
    aaxlayer::Result AddPackageName (const char* n) override { return record (std::string ("AddPackageName(") + n + ")"); }
    aaxlayer::Result SetPackageVersion (std::uint32_t v) override { return record ("SetPackageVersion(" + hex (v) + ")"); }

    CallLog& log;
    std::unique_ptr<RecordingHost> host;
    bool givesDescriptor = true;
    // Built from the constructor's log argument, so the effect writes into the same log as the
    // collection.
    RecordingEffect effect;

private:
    aaxlayer::Result record (const std::string& call)
    {
        log.push_back ("collection." + call);
        return aaxlayer::resultSuccess;
    }
};
} // namespace k746test
