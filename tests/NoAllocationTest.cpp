// The double-precision block loop runs on the host's audio thread: it must
// not touch the heap. Global operator new is replaced in this program and
// counts what the test thread allocates while a block is processed.

#include <PrismoraAudioProcessor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
    thread_local bool counting = false;
    thread_local int allocations = 0;

    void* allocate (std::size_t size)
    {
        if (counting)
            ++allocations;

        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (counting)
            ++allocations;

        const auto align = (std::size_t) alignment;
        if (void* p = std::aligned_alloc (align, (size + align - 1) / align * align))
            return p;

        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size)                                      { return allocate (size); }
void* operator new[] (std::size_t size)                                    { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept      { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept    { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a)                  { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)                { return allocateAligned (size, a); }
void operator delete (void* p) noexcept                                    { std::free (p); }
void operator delete[] (void* p) noexcept                                  { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                       { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                     { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept                  { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept     { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept   { std::free (p); }

TEST (NoAllocation, CountingSeesAnAllocation)
{
    counting = true;
    auto* probe = new int (1);
    counting = false;
    delete probe;
    EXPECT_EQ (allocations, 1);
    allocations = 0;
}

// Stereo and mono, switch on and off: no heap allocation at all. The loop
// takes no lock by construction: it only reads atomic parameter values.
TEST (NoAllocation, DoubleBlockAllocatesNothing)
{
    PrismoraAudioProcessor p;
    if (p.updateThread.joinable())
        p.updateThread.join();   // its own allocations are not the audio thread's

    p.phaseParam1->setValueNotifyingHost (0.3f);
    p.phaseParam2->setValueNotifyingHost (0.6f);
    p.phaseParam3->setValueNotifyingHost (0.9f);

    juce::AudioBuffer<double> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (ch, i, std::sin (0.01 * i + ch));

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());

    for (int pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE (pass);
        p.enableParam->setValueNotifyingHost (pass == 1 ? 0.0f : 1.0f);
        if (pass == 2)
        {
            ASSERT_TRUE (p.setBusesLayout (mono));
        }

        allocations = 0;
        counting = true;
        p.processBlock (buffer, midi);
        counting = false;

        EXPECT_EQ (allocations, 0);
    }
}
