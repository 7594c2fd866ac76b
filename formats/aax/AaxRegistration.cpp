// The module's exports and the registration road: what an AAX host calls
// first, and what it is told when something goes wrong on the way.

#include "AaxDescription.h"
#include "AaxInstance.h"

#include <PrismoraIdentity.h>

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#if defined (_WIN32)
 #define PRISMORA_AAX_EXPORT extern "C" __declspec (dllexport)
#else
 #define PRISMORA_AAX_EXPORT extern "C" __attribute__ ((visibility ("default")))
#endif

namespace prismora::aax
{
namespace
{
    // Held from ACFStartup to ACFShutdown; the host calls both on one thread.
    HostServices* hostServices = nullptr;

    // Does nothing without host services, either before ACFStartup or when the host offers none.
    // snprintf cuts any message longer than 511 characters.
    void trace (std::int32_t priority, const char* format, const char* text)
    {
        if (hostServices == nullptr)
            return;

        char message[512];
        std::snprintf (message, sizeof (message), format, text);
        hostServices->trace (priority, message);
    }

    // Our own failures, apart from those of the standard library.
    class Failure
    {
    public:
        // Failures not raised as ResultError are reported as unknownException once they are
        // caught.
        explicit Failure (std::string textIn) : text (std::move (textIn)) {}
        virtual ~Failure() = default;

        std::string text;
    };

    class ResultError : public Failure
    {
    public:
        ResultError (Result codeIn, std::string textIn) : Failure (std::move (textIn)), code (codeIn) {}

        Result code;
    };

    // Any code other than these four, including results::unexpected, gets the generic name.
    const char* resultName (Result result)
    {
        switch (result)
        {
            case results::success:          return "AAX_SUCCESS";
            case results::nullObject:       return "AAX_ERROR_NULL_OBJECT";
            case results::unimplemented:    return "AAX_ERROR_UNIMPLEMENTED";
            case results::unknownException: return "AAX_ERROR_UNKNOWN_EXCEPTION";
            default:                        return "AAX_RESULT_UNKNOWN";
        }
    }

    void checkResult (Result result)
    {
        if (result == results::success)
            return;

        // For example, nullObject produces the text "AAX_ERROR_NULL_OBJECT (-20004)", which is
        // traced here and then carried by the exception.
        auto text = std::string (resultName (result)) + " (" + std::to_string (result) + ")";
        trace (tracePriority::checkedResult, "AAX_CheckedResult - throwing %s", text.c_str());
        throw ResultError (result, std::move (text));
    }

    // The host's collection, asked for through the object registration is
    // given; released however registration ends.
    class CollectionHandle
    {
    public:
        // A host that refuses the collection interface leaves this null, and describePlugin then
        // fails with nullObject.
        explicit CollectionHandle (Unknown* host)
        {
            void* object = nullptr;

            if (host != nullptr && host->queryInterface (collectionId, &object) == results::success)
                collection = static_cast<Collection*> (object);
        }

        ~CollectionHandle()
        {
            // Releases the reference queryInterface handed out, on success and when an exception
            // unwinds registration.
            if (collection != nullptr)
                collection->release();
        }

        Collection* get() const noexcept { return collection; }

    private:
        Collection* collection = nullptr;

        CollectionHandle (const CollectionHandle&) = delete;
        CollectionHandle& operator= (const CollectionHandle&) = delete;
    };

    Result describePlugin (Collection* collection)
    {
        // Registration can fail here only if the descriptor is missing; the results of the
        // collection calls below don't decide the outcome.
        auto* effect = collection != nullptr ? collection->newDescriptor() : nullptr;

        if (effect == nullptr)
            return results::nullObject;

        describeEffect (*effect);

        collection->addEffect (PRISMORA_AAX_IDENTIFIER, effect);
        collection->setManufacturerName (JucePlugin_Manufacturer);
        collection->addPackageName (JucePlugin_Desc);
        collection->addPackageName (JucePlugin_Name);
        collection->setPackageVersion (JucePlugin_VersionCode);
        return results::success;
    }

