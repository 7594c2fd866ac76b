// The built AAX module driven through its exports by a recording host.

#include "AaxRecordingHost.h"
#include "NoNewerVersionServer.h"

#if ! defined (_WIN32)
 #include "LocalHttpServer.h"
#endif

#include <PrismoraIdentity.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <system_error>

using namespace prismora::test::aax;
using prismora::test::NoNewerVersionServer;

namespace
{
    // Test 703 requires its last dot-separated part to be ".Prismora".
    const std::string identifier = PRISMORA_AAX_IDENTIFIER;

    // The calls one component description makes, in order.
    std::vector<std::string> componentCalls (const std::string& c, std::uint32_t stem,
                                             const char* nativeId, const char* suiteId)
    {
        const auto code = [] (const char* four)
        {
            // Packs the four characters most significant first and formats them in hex, as the
            // recording host logs property values.
            return hex ((std::uint32_t) (std::uint8_t) four[0] << 24 | (std::uint32_t) (std::uint8_t) four[1] << 16
                        | (std::uint32_t) (std::uint8_t) four[2] << 8 | (std::uint32_t) (std::uint8_t) four[3]);
        };

        // Whole logs are compared with EXPECT_EQ, so this order and these exact strings must match
        // the plug-in's calls one for one.
        return {
            c + ".addAudioIn 0",
            c + ".addAudioOut 1",
            c + ".addAudioBufferLength 2",
            c + ".addDataInPort 3/4/1",
            c + ".addPrivateData 6/8/0",
            c + ".addPrivateData 7/4/0",
            c + ".addPrivateData 8/8/0",
            c + ".newPropertyMap",
            c + ".map.addProperty 11 " + code ("Manu"),
            c + ".map.addProperty 12 " + code ("Gqkp"),
            c + ".map.addProperty 60 0x1",
            c + ".map.addProperty 51 " + hex (stem),
            c + ".map.addProperty 52 " + hex (stem),
            c + ".map.addProperty 151 0x0",
            c + ".map.addProperty 13 " + code (nativeId),
            c + ".map.addProperty 14 " + code (suiteId),
            c + ".map.addProperty 304 0x1",
            c + ".map.addProperty 309 0x1",
            c + ".addPrivateData 9/8/0",
            c + ".addProcessProcNative proc map no-init no-background no-id",
        };
    }

    // The full call log of a registration: collection descriptor, effect, one component per
    // accepted pair, then the collection's own calls.
    std::vector<std::string> fullRoad()
    {
        std::vector<std::string> calls {
            "host.query collection",
            "collection.newDescriptor",
            "effect.addName Prismora",
            "effect.addCategory 2",
            "effect.addProcPtr 1",
            "effect.addProcPtr 0",
        };

        const auto addComponent = [&] (const std::string& c, std::uint32_t stem, const char* native, const char* suite)
        {
            calls.push_back ("effect.newComponentDescriptor");
            const auto described = componentCalls (c, stem, native, suite);
            calls.insert (calls.end(), described.begin(), described.end());
            calls.push_back ("effect.addComponent " + c);
        };

        // Only two pairs are described: mono to mono and stereo to stereo, with the IDs
        // AaxDescriptionTest expects for them.
        addComponent ("c0", 0x1, "jcbb", "jybb");
        addComponent ("c1", 0x10002, "jccc", "jycc");

        calls.insert (calls.end(), {
            "collection.addEffect " + identifier,
            "collection.setManufacturerName VELKOR-AUDIO",
            "collection.addPackageName Prismora",
            "collection.addPackageName Prismora",
            "collection.setPackageVersion 65542",
            "collection.query plug-in definition",
        });

        return calls;
    }

    bool contains (const std::vector<std::string>& calls, const std::string& call)
    {
        return std::find (calls.begin(), calls.end(), call) != calls.end();
    }

