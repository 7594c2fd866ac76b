// The editor opcodes of the built Prismora.so, hosted in an X window the
// test creates (run under Xvfb), as a Linux VST2 host hosts an editor.

#include "Vst2TestHost.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <functional>

using namespace prismora::vst2test;

namespace
{
    int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

    // The host's side of the window system: one top-level window that the
    // plug-in's editor is placed into.
    class HostWindow
    {
    public:
        HostWindow()
        {
            // As every host does before any X call, the plug-in's included.
            XInitThreads();
            XSetErrorHandler (ignoreXErrors);
            display = XOpenDisplay (nullptr);

            if (display == nullptr)
                return;

            window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1000, 600, 0, 0, 0);
            XMapWindow (display, window);
            XSync (display, False);
        }

        ~HostWindow()
        {
            if (display != nullptr)
            {
                XDestroyWindow (display, window);
                XCloseDisplay (display);
            }
        }

        std::vector<Window> children() const
        {
            Window root = 0, parent = 0, *list = nullptr;
            unsigned int count = 0;
            XSync (display, False);

            if (XQueryTree (display, window, &root, &parent, &list, &count) == 0)
                return {};

            std::vector<Window> result (list, list + count);

            if (list != nullptr)
                XFree (list);

            return result;
        }

        XWindowAttributes attributes (Window w) const
        {
            XWindowAttributes a {};
            XGetWindowAttributes (display, w, &a);
            return a;
        }

        // Keeps the plug-in's idle call going, as hosts do, until the condition holds.
        static bool waitFor (Effect& fx, const std::function<bool()>& condition)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);

            while (std::chrono::steady_clock::now() < end)
            {
                if (condition())
                    return true;

                fx.dispatch (effEditIdle);
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            }

            return condition();
        }

        Display* display = nullptr;
        Window window = 0;
    };

    Vst2::ERect editorRect (Effect& fx)
    {
        Vst2::ERect* rect = nullptr;
        const auto answer = fx.dispatch (effEditGetRect, 0, 0, &rect);
        EXPECT_NE (rect, nullptr);
        EXPECT_EQ (answer, (std::intptr_t) rect);
        return rect != nullptr ? *rect : Vst2::ERect {};
    }
}

TEST (Vst2Editor, RectangleComesFromTheEditor)
{
    Effect fx;
    const auto rect = editorRect (fx);

    EXPECT_EQ (rect.top, 0);
    EXPECT_EQ (rect.left, 0);

   #if PRISMORA_PRODUCT_EDITOR
    EXPECT_EQ (rect.bottom, 420);
    EXPECT_EQ (rect.right, 800);
   #else
    // The framework's generic editor stands in until the product's own
    // editor is in the tree; its size is the framework's.
    EXPECT_GT (rect.bottom, 0);
    EXPECT_GT (rect.right, 0);
   #endif

    // Asked again, the same rectangle of the same editor.
    const auto again = editorRect (fx);
    EXPECT_EQ (again.bottom, rect.bottom);
    EXPECT_EQ (again.right, rect.right);
}

TEST (Vst2Editor, OpensIntoTheHostWindowAndCloses)
{
    HostWindow host;
    ASSERT_NE (host.display, nullptr) << "needs an X display: run the tests under xvfb-run";

    Effect fx;
    const auto rect = editorRect (fx);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "first open" : "opened again");

        EXPECT_EQ (fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (host.window)), 1);
        ASSERT_TRUE (HostWindow::waitFor (fx, [&] { return host.children().size() == 1; }));

        const auto editorWindow = host.children().front();
        ASSERT_TRUE (HostWindow::waitFor (fx, [&] { return host.attributes (editorWindow).map_state == IsViewable; }));

        const auto a = host.attributes (editorWindow);
        EXPECT_EQ (a.x, 0);
        EXPECT_EQ (a.y, 0);
        EXPECT_EQ (a.width, rect.right - rect.left);
        EXPECT_EQ (a.height, rect.bottom - rect.top);

        EXPECT_EQ (fx.dispatch (effEditClose), 0);
        EXPECT_TRUE (HostWindow::waitFor (fx, [&] { return host.children().empty(); }));
    }

    // Audio and state go on with the editor gone.
    EXPECT_EQ (fx.text (effGetEffectName), "Prismora");
}

TEST (Vst2Editor, ClosingTheInstanceWithTheEditorOpen)
{
    HostWindow host;
    ASSERT_NE (host.display, nullptr) << "needs an X display: run the tests under xvfb-run";

    auto& module = Module::get();
    const int destroyedBefore = module.destroyed();

    {
        Effect fx;
        EXPECT_EQ (fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (host.window)), 1);
        ASSERT_TRUE (HostWindow::waitFor (fx, [&] { return host.children().size() == 1; }));
    }

    EXPECT_EQ (module.destroyed(), destroyedBefore + 1);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);

    while (! host.children().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    EXPECT_TRUE (host.children().empty());
}

