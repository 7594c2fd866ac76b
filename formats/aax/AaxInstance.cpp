/*
 * Implements the per-instance objects the host creates: a reference-counted processing object that
 * owns one processor, and a GUI object that shows that processor's editor. Every object still
 * alive is recorded in process-wide sets under one mutex, so liveObjectCount can report them and a
 * GUI object accepts only a processing object still recorded there. The host first initialises a
 * processing object with its controller and then hands it private-data fields. resetFieldData
 * writes the object's own address into the instance field and prepares the processor for the
 * prepared field. processContexts reads that address back from each context and runs process on
 * it, in pieces of at most maxBlockSize samples.
 */
#include "AaxInstance.h"
#include "AaxDescription.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace prismora::aax
{
namespace
{
    // Objects handed to the host and not yet released: what ACFCanUnloadNow
    // reports, and how a GUI object knows a processing object is one of ours.
    std::mutex liveLock;
    // Only the Counted constructor and destructor change these sets, so a pointer stays listed
    // from construction until the final release deletes it.
    std::set<const ProcessingObject*> liveProcessing;
    std::set<const GuiObject*> liveGui;

    // Overloads on the pointer type, so addLive and removeLive pick the matching set at compile
    // time.
    auto& liveSet (const ProcessingObject*) { return liveProcessing; }
    auto& liveSet (const GuiObject*)        { return liveGui; }

    template <typename Interface>
    void addLive (const Interface* object)
    {
        const std::lock_guard<std::mutex> lock (liveLock);
        liveSet (object).insert (object);
    }

    template <typename Interface>
    void removeLive (const Interface* object)
    {
        const std::lock_guard<std::mutex> lock (liveLock);
        liveSet (object).erase (object);
    }

    bool isLive (const ProcessingObject* object)
    {
        const std::lock_guard<std::mutex> lock (liveLock);
        return liveProcessing.count (object) != 0;
    }

    // Reference counting shared by both objects; the last release deletes.
    template <typename Interface>
    class Counted : public Interface
    {
    public:
        // Only the address is recorded here, while the derived part is still being built; the
        // object stays listed until its destructor runs.
        Counted()          { addLive (static_cast<const Interface*> (this)); }
        virtual ~Counted() { removeLive (static_cast<const Interface*> (this)); }

        // No other interface is offered through this object: the out pointer is cleared and every
        // id is refused.
        Result queryInterface (const InterfaceId&, void** object) override
        {
            if (object != nullptr)
                *object = nullptr;

            return results::unimplemented;
        }

        // The atomic increment lets the host take and drop references from several threads at
        // once.
        std::uint32_t addRef() override { return ++references; }

        std::uint32_t release() override
        {
            // The count is copied into a local first, so nothing of the object is read after
            // delete this.
            const auto left = --references;

            if (left == 0)
                delete this;

            return left;
        }

    private:
        // Starts at 1, the creator's reference. A release with no addRef before it deletes the
        // object.
        std::atomic<std::uint32_t> references { 1 };
    };

    // No host block is longer than this: longer calls are cut into pieces.
    constexpr int maxBlockSize = 1024;

    // AudioBuffer refers to this many channels without allocating.
    constexpr int maxChannels = 32;

    //==========================================================================
    class ProcessingObjectImpl final : public Counted<ProcessingObject>
    {
    public:
        // createAaxProcessor may throw; createProcessingObject catches that and hands the host
        // null.
        ProcessingObjectImpl() : processor (createAaxProcessor())
        {
            // Reserves space up front; process only clears this buffer, so its storage is reused
            // from block to block.
            midi.ensureSize (256);
        }

        ~ProcessingObjectImpl() override
        {
            unprepare();
        }

        juce::AudioProcessor& getProcessor() noexcept { return *processor; }

        Result initialise (Controller* controllerIn) override
        {
            if (controllerIn == nullptr)
                return results::nullObject;

            controller = controllerIn;
            return results::success;
        }

        Result uninitialise() override
        {
            unprepare();
            controller = nullptr;
            return results::success;
        }

        Result resetFieldData (std::int32_t field, void* data, std::uint32_t size) override
        {
            if (data == nullptr)
                return results::nullObject;

            // The whole field is zeroed first, so a field this object doesn't handle, an instance
            // field that is too small, or a failed prepare leaves zeros. A zero instance field
            // makes processContexts skip that context.
            std::memset (data, 0, size);

            if (field == fields::instance)
            {
                if (size < sizeof (ProcessingObjectImpl*))
                    return results::nullObject;

                auto* self = this;
                std::memcpy (data, &self, sizeof (self));
            }
            else if (field == fields::prepared)
            {
                // The flag tells the process procedure whether it may run the
                // processor; it stays 0 when the host's format can't be served.
                const std::int32_t flag = prepare() ? 1 : 0;

                // The flag is repeated across every whole 4-byte slot that fits: for a size of 10,
                // offsets 0 and 4 are written and bytes 8 and 9 stay zero.
                for (std::uint32_t offset = 0; offset + sizeof (flag) <= size; offset += sizeof (flag))
                    std::memcpy (static_cast<char*> (data) + offset, &flag, sizeof (flag));
            }

            return results::success;
        }

        // The state is written once, at the size call, and kept for the
        // copy call on the same thread, as the host may call them from
        // several: a parameter that moves in between (automation while the
        // host saves) must not change what the host was told to expect.
        Result getStateSize (std::uint32_t* size) override
        {
            if (size == nullptr)
                return results::nullObject;

            try
            {
                juce::MemoryBlock state;
                processor->getStateInformation (state);
                const auto reported = (std::uint32_t) state.getSize();

                const std::lock_guard<std::mutex> lock (keptStatesLock);
                // Replaces any state this thread kept earlier and never collected.
                keptStates[std::this_thread::get_id()] = std::move (state);
                *size = reported;
                return results::success;
            }
            catch (...)
            {
                return results::unknownException;
            }
        }

        // Hands out the bytes kept by this thread's last size call, once; a
        // buffer too small for them is refused and they stay for another try.
        // Without a kept state (no size call, or its copy already taken) the
        // state is written afresh and handed out if it fits.
        Result getState (void* data, std::uint32_t size) override
        {
            if (data == nullptr)
                return results::nullObject;

            try
            {
                juce::MemoryBlock state;

                {
                    const std::lock_guard<std::mutex> lock (keptStatesLock);
                    const auto kept = keptStates.find (std::this_thread::get_id());

                    if (kept != keptStates.end())
                    {
                        // Returning here, with the lock released on the way out, leaves the kept
                        // bytes in the map for a retry with a larger buffer.
                        if (size < kept->second.getSize())
                            return results::nullObject;

                        state = std::move (kept->second);
                        keptStates.erase (kept);
                    }
                    else
                    {
                        // The fresh state is written while keptStatesLock is held, so it can't
                        // interleave with another thread's size or copy call on this object.
                        processor->getStateInformation (state);

                        if (size < state.getSize())
                            return results::nullObject;
                    }
                }

                std::memcpy (data, state.getData(), state.getSize());
                return results::success;
            }
            catch (...)
            {
                return results::unknownException;
            }
        }

        Result setState (const void* data, std::uint32_t size) override
        {
            // setStateInformation takes an int size, so a size above its maximum, such as
            // 0x80000000, is refused instead of being turned negative.
            if (data == nullptr || size > (std::uint32_t) std::numeric_limits<int>::max())
                return results::nullObject;

            try
            {
                processor->setStateInformation (data, (int) size);
                return results::success;
            }
            catch (...)
            {
                return results::unknownException;
            }
        }

        void process (const float* const* inputs, float* const* outputs, int numSamples, bool bypassed)
        {
            if (outputs == nullptr || numSamples <= 0)
                return;

            // Holding the processor's callback lock keeps this block from overlapping other code
            // that takes the same lock.
            const juce::ScopedLock lock (processor->getCallbackLock());

            const int numIns  = processor->getTotalNumInputChannels();
            const int numOuts = processor->getTotalNumOutputChannels();

            // The channels array below has maxChannels slots. With more outputs the call returns
            // without writing anything.
            if (numOuts > maxChannels)
                return;

            // A single missing output buffer stops the call before any channel has been touched.
            for (int ch = 0; ch < numOuts; ++ch)
                if (outputs[ch] == nullptr)
                    return;

            // Outputs are silenced while the processor is not prepared or is suspended, so the
            // host never receives stale samples.
            if (! prepared || processor->isSuspended())
            {
                for (int ch = 0; ch < numOuts; ++ch)
                    juce::FloatVectorOperations::clear (outputs[ch], numSamples);

                return;
            }

            // The processor works in place on the host's output buffers.
            for (int ch = 0; ch < numOuts; ++ch)
            {
                // Output channels with no matching input, e.g. channel 2 when there are only 2
                // inputs, start from silence. memmove is used because a host input may overlap its
                // output buffer; the same pointer needs no copy.
                const float* source = (ch < numIns && inputs != nullptr) ? inputs[ch] : nullptr;

                if (source == nullptr)
                    juce::FloatVectorOperations::clear (outputs[ch], numSamples);
                else if (source != outputs[ch])
                    std::memmove (outputs[ch], source, (size_t) numSamples * sizeof (float));
            }

            float* channels[maxChannels] {};

            // Cuts the host block into pieces no longer than the size given to prepareToPlay: 2500
            // samples become pieces of 1024, 1024 and 452 at offsets 0, 1024 and 2048.
            for (int start = 0; start < numSamples; start += maxBlockSize)
            {
                const int length = juce::jmin (maxBlockSize, numSamples - start);

                for (int ch = 0; ch < numOuts; ++ch)
                    channels[ch] = outputs[ch] + start;

                // The buffer refers to the host's memory through the pointer array, so the
                // processor's output lands straight in the host's buffers.
                juce::AudioBuffer<float> buffer (channels, numOuts, length);
                // Cleared before every piece, so the processor gets no MIDI input and any MIDI it
                // writes is discarded.
                midi.clear();

                if (bypassed)
                    processor->processBlockBypassed (buffer, midi);
                else
                    processor->processBlock (buffer, midi);
            }
        }

    private:
        bool prepare()
        {
            // Any earlier preparation is released first, so a later prepared-field reset prepares
            // again with the controller's current rate and formats.
            unprepare();

            double sampleRate = 0.0;
            StemFormat inputStem = stems::none, outputStem = stems::none;

            // Requires a controller from initialise and a finite, positive sample rate. If any
            // call fails, the processor stays unprepared and the flag stays 0.
            if (controller == nullptr
                || controller->getSampleRate (&sampleRate) != results::success
                || controller->getInputStemFormat (&inputStem) != results::success
                || controller->getOutputStemFormat (&outputStem) != results::success
                || ! std::isfinite (sampleRate) || sampleRate <= 0.0)
                return false;

            auto layout = processor->getBusesLayout();

            if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
                return false;

            // Only the main input and output buses take the host's stem formats; any further buses
            // keep the layout the processor already has.
            layout.inputBuses.getReference (0)  = channelSetForStem (inputStem);
            layout.outputBuses.getReference (0) = channelSetForStem (outputStem);

            if (! processor->setBusesLayout (layout))
                return false;

            // maxBlockSize is given as the block size because process never passes the processor a
            // longer piece.
            processor->setRateAndBufferSizeDetails (sampleRate, maxBlockSize);
            processor->prepareToPlay (sampleRate, maxBlockSize);
            prepared = true;
            return true;
        }

        void unprepare()
        {
            // exchange makes releaseResources run once per preparation, even though uninitialise,
            // prepare and the destructor all call this.
            if (prepared.exchange (false))
                processor->releaseResources();
        }

        // Declared before processor, so the framework is initialised before the processor is
        // created and torn down only after it is destroyed.
        const juce::ScopedJuceInitialiser_GUI framework;
        std::unique_ptr<juce::AudioProcessor> processor;
        Controller* controller = nullptr;
        std::atomic<bool> prepared { false };
        juce::MidiBuffer midi;
        std::mutex keptStatesLock;
        std::map<std::thread::id, juce::MemoryBlock> keptStates;
    };

    //==========================================================================
    class GuiObjectImpl final : public Counted<GuiObject>
    {
    public:
        ~GuiObjectImpl() override { uninitialise(); }

        Result initialise (ProcessingObject* effectIn) override
        {
            // Only an address in liveProcessing is accepted. In this file only
            // ProcessingObjectImpl adds to that set, which is what makes the static_cast below
            // valid.
            if (effectIn == nullptr || ! isLive (effectIn))
                return results::nullObject;

            // Initialising again drops the previous view and the previous processing object first.
            uninitialise();

            // Held so the processor outlives any editor shown here.
            effect = static_cast<ProcessingObjectImpl*> (effectIn);
            effect->addRef();
            return results::success;
        }

        Result uninitialise() override
        {
            // The view is destroyed before the reference to the processing object is released,
            // because the editor belongs to that object's processor.
            deleteView();

            if (effect != nullptr)
                std::exchange (effect, nullptr)->release();

            return results::success;
        }

        Result createView (void* nativeParent) override
        {
            if (effect == nullptr)
                return results::nullObject;

            // Calling again while a view exists changes nothing.
            if (editor != nullptr)
                return results::success;

            auto& processor = effect->getProcessor();

            // One editor per processor: another view already shows it.
            if (processor.getActiveEditor() != nullptr)
                return results::nullObject;

            try
            {
                // createEditorIfNeeded records the editor as the processor's active one, which is
                // what the check above looks at.
                editor.reset (processor.createEditorIfNeeded());
            }
            catch (...)
            {
                return results::unknownException;
            }

            if (editor == nullptr)
                return results::nullObject;

            // With no host window, the editor is created but never placed on the desktop.
            if (nativeParent != nullptr)
            {
                editor->setVisible (true);
                editor->addToDesktop (0, nativeParent);
            }

            return results::success;
        }

        Result getViewSize (std::int32_t* width, std::int32_t* height) override
        {
            if (editor == nullptr || width == nullptr || height == nullptr)
                return results::nullObject;

            *width = editor->getWidth();
            *height = editor->getHeight();
            return results::success;
        }

        Result deleteView() override
        {
            if (editor != nullptr)
            {
                // Tells the processor that its active editor is going away before the editor is
                // destroyed, so a later createView is not refused as if another view still showed
                // it.
                effect->getProcessor().editorBeingDeleted (editor.get());
                editor.reset();
            }

            return results::success;
        }

    private:
        const juce::ScopedJuceInitialiser_GUI framework;
        ProcessingObjectImpl* effect = nullptr;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };
}

//==============================================================================
ProcessingObject* createProcessingObject()
{
    // Nothing may be thrown at the host: no object means no instance.
    try
    {
        // The new object carries one reference, which the host owns and gives back through
        // release.
        return new ProcessingObjectImpl();
    }
    catch (...)
    {
        return nullptr;
    }
}

GuiObject* createGuiObject()
{
    try
    {
        return new GuiObjectImpl();
    }
    catch (...)
    {
        return nullptr;
    }
}

// end points just past the last context pointer and is compared only as an address.
void processContexts (AlgorithmContext* const* begin, const void* end)
{
    if (begin == nullptr)
        return;

    for (auto* const* it = begin; static_cast<const void*> (it) < end; ++it)
    {
        const auto* context = *it;

        if (context == nullptr || context->instance == nullptr || context->bufferLength == nullptr)
            continue;

        ProcessingObjectImpl* object = nullptr;
        // Reads back the address that resetFieldData copied into the instance field.
        std::memcpy (&object, context->instance, sizeof (object));

        // An object the host has not prepared only clears its outputs.
        if (object == nullptr)
            continue;

        // A context with no bypass field is processed as not bypassed.
        const bool bypassed = context->bypass != nullptr && *context->bypass != 0;
        object->process (context->audioIn, context->audioOut, *context->bufferLength, bypassed);
    }
}

std::int32_t liveObjectCount()
{
    const std::lock_guard<std::mutex> lock (liveLock);
    // The host's count of objects it still holds, processing and GUI objects together.
    return (std::int32_t) (liveProcessing.size() + liveGui.size());
}
}
