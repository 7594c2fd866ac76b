#pragma once

// Parameter values from a VST2 host, shared by the Linux and the Windows
// tests: setParameter and effString2Parameter with values that are not
// numbers or infinite, with indices out of range, and with finite values that
// must keep today's answers (the switch stores a finite value as it comes;
// the gains are limited to 0..1 and snapped to 0.001).
//
// A non-finite value keeps the parameter's current value: it never reaches a
// parameter, the saved state or the audio. The caller checks that the host
// heard no automation.

#include "Vst2Record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace prismora::vst2params
{
    using vst2record::Record;

    struct Row
    {
        const char* name;        // letters and digits only
        std::int32_t index;
        const char* text;        // null: setParameter with `value`; else effString2Parameter
        float value;
        bool changes;            // false: every parameter keeps its value
        float expected = 0.0f;   // the parameter's value afterwards, when it changes
    };

    // The values each row starts from: the switch on, the gains 1, 0.5 and 0.
    inline constexpr float startValues[] { 1.0f, 1.0f, 0.5f, 0.0f };

    // The enhancer's impulse response at those values.
    inline const std::vector<double> startResponse { 2.0, 0.5, -1.0, -0.5 };

    inline std::vector<Row> rows()
    {
        const auto nan = std::numeric_limits<float>::quiet_NaN();
        const auto signalling = std::numeric_limits<float>::signaling_NaN();
        const auto inf = std::numeric_limits<float>::infinity();
        const auto largest = std::numeric_limits<float>::max();
        constexpr auto most = std::numeric_limits<std::int32_t>::max();
        constexpr auto least = std::numeric_limits<std::int32_t>::min();

        return {
            // Not a number or infinite: nothing changes.
            { "SwitchNotANumber",          0, nullptr, nan,        false },
            { "SwitchSignallingNotANumber", 0, nullptr, signalling, false },
            { "SwitchInfinite",            0, nullptr, inf,        false },
            { "SwitchMinusInfinite",       0, nullptr, -inf,       false },
            { "GainNotANumber",            1, nullptr, nan,        false },
            { "GainMinusNotANumber",       2, nullptr, -nan,       false },
            { "GainInfinite",              3, nullptr, inf,        false },
            { "GainMinusInfinite",         2, nullptr, -inf,       false },
            { "TextNotANumber",            1, "nan",   0.0f,       false },
            { "TextInfinite",              2, "inf",   0.0f,       false },
            { "TextMinusInfinite",         2, "-inf",  0.0f,       false },
            { "TextBeyondEveryNumber",     1, "1e999", 0.0f,       false },
            { "TextSwitchNotANumber",      0, "NaN",   0.0f,       false },
            { "TextSwitchInfinite",        0, "Inf",   0.0f,       false },

            // Indices out of range: nothing changes.
            { "IndexFour",                 4, nullptr, 0.25f,      false },
            { "IndexFourNotANumber",       4, nullptr, nan,        false },
            { "IndexMinusOne",            -1, nullptr, 0.25f,      false },
            { "IndexMostNegative",     least, nullptr, 0.25f,      false },
            { "IndexMostInfinite",      most, nullptr, inf,        false },
            { "TextIndexFour",             4, "0.25",  0.0f,       false },
            { "TextIndexMinusOneNotANumber", -1, "nan", 0.0f,      false },

            // Finite values, as before.
            { "SwitchTakesAFiniteValueAsItComes", 0, nullptr, 0.25f, true, 0.25f },
            { "SwitchNegative",            0, nullptr, -2.0f,      true, -2.0f },
            { "GainAboveRange",            1, nullptr, 1.5f,       true, 1.0f },
            { "GainBelowRange",            2, nullptr, -0.5f,      true, 0.0f },
            { "GainSnapped",               3, nullptr, 0.12345f,   true, 0.123f },
            { "GainLargestFinite",         3, nullptr, largest,    true, 1.0f },
            { "GainSubnormal",             2, nullptr, 1.0e-40f,   true, 0.0f },
            { "TextGain",                  3, "0.75",  0.0f,       true, 0.75f },
            { "TextGainAboveRange",        2, "7",     0.0f,       true, 1.0f },
            { "TextLargeFiniteGain",       3, "1e30",  0.0f,       true, 1.0f },
            { "TextSwitchOff",             0, "off",   0.0f,       true, 0.0f },
        };
    }

    // One row, start to end, on an instance that is open and otherwise new.
    inline void run (const Row& row, const Record& plugin)
    {
        using namespace vst2record;

        plugin.dispatch (effOpen);

        for (std::int32_t p = 0; p < 4; ++p)
            plugin.setParameter (p, startValues[p]);

        float before[4];

        for (std::int32_t p = 0; p < 4; ++p)
            before[p] = plugin.getParameter (p);

        if (row.text == nullptr)
        {
            plugin.setParameter (row.index, row.value);
        }
        else
        {
            std::string text = row.text;
            EXPECT_EQ (plugin.dispatch (effString2Parameter, row.index, 0, text.data()), row.changes ? 1 : 0);
        }

        for (std::int32_t p = 0; p < 4; ++p)
        {
            const auto now = plugin.getParameter (p);
            ASSERT_TRUE (std::isfinite (now)) << "parameter " << p;

            if (row.changes && p == row.index)
                EXPECT_FLOAT_EQ (now, row.expected) << "parameter " << p;
            else
                EXPECT_EQ (now, before[p]) << "parameter " << p;
        }

        for (const std::int32_t outside : { 4, -1, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max() })
            EXPECT_EQ (plugin.getParameter (outside), 0.0f) << "index " << outside;

        // The saved state holds numbers only.
        void* data = nullptr;
        const auto size = plugin.dispatch (effGetChunk, 0, 0, &data);
        ASSERT_GT (size, 8);
        ASSERT_NE (data, nullptr);
        std::string state (static_cast<const char*> (data) + 8, static_cast<const char*> (data) + size);
        std::transform (state.begin(), state.end(), state.begin(), [] (char c) { return (char) std::tolower ((unsigned char) c); });
        EXPECT_NE (state.find ("mypluginsettings"), std::string::npos) << state;
        EXPECT_EQ (state.find ("nan"), std::string::npos) << state;
        EXPECT_EQ (state.find ("inf"), std::string::npos) << state;

        // And so does the audio: an impulse comes out as the values say.
        plugin.dispatch (effMainsChanged, 0, 1);
        std::vector<float> left (16, 0.0f), right (16, 0.0f), outLeft (16, 99.0f), outRight (16, 99.0f);
        left[0] = right[0] = 1.0f;
        float* in[] { left.data(), right.data() };
        float* out[] { outLeft.data(), outRight.data() };
        plugin.process (in, out, 16);

        for (const auto* channel : { &outLeft, &outRight })
        {
            for (size_t i = 0; i < channel->size(); ++i)
            {
                ASSERT_TRUE (std::isfinite ((*channel)[i])) << "sample " << i;

                if (! row.changes)
                {
                    EXPECT_EQ ((*channel)[i], (float) (i < startResponse.size() ? startResponse[i] : 0.0)) << "sample " << i;
                }
            }
        }
    }
}
