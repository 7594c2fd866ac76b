// The built VST3 module as a host sees it: the bare VST3 interfaces on the
// module loaded from the bundle (exports, factory, class descriptions, class
// identifiers, instance creation), and the saved state through the
// framework's own VST3 host.

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#if __has_include(<pluginterfaces/base/iplugincompatibility.h>)
 #include <pluginterfaces/base/iplugincompatibility.h>
 #include <public.sdk/source/common/memorystream.h>
 // Set when the SDK ships the compatible-classes header; the compatibility test then queries the
 // factory for that interface instead of reporting a skip.
 #define PRISMORA_SDK_HAS_COMPATIBILITY 1
#else
 // Without that header the compatibility test compiles to a skip, so the file still builds against
 // an SDK that lacks the interface.
 #define PRISMORA_SDK_HAS_COMPATIBILITY 0
#endif

#include <PrismoraIdentity.h>

#include "ExpectedIdentity.h"
#include "LocalHttpServer.h"
#include "TestHookLookup.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Steinberg;
using prismora::test::findTestHook;
namespace expected = prismora::test::expected;

namespace
{
    using Id = std::array<uint8, 16>;

    // As stored on Linux: the SDK keeps identifiers in reading order there
    // (a Windows build swaps the first three groups).
    const Id componentId  { 0x56, 0x53, 0x54, 0x47, 0x71, 0x6B, 0x70, 0x70, 0x72, 0x69, 0x73, 0x6D, 0x6F, 0x72, 0x61, 0x00 };
    // The controller class's identifier: class index 1 must report these bytes, and the
    // component's getControllerClassId must write exactly them.
    const Id controllerId { 0x56, 0x53, 0x45, 0x47, 0x71, 0x6B, 0x70, 0x70, 0x72, 0x69, 0x73, 0x6D, 0x6F, 0x72, 0x61, 0x00 };
    // The processor holder the component hands out through queryInterface; the factory must refuse
    // these same bytes when they are given as a class identifier.
    const Id holderId     { 0x01, 0x01, 0xAB, 0xAB, 0xAB, 0xCD, 0xEF, 0x01, 0x4D, 0x61, 0x6E, 0x75, 0x47, 0x71, 0x6B, 0x70 };

    // The same identifiers in the Windows order: a Linux module must not
    // answer to them.
    const Id componentIdWindowsOrder { 0x47, 0x54, 0x53, 0x56, 0x6B, 0x71, 0x70, 0x70, 0x72, 0x69, 0x73, 0x6D, 0x6F, 0x72, 0x61, 0x00 };
    // Only the first eight bytes differ from holderId. The four-byte group is reversed and each
    // two-byte group swapped, so 01 01 AB AB | AB CD | EF 01 becomes AB AB 01 01 | CD AB | 01 EF.
    // The last eight bytes stay as they are.
    const Id holderIdWindowsOrder    { 0xAB, 0xAB, 0x01, 0x01, 0xCD, 0xAB, 0x01, 0xEF, 0x4D, 0x61, 0x6E, 0x75, 0x47, 0x71, 0x6B, 0x70 };

    // Value-initialised, so all sixteen bytes are zero; the tables below feed it to queryInterface
    // and createInstance as an identifier no class owns.
    const Id zeroId {};
    // Matches none of the module's identifiers; both the factory's queryInterface and its
    // createInstance must refuse it.
    const Id strangerId { 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01 };

    // Copies the sixteen bytes of a TUID into an array so identifiers can be compared with == and
    // used as table values.
    Id idOf (const TUID tuid)
    {
        Id id;
        std::memcpy (id.data(), tuid, id.size());
        return id;
    }

    // Views an Id as the char pointer the SDK calls take; the pointer is valid only while the Id
    // it came from lives.
    const char* raw (const Id& id)  { return reinterpret_cast<const char*> (id.data()); }

    // The structures carry no padding: every byte is a field's.
    static_assert (sizeof (PFactoryInfo) == 64 + 256 + 128 + 4);
    static_assert (sizeof (PClassInfo)   == 16 + 4 + 32 + 64);
    static_assert (sizeof (PClassInfo2)  == 16 + 4 + 32 + 64 + 4 + 128 + 64 + 64 + 64);
    // Each UTF-16 field of PClassInfoW takes 128 bytes because it holds 64 two-byte units, where
    // PClassInfo2 uses 64 bytes for the same 8-bit text fields.
    static_assert (sizeof (PClassInfoW)  == 16 + 4 + 32 + 128 + 4 + 128 + 128 + 128 + 128);

    // Result codes as the SDK defines them for this platform.
    static_assert (kResultOk == 0 && kNoInterface == -1 && kInvalidArgument == 2 && kNotImplemented == 3);

    // Any byte a call leaves unwritten keeps this value, and expectText wants zeros to each
    // field's end, so a field filled only up to its terminator fails.
    constexpr unsigned char junk = 0xCD;   // what each output is filled with before a call
    // A non-null pointer put into each out-parameter before a call, so a call that writes nullptr
    // can be told apart from one that leaves the parameter untouched.
    void* const unset = reinterpret_cast<void*> (std::uintptr_t { 0xCDCDCDCD });

