/*
 * Drives describeAaxCollection and describeAaxComponent against recording fakes that log each call
 * as a line of text, then compares the logs with expected sequences. The helpers build the
 * expected calls for one component, append the fixed ending of a registration, and read the
 * described stem formats back out of a recorded effect. Further tests check the per-format
 * host-support rule, the AAX-typed temporary processor, and that registration leaves the preset
 * folder byte for byte as constructing an ordinary instance does. Tests that register run inside a
 * TempDocumentsRoot, whose folder the preset tests read back.
 */
#include <gtest/gtest.h>

#include "AaxRecording.h"
#include "PresetTestSupport.h"
#include "TestSupport.h"
#include "aax/AaxIdentity.h"
#include "core/PluginProcessor.h"
#include "tests/support/StubProcessor.h"

using namespace k746test;

namespace
{
// These values serve both as keys of the host's support map and as the values expected in
// properties 51 and 52.
constexpr aaxlayer::StemFormat mono = 0x1, stereo = 0x10002;

// Marks every format the identity layer lists as unsupported, then allows mono and stereo again,
// so exactly two components are described.
StemFormatFeature monoAndStereoOnly()
{
    StemFormatFeature feature;
    for (int i = 0; i < aaxidentity::stemFormatCount; ++i)
        feature.formats[aaxidentity::stemFormatAt (i)] = aaxlayer::FeatureSupport::unsupported;
    feature.formats[mono] = aaxlayer::FeatureSupport::supported;
    feature.formats[stereo] = aaxlayer::FeatureSupport::supported;
    return feature;
}

// The calls one component makes; ids worked out as 'jcaa' / 'jyaa' + (input index << 8) +
// output index, with mono at index 1 and stereo at index 2 of the framework's layout list.
CallLog componentCalls (const std::string& c, aaxlayer::StemFormat format, std::uint32_t nativeId,
                        std::uint32_t audioSuiteId, bool withMeter)
{
    // The property map is named after its component plus "Map", matching how the recording fakes
    // name the maps they hand out.
    const auto m = c + "Map";
    return {
        "effect.NewComponentDescriptor()",
        c + ".AddAudioIn(0)",
        c + ".AddAudioOut(1)",
        c + ".AddAudioBufferLength(2)",
        c + ".AddDataInPort(3, 4, 1)",
        c + ".AddPrivateData(4, 8, 0)",
        c + ".AddPrivateData(5, 4, 0)",
        withMeter ? c + ".AddMeters(6, [0x4d657472])" : c + ".AddPrivateData(6, 8, 0)",
        c + ".NewPropertyMap()",
        m + ".AddProperty(11, 0x54617672)",
        m + ".AddProperty(12, 0x56356f72)",
        m + ".AddProperty(60, 0x1)",
        m + ".AddProperty(51, " + hex (format) + ")",
        m + ".AddProperty(52, " + hex (format) + ")",
        m + ".AddProperty(13, " + hex (nativeId) + ")",
        m + ".AddProperty(14, " + hex (audioSuiteId) + ")",
        m + ".AddProperty(304, 0x1)",
        c + ".AddPrivateData(7, 8, 0)",
        c + ".AddProcessProc_Native(native process, " + m + ")",
        "effect.AddComponent(" + c + ")",
    };
}

// Expected logs are assembled from pieces, so one componentCalls result can be reused for either
// component position.
void append (CallLog& log, const CallLog& more) { log.insert (log.end(), more.begin(), more.end()); }

// Closes every successful registration. The package name is added twice, so the expected log lists
// it twice.
const CallLog registrationEnd {
    "collection.AddEffect(com.TavrinBrennic.K746OsmeraVinthal, effect)",
    "collection.SetManufacturerName(Tavrin Brennic)",
    "collection.AddPackageName(K746 Osmera Vinthal)",
    "collection.AddPackageName(K746 Osmera Vinthal)",
    "collection.SetPackageVersion(0x10005)",
};

// Comparing whole joined strings makes a mismatch print both complete logs, not just the first
// differing entry.
std::string joined (const CallLog& log)
{
    std::string text;
    for (const auto& line : log)
        text += line + "\n";
    return text;
}

// The (input, output) stem formats of every component described, in order.
std::vector<std::pair<int, int>> describedFormats (const RecordingEffect& effect)
{
    std::vector<std::pair<int, int>> formats;
    for (const auto& component : effect.components)
    {
        // -1 stays in place when a component never set that property. Only the first property map
        // of each component is read.
        int in = -1, out = -1;
        for (const auto& [id, value] : component->maps.front()->properties)
        {
            if (id == 51) in = value;
            if (id == 52) out = value;
        }
        formats.emplace_back (in, out);
    }
    return formats;
}
} // namespace

