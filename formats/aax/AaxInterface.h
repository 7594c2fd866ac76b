#pragma once

// Prismora's own stand-in for the host side of an AAX plug-in: plain C++
// abstract classes with a layout of our own. They carry the same calls,
// values and codes an AAX host sees, so the registration and processing
// roads can be built and driven on any platform; they are not Avid's binary
// interfaces, and no real AAX host can load a module built on them.
//
// Shared by the plug-in (formats/aax) and by hosts that drive it (tests).
// Nothing here depends on JUCE.

#include <cstdint>
#include <cstring>

namespace prismora::aax
{
    using Result = std::int32_t;

    // Result codes as an AAX host knows them.
    namespace results
    {
        constexpr Result success          = 0;
        constexpr Result nullObject       = -20004;
        constexpr Result unimplemented    = -20009;
        constexpr Result unknownException = -20042;
        constexpr Result unexpected       = static_cast<Result> (0x8000FFFFu);  // E_UNEXPECTED
    }

    // Trace priorities of registration's messages.
    namespace tracePriority
    {
        constexpr std::int32_t checkedResult = 0x04000000;
        constexpr std::int32_t caught        = 0x08000000;
    }

    constexpr std::uint64_t sdkVersion = 0x0000020901345D68ull;

    //==========================================================================
    // Stem formats: upper 16 bits the format's index, lower 16 its channel count.
    using StemFormat = std::uint32_t;

    namespace stems
    {
        constexpr StemFormat mono   = 0x00000001u;
        constexpr StemFormat stereo = 0x00010002u;
        constexpr StemFormat none   = 0xFF9C0000u;   // index -100, no channels
        constexpr StemFormat any32  = 0x7FFFFFFFu;   // no format fits

        constexpr std::uint32_t channelCount (StemFormat f) noexcept { return f & 0xFFFFu; }

        // Every format an effect description tries, in the order it tries them.
        constexpr StemFormat all[] =
        {
            0x00000001u, 0x00010002u, 0x00020003u, 0x00030004u, 0x00040004u, 0x00050005u,
            0x00060006u, 0x00070006u, 0x00080007u, 0x00090007u, 0x000A0008u, 0x000B0007u,
            0x000C0008u, 0x00140009u, 0x000D000Au, 0x000E0004u, 0x00120009u, 0x00130010u,
            0x00150007u, 0x00160008u, 0x00170009u, 0x0018000Au, 0x0019000Bu, 0x001A000Cu,
            0x0023000Du, 0x0024000Eu, 0x001B000Du, 0x001C000Eu, 0x001D000Fu, 0x001E0010u,
            0x001F0019u, 0x00200024u, 0x00210031u, 0x00220040u
        };

        constexpr int count = static_cast<int> (sizeof (all) / sizeof (all[0]));
    }

    //==========================================================================
    // Component property IDs.
    namespace properties
    {
        constexpr std::uint32_t manufacturerId         = 11;
        constexpr std::uint32_t productId              = 12;
        constexpr std::uint32_t pluginIdNative         = 13;
        constexpr std::uint32_t pluginIdAudioSuite     = 14;
        constexpr std::uint32_t inputStemFormat        = 51;
        constexpr std::uint32_t outputStemFormat       = 52;
        constexpr std::uint32_t canBypass              = 60;
        constexpr std::uint32_t supportsSideChainInput = 116;
        constexpr std::uint32_t usesClientGui          = 151;
        constexpr std::uint32_t multiMonoSupport       = 304;   // our names for these two
        constexpr std::uint32_t observesTransportState = 309;
    }

    constexpr std::uint32_t categoryDynamics = 2;

    // Procedure IDs of AddProcPtr.
    namespace procIds
    {
        constexpr std::int32_t createProcessingObject = 0;
        constexpr std::int32_t createGuiObject        = 1;
    }

    namespace resourceTypes
    {
        constexpr std::int32_t pageTableFile       = 1;
        constexpr std::int32_t pageTableSearchPath = 2;
    }

    namespace midiNodeTypes
    {
        constexpr std::int32_t localInput  = 0;
        constexpr std::int32_t localOutput = 1;
    }