    // A text field: the text, its terminator, and zeros to the field's end.
    template <typename Unit>
    void expectText (const Unit* field, size_t width, const std::string& expected, const char* what)
    {
        SCOPED_TRACE (what);
        // The text needs at least one unit left over for its terminator; an expected text as wide
        // as the field fails here rather than being compared past its end.
        ASSERT_LT (expected.size(), width);

        // Every unit of the field is checked, so width must be the count of units: sizeof for
        // 8-bit fields, std::size for UTF-16 ones.
        for (size_t i = 0; i < width; ++i)
        {
            // Each character goes through unsigned char first, so a byte above 0x7F widens to the
            // same value in a char16 field; a char holding -23 becomes 233, not 0xFFE9.
            const auto want = i < expected.size() ? (Unit) (unsigned char) expected[i] : Unit (0);
            EXPECT_EQ (field[i], want) << "unit " << i;
        }
    }

    juce::File builtBundle()
    {
        // The build directory comes from the environment; the bundle path is built from it and
        // from the build type name fixed at compile time.
        const juce::File buildDir (juce::String (std::getenv ("PRISMORA_BUILD_DIR")));
        return buildDir.getChildFile ("Prismora_artefacts")
                       .getChildFile (juce::String (CMAKE_BUILD_TYPE_NAME))
                       .getChildFile ("VST3/Prismora.vst3");
    }

    // Opens the module inside the bundle as a host does, with the test
    // build's update check pointed at `updateAddress`.
    void* openModule (const std::string& updateAddress)
    {
        // The module path is fixed to the bundle's x86_64-linux folder, so a bundle without that
        // folder is reported as having no module.
        const auto module = builtBundle().getChildFile ("Contents/x86_64-linux/Prismora.so");

        if (! module.existsAsFile())
        {
            ADD_FAILURE() << "no module at " << module.getFullPathName();
            return nullptr;
        }

        // RTLD_NOW resolves every symbol at load time, so an unresolved one fails here with
        // dlerror's message; RTLD_LOCAL keeps the module's symbols out of the global namespace.
        auto* handle = dlopen (module.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
        {
            ADD_FAILURE() << dlerror();
            return nullptr;
        }

        // The address is set before any processor exists, since processors ask the server. A
        // module without the hook still returns its handle, with the failure recorded.
        if (auto setAddress = findTestHook<prismora::test::SetUpdateAddressHook> (handle, "prismoraTestSetUpdateAddress"))
            setAddress (updateAddress.c_str());
        else
            ADD_FAILURE() << "the module is not a test build";

        return handle;
    }

    //==============================================================================
    // A minimal host context: counts its references, offers IHostApplication
    // only when asked to.
    class HostContext final : public Vst::IHostApplication
    {
    public:
        // offersHostApplication decides whether queryInterface grants IHostApplication; FUnknown
        // is granted in either case.
        explicit HostContext (bool offersHostApplication) : offers (offersHostApplication) {}

        tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
        {
            const auto id = idOf (queried);

            // A granted query adds a reference before handing out the pointer, so the
            // SetHostContext test can read from references whether the factory kept the context.
            if (id == idOf (FUnknown_iid) || (offers && id == idOf (Vst::IHostApplication_iid)))
            {
                addRef();
                *obj = this;
                return kResultOk;
            }

            *obj = nullptr;
            // A refused query clears the out-pointer and leaves the count as it was.
            return kNoInterface;
        }

        // The counts never delete the object, which lives on the test's stack; they only record
        // how many references the factory holds.
        uint32 PLUGIN_API addRef() override   { return (uint32) ++references; }
        uint32 PLUGIN_API release() override  { return (uint32) --references; }

        tresult PLUGIN_API getName (Vst::String128 name) override
        {
            // A UTF-16 name with its terminator: five units are written into the 128-unit buffer
            // and the rest is left as it was.
            const char16 text[] { 'T', 'e', 's', 't', 0 };
            std::memcpy (name, text, sizeof (text));
            return kResultOk;
        }

        // Refuses every request and clears the out-pointer.
        tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
        {
            *obj = nullptr;
            return kNotImplemented;
        }

        int references = 1;   // the test's own

    private:
        const bool offers;
    };

    //==============================================================================
    class Vst3Module : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The server must be listening on a real port before its address is handed to the
            // module.
            ASSERT_GT (server.port(), 0);
            module = openModule (prismora::test::updateAddressOn (server.port()));
            ASSERT_NE (module, nullptr);

            // The three VST3 entry points, looked up by name as a Linux host does; the fixture
            // calls ModuleEntry itself, so every test starts with the module entered once.
            moduleEntry = reinterpret_cast<bool (*) (void*)> (dlsym (module, "ModuleEntry"));
            moduleExit  = reinterpret_cast<bool (*)()> (dlsym (module, "ModuleExit"));
            getFactory  = reinterpret_cast<IPluginFactory* (*)()> (dlsym (module, "GetPluginFactory"));
            constructed = findTestHook<prismora::test::CountHook> (module, "prismoraTestProcessorsConstructed");
            destroyed   = findTestHook<prismora::test::CountHook> (module, "prismoraTestProcessorsDestroyed");
            ASSERT_TRUE (moduleEntry != nullptr && moduleExit != nullptr && getFactory != nullptr);
            ASSERT_TRUE (constructed != nullptr && destroyed != nullptr);

            // ModuleEntry gets the dlopen handle and must succeed before the factory is requested;
            // TearDown balances it with ModuleExit.
            ASSERT_TRUE (moduleEntry (module));
            factory = getFactory();
            ASSERT_NE (factory, nullptr);

            void* obj = nullptr;
            // From here the fixture holds two factory references, the one from GetPluginFactory
            // and the one this query adds; tests that count references release factory3 first.
            ASSERT_EQ (factory->queryInterface (IPluginFactory3_iid, &obj), kResultOk);
            factory3 = static_cast<IPluginFactory3*> (obj);
        }

