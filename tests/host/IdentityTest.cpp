// What a VST3 host learns about the plug-in before and while inserting it: the scan result,
// the module's factory and the classes it offers.
#include <gtest/gtest.h>

#include "HostTest.h"
#include "PluginBundle.h"

using namespace k746host;

namespace
{
// The same string must come back as the scan's name and descriptive name, as each factory class
// name and as the loaded instance's name.
const juce::String productName = "K746 Osmera Vinthal";
const juce::String vendor = "Tavrin Brennic";
const juce::String version = "1.0.5";
// The scan's category must equal this whole pipe-separated string, and both factory classes must
// report the same string.
const juce::String subCategories = "Fx|Delay|Distortion|Dynamics|Reverb";

// A host that identifies plug-ins by class id must see these in every build of this version:
// the words 0xABCDEF01, 0x9182FAEB (component) or 0x1234ABCD (controller), 'Tavr', 'V5or'.
constexpr const char* componentClassId = "ABCDEF019182FAEB5461767256356F72";
// Kept uppercase with no separators, because classIdToHex pads every word to eight digits and
// upper-cases the result.
constexpr const char* controllerClassId = "ABCDEF011234ABCD5461767256356F72";
} // namespace

TEST (HostScan, FindsOneEffectWithItsIdentity)
{
    // The folder's path goes into the failure message, and ASSERT stops here before description()
    // can add its own failure about the scan count.
    ASSERT_TRUE (PluginBundle::folder().isDirectory()) << PluginBundle::folder().getFullPathName();
    const auto& d = PluginBundle::description();

    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.name, productName);
    EXPECT_EQ (d.descriptiveName, productName);
    EXPECT_EQ (d.manufacturerName, vendor);
    EXPECT_EQ (d.version, version);
    EXPECT_EQ (d.category, subCategories);
    // An effect with one stereo main bus in each direction, as scanned before any layout is
    // negotiated.
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
    // The scanner must report the bundle folder, not the shared object inside it.
    EXPECT_EQ (juce::File (d.fileOrIdentifier), PluginBundle::folder());
}

TEST (HostModule, ExportsTheLinuxEntryPoints)
{
    // Each name is checked through a separate open of the library, without calling ModuleEntry.
    for (const char* entryPoint : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_TRUE (FactoryReference::moduleExports (entryPoint)) << entryPoint;
}

TEST (HostModule, HandsOutOneSharedFactory)
{
    // Both references are alive at the same time, so the second GetPluginFactory call must return
    // the very object the first one did; each destructor then releases one reference.
    FactoryReference first, second;
    ASSERT_NE (first.get(), nullptr);
    EXPECT_EQ (first.get(), second.get());
}

TEST (HostModule, FactoryInfoNamesTheVendor)
{
    FactoryReference factory;
    ASSERT_NE (factory.get(), nullptr);

    // Zero-filled, so fields the factory leaves untouched read as empty text.
    Steinberg::PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_EQ (fieldText (info.vendor), vendor);
    EXPECT_EQ (fieldText (info.email), "");
    // Exactly kUnicode, with no other flag bits set.
    EXPECT_EQ (info.flags, Steinberg::PFactoryInfo::kUnicode);
}

TEST (HostModule, OffersTheComponentThenTheController)
{
    struct ExpectedClass
    {
        const char* classId;
        const char* category;
    };
    const ExpectedClass expected[] = {
        { componentClassId, "Audio Module Class" },
        { controllerClassId, "Component Controller Class" },
    };

    FactoryReference factory;
    ASSERT_NE (factory.get(), nullptr);
    // Index 0 must be the component and index 1 the controller, which is the order the expected
    // table follows.
    ASSERT_EQ (factory->countClasses(), 2);

    // Queries the factory for IPluginFactory2; the pointer stays null when the factory does not
    // offer that interface.
    Steinberg::FUnknownPtr<Steinberg::IPluginFactory2> factory2 (factory.get());
    ASSERT_TRUE (factory2) << "the factory offers no extended class info";

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (expected[i].category);

        Steinberg::PClassInfo plain {};
        // Both the plain and the extended info are read for the same index, so the two calls must
        // agree on the class id.
        ASSERT_EQ (factory->getClassInfo (i, &plain), Steinberg::kResultOk);
        Steinberg::PClassInfo2 info {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), Steinberg::kResultOk);

        EXPECT_EQ (classIdToHex (plain.cid), expected[i].classId);
        EXPECT_EQ (classIdToHex (info.cid), expected[i].classId);
        EXPECT_EQ (fieldText (info.category), expected[i].category);
        EXPECT_EQ (info.cardinality, Steinberg::PClassInfo::kManyInstances);
        EXPECT_EQ (fieldText (info.name), productName);
        EXPECT_EQ (info.classFlags, 0u);
        EXPECT_EQ (fieldText (info.subCategories), subCategories);
        EXPECT_EQ (fieldText (info.vendor), vendor);
        EXPECT_EQ (fieldText (info.version), version);
        EXPECT_EQ (fieldText (info.sdkVersion), "VST 3.7.2");
    }
}

TEST_F (HostTest, InstanceReportsItsNameAndNoMidi)
{
    auto& plugin = host->instance();
    EXPECT_EQ (plugin.getName(), productName);
    EXPECT_FALSE (plugin.acceptsMidi());
    EXPECT_FALSE (plugin.producesMidi());
    // No event buses in either direction, which matches the instance neither accepting nor
    // producing MIDI.
    EXPECT_EQ (host->eventBusCount (Steinberg::Vst::kInput), 0);
    EXPECT_EQ (host->eventBusCount (Steinberg::Vst::kOutput), 0);
}

TEST_F (HostTest, OffersOneProgramAndNoProgramParameter)
{
    // A single program gives the host one program list with one entry and no program-change
    // parameter, so the host's own program list stays empty.
    auto units = host->componentInterface<Steinberg::Vst::IUnitInfo>();
    ASSERT_TRUE (units);
    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultTrue);
    EXPECT_EQ (list.programCount, 1);
    Steinberg::Vst::String128 name {};
    // The name is looked up by the list's own id, not by its index.
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultTrue);
    // String128 holds UTF-16 text, so it is reinterpreted as UTF-16 before being compared.
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) name)), "Default");

    auto& plugin = host->instance();
    EXPECT_EQ (plugin.getNumPrograms(), 0);
    EXPECT_EQ (plugin.getCurrentProgram(), 0);
}
