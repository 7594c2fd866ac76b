// The Windows VST3 module, loaded as a Windows host loads it: LoadLibrary,
// the exported entry points and the SDK's raw interfaces. Checks the values
// that are Windows' own (GUID byte order, COM result codes) and drives an
// instance through connection, audio, state and an editor in a host window.

#include "ExpectedIdentity.h"
#include "TestHookLookup.h"
#include "UpdateAddresses.h"
#include "Vst3Host.h"

#include <png.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace prismora::wintest;

namespace
{
    using Bytes = std::array<uint8_t, 16>;

    // Windows GUID byte order: the first three groups least significant byte first.
    constexpr Bytes componentId  { 0x47, 0x54, 0x53, 0x56, 0x6B, 0x71, 0x70, 0x70, 0x72, 0x69, 0x73, 0x6D, 0x6F, 0x72, 0x61, 0x00 };
    // Differs from the component identifier in the second byte only.
    constexpr Bytes controllerId { 0x47, 0x45, 0x53, 0x56, 0x6B, 0x71, 0x70, 0x70, 0x72, 0x69, 0x73, 0x6D, 0x6F, 0x72, 0x61, 0x00 };
    // An interface identifier that the component must answer in queryInterface, stored in the same
    // byte order.
    constexpr Bytes holderId     { 0xAB, 0xAB, 0x01, 0x01, 0xCD, 0xAB, 0x01, 0xEF, 0x4D, 0x61, 0x6E, 0x75, 0x47, 0x71, 0x6B, 0x70 };

    // The COM values of the SDK's result codes on Windows.
    constexpr tresult invalidArgument = (tresult) 0x80070057;
    constexpr tresult noInterface     = (tresult) 0x80004002;
    constexpr tresult notImplemented  = (tresult) 0x80004001;

    // Copies a 16-byte TUID into an array, so identifiers can be compared with ==.
    Bytes bytesOf (const TUID id)
    {
        Bytes b {};
        std::memcpy (b.data(), id, 16);
        return b;
    }

    // Hands the array to SDK calls that take a TUID as a char pointer; the bytes are used exactly
    // as stored, with no reordering.
    const char* tuid (const Bytes& b) { return reinterpret_cast<const char*> (b.data()); }

    constexpr int blockSize = 16;

    // Normalised values for the three gain parameters, kvPhase1 to kvPhase3.
    struct Gains { double low, mid, high; };

    // Unit impulse responses from a zero history, first samples; the rest is 0.
    struct ImpulseRow { Gains gains; std::vector<float> response; };

    // The same cases as the VST2 impulse test. With all gains at 0, the impulse passes through
    // unchanged.
    const ImpulseRow impulseRows[] {
        { { 1.0, 1.0, 1.0 }, { 4.5f, -1.5f, -1.5f, -0.5f } },
        { { 0.0, 0.0, 1.0 }, { 3.0f, -2.0f } },
        { { 0.0, 1.0, 0.0 }, { 2.0f, 0.0f, -1.0f } },
        { { 1.0, 0.0, 0.0 }, { 1.5f, 0.5f, -0.5f, -0.5f } },
        { { 0.0, 0.0, 0.0 }, { 1.0f } },
    };

    class WindowsVst3Module : public ::testing::Test
    {
    public:
        // Each test loads the module, sets the refused update address, then takes the factory, so
        // every test holds its own factory reference.
        void SetUp() override
        {
            module = LoadLibraryW (windowsPath (PRISMORA_VST3_MODULE).c_str());
            ASSERT_NE (module, nullptr) << "LoadLibrary failed: " << GetLastError();

            auto setAddress = prismora::test::findTestHook<prismora::test::SetUpdateAddressHook> (module, "prismoraTestSetUpdateAddress");
            ASSERT_NE (setAddress, nullptr) << "the module is not a test build";
            // Refused at once, so instances never wait on a network.
            setAddress (prismora::test::refusedUpdateAddress().c_str());

            auto getFactory = prismora::test::findExport<GetFactoryProc> (module, "GetPluginFactory");
            ASSERT_NE (getFactory, nullptr);
            factory = getFactory();
            ASSERT_NE (factory, nullptr);
        }

