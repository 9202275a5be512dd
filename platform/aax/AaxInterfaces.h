#pragma once

#include <cstdint>
#include <memory>

// Our own stand-in for the parts of the AAX plug-in interface that describing the plug-in uses.
// The real interface comes with a vendor library that is not available on this platform; this
// layer declares only the operations the description makes, under the names the host side uses,
// so the description can be built and checked here. Objects handed out by New... calls stay
// owned by the object that created them; Acquire... calls hand ownership to the caller.
namespace aaxlayer
{
using Result = std::int32_t;
inline constexpr Result resultSuccess = 0;
inline constexpr Result resultNullObject = -20004;

using TypeId = std::uint32_t;        // four-character codes (meter ids, manufacturer, product)
using FieldIndex = std::uint32_t;    // position of a field in a component's processing context
using PropertyId = std::int32_t;
using PropertyValue = std::int32_t;
using StemFormat = std::int32_t;     // (index in the host's format list << 16) | channel count

// The "no channels" format, used for a direction without buses.
inline constexpr StemFormat stemFormatNone = 0;

// A host feature, named by a 128-bit identifier.
struct FeatureId
{
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];

    bool operator== (const FeatureId& other) const noexcept
    {
        for (int i = 0; i < 8; ++i)
            if (data4[i] != other.data4[i])
                return false;
        return data1 == other.data1 && data2 == other.data2 && data3 == other.data3;
    }
};

// {729DD3E6-D3DC-484C-9169-F064A012601D}: which stem formats the host supports.
inline constexpr FeatureId stemFormatFeatureId { 0x729DD3E6, 0xD3DC, 0x484C, { 0x91, 0x69, 0xF0, 0x64, 0xA0, 0x12, 0x60, 0x1D } };

// How far the host supports a feature; byProperty means "ask the feature's properties".
enum class FeatureSupport : std::int32_t
{
    unsupported = 0,
    supported = 1,
    byProperty = 2
};

// Properties the host attaches to a feature (for the stem-format feature: one per stem format,
// holding a FeatureSupport value).
class IFeatureProperties
{
public:
    virtual ~IFeatureProperties() = default;
    virtual bool GetProperty (PropertyId id, PropertyValue& value) const = 0;
};

class IFeatureInfo
{
public:
    virtual ~IFeatureInfo() = default;
    virtual Result SupportLevel (FeatureSupport& level) const = 0;
    virtual std::unique_ptr<const IFeatureProperties> AcquireProperties() const = 0;
};

class IDescriptionHost
{
public:
    virtual ~IDescriptionHost() = default;
    virtual std::unique_ptr<const IFeatureInfo> AcquireFeatureProperties (const FeatureId& feature) const = 0;
};

class IPropertyMap
{
public:
    virtual ~IPropertyMap() = default;
    virtual Result AddProperty (PropertyId id, PropertyValue value) = 0;
};

// Procedures the framework registers: instance creation (GUI, effect parameters) and the
// native processing callback.
using CreateProc = void* (*)();
using NativeProcessProc = void (*) (void* const instancesBegin[], const void* instancesEnd);

enum ProcPtrId : std::uint32_t
{
    procIdCreateEffectParameters = 0,
    procIdCreateEffectGui = 1
};

enum DataInPortType : std::uint32_t
{
    dataInPortUnbuffered = 0,
    dataInPortBuffered = 1
};

class IComponentDescriptor
{
public:
    virtual ~IComponentDescriptor() = default;
    virtual Result AddAudioIn (FieldIndex field) = 0;
    virtual Result AddAudioOut (FieldIndex field) = 0;
    virtual Result AddAudioBufferLength (FieldIndex field) = 0;
    virtual Result AddDataInPort (FieldIndex field, std::uint32_t sizeInBytes, DataInPortType type) = 0;
    virtual Result AddPrivateData (FieldIndex field, std::int32_t sizeInBytes, std::uint32_t options) = 0;
    virtual Result AddMeters (FieldIndex field, const TypeId* meterIds, std::uint32_t meterCount) = 0;
    virtual Result AddSideChainIn (FieldIndex field) = 0;
    virtual Result AddAuxOutputStem (FieldIndex field, StemFormat format, const char* nameUtf8) = 0;
    virtual IPropertyMap* NewPropertyMap() = 0;
    virtual Result AddProcessProc_Native (NativeProcessProc process, IPropertyMap* properties) = 0;
};

class IEffectDescriptor
{
public:
    virtual ~IEffectDescriptor() = default;
    virtual Result AddName (const char* nameUtf8) = 0;
    virtual Result AddCategory (std::uint32_t categoryBits) = 0;
    virtual IPropertyMap* NewPropertyMap() = 0;
    virtual Result AddMeterDescription (TypeId meterId, const char* nameUtf8, IPropertyMap* properties) = 0;
    virtual Result AddProcPtr (CreateProc procedure, ProcPtrId id) = 0;
    virtual IComponentDescriptor* NewComponentDescriptor() = 0;
    virtual Result AddComponent (IComponentDescriptor* component) = 0;
};

class ICollection
{
public:
    virtual ~ICollection() = default;
    virtual const IDescriptionHost* DescriptionHost() = 0;
    virtual IEffectDescriptor* NewDescriptor() = 0;
    virtual Result AddEffect (const char* effectIdentifier, IEffectDescriptor* effect) = 0;
    virtual Result SetManufacturerName (const char* nameUtf8) = 0;
    virtual Result AddPackageName (const char* nameUtf8) = 0;
    virtual Result SetPackageVersion (std::uint32_t version) = 0;
};

// Stand-ins for the framework's procedures that the description registers. In the AAX
// deliverable these are the wrapper's GUI creation, effect-parameters creation (which creates
// the processor) and processing callback; here they are never called.
inline void* createEffectGuiPlaceholder() { return nullptr; }
inline void* createEffectParametersPlaceholder() { return nullptr; }
inline void nativeProcessPlaceholder (void* const[], const void*) {}
} // namespace aaxlayer
