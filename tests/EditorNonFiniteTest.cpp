// A gain that is not a finite number, however it reached the parameter: the
// editor's timer leaves the slider and the read-out as they were (a slider
// handed NaN never finds it equal to itself and posts changes forever), and
// goes on following the parameter once it is a number again.

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace editortest;

namespace
{
    bool sameEditorPixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    juce::Image editorPicture (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }
}

TEST (EditorNonFinite, GainThatIsNotANumberLeavesSliderAndReadout)
{
    EditorHarness h;
    h.openEditor();

    h.processor->phaseParam2->setValueNotifyingHost (0.25f);
    ASSERT_TRUE (pumpUntil ([&] { return h.slider (2).getValue() == 0.25; }, 2000));
    pump (120);
    const auto before = editorPicture (*h.editor);

    for (const auto value : { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN() })
    {
        // Past every guard in front of the parameter, straight into it, as
        // a format layer hands it a host's value.
        static_cast<juce::AudioProcessorParameter&> (*h.processor->phaseParam2).setValue (value);
        if (! std::isnan (h.processor->phaseParam2->get()))
            GTEST_SKIP() << "the parameter itself refuses NaN: nothing reaches the editor";

        pump (200);   // a few ticks; with NaN in a slider this never returns
        EXPECT_EQ (h.slider (2).getValue(), 0.25);
        EXPECT_TRUE (sameEditorPixels (editorPicture (*h.editor), before)) << "the read-out changed";
    }

    // A number again: followed as before.
    h.processor->phaseParam2->setValueNotifyingHost (0.5f);
    EXPECT_TRUE (pumpUntil ([&] { return h.slider (2).getValue() == 0.5; }, 2000));
}