        void TearDown() override
        {
            // Both references go before ModuleExit, so the factory can be destroyed while the
            // module is still entered. Tests that drop a reference themselves set the pointer to
            // null, so it is not released twice.
            if (factory3 != nullptr)
                factory3->release();

            if (factory != nullptr)
                factory->release();

            if (module != nullptr)
            {
                // ModuleExit runs only if it was found, and must report success; the module is
                // closed either way.
                if (moduleExit != nullptr)
                {
                    EXPECT_TRUE (moduleExit());
                }

                dlclose (module);
            }
        }

        // The factory's reference count, read without changing it.
        uint32 factoryReferences() const
        {
            // addRef returns the new count, so one less than it is the count before the call, and
            // the release puts it back. With only GetPluginFactory's reference, addRef gives 2 and
            // this returns 1.
            const auto count = factory->addRef();
            factory->release();
            return count - 1;
        }

        // Reads the class identifier at a factory index through the basic class description; a
        // failed call is recorded, and an identifier is still returned.
        Id classId (int32 index) const
        {
            PClassInfo info {};
            EXPECT_EQ (factory->getClassInfo (index, &info), kResultOk);
            return idOf (info.cid);
        }

        template <typename Interface>
        Interface* create (const Id& cid, const TUID iid)
        {
            void* obj = nullptr;
            // The class id goes in as raw bytes and the interface id as an FIDString, as
            // createInstance declares them; a failed creation is recorded and obj is returned as
            // the call left it.
            EXPECT_EQ (factory->createInstance (raw (cid), reinterpret_cast<FIDString> (iid), &obj), kResultOk);
            return static_cast<Interface*> (obj);
        }

        // Each test gets its own server, so its connection list starts empty in every test.
        prismora::test::LocalHttpServer server { prismora::test::LocalHttpServer::Mode::answer, 200 };
        void* module = nullptr;
        bool (*moduleEntry) (void*) = nullptr;
        bool (*moduleExit)() = nullptr;
        IPluginFactory* (*getFactory)() = nullptr;
        // Counters the test build exports, for processors constructed and destroyed in the module
        // so far; tests compare their differences across a call, not their absolute values.
        int (*constructed)() = nullptr;
        int (*destroyed)() = nullptr;
        IPluginFactory* factory = nullptr;
        IPluginFactory3* factory3 = nullptr;
    };
}

//==============================================================================
// The framework hands out one shared factory and adds a reference for every
// call; the last release destroys it, and the next call makes a new one.
TEST_F (Vst3Module, GetPluginFactoryHandsOutOneSharedFactory)
{
    // Drops the reference the fixture's query added, so only GetPluginFactory's remains.
    factory3->release();
    factory3 = nullptr;
    ASSERT_EQ (factoryReferences(), 1u);

    // A second call returns the same object with one more reference: the count goes from 1 to 2,
    // and releasing it returns 1.
    auto* second = getFactory();
    EXPECT_EQ (second, factory);
    EXPECT_EQ (factoryReferences(), 2u);
    EXPECT_EQ (second->release(), 1u);

    // Releasing the last reference returns 0. The next GetPluginFactory builds a new factory with
    // one reference, and TearDown later releases that one through factory.
    EXPECT_EQ (factory->release(), 0u);   // destroyed
    factory = getFactory();
    ASSERT_NE (factory, nullptr);
    EXPECT_EQ (factoryReferences(), 1u);
    EXPECT_EQ (factory->countClasses(), 2);
}

TEST_F (Vst3Module, ModuleEntryAndExitAnswerTrueAndNest)
{
    // The fixture entered once; a second host in the process enters again.
    EXPECT_TRUE (moduleEntry (module));
    // Each entry is matched by an exit, so the module is still entered once when TearDown calls
    // ModuleExit.
    EXPECT_TRUE (moduleExit());
    EXPECT_EQ (dlsym (module, "InitDll"), nullptr);   // Windows' names
    EXPECT_EQ (dlsym (module, "ExitDll"), nullptr);
}

