#pragma once

// Test-only controls, compiled in only when PRISMORA_TEST_HOOKS is set
// (the test build). The product build has none of this.
// Exported with C names so a test can reach them inside a loaded plug-in.

#include <PrismoraBuildOptions.h>

#if PRISMORA_TEST_HOOKS

 #if defined (_WIN32)
  #define PRISMORA_TEST_EXPORT __declspec (dllexport)
 #else
  #define PRISMORA_TEST_EXPORT __attribute__ ((visibility ("default")))
 #endif

extern "C"
{
    // Points update checks at another address; null restores the product's.
    // Each check reads it when it starts on its own thread, so a processor
    // created just before a change may still see the new address.
    PRISMORA_TEST_EXPORT void prismoraTestSetUpdateAddress (const char* address);

    // The next `count` starts of an update thread fail as if the system
    // refused to create the thread.
    PRISMORA_TEST_EXPORT void prismoraTestFailThreadStarts (int count);

    // Processors fully constructed and destroyed so far in this process.
    PRISMORA_TEST_EXPORT int prismoraTestProcessorsConstructed();
    PRISMORA_TEST_EXPORT int prismoraTestProcessorsDestroyed();

    // Makes displayLanguage() answer `language` instead of asking the
    // system; null asks the system again. Defined with the editor's code
    // (DisplayLanguage.cpp).
    PRISMORA_TEST_EXPORT void prismoraTestSetDisplayLanguage (const char* language);
}

#include <string>

namespace prismora::testhooks
{
    std::string updateAddress();          // empty: use the product's
    bool consumeThreadStartFailure();
    void processorConstructed();
    void processorDestroyed();
}

#endif
