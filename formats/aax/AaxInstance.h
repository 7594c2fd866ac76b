#pragma once

// What the host creates per plug-in instance: a processing object owning one
// processor, a GUI object showing its editor, and the process procedure.

#include "AaxInterface.h"

namespace prismora::aax
{
    ProcessingObject* createProcessingObject();
    GuiObject* createGuiObject();

    void processContexts (AlgorithmContext* const* begin, const void* end);

    // Objects of ours the host still holds (processing and GUI objects).
    std::int32_t liveObjectCount();
}