        // The reference taken in SetUp must be the last one held, so its release must answer 0.
        void TearDown() override
        {
            if (factory != nullptr)
            {
                EXPECT_EQ (factory->release(), 0u);
            }

            if (module != nullptr)
                FreeLibrary (module);
        }

        // Creates a class by identifier and takes ownership of the returned reference. A failed
        // call records a failure and hands back a null pointer instead of stopping the test.
        template <typename Interface>
        IPtr<Interface> create (const Bytes& cid)
        {
            void* obj = nullptr;
            EXPECT_EQ (factory->createInstance (tuid (cid), Interface::iid, &obj), kResultOk);
            return owned (static_cast<Interface*> (obj));
        }

        HMODULE module = nullptr;
        IPluginFactory* factory = nullptr;
        // The host context given to initialize and to setHostContext; it lives as long as the
        // fixture.
        HostApplication host;
    };

    // A component and its controller, initialised and connected as a host does.
    struct Instance
    {
        // Creates the component and controller, initialises both with the host context, takes the
        // processor and both connection points, and connects the points in both directions. If
        // either creation fails it stops early, and valid() then reports false.
        explicit Instance (WindowsVst3Module& test, FUnknown* context)
            : component (test.create<Vst::IComponent> (componentId)),
              controller (test.create<Vst::IEditController> (controllerId))
        {
            if (component == nullptr || controller == nullptr)
                return;

            EXPECT_EQ (component->initialize (context), kResultOk);
            EXPECT_EQ (controller->initialize (context), kResultOk);

            processor = FUnknownPtr<Vst::IAudioProcessor> (component);
            componentPoint = FUnknownPtr<Vst::IConnectionPoint> (component);
            controllerPoint = FUnknownPtr<Vst::IConnectionPoint> (controller);

            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                EXPECT_EQ (componentPoint->connect (controllerPoint), kResultOk);
                EXPECT_EQ (controllerPoint->connect (componentPoint), kResultOk);
            }
        }

        // Undoes the constructor in reverse order: stops processing and deactivates only if
        // activate() ran, disconnects, then terminates the controller before the component.
        ~Instance()
        {
            if (active)
            {
                processor->setProcessing (false);
                component->setActive (false);
            }

            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                componentPoint->disconnect (controllerPoint);
                controllerPoint->disconnect (componentPoint);
            }

            if (controller != nullptr)
                controller->terminate();

            if (component != nullptr)
                component->terminate();
        }

        // Tests check this before any other call, since every step below uses the processor or the
        // connection points.
        bool valid() const { return processor != nullptr && componentPoint != nullptr && controllerPoint != nullptr; }

        // Stereo in and out, both audio buses on, a realtime 32-bit setup at 48000 Hz with
        // 16-sample blocks, then active and processing. The destructor undoes the last two steps
        // only when active is set.
        void activate()
        {
            Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
            ASSERT_EQ (processor->setBusArrangements (&stereo, 1, &stereo, 1), kResultTrue);
            ASSERT_EQ (component->activateBus (Vst::kAudio, Vst::kInput, 0, true), kResultOk);
            ASSERT_EQ (component->activateBus (Vst::kAudio, Vst::kOutput, 0, true), kResultOk);

            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
            ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
            ASSERT_EQ (component->setActive (true), kResultOk);
            processor->setProcessing (true);
            active = true;
        }

        // Searches the controller's parameters by title. An unknown title records a failure and
        // returns id 0.
        Vst::ParamID parameterId (const char* title)
        {
            Vst::ParameterInfo info {};

            for (int32 i = 0; i < controller->getParameterCount(); ++i)
                if (controller->getParameterInfo (i, info) == kResultOk && utf8 (info.title) == title)
                    return info.id;

            ADD_FAILURE() << "no parameter " << title;
            return 0;
        }

        // One block with an impulse on both channels; the gains arrive with it.
        std::array<std::vector<float>, 2> processImpulse (Gains gains)
        {
            // Each gain is delivered as a parameter change with the block itself, so it applies to
            // this block rather than waiting for the controller.
            ParameterChanges changes;
            changes.set (parameterId ("kvPhase1"), gains.low);
            changes.set (parameterId ("kvPhase2"), gains.mid);
            changes.set (parameterId ("kvPhase3"), gains.high);

            std::array<std::vector<float>, 2> in, out;

            for (int ch = 0; ch < 2; ++ch)
            {
                in[(size_t) ch].assign (blockSize, 0.0f);
                in[(size_t) ch][0] = 1.0f;
                // Outputs start at 99, so any sample the processor leaves unwritten shows up as a
                // mismatch.
                out[(size_t) ch].assign (blockSize, 99.0f);
            }

            float* inPtrs[] { in[0].data(), in[1].data() };
            float* outPtrs[] { out[0].data(), out[1].data() };

            Vst::AudioBusBuffers inBus {}, outBus {};
            inBus.numChannels = outBus.numChannels = 2;
            inBus.channelBuffers32 = inPtrs;
            outBus.channelBuffers32 = outPtrs;

            Vst::ProcessData data {};
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = blockSize;
            data.numInputs = data.numOutputs = 1;
            data.inputs = &inBus;
            data.outputs = &outBus;
            data.inputParameterChanges = &changes;

            EXPECT_EQ (processor->process (data), kResultOk);
            return out;
        }

        // Saves the component state into a memory stream and returns the stream's bytes.
        std::vector<char> state()
        {
            MemoryStream stream;
            EXPECT_EQ (component->getState (&stream), kResultOk);
            return stream.data;
        }

        IPtr<Vst::IComponent> component;
        IPtr<Vst::IEditController> controller;
        IPtr<Vst::IAudioProcessor> processor;
        IPtr<Vst::IConnectionPoint> componentPoint, controllerPoint;
        bool active = false;
    };

    // Reads a fixed-size char field up to its first zero or its full size, whichever comes first,
    // so an unterminated field cannot run past its end.
    std::string text (const char* field, size_t size) { return std::string (field, strnlen (field, size)); }

    // Copies exactly `units` char16 values and appends a terminator before converting to UTF-8, so
    // an unterminated field also stops at its size.
    std::string text (const char16* field, size_t units)
    {
        std::vector<char16> copy (field, field + units);
        copy.push_back (0);
        return utf8 (copy.data());
    }
}