    class AaxHost : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Module::get is one module for the whole process, so every test sees the same
            // counters and hooks.
            ASSERT_TRUE (module.isLoaded()) << module.loadError();
            ASSERT_NE (module.setUpdateAddress, nullptr) << "built without the test hooks";

            // Every temporary processor asks a quick local server, not the internet.
            module.setUpdateAddress (server.updateAddress().c_str());
            // Clears refusals that an earlier test's case may have left in the shared module.
            module.failThreadStarts (0);
        }

        void TearDown() override
        {
            // Shutdown lets go of this test's services, so the next test's startup starts from
            // none.
            module.shutdown (&host);
            module.failThreadStarts (0);
        }

        Module& module = Module::get();
        NoNewerVersionServer server;
        RecordingHost host;
    };
}

//==============================================================================
TEST_F (AaxHost, ModuleLivesInABundleFolder)
{
   #if defined (_WIN32)
    const std::string where = "/Prismora.aaxplugin/Contents/x64/Prismora.aaxplugin";
   #else
    const std::string where = "/Prismora.aaxplugin/Contents/";
   #endif

    EXPECT_NE (std::string (PRISMORA_AAX_MODULE).find (where), std::string::npos) << PRISMORA_AAX_MODULE;
    EXPECT_EQ (identifier.substr (identifier.rfind ('.')), ".Prismora");
}

TEST_F (AaxHost, RegistrationTellsTheHostTheEffectInOrder)
{
    ASSERT_EQ (module.startup (&host), results::success);
    // The counters run over the whole process, so each test measures only its own difference.
    const int madeBefore = module.processorsConstructed();
    const int goneBefore = module.processorsDestroyed();

    Unknown* definition = nullptr;
    EXPECT_EQ (module.registerPlugin (&host, &definition), results::success);

    auto expected = fullRoad();
    // Startup is logged first; the registration road follows it.
    expected.insert (expected.begin(), "host.query services");
    EXPECT_EQ (host.log.calls, expected);

    EXPECT_EQ (definition, static_cast<Unknown*> (&host.collection.definition));
    EXPECT_TRUE (host.services.traces.empty());

    // One temporary processor, gone before registration returned.
    EXPECT_EQ (module.processorsConstructed() - madeBefore, 1);
    EXPECT_EQ (module.processorsDestroyed() - goneBefore, 1);

    // Both components run the same process procedure; the collection was let go.
    auto& effect = *host.collection.effects.at (0);
    ASSERT_EQ (effect.components.size(), 2u);
    EXPECT_EQ (effect.components[0]->process, effect.components[1]->process);
    // The collection's count is back to one, so every reference the plug-in took on it was
    // released.
    EXPECT_EQ (host.collection.references.load(), 1u);
    EXPECT_EQ (host.collection.definition.references.load(), 2u);
}

TEST_F (AaxHost, PairsWithoutAComponentDescriptorAreSkipped)
{
    // The host now answers each request for a component descriptor with null.
    host.collection.giveComponents = false;

    Unknown* definition = nullptr;
    EXPECT_EQ (module.registerPlugin (&host, &definition), results::success);

    // Asked once per accepted pair, nothing filled or added.
    EXPECT_EQ (std::count (host.log.calls.begin(), host.log.calls.end(), "effect.newComponentDescriptor"), 2);

    for (const auto& call : host.log.calls)
        EXPECT_EQ (call.rfind ("effect.addComponent", 0), std::string::npos) << call;

    EXPECT_TRUE (contains (host.log.calls, "collection.addEffect " + identifier));
}

// One registration road: which host objects to withhold, whether startup ran and a thread start is
// refused, and what the plug-in must then return, add, write and construct.
struct FailureCase
{
    const char* name;
    bool startup;
    bool giveCollection;
    bool giveDescriptor;
    bool giveDefinition;
    bool failThreadStart;
    Result result;
    bool effectAdded;
    bool outParameterWritten;
    int processorsMade;
};