    constexpr std::int32_t dataInPortBuffered = 1;   // port type of the bypass port

    //==========================================================================
    struct InterfaceId
    {
        std::uint32_t a;
        std::uint16_t b, c;
        std::uint8_t d[8];

        bool operator== (const InterfaceId& other) const noexcept
        {
            return a == other.a && b == other.b && c == other.c && std::memcmp (d, other.d, sizeof (d)) == 0;
        }

        bool operator!= (const InterfaceId& other) const noexcept { return ! operator== (other); }
    };

    // The plug-in definition interface registration hands back to the host.
    constexpr InterfaceId pluginDefinitionId { 0x00EEF015, 0x7FD0, 0x11D6, { 0x84, 0x85, 0x00, 0x30, 0x65, 0x42, 0xA0, 0x24 } };

    // Our own identifiers for what the plug-in asks of the host's object.
    constexpr InterfaceId hostServicesId { 0x50726D61, 0x4178, 0x0001, { 'h', 'o', 's', 't', 's', 'v', 'c', 's' } };
    constexpr InterfaceId collectionId   { 0x50726D61, 0x4178, 0x0002, { 'c', 'o', 'l', 'l', 'e', 'c', 't', 'n' } };

    //==========================================================================
    // Every object that crosses between host and plug-in and outlives a call
    // is reference counted; queryInterface hands out a counted reference.
    class Unknown
    {
    public:
        virtual Result queryInterface (const InterfaceId& id, void** object) = 0;
        virtual std::uint32_t addRef() = 0;
        virtual std::uint32_t release() = 0;

    protected:
        ~Unknown() = default;
    };

    class HostServices : public Unknown
    {
    public:
        virtual Result trace (std::int32_t priority, const char* message) = 0;

    protected:
        ~HostServices() = default;
    };

    class PropertyMap
    {
    public:
        virtual Result addProperty (std::uint32_t propertyId, std::int32_t value) = 0;

    protected:
        ~PropertyMap() = default;
    };

    //==========================================================================
    // Algorithm context: one pointer-sized slot per field.
    struct AlgorithmContext
    {
        float* const* audioIn;             // 0
        float* const* audioOut;            // 1
        const std::int32_t* bufferLength;  // 2
        const std::int32_t* bypass;        // 3: non-zero while bypassed
        void* midiIn;                      // 4: only with MIDI input
        void* midiOut;                     // 5: only with MIDI output
        void* instance;                    // 6: 8 private bytes, the plug-in's own
        std::int32_t* prepared;            // 7: 4 private bytes
        void* meters;                      // 8
        void* sideChain;                   // 9
    };

    namespace fields
    {
        constexpr std::int32_t audioIn = 0, audioOut = 1, bufferLength = 2, bypass = 3,
                               midiIn = 4, midiOut = 5, instance = 6, prepared = 7,
                               meters = 8, sideChain = 9;
    }

    // The host calls it with a run of contexts, one per instance.
    using NativeProcessProc   = void (*) (AlgorithmContext* const* begin, const void* end);
    using InstanceInitProc    = std::int32_t (*) (const void* context, std::int32_t action);
    using BackgroundProc      = std::int32_t (*)();
    using ProcId              = std::uint32_t;

    class ComponentDescriptor
    {
    public:
        virtual Result addAudioIn (std::int32_t field) = 0;
        virtual Result addAudioOut (std::int32_t field) = 0;
        virtual Result addAudioBufferLength (std::int32_t field) = 0;
        virtual Result addDataInPort (std::int32_t field, std::uint32_t packetSize, std::int32_t portType) = 0;
        virtual Result addMidiNode (std::int32_t field, std::int32_t nodeType, const char* name, std::uint32_t channelMask) = 0;
        virtual Result addPrivateData (std::int32_t field, std::int32_t size, std::int32_t options) = 0;
        virtual Result addMeters (std::int32_t field, const std::uint32_t* meterIds, std::uint32_t count) = 0;
        virtual PropertyMap* newPropertyMap() = 0;
        virtual Result addSideChainIn (std::int32_t field) = 0;
        virtual Result addAuxOutputStem (std::int32_t field, std::int32_t stemFormat, const char* name) = 0;
        virtual Result addProcessProcNative (NativeProcessProc process, PropertyMap* properties,
                                             InstanceInitProc initialise, BackgroundProc background,
                                             ProcId* procId) = 0;

