/*
 * Puts every call the plug-in makes on the host's objects, with its arguments, as one line in a
 * single Log, so the order of calls across objects is kept. RecordingHost answers queries for
 * services and the collection. The collection hands out effect descriptors, each effect hands out
 * component descriptors, and each component hands out property maps. All of them append to the
 * host's Log by reference. The flags giveCollection, giveDescriptor, giveComponents and
 * giveDefinition turn an answer into a refusal, and throwOnTrace makes trace throw. Module opens
 * the built module once per process and resolves its exports into function pointers.
 */
#pragma once

// A host for the AAX build's stand-in interface that keeps every call the
// plug-in makes, with its arguments, in one ordered log. Descriptors, maps
// and collection answers can be switched to the refusals a host may give.

#include <AaxInterface.h>

#include "LoadedModule.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace prismora::test::aax
{
    using namespace prismora::aax;

    // Prints the value in upper-case hex with a 0x prefix, so 255 becomes "0xFF". The longest
    // result, "0xFFFFFFFF", is ten characters plus the terminator, which fits in 16.
    inline std::string hex (std::uint32_t value)
    {
        char text[16];
        std::snprintf (text, sizeof (text), "0x%X", value);
        return text;
    }

    // One vector that every recorder holds by reference, so the order of its lines is the order
    // the calls arrived in.
    struct Log
    {
        std::vector<std::string> calls;
        void add (std::string call) { calls.push_back (std::move (call)); }
    };

    // Reference counts start at one: the creator's reference.
    template <typename Interface>
    class CountedRecorder : public Interface
    {
    public:
        // Refuses every interface id, and clears the out-pointer first when one is given;
        // recorders that do answer queries override this.
        Result queryInterface (const InterfaceId&, void** object) override
        {
            if (object != nullptr)
                *object = nullptr;

            return results::unimplemented;
        }

        // Both return the new count, and release never deletes: each object is owned by its host
        // or container. For example, a query that adds a reference and a later release brings the
        // count back to 1.
        std::uint32_t addRef() override  { return ++references; }
        std::uint32_t release() override { return --references; }

        std::atomic<std::uint32_t> references { 1 };
    };

    // Has no behaviour of its own; it exists so the collection can hand out an object whose
    // reference count a test can inspect.
    class PluginDefinition final : public CountedRecorder<Unknown> {};

    class RecordingPropertyMap final : public PropertyMap
    {
    public:
        RecordingPropertyMap (Log& logIn, std::string nameIn) : log (logIn), name (std::move (nameIn)) {}

        // Writes "<name>.addProperty <id> <hex>". The value is read as unsigned, so -1 is logged
        // as 0xFFFFFFFF.
        Result addProperty (std::uint32_t id, std::int32_t value) override
        {
            log.add (name + ".addProperty " + std::to_string (id) + " " + hex ((std::uint32_t) value));
            return results::success;
        }

        // A reference: the map must not outlive the Log it writes to.
        Log& log;
        const std::string name;
    };

    class RecordingComponent final : public ComponentDescriptor
    {
    public:
        // name prefixes every line this component logs, such as "c0".
        RecordingComponent (Log& logIn, std::string nameIn) : log (logIn), name (std::move (nameIn)) {}

        Result addAudioIn (std::int32_t f) override           { return note ("addAudioIn " + std::to_string (f)); }
        Result addAudioOut (std::int32_t f) override          { return note ("addAudioOut " + std::to_string (f)); }
        Result addAudioBufferLength (std::int32_t f) override { return note ("addAudioBufferLength " + std::to_string (f)); }
        Result addSideChainIn (std::int32_t f) override       { return note ("addSideChainIn " + std::to_string (f)); }

        Result addDataInPort (std::int32_t f, std::uint32_t size, std::int32_t type) override
        {
            return note ("addDataInPort " + std::to_string (f) + "/" + std::to_string (size) + "/" + std::to_string (type));
        }

        Result addMidiNode (std::int32_t f, std::int32_t type, const char* nodeName, std::uint32_t mask) override
        {
            return note ("addMidiNode " + std::to_string (f) + "/" + std::to_string (type) + "/" + nodeName + "/" + hex (mask));
        }

        Result addPrivateData (std::int32_t f, std::int32_t size, std::int32_t options) override
        {
            return note ("addPrivateData " + std::to_string (f) + "/" + std::to_string (size) + "/" + std::to_string (options));
        }

        // Only the count is logged; the meter ids the pointer refers to are not read.
        Result addMeters (std::int32_t f, const std::uint32_t*, std::uint32_t count) override
        {
            return note ("addMeters " + std::to_string (f) + "/" + std::to_string (count));
        }

        // The map is owned through a unique_ptr in maps, so the pointer handed out stays valid as
        // long as the component does. Its lines are logged under "<component>.map".
        PropertyMap* newPropertyMap() override
        {
            note ("newPropertyMap");
            maps.push_back (std::make_unique<RecordingPropertyMap> (log, name + ".map"));
            return maps.back().get();
        }

        Result addAuxOutputStem (std::int32_t f, std::int32_t format, const char* busName) override
        {
            return note ("addAuxOutputStem " + std::to_string (f) + "/" + hex ((std::uint32_t) format) + "/" + busName);
        }

        Result addProcessProcNative (NativeProcessProc proc, PropertyMap* map, InstanceInitProc init,
                                     BackgroundProc background, ProcId* procId) override
        {
            // The procedure is kept so a test can call it after description has finished.
            process = proc;
            // True only for this component's most recently created map; an earlier map of its own
            // is logged as other-map, and so is a null map.
            const bool ownMap = ! maps.empty() && map == maps.back().get();
            // Produces a line such as "c0.addProcessProcNative proc map init no-background id".
            return note (std::string ("addProcessProcNative ") + (proc != nullptr ? "proc" : "null")
                         + (ownMap ? " map" : " other-map")
                         + (init == nullptr ? " no-init" : " init")
                         + (background == nullptr ? " no-background" : " background")
                         + (procId == nullptr ? " no-id" : " id"));
        }

        Log& log;
        const std::string name;
        std::vector<std::unique_ptr<RecordingPropertyMap>> maps;
        NativeProcessProc process = nullptr;

    private:
        // Every recorded call succeeds.
        Result note (const std::string& call)
        {
            log.add (name + "." + call);
            return results::success;
        }
    };

    class RecordingEffect final : public EffectDescriptor
    {
    public:
        explicit RecordingEffect (Log& logIn) : log (logIn) {}

        Result addName (const char* n) override       { return note (std::string ("addName ") + n); }
        Result addCategory (std::uint32_t c) override { return note ("addCategory " + std::to_string (c)); }

        // The pair is kept so procedure() can find the pointer by id later.
        Result addProcPtr (void* proc, std::int32_t id) override
        {
            procedures.emplace_back (id, proc);
            return note ("addProcPtr " + std::to_string (id));
        }

        // Logs the call before a refusal, so a refused request still shows in the log. Components
        // are named by their index: the first is "c0", the next "c1".
        ComponentDescriptor* newComponentDescriptor() override
        {
            note ("newComponentDescriptor");

            if (! giveComponents)
                return nullptr;

            components.push_back (std::make_unique<RecordingComponent> (log, "c" + std::to_string (components.size())));
            return components.back().get();
        }

        // Logs "foreign" for any pointer that is not one of this effect's descriptors, null
        // included.
        Result addComponent (ComponentDescriptor* c) override
        {
            for (auto& own : components)
                if (own.get() == c)
                    return note ("addComponent " + own->name);

            return note ("addComponent foreign");
        }

        Result addMeterDescription (std::uint32_t id, const char* n, PropertyMap*) override
        {
            return note ("addMeterDescription " + hex (id) + " " + n);
        }

        Result addResourceInfo (std::int32_t type, const char* info) override
        {
            return note ("addResourceInfo " + std::to_string (type) + " " + info);
        }

        // Returns the first procedure registered under id, or nullptr when there is none.
        void* procedure (std::int32_t id) const
        {
            for (auto& [procId, proc] : procedures)
                if (procId == id)
                    return proc;

            return nullptr;
        }

        Log& log;
        // Copied from the collection when the effect is created; changing the collection's flag
        // later does not reach effects that already exist.
        bool giveComponents = true;
        std::vector<std::unique_ptr<RecordingComponent>> components;
        std::vector<std::pair<std::int32_t, void*>> procedures;

    private:
        Result note (const std::string& call)
        {
            log.add ("effect." + call);
            return results::success;
        }
    };

    class RecordingCollection final : public CountedRecorder<Collection>
    {
    public:
        explicit RecordingCollection (Log& logIn) : log (logIn) {}

        // Every query is logged. The reference is added before the definition is handed out, so a
        // matching release by the plug-in returns the count to where it was.
        Result queryInterface (const InterfaceId& id, void** object) override
        {
            log.add (id == pluginDefinitionId ? "collection.query plug-in definition" : "collection.query other");

            if (id == pluginDefinitionId && giveDefinition && object != nullptr)
            {
                definition.addRef();
                *object = static_cast<Unknown*> (&definition);
                return results::success;
            }

            return results::unimplemented;
        }

        // Logs before refusing; a new effect takes the collection's current giveComponents.
        EffectDescriptor* newDescriptor() override
        {
            log.add ("collection.newDescriptor");

            if (! giveDescriptor)
                return nullptr;

            effects.push_back (std::make_unique<RecordingEffect> (log));
            effects.back()->giveComponents = giveComponents;
            return effects.back().get();
        }

        Result addEffect (const char* id, EffectDescriptor* e) override
        {
            // Only the most recently created effect counts as its own; an earlier effect, or any
            // other pointer, is logged as foreign.
            const bool own = ! effects.empty() && e == effects.back().get();
            log.add (std::string ("collection.addEffect ") + id + (own ? "" : " foreign"));
            return results::success;
        }

        Result setManufacturerName (const char* n) override { log.add (std::string ("collection.setManufacturerName ") + n); return results::success; }
        Result addPackageName (const char* n) override      { log.add (std::string ("collection.addPackageName ") + n); return results::success; }
        Result setPackageVersion (std::uint32_t v) override { log.add ("collection.setPackageVersion " + std::to_string (v)); return results::success; }

        Log& log;
        bool giveDescriptor = true;
        bool giveComponents = true;
        bool giveDefinition = true;
        std::vector<std::unique_ptr<RecordingEffect>> effects;
        PluginDefinition definition;
    };

    class RecordingServices final : public CountedRecorder<HostServices>
    {
    public:
        // The message is stored before the throw, so a refused trace is still recorded.
        Result trace (std::int32_t priority, const char* message) override
        {
            traces.emplace_back (priority, message);

            if (throwOnTrace)
                throw std::runtime_error ("host refuses to trace");

            return results::success;
        }

        // The priority and a copy of the text, in call order.
        std::vector<std::pair<std::int32_t, std::string>> traces;
        bool throwOnTrace = false;
    };

    // The object the host hands to every export.
    class RecordingHost final : public CountedRecorder<Unknown>
    {
    public:
        Result queryInterface (const InterfaceId& id, void** object) override
        {
            // A null out-pointer is answered with nullObject and is not logged.
            if (object == nullptr)
                return results::nullObject;

            *object = nullptr;

            if (id == hostServicesId)
            {
                log.add ("host.query services");
                services.addRef();
                *object = static_cast<HostServices*> (&services);
                return results::success;
            }

            if (id == collectionId)
            {
                log.add ("host.query collection");

                if (! giveCollection)
                    return results::unimplemented;

                collection.addRef();
                *object = static_cast<Collection*> (&collection);
                return results::success;
            }

            log.add ("host.query other");
            return results::unimplemented;
        }

        Log log;
        RecordingServices services;
        // Built from log, which is declared above it and so is constructed first, as members are
        // initialised in declaration order.
        RecordingCollection collection { log };
        bool giveCollection = true;
    };

    //==========================================================================
    // The built module, loaded once per test process as a host loads it.
    struct Module
    {
        // A function-local static, built on the first call and destroyed at exit, so every test in
        // the process shares one loaded module.
        static Module& get()
        {
            static Module module;
            return module;
        }

        template <typename Fn>
        Fn symbol (const char* name) const
        {
            return loaded.symbol<Fn> (name);
        }

        bool isLoaded() const noexcept               { return loaded.isLoaded(); }
        const std::string& loadError() const noexcept { return loaded.loadError(); }

        // Each pointer stays null when the module did not load or does not export the name.
        ACFStartupFn startup = nullptr;
        ACFShutdownFn shutdown = nullptr;
        ACFRegisterPluginFn registerPlugin = nullptr;
        ACFRegisterComponentFn registerComponent = nullptr;
        ACFGetClassFactoryFn getClassFactory = nullptr;
        ACFCanUnloadNowFn canUnloadNow = nullptr;
        ACFGetSDKVersionFn getSdkVersion = nullptr;

        // Exports that only the test build provides; null when the module lacks them.
        void (*setUpdateAddress) (const char*) = nullptr;
        void (*failThreadStarts) (int) = nullptr;
        int (*processorsConstructed)() = nullptr;
        int (*processorsDestroyed)() = nullptr;

    private:
        Module()
        {
            // When loading failed every pointer stays null, and loadError() gives the reason.
            if (! loaded.isLoaded())
                return;

            startup           = symbol<ACFStartupFn> ("ACFStartup");
            shutdown          = symbol<ACFShutdownFn> ("ACFShutdown");
            registerPlugin    = symbol<ACFRegisterPluginFn> ("ACFRegisterPlugin");
            registerComponent = symbol<ACFRegisterComponentFn> ("ACFRegisterComponent");
            getClassFactory   = symbol<ACFGetClassFactoryFn> ("ACFGetClassFactory");
            canUnloadNow      = symbol<ACFCanUnloadNowFn> ("ACFCanUnloadNow");
            getSdkVersion     = symbol<ACFGetSDKVersionFn> ("ACFGetSDKVersion");

            setUpdateAddress      = symbol<void (*) (const char*)> ("prismoraTestSetUpdateAddress");
            failThreadStarts      = symbol<void (*) (int)> ("prismoraTestFailThreadStarts");
            processorsConstructed = symbol<int (*)()> ("prismoraTestProcessorsConstructed");
            processorsDestroyed   = symbol<int (*)()> ("prismoraTestProcessorsDestroyed");
        }

        // Left loaded: the framework inside keeps process-wide state until exit.
        const LoadedModule loaded { PRISMORA_AAX_MODULE };
    };
}
