// Pins every offset and size of our VST2 interface headers that crosses the
// boundary between a host and the plug-in (64-bit layout), included the way
// the framework includes them and found through the plug-in's include path.

#include <cstddef>

namespace Vst2
{
// Declared ahead of the two headers, which are included inside this namespace, so that any use of
// AEffect in them names Vst2::AEffect; everything they declare lands in Vst2, which is why the
// tests below qualify their types with Vst2::.
struct AEffect;
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
}

#include <gtest/gtest.h>

#ifndef PRISMORA_VST2_INTERFACE
 #error "another copy of pluginterfaces/vst2.x was found before ours"
#endif

namespace
{
    // One pinned field: the offset offsetof measured, the number it must equal, and a
    // "Type::field" label that names the field when the check fails.
    struct Offset { size_t actual, expected; const char* name; };

    // Uses EXPECT rather than ASSERT, so a layout that moved several fields reports every one of
    // them in a single run instead of stopping at the first.
    void expectOffsets (std::initializer_list<Offset> offsets)
    {
        for (const auto& o : offsets)
            EXPECT_EQ (o.actual, o.expected) << o.name;
    }

   // A macro because offsetof needs the type and member as names, not values; the stringized parts
   // join into one literal, so PRISMORA_AT (AEffect, flags, 56) carries the label
   // "AEffect::flags".
   #define PRISMORA_AT(type, field, offset) Offset { offsetof (Vst2::type, field), offset, #type "::" #field }
}

// Every expected size and offset below assumes 8-byte pointers; a 32-bit build stops here at
// compile time instead of failing nearly every check at run time.
static_assert (sizeof (void*) == 8, "these layouts are the 64-bit ones");

TEST (Vst2Interface, EffectRecord)
{
    // Traced from the offsets below: future starts at 136 and is 56 bytes long, and 136 + 56 =
    // 192, so the record ends right after future with no padding at its tail.
    EXPECT_EQ (sizeof (Vst2::AEffect), 192u);
    expectOffsets ({
        PRISMORA_AT (AEffect, magic, 0),
        PRISMORA_AT (AEffect, dispatcher, 8),
        PRISMORA_AT (AEffect, process, 16),
        PRISMORA_AT (AEffect, setParameter, 24),
        PRISMORA_AT (AEffect, getParameter, 32),
        PRISMORA_AT (AEffect, numPrograms, 40),
        PRISMORA_AT (AEffect, numParams, 44),
        PRISMORA_AT (AEffect, numInputs, 48),
        PRISMORA_AT (AEffect, numOutputs, 52),
        PRISMORA_AT (AEffect, flags, 56),
        PRISMORA_AT (AEffect, resvd1, 64),
        PRISMORA_AT (AEffect, resvd2, 72),
        PRISMORA_AT (AEffect, initialDelay, 80),
        PRISMORA_AT (AEffect, realQualities, 84),
        PRISMORA_AT (AEffect, offQualities, 88),
        PRISMORA_AT (AEffect, ioRatio, 92),
        PRISMORA_AT (AEffect, object, 96),
        PRISMORA_AT (AEffect, user, 104),
        PRISMORA_AT (AEffect, uniqueID, 112),
        PRISMORA_AT (AEffect, version, 116),
        PRISMORA_AT (AEffect, processReplacing, 120),
        PRISMORA_AT (AEffect, processDoubleReplacing, 128),
        PRISMORA_AT (AEffect, future, 136),
    });
    // Checked separately because the offset of future alone would not catch a change in its
    // length, which would move the total size.
    EXPECT_EQ (sizeof (Vst2::AEffect::future), 56u);
    // The pointer-sized integer must really be pointer-sized, or the value arguments the tests
    // pass as std::intptr_t would lose their high 32 bits.
    EXPECT_EQ (sizeof (Vst2::VstIntPtr), 8u);
}

TEST (Vst2Interface, EditorRectangle)
{
    // Four fields 2 bytes apart in 8 bytes, so each side is a 2-byte integer.
    EXPECT_EQ (sizeof (Vst2::ERect), 8u);
    // The order is top, left, bottom, right, not top, left, right, bottom.
    expectOffsets ({
        PRISMORA_AT (ERect, top, 0),
        PRISMORA_AT (ERect, left, 2),
        PRISMORA_AT (ERect, bottom, 4),
        PRISMORA_AT (ERect, right, 6),
    });

    // The framework fills it by aggregate initialisation, in this order.
    const Vst2::ERect r { 1, 2, 3, 4 };
    // Checking the first and last value pins the order: if two fields swapped places, { 1, 2, 3, 4
    // } would no longer put 4 into right.
    EXPECT_EQ (r.top, 1);
    EXPECT_EQ (r.right, 4);
}

