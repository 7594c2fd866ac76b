// The shared table of damaged states through the processor's own reader:
// each row is applied whole or not at all, in bounded time, and the host
// hears no value that is not finite.

#include <PrismoraAudioProcessor.h>

#include "DamagedStates.h"
#include "TimeLimit.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <iterator>
#include <string>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
    using namespace prismora::damaged;

    struct HeardValues : juce::AudioProcessorListener
    {
        std::mutex lock;
        std::array<int, 4> calls {};
        std::vector<float> values;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            const std::lock_guard<std::mutex> hold (lock);
            ++calls.at ((size_t) index);
            values.push_back (value);
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    float onGrid (float gain) { return juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f).snapToLegalValue (gain); }

    void expectValues (PrismoraAudioProcessor& p, const Values& expected)
    {
        EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (p.enableParam)->getValue(), expected.enable);
        EXPECT_EQ (onGrid (p.phaseParam1->get()), onGrid (expected.gain1));
        EXPECT_EQ (onGrid (p.phaseParam2->get()), onGrid (expected.gain2));
        EXPECT_EQ (onGrid (p.phaseParam3->get()), onGrid (expected.gain3));
    }

    // The reader gets a heap copy of exactly the row's bytes, so the address
    // sanitizer sees any read past them.
    void readInto (PrismoraAudioProcessor& p, const Bytes& blob)
    {
        std::unique_ptr<unsigned char[]> exact (new unsigned char[blob.size()]);
        std::memcpy (exact.get(), blob.data(), blob.size());
        p.setStateInformation (exact.get(), (int) blob.size());
    }
}

TEST (DamagedStates, EachRowIsAppliedWholeOrNotAtAllInBoundedTime)
{
    auto processor = std::make_unique<PrismoraAudioProcessor>();

    for (const auto& row : rows())
    {
        SCOPED_TRACE (row.name);

        readInto (*processor, startState());
        expectValues (*processor, startValues);

        auto heard = std::make_shared<HeardValues>();
        processor->addListener (heard.get());

        auto* p = processor.get();
        const auto blob = std::make_shared<Bytes> (row.blob);

        if (! prismora::test::returnsWithin (std::chrono::seconds (5), [p, blob] { readInto (*p, *blob); }))
        {
            ADD_FAILURE() << "the reader has not returned within 5 s";
            (void) processor.release();                       // still in use by the stuck call
            (void) new std::shared_ptr<HeardValues> (heard);
            processor = std::make_unique<PrismoraAudioProcessor>();
            continue;
        }

        processor->removeListener (heard.get());

        if (row.accepted)
        {
            expectValues (*processor, row.expected);
            EXPECT_EQ (heard->calls, (std::array<int, 4> { 1, 1, 1, 1 }));
        }
        else
        {
            expectValues (*processor, startValues);
            EXPECT_EQ (heard->calls, (std::array<int, 4> {}));
        }

        for (const auto value : heard->values)
            EXPECT_TRUE (std::isfinite (value)) << value;
    }
}

// Texts strung together from pieces of markup, references and numbers, with
// a seed of their own: each is read whole or not at all, on a thread with a
// small stack (as a host's may be), so that nesting the reader missed would
// overflow it, and the whole run must end: a text the framework's reader
// loops on stops it.
TEST (DamagedStates, GeneratedMarkupIsReadWholeOrNotAtAll)
{
    const char* const pieces[] {
        "<", ">", "/>", "</a>", "<a", "<a>", "<MYPLUGINSETTINGS", " ", "\t", "\r\n", "\"", "'", "=", "-", "?", "!", "[", "]", ";",
        "kvEnable", "kvParam1=\"0.5\"", " kvParam2='1e300'", " kvParam3=\"1e-99999999999\"", "<!--", "-->", "<?", "?>",
        "<![CDATA[", "]]>", "<!DOCTYPE", "&", "&amp;", "&QUOT;", "&#x", "&#", "&#x3c;", "&#60;", "0", "9", "x", "e", "e99999999999",
        "inf", "nan", "\xC3\xA9", "<a><a><a><a><a><a><a><a><a><a>",
    };

    std::string deep;
    for (int i = 0; i < 3000; ++i)
        deep += "<a>";

    juce::Random random (20260317);
    std::vector<Bytes> blobs;

    for (int i = 0; i < 4000; ++i)
    {
        std::string text = random.nextBool() ? declaration() : std::string();

        for (int n = 1 + random.nextInt (60); --n >= 0;)
            text += random.nextInt (100) == 0 ? deep : std::string (pieces[random.nextInt ((int) std::size (pieces))]);

        blobs.push_back (blobOf (text));
    }

    struct Reader : juce::Thread
    {
        Reader (const std::vector<Bytes>& b) : juce::Thread ("state reader", 512 * 1024), blobs (b) {}

        void run() override
        {
            const auto start = startValues;

            for (const auto& blob : blobs)
            {
                readInto (processor, startState());
                HeardValues heard;
                processor.addListener (&heard);
                readInto (processor, blob);
                processor.removeListener (&heard);

                const auto notified = heard.calls[0] + heard.calls[1] + heard.calls[2] + heard.calls[3];
                const bool whole = notified == 0 || heard.calls == std::array<int, 4> { 1, 1, 1, 1 };
                const auto enable = static_cast<juce::AudioProcessorParameter*> (processor.enableParam)->getValue();
                bool finite = std::isfinite (enable);

                for (const auto value : heard.values)
                    finite = finite && std::isfinite (value);

                if (! whole || ! finite || (notified == 0 && (enable != start.enable || processor.phaseParam1->get() != start.gain1)))
                    faults.push_back (std::string (blob.begin() + 8, blob.end() - 1).substr (0, 200));

                ++done;
            }
        }

        PrismoraAudioProcessor processor;
        const std::vector<Bytes>& blobs;
        std::vector<std::string> faults;
        std::atomic<size_t> done { 0 };
    };

    auto reader = std::make_unique<Reader> (blobs);
    ASSERT_TRUE (reader->startThread());

    if (! reader->waitForThreadToExit (60000))
    {
        ADD_FAILURE() << "stuck after " << reader->done << " of " << blobs.size() << " texts";
        (void) reader.release();   // still running
        return;
    }

    EXPECT_EQ (reader->faults, std::vector<std::string> {});
}