TEST (AaxIdentity, RegistrationMakesEveryCallInOrder)
{
    TempDocumentsRoot root;
    CallLog log;
    RecordingCollection collection (log);
    // With a host whose features allow only mono and stereo, the log opens with one feature query.
    collection.host = std::make_unique<RecordingHost> (log, monoAndStereoOnly());

    EXPECT_EQ (describeAaxCollection (collection), aaxlayer::resultSuccess);

    CallLog expected {
        "collection.DescriptionHost()",
        "host.AcquireFeatureProperties(stem formats)",
        "collection.NewDescriptor()",
        "effect.AddName(K746 Osmera Vinthal)",
        "effect.AddCategory(0x2018)",
        "effect.NewPropertyMap()",
        "meterMap1.AddProperty(200, 0x2)",
        "meterMap1.AddProperty(201, 0x1)",
        "effect.AddMeterDescription(0x4d657472, GR, meterMap1)",
        "effect.AddProcPtr(gui creation, 1)",
        "effect.AddProcPtr(effect-parameters creation, 0)",
    };
    // The stereo ids exceed the mono ones by 0x101, because (2 << 8) + 2 and (1 << 8) + 1 are
    // added to the same bases, as described above componentCalls.
    append (expected, componentCalls ("component1", mono, 0x6A636262, 0x6A796262, true));
    append (expected, componentCalls ("component2", stereo, 0x6A636363, 0x6A796363, true));
    append (expected, registrationEnd);

    EXPECT_EQ (joined (log), joined (expected));
}

TEST (AaxIdentity, WithoutEffectDescriptorRegistrationFails)
{
    TempDocumentsRoot root;
    CallLog log;
    RecordingCollection collection (log);
    // The refused descriptor ends registration at once, with -20004, and the log stops there. No
    // host is set here, so no feature query is logged.
    collection.givesDescriptor = false;

    EXPECT_EQ (describeAaxCollection (collection), -20004);
    EXPECT_EQ (joined (log), joined ({ "collection.DescriptionHost()", "collection.NewDescriptor() -> none" }));
}

TEST (AaxIdentity, RefusedMeterMapAndComponentAreSkipped)
{
    TempDocumentsRoot root;
    CallLog log;
    RecordingCollection collection (log);
    // With no property map for the meter, no meter description is added, and the components later
    // get the private-data placeholder instead of a meter list.
    collection.effect.givesPropertyMaps = false;
    // The first component request is refused, so the mono component is skipped.
    collection.effect.refusedComponents = 1;

    EXPECT_EQ (describeAaxCollection (collection), aaxlayer::resultSuccess);

    // With no host, no feature query is logged, and both formats are still tried, as in the first
    // no-host case below.
    CallLog expected {
        "collection.DescriptionHost()",
        "collection.NewDescriptor()",
        "effect.AddName(K746 Osmera Vinthal)",
        "effect.AddCategory(0x2018)",
        "effect.NewPropertyMap() -> none",
        "effect.AddProcPtr(gui creation, 1)",
        "effect.AddProcPtr(effect-parameters creation, 0)",
        "effect.NewComponentDescriptor() -> none",
    };
    // The mono component was refused; the stereo one is the first one made. With no meter
    // described, the meter field is a placeholder.
    append (expected, componentCalls ("component1", stereo, 0x6A636363, 0x6A796363, false));
    append (expected, registrationEnd);

    EXPECT_EQ (joined (log), joined (expected));
}

