/*
 * Finds the built bundle from a path fixed at build time, scans it once with JUCE's VST3 format
 * and opens the shared object directly to reach its factory the way the VST3 module loader does.
 * The format object and the scan result are function-local statics shared by every test in the
 * process. Each FactoryReference instead opens its own library handle, calls ModuleEntry before
 * GetPluginFactory, and undoes both in reverse order when it is destroyed.
 */
#include "PluginBundle.h"

#include <gtest/gtest.h>

namespace k746host
{
juce::File PluginBundle::sharedObject()
{
    // The path comes from a macro set at build time, so the tests always load the binary of the
    // current build.
    return juce::File (K746_VST3_BINARY);
}

juce::File PluginBundle::folder()
{
    // <bundle>.vst3/Contents/<arch>-linux/<name>.so
    return sharedObject().getParentDirectory().getParentDirectory().getParentDirectory();
}

juce::VST3PluginFormat& PluginBundle::format()
{
    static juce::VST3PluginFormat vst3Format;
    return vst3Format;
}

const juce::OwnedArray<juce::PluginDescription>& PluginBundle::scannedDescriptions()
{
    // The lambda runs once, on first use; the array it fills is kept for the rest of the process.
    static const auto descriptions = []
    {
        auto found = std::make_unique<juce::OwnedArray<juce::PluginDescription>>();
        format().findAllTypesForFile (*found, folder().getFullPathName());
        return found;
    }();
    return *descriptions;
}

const juce::PluginDescription& PluginBundle::description()
{
    const auto& found = scannedDescriptions();
    if (found.size() != 1)
    {
        ADD_FAILURE() << "scanning " << folder().getFullPathName() << " found " << found.size()
                      << " plug-ins, expected exactly one";
        static const juce::PluginDescription none;
        // A placeholder when nothing was found, so callers can still read fields after the failure
        // has been recorded.
        return found.isEmpty() ? none : *found.getFirst();
    }
    return *found.getFirst();
}

// The order of the VST3 module loader on Linux: open, ModuleEntry, GetPluginFactory; then
// release, ModuleExit, close. The module counts entries, so this nests with JUCE's own loader.
FactoryReference::FactoryReference()
{
    if (! library.open (PluginBundle::sharedObject().getFullPathName()))
        return;

    using ModuleEntryFunction = bool (PLUGIN_API*) (void*);
    auto* moduleEntry = reinterpret_cast<ModuleEntryFunction> (library.getFunction ("ModuleEntry"));
    // Set only when ModuleEntry exists and returns true, so the destructor calls ModuleExit only
    // after a successful entry.
    entered = moduleEntry != nullptr && moduleEntry (library.getNativeHandle());

    if (auto* getFactory = reinterpret_cast<GetFactoryFunction> (library.getFunction ("GetPluginFactory")))
        factory = getFactory();
}

FactoryReference::~FactoryReference()
{
    // Gives back the one reference GetPluginFactory handed out, before ModuleExit runs.
    if (factory != nullptr)
        factory->release();

    using ModuleExitFunction = bool (PLUGIN_API*)();
    if (entered)
        if (auto* moduleExit = reinterpret_cast<ModuleExitFunction> (library.getFunction ("ModuleExit")))
            moduleExit();

    library.close();
}

bool FactoryReference::moduleExports (const char* functionName)
{
    // Uses a handle of its own and never calls ModuleEntry, so checking an export leaves the
    // module's entry count alone.
    juce::DynamicLibrary lib;
    if (! lib.open (PluginBundle::sharedObject().getFullPathName()))
        return false;
    const bool found = lib.getFunction (functionName) != nullptr;
    lib.close();
    return found;
}

juce::String classIdToHex (const Steinberg::TUID classId)
{
    const auto id = Steinberg::FUID::fromTUID (classId);
    juce::String hex;
    for (auto word : { id.getLong1(), id.getLong2(), id.getLong3(), id.getLong4() })
        hex << juce::String::toHexString ((juce::int64) word).paddedLeft ('0', 8);
    return hex.toUpperCase();
}
} // namespace k746host
