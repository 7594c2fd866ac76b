/*
 * Draws the editor's face: the stretched background and three numeric read-outs built from bitmap
 * glyphs. Each read-out is right-aligned in a five-cell field, with digits taken from a strip
 * image and the decimal point from its own image.
 */
#include "PrismoraAudioProcessorEditor.h"
#include "EditorImages.h"

#include <cstdio>
#include <cstring>

namespace
{
    constexpr int readoutTop = 339;
    constexpr int readoutCells = 5;
}

void PrismoraAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    const auto background = EditorImages::backgroundImage();
    g.drawImage (background, 0, 0, 800, 420, 0, 0, background.getWidth(), background.getHeight());

    // The read-outs sit 190 px apart, and each is 23 px right of its slider's left edge (140, 330,
    // 520).
    drawValueReadout (g, 163, readoutValue1);
    drawValueReadout (g, 353, readoutValue2);
    drawValueReadout (g, 543, readoutValue3);
}

void PrismoraAudioProcessorEditor::drawValueReadout (juce::Graphics& g, int x, double value)
{
    const int cellWidth = EditorImages::digitStripImage().getWidth();
    const int pointWidth = EditorImages::decimalPointImage().getWidth();

    // Five places, cut rather than overflowing: 100.0 fits whole, 1000.0
    // shows as "1000.". The zero-filled rest of the buffer ends the text.
    char text[10] = {};
    std::snprintf (text, readoutCells + 1, "%.1f", value);

    const int length = (int) std::strlen (text);
    // The point counts as a full cell here but advances only by its own width after it: "12.3"
    // starts one cell in, so '1' is at x+cw, '2' at x+2cw, '.' at x+3cw and '3' at
    // x+3cw+pointWidth.
    int position = x + (readoutCells - length) * cellWidth;

    for (int i = 0; i < length; ++i)
    {
        if (i > 0)
            position += (text[i - 1] == '.') ? pointWidth : cellWidth;

        drawReadoutCharacter (g, position, text[i]);
    }
}

void PrismoraAudioProcessorEditor::drawReadoutCharacter (juce::Graphics& g, int x, char c)
{
    if (c == '.')
    {
        const auto point = EditorImages::decimalPointImage();
        g.drawImage (point, x, readoutTop, point.getWidth(), point.getHeight(),
                     0, 0, point.getWidth(), point.getHeight());
        return;
    }

    const auto strip = EditorImages::digitStripImage();
    // The strip holds ten glyphs stacked top to bottom. With a 300 px strip each glyph is 30 px
    // high, so '7' is copied from source y 210.
    const int glyphHeight = strip.getHeight() / 10;
    // Anything but a digit (a minus sign, "inf", "nan") shows as 0.
    const int index = (c >= '0' && c <= '9') ? c - '0' : 0;

    g.drawImage (strip, x, readoutTop, strip.getWidth(), glyphHeight,
                 0, index * glyphHeight, strip.getWidth(), glyphHeight);
}