TEST (AaxIdentity, ComponentsFollowTheHostsStemFormatSupport)
{
    using Formats = std::vector<std::pair<int, int>>;
    const Formats both { { mono, mono }, { stereo, stereo } };

    // Leaves the support level at its default, which the cases below treat as per-property, and
    // sets only the map.
    auto byProperty = [] (std::map<aaxlayer::StemFormat, aaxlayer::FeatureSupport> formats)
    {
        StemFormatFeature f;
        f.formats = std::move (formats);
        return f;
    };
    using S = aaxlayer::FeatureSupport;

    struct HostCase
    {
        const char* title;
        bool hasHost;
        std::optional<StemFormatFeature> feature;
        Formats expected;
    };
    // The level is plain supported while both formats are listed unsupported, yet both are still
    // described. This shows the map is consulted only at the per-property level.
    StemFormatFeature supportedOutright;
    supportedOutright.level = S::supported;
    supportedOutright.formats = { { mono, S::unsupported }, { stereo, S::unsupported } };
    // A nonzero result from the level query makes the map count for nothing: mono is listed
    // unsupported here but is still described.
    StemFormatFeature failingLevel = byProperty ({ { mono, S::unsupported } });
    failingLevel.supportLevelResult = -1;

    const std::vector<HostCase> cases {
        { "no description host: formats up to index 12 count as supported", false, std::nullopt, both },
        { "no feature information", true, std::nullopt, both },
        { "mono only", true, byProperty ({ { mono, S::supported }, { stereo, S::unsupported } }), { { mono, mono } } },
        { "stereo only", true, byProperty ({ { mono, S::unsupported }, { stereo, S::supported } }), { { stereo, stereo } } },
        { "stereo not listed falls back to the index rule", true, byProperty ({ { mono, S::unsupported } }), { { stereo, stereo } } },
        { "a level other than by-property ignores the properties", true, supportedOutright, both },
        { "a failing level query ignores the properties", true, failingLevel, both },
    };

    TempDocumentsRoot root;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        CallLog log;
        RecordingCollection collection (log);
        // When no host is set, registration sees no description host at all, which is the first
        // case.
        if (c.hasHost)
            collection.host = std::make_unique<RecordingHost> (log, c.feature);

        ASSERT_EQ (describeAaxCollection (collection), aaxlayer::resultSuccess);
        EXPECT_EQ (describedFormats (collection.effect), c.expected);
    }
}

TEST (AaxIdentity, HostSupportDecisionPerStemFormat)
{
    using S = aaxlayer::FeatureSupport;
    StemFormatFeature ambisonicSecondOrderOnly;
    // Only the second-order entry is marked supported; the first-order entry is marked
    // unsupported.
    ambisonicSecondOrderOnly.formats = { { 0xE0004, S::unsupported }, { 0x120009, S::supported } };
    const FakeFeatureInfo ambisonics (ambisonicSecondOrderOnly);

    struct FormatCase
    {
        aaxlayer::StemFormat format;
        const aaxlayer::IFeatureInfo* feature;
        bool supported;
    };
    // Without feature information, a format passes only up to index 12, so the 12, 13 and 20 cases
    // split as shown. With the ambisonic information, the first-order format takes the answer of
    // the second-order entry and passes despite its own unsupported entry. The unlisted format at
    // index 19 falls back to the index rule and fails.
    const std::vector<FormatCase> cases {
        { 0x1, nullptr, true },
        { 0xC0008, nullptr, true },   // index 12
        { 0xD000A, nullptr, false },  // index 13
        { 0x140009, nullptr, false }, // index 20
        { 0xE0004, nullptr, false },
        { 0xE0004, &ambisonics, true },  // first order is asked as second order
        { 0x120009, &ambisonics, true },
        { 0x130010, &ambisonics, false }, // not listed, index 19
    };
    for (const auto& c : cases)
        EXPECT_EQ (aaxidentity::hostSupportsStemFormat (c.format, c.feature), c.supported) << hex (c.format);
}

namespace
{
// A processor with a main stereo pair and three auxiliary outputs, to exercise the parts of a
// component description that this plug-in's own bus layout never reaches.
class AuxiliaryOutputsProcessor final : public StubProcessor
{
public:
    // The mono Key input becomes the side chain. The 11-channel bus has no stem format. The last
    // output is disabled in the test's layout, which stops the walk over auxiliary outputs.
    AuxiliaryOutputsProcessor()
        : StubProcessor (BusesProperties()
                              .withInput ("In", juce::AudioChannelSet::stereo())
                              .withInput ("Key", juce::AudioChannelSet::mono())
                              .withOutput ("Out", juce::AudioChannelSet::stereo())
                              .withOutput ("Aux Mono", juce::AudioChannelSet::mono())
                              .withOutput ("Aux Odd", juce::AudioChannelSet::discreteChannels (11))
                              .withOutput ("Aux Quad", juce::AudioChannelSet::quadraphonic())
                              .withOutput ("Aux After Gap", juce::AudioChannelSet::stereo()))
    {
    }
    const juce::String getName() const override { return "aux"; }
};
} // namespace

