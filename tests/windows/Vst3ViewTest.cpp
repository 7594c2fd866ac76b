// The Windows VST3 module's editor view against a host's calls: the rows
// the Linux tests run (tests/support/Vst3ViewRows.h), with the view attached
// to a window the test creates and the Windows message loop turned between
// calls. Windows hosts offer no run loop, so the frame records nothing; the
// rows still check every answer, size and order.

#include "LoadedModule.h"
#include "UpdateAddresses.h"
#include "Vst3ViewRows.h"

#include <gtest/gtest.h>

using namespace prismora::vst3view::test;

namespace
{
    // Windows GUID byte order.
    const TUID componentId  { 0x47, 0x54, 0x53, 0x56, 0x6B, 0x71, 0x70, 0x70, 0x72, 0x69, 0x73, 0x6D, 0x6F, 0x72, 0x61, 0x00 };
    const TUID controllerId { 0x47, 0x45, 0x53, 0x56, 0x6B, 0x71, 0x70, 0x70, 0x72, 0x69, 0x73, 0x6D, 0x6F, 0x72, 0x61, 0x00 };

    HWND createViewHostWindow()
    {
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW (nullptr);
        windowClass.lpszClassName = L"PrismoraViewTestHostWindow";
        RegisterClassW (&windowClass);

        return CreateWindowExW (0, windowClass.lpszClassName, L"Prismora view test host",
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 1000, 600,
                                nullptr, nullptr, windowClass.hInstance, nullptr);
    }

    void dispatchPendingMessages()
    {
        MSG message;

        while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageW (&message);
        }
    }
}

class WindowsVst3ViewCalls : public ::testing::TestWithParam<ViewRow> {};

TEST_P (WindowsVst3ViewCalls, AnswerWithoutHarm)
{
    prismora::test::LoadedModule module (PRISMORA_VST3_MODULE);
    ASSERT_TRUE (module.isLoaded()) << module.loadError();

    if (auto setAddress = module.symbol<prismora::test::SetUpdateAddressHook> ("prismoraTestSetUpdateAddress"))
        setAddress (prismora::test::refusedUpdateAddress().c_str());

    auto getFactory = module.symbol<GetFactoryProc> ("GetPluginFactory");
    ASSERT_NE (getFactory, nullptr);
    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    const auto window = createViewHostWindow();
    ASSERT_NE (window, nullptr);

    Platform platform;
    platform.parent = window;
    platform.type = kPlatformTypeHWND;
    platform.foreignType = kPlatformTypeX11EmbedWindowID;
    platform.makeFrame = [] { return std::make_unique<HostFrame>(); };
    platform.idle = dispatchPendingMessages;

    platform.makeInstance = [factory] { return std::make_unique<Instance> (*factory, componentId, controllerId); };

    std::string failure, afterwards;
    {
        ViewTarget target (platform);
        ASSERT_TRUE (target.instance->valid());
        ASSERT_NE (target.view, nullptr);

        failure = GetParam().run (target);
        afterwards = target.finish();
    }

    DestroyWindow (window);
    dispatchPendingMessages();
    factory->release();

    EXPECT_TRUE (failure.empty()) << failure;
    EXPECT_TRUE (afterwards.empty()) << afterwards;
}

INSTANTIATE_TEST_SUITE_P (Vst3View, WindowsVst3ViewCalls, ::testing::ValuesIn (viewRows()),
                          [] (const auto& testCase) { return prismora::vst3guard::test::testName (testCase.param.name); });
