#pragma once

// Runs a call on a thread of its own and waits a bounded time for it, so
// that a call that hangs fails its test instead of stalling the run.

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace prismora::test
{
    // False when the call has not returned in time. Its thread is then left
    // running: whatever the call uses must be left alive too (leaked).
    template <typename Call>
    bool returnsWithin (std::chrono::milliseconds limit, Call call)
    {
        auto done = std::make_shared<std::promise<void>>();
        auto returned = done->get_future();

        std::thread ([done, call = std::move (call)]() mutable
        {
            call();
            done->set_value();
        }).detach();

        return returned.wait_for (limit) == std::future_status::ready;
    }
}
