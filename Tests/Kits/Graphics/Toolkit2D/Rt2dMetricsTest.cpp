/*
 * Feeds short texts in three formats, named by their first line, to the font metrics reader and
 * checks the glyphs, pages and sizes that come back. Bitmap texts list rectangles, grid texts need
 * a callback that supplies the page's pixels, and outline texts hold drawing commands. Every test
 * goes through Read, and GridPage stands in for an image loader. The last test checks that bad
 * input is refused and leaves the result empty.
 */
#include "Kits/Graphics/Toolkit2D/Rt2dMetrics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using kit::FontMetrics;
using kit::MetricsImage;
using kit::MetricsPage;

// The length is passed along, so NUL bytes inside the text reach the reader. The default of no
// page reader is enough for texts that carry their glyphs themselves.
bool Read(const std::string& text, FontMetrics* out, kit::MetricsPageReader reader = nullptr, void* data = nullptr)
{
    return kit::ReadFontMetrics(text.data(), text.size(), reader, data, out);
}

TEST(FontMetrics, BitmapGlyphRectangles)
{
    FontMetrics m;
    // A glyph line holds the code, then left, top, right and bottom. Carriage returns and the
    // blank line between the glyphs must be accepted.
    ASSERT_TRUE(Read("METRICS1\r\nfont.png\r\n12\r\n65 0 0 10 16\r\n\r\n66 10 0 18 20\r\n", &m));
    EXPECT_EQ(m.variant, 1);
    ASSERT_EQ(m.pages.size(), 1u);
    EXPECT_EQ(m.pages[0].image, "font.png");
    EXPECT_EQ(m.pages[0].mask, "mfont.png"); // one name: "m" and the image's
    ASSERT_EQ(m.glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(m.height, 20.0f); // from the last glyph line
    // The baseline is a fraction of the height: 12 / 20 = 0.6.
    EXPECT_FLOAT_EQ(m.baseline, 0.6f);
    EXPECT_EQ(m.glyphs[1].code, 66u);
    EXPECT_FLOAT_EQ(m.glyphs[0].advance, 10.0f);
    EXPECT_FALSE(m.wide);

    // Reads into the same object, so the new result must replace the first one; a page left over
    // would still have mfont.png as its mask.
    ASSERT_TRUE(Read("METRICS1\nimage.bmp other.bmp\n3\n200 0 0 4 4\n", &m));
    EXPECT_EQ(m.pages[0].mask, "other.bmp");
    EXPECT_TRUE(m.wide); // a code of 128 or more
}

// A grid page: the separator colour at the top left; markers on each row's top
// line bound the cells, two side by side end the row.
bool GridPage(const MetricsPage& page, void*, MetricsImage* out)
{
    const int width = 32, height = 30;
    out->width = width;
    out->height = height;
    out->rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    // Turns the pixel red and opaque on the cleared page. For (10, 15) the offset is (15 * 32 +
    // 10) * 4 = 1960.
    auto mark = [&](int x, int y) {
        uint8_t* p = &out->rgba[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = 255;
        p[3] = 255;
    };
    const bool second = page.image == "two.png";
    // Both rows get markers at 0, 10, 22 and 23, which makes two cells a row: 0 to 10 and 10 to
    // 22. The pair at 22 and 23 ends the row.
    for (int row : {0, 15})
    {
        for (int x : {0, 10, 22, 23})
            mark(x, row);
        if (second && row == 15)
            return true;
    }
    // Gives the second row its lower edge. The page two.png returns before this, as its two
    // characters fit in the first row.
    mark(0, 29);
    return true;
}

TEST(FontMetrics, GridCellsTakeTheCharactersInTurn)
{
    FontMetrics m;
    // The first page has four cells, so A, B, C and the two-byte character fill it and xx is left
    // over. With Z and Y from the second page this makes six glyphs. The x after \xA9 is no hex
    // digit, so the escape ends there.
    ASSERT_TRUE(Read("METRICS2\none.png\n10\nAB\nC\xC3\xA9xx\ntwo.png mtwo.png\n8\nZY\n", &m, GridPage));
    EXPECT_EQ(m.variant, 2);
    ASSERT_EQ(m.pages.size(), 2u);
    EXPECT_EQ(m.pages[1].mask, "mtwo.png");
    EXPECT_EQ(m.pages[1].baseline, 8);
    ASSERT_EQ(m.glyphs.size(), 6u);
    EXPECT_EQ(m.glyphs[0].code, 'A');
    EXPECT_EQ(m.glyphs[2].code, 'C');
    EXPECT_EQ(m.glyphs[3].code, 0xE9u); // UTF-8
    EXPECT_TRUE(m.wide);
    EXPECT_EQ(m.glyphs[4].code, 'Z'); // the first page's unused characters end with their line
    EXPECT_EQ(m.glyphs[4].page, 1);
    // The cell between the markers at 10 and 22 on the row from 0 to 15, shrunk by 2.
    EXPECT_EQ(m.glyphs[1].left, 12);
    // The marker at 22 less 2. Top and bottom follow in the same way from the row: 0 + 2 = 2 and
    // 15 - 2 = 13.
    EXPECT_EQ(m.glyphs[1].right, 20);
    EXPECT_EQ(m.glyphs[1].top, 2);
    EXPECT_EQ(m.glyphs[1].bottom, 13);
    EXPECT_EQ(m.glyphs[3].top, 17);
    EXPECT_FLOAT_EQ(m.height, 13.0f); // the row height less 2
    EXPECT_FALSE(Read("METRICS2\none.png\n10\nAB\n", &m)); // no way to read the page
}

TEST(FontMetrics, OutlineGlyphsAdvanceToTheirLastPoint)
{
    FontMetrics m;
    // The second line is free text, and a glyph's character may stand in single or double quotes.
    ASSERT_TRUE(Read("METRICS3\nany words here\n'A'\nbegin\nmoveto 0 0\nlineto 0.25 1\nlineto 0.5 0\nclosepath\n"
                     "end\n\"B\"\nbegin\nmoveto 0 0\ncurveto 0 1 0.5 1 0.75 0.5\nclosepath\nend\n",
                     &m));
    EXPECT_EQ(m.variant, 3);
    EXPECT_FLOAT_EQ(m.height, 1.0f);
    ASSERT_EQ(m.glyphs.size(), 2u);
    EXPECT_EQ(m.glyphs[0].code, 'A');
    EXPECT_FLOAT_EQ(m.glyphs[0].advance, 0.5f);
    ASSERT_EQ(m.glyphs[0].contours.size(), 1u);
    // One point from moveto and two from lineto; closepath adds none.
    EXPECT_EQ(m.glyphs[0].contours[0].size(), 3u);
    EXPECT_FLOAT_EQ(m.glyphs[1].advance, 0.75f);
    // The starting point plus eight points along the curve, the last being the curve's own end at
    // (0.75, 0.5).
    EXPECT_EQ(m.glyphs[1].contours[0].size(), 9u); // the curve flattened
    EXPECT_FLOAT_EQ(m.glyphs[1].contours[0].back().y, 0.5f);
}

TEST(FontMetrics, TruncatedOversizedAndMalformedTextsAreRefused)
{
    const std::string longLine(2000, 'x');
    // Most entries are close to a valid text and break one rule, such as a right edge of 5 left of
    // 10, or top and bottom both at 5. The entry with an explicit length of 36 needs it, since a
    // plain literal would stop at the NUL.
    const std::string cases[] = {
        "",
        "METRICS9\n",
        "METRICS1\n",
        "METRICS1\nfont.png\n",
        "METRICS1\nfont.png\n12\n",
        "METRICS1\nfont.png\ntwelve\n65 0 0 1 1\n",
        "METRICS1\nfont.png\n12\n65 0 0 10\n",
        "METRICS1\nfont.png\n12\n65 0 0 10 16 3\n",
        "METRICS1\nfont.png\n12\n65 -1 0 10 16\n",
        "METRICS1\nfont.png\n12\n65 10 0 5 16\n",
        "METRICS1\nfont.png\n12\n65 0 5 10 5\n",
        "METRICS1\nfont.png\n12\n70000 0 0 10 16\n",
        "METRICS1\nfont.png\n12\n65 0 0 99999999999 16\n",
        "METRICS1\na b c\n12\n65 0 0 10 16\n",
        "METRICS1\n" + longLine + "\n12\n65 0 0 10 16\n",
        "METRICS1\nfont.png\n12\n65 0 0 10 16\n" + longLine + "\n",
        std::string("METRICS1\nfont.png\n12\n65 0 0 10 16\n\0", 36),
        "METRICS3\nfree\n'A'\nbegin\nmoveto 0 0\nlineto 1 1\n",
        "METRICS3\nfree\n'A'\nbegin\nlineto 1 1\nend\n",
        "METRICS3\nfree\n'A'\nbegin\nmoveto nan 0\nend\n",
        "METRICS3\nfree\n'A'\nbegin\nmoveto 0\nend\n",
        "METRICS3\nfree\n'A'\nstart\nend\n",
        "METRICS3\nfree\n",
        "METRICS3\nfree\nA\nbegin\nend\n",
        "METRICS3\nfree\n'\xFF'\nbegin\nend\n",
    };
    for (const std::string& text : cases)
    {
        FontMetrics m;
        EXPECT_FALSE(Read(text, &m)) << text.substr(0, 80);
        // Must hold even where a good glyph line comes before the bad one, as with the overlong
        // last line: nothing read so far may remain.
        EXPECT_EQ(m.variant, 0);
        EXPECT_TRUE(m.glyphs.empty());
    }

    std::string many = "METRICS1\nfont.png\n12\n";
    // The loop runs up to and including the limit, which makes one glyph too many.
    for (size_t i = 0; i <= kit::kMetricsMaxGlyphs; ++i)
        many += "65 0 0 1 1\n";
    FontMetrics m;
    EXPECT_FALSE(Read(many, &m));
    std::string huge = "METRICS1\nfont.png\n12\n65 0 0 1 1\n";
    // Pads with line ends to one byte over the limit. Blank lines are accepted elsewhere, so the
    // size alone causes the refusal.
    huge.resize(kit::kMetricsMaxBytes + 1, '\n');
    EXPECT_FALSE(Read(huge, &m));
}
} // namespace