TEST (Vst2Interface, SpeakerArrangementAndSpeakers)
{
    // The name runs from offset 16 to type at 80, so it holds 64 bytes.
    EXPECT_EQ (sizeof (Vst2::VstSpeakerProperties), 112u);
    expectOffsets ({
        PRISMORA_AT (VstSpeakerProperties, azimuth, 0),
        PRISMORA_AT (VstSpeakerProperties, elevation, 4),
        PRISMORA_AT (VstSpeakerProperties, radius, 8),
        PRISMORA_AT (VstSpeakerProperties, reserved, 12),
        PRISMORA_AT (VstSpeakerProperties, name, 16),
        PRISMORA_AT (VstSpeakerProperties, type, 80),
        PRISMORA_AT (VstSpeakerProperties, future, 84),
        PRISMORA_AT (VstSpeakerArrangement, type, 0),
        PRISMORA_AT (VstSpeakerArrangement, numChannels, 4),
        PRISMORA_AT (VstSpeakerArrangement, speakers, 8),
    });
    // An 8-byte head (type and numChannels) followed by room for exactly eight speaker records: 8
    // + 8 × 112 = 904 bytes.
    EXPECT_EQ (sizeof (Vst2::VstSpeakerArrangement), 8u + 8u * 112u);
}

TEST (Vst2Interface, PinProperties)
{
    // The label spans 64 bytes (0 to 64), the short label 8 (72 to 80), and future fills the last
    // 48 up to 128.
    EXPECT_EQ (sizeof (Vst2::VstPinProperties), 128u);
    expectOffsets ({
        PRISMORA_AT (VstPinProperties, label, 0),
        PRISMORA_AT (VstPinProperties, flags, 64),
        PRISMORA_AT (VstPinProperties, arrangementType, 68),
        PRISMORA_AT (VstPinProperties, shortLabel, 72),
        PRISMORA_AT (VstPinProperties, future, 80),
    });
}

TEST (Vst2Interface, TimeInfo)
{
    // Eight fields 8 bytes apart from 0 to 56, then six fields 4 bytes apart from 64 to 84; the
    // last ends at 88, the whole size, so no tail padding.
    EXPECT_EQ (sizeof (Vst2::VstTimeInfo), 88u);
    expectOffsets ({
        PRISMORA_AT (VstTimeInfo, samplePos, 0),
        PRISMORA_AT (VstTimeInfo, sampleRate, 8),
        PRISMORA_AT (VstTimeInfo, nanoSeconds, 16),
        PRISMORA_AT (VstTimeInfo, ppqPos, 24),
        PRISMORA_AT (VstTimeInfo, tempo, 32),
        PRISMORA_AT (VstTimeInfo, barStartPos, 40),
        PRISMORA_AT (VstTimeInfo, cycleStartPos, 48),
        PRISMORA_AT (VstTimeInfo, cycleEndPos, 56),
        PRISMORA_AT (VstTimeInfo, timeSigNumerator, 64),
        PRISMORA_AT (VstTimeInfo, timeSigDenominator, 68),
        PRISMORA_AT (VstTimeInfo, smpteOffset, 72),
        PRISMORA_AT (VstTimeInfo, smpteFrameRate, 76),
        PRISMORA_AT (VstTimeInfo, samplesToNextClock, 80),
        PRISMORA_AT (VstTimeInfo, flags, 84),
    });
}

