/*
 * Starts, at most once per processor, the background thread that asks the update server whether a
 * newer version exists. The thread does one HTTP request and stores only whether the answer's
 * status was 202 in updateAvailable. The address comes from the product build unless a test set
 * another one. In the test build, a start can be refused on purpose, and that throws the same
 * error a refused std::thread raises.
 */
#include "PrismoraAudioProcessor.h"
#include "TestHooks.h"

#include <PrismoraIdentity.h>

#include <system_error>

namespace
{
    // An empty override, whether never set or cleared with null, falls through to the product's
    // address.
    juce::String updateAddress()
    {
       #if PRISMORA_TEST_HOOKS
        const auto override = prismora::testhooks::updateAddress();

        if (! override.empty())
            return juce::String (override);
       #endif

        return PRISMORA_UPDATE_ADDRESS;
    }
}

void PrismoraAudioProcessor::startWorkerThreads()
{
    bool expected = false;

    // Only the first caller swaps false to true and goes on. The flag is set before the start, so
    // a later call returns here even if this start throws.
    if (! threadsStarted.compare_exchange_strong (expected, true))
        return;

   #if PRISMORA_TEST_HOOKS
    // Consumes one of the refusals a test asked for and throws the same error code std::thread
    // would.
    if (prismora::testhooks::consumeThreadStartFailure())
        throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));
   #endif

    // std::thread reports a refused start as std::system_error
    // (resource_unavailable_try_again) and frees its callable.
    updateThread = std::thread ([this] { checkForUpdate(); });
}

void PrismoraAudioProcessor::checkForUpdate()
{
    // Resolved when the thread runs, not when the processor was made, so a test's change of
    // address made just before is seen.
    const juce::URL url (updateAddress());

    juce::StringPairArray responseHeaders;
    int statusCode = 0;

    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                             .withProgressCallback ({})
                             .withExtraHeaders ({})
                             .withConnectionTimeoutMs (3000)
                             .withResponseHeaders (&responseHeaders)
                             .withStatusCode (&statusCode)
                             .withNumRedirectsToFollow (5)
                             .withHttpRequestCmd ({});

    // The body is never read: the status code alone is the answer.
    const auto stream = url.createInputStream (options);
    // A missing stream, a failed connection within 3000 ms, or any status other than 202 all store
    // false.
    updateAvailable.store (stream != nullptr && statusCode == 202);
}
