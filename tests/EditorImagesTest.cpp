/*
 * Checks the editor's PNG files on disk against the image arrays built into the plug-in, and
 * checks the decoded images against the layout the editor relies on. readHeader reads the PNG
 * header fields straight from the file's bytes. The first test compares those fields and the raw
 * bytes with each built-in array, then decodes the array through EditorImages::fetch. The second
 * test cuts the digit strip into ten 20-by-33 cells, checks that the decimal point's ink sits low
 * in its cell, and checks that the switch's two halves differ.
 */
#include <EditorImages.h>

#include <gtest/gtest.h>

namespace
{
    // The defaults (zero size, -1 fields) stand for "no valid header", and every expectation below
    // rejects them.
    struct PngHeader
    {
        juce::uint32 width = 0, height = 0;
        int bitDepth = -1, colourType = -1, interlace = -1;
    };

    PngHeader readHeader (const juce::MemoryBlock& data)
    {
        PngHeader header;
        static const unsigned char signature[] { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };

        // 33 bytes is the least a PNG can hold up to the end of its first chunk: an 8-byte
        // signature, then 4 bytes of length, 4 of type, 13 of IHDR data and 4 of CRC. The type at
        // offset 12 must be IHDR.
        if (data.getSize() < 33 || memcmp (data.getData(), signature, 8) != 0 || memcmp (data.begin() + 12, "IHDR", 4) != 0)
            return header;

        auto* bytes = static_cast<const juce::uint8*> (data.getData());
        // Width and height are big-endian 32-bit values at offsets 16 and 20. Bit depth, colour
        // type and interlace are single bytes at 24, 25 and 28.
        header.width = juce::ByteOrder::bigEndianInt (bytes + 16);
        header.height = juce::ByteOrder::bigEndianInt (bytes + 20);
        header.bitDepth = bytes[24];
        header.colourType = bytes[25];
        header.interlace = bytes[28];
        return header;
    }

    // PNG colour-type codes: 2 is truecolour without alpha, 6 is truecolour with alpha.
    constexpr int rgb = 2, rgba = 6;
}

TEST (EditorImages, FilesHaveTheirSizesAndColourTypesAndAreCompiledIn)
{
    const struct { const char* file; const char* data; int size; juce::uint32 w, h; int colourType; } rows[] {
        { "backgroundImage.png",   PrismoraImages::backgroundImage_png,   PrismoraImages::backgroundImage_pngSize,   800, 420, rgb },
        { "sliderThumbImage.png",  PrismoraImages::sliderThumbImage_png,  PrismoraImages::sliderThumbImage_pngSize,  140, 67,  rgba },
        { "enableButtonImage.png", PrismoraImages::enableButtonImage_png, PrismoraImages::enableButtonImage_pngSize, 54,  108, rgb },
        { "logoImage.png",         PrismoraImages::logoImage_png,         PrismoraImages::logoImage_pngSize,         253, 54,  rgba },
        { "digitStripImage.png",   PrismoraImages::digitStripImage_png,   PrismoraImages::digitStripImage_pngSize,   20,  330, rgba },
        { "decimalPointImage.png", PrismoraImages::decimalPointImage_png, PrismoraImages::decimalPointImage_pngSize, 11,  33,  rgba } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.file);
        juce::MemoryBlock file;
        ASSERT_TRUE (juce::File (PRISMORA_EDITOR_IMAGE_DIR).getChildFile (row.file).loadFileAsData (file));

        const auto header = readHeader (file);
        EXPECT_EQ (header.width, row.w);
        EXPECT_EQ (header.height, row.h);
        EXPECT_EQ (header.bitDepth, 8);
        EXPECT_EQ (header.colourType, row.colourType);
        EXPECT_EQ (header.interlace, 0);

        // The plug-in carries exactly these bytes.
        EXPECT_EQ (file, juce::MemoryBlock (row.data, (size_t) row.size));

        const auto decoded = EditorImages::fetch (row.data, row.size);
        EXPECT_EQ (decoded.getWidth(), (int) row.w);
        EXPECT_EQ (decoded.getHeight(), (int) row.h);
        // Only colour type 6 should decode with an alpha channel.
        EXPECT_EQ (decoded.hasAlphaChannel(), row.colourType == rgba);
    }
}

TEST (EditorImages, CellsHoldWhatTheReadoutsAndSwitchExpect)
{
    const auto strip = EditorImages::digitStripImage();
    // Digit d takes rows 33d to 33d+32; for example, digit 3 spans rows 99 to 131.
    auto cell = [&] (int d) { return strip.getClippedImage ({ 0, 33 * d, 20, 33 }); };
    // Compares only over a's size; every caller passes two images of the same size.
    auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    // Ten different digits, each with some fully opaque pixels.
    for (int d = 0; d < 10; ++d)
    {
        SCOPED_TRACE (d);
        bool opaque = false;

        for (int y = 0; y < 33 && ! opaque; ++y)
            for (int x = 0; x < 20 && ! opaque; ++x)
                opaque = cell (d).getPixelAt (x, y).getAlpha() == 255;

        EXPECT_TRUE (opaque);

        // Each pair is compared once, which makes 45 comparisons for ten digits.
        for (int e = d + 1; e < 10; ++e)
            EXPECT_FALSE (same (cell (d), cell (e))) << "digits " << d << " and " << e;
    }

    // The decimal point sits at the bottom of its cell.
    const auto point = EditorImages::decimalPointImage();
    // These start values are replaced by the first ink row found. With no ink at all, lowestInk
    // stays -1 and the second expectation fails.
    int lowestInk = -1, highestInk = 33;

    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 11; ++x)
            if (point.getPixelAt (x, y).getAlpha() > 0)
            {
                lowestInk = juce::jmax (lowestInk, y);
                highestInk = juce::jmin (highestInk, y);
            }

    // The topmost ink row must be at row 20 or lower, and the bottommost at row 26 or lower.
    EXPECT_GE (highestInk, 20);
    EXPECT_GE (lowestInk, 26);

    // The switch's two states differ.
    const auto toggle = EditorImages::enableButtonImage();
    // Compares the top 54 rows (off) with the bottom 54 (on).
    EXPECT_FALSE (same (toggle.getClippedImage ({ 0, 0, 54, 54 }), toggle.getClippedImage ({ 0, 54, 54, 54 })));
}