TEST (AaxIdentity, SideChainAndAuxiliaryOutputsOfAComponent)
{
    AuxiliaryOutputsProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() };
    // Five output buses, matching the processor's five, with the fifth disabled.
    layout.outputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(),
                           juce::AudioChannelSet::discreteChannels (11), juce::AudioChannelSet::quadraphonic(),
                           juce::AudioChannelSet::disabled() };

    CallLog log;
    RecordingComponent component (log, "c");
    // Starts with one id already present, so the test shows the component's native id is appended
    // after it rather than replacing the contents.
    juce::Array<juce::int32> nativeIds { 7 };
    describeAaxComponent (component, layout, processor, nativeIds, 3);

    const CallLog expected {
        "c.AddAudioIn(0)",
        "c.AddAudioOut(1)",
        "c.AddAudioBufferLength(2)",
        "c.AddDataInPort(3, 4, 1)",
        "c.AddPrivateData(4, 8, 0)",
        "c.AddPrivateData(5, 4, 0)",
        "c.AddMeters(6, [0x4d657472 0x4d657473 0x4d657474])",
        "c.NewPropertyMap()",
        "cMap.AddProperty(11, 0x54617672)",
        "cMap.AddProperty(12, 0x56356f72)",
        "cMap.AddProperty(60, 0x1)",
        "cMap.AddProperty(51, 0x10002)",
        "cMap.AddProperty(52, 0x10002)",
        "cMap.AddProperty(13, 0x6a636363)",
        "cMap.AddProperty(14, 0x6a796363)",
        "cMap.AddProperty(304, 0x1)",
        "c.AddSideChainIn(7)",
        "cMap.AddProperty(116, 0x1)",
        // Bus 2 has 11 channels, for which there is no format; bus 4 is disabled, which ends the walk.
        "c.AddAuxOutputStem(0, 0x1, Aux Mono)",
        "c.AddAuxOutputStem(0, 0x40004, Aux Quad)",
        "c.AddProcessProc_Native(native process, cMap)",
    };
    EXPECT_EQ (joined (log), joined (expected));
    // Exactly one id is added: the stereo component's native id, the same value logged as property
    // 13.
    EXPECT_EQ (nativeIds, (juce::Array<juce::int32> { 7, 0x6A636363 }));
}

TEST (AaxIdentity, TemporaryProcessorIsAaxTypedAndLeavesNoTrace)
{
    TempDocumentsRoot root;

    const auto aaxProcessor = aaxidentity::createAaxTypedProcessor();
    ASSERT_NE (aaxProcessor, nullptr);
    EXPECT_EQ (aaxProcessor->wrapperType, juce::AudioProcessor::wrapperType_AAX);
    const auto& parameters = aaxProcessor->getParameters();
    // The AAX-typed instance has one more parameter than an ordinary one (59 against 58). The
    // extra one is the gain-reduction meter at index 55.
    ASSERT_EQ (parameters.size(), 59);
    auto* gr = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[55]);
    ASSERT_NE (gr, nullptr);
    EXPECT_EQ (gr->paramID, "tb_k746_gainreduction_val");
    EXPECT_EQ (gr->getCategory(), juce::AudioProcessorParameter::compressorLimiterGainReductionMeter);

    // The next instance made the ordinary way is not AAX-typed.
    std::unique_ptr<juce::AudioProcessor> next (createPluginFilter());
    // The AAX typing applies only to the instance made by createAaxTypedProcessor: a later
    // createPluginFilter gets an ordinary, untyped instance with 58 parameters.
    EXPECT_EQ (next->wrapperType, juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_EQ (next->getParameters().size(), 58);
}

