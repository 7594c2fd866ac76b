#pragma once

// Runs a call on a thread of its own and waits a bounded time for it, so
// that a call that hangs fails its test instead of stalling the run.
//
// The thread is joined when the call returns in time; only a call that hangs
// is left running. A detached thread must stay the exception: MinGW-w64's
// thread library reuses a detached thread's record while that thread is
// still ending, so a thread started just then can run with another's start
// argument or never signal its end (seen under Wine on busy cores as waits
// that time out with the call long done, and as crashes on thread start).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace prismora::test
{
    // The call's answer, or nothing when it has not returned in time. Its
    // thread is then left running: whatever the call uses must be left alive
    // too (leaked).
    template <typename Call>
    auto answerWithin (std::chrono::milliseconds limit, Call call) -> std::optional<decltype (call())>
    {
        using Answer = decltype (call());
        auto done = std::make_shared<std::promise<Answer>>();
        auto answer = done->get_future();

        std::thread thread ([done, call = std::move (call)]() mutable { done->set_value (call()); });

        if (answer.wait_for (limit) != std::future_status::ready)
        {
            thread.detach();
            return std::nullopt;
        }

        thread.join();
        return answer.get();
    }

    // False when the call has not returned in time (see answerWithin).
    template <typename Call>
    bool returnsWithin (std::chrono::milliseconds limit, Call call)
    {
        return answerWithin (limit, [call = std::move (call)]() mutable { call(); return true; }).has_value();
    }

    // The call's answer; a call still running after the limit is a hang, which
    // ends this test program with a message.
    template <typename Call>
    auto answerWithinOrExit (std::chrono::milliseconds limit, Call call, const std::string& what)
    {
        auto answer = answerWithin (limit, std::move (call));

        if (! answer)
        {
            std::fprintf (stderr, "%s has not returned within %lld ms\n", what.c_str(), (long long) limit.count());
            std::fflush (stderr);
            std::_Exit (1);
        }

        return *answer;
    }
}