// InitDll and ExitDll are called once as a pair and must each answer true, while the factory from
// SetUp stays in use.
TEST_F (WindowsVst3Module, EntryPointsAndFactoryInformation)
{
    using BoolProc = bool (*)();
    auto initDll = prismora::test::findExport<BoolProc> (module, "InitDll");
    auto exitDll = prismora::test::findExport<BoolProc> (module, "ExitDll");
    ASSERT_NE (initDll, nullptr);
    ASSERT_NE (exitDll, nullptr);
    EXPECT_TRUE (initDll());
    EXPECT_TRUE (exitDll());

    // Every call hands the caller a reference of its own: giving it back
    // leaves the first caller's factory working.
    auto getFactory = prismora::test::findExport<GetFactoryProc> (module, "GetPluginFactory");
    // Releasing the second reference must not release the first, so countClasses still answers 2
    // afterwards.
    IPluginFactory* second = getFactory();
    ASSERT_NE (second, nullptr);
    second->release();
    EXPECT_EQ (factory->countClasses(), 2);

    PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_EQ (text (info.vendor, sizeof (info.vendor)), prismora::test::expected::company);
    EXPECT_EQ (text (info.url, sizeof (info.url)).rfind ("https://", 0), 0u) << info.url;
    EXPECT_NE (text (info.email, sizeof (info.email)).find ('@'), std::string::npos) << info.email;
    EXPECT_EQ (info.flags, 0x10);
}

