#pragma once

// What our VST2 front keeps per instance, found by the record's address. The
// record is the framework's, so nothing of ours can live in it; and the
// host's audio threads look an instance up on every block, so a look-up
// takes no lock and allocates nothing. Adding and removing (creation and
// closing, normally on the message thread) take a lock among themselves.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace prismora::vst2audio
{
    template <typename Value>
    class InstanceTable
    {
    public:
        InstanceTable() = default;
        InstanceTable (const InstanceTable&) = delete;
        InstanceTable& operator= (const InstanceTable&) = delete;

        // False when the table is full.
        bool add (const void* key, std::unique_ptr<Value> value)
        {
            const std::lock_guard<std::mutex> lock (writing);

            for (std::size_t probe = 0; probe < size; ++probe)
            {
                auto& slot = slots[(start (key) + probe) & (size - 1)];
                const auto* held = slot.key.load (std::memory_order_relaxed);

                if (held == nullptr || held == removed())
                {
                    slot.value.store (value.release(), std::memory_order_relaxed);
                    slot.key.store (key, std::memory_order_release);
                    return true;
                }
            }

            return false;
        }

        Value* find (const void* key) const noexcept
        {
            for (std::size_t probe = 0; probe < size; ++probe)
            {
                const auto& slot = slots[(start (key) + probe) & (size - 1)];
                const auto* held = slot.key.load (std::memory_order_acquire);

                if (held == key)
                    return slot.value.load (std::memory_order_relaxed);

                if (held == nullptr)
                    break;
            }

            return nullptr;
        }

        // Deletes the value. Nobody may be using it any more: the host has
        // closed the instance.
        void remove (const void* key)
        {
            const std::lock_guard<std::mutex> lock (writing);

            for (std::size_t probe = 0; probe < size; ++probe)
            {
                auto& slot = slots[(start (key) + probe) & (size - 1)];
                const auto* held = slot.key.load (std::memory_order_relaxed);

                if (held == key)
                {
                    slot.key.store (removed(), std::memory_order_release);
                    delete slot.value.exchange (nullptr, std::memory_order_relaxed);
                    return;
                }

                if (held == nullptr)
                    return;
            }
        }

    private:
        static constexpr std::size_t size = 4096;   // a power of two: live instances at most

        struct Slot
        {
            std::atomic<const void*> key { nullptr };
            std::atomic<Value*> value { nullptr };
        };

        static std::size_t start (const void* key) noexcept
        {
            const auto bits = (std::uint64_t) reinterpret_cast<std::uintptr_t> (key);
            return (std::size_t) ((bits * 0x9E3779B97F4A7C15ull) >> 40);
        }

        // Marks a slot whose value has gone: keys added while it was in use
        // may lie beyond it, so a look-up goes on past it.
        static const void* removed() noexcept
        {
            static const char marker = 0;
            return &marker;
        }

        std::array<Slot, size> slots {};
        std::mutex writing;
    };
}