TEST_F (Vst3Module, FactoryAnswersItsOwnInterfacesOnly)
{
    struct Row { const char* what; Id iid; bool offered; };
    const Row rows[] {
        { "IPluginFactory3", idOf (IPluginFactory3_iid),       true },
        { "IPluginFactory2", idOf (IPluginFactory2_iid),       true },
        { "IPluginFactory",  idOf (IPluginFactory_iid),        true },
        { "FUnknown",        idOf (FUnknown_iid),              true },
        { "IComponent",      idOf (Vst::IComponent_iid),       false },
        { "IAudioProcessor", idOf (Vst::IAudioProcessor_iid),  false },
        { "IEditController", idOf (Vst::IEditController_iid),  false },
        { "IPluginBase",     idOf (IPluginBase_iid),           false },
        { "component class", componentId,                      false },
        { "all zero",        zeroId,                           false },
        { "unknown",         strangerId,                       false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // The count is read before each query: a granted interface must add exactly one reference,
        // and a refused one none.
        const auto before = factoryReferences();
        void* obj = unset;

        if (row.offered)
        {
            ASSERT_EQ (factory->queryInterface (raw (row.iid), &obj), kResultOk);
            EXPECT_EQ (obj, static_cast<void*> (factory));   // one object, single inheritance
            EXPECT_EQ (factoryReferences(), before + 1);
            // Releases the reference the query added, so the next row starts from the same count.
            static_cast<FUnknown*> (obj)->release();
        }
        else
        {
            // Refused interfaces come back as kNotImplemented, not kNoInterface, and obj must be
            // cleared from its unset value.
            EXPECT_EQ (factory->queryInterface (raw (row.iid), &obj), kNotImplemented);
            EXPECT_EQ (obj, nullptr);
            EXPECT_EQ (factoryReferences(), before);
        }
    }
}

TEST_F (Vst3Module, FactoryInformation)
{
    PFactoryInfo info;
    // The cast to void* lets memset fill the whole structure, so every field the call leaves
    // unwritten keeps the junk byte.
    std::memset (static_cast<void*> (&info), junk, sizeof (info));
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);

    expectText (info.vendor, sizeof (info.vendor), expected::company, "vendor");
    expectText (info.url,    sizeof (info.url),    PRISMORA_WEBSITE, "url");
    expectText (info.email,  sizeof (info.email),  PRISMORA_EMAIL, "email");
    // Comparing with == means kUnicode is the only flag set, and the line below pins its raw value
    // as well.
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
    EXPECT_EQ (info.flags, 0x10);
}