    Result registerPlugin (Unknown* host, Unknown** pluginDefinition)
    {
        try
        {
            const CollectionHandle collection (host);
            Result result = results::success;

            {
                // The framework is kept alive only while describing, because describeEffect builds
                // and destroys a temporary processor.
                const juce::ScopedJuceInitialiser_GUI framework;
                result = describePlugin (collection.get());
            }

            // Checked before pluginDefinition is touched, so a failed description leaves the
            // caller's pointer as it was.
            checkResult (result);

            if (pluginDefinition == nullptr)
                checkResult (results::nullObject);

            *pluginDefinition = nullptr;

            // The collection can't be null here: without it describePlugin returned nullObject and
            // checkResult threw. The definition goes to the host as a counted reference.
            if (collection.get()->queryInterface (pluginDefinitionId, reinterpret_cast<void**> (pluginDefinition)) != results::success)
                checkResult (results::nullObject);

            return results::success;
        }
        catch (const ResultError& e)
        {
            trace (tracePriority::caught, "AAXRegisterPlugin exception caught: %s", e.text.c_str());
            // A checked result returns its own code; every other failure falls through to
            // unknownException below.
            return e.code;
        }
        catch (const Failure& e)
        {
            trace (tracePriority::caught, "AAXRegisterPlugin exception caught: %s", e.text.c_str());
        }
        catch (const std::exception& e)
        {
            trace (tracePriority::caught, "AAXRegisterPlugin exception caught: %s", e.what());
        }
        catch (...)
        {
            trace (tracePriority::caught, "AAXRegisterPlugin exception caught: %s", "unknown");
        }

        return results::unknownException;
    }
}
}

using namespace prismora::aax;

//==============================================================================
PRISMORA_AAX_EXPORT Result ACFStartup (Unknown* host)
{
    try
    {
        // A repeated startup releases the services it held before asking again.
        if (hostServices != nullptr)
            std::exchange (hostServices, nullptr)->release();

        void* object = nullptr;

        // A host that refuses this interface leaves hostServices null, and trace then drops every
        // message.
        if (host != nullptr && host->queryInterface (hostServicesId, &object) == results::success)
            hostServices = static_cast<HostServices*> (object);

        return results::success;
    }
    catch (...)
    {
        return results::unexpected;
    }
}

PRISMORA_AAX_EXPORT Result ACFShutdown (Unknown*)
{
    try
    {
        if (hostServices != nullptr)
            std::exchange (hostServices, nullptr)->release();
    }
    catch (...) {}

    return results::success;
}

PRISMORA_AAX_EXPORT Result ACFRegisterPlugin (Unknown* host, Unknown** pluginDefinition)
{
    try
    {
        // registerPlugin catches everything itself; this catch is the last guard, so no exception
        // crosses the exported C boundary.
        return registerPlugin (host, pluginDefinition);
    }
    catch (...)
    {
        return results::unexpected;
    }
}

PRISMORA_AAX_EXPORT Result ACFRegisterComponent (Unknown*, std::uint32_t, Unknown** component)
{
    // No separate components are registered: success with a null component.
    if (component != nullptr)
        *component = nullptr;

    return results::success;
}

PRISMORA_AAX_EXPORT Result ACFGetClassFactory (Unknown*, const InterfaceId*, const InterfaceId*, void** factory)
{
    // No class factory is offered; the out pointer is cleared so the host never reads garbage.
    if (factory != nullptr)
        *factory = nullptr;

    return results::unimplemented;
}

PRISMORA_AAX_EXPORT Result ACFCanUnloadNow (Unknown*)
{
    // success is 0, so the host sees success only when no object remains; otherwise it receives
    // the positive count of objects still held.
    return liveObjectCount();
}

PRISMORA_AAX_EXPORT Result ACFGetSDKVersion (std::uint64_t* version)
{
    if (version == nullptr)
        return results::nullObject;

    *version = sdkVersion;
    return results::success;
}

#if defined (_WIN32)
// The framework registers its window classes and finds its own file through
// the module handle; inside a host's process it must be this module's, not
// the host program's.
extern "C" int __stdcall DllMain (void* instance, unsigned long reason, void*)
{
    constexpr unsigned long processAttach = 1;   // DLL_PROCESS_ATTACH

    if (reason == processAttach)
        juce::Process::setCurrentModuleInstanceHandle (instance);

    // A non-zero return lets the load go ahead for every notification.
    return 1;
}
#endif