TEST (Vst2Interface, Events)
{
    // The MIDI event has the same 32-byte size as the generic event, so it fits any slot sized for
    // one; the sysex event is 16 bytes longer.
    EXPECT_EQ (sizeof (Vst2::VstEvent), 32u);
    EXPECT_EQ (sizeof (Vst2::VstMidiEvent), 32u);
    EXPECT_EQ (sizeof (Vst2::VstMidiSysexEvent), 48u);
    // The list of event pointers begins at 16, not right after numEvents at 0.
    expectOffsets ({
        PRISMORA_AT (VstEvent, type, 0),
        PRISMORA_AT (VstEvent, byteSize, 4),
        PRISMORA_AT (VstEvent, deltaFrames, 8),
        PRISMORA_AT (VstEvent, flags, 12),
        PRISMORA_AT (VstMidiEvent, noteLength, 16),
        PRISMORA_AT (VstMidiEvent, noteOffset, 20),
        PRISMORA_AT (VstMidiEvent, midiData, 24),
        PRISMORA_AT (VstMidiEvent, detune, 28),
        PRISMORA_AT (VstMidiEvent, noteOffVelocity, 29),
        PRISMORA_AT (VstMidiSysexEvent, dumpBytes, 16),
        PRISMORA_AT (VstMidiSysexEvent, resvd1, 24),
        PRISMORA_AT (VstMidiSysexEvent, sysexDump, 32),
        PRISMORA_AT (VstMidiSysexEvent, resvd2, 40),
        PRISMORA_AT (VstEvents, numEvents, 0),
        PRISMORA_AT (VstEvents, events, 16),
    });
}

TEST (Vst2Interface, ValuesOnlyTheHostSees)
{
    // Values that cross the boundary but that no answer of the plug-in
    // shows: what the plug-in asks the host and how it reads the answers.
    struct Value { long long actual, expected; const char* name; };

    // Held as long long so that enumerators and plain integers compare at one width and sign; the
    // time flags from 1 << 8 to 1 << 15 are separate bits, each readable in a combined word.
    const Value values[] {
        { Vst2::audioMasterAutomate, 0, "audioMasterAutomate" },
        { Vst2::audioMasterVersion, 1, "audioMasterVersion" },
        { Vst2::audioMasterWantMidi, 6, "audioMasterWantMidi" },
        { Vst2::audioMasterGetTime, 7, "audioMasterGetTime" },
        { Vst2::audioMasterProcessEvents, 8, "audioMasterProcessEvents" },
        { Vst2::audioMasterIOChanged, 13, "audioMasterIOChanged" },
        { Vst2::audioMasterSizeWindow, 15, "audioMasterSizeWindow" },
        { Vst2::audioMasterGetCurrentProcessLevel, 23, "audioMasterGetCurrentProcessLevel" },
        { Vst2::audioMasterVendorSpecific, 35, "audioMasterVendorSpecific" },
        { Vst2::audioMasterCanDo, 37, "audioMasterCanDo" },
        { Vst2::audioMasterUpdateDisplay, 42, "audioMasterUpdateDisplay" },
        { Vst2::audioMasterBeginEdit, 43, "audioMasterBeginEdit" },
        { Vst2::audioMasterEndEdit, 44, "audioMasterEndEdit" },
        { Vst2::kVstTransportPlaying, 2, "kVstTransportPlaying" },
        { Vst2::kVstTransportCycleActive, 4, "kVstTransportCycleActive" },
        { Vst2::kVstTransportRecording, 8, "kVstTransportRecording" },
        { Vst2::kVstNanosValid, 1 << 8, "kVstNanosValid" },
        { Vst2::kVstPpqPosValid, 1 << 9, "kVstPpqPosValid" },
        { Vst2::kVstTempoValid, 1 << 10, "kVstTempoValid" },
        { Vst2::kVstBarsValid, 1 << 11, "kVstBarsValid" },
        { Vst2::kVstCyclePosValid, 1 << 12, "kVstCyclePosValid" },
        { Vst2::kVstTimeSigValid, 1 << 13, "kVstTimeSigValid" },
        { Vst2::kVstSmpteValid, 1 << 14, "kVstSmpteValid" },
        { Vst2::kVstClockValid, 1 << 15, "kVstClockValid" },
        { Vst2::kVstSmpte24fps, 0, "kVstSmpte24fps" },
        { Vst2::kVstSmpte30dfps, 5, "kVstSmpte30dfps" },
        { Vst2::kVstSmpteFilm35mm, 7, "kVstSmpteFilm35mm" },
        { Vst2::kVstSmpte239fps, 10, "kVstSmpte239fps" },
        { Vst2::kVstSmpte60fps, 13, "kVstSmpte60fps" },
        { Vst2::kVstMidiType, 1, "kVstMidiType" },
        { Vst2::kVstSysExType, 6, "kVstSysExType" },
        { kVstVersion, 2400, "kVstVersion" },
    };

    // Every mismatch is reported, each under its own name.
    for (const auto& v : values)
        EXPECT_EQ (v.actual, v.expected) << v.name;
}