TEST_F (Vst3Module, NullOutputsAreInvalidArguments)
{
    // Each row wraps one call with a null output; std::function lets calls with different
    // signatures share one table.
    struct Row { const char* what; std::function<tresult()> call; };
    const Row rows[] {
        { "getFactoryInfo",        [&] { return factory->getFactoryInfo (nullptr); } },
        { "getClassInfo 0",        [&] { return factory->getClassInfo (0, nullptr); } },
        { "getClassInfo 1",        [&] { return factory->getClassInfo (1, nullptr); } },
        { "getClassInfo2 0",       [&] { return factory3->getClassInfo2 (0, nullptr); } },
        { "getClassInfo2 1",       [&] { return factory3->getClassInfo2 (1, nullptr); } },
        { "getClassInfoUnicode 0", [&] { return factory3->getClassInfoUnicode (0, nullptr); } },
        { "getClassInfoUnicode 1", [&] { return factory3->getClassInfoUnicode (1, nullptr); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // A null output must be refused with kInvalidArgument for both class indices and every
        // description form.
        EXPECT_EQ (row.call(), kInvalidArgument);
    }
}

//==============================================================================
struct ClassRow { int32 index; const char* what; Id cid; const char* category; };

// The component is class 0 and its controller class 1; classId and the description test both rely
// on this order.
const ClassRow classRows[] {
    { 0, "component",  componentId,  "Audio Module Class" },
    { 1, "controller", controllerId, "Component Controller Class" },
};

// Every field of both descriptions in the three forms; each output starts
// full of junk, so unused bytes left unwritten would show.
TEST_F (Vst3Module, ClassDescriptionsInAllThreeForms)
{
    // Exactly two classes, so both indices in classRows are valid and no third one exists.
    ASSERT_EQ (factory->countClasses(), 2);

    for (const auto& row : classRows)
    {
        SCOPED_TRACE (row.what);

        PClassInfo basic;
        std::memset (static_cast<void*> (&basic), junk, sizeof (basic));
        ASSERT_EQ (factory->getClassInfo (row.index, &basic), kResultOk);
        EXPECT_EQ (idOf (basic.cid), row.cid);
        // The cardinality must equal kManyInstances, and the line below pins it to the largest
        // signed 32-bit value.
        EXPECT_EQ (basic.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (basic.cardinality, 0x7FFFFFFF);
        expectText (basic.category, sizeof (basic.category), row.category, "category");
        expectText (basic.name, sizeof (basic.name), expected::name, "name");

        PClassInfo2 info2;
        std::memset (static_cast<void*> (&info2), junk, sizeof (info2));
        ASSERT_EQ (factory3->getClassInfo2 (row.index, &info2), kResultOk);
        EXPECT_EQ (idOf (info2.cid), row.cid);
        EXPECT_EQ (info2.cardinality, 0x7FFFFFFF);
        expectText (info2.category, sizeof (info2.category), row.category, "category");
        expectText (info2.name, sizeof (info2.name), expected::name, "name");
        EXPECT_EQ (info2.classFlags, 0u);
        // Both classes, the controller included, carry the same subcategory text.
        expectText (info2.subCategories, sizeof (info2.subCategories), "Fx", "subCategories");
        expectText (info2.vendor, sizeof (info2.vendor), expected::company, "vendor");
        expectText (info2.version, sizeof (info2.version), expected::version, "version");
        expectText (info2.sdkVersion, sizeof (info2.sdkVersion), "VST 3.7.2", "sdkVersion");   // the bundled SDK's

        PClassInfoW infoW;
        std::memset (static_cast<void*> (&infoW), junk, sizeof (infoW));
        ASSERT_EQ (factory3->getClassInfoUnicode (row.index, &infoW), kResultOk);
        EXPECT_EQ (idOf (infoW.cid), row.cid);
        EXPECT_EQ (infoW.cardinality, 0x7FFFFFFF);
        // PClassInfoW keeps category and subCategories as 8-bit bytes, so their width is sizeof,
        // while its UTF-16 fields use std::size, their count of units.
        expectText (infoW.category, sizeof (infoW.category), row.category, "category (8-bit)");
        expectText (infoW.name, std::size (infoW.name), expected::name, "name (UTF-16)");
        EXPECT_EQ (infoW.classFlags, 0u);
        expectText (infoW.subCategories, sizeof (infoW.subCategories), "Fx", "subCategories (8-bit)");
        expectText (infoW.vendor, std::size (infoW.vendor), expected::company, "vendor (UTF-16)");
        expectText (infoW.version, std::size (infoW.version), expected::version, "version (UTF-16)");
        expectText (infoW.sdkVersion, std::size (infoW.sdkVersion), "VST 3.7.2", "sdkVersion (UTF-16)");
    }
}

//==============================================================================
// Each identifier, byte for byte in this platform's order, wherever a host
// meets it.
TEST_F (Vst3Module, IdentifiersAsStored)
{
    // Class indices 0 and 1 must report the component and controller identifiers in this
    // platform's byte order.
    EXPECT_EQ (classId (0), componentId);
    EXPECT_EQ (classId (1), controllerId);

    auto* component = create<Vst::IComponent> (componentId, Vst::IComponent_iid);
    ASSERT_NE (component, nullptr);
    auto* controller = create<Vst::IEditController> (controllerId, Vst::IEditController_iid);
    ASSERT_NE (controller, nullptr);

    TUID answered;
    // The buffer starts as junk, so the component must write all sixteen bytes for the comparison
    // below to pass.
    std::memset (answered, junk, sizeof (answered));
    EXPECT_EQ (component->getControllerClassId (answered), kResultOk);
    EXPECT_EQ (idOf (answered), controllerId);

    // The framework's objects answer for their own identifiers; the component
    // also hands out the processor holder that it shares with its controller.
    // They refuse anything else with kResultFalse (the framework's choice).
    struct Row { const char* what; FUnknown* object; Id iid; tresult result; };
    // Each refused query must return kResultFalse and leave obj at nullptr; each granted one must
    // give a non-null object, which is released at once.
    const Row rows[] {
        { "component as itself",                component,  componentId,             kResultOk },
        { "controller as itself",               controller, controllerId,            kResultOk },
        { "component's processor holder",       component,  holderId,                kResultOk },
        { "holder in the Windows order",        component,  holderIdWindowsOrder,    kResultFalse },
        { "component in the Windows order",     component,  componentIdWindowsOrder, kResultFalse },
        { "controller as the component",        controller, componentId,             kResultFalse },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        void* obj = unset;
        EXPECT_EQ (row.object->queryInterface (raw (row.iid), &obj), row.result);

        if (row.result == kResultOk)
        {
            ASSERT_NE (obj, nullptr);
            static_cast<FUnknown*> (obj)->release();
        }
        else
        {
            EXPECT_EQ (obj, nullptr);
        }
    }

    // Both objects are released before the test ends, so TearDown's factory release and ModuleExit
    // find none of this test's objects still held.
    controller->release();
    component->release();
}

TEST_F (Vst3Module, CompatibleClassesHoldTheComponentIdentifier)
{
   #if PRISMORA_SDK_HAS_COMPATIBILITY
    void* obj = nullptr;
    // The compatibility interface is looked up on the factory itself, not created through
    // createInstance.
    ASSERT_EQ (factory->queryInterface (IPluginCompatibility_iid, &obj), kResultOk);
    auto* compatibility = static_cast<IPluginCompatibility*> (obj);

    MemoryStream json;
    EXPECT_EQ (compatibility->getCompatibilityJSON (&json), kResultOk);
    compatibility->release();

    // Room for the 16 bytes as 32 hexadecimal characters plus the terminator, the text searched
    // for in the JSON.
    char8 text[33] {};
    // The text is made from the component identifier in this platform's byte order, so the list
    // must name the component exactly as it is stored here.
    FUID::fromTUID (reinterpret_cast<const char*> (componentId.data())).toString (text);
    const std::string list (json.getData(), (size_t) json.getSize());
    EXPECT_NE (list.find (text), std::string::npos) << list;
   #else
    // The skip message carries the bundled SDK's version string, so the report shows which SDK
    // lacks the interface.
    GTEST_SKIP() << "the bundled SDK (" << kVstVersionString << ") has no compatible-classes interface,"
                    " so the module publishes no such list";
   #endif
}

//==============================================================================
// When the system refuses the update thread, the component still comes to life
// (without asking the server) instead of throwing into the host.
TEST_F (Vst3Module, RefusedUpdateThreadStillGivesAWorkingComponent)
{
    // The hook makes later thread starts in the module fail; it is armed just before creation, so
    // the component's own update thread is the one refused.
    const auto failThreadStarts = findTestHook<prismora::test::FailThreadStartsHook> (module, "prismoraTestFailThreadStarts");
    ASSERT_NE (failThreadStarts, nullptr);

    const auto madeBefore = constructed();
    failThreadStarts (1);

    void* obj = unset;
    ASSERT_EQ (factory->createInstance (raw (componentId), raw (idOf (Vst::IComponent_iid)), &obj), kResultOk);
    ASSERT_NE (obj, nullptr);
    // Exactly one processor is constructed even though its thread cannot start.
    EXPECT_EQ (constructed() - madeBefore, 1);

    auto* component = static_cast<Vst::IComponent*> (obj);
    // The component still answers ordinary calls: it reports one audio input bus.
    EXPECT_EQ (component->getBusCount (Vst::kAudio, Vst::kInput), 1);
    // The creator held the only reference, so release returns 0 and destroys the component.
    EXPECT_EQ (component->release(), 0u);

    // No connection arrives within half a second, so the refused thread made no request to the
    // server.
    EXPECT_FALSE (server.waitForConnections (1, std::chrono::milliseconds (500)));
    EXPECT_TRUE (server.connections().empty());
}

//==============================================================================
// Every creation request, with the processors it makes and destroys. Each
// processor asks the local server once, so the requests count them too.
TEST_F (Vst3Module, CreateInstance)
{
    struct Row
    {
        const char* what;
        const Id* cid;
        Id iid;
        tresult result;
        int processorsMade;      // while the instance lives
        int processorsLeft;      // after creation: made minus destroyed
    };

    // A kNoInterface row that still makes a processor builds the class and destroys it again when
    // the interface is missing: component as IEditController has made 1, left 0.
    const Row rows[] {
        { "component as IComponent",           &componentId,  idOf (Vst::IComponent_iid),       kResultOk,        1, 1 },
        { "component as IAudioProcessor",      &componentId,  idOf (Vst::IAudioProcessor_iid),  kResultOk,        1, 1 },
        { "component as IEditController",      &componentId,  idOf (Vst::IEditController_iid),  kNoInterface,     1, 0 },
        { "controller as IEditController",     &controllerId, idOf (Vst::IEditController_iid),  kResultOk,        0, 0 },
        { "controller as IComponent",          &controllerId, idOf (Vst::IComponent_iid),       kNoInterface,     0, 0 },
        { "null cid",                          nullptr,       idOf (Vst::IComponent_iid),       kInvalidArgument, 0, 0 },
        { "component with an all-zero iid",    &componentId,  zeroId,                           kInvalidArgument, 0, 0 },
        { "unknown cid",                       &strangerId,   idOf (Vst::IComponent_iid),       kNoInterface,     0, 0 },
        { "component cid in Windows order",    &componentIdWindowsOrder, idOf (Vst::IComponent_iid), kNoInterface, 0, 0 },
        { "processor holder as a cid",         &holderId,     idOf (FUnknown_iid),              kNoInterface,     0, 0 },
    };

    // Running total of server requests expected in this test; each row adds the processors it
    // made, since each processor asks once.
    size_t requests = 0;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto madeBefore = constructed();
        const auto destroyedBefore = destroyed();

        void* obj = unset;
        EXPECT_EQ (factory->createInstance (row.cid != nullptr ? raw (*row.cid) : nullptr,
                                            raw (row.iid), &obj),
                   row.result);
        EXPECT_EQ (constructed() - madeBefore, row.processorsMade);
        // Made minus destroyed across the call; for a refused interface the processor is already
        // gone, so it is 0.
        EXPECT_EQ ((constructed() - madeBefore) - (destroyed() - destroyedBefore), row.processorsLeft);

        if (row.result == kResultOk)
        {
            ASSERT_NE (obj, nullptr);
            EXPECT_EQ (static_cast<FUnknown*> (obj)->release(), 0u);   // the host held the only reference
        }
        else
        {
            EXPECT_EQ (obj, nullptr);
        }

        // After the release, every processor made in this row has been destroyed.
        EXPECT_EQ (constructed() - madeBefore, destroyed() - destroyedBefore);

        // A destroyed processor has finished its request.
        requests += (size_t) row.processorsMade;
        // Waits up to five seconds for the running total and then requires exactly that many, so a
        // processor that asks twice or not at all fails its row.
        EXPECT_TRUE (server.waitForConnections (requests, std::chrono::seconds (5)));
        EXPECT_EQ (server.connections().size(), requests);
    }
}

TEST_F (Vst3Module, SetHostContext)
{
    // Both contexts start with one reference, the test's own.
    HostContext application (true), stranger (false);

    struct Row { const char* what; HostContext* context; tresult result; int applicationReferences; };
    // The counts trace what the factory holds: it keeps application (2), drops it on null (1),
    // takes it again (2), then drops it when given the stranger, which it does not keep.
    const Row rows[] {
        { "a host application",               &application, kResultOk,       2 },
        { "null drops it",                    nullptr,      kNotImplemented, 1 },
        { "the host application again",       &application, kResultOk,       2 },
        { "a context without the interface",  &stranger,    kNotImplemented, 1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        EXPECT_EQ (factory3->setHostContext (row.context), row.result);
        EXPECT_EQ (application.references, row.applicationReferences);
        // The stranger's count must stay at 1 in every row.
        EXPECT_EQ (stranger.references, 1);
    }

    // The last factory reference going releases a context still held.
    EXPECT_EQ (factory3->setHostContext (&application), kResultOk);
    EXPECT_EQ (application.references, 2);
    factory3->release();
    factory3 = nullptr;
    // Releasing factory3 and then factory drops the fixture's two references; destroying the
    // factory must release the context it still holds, bringing application back to 1. Both
    // pointers are nulled for TearDown.
    EXPECT_EQ (factory->release(), 0u);
    factory = nullptr;
    EXPECT_EQ (application.references, 1);
}

//==============================================================================
// The saved state as the framework's host stores it, and the forms it restores.
namespace
{
    struct Values { float enable, low, mid, high; };

    class HostedState : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The saved-state tests start no server, so the module gets the refused address.
            module = openModule (prismora::test::refusedUpdateAddress());
            ASSERT_NE (module, nullptr);

            // The framework's host loads the same file that the dlopen above already holds, so it
            // sees the module with its update address set.
            format.findAllTypesForFile (found, builtBundle().getFullPathName());
            ASSERT_EQ (found.size(), 1);
        }

        void TearDown() override
        {
            found.clear();

            if (module != nullptr)
                dlclose (module);
        }

        std::unique_ptr<juce::AudioPluginInstance> createPrepared()
        {
            juce::String error;
            auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 16, error);

            if (instance == nullptr)
                ADD_FAILURE() << error;
            else
                instance->prepareToPlay (48000.0, 16);

            return instance;
        }

        // What the framework's host keeps for the component: its state stream.
        juce::MemoryBlock savedComponentState (const Values& values)
        {
            auto instance = createPrepared();

            if (instance == nullptr)
                return {};

            // Parameter indices 0 to 3 are the enable switch and the three gains, in the host's
            // order.
            const auto& params = instance->getParameters();
            params[0]->setValue (values.enable);
            params[1]->setValue (values.low);
            params[2]->setValue (values.mid);
            params[3]->setValue (values.high);

            // The host delivers parameter changes with its blocks.
            juce::AudioBuffer<float> buffer (2, 16);
            // A silent block carries the changed values into the processor before the state is
            // read.
            buffer.clear();
            juce::MidiBuffer midi;
            instance->processBlock (buffer, midi);

            juce::MemoryBlock saved;
            instance->getStateInformation (saved);

            // The framework's host saves its state as binary XML, with the component's stream
            // base64-encoded in an IComponent child.
            const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
            juce::MemoryBlock component;

            // Each of the three missing or undecodable cases records the same single failure and
            // returns the component block as it stands.
            if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr
                || ! component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText()))
                ADD_FAILURE() << "no component state in what the host saved";

            return component;
        }

        void expectRestores (const juce::MemoryBlock& componentState, const Values& values)
        {
            // Wraps a bare component stream in the host's XML form, so any form of that stream can
            // be fed through setStateInformation.
            juce::XmlElement state ("VST3PluginState");
            state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
            juce::MemoryBlock hostState;
            juce::AudioProcessor::copyXmlToBinary (state, hostState);

            auto instance = createPrepared();
            ASSERT_NE (instance, nullptr);
            instance->setStateInformation (hostState.getData(), (int) hostState.getSize());

            const auto& params = instance->getParameters();
            // Enable compares exactly because it is read back from an integer in the saved XML;
            // the gains allow float rounding.
            EXPECT_EQ (params[0]->getValue(), values.enable);
            EXPECT_FLOAT_EQ (params[1]->getValue(), values.low);
            EXPECT_FLOAT_EQ (params[2]->getValue(), values.mid);
            EXPECT_FLOAT_EQ (params[3]->getValue(), values.high);
        }

        juce::ScopedJuceInitialiser_GUI juce;
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        void* module = nullptr;
    };

    uint32 bigEndianAt (const juce::MemoryBlock& block, size_t offset)
    {
        // A 32-bit big-endian read, the order of every wrapper and bank header field.
        return juce::ByteOrder::bigEndianInt (static_cast<const char*> (block.getData()) + offset);
    }

    uint32 littleEndianAt (const juce::MemoryBlock& block, size_t offset)
    {
        // A 32-bit little-endian read, the order of the processor blob's magic and length.
        return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
    }

    juce::MemoryBlock slice (const juce::MemoryBlock& block, size_t from, size_t to)
    {
        // Copies the bytes from `from` up to, not including, `to`; callers keep both within the
        // block.
        return { static_cast<const char*> (block.getData()) + from, to - from };
    }

    constexpr size_t wrapperHeaderSize = 16;    // "VstW", its size, version, bypass
    constexpr size_t bankHeaderSize = 160;      // the bank record up to its chunk
    // 16 + 160 = 176: the chunk begins after both headers.
    constexpr size_t chunkStart = wrapperHeaderSize + bankHeaderSize;
}