TEST (AaxIdentity, RegistrationRewritesThePresetFolderAsAnInstanceDoes)
{
    // Two folders with the same presets: one goes through registration, the other through the
    // construction of an ordinary instance. Afterwards they hold the same bytes.
    const std::vector<std::pair<juce::String, juce::MemoryBlock>> presets {
        { "b.K746Preset", blobFromXmlText (R"(<K746><EXTRA id="tb_k746_presetindex" value="0.0"/></K746>)") },
        { "A.K746Preset", blobFromXmlText (R"(<K746><EXTRA id="tb_k746_presetname" value="renamed"/></K746>)") },
        { "DEFAULT.K746Preset", blobFromXmlText (R"(<K746><PARAM id="tb_k746_k742regen_sldr" value="4.0"/></K746>)") },
    };
    // Writes the same three preset files under the given documents root and returns the preset
    // folder.
    const auto seed = [&presets] (const juce::File& documentsRoot)
    {
        const auto folder = documentsRoot.getChildFile ("Tavrin Brennic/K746 Osmera Vinthal/Presets");
        folder.createDirectory();
        for (const auto& [name, bytes] : presets)
            writeBytes (folder.getChildFile (name), bytes);
        return folder;
    };

    std::vector<juce::MemoryBlock> registeredBytes, constructedBytes;
    juce::StringArray registeredNames, constructedNames;
    {
        TempDocumentsRoot root;
        const auto registered = seed (root.getFolder());
        CallLog log;
        RecordingCollection collection (log);
        // Registration alone, with no instance built in this block.
        ASSERT_EQ (describeAaxCollection (collection), aaxlayer::resultSuccess);
        registeredNames = folderContents (registered);
        for (const auto& name : registeredNames)
            registeredBytes.push_back (readBytes (registered.getChildFile (name)));
    }
    {
        TempDocumentsRoot root;
        const auto constructed = seed (root.getFolder());
        // Constructing an ordinary instance is what rewrites this second folder.
        PluginProcessor instance;
        const auto b = readState (constructed.getChildFile ("b.K746Preset"));
        ASSERT_NE (b, nullptr);
        // b's index goes from 0.0 to 2.0, its zero-based position in the A, DEFAULT, b order
        // checked below.
        EXPECT_EQ (settingValues (*b, "tb_k746_presetindex"), std::vector<juce::String> { "2.0" });
        constructedNames = folderContents (constructed);
        for (const auto& name : constructedNames)
            constructedBytes.push_back (readBytes (constructed.getChildFile (name)));
    }

    // Only the three seeded names remain, and in the expected order uppercase names come before b.
    EXPECT_EQ (registeredNames.joinIntoString ("|"), "A.K746Preset|DEFAULT.K746Preset|b.K746Preset");
    EXPECT_EQ (registeredNames, constructedNames);
    ASSERT_EQ (registeredBytes.size(), constructedBytes.size());
    for (size_t i = 0; i < registeredBytes.size(); ++i)
        EXPECT_TRUE (registeredBytes[i] == constructedBytes[i]) << registeredNames[(int) i];
}

TEST (AaxIdentity, FirstRegistrationCreatesTheDefaultFromTheAaxTypedInstance)
{
    TempDocumentsRoot root;
    CallLog log;
    RecordingCollection collection (log);
    // With an empty folder, registration has to create the default preset itself.
    ASSERT_EQ (describeAaxCollection (collection), aaxlayer::resultSuccess);

    const auto defaultState = readState (root.getFolder().getChildFile ("Tavrin Brennic/K746 Osmera Vinthal/Presets/Default.K746Preset"));
    ASSERT_NE (defaultState, nullptr);
    EXPECT_EQ (defaultState->getTagName(), "K746");
    int parameterChildren = 0;
    bool hasGainReduction = false;
    for (auto* child : defaultState->getChildWithTagNameIterator ("PARAM"))
    {
        ++parameterChildren;
        hasGainReduction = hasGainReduction || child->getStringAttribute ("id") == "tb_k746_gainreduction_val";
    }
    // 59 PARAM entries, including gain reduction, show the default was written from the AAX-typed
    // instance, not from an ordinary instance with 58 parameters.
    EXPECT_EQ (parameterChildren, 59);
    EXPECT_TRUE (hasGainReduction);
    EXPECT_EQ (settingValues (*defaultState, "tb_k746_presetname"), std::vector<juce::String> { "Default" });
}