// Index 0 must describe the component and index 1 the controller, with the same identifier bytes
// in the basic, class-info-2 and Unicode descriptions.
TEST_F (WindowsVst3Module, ClassDescriptionsCarryTheIdentifiersInWindowsGuidOrder)
{
    ASSERT_EQ (factory->countClasses(), 2);

    auto factory3 = FUnknownPtr<IPluginFactory3> (factory);
    ASSERT_NE (factory3, nullptr);

    const struct { Bytes cid; const char* category; } expected[] {
        { componentId, "Audio Module Class" },
        { controllerId, "Component Controller Class" },
    };

    for (int32 i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        PClassInfo basic {};
        PClassInfo2 info2 {};
        PClassInfoW infoW {};
        ASSERT_EQ (factory->getClassInfo (i, &basic), kResultOk);
        ASSERT_EQ (factory3->getClassInfo2 (i, &info2), kResultOk);
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &infoW), kResultOk);

        for (const auto* cid : { basic.cid, info2.cid, infoW.cid })
            EXPECT_EQ (bytesOf (cid), expected[i].cid);

        EXPECT_EQ (basic.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (text (basic.category, sizeof (basic.category)), expected[i].category);
        EXPECT_EQ (text (basic.name, sizeof (basic.name)), prismora::test::expected::name);

        EXPECT_EQ (info2.classFlags, 0u);
        EXPECT_EQ (text (info2.subCategories, sizeof (info2.subCategories)), "Fx");
        EXPECT_EQ (text (info2.vendor, sizeof (info2.vendor)), prismora::test::expected::company);
        EXPECT_EQ (text (info2.version, sizeof (info2.version)), prismora::test::expected::version);
        // Only the prefix of the SDK version is fixed; the Unicode entry must match the
        // class-info-2 string exactly.
        EXPECT_EQ (text (info2.sdkVersion, sizeof (info2.sdkVersion)).rfind ("VST 3.", 0), 0u);

        EXPECT_EQ (text (infoW.category, sizeof (infoW.category)), expected[i].category);
        EXPECT_EQ (text (infoW.subCategories, sizeof (infoW.subCategories)), "Fx");
        EXPECT_EQ (text (infoW.name, std::size (infoW.name)), prismora::test::expected::name);
        EXPECT_EQ (text (infoW.vendor, std::size (infoW.vendor)), prismora::test::expected::company);
        EXPECT_EQ (text (infoW.version, std::size (infoW.version)), prismora::test::expected::version);
        EXPECT_EQ (text (infoW.sdkVersion, std::size (infoW.sdkVersion)), text (info2.sdkVersion, sizeof (info2.sdkVersion)));
    }
}

// Each refusal must return the COM value of its result code, not the SDK's cross-platform number.
TEST_F (WindowsVst3Module, RefusalsUseTheComResultCodes)
{
    auto factory3 = FUnknownPtr<IPluginFactory3> (factory);
    ASSERT_NE (factory3, nullptr);

    EXPECT_EQ (factory->getFactoryInfo (nullptr), invalidArgument);
    EXPECT_EQ (factory->getClassInfo (0, nullptr), invalidArgument);
    EXPECT_EQ (factory3->getClassInfo2 (0, nullptr), invalidArgument);
    EXPECT_EQ (factory3->getClassInfoUnicode (0, nullptr), invalidArgument);

    // obj starts at 1 instead of null, so a refusal that leaves it unwritten fails the null check.
    void* obj = reinterpret_cast<void*> (1);
    EXPECT_EQ (factory->createInstance (nullptr, Vst::IComponent::iid, &obj), invalidArgument);
    EXPECT_EQ (obj, nullptr);

    const Bytes zero {};
    obj = reinterpret_cast<void*> (1);
    EXPECT_EQ (factory->createInstance (tuid (componentId), tuid (zero), &obj), invalidArgument);
    EXPECT_EQ (obj, nullptr);

    // Changing the last byte of the component identifier gives one the factory does not know, and
    // that must answer noInterface.
    Bytes unknown = componentId;
    unknown[15] = 0x01;
    obj = reinterpret_cast<void*> (1);
    EXPECT_EQ (factory->createInstance (tuid (unknown), Vst::IComponent::iid, &obj), noInterface);
    EXPECT_EQ (obj, nullptr);

    // A component does not offer a view: created, refused, destroyed.
    obj = reinterpret_cast<void*> (1);
    EXPECT_EQ (factory->createInstance (tuid (componentId), IPlugView::iid, &obj), noInterface);
    EXPECT_EQ (obj, nullptr);

    obj = reinterpret_cast<void*> (1);
    // A query for IComponent on the factory itself answers notImplemented and clears the output.
    EXPECT_EQ (factory->queryInterface (Vst::IComponent::iid, &obj), notImplemented);
    EXPECT_EQ (obj, nullptr);

    // A null host context is refused, and a real one is accepted.
    EXPECT_EQ (factory3->setHostContext (nullptr), notImplemented);
    EXPECT_EQ (factory3->setHostContext (&host), kResultOk);
}