TEST_F (HostedState, SavedStateCarriesTheBankHeaderThenTheProcessorsBlob)
{
    const Values values { 0.0f, 0.25f, 0.5f, 0.75f };
    const auto saved = savedComponentState (values);
    // At least the blob's eight-byte header and its trailing zero must follow the headers.
    ASSERT_GT (saved.getSize(), chunkStart + 9);

    // Everything after the two headers counts as the chunk.
    const auto chunkSize = saved.getSize() - chunkStart;

    struct Field { const char* what; size_t offset; uint32 value; };
    // The bank byte size leaves out the magic and the size field itself, hence bankHeaderSize - 8
    // plus the chunk: a 300-byte chunk gives 452. The chunk size sits at 172, the last four bytes
    // before the chunk.
    const Field fields[] {
        { "wrapper magic 'VstW'",    0,  0x56737457 },
        { "wrapper header size",     4,  8 },
        { "wrapper version",         8,  1 },
        { "bypassed",                12, 0 },
        { "bank magic 'CcnK'",       16, 0x43636E4B },
        { "bank byte size",          20, (uint32) (bankHeaderSize - 8 + chunkSize) },
        { "bank kind 'FBCh'",        24, 0x46424368 },
        { "bank version",            28, 2 },
        { "plug-in code",            32, expected::pluginCode },
        { "version code",            36, expected::versionCode },
        { "chunk size",              wrapperHeaderSize + 156, (uint32) chunkSize },
    };

    for (const auto& field : fields)
    {
        SCOPED_TRACE (field.what);
        EXPECT_EQ (bigEndianAt (saved, field.offset), field.value);
    }

    // Bytes 40 to 171 lie between the version code and the chunk size, and every one of them must
    // be zero.
    for (size_t i = wrapperHeaderSize + 24; i < wrapperHeaderSize + 156; ++i)
        EXPECT_EQ (saved[i], 0) << "reserved bank byte " << i;

    // The chunk opens with the processor's own blob: magic, length, XML, zero.
    EXPECT_EQ (littleEndianAt (saved, chunkStart), 0x21324356u);
    // The length counts only the XML text; the zero after the text is checked on its own.
    const auto textLength = (size_t) littleEndianAt (saved, chunkStart + 4);
    // The 8 header bytes, the text and its zero must all fit in the saved block before they are
    // read.
    ASSERT_LE (chunkStart + 8 + textLength + 1, saved.getSize());
    EXPECT_EQ (saved[chunkStart + 8 + textLength], 0);

    // Only textLength bytes are parsed, so the terminating zero stays out of the XML.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + chunkStart + 8,
                                                             (int) textLength));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("MYPLUGINSETTINGS"));
    // Enable was set to 0.0 and comes back as the integer 0; the -1 default shows up if the
    // attribute is missing.
    EXPECT_EQ (xml->getIntAttribute ("kvEnable", -1), 0);
    EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute ("kvParam1"), values.low);
    EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute ("kvParam2"), values.mid);
    EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute ("kvParam3"), values.high);

    // The framework's private data (its bypass) closes the chunk.
    const juce::String tail (static_cast<const char*> (saved.getData()) + saved.getSize() - 15, 15);
    // The chunk's last 15 bytes must spell this marker exactly, so nothing may follow it.
    EXPECT_EQ (tail, "JUCEPrivateData");
}

TEST_F (HostedState, RestoresFromEveryFormItWasSavedIn)
{
    const Values values { 0.0f, 0.125f, 0.5f, 1.0f };
    const auto saved = savedComponentState (values);
    ASSERT_GT (saved.getSize(), chunkStart + 9);

    // The blob is its 8-byte header, the XML text and one zero byte: a 100-byte text gives a
    // 109-byte blob.
    const auto blobSize = 8 + (size_t) littleEndianAt (saved, chunkStart + 4) + 1;

    struct Row { const char* what; juce::MemoryBlock state; };
    // Each row drops one more layer: the whole saved stream, the bank record without the 16-byte
    // wrapper header, and the bare blob without the private data after it.
    const Row rows[] {
        { "as the host saved it",            saved },
        { "the bank record alone",           slice (saved, wrapperHeaderSize, saved.getSize()) },
        { "the processor's blob alone",      slice (saved, chunkStart, chunkStart + blobSize) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Each form is restored into a fresh instance, so no row can take its values from an
        // earlier one.
        expectRestores (row.state, values);
    }
}