    protected:
        ~ComponentDescriptor() = default;
    };

    class EffectDescriptor
    {
    public:
        virtual Result addName (const char* utf8Name) = 0;
        virtual Result addCategory (std::uint32_t categoryBits) = 0;
        virtual Result addProcPtr (void* procedure, std::int32_t procId) = 0;
        virtual ComponentDescriptor* newComponentDescriptor() = 0;
        virtual Result addComponent (ComponentDescriptor* component) = 0;
        virtual Result addMeterDescription (std::uint32_t meterId, const char* name, PropertyMap* properties) = 0;
        virtual Result addResourceInfo (std::int32_t resourceType, const char* info) = 0;

    protected:
        ~EffectDescriptor() = default;
    };

    // The host's collection, reached through the host object registration is
    // given. Descriptors it hands out stay the host's.
    class Collection : public Unknown
    {
    public:
        virtual EffectDescriptor* newDescriptor() = 0;
        virtual Result addEffect (const char* effectId, EffectDescriptor* effect) = 0;
        virtual Result setManufacturerName (const char* name) = 0;
        virtual Result addPackageName (const char* name) = 0;
        virtual Result setPackageVersion (std::uint32_t version) = 0;

    protected:
        ~Collection() = default;
    };

    //==========================================================================
    // What the host asks of a plug-in instance it has created.
    class Controller
    {
    public:
        virtual Result getSampleRate (double* sampleRate) = 0;
        virtual Result getInputStemFormat (StemFormat* format) = 0;
        virtual Result getOutputStemFormat (StemFormat* format) = 0;

    protected:
        ~Controller() = default;
    };

    // Made by the procedure registered with procIds::createProcessingObject.
    class ProcessingObject : public Unknown
    {
    public:
        // The controller must outlive the object or the next uninitialise().
        virtual Result initialise (Controller* controller) = 0;
        virtual Result uninitialise() = 0;

        // The host hands each private-data field of a context here once,
        // before the context is first processed.
        virtual Result resetFieldData (std::int32_t field, void* data, std::uint32_t size) = 0;

        // The saved state, as the processor writes and reads it. getState
        // hands out the very bytes whose size getStateSize reported on the
        // same thread (once; nullObject while the buffer is smaller); with no
        // such size call pending it writes the state afresh.
        virtual Result getStateSize (std::uint32_t* size) = 0;
        virtual Result getState (void* data, std::uint32_t size) = 0;
        virtual Result setState (const void* data, std::uint32_t size) = 0;

    protected:
        ~ProcessingObject() = default;
    };

    // Made by the procedure registered with procIds::createGuiObject.
    class GuiObject : public Unknown
    {
    public:
        virtual Result initialise (ProcessingObject* effect) = 0;
        virtual Result uninitialise() = 0;
        virtual Result createView (void* nativeParent) = 0;   // null: no window of the host's
        virtual Result getViewSize (std::int32_t* width, std::int32_t* height) = 0;
        virtual Result deleteView() = 0;

    protected:
        ~GuiObject() = default;
    };

    using CreateProcessingObjectProc = ProcessingObject* (*)();
    using CreateGuiObjectProc        = GuiObject* (*)();

    //==========================================================================
    // The module's exports.
    using ACFStartupFn           = Result (*) (Unknown* host);
    using ACFShutdownFn          = Result (*) (Unknown* host);
    using ACFRegisterPluginFn    = Result (*) (Unknown* host, Unknown** pluginDefinition);
    using ACFRegisterComponentFn = Result (*) (Unknown* host, std::uint32_t index, Unknown** component);
    using ACFGetClassFactoryFn   = Result (*) (Unknown* host, const InterfaceId* classId, const InterfaceId* interfaceId, void** factory);
    using ACFCanUnloadNowFn      = Result (*) (Unknown* host);
    using ACFGetSDKVersionFn     = Result (*) (std::uint64_t* version);
}