class AaxRegistrationFailure : public AaxHost, public ::testing::WithParamInterface<FailureCase> {};

TEST_P (AaxRegistrationFailure, ReturnsTheCodeAndTracesOnlyWhileServicesAreHeld)
{
    const auto& c = GetParam();

    // Without startup the plug-in holds no trace services, so the Silent cases expect no traces at
    // all.
    if (c.startup)
        module.startup (&host);

    host.giveCollection = c.giveCollection;
    host.collection.giveDescriptor = c.giveDescriptor;
    host.collection.giveDefinition = c.giveDefinition;
    module.failThreadStarts (c.failThreadStart ? 1 : 0);

    const int madeBefore = module.processorsConstructed();
    // An address the plug-in cannot hand back, so a changed value proves the out parameter was
    // written.
    Unknown* const sentinel = &host.services;   // any address the plug-in can't give
    Unknown* definition = sentinel;

    EXPECT_EQ (module.registerPlugin (&host, &definition), c.result);
    EXPECT_EQ (module.processorsConstructed() - madeBefore, c.processorsMade);
    EXPECT_EQ (contains (host.log.calls, "collection.addEffect " + identifier), c.effectAdded);
    EXPECT_EQ (contains (host.log.calls, "collection.setPackageVersion 65542"), c.effectAdded);
    EXPECT_EQ (definition != sentinel, c.outParameterWritten);

    // With no effect descriptor or no collection, no effect call may happen at all.
    if (! c.giveDescriptor || ! c.giveCollection)
        for (const auto& call : host.log.calls)
            EXPECT_EQ (call.rfind ("effect.", 0), std::string::npos) << call;

    std::vector<std::pair<std::int32_t, std::string>> expectedTraces;

    if (c.startup)
    {
        // A null object gives a trace where the checked result throws, then one where registration
        // catches it.
        if (c.result == results::nullObject)
            expectedTraces = { { 0x04000000, "AAX_CheckedResult - throwing AAX_ERROR_NULL_OBJECT (-20004)" },
                               { 0x08000000, "AAXRegisterPlugin exception caught: AAX_ERROR_NULL_OBJECT (-20004)" } };
        else
            expectedTraces = { { 0x08000000, std::string ("AAXRegisterPlugin exception caught: ")
                                                 + std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again)).what() } };
    }

    EXPECT_EQ (host.services.traces, expectedTraces);
    // This holds whether registration succeeded, threw or returned early.
    EXPECT_EQ (host.collection.references.load(), 1u) << "the collection must be released on every road";
}

