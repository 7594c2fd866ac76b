// The editor opcodes of the built Prismora.so, hosted in an X window the
// test creates (run under Xvfb), as a Linux VST2 host hosts an editor.

#include "ExpectedIdentity.h"
#include "Vst2TestHost.h"

#include <gtest/gtest.h>

#include "X11HostWindow.h"

#include <X11/Xatom.h>

#include <chrono>
#include <unistd.h>
#include <functional>
#include <limits>
#include <string>

using namespace prismora::vst2test;
namespace expected = prismora::test::expected;

namespace
{
    // The host's top-level window, with what these tests look at in it.
    class HostWindow : public prismora::test::X11HostWindow
    {
    public:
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

        // Opens the editor into this window and waits until it is on screen
        // and has had a moment to settle (its first timer ticks).
        Window openEditor (Effect& fx)
        {
            if (fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (window)) != 1
                || ! waitFor (fx, [this] { return children().size() == 1; }))
                return 0;

            const auto editorWindow = children().front();

            if (! waitFor (fx, [&] { return attributes (editorWindow).map_state == IsViewable; }))
                return 0;

            const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds (300);
            waitFor (fx, [&] { return std::chrono::steady_clock::now() > settled; });
            return editorWindow;
        }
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

    EXPECT_EQ (rect.bottom, 420);
    EXPECT_EQ (rect.right, 800);

    // Asked again, the same rectangle of the same editor.
    const auto again = editorRect (fx);
    EXPECT_EQ (again.bottom, rect.bottom);
    EXPECT_EQ (again.right, rect.right);

    EXPECT_EQ (fx.dispatch (effEditClose), 0);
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
    EXPECT_EQ (fx.text (effGetEffectName), expected::name);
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

// A factor that is not a usable scale keeps the editor at its size, open or
// not, and the host still gets its usual answer.
TEST (Vst2Editor, UnusableContentScaleFactorsAreIgnored)
{
    HostWindow host;
    ASSERT_NE (host.display, nullptr) << "needs an X display: run the tests under xvfb-run";

    const float unusable[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 0.0f, -1.0f, 0.1f, 1.0e30f };

    Effect fx;
    const auto plain = editorRect (fx);

    for (const bool open : { false, true })
    {
        if (open)
        {
            ASSERT_EQ (fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (host.window)), 1);
            ASSERT_TRUE (HostWindow::waitFor (fx, [&] { return host.children().size() == 1; }));
        }

        for (const auto factor : unusable)
        {
            SCOPED_TRACE (std::to_string (factor) + (open ? ", editor open" : ", editor closed"));
            EXPECT_EQ (fx.dispatch (effVendorSpecific, fourCC ("PreS"), fourCC ("AeCs"), nullptr, factor), 1);

            const auto rect = editorRect (fx);
            EXPECT_EQ (rect.right, plain.right);
            EXPECT_EQ (rect.bottom, plain.bottom);
        }
    }

    EXPECT_EQ (fx.dispatch (effEditClose), 0);
}

