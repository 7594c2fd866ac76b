/*
 * Runs two players from one factory over the same deterministic signal, taken from a shared sample
 * clock, and compares what they produce. Bus owns the guarded host buffers, and Changes and
 * ValueQueue carry parameter points both into and out of the plug-in. Player takes one component
 * through arrangement, bus activation, set-up and activation before its process calls. Stage pairs
 * two Players and holds the clock, channel count and sample size that every later block uses,
 * while OddBlock and expectBlock wrap a single malformed call. Each row starts the Stage, makes
 * one odd call and returns its Result; afterwards and parametersAfterwards then check the same
 * Stage.
 */
#pragma once

// Audio blocks, processing set-up, bus arrangements and parameter values as a
// careless or hostile VST3 host hands them over. Each row drives one
// component (the subject) through the bare VST3 interfaces next to a second
// one (the reference) that gets only well-formed calls, and checks the
// answer, what landed in the host's buffers (each channel sits between guard
// zones the plug-in must never write), and that the subject's audio
// afterwards is bit for bit the reference's. Plain C++ and the SDK's
// interface headers, shared by the Linux and the Windows tests (each loads
// the module its own way and hands in the factory).

#include "Vst3Guard.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace prismora::vst3process::test
{
    using namespace Steinberg;
    using prismora::vst3guard::test::HostObject;
    using prismora::vst3guard::test::Instance;
    using prismora::vst3guard::test::queried;
    using prismora::vst3guard::test::testName;
    using prismora::vst3guard::test::titleIs;

    // Empty when all is as it should be; else what went wrong.
    using Result = std::string;

    // Names the four answers the rows expect and falls back to the bare number for any other, so a
    // message still shows what came back.
    inline std::string answerText (tresult r)
    {
        switch (r)
        {
            case kResultOk:        return "kResultOk";
            case kResultFalse:     return "kResultFalse";
            case kInvalidArgument: return "kInvalidArgument";
            case kOutOfMemory:     return "kOutOfMemory";
            default:               return std::to_string (r);
        }
    }

    // Gives the empty Result when the answer matches; otherwise a message built from the call
    // name, such as "process answered kResultFalse, not kResultOk".
    inline Result expectAnswer (tresult got, tresult wanted, const std::string& call)
    {
        return got == wanted ? Result() : call + " answered " + answerText (got) + ", not " + answerText (wanted);
    }

    //==============================================================================
    // Host buffers

    constexpr int guardSamples = 64;
    // Both marker values are exact in float and double because their fractions are a half and a
    // quarter, so the == checks below are exact for either sample type. The signal only yields
    // multiples of 1/32768 in -1..1, so neither marker can come from audio.
    template <typename T> constexpr T guardValue = T (-12345.5);
    // Output channels start at this value, so the untouched check can tell "never written" apart
    // from silence and from processed audio.
    template <typename T> constexpr T untouchedValue = T (777.25);

    // Any T other than double maps to the 32-bit size; this file only uses float and double.
    template <typename T> constexpr int32 sampleSizeOf = std::is_same_v<T, double> ? Vst::kSample64 : Vst::kSample32;

    // The overload is picked by pointer type, so Bus<T> stores its channel array in the
    // AudioBusBuffers field for its own sample width.
    inline void setChannels (Vst::AudioBusBuffers& bus, float** channels)  { bus.channelBuffers32 = channels; }
    inline void setChannels (Vst::AudioBusBuffers& bus, double** channels) { bus.channelBuffers64 = channels; }

    // The test signal: the same samples for every instance and run.
    inline double signalAt (int channel, int64 index)
    {
        // Mixes index and channel into an integer with no state, so the same (channel, index)
        // gives the same sample to every caller. Split blocks and whole blocks therefore see
        // identical input.
        auto x = (uint32) (index * 2654435761u + (uint32) channel * 40503u + 12345u);
        x ^= x >> 15; x *= 2246822519u; x ^= x >> 13;
        // Keeps the low 16 bits, 0..65535, and maps them to -1 .. 1 - 1/32768 in steps of 1/32768.
        // For example, 0 gives -1.0 and 32768 gives 0.0.
        return (double) (x & 0xFFFF) / 32768.0 - 1.0;
    }

    // One bus of host buffers, each channel between two guard zones.
    template <typename T>
    class Bus
    {
    public:
        // Each channel gets its own vector of samples + 2 * guardSamples values. For 100 samples
        // that is 228 values: indices 0..63 and 164..227 hold guardValue, and 64..163 hold fill.
        Bus (int channels, int samples, T fill) : length (samples)
        {
            for (int c = 0; c < channels; ++c)
            {
                storage.emplace_back ((size_t) (samples + 2 * guardSamples), guardValue<T>);
                std::fill_n (storage.back().begin() + guardSamples, samples, fill);
            }

            // Each pointer skips the front guard, so the plug-in is shown only the middle region
            // as channel c.
            for (auto& s : storage)
                pointers.push_back (s.data() + guardSamples);

            // The plug-in reaches the samples through buffers, then pointers, then storage. A row
            // that rewrites buffers or pointers after construction changes what the plug-in sees
            // while storage stays as built.
            setChannels (buffers, pointers.data());
            buffers.numChannels = channels;
        }

        // buffers points into pointers and pointers into storage, so a copy would still aim at the
        // original's memory.
        Bus (const Bus&) = delete;

        // Rewrites only the middle region and leaves the guards alone. The signal starts at sample
        // index from, and the channel number feeds signalAt so channels differ.
        void fillWithSignal (int64 from)
        {
            for (size_t c = 0; c < storage.size(); ++c)
                for (int i = 0; i < length; ++i)
                    storage[c][(size_t) (guardSamples + i)] = (T) signalAt ((int) c, from + i);
        }

        // Copies the length samples between the guards of the stored channel, whatever a row did
        // to pointers or numChannels.
        std::vector<T> samples (size_t channel) const
        {
            const auto* first = storage[channel].data() + guardSamples;
            return { first, first + length };
        }

        // Checks both guard zones of every stored channel, including channels a row hid from the
        // plug-in through numChannels or a null pointer.
        bool guardsIntact() const
        {
            for (const auto& s : storage)
                for (int i = 0; i < guardSamples; ++i)
                    if (s[(size_t) i] != guardValue<T> || s[s.size() - 1 - (size_t) i] != guardValue<T>)
                        return false;

            return true;
        }

        // Compares every sample exactly; with length 0 the check always passes.
        bool channelIs (size_t channel, T value) const
        {
            const auto s = samples (channel);
            return std::all_of (s.begin(), s.end(), [value] (T x) { return x == value; });
        }

        const int length;
        // One vector per channel the host built, guards included; its size does not follow later
        // changes to buffers.numChannels.
        std::vector<std::vector<T>> storage;
        std::vector<T*> pointers;
        // What the host hands to process; rows may rewrite it before the call.
        Vst::AudioBusBuffers buffers;
    };

    //==============================================================================
    // Parameter changes handed in, and those the plug-in hands back

    class ValueQueue : public HostObject<Vst::IParamValueQueue>
    {
    public:
        ValueQueue (Vst::ParamID i, std::vector<double> v) : HostObject (Vst::IParamValueQueue_iid), id (i), values (std::move (v)) {}

        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override         { return (int32) values.size(); }

        // Point i sits at sample offset i, so points {a, b} land at offsets 0 and 1. An index
        // outside 0..count-1 gets kInvalidArgument and leaves offset and value unset.
        tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
        {
            if (index < 0 || index >= (int32) values.size())
                return kInvalidArgument;

            offset = index;
            value = values[(size_t) index];
            return kResultOk;
        }

        // Ignores the sample offset and appends the point. index is set to the point's position, 0
        // for the first.
        tresult PLUGIN_API addPoint (int32, Vst::ParamValue value, int32& index) override
        {
            index = (int32) values.size();
            values.push_back (value);
            return kResultOk;
        }

        Vst::ParamID id;
        std::vector<double> values;
    };

    // Serves both as the host's input changes and as the collector for the plug-in's output
    // changes.
    class Changes : public HostObject<Vst::IParameterChanges>
    {
    public:
        Changes() : HostObject (Vst::IParameterChanges_iid) {}

        // Duplicate ids are allowed; each call adds a separate queue.
        void add (Vst::ParamID id, std::vector<double> values) { queues.push_back (std::make_unique<ValueQueue> (id, std::move (values))); }

        int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }

        // An index outside 0..count-1 yields null rather than an error code.
        Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
        {
            return index >= 0 && index < (int32) queues.size() ? queues[(size_t) index].get() : nullptr;
        }

        // Always creates a new empty queue, even for an id already present, and hands it back for
        // the plug-in to fill through addPoint.
        Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
        {
            index = (int32) queues.size();
            add (id, {});
            return queues.back().get();
        }

        // True when every point in every queue is finite, so a NaN or infinity sent back through
        // outputParameterChanges fails the row. With no queues it is true.
        bool allFinite() const
        {
            for (const auto& q : queues)
                for (const auto v : q->values)
                    if (! std::isfinite (v))
                        return false;

            return true;
        }

        std::vector<std::unique_ptr<ValueQueue>> queues;
    };

    // What the controller tells the host about parameter edits.
    class EditRecorder : public HostObject<Vst::IComponentHandler>
    {
    public:
        // The controller's calls to the host land here; only performEdit leaves a trace.
        EditRecorder() : HostObject (Vst::IComponentHandler_iid) {}

        tresult PLUGIN_API beginEdit (Vst::ParamID) override                          { return kResultOk; }
        // Keeps each edited value in call order, for sameParameters to check.
        tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue value) override { values.push_back (value); return kResultOk; }
        tresult PLUGIN_API endEdit (Vst::ParamID) override                            { return kResultOk; }
        tresult PLUGIN_API restartComponent (int32) override                          { return kResultOk; }

        std::vector<double> values;
    };

    //==============================================================================
    // One component and controller, played as a host plays them

    class Player
    {
    public:
        // Instance builds the component and controller from the factory, and the processor
        // interface is queried from the component.
        Player (IPluginFactory& factory, const TUID componentId, const TUID controllerId)
            : instance (factory, componentId, controllerId),
              processor (queried<Vst::IAudioProcessor> (instance.component, Vst::IAudioProcessor_iid))
        {
            // Registers edits, so any performEdit the controller makes during a row is recorded.
            if (instance.controller != nullptr)
                instance.controller->setComponentHandler (&edits);

            // Collects the ids in index order. An index whose getParameterInfo fails is skipped,
            // so ids can end up shorter than getParameterCount.
            for (int32 i = 0; instance.controller != nullptr && i < instance.controller->getParameterCount(); ++i)
            {
                Vst::ParameterInfo info {};

                if (instance.controller->getParameterInfo (i, info) == kResultOk)
                    ids.push_back (info.id);
            }
        }

        // Does nothing when no processor was obtained. Otherwise it deactivates if running,
        // releases processor and unregisters edits, so the controller holds no pointer to edits
        // once that member is destroyed after this body.
        ~Player()
        {
            if (processor == nullptr)
                return;

            stop();
            processor->release();

            if (instance.controller != nullptr)
                instance.controller->setComponentHandler (nullptr);
        }

        // Five ids, the count of parameterTitles; a player with any other count is not used.
        bool valid() const { return instance.valid() && processor != nullptr && ids.size() == 5; }

        // The parameter with this title ("Bypass" for the layer's own).
        Vst::ParamID id (const char* title) const
        {
            // Looks each collected id up again through getParameterInfo and compares its title.
            // When nothing matches it returns ~0, a ParamID with every bit set, and callers pass
            // that on unchanged.
            for (const auto id : ids)
            {
                Vst::ParameterInfo info {};

                for (int32 i = 0; i < instance.controller->getParameterCount(); ++i)
                    if (instance.controller->getParameterInfo (i, info) == kResultOk && info.id == id && titleIs (info.title, title))
                        return id;
            }

            return ~Vst::ParamID (0);
        }

        tresult arrange (int channels)
        {
            // Any count other than 1 means stereo. The same arrangement goes to the single input
            // bus and the single output bus.
            Vst::SpeakerArrangement a = channels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
            Vst::SpeakerArrangement b = a;
            return processor->setBusArrangements (&a, 1, &b, 1);
        }

        void activateBuses()
        {
            // Switches on both main audio buses; the answers are not checked.
            instance.component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
            instance.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        }

        // Always realtime mode, at 48 kHz unless a rate is given.
        tresult setUp (int32 sampleSize, int32 maxBlock, double rate = 48000.0)
        {
            Vst::ProcessSetup setup { Vst::kRealtime, sampleSize, maxBlock, rate };
            const auto answer = processor->setupProcessing (setup);

            // maxSamples changes only on kResultOk. After a refused set-up, play still cuts blocks
            // to the last accepted maximum, for example 256 after start (..., 256).
            if (answer == kResultOk)
                maxSamples = maxBlock;

            return answer;
        }

        Result go()
        {
            // Processing is switched on only after setActive (true) succeeds. On failure active
            // stays false, so stop and the destructor do nothing.
            if (auto r = expectAnswer (instance.component->setActive (true), kResultOk, "setActive (true)"); ! r.empty())
                return r;

            // The setProcessing answer is not checked.
            processor->setProcessing (true);
            active = true;
            return {};
        }

        void stop()
        {
            // Has no effect when not active, so calling it twice or after a failed go changes
            // nothing.
            if (active)
            {
                // Processing goes off before deactivation, the reverse of go.
                processor->setProcessing (false);
                instance.component->setActive (false);
                active = false;
            }
        }

        // The usual start: arrangement, buses, set-up, active.
        Result start (int channels, int32 sampleSize, int32 maxBlock)
        {
            // Steps run in a fixed order: arrangement first, then bus activation, then set-up,
            // then activation. The first refused step ends start with its message and leaves the
            // player inactive.
            if (auto r = expectAnswer (arrange (channels), kResultOk, "setBusArrangements"); ! r.empty())
                return r;

            activateBuses();

            if (auto r = expectAnswer (setUp (sampleSize, maxBlock), kResultOk, "setupProcessing"); ! r.empty())
                return r;

            return go();
        }

        // The signal from `from` through the plug-in, in one block or in
        // blocks of at most `maxSamples` (as a well-behaved host plays).
        template <typename T>
        Result play (int channels, int64 from, int samples, bool inOneBlock, std::vector<std::vector<T>>& out, Changes* changes = nullptr)
        {
            // out gets one empty vector per channel, and each block's samples are appended to it.
            out.assign ((size_t) channels, {});

            for (int done = 0; done < samples;)
            {
                // With 1000 samples and maxSamples 256 the blocks are 256, 256, 256 and 232.
                // inOneBlock makes a single 1000-sample block instead.
                const auto n = inOneBlock ? samples : std::min (samples - done, maxSamples);
                // Each block gets fresh buses: the input is zeroed and then overwritten with the
                // signal, and the output is prefilled with untouchedValue.
                Bus<T> in (channels, n, T (0)), o (channels, n, untouchedValue<T>);
                // Starting at from + done keeps the signal continuous across blocks.
                in.fillWithSignal (from + done);

                Vst::ProcessData data;
                data.processMode = Vst::kRealtime;
                data.symbolicSampleSize = sampleSizeOf<T>;
                data.numSamples = n;
                data.numInputs = data.numOutputs = 1;
                data.inputs = &in.buffers;
                data.outputs = &o.buffers;
                // Parameter changes go with the first block only, so they are applied once.
                data.inputParameterChanges = done == 0 ? changes : nullptr;

                if (auto r = expectAnswer (processor->process (data), kResultOk, "process"); ! r.empty())
                    return r;

                // Guards are checked after every block, on the input bus as well as the output
                // bus.
                if (! o.guardsIntact() || ! in.guardsIntact())
                    return "a valid block wrote outside the host's buffers";

                for (size_t c = 0; c < (size_t) channels; ++c)
                    for (const auto x : o.samples (c))
                        out[c].push_back (x);

                // With samples 0 the loop never runs, and out stays one empty vector per channel.
                done += n;
            }

            return {};
        }

        // Reaches the controller only. An unknown title passes id's all-bits-set value.
        void setNormalized (const char* title, double value) { instance.controller->setParamNormalized (id (title), value); }

        // One value per collected id, in ids order, so two players compare element by element.
        std::vector<double> shownValues() const
        {
            std::vector<double> values;

            for (const auto id : ids)
                values.push_back (instance.controller->getParamNormalized (id));

            return values;
        }

        Instance instance;
        Vst::IAudioProcessor* processor = nullptr;
        // Registered with the controller in the constructor and unregistered in the destructor.
        EditRecorder edits;
        // Filled once by the constructor and never changed.
        std::vector<Vst::ParamID> ids;
        int maxSamples = 1024;   // the component's own until a set-up
        // True between a successful go and the next stop.
        bool active = false;
    };

    //==============================================================================
    // A subject and its reference, with the same gains

    inline constexpr const char* parameterTitles[] { "Enable", "kvPhase1", "kvPhase2", "kvPhase3", "Bypass" };

    // Both players come from the same factory and class ids. The shared clock hands them identical
    // input, so any difference in output comes from what the subject was sent.
    class Stage
    {
    public:
        // Only the controllers get these values, so both start a row with the same three gains.
        // Enable and Bypass keep the controller's own starting values.
        Stage (IPluginFactory& factory, const TUID componentId, const TUID controllerId)
            : subject (factory, componentId, controllerId), reference (factory, componentId, controllerId)
        {
            for (auto* p : { &subject, &reference })
            {
                p->setNormalized ("kvPhase1", 0.25);
                p->setNormalized ("kvPhase2", 0.5);
                p->setNormalized ("kvPhase3", 1.0);
            }
        }

        bool valid() const { return subject.valid() && reference.valid(); }

        // Both started alike, with some of the signal played through them.
        Result start (int numChannels, int32 size, int32 maxBlock)
        {
            // Stored for every later block: OddBlock and referenceOutput take channels from here,
            // and playBoth picks the sample type from sampleSize.
            channels = numChannels;
            sampleSize = size;

            // The subject is started first; if it refuses, the reference is never started.
            for (auto* p : { &subject, &reference })
                if (auto r = p->start (channels, sampleSize, maxBlock); ! r.empty())
                    return r;

            // Both then play 100 samples, leaving clock at 100. Each row's odd call therefore
            // meets a component that has already processed audio.
            return playBoth (100);
        }

        // The next samples of the signal through both, each as a
        // well-behaved host plays them; the same output expected.
        Result playBoth (int samples, bool subjectInOneBlock = false)
        {
            // Any size other than kSample64 plays as float.
            return sampleSize == Vst::kSample64 ? playBothAs<double> (samples, subjectInOneBlock)
                                                : playBothAs<float>  (samples, subjectInOneBlock);
        }

        // The reference's output for the next samples (the subject has had them).
        template <typename T>
        Result referenceOutput (int samples, std::vector<std::vector<T>>& out)
        {
            // The reference always plays in blocks of its own maxSamples. The clock advances even
            // if play failed, so later blocks continue after these samples.
            const auto r = reference.play<T> (channels, clock, samples, false, out);
            clock += samples;
            return r;
        }

        // The subject's parameters, as the controller shows them and as the
        // component saves them, are the reference's; and nothing sent back
        // to the host was other than a number.
        Result sameParameters()
        {
            // Checks run in this order: shown values finite, shown values equal, saved states
            // equal, recorded edits finite. The first failure becomes the message.
            const auto shown = subject.shownValues();

            for (const auto v : shown)
                if (! std::isfinite (v))
                    return "the controller shows a parameter value that is not a number";

            // Vector equality compares value by value, so a NaN could never match. The loop above
            // has already returned on any non-finite value.
            if (shown != reference.shownValues())
                return "the controller shows other values than the reference's";

            if (subject.instance.saved() != reference.instance.saved())
                return "the saved state differs from the reference's";

            // Only the subject's edits are checked; the reference never receives odd calls.
            for (const auto v : subject.edits.values)
                if (! std::isfinite (v))
                    return "the host was told of an edit to a value that is not a number";

            return {};
        }

        Player subject, reference;
        int channels = 2;
        int32 sampleSize = Vst::kSample32;
        // Index of the next signal sample both players are to receive; it only ever grows.
        int64 clock = 0;

        // Lowers the memory the process may take, where the platform can;
        // the returned function lifts it again.
        std::function<std::function<void()>()> limitMemory = [] { return [] {}; };

    private:
        // Both play the same samples from the same clock. The subject may take them in one block,
        // while the reference always takes them in pieces. The clock moves on only when both plays
        // succeeded, and it moves even if the audio then differs.
        template <typename T>
        Result playBothAs (int samples, bool subjectInOneBlock)
        {
            std::vector<std::vector<T>> a, b;

            if (auto r = subject.play<T> (channels, clock, samples, subjectInOneBlock, a); ! r.empty())
                return "subject: " + r;

            if (auto r = reference.play<T> (channels, clock, samples, false, b); ! r.empty())
                return "reference: " + r;

            clock += samples;
            return sameAudio (a, b);
        }

        template <typename T>
        static Result sameAudio (const std::vector<std::vector<T>>& a, const std::vector<std::vector<T>>& b)
        {
            // memcmp compares bit patterns, so 0.0 and -0.0 count as different, and two NaNs with
            // the same bits count as equal.
            if (a.size() != b.size())
                return "channel counts differ";

            for (size_t c = 0; c < a.size(); ++c)
                if (a[c].size() != b[c].size() || std::memcmp (a[c].data(), b[c].data(), a[c].size() * sizeof (T)) != 0)
                    return "the audio differs from the reference's on channel " + std::to_string (c);

            return {};
        }
    };

    //==============================================================================
    // One odd block: host buffers for one input and one output bus, and the
    // process data pointing at them, for a row to change before the call.

    enum class Output { processed, silent, untouched };

    template <typename T>
    struct OddBlock
    {
        // A negative channel count means the stage's own. from records the clock, so the block
        // carries the next stretch of the signal.
        OddBlock (Stage& stage, int samples, int channels = -1)
            : in (channels < 0 ? stage.channels : channels, samples, T (0)),
              out (channels < 0 ? stage.channels : channels, samples, untouchedValue<T>),
              from (stage.clock)
        {
            // Set up like one well-formed play block, without parameter changes; the row's change
            // then breaks one part of it.
            in.fillWithSignal (from);
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = sampleSizeOf<T>;
            data.numSamples = samples;
            data.numInputs = data.numOutputs = 1;
            data.inputs = &in.buffers;
            data.outputs = &out.buffers;
        }

        Bus<T> in, out;
        const int64 from;
        // Points into in and out, so the block has to stay where it was built.
        Vst::ProcessData data;
    };

    // The subject's answer to the block, what it left in the host's
    // buffers, and (processed) that it is the reference's audio.
    template <typename T>
    Result expectBlock (Stage& stage, OddBlock<T>& block, tresult wanted, Output output)
    {
        // Calls process once, on the subject only. The reference gets the same samples only in the
        // processed case, through referenceOutput.
        const auto answer = stage.subject.processor->process (block.data);

        if (auto r = expectAnswer (answer, wanted, "process"); ! r.empty())
            return r;

        if (! block.in.guardsIntact() || ! block.out.guardsIntact())
            return "the plug-in wrote outside the host's buffers";

        {
            // Rebuilds the input as handed over, from block.from, across every stored channel and
            // the full length. Channels hidden by a changed numChannels or a null pointer are
            // checked too.
            Bus<T> original ((int) block.in.storage.size(), block.in.length, T (0));
            original.fillWithSignal (block.from);

            for (size_t c = 0; c < block.in.storage.size(); ++c)
                if (block.in.samples (c) != original.samples (c))
                    return "the plug-in wrote into the host's input";
        }

        const auto samples = block.out.length;

        switch (output)
        {
            case Output::untouched:
                for (size_t c = 0; c < block.out.storage.size(); ++c)
                    if (! block.out.channelIs (c, untouchedValue<T>))
                        return "the output was written";
                break;

            case Output::silent:
                // Every channel the host handed over; nothing else.
                for (size_t c = 0; c < block.out.storage.size(); ++c)
                {
                    const auto& bus = block.out.buffers;
                    // given is true only while the output bus still uses the block's own channel
                    // array, the channel index is below numChannels as the row left it, and its
                    // pointer is not null. For "null output channel", channel 0 must be 0 and
                    // channel 1 must still hold untouchedValue.
                    const auto given = (const void*) bus.channelBuffers32 == (const void*) block.out.pointers.data()
                                    && (int) c < bus.numChannels && block.out.pointers[c] != nullptr;

                    if (! block.out.channelIs (c, given ? T (0) : untouchedValue<T>))
                        return given ? "the output is not silent" : "an output channel the host did not hand over was written";
                }
                break;

            case Output::processed:
            {
                std::vector<std::vector<T>> expected;

                // The reference plays the same samples in pieces and advances the clock itself.
                // This case therefore returns before the clock step at the end.
                if (auto r = stage.referenceOutput<T> (samples, expected); ! r.empty())
                    return "reference: " + r;

                // Compares as many channels as the reference produced, which is stage.channels.
                for (size_t c = 0; c < expected.size(); ++c)
                    if (std::memcmp (expected[c].data(), block.out.samples (c).data(), (size_t) samples * sizeof (T)) != 0)
                        return "the audio differs from the reference's on channel " + std::to_string (c);

                return {};
            }
        }

        // For untouched and silent blocks the clock still moves on by the block's length. The next
        // blocks of both players then start after the samples this block carried.
        stage.clock += samples;
        return {};
    }

    //==============================================================================
    // The tables

    struct Row
    {
        std::string name;
        // Gives the empty Result on success, or the first failure.
        std::function<Result (Stage&)> run;
    };

    // Prints a row as its name alone; the std::function in run has no readable form.
    inline void PrintTo (const Row& row, std::ostream* out) { *out << row.name; }

    // After every row: the subject, back at a sound set-up, plays as the reference does.
    inline Result afterwards (Stage& stage)
    {
        // 300 samples go through both players, the subject in pieces as well, and must match bit
        // for bit.
        return stage.playBoth (300);
    }

    template <typename T>
    Result oddBlock (Stage& stage, int samples, std::function<void (OddBlock<T>&)> change, tresult wanted, Output output)
    {
        // The change runs after the block is built and before process. It may rewrite anything in
        // data, in or out.
        OddBlock<T> block (stage, samples);
        change (block);
        return expectBlock (stage, block, wanted, output);
    }

    // Deactivated for a call a host makes between runs, then started again.
    inline Result betweenRuns (Player& p, const std::function<Result()>& call)
    {
        // stop has no effect on a player that was not active, and go is tried even when call
        // failed.
        p.stop();
        auto r = call();
        auto s = p.go();
        // The call's failure is reported first; otherwise the result of restarting.
        return r.empty() ? s : r;
    }

    inline std::vector<Row> processRows()
    {
        std::vector<Row> rows;
        const auto add = [&rows] (std::string name, std::function<Result (Stage&)> run) { rows.push_back ({ std::move (name), std::move (run) }); };
        // A generic lambda, so one no-op serves OddBlock<float> and OddBlock<double> alike.
        const auto noChange = [] (auto&) {};

        // Blocks longer than the set-up's maximum run in pieces, bit for bit
        // the audio of blocks that fit.
        for (const auto& [samples, maxBlock] : { std::pair { 1000, 256 }, std::pair { 37, 1 }, std::pair { 200000, 512 } })
        {
            // The subject gets the whole block in one process call, and the reference gets it in
            // pieces. 1000 after 256 plays as 256, 256, 256 and 232; 37 after 1 as 37 blocks of
            // one; 200000 after 512 as 390 blocks of 512 and one of 320.
            add ("block of " + std::to_string (samples) + " after a maximum of " + std::to_string (maxBlock), [samples, maxBlock, noChange] (Stage& s) {
                if (auto r = s.start (2, Vst::kSample32, maxBlock); ! r.empty()) return r;
                return oddBlock<float> (s, samples, noChange, kResultOk, Output::processed); });
        }

        // The first case again with 64-bit samples; start picks double through kSample64.
        add ("double block of 1000 after a maximum of 256", [noChange] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample64, 256); ! r.empty()) return r;
            return oddBlock<double> (s, 1000, noChange, kResultOk, Output::processed); });

        // The reference plays the 1000 mono samples as 15 blocks of 64 and one of 40.
        add ("mono block of 1000 after a maximum of 64", [noChange] (Stage& s) {
            if (auto r = s.start (1, Vst::kSample32, 64); ! r.empty()) return r;
            return oddBlock<float> (s, 1000, noChange, kResultOk, Output::processed); });

        // Neither player gets a set-up, so maxSamples stays 1024. The reference plays the 5000
        // samples as four blocks of 1024 and one of 904. arrange's answer is not checked.
        add ("long block without setupProcessing", [noChange] (Stage& s) {
            for (auto* p : { &s.subject, &s.reference })
            {
                p->arrange (2);
                p->activateBuses();

                if (auto r = p->go(); ! r.empty()) return r;
            }

            if (auto r = s.playBoth (100); ! r.empty()) return r;
            return oddBlock<float> (s, 5000, noChange, kResultOk, Output::processed); });

        // Set-ups that are not one: refused, the last one stays.
        const std::pair<const char*, Vst::ProcessSetup> badSetups[] {
            { "maximum 0",           { Vst::kRealtime, Vst::kSample32, 0, 48000.0 } },
            { "maximum -1",          { Vst::kRealtime, Vst::kSample32, -1, 48000.0 } },
            { "maximum INT_MIN",     { Vst::kRealtime, Vst::kSample32, INT_MIN, 48000.0 } },
            { "sample rate NaN",     { Vst::kRealtime, Vst::kSample32, 512, std::nan ("") } },
            { "sample rate inf",     { Vst::kRealtime, Vst::kSample32, 512, HUGE_VAL } },
            { "sample rate 0",       { Vst::kRealtime, Vst::kSample32, 512, 0.0 } },
            { "sample rate -48000",  { Vst::kRealtime, Vst::kSample32, 512, -48000.0 } },
        };

        for (const auto& [name, setup] : badSetups)
        {
            // Each bad set-up follows a sound start with maximum 256. The subject is deactivated,
            // must answer kInvalidArgument, and is restarted. Then 1000 samples in one block must
            // match the reference, which kept its 256.
            add (std::string ("setupProcessing with ") + name, [setup = setup, noChange] (Stage& s) {
                if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;

                // setupProcessing takes a non-const reference, while the captured set-up is const
                // inside this lambda; hence the copy.
                auto bad = setup;

                if (auto r = betweenRuns (s.subject, [&] { return expectAnswer (s.subject.processor->setupProcessing (bad), kInvalidArgument, "setupProcessing"); });
                    ! r.empty())
                    return r;

                return oddBlock<float> (s, 1000, noChange, kResultOk, Output::processed); });
        }

        // An unknown sample size must get kResultFalse, unlike the out-of-range values above,
        // which get kInvalidArgument.
        add ("setupProcessing with an unknown sample size", [noChange] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
            Vst::ProcessSetup bad { Vst::kRealtime, 7, 256, 48000.0 };
            if (auto r = betweenRuns (s.subject, [&] { return expectAnswer (s.subject.processor->setupProcessing (bad), kResultFalse, "setupProcessing"); });
                ! r.empty())
                return r;
            return oddBlock<float> (s, 300, noChange, kResultOk, Output::processed); });

        // An absurd maximum is taken without allocating it (where the
        // platform can, with little memory left to the process).
        for (const int32 maxBlock : { 1 << 30, INT_MAX })
        {
            // Goes through Player::setUp, so on acceptance the subject's maxSamples becomes the
            // huge value. Only the reference's 256 shapes the next block, which the reference
            // plays as 273 blocks of 256 and one of 112.
            add ("setupProcessing with a maximum of " + std::to_string (maxBlock), [maxBlock, noChange] (Stage& s) {
                if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;

                auto r = betweenRuns (s.subject, [&] {
                    // The memory limit is lowered only around the set-up call and lifted before
                    // the answer returns, so later blocks run without it.
                    const auto lift = s.limitMemory();
                    auto answer = expectAnswer (s.subject.setUp (Vst::kSample32, maxBlock), kResultOk, "setupProcessing");
                    lift();
                    return answer; });

                if (! r.empty()) return r;
                return oddBlock<float> (s, 70000, noChange, kResultOk, Output::processed); });
        }

        // Counts and pointers.
        for (const int32 n : { -1, INT_MIN })
        {
            // A negative sample count must be refused with the output left untouched.
            add ("numSamples " + std::to_string (n), [n] (Stage& s) {
                if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
                return oddBlock<float> (s, 100, [n] (auto& b) { b.data.numSamples = n; }, kInvalidArgument, Output::untouched); });

            // A bad input channel count is refused, but every output channel must come back as
            // silence.
            add ("input numChannels " + std::to_string (n), [n] (Stage& s) {
                if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
                return oddBlock<float> (s, 100, [n] (auto& b) { b.in.buffers.numChannels = n; }, kInvalidArgument, Output::silent); });

            // A bad output channel count, or a bad bus count, leaves the output untouched.
            add ("output numChannels " + std::to_string (n), [n] (Stage& s) {
                if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
                return oddBlock<float> (s, 100, [n] (auto& b) { b.out.buffers.numChannels = n; }, kInvalidArgument, Output::untouched); });

            add ("numInputs " + std::to_string (n), [n] (Stage& s) {
                if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
                return oddBlock<float> (s, 100, [n] (auto& b) { b.data.numInputs = n; }, kInvalidArgument, Output::untouched); });

            add ("numOutputs " + std::to_string (n), [n] (Stage& s) {
                if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
                return oddBlock<float> (s, 100, [n] (auto& b) { b.data.numOutputs = n; }, kInvalidArgument, Output::untouched); });
        }

        // With no inputs array the plug-in must still answer with silence on the output.
        add ("null inputs array", [] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
            return oddBlock<float> (s, 100, [] (auto& b) { b.data.inputs = nullptr; }, kInvalidArgument, Output::silent); });

        add ("null outputs array", [] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
            return oddBlock<float> (s, 100, [] (auto& b) { b.data.outputs = nullptr; }, kInvalidArgument, Output::untouched); });

        // 5000 samples, beyond the 256 maximum, with both arrays null.
        add ("null inputs and outputs arrays", [] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
            return oddBlock<float> (s, 5000, [] (auto& b) { b.data.inputs = nullptr; b.data.outputs = nullptr; }, kInvalidArgument, Output::untouched); });

        // Null channel arrays and null channels get kResultFalse, not kInvalidArgument. A bad
        // input still leaves silence on the output, while a bad output array leaves the output
        // untouched.
        add ("null input channel array", [] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
            return oddBlock<float> (s, 1000, [] (auto& b) { b.in.buffers.channelBuffers32 = nullptr; }, kResultFalse, Output::silent); });

        add ("null output channel array", [] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
            return oddBlock<float> (s, 1000, [] (auto& b) { b.out.buffers.channelBuffers32 = nullptr; }, kResultFalse, Output::untouched); });

        add ("null input channel", [] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
            return oddBlock<float> (s, 1000, [] (auto& b) { b.in.pointers[1] = nullptr; }, kResultFalse, Output::silent); });

        // Channel 0 must be silent, and channel 1, whose pointer is gone, must still hold
        // untouchedValue.
        add ("null output channel", [] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
            return oddBlock<float> (s, 1000, [] (auto& b) { b.out.pointers[1] = nullptr; }, kResultFalse, Output::silent); });

        // numChannels 1 on both buses while stereo is arranged: output channel 0 silent, channel 1
        // untouched.
        add ("mono buffers on stereo buses", [] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
            return oddBlock<float> (s, 1000, [] (auto& b) { b.in.buffers.numChannels = 1; b.out.buffers.numChannels = 1; }, kResultFalse, Output::silent); });

        // Zero buses but 5000 samples: refused, output untouched.
        add ("no buses with samples", [] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
            return oddBlock<float> (s, 5000, [] (auto& b) { b.data.numInputs = b.data.numOutputs = 0; }, kResultFalse, Output::untouched); });

        // A zero-length block gets kResultOk. With length 0 the untouched check passes trivially,
        // and the clock does not move.
        add ("zero samples", [] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
            return oddBlock<float> (s, 0, [] (auto&) {}, kResultOk, Output::untouched); });

        // More buses than the plug-in has.
        add ("two input buses", [] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
            Bus<float> extra (2, 1000, 0.5f);
            return oddBlock<float> (s, 1000, [&extra] (auto& b) {
                // Static, so the array outlives this lambda: data.inputs still points at it when
                // expectBlock calls process after the change has returned. extra lives in the
                // row's scope for the same reason.
                static Vst::AudioBusBuffers buses[2];
                buses[0] = b.in.buffers;
                buses[1] = extra.buffers;
                b.data.inputs = buses;
                b.data.numInputs = 2; }, kResultFalse, Output::silent); });

        add ("two output buses", [] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
            // The second output bus starts at untouchedValue, so any silence found there was
            // written by the plug-in.
            Bus<float> extra (2, 1000, untouchedValue<float>);
            static Vst::AudioBusBuffers buses[2];
            auto r = oddBlock<float> (s, 1000, [&extra] (auto& b) {
                buses[0] = b.out.buffers;
                buses[1] = extra.buffers;
                b.data.outputs = buses;
                b.data.numOutputs = 2; }, kResultFalse, Output::silent);

            // Checked only when the row otherwise passed: the second bus must be zeros on both
            // channels, with its guards intact.
            if (r.empty() && (! extra.guardsIntact() || ! extra.channelIs (0, 0.0f) || ! extra.channelIs (1, 0.0f)))
                r = "the second output bus is not silent, or was written outside";

            return r; });

        add ("second input bus without channels", [] (Stage& s) {
            // A host that counts a bus it does not fill: the layer reads up to it.
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
            return oddBlock<float> (s, 1000, [] (auto& b) {
                // Static storage starts zeroed. The second bus gets only numChannels 2 and a null
                // channel array, and the first bus must still be processed as usual.
                static Vst::AudioBusBuffers buses[2];
                buses[0] = b.in.buffers;
                buses[1].numChannels = 2;
                buses[1].channelBuffers32 = nullptr;
                b.data.inputs = buses;
                b.data.numInputs = 2; }, kResultOk, Output::processed); });

        // Sample sizes other than the one set up.
        add ("float block after a double set-up", [] (Stage& s) {
            // A block whose sample width differs from the set-up's must be refused and leave the
            // output untouched.
            if (auto r = s.start (2, Vst::kSample64, 256); ! r.empty()) return r;
            return oddBlock<float> (s, 100, [] (auto&) {}, kResultFalse, Output::untouched); });

        add ("double block after a float set-up", [] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
            return oddBlock<double> (s, 100, [] (auto&) {}, kResultFalse, Output::untouched); });

        // The same goes for a size the SDK does not define.
        add ("unknown sample size", [] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
            return oddBlock<float> (s, 100, [] (auto& b) { b.data.symbolicSampleSize = 7; }, kResultFalse, Output::untouched); });

        // Parameters alone, no audio, still reach the processor.
        add ("parameter change without audio", [] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;

            // Each player gets kvPhase2 = 0.875 through a process call with no buses; only
            // symbolicSampleSize and the changes are set.
            for (auto* p : { &s.subject, &s.reference })
            {
                Changes changes;
                changes.add (p->id ("kvPhase2"), { 0.875 });
                Vst::ProcessData data;
                data.symbolicSampleSize = Vst::kSample32;
                data.inputParameterChanges = &changes;

                if (auto r = expectAnswer (p->processor->process (data), kResultOk, "process"); ! r.empty()) return r;
            }

            // Passes when the controllers show the same values and the components save the same
            // state afterwards.
            return s.sameParameters(); });

        // Bus arrangements.
        const auto stereo = Vst::SpeakerArr::kStereo;
        const auto mono = Vst::SpeakerArr::kMono;
        // ins and outs hold one arrangement per bus, so empty vectors mean zero buses.
        struct Arrangement { const char* name; std::vector<Vst::SpeakerArrangement> ins, outs; tresult answer; };
        const Arrangement arrangements[] {
            { "none", {}, {}, kResultFalse },
            { "inputs only", { stereo }, {}, kResultFalse },
            { "outputs only", {}, { stereo }, kResultFalse },
            { "two input buses", { stereo, stereo }, { stereo }, kResultFalse },
            { "two output buses", { stereo }, { stereo, stereo }, kResultFalse },
            { "mono to stereo", { mono }, { stereo }, kResultFalse },
            { "empty arrangements", { 0 }, { 0 }, kResultFalse },
            { "every speaker", { ~Vst::SpeakerArrangement (0) }, { ~Vst::SpeakerArrangement (0) }, kResultFalse },
            { "top speaker bit alone", { Vst::SpeakerArrangement (1) << 63 }, { stereo }, kResultFalse },
            { "undefined speaker bit", { Vst::SpeakerArrangement (1) << 55 }, { Vst::SpeakerArrangement (1) << 55 }, kResultFalse },
        };

        for (const auto& a : arrangements)
        {
            // Each listed arrangement must be refused between runs. The subject must then accept
            // stereo again before it restarts.
            add ("setBusArrangements " + std::string (a.name), [a] (Stage& s) {
                if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;

                return betweenRuns (s.subject, [&] {
                    // Copied because setBusArrangements takes non-const pointers; each vector's
                    // size is the bus count passed.
                    auto ins = a.ins, outs = a.outs;
                    auto r = expectAnswer (s.subject.processor->setBusArrangements (ins.data(), (int32) ins.size(), outs.data(), (int32) outs.size()),
                                           a.answer, "setBusArrangements");

                    // A host told no arranges again, as it should.
                    if (r.empty())
                        r = expectAnswer (s.subject.arrange (2), kResultOk, "setBusArrangements (stereo)");

                    return r; }); });
        }

        // The subject is still active after start, so a change to mono must be refused. The
        // reference is not touched.
        add ("setBusArrangements while active", [] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
            return expectAnswer (s.subject.arrange (1), kResultFalse, "setBusArrangements"); });

        // The subject takes 600 mono samples in one block; the reference takes them as 256, 256
        // and 88.
        add ("mono arrangement", [] (Stage& s) {
            if (auto r = s.start (1, Vst::kSample32, 256); ! r.empty()) return r;
            return oddBlock<float> (s, 600, [] (auto&) {}, kResultOk, Output::processed); });

        add ("stereo arranged after a mono set-up, played unactivated", [] (Stage& s) {
            // The scratch channels were made for one channel; the new
            // arrangement needs two before the next activation.
            if (auto r = s.start (1, Vst::kSample32, 256); ! r.empty()) return r;

            // The subject is stopped and set to stereo but not restarted. The 600-sample block
            // therefore reaches a component that is neither active nor processing.
            s.subject.stop();

            if (auto r = expectAnswer (s.subject.arrange (2), kResultOk, "setBusArrangements (stereo)"); ! r.empty()) return r;

            // The reference takes the sound path of stop, stereo, go, and keeps its maximum of 256
            // from the earlier set-up.
            s.reference.stop();

            if (auto r = expectAnswer (s.reference.arrange (2), kResultOk, "setBusArrangements (stereo)"); ! r.empty()) return r;
            if (auto r = s.reference.go(); ! r.empty()) return r;

            // From here on, OddBlock and referenceOutput use two channels.
            s.channels = 2;
            auto r = oddBlock<float> (s, 600, [] (auto&) {}, kResultOk, Output::processed);
            // The subject restarts after the block, so afterwards finds it running; the block's
            // failure is reported first.
            auto g = s.subject.go();
            return r.empty() ? g : r; });

        return rows;
    }

    //==============================================================================
    // Parameter values that are not numbers, by every road a VST3 host has
    // to a parameter: each keeps the parameter as it is.

    inline std::vector<Row> parameterRows()
    {
        std::vector<Row> rows;
        const auto add = [&rows] (std::string name, std::function<Result (Stage&)> run) { rows.push_back ({ std::move (name), std::move (run) }); };

        // The values that are not numbers: NaN and both infinities.
        const std::pair<const char*, double> values[] {
            { "NaN", std::nan ("") }, { "inf", HUGE_VAL }, { "minus inf", -HUGE_VAL },
        };

        // Finite, but beyond what a parameter (a float) holds.
        const std::pair<const char*, double> processValues[] {
            { "1e300", 1.0e300 }, { "minus 1e300", -1.0e300 },
        };

        // Each pair is the row's suffix and the text sent to the controller.
        const std::pair<const char*, const char*> texts[] { { "nan", "nan" }, { "inf", "inf" }, { "minus inf", "-inf" }, { "1e999", "1e999" } };

        // A block with a change of `title` to `value`: the subject's audio,
        // the block's and the next, is the reference's, which had none.
        const auto blockWith = [] (Stage& s, const char* title, std::vector<double> points) {
            // in carries one queue, for the subject only; out collects any changes the plug-in
            // sends back.
            Changes in, out;
            in.add (s.subject.id (title), std::move (points));

            // 200 samples, under the 256 maximum the rows set up, so the reference also plays them
            // as one block.
            OddBlock<float> block (s, 200);
            block.data.inputParameterChanges = &in;
            block.data.outputParameterChanges = &out;

            if (auto r = expectBlock (s, block, kResultOk, Output::processed); ! r.empty()) return r;
            // After the audio matches, every value the plug-in handed back must be finite.
            return out.allFinite() ? Result() : "the plug-in handed the host a value that is not a number";
        };

        for (const auto* title : parameterTitles)
        {
            // Row names say "switch" for Enable.
            const std::string name = std::string (title) == "Enable" ? "switch" : title;

            for (const auto& [valueName, value] : values)
            {
                // The controller must refuse each non-number with kInvalidArgument.
                add ("setParamNormalized " + name + " " + valueName, [title = title, value = value] (Stage& s) {
                    if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
                    return expectAnswer (s.subject.instance.controller->setParamNormalized (s.subject.id (title), value), kInvalidArgument, "setParamNormalized"); });

                add ("process point " + name + " " + valueName, [title = title, value = value, blockWith] (Stage& s) {
                    if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
                    // The queue holds 0.75 at offset 0 and the bad value at offset 1. The audio
                    // must still match the reference, which received no change at all.
                    return blockWith (s, title, { 0.75, value }); });
            }

            for (const auto& [valueName, value] : processValues)
            {
                add ("process point " + name + " " + valueName, [title = title, value = value, blockWith] (Stage& s) {
                    if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;
                    // A single point, finite but beyond float range.
                    return blockWith (s, title, { value }); });
            }

            for (const auto& [textName, text] : texts)
            {
                add ("getParamValueByString " + name + " " + textName, [title = title, text = std::string (text)] (Stage& s) {
                    if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;

                    // Each char widens to one char16 unit, which holds for these plain texts, and
                    // a 0 ends the string.
                    std::vector<char16> units (text.begin(), text.end());
                    units.push_back (0);
                    // Preset to 0.5, so a refusal that writes to value can be told apart.
                    Vst::ParamValue value = 0.5;
                    // Passes when kResultOk comes with a value in 0..1, or any other answer leaves
                    // 0.5 in place. A NaN fails both comparisons and is caught.
                    const auto answer = s.subject.instance.controller->getParamValueByString (s.subject.id (title), units.data(), value);

                    // Either not a value, or one a parameter can hold.
                    if (answer == kResultOk ? ! (value >= 0.0 && value <= 1.0) : value != 0.5)
                        return "getParamValueByString answered " + answerText (answer) + " with " + std::to_string (value);

                    return Result(); });
            }
        }

        // A host asking for the text or plain value of a value that is none.
        add ("conversions of NaN", [] (Stage& s) {
            if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;

            // Answers and results are ignored, so the row passes once the calls return. The
            // after-row checks then look at audio and parameters.
            for (const auto id : s.subject.ids)
            {
                Vst::String128 text {};
                s.subject.instance.controller->getParamStringByValue (id, std::nan (""), text);
                s.subject.instance.controller->normalizedParamToPlain (id, std::nan (""));
                s.subject.instance.controller->plainParamToNormalized (id, HUGE_VAL);
            }

            return Result(); });

        // Finite values are taken as today: the switch as it comes, the
        // gains limited to 0..1 and snapped.
        struct Finite { const char* name; const char* title; double given, taken; };
        // The subject is sent given, and the reference is sent taken directly. 7 for the switch
        // must end as 1.0, 0.12345 for kvPhase2 as 0.123, and 2.5 for kvPhase3 as 1.0.
        const Finite finite[] {
            { "switch 7 via process", "Enable", 7.0, 1.0 },
            { "gain 0.12345 via process", "kvPhase2", 0.12345, 0.123 },
            { "gain 2.5 via process", "kvPhase3", 2.5, 1.0 },
        };

        for (const auto& f : finite)
        {
            add (std::string ("finite ") + f.name, [f] (Stage& s) {
                if (auto r = s.start (2, Vst::kSample32, 256); ! r.empty()) return r;

                // Both start from 0, so the change alone decides the resulting state.
                for (auto* p : { &s.subject, &s.reference })
                    p->setNormalized (f.title, 0.0);

                // Each player gets its value through a process call with no buses.
                for (const auto& [p, v] : { std::pair { &s.subject, f.given }, std::pair { &s.reference, f.taken } })
                {
                    Changes changes;
                    changes.add (p->id (f.title), { v });
                    Vst::ProcessData data;
                    data.symbolicSampleSize = Vst::kSample32;
                    data.inputParameterChanges = &changes;

                    if (auto r = expectAnswer (p->processor->process (data), kResultOk, "process"); ! r.empty()) return r;
                }

                // Equal saved states show the subject took given exactly as the reference took
                // taken.
                if (s.subject.instance.saved() != s.reference.instance.saved())
                    return std::string ("the saved state is not the one of the value as taken");

                // Then 300 samples must match as well.
                return s.playBoth (300); });
        }

        return rows;
    }

    // After every parameter row, besides the audio: the parameters are the reference's.
    inline Result parametersAfterwards (Stage& stage)
    {
        // Shown values, saved states and reported edits must match the reference's; the audio is
        // checked by afterwards.
        return stage.sameParameters();
    }
}
