#include "Vst2ParameterGuard.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cmath>
#include <cstdint>

namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}

namespace prismora::vst2params
{
    namespace
    {
        // The framework's callback: one serves every instance.
        std::atomic<Vst2::AEffectSetParameterProc> frameworkSetParameter { nullptr };

        void VSTCALLBACK setParameter (Vst2::AEffect* effect, Vst2::VstInt32 index, float value)
        {
            if (! std::isfinite (value))
                return;

            try
            {
                frameworkSetParameter.load() (effect, index, value);
            }
            catch (...)
            {
                // Nothing may leave towards the host; the value may not have been taken.
            }
        }
    }

    void attach (Vst2::AEffect* effect)
    {
        frameworkSetParameter.store (effect->setParameter);
        effect->setParameter = setParameter;
    }

    bool refuses (const Vst2::AEffect* effect, Vst2::VstInt32 opcode, Vst2::VstInt32 index, const void* ptr)
    {
        // The text is read only where the framework reads it: for a parameter.
        if (opcode != Vst2::effString2Parameter || ptr == nullptr
             || (std::uint32_t) index >= (std::uint32_t) effect->numParams)
            return false;

        // Read as the framework reads a number from a host's text.
        return ! std::isfinite (juce::String::fromUTF8 (static_cast<const char*> (ptr)).getFloatValue());
    }
}
