#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Vst3Sdk.h"

namespace k746host
{
// The built bundle as a DAW finds it: a folder "<name>.vst3" holding the shared object under
// Contents/<arch>-linux.
struct PluginBundle
{
    static juce::File sharedObject();
    static juce::File folder();

    // Every description JUCE's VST3 scanner finds in the bundle; scanned once per process.
    static const juce::OwnedArray<juce::PluginDescription>& scannedDescriptions();

    // The one description a host would offer to insert (fails the test when there is not
    // exactly one).
    static const juce::PluginDescription& description();

    static juce::VST3PluginFormat& format();
};

// The module's factory, fetched the way the VST3 module loader does: through the shared
// object's exported entry points. Each call of GetPluginFactory hands out one reference, which
// FactoryReference gives back when it goes.
class FactoryReference
{
public:
    using GetFactoryFunction = Steinberg::IPluginFactory* (PLUGIN_API*) ();

    FactoryReference();
    ~FactoryReference();

    FactoryReference (const FactoryReference&) = delete;
    FactoryReference& operator= (const FactoryReference&) = delete;

    Steinberg::IPluginFactory* get() const noexcept { return factory; }
    Steinberg::IPluginFactory* operator->() const noexcept { return factory; }

    // Whether the shared object exports a function of this name.
    static bool moduleExports (const char* functionName);

private:
    juce::DynamicLibrary library;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
};

// A class id as 32 hex digits: its four 32-bit words, most significant digit first, the way
// hosts write class ids in their plug-in lists.
juce::String classIdToHex (const Steinberg::TUID classId);

// Fixed-size UTF-8 text fields of the SDK's info structs.
template <size_t size>
juce::String fieldText (const char (&field)[size])
{
    return juce::String::fromUTF8 (field, (int) strnlen (field, size));
}
} // namespace k746host