// The component must name the controller identifier and answer queryInterface both for holderId
// and for its own class identifier; each reference obtained is released at once.
TEST_F (WindowsVst3Module, ComponentNamesItsControllerAndOffersTheProcessorHolder)
{
    auto component = create<Vst::IComponent> (componentId);
    ASSERT_NE (component, nullptr);

    TUID controllerClass {};
    ASSERT_EQ (component->getControllerClassId (controllerClass), kResultOk);
    EXPECT_EQ (bytesOf (controllerClass), controllerId);

    void* holder = nullptr;
    ASSERT_EQ (component->queryInterface (tuid (holderId), &holder), kResultOk);
    ASSERT_NE (holder, nullptr);
    static_cast<FUnknown*> (holder)->release();

    void* self = nullptr;
    ASSERT_EQ (component->queryInterface (tuid (componentId), &self), kResultOk);
    ASSERT_NE (self, nullptr);
    static_cast<FUnknown*> (self)->release();
}

// A refused update thread must not throw into the host: the component still
// comes to life and answers.
TEST_F (WindowsVst3Module, RefusedUpdateThreadStillGivesAWorkingComponent)
{
    // Thread starts fail while the hook is set to 1. The component must still be created and
    // report one audio input bus, and the hook is set back to 0 before the test ends.
    auto failThreadStarts = prismora::test::findTestHook<prismora::test::FailThreadStartsHook> (module, "prismoraTestFailThreadStarts");
    ASSERT_NE (failThreadStarts, nullptr);
    failThreadStarts (1);

    auto component = create<Vst::IComponent> (componentId);
    ASSERT_NE (component, nullptr);
    EXPECT_EQ (component->getBusCount (Vst::kAudio, Vst::kInput), 1);
    failThreadStarts (0);
}

// Gains arrive with each block as parameter changes; every block ends in
// silence long enough to leave the history at zero for the next row.
TEST_F (WindowsVst3Module, ConnectedInstanceProcessesTheImpulseCases)
{
    // For each row in table order, all 16 samples of both channels must match exactly.
    Instance instance (*this, &host);
    ASSERT_TRUE (instance.valid());
    ASSERT_NO_FATAL_FAILURE (instance.activate());

    for (const auto& row : impulseRows)
    {
        SCOPED_TRACE (testing::Message() << row.gains.low << " " << row.gains.mid << " " << row.gains.high);
        std::vector<float> expected (blockSize, 0.0f);
        std::copy (row.response.begin(), row.response.end(), expected.begin());

        const auto out = instance.processImpulse (row.gains);
        EXPECT_EQ (out[0], expected);
        EXPECT_EQ (out[1], expected);
    }
}

// The first instance processes one block with gains 0.25, 0.5 and 0.75 and is destroyed before its
// state is used, so the second instance is restored from the saved bytes alone.
TEST_F (WindowsVst3Module, StateSavedByOneInstanceRestoresAnother)
{
    std::vector<char> saved;
    {
        Instance first (*this, &host);
        ASSERT_TRUE (first.valid());
        ASSERT_NO_FATAL_FAILURE (first.activate());
        first.processImpulse ({ 0.25, 0.5, 0.75 });
        saved = first.state();
    }

    const std::string bytes (saved.begin(), saved.end());
    const char magic[] { 0x56, 0x43, 0x32, 0x21 };   // 0x21324356, little-endian
    // The magic may appear anywhere in the state, not only at its start.
    EXPECT_NE (bytes.find (std::string (magic, 4)), std::string::npos);
    EXPECT_NE (bytes.find ("<MYPLUGINSETTINGS"), std::string::npos);

    Instance second (*this, &host);
    ASSERT_TRUE (second.valid());
    MemoryStream stream (saved);
    ASSERT_EQ (second.component->setState (&stream), kResultOk);

    // The controller takes its values from the restored processor.
    stream.position = 0;
    second.controller->setComponentState (&stream);

    const struct { const char* title; double value; } expected[] {
        { "Enable", 1.0 }, { "kvPhase1", 0.25 }, { "kvPhase2", 0.5 }, { "kvPhase3", 0.75 },
    };

    // Enable must read 1.0 and each gain the value sent with the block, within 1e-6.
    for (const auto& e : expected)
        EXPECT_NEAR (second.controller->getParamNormalized (second.parameterId (e.title)), e.value, 1.0e-6) << e.title;

    // Saving the restored instance must give back exactly the bytes it was restored from.
    EXPECT_EQ (second.state(), saved);
}

