/*
 * Test-build controls that a test sets through the C exports and the processor reads through the
 * testhooks functions: an update address guarded by a mutex, a count of thread starts still to
 * refuse, and counts of processors built and destroyed. All of it exists only when
 * PRISMORA_TEST_HOOKS is set. The counters are atomics, so update threads and a test's thread may
 * touch them at once.
 */
#include "TestHooks.h"

#if PRISMORA_TEST_HOOKS

#include <atomic>
#include <mutex>
#include <string>

namespace
{
    std::mutex addressLock;
    std::string addressOverride;
    // Kept apart from the string so null and a set address differ; an empty address still reads
    // back as empty, which callers take as the product's.
    bool hasAddressOverride = false;

    std::atomic<int> threadStartFailures { 0 };
    std::atomic<int> constructed { 0 };
    std::atomic<int> destroyed { 0 };
}

extern "C" void prismoraTestSetUpdateAddress (const char* address)
{
    std::lock_guard<std::mutex> lock (addressLock);
    hasAddressOverride = address != nullptr;
    addressOverride = address != nullptr ? address : "";
}

extern "C" void prismoraTestFailThreadStarts (int count) { threadStartFailures = count; }
extern "C" int prismoraTestProcessorsConstructed()       { return constructed.load(); }
extern "C" int prismoraTestProcessorsDestroyed()         { return destroyed.load(); }

namespace prismora::testhooks
{
    std::string updateAddress()
    {
        std::lock_guard<std::mutex> lock (addressLock);
        return hasAddressOverride ? addressOverride : std::string();
    }

    bool consumeThreadStartFailure()
    {
        // The weak exchange reloads n when it fails, so the loop retries until one start is taken
        // or the count reaches zero; it never goes below zero, and a zero or negative count
        // refuses nothing.
        for (auto n = threadStartFailures.load(); n > 0;)
            if (threadStartFailures.compare_exchange_weak (n, n - 1))
                return true;

        return false;
    }

    void processorConstructed() { ++constructed; }
    void processorDestroyed()   { ++destroyed; }
}

#endif