// DefinitionRefused still adds the effect, writes the out parameter and builds one processor, yet
// returns nullObject. A refused thread stops before any processor is counted as built.
INSTANTIATE_TEST_SUITE_P (Roads, AaxRegistrationFailure, ::testing::Values (
    //          name                        start  coll   desc   defn   thread  result                     added  out    made
    FailureCase { "NoEffectDescriptor",        true,  true,  false, true,  false, results::nullObject,       false, false, 0 },
    FailureCase { "NoEffectDescriptorSilent",  false, true,  false, true,  false, results::nullObject,       false, false, 0 },
    FailureCase { "NoCollection",              true,  false, true,  true,  false, results::nullObject,       false, false, 0 },
    FailureCase { "DefinitionRefused",         true,  true,  true,  false, false, results::nullObject,       true,  true,  1 },
    FailureCase { "DefinitionRefusedSilent",   false, true,  true,  false, false, results::nullObject,       true,  true,  1 },
    FailureCase { "ThreadStartRefused",        true,  true,  true,  true,  true,  results::unknownException, false, false, 0 },
    FailureCase { "ThreadStartRefusedSilent",  false, true,  true,  true,  true,  results::unknownException, false, false, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (AaxHost, AnExceptionEscapingRegistrationAnswersUnexpected)
{
    module.startup (&host);
    host.collection.giveDescriptor = false;
    // The host throws when asked to trace, so the exception escapes the plug-in's own handler.
    host.services.throwOnTrace = true;

    Unknown* definition = nullptr;
    // The standard COM E_UNEXPECTED value, returned when even the catch path throws.
    EXPECT_EQ ((std::uint32_t) module.registerPlugin (&host, &definition), 0x8000FFFFu);
    EXPECT_EQ (host.collection.references.load(), 1u);
}

TEST_F (AaxHost, ShutdownStopsTracesAndLetsTheServicesGo)
{
    module.startup (&host);
    // Startup takes one reference on the services in addition to the host's own; shutdown gives it
    // back.
    EXPECT_EQ (host.services.references.load(), 2u);
    EXPECT_EQ (module.shutdown (&host), results::success);
    EXPECT_EQ (host.services.references.load(), 1u);

    host.collection.giveDescriptor = false;
    Unknown* definition = nullptr;
    // After shutdown the failure still returns nullObject but traces nothing, since the services
    // are gone.
    EXPECT_EQ (module.registerPlugin (&host, &definition), results::nullObject);
    EXPECT_TRUE (host.services.traces.empty());
}

TEST_F (AaxHost, FixedAnswersOfTheOtherExports)
{
    void* factory = &host;
    // An arbitrary interface ID: getClassFactory refuses every request with -20009 and clears its
    // out parameter, even when it gets nulls.
    const InterfaceId someId { 1, 2, 3, { 4, 5, 6, 7, 8, 9, 10, 11 } };
    EXPECT_EQ (module.getClassFactory (&host, &someId, &someId, &factory), -20009);
    EXPECT_EQ (factory, nullptr);
    EXPECT_EQ (module.getClassFactory (nullptr, nullptr, nullptr, nullptr), -20009);

    Unknown* component = &host;
    // Returns 0 for any index and writes null, and accepts a null out parameter.
    EXPECT_EQ (module.registerComponent (&host, 0, &component), 0);
    EXPECT_EQ (component, nullptr);
    EXPECT_EQ (module.registerComponent (&host, 7, nullptr), 0);

    std::uint64_t version = 0;
    EXPECT_EQ (module.getSdkVersion (&version), 0);
    EXPECT_EQ (version, 0x0000020901345D68ull);
    // A null destination is refused with a non-zero result.
    EXPECT_NE (module.getSdkVersion (nullptr), 0);

    EXPECT_EQ (module.canUnloadNow (&host), 0);
}

// The silent server is the POSIX one: this case runs on Linux only.
#if ! defined (_WIN32)
TEST_F (AaxHost, RegistrationWaitsForTheTemporaryProcessorsUpdateRequest)
{
    using prismora::test::LocalHttpServer;

    // A server that accepts and never answers: the request ends only at the
    // framework's 3 s time-out, and registration must not return before.
    LocalHttpServer silent (LocalHttpServer::Mode::silent);
    // The path and query are the test's own; only the server's address matters to the plug-in.
    module.setUpdateAddress ((silent.address() + "/prismora_update.php?v=1.0.6").c_str());

    const int goneBefore = module.processorsDestroyed();
    const auto start = std::chrono::steady_clock::now();
    Unknown* definition = nullptr;
    EXPECT_EQ (module.registerPlugin (&host, &definition), results::success);
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ (module.processorsDestroyed() - goneBefore, 1);
    // A zero wait is enough: the connection was already made before registration returned.
    EXPECT_TRUE (silent.waitForConnections (1, std::chrono::milliseconds (0)));
    // 2900 ms leaves 100 ms of slack under the 3 s time-out. A shorter time would mean the
    // temporary processor was destroyed without waiting for its update request.
    EXPECT_GE (took, std::chrono::milliseconds (2900));
    // The client side of the connection must close soon after, showing the request was finished
    // and not left open.
    EXPECT_TRUE (silent.waitForClientClose (1, std::chrono::seconds (2)));
}
#endif
