/*
 * Checks pixel by pixel that the editor draws its images where expected: the decoded image sizes,
 * the digit cells of the three gain read-outs, the slider cap's height for each value, the
 * switch's two halves and the notice mark. Pictures come either from a full snapshot with
 * children, or from paintOnly, which runs only the editor's paint into a cleared image so the
 * sliders and buttons cannot hide the read-outs. glyphAt and sameAsBackground compare such a
 * picture with the source images and return gtest results that name the first pixel that differs.
 * Each case also saves a snapshot as an artefact.
 */
#include "EditorTestSupport.h"

#include <EditorImages.h>

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
    juce::Image snapshot (juce::Component& c)
    {
        // Scale 1 keeps snapshot pixels aligned with the source images' coordinates.
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    // The editor's own surface, without the controls in front of it.
    juce::Image paintOnly (juce::Component& c)
    {
        // The image starts fully transparent, so any pixel paint does not touch stays clear.
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paint (g);
        return image;
    }

    // Where a glyph pixel is fully opaque the snapshot must show it, and
    // where it is fully clear the background must show through.
    ::testing::AssertionResult glyphAt (const juce::Image& shot, const juce::Image& background,
                                        const juce::Image& glyph, juce::Rectangle<int> source, juce::Point<int> at)
    {
        // Counts the fully opaque glyph pixels actually compared; pixels with partial alpha are
        // not compared.
        int checkedOpaque = 0;

        for (int y = 0; y < source.getHeight(); ++y)
            for (int x = 0; x < source.getWidth(); ++x)
            {
                const auto g = glyph.getPixelAt (source.getX() + x, source.getY() + y);
                const auto s = shot.getPixelAt (at.x + x, at.y + y);

                if (g.getAlpha() == 255 && s.getARGB() != g.getARGB())
                    return ::testing::AssertionFailure() << "glyph pixel (" << x << ", " << y << ") at " << at.x << " differs";

                if (g.getAlpha() == 0 && s.getARGB() != background.getPixelAt (at.x + x, at.y + y).getARGB())
                    return ::testing::AssertionFailure() << "clear pixel (" << x << ", " << y << ") at " << at.x << " differs";

                checkedOpaque += g.getAlpha() == 255 ? 1 : 0;
            }

        // A glyph with no opaque pixel would otherwise pass without checking anything.
        if (checkedOpaque == 0)
            return ::testing::AssertionFailure() << "glyph has no opaque pixel to compare";

        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult sameAsBackground (const juce::Image& shot, const juce::Image& background, juce::Rectangle<int> area)
    {
        // getBottom and getRight are exclusive, so exactly the area's pixels are checked.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (shot.getPixelAt (x, y).getARGB() != background.getPixelAt (x, y).getARGB())
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is not the background";

        return ::testing::AssertionSuccess();
    }
}

TEST (EditorRendering, ImagesDecodeWithTheirSizes)
{
    const struct { juce::Image image; int w, h; } rows[] {
        { EditorImages::backgroundImage(),   800, 420 },
        { EditorImages::sliderThumbImage(),  140, 67 },
        { EditorImages::enableButtonImage(), 54, 108 },
        { EditorImages::logoImage(),         253, 54 },
        { EditorImages::digitStripImage(),   20, 330 },
        { EditorImages::decimalPointImage(), 11, 33 } };

    for (const auto& row : rows)
    {
        EXPECT_EQ (row.image.getWidth(), row.w);
        EXPECT_EQ (row.image.getHeight(), row.h);
    }

    // One decoded copy, shared by every fetch.
    EXPECT_EQ (EditorImages::digitStripImage().getPixelData(), EditorImages::digitStripImage().getPixelData());
}

TEST (EditorRendering, ReadoutsDrawTheDigitCells)
{
    EditorHarness h;
    h.openEditor();

    const auto background = EditorImages::backgroundImage();
    const auto strip = EditorImages::digitStripImage();
    const auto point = EditorImages::decimalPointImage();
    // The left edge of each read-out. Each read-out is five cells wide: four 20-pixel digit cells
    // and one 11-pixel point, 91 pixels in all.
    const int readoutX[] { 163, 353, 543 };
    juce::AudioParameterFloat* gains[] { h.processor->phaseParam1, h.processor->phaseParam2, h.processor->phaseParam3 };

    // firstCell is how many leading 20-pixel cells stay empty because the text is right-aligned.
    const struct { float gain; const char* text; int firstCell; } rows[] {
        { 0.0f,   "0.0",   2 },
        { 0.05f,  "5.0",   2 },
        { 0.123f, "12.3",  1 },
        { 1.0f,   "100.0", 0 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);

        for (auto* gain : gains)
            gain->setValueNotifyingHost (row.gain);

        // The tick that moves the sliders sets the read-outs too.
        ASSERT_TRUE (pumpUntil ([&] { return std::abs (h.slider (3).getValue() - (double) row.gain) < 1e-6; }, 2000));
        // paintOnly, because the sliders drawn in front would spoil the pixel comparison.
        const auto shot = paintOnly (*h.editor);
        saveArtefact (snapshot (*h.editor), juce::String ("editor-gain-") + row.text);

        for (int r = 0; r < 3; ++r)
        {
            const int X = readoutX[r];
            // For "12.3", x starts at X+20. The '1' takes 20 pixels, the '2' another 20, the '.'
            // 11 and the '3' 20, ending at X+91.
            int x = X + 20 * row.firstCell;

            // The cells before the text stay background.
            EXPECT_TRUE (sameAsBackground (shot, background, { X, 339, x - X, 33 }));

            for (const char* c = row.text; *c != 0; ++c)
            {
                if (*c == '.')
                {
                    // The point has its own image, drawn at its full 11-by-33 size.
                    EXPECT_TRUE (glyphAt (shot, background, point, point.getBounds(), { x, 339 }));
                    x += 11;
                }
                else
                {
                    // Digit c is taken from strip row 33 times its value.
                    EXPECT_TRUE (glyphAt (shot, background, strip, { 0, 33 * (*c - '0'), 20, 33 }, { x, 339 }));
                    x += 20;
                }
            }

            // Every one-decimal text ends at X + 91.
            EXPECT_EQ (x, X + 91);
        }

        // Nothing above or below the read-out row is drawn over the background.
        EXPECT_TRUE (sameAsBackground (shot, background, { 0, 0, 800, 339 }));
        // Rows 372 to 419 lie below the 33-pixel read-out row that starts at row 339.
        EXPECT_TRUE (sameAsBackground (shot, background, { 0, 372, 800, 48 }));
    }
}

TEST (EditorRendering, ThumbTopRowFollowsTheValue)
{
    EditorHarness h;
    h.openEditor();
    const auto thumb = EditorImages::sliderThumbImage();
    auto& s = h.slider (2);

    // Expected top row of the cap for each value; at 1.0 the cap starts 2 pixels above the slider,
    // so its first two rows are cut off.
    const struct { double value; int top; } rows[] {
        { 1.0, -2 }, { 0.75, 44 }, { 0.5, 92 }, { 0.25, 139 }, { 0.0, 186 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.value);
        s.setValue (row.value, juce::dontSendNotification);
        const auto shot = snapshot (s);
        saveArtefact (shot, "slider-" + juce::String (row.value, 2));

        // The slider's picture is the cap, shifted to its top row, on clear ground.
        int mismatches = 0;

        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
            {
                const int ty = y - row.top;
                // Outside the cap's rows the slider must be fully clear.
                const int expected = (ty >= 0 && ty < thumb.getHeight()) ? thumb.getPixelAt (x, ty).getAlpha() : 0;
                // Only alpha is compared, and a difference of 1 is tolerated.
                mismatches += std::abs ((int) shot.getPixelAt (x, y).getAlpha() - expected) > 1 ? 1 : 0;
            }

        EXPECT_EQ (mismatches, 0);
    }
}

TEST (EditorRendering, SwitchHalvesAndNoticeMark)
{
    EditorHarness h;
    h.openEditor();
    const auto image = EditorImages::enableButtonImage();
    auto& toggle = h.enableButton();

    for (bool on : { false, true })
    {
        SCOPED_TRACE (on);
        toggle.setToggleState (on, juce::dontSendNotification);
        const auto shot = snapshot (toggle);
        saveArtefact (shot, on ? "switch-on" : "switch-off");
        // The switch shows one 54-by-54 half of the 54-by-108 image.
        ASSERT_EQ (shot.getBounds(), (juce::Rectangle<int> { 0, 0, 54, 54 }));

        int mismatches = 0;

        // Off must show the top half exactly; on must show the bottom half, rows 54 to 107.
        for (int y = 0; y < 54; ++y)
            for (int x = 0; x < 54; ++x)
                mismatches += shot.getPixelAt (x, y).getARGB() != image.getPixelAt (x, y + (on ? 54 : 0)).getARGB() ? 1 : 0;

        EXPECT_EQ (mismatches, 0);
    }

    auto& notice = h.noticeButton();
    notice.setVisible (true);

    // Hovered or pressed, the mark looks the same.
    for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
    {
        // Sets the button's state directly, without any mouse event.
        notice.setState (state);
        const auto shot = snapshot (notice);
        saveArtefact (shot, "notice-" + juce::String ((int) state));

        // Red and white sample points inside the mark, and two corners that must stay transparent.
        const struct { int x, y; juce::Colour colour; } probes[] {
            { 4, 12, juce::Colours::red }, { 19, 12, juce::Colours::red }, { 12, 2, juce::Colours::red },
            { 12, 22, juce::Colours::red }, { 8, 16, juce::Colours::red },
            { 11, 5, juce::Colours::white }, { 12, 12, juce::Colours::white }, { 11, 19, juce::Colours::white },
            { 0, 0, juce::Colours::transparentBlack }, { 23, 23, juce::Colours::transparentBlack } };

        for (const auto& p : probes)
            EXPECT_EQ (shot.getPixelAt (p.x, p.y).getARGB(), p.colour.getARGB()) << p.x << ", " << p.y;
    }

    // Lays the editor out again with the notice showing, before the whole editor is saved.
    h.editor->resized();
    saveArtefact (snapshot (*h.editor), "editor-with-notice");
}