namespace
{
    // The background brush of the host window class.
    constexpr COLORREF hostColour = RGB (255, 0, 255);

    // The frame is grown with AdjustWindowRect, so the client area, not the whole window, is width
    // by height; the window is visible and clips its children.
    HWND createHostWindow (int width, int height)
    {
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW (nullptr);
        windowClass.lpszClassName = L"PrismoraTestHostWindow";
        windowClass.hbrBackground = CreateSolidBrush (hostColour);
        RegisterClassW (&windowClass);

        RECT frame { 0, 0, width, height };
        AdjustWindowRect (&frame, WS_OVERLAPPEDWINDOW, FALSE);

        return CreateWindowExW (0, windowClass.lpszClassName, L"Prismora test host",
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, windowClass.hInstance, nullptr);
    }

    // Runs the message loop (the plug-in's timers and painting) for a while.
    void pumpMessages (DWORD milliseconds)
    {
        // Runs until GetTickCount reaches the start time plus the given milliseconds, draining
        // every pending message each round and sleeping 10 ms between rounds.
        const auto end = GetTickCount() + milliseconds;

        while (GetTickCount() < end)
        {
            MSG message;

            while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage (&message);
                DispatchMessageW (&message);
            }

            Sleep (10);
        }
    }
}

// Creates the editor view, checks HWND support and a positive size, attaches the view to a host
// window of that size, and pumps messages for one second. It then checks the child window's size
// and four sample pixels against the background image.
TEST_F (WindowsVst3Module, EditorOpensInAHostWindow)
{
    Instance instance (*this, &host);
    ASSERT_TRUE (instance.valid());

    auto view = owned (instance.controller->createView (Vst::ViewType::kEditor));
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeHWND), kResultTrue);

    ViewRect size;
    ASSERT_EQ (view->getSize (&size), kResultOk);
    ASSERT_GT (size.getWidth(), 0);
    ASSERT_GT (size.getHeight(), 0);

    const auto window = createHostWindow (size.getWidth(), size.getHeight());
    ASSERT_NE (window, nullptr);
    ASSERT_EQ (view->attached (window, kPlatformTypeHWND), kResultOk);
    pumpMessages (1000);

    // The plug-in's own window, inside the host's, filling the size it asked for.
    const auto editor = GetWindow (window, GW_CHILD);
    ASSERT_NE (editor, nullptr);
    RECT client {};
    GetClientRect (editor, &client);
    EXPECT_EQ (client.right - client.left, size.getWidth());
    EXPECT_EQ (client.bottom - client.top, size.getHeight());

    // What the plug-in painted, read back from its window, against the
    // background picture where no control covers it.
    EXPECT_EQ (size.getWidth(), 800);
    // The size is fixed at 800 by 420, so the four sample points fall inside both the window and
    // the picture.
    EXPECT_EQ (size.getHeight(), 420);

    png_image picture {};
    picture.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE (png_image_begin_read_from_file (&picture, PRISMORA_BACKGROUND_IMAGE)) << picture.message;
    picture.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb (PNG_IMAGE_SIZE (picture));
    ASSERT_TRUE (png_image_finish_read (&picture, nullptr, rgb.data(), 0, nullptr)) << picture.message;
    ASSERT_EQ (picture.width, 800u);

    const auto dc = GetDC (editor);

    for (const auto& [x, y] : { std::pair (10, 410), std::pair (400, 40), std::pair (790, 400), std::pair (100, 200) })
    {
        // The picture is read as 8-bit RGB with no row padding, so pixel (x, y) starts at byte (y
        // × width + x) × 3; for (10, 410) that is (410 × 800 + 10) × 3 = 984030.
        const auto* p = rgb.data() + ((size_t) y * picture.width + (size_t) x) * 3;
        // GetPixel returns a COLORREF, which is compared with the picture's red, green and blue
        // bytes packed by RGB.
        EXPECT_EQ (GetPixel (dc, x, y), RGB (p[0], p[1], p[2])) << "at " << x << ", " << y;
    }

    ReleaseDC (editor, dc);

    // The view is removed before the host window is destroyed.
    EXPECT_EQ (view->removed(), kResultOk);
    DestroyWindow (window);
}