namespace
{
    // A left click delivered to the editor's own window, at a point of the
    // editor. Sent to that window directly, so other windows on the same
    // display cannot take it.
    void clickAt (HostWindow& host, Window editorWindow, int x, int y)
    {
        for (const int type : { ButtonPress, ButtonRelease })
        {
            XEvent event {};
            auto& b = event.xbutton;
            b.type = type;
            b.display = host.display;
            b.window = editorWindow;
            b.root = DefaultRootWindow (host.display);
            b.x = x;
            b.y = y;
            Window child = 0;
            XTranslateCoordinates (host.display, editorWindow, b.root, x, y, &b.x_root, &b.y_root, &child);
            b.button = Button1;
            b.state = type == ButtonRelease ? Button1Mask : 0;
            b.same_screen = True;
            XSendEvent (host.display, editorWindow, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        }

        XSync (host.display, False);
    }

    // Top-level windows that this process shows (the plug-in's dialogs among them).
    size_t ownTopLevelWindows (HostWindow& host)
    {
        Window root = 0, parent = 0, *list = nullptr;
        unsigned int count = 0;
        XSync (host.display, False);
        XQueryTree (host.display, DefaultRootWindow (host.display), &root, &parent, &list, &count);

        const auto pidAtom = XInternAtom (host.display, "_NET_WM_PID", False);
        size_t own = 0;

        for (unsigned int i = 0; i < count; ++i)
        {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;

            if (XGetWindowProperty (host.display, list[i], pidAtom, 0, 1, False, XA_CARDINAL,
                                    &type, &format, &items, &after, &data) == Success && data != nullptr)
            {
                if (items == 1 && *reinterpret_cast<unsigned long*> (data) == (unsigned long) getpid()
                    && host.attributes (list[i]).map_state == IsViewable)
                    ++own;

                XFree (data);
            }
        }

        if (list != nullptr)
            XFree (list);

        return own;
    }
}

TEST (Vst2Editor, ToggleClickReachesTheHostAsOneGesture)
{
    HostWindow host;
    ASSERT_NE (host.display, nullptr) << "needs an X display: run the tests under xvfb-run";

    Effect fx;
    auto& recorder = RecordingHost::get();
    const auto editorWindow = host.openEditor (fx);
    ASSERT_NE (editorWindow, 0u);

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
        const auto editorWindow = host.openEditor (fx);
        ASSERT_NE (editorWindow, 0u);

        // No newer version here, so the logo opens the about box: a window of its own.
        ASSERT_EQ (ownTopLevelWindows (host), 0u);
        clickAt (host, editorWindow, 539 + 126, 12 + 27);
        ASSERT_TRUE (HostWindow::waitFor (fx, [&] { return ownTopLevelWindows (host) == 1; }));

        // The dialog is ended and the editor goes on the next housekeeping tick.
        EXPECT_EQ (fx.dispatch (effEditClose), 0);
        EXPECT_TRUE (HostWindow::waitFor (fx, [&] { return host.children().empty(); }));
        EXPECT_TRUE (HostWindow::waitFor (fx, [&] { return ownTopLevelWindows (host) == 0; }));

        // And the editor can be opened again.
        EXPECT_EQ (fx.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (host.window)), 1);
        EXPECT_TRUE (HostWindow::waitFor (fx, [&] { return host.children().size() == 1; }));
        EXPECT_EQ (fx.dispatch (effEditClose), 0);
    }

    EXPECT_EQ (module.destroyed(), destroyedBefore + 1);
}

// A host that closes the instance with the editor still open, with and
// without a dialog on screen: the editor and the dialog go with the
// instance at once, and nothing is left running that touches their windows.
// Repeated, since what this guards against is a race.
TEST (Vst2Editor, ClosingTheInstanceWithTheEditorOpen)
{
    HostWindow host;
    ASSERT_NE (host.display, nullptr) << "needs an X display: run the tests under xvfb-run";
    auto& module = Module::get();

    for (const bool withDialog : { false, true, false, true, false, true })
    {
        SCOPED_TRACE (withDialog ? "about box open" : "editor only");
        const int destroyedBefore = module.destroyed();

        {
            Effect fx;
            const auto editorWindow = host.openEditor (fx);
            ASSERT_NE (editorWindow, 0u);

            if (withDialog)
            {
                clickAt (host, editorWindow, 539 + 126, 12 + 27);
                ASSERT_TRUE (HostWindow::waitFor (fx, [&] { return ownTopLevelWindows (host) == 1; }));
            }
        }

        EXPECT_EQ (module.destroyed(), destroyedBefore + 1);

        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);

        while ((! host.children().empty() || ownTopLevelWindows (host) != 0) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));

        EXPECT_TRUE (host.children().empty());
        EXPECT_EQ (ownTopLevelWindows (host), 0u);
    }
}