TEST (Vst2Editor, ContentScaleFactorResizesTheEditor)
{
    HostWindow host;
    ASSERT_NE (host.display, nullptr) << "needs an X display: run the tests under xvfb-run";

    const auto scaleQuery = [] (Effect& fx, float factor)
    {
        return fx.dispatch (effVendorSpecific, fourCC ("PreS"), fourCC ("AeCs"), nullptr, factor);
    };

    Effect fx;
    const auto plain = editorRect (fx);

    // Set before the editor opens: the editor is built at that factor.
    EXPECT_EQ (scaleQuery (fx, 2.0f), 1);
    EXPECT_EQ (fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (host.window)), 1);
    ASSERT_TRUE (HostWindow::waitFor (fx, [&] { return host.children().size() == 1; }));

    auto scaled = editorRect (fx);
    EXPECT_EQ (scaled.right, 2 * plain.right);
    EXPECT_EQ (scaled.bottom, 2 * plain.bottom);

    // Changed while open: the open editor follows, and so does its window.
    RecordingHost::get().clear();
    EXPECT_EQ (scaleQuery (fx, 1.0f), 1);
    scaled = editorRect (fx);
    EXPECT_EQ (scaled.right, plain.right);
    EXPECT_EQ (scaled.bottom, plain.bottom);

    const auto editorWindow = host.children().front();
    EXPECT_TRUE (HostWindow::waitFor (fx, [&] { return host.attributes (editorWindow).width == plain.right; }));

    // It asked the host whether it may resize the host's window.
    bool askedToResize = false;

    for (const auto& call : RecordingHost::get().calls (audioMasterCanDo))
        askedToResize |= call.ptr != nullptr && std::string (static_cast<const char*> (call.ptr)) == "sizeWindow";

    EXPECT_TRUE (askedToResize);

    // The same factor again changes nothing and still answers 1.
    EXPECT_EQ (scaleQuery (fx, 1.0f), 1);
    EXPECT_EQ (fx.dispatch (effEditClose), 0);
}

#if PRISMORA_PRODUCT_EDITOR

namespace
{
    // A real click through the X server (XTEST), at a point of the editor.
    void clickAt (HostWindow& host, Window editorWindow, int x, int y)
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates (host.display, editorWindow, DefaultRootWindow (host.display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent (host.display, -1, rootX, rootY, 0);
        XTestFakeButtonEvent (host.display, 1, True, 0);
        XTestFakeButtonEvent (host.display, 1, False, 0);
        XSync (host.display, False);
    }

    std::vector<Window> topLevelWindows (HostWindow& host)
    {
        Window root = 0, parent = 0, *list = nullptr;
        unsigned int count = 0;
        XSync (host.display, False);
        XQueryTree (host.display, DefaultRootWindow (host.display), &root, &parent, &list, &count);
        std::vector<Window> result (list, list + count);

        if (list != nullptr)
            XFree (list);

        return result;
    }
}

TEST (Vst2Editor, ToggleClickReachesTheHostAsOneGesture)
{
    HostWindow host;
    ASSERT_NE (host.display, nullptr) << "needs an X display: run the tests under xvfb-run";

    Effect fx;
    auto& recorder = RecordingHost::get();
    ASSERT_EQ (fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (host.window)), 1);
    ASSERT_TRUE (HostWindow::waitFor (fx, [&] { return host.children().size() == 1; }));
    const auto editorWindow = host.children().front();
    ASSERT_TRUE (HostWindow::waitFor (fx, [&] { return host.attributes (editorWindow).map_state == IsViewable; }));

    recorder.clear();
    clickAt (host, editorWindow, 22 + 27, 11 + 27);   // the centre of the on/off switch
    ASSERT_TRUE (HostWindow::waitFor (fx, [&] { return ! recorder.calls (audioMasterEndEdit).empty(); }));

    std::vector<HostCall> gesture;

    for (const auto& call : recorder.calls())
        if (call.opcode == audioMasterBeginEdit || call.opcode == audioMasterAutomate || call.opcode == audioMasterEndEdit)
            gesture.push_back (call);

    ASSERT_EQ (gesture.size(), 3u);
    EXPECT_EQ (gesture[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ (gesture[1].opcode, audioMasterAutomate);
    EXPECT_EQ (gesture[1].opt, 0.0f);
    EXPECT_EQ (gesture[2].opcode, audioMasterEndEdit);

    for (const auto& call : gesture)
    {
        EXPECT_EQ (call.index, 0);
        EXPECT_EQ (call.effect, fx.effect);
    }

    EXPECT_EQ (fx.getParameter (0), 0.0f);
    EXPECT_EQ (fx.dispatch (effEditClose), 0);
}

TEST (Vst2Editor, ClosingWithTheAboutBoxOpen)
{
    HostWindow host;
    ASSERT_NE (host.display, nullptr) << "needs an X display: run the tests under xvfb-run";

    auto& module = Module::get();
    const int destroyedBefore = module.destroyed();

    {
        Effect fx;
        ASSERT_EQ (fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (host.window)), 1);
        ASSERT_TRUE (HostWindow::waitFor (fx, [&] { return host.children().size() == 1; }));
        const auto editorWindow = host.children().front();
        ASSERT_TRUE (HostWindow::waitFor (fx, [&] { return host.attributes (editorWindow).map_state == IsViewable; }));

        // No newer version here, so the logo opens the about box: a window of its own.
        const auto before = topLevelWindows (host).size();
        clickAt (host, editorWindow, 539 + 126, 12 + 27);
        ASSERT_TRUE (HostWindow::waitFor (fx, [&] { return topLevelWindows (host).size() > before; }));

        // The dialog is ended and the editor goes on the next housekeeping tick.
        EXPECT_EQ (fx.dispatch (effEditClose), 0);
        EXPECT_TRUE (HostWindow::waitFor (fx, [&] { return host.children().empty(); }));
        EXPECT_TRUE (HostWindow::waitFor (fx, [&] { return topLevelWindows (host).size() <= before; }));

        // And the editor can be opened again.
        EXPECT_EQ (fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (host.window)), 1);
        EXPECT_TRUE (HostWindow::waitFor (fx, [&] { return host.children().size() == 1; }));
    }

    EXPECT_EQ (module.destroyed(), destroyedBefore + 1);
}

#endif
