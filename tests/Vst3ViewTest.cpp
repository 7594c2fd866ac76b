// The VST3 module's editor view, hosted as a Linux host hosts it: the module
// loaded with dlopen, the view attached to an X window the test creates (run
// under Xvfb), and the frame's run loop (IRunLoop) written here, recording
// every registration so a row can tell what the view left behind and what
// reached the loop after the host closed it.

#include "Vst3ViewRows.h"
#include "Vst3LinuxModule.h"

#include <gtest/gtest.h>

#include "X11HostWindow.h"

#include <poll.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

using namespace prismora::vst3view::test;

namespace
{
    using prismora::vst3linux::componentId;
    using prismora::vst3linux::controllerId;

    // A frame with the run loop a Linux host offers through it.
    class RunLoopFrame : public HostFrame, public Linux::IRunLoop
    {
    public:
        tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override { return HostFrame::queryInterface (queried, obj); }
        uint32 PLUGIN_API addRef() override  { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

        tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
        {
            noteIfClosed ("registerEventHandler");

            if (handler == nullptr)
                return kInvalidArgument;

            handlers.push_back ({ handler, fd });
            return kResultOk;
        }

        tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
        {
            noteIfClosed ("unregisterEventHandler");
            const auto before = handlers.size();
            handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& h) { return h.handler == handler; }),
                            handlers.end());
            return handlers.size() != before ? kResultOk : kResultFalse;
        }

        tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval) override
        {
            noteIfClosed ("registerTimer");

            if (handler == nullptr)
                return kInvalidArgument;

            timers.push_back (handler);
            return kResultOk;
        }

        tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
        {
            noteIfClosed ("unregisterTimer");
            const auto before = timers.size();
            timers.erase (std::remove (timers.begin(), timers.end(), handler), timers.end());
            return timers.size() != before ? kResultOk : kResultFalse;
        }

        int registrations() const override { return (int) (handlers.size() + timers.size()); }

        // Calls the handler of every descriptor that is ready, and every timer.
        void turn() override
        {
            if (closed)
                return;

            std::vector<pollfd> fds;

            for (const auto& h : handlers)
                fds.push_back ({ h.fd, POLLIN, 0 });

            if (! fds.empty() && ::poll (fds.data(), (nfds_t) fds.size(), 0) > 0)
            {
                const auto ready = handlers;

                for (size_t i = 0; i < ready.size(); ++i)
                    if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && isRegistered (ready[i]))
                        ready[i].handler->onFDIsSet (ready[i].fd);
            }

            for (auto* timer : std::vector<Linux::ITimerHandler*> (timers))
                if (std::find (timers.begin(), timers.end(), timer) != timers.end())
                    timer->onTimer();
        }

    protected:
        void* otherInterface (const TUID queried) override
        {
            return prismora::vst3guard::test::sameId (queried, Linux::IRunLoop_iid) ? static_cast<Linux::IRunLoop*> (this) : nullptr;
        }

    private:
        struct Handler { Linux::IEventHandler* handler; Linux::FileDescriptor fd; };

        bool isRegistered (const Handler& h) const
        {
            return std::any_of (handlers.begin(), handlers.end(), [&h] (const auto& x) { return x.handler == h.handler && x.fd == h.fd; });
        }

        std::vector<Handler> handlers;
        std::vector<Linux::ITimerHandler*> timers;
    };

    using HostWindow = prismora::test::X11HostWindow;
}

// One row per process (ctest runs each on its own), so a row that brings
// the host down stands alone.
class Vst3ViewCalls : public ::testing::TestWithParam<ViewRow> {};

TEST_P (Vst3ViewCalls, AnswerWithoutHarm)
{
    // As hosts do: the framework's message queue may be written to while the
    // module's teardown closes it.
    std::signal (SIGPIPE, SIG_IGN);

    HostWindow window;
    ASSERT_NE (window.display, nullptr) << "no X display";

    prismora::vst3linux::Module module (PRISMORA_VST3_PATH);
    ASSERT_NE (module.factory, nullptr) << "the module did not load: " << PRISMORA_VST3_PATH;

    Platform platform;
    platform.parent = reinterpret_cast<void*> (window.window);
    platform.type = kPlatformTypeX11EmbedWindowID;
    platform.foreignType = kPlatformTypeHWND;
    platform.makeFrame = [] { return std::make_unique<RunLoopFrame>(); };
    platform.idle = [&window] { XSync (window.display, False); };
    platform.runLoop = true;

    platform.makeInstance = [&module] { return std::make_unique<Instance> (*module.factory, componentId, controllerId); };

    ViewTarget target (platform);
    ASSERT_TRUE (target.instance->valid());
    ASSERT_NE (target.view, nullptr);

    const auto failure = GetParam().run (target);
    const auto afterwards = target.finish();
    EXPECT_TRUE (failure.empty()) << failure;
    EXPECT_TRUE (afterwards.empty()) << afterwards;
}

INSTANTIATE_TEST_SUITE_P (Vst3View, Vst3ViewCalls, ::testing::ValuesIn (viewRows()),
                          [] (const auto& testCase) { return prismora::vst3guard::test::testName (testCase.param.name); });
