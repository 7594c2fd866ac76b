#pragma once

// The host's side of the window system on Linux: one top-level X window
// that a plug-in's editor is placed into. Include it after the other
// headers: Xlib defines macros such as None, Bool and Status.

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace prismora::test
{
    inline int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

    class X11HostWindow
    {
    public:
        X11HostWindow()
        {
            // As every host does before any X call, the plug-in's included.
            XInitThreads();
            XSetErrorHandler (ignoreXErrors);
            // A burst of clients can fill the virtual display's queue of
            // waiting connections, and a connection then fails at once
            // (EAGAIN, or reset during its set-up): seen with several test
            // programs opening windows on busy cores. Hosts and the framework
            // try again too.
            for (int attempt = 0; attempt < 20 && display == nullptr; ++attempt)
            {
                if (attempt > 0)
                    std::this_thread::sleep_for (std::chrono::milliseconds (50));

                display = XOpenDisplay (nullptr);
            }

            if (display == nullptr)
                return;

            window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1000, 600, 0, 0, 0);
            XMapWindow (display, window);
            XSync (display, False);
        }

        ~X11HostWindow()
        {
            if (display != nullptr)
            {
                XDestroyWindow (display, window);
                XCloseDisplay (display);
            }
        }

        X11HostWindow (const X11HostWindow&) = delete;
        X11HostWindow& operator= (const X11HostWindow&) = delete;

        Display* display = nullptr;
        Window window = 0;
    };
}
