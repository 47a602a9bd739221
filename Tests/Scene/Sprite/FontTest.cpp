#include "../SceneFixture.h"

#include "Engine/Base/Pool.h"
#include "Engine/Data/LocalText.h"
#include "Scene/Sprite/Font.h"
#include "Support/Png.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using test::SceneTest;

// Pixels of a glyph image: opaque white where lit, clear elsewhere.
std::vector<uint8_t> Image(int width, int height, int litLeft, int litRight)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = litLeft; x < litRight; ++x)
            std::fill_n(&rgba[(static_cast<size_t>(y) * width + x) * 4], 4, 255);
    return rgba;
}

// Fonts without a device: the placeholder and the size rules.
class FontRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        App_InitGlobals();
        Font_Init(640, 480);
    }
    void TearDown() override
    {
        Font_Shutdown();
        App_InitGlobals();
    }
};

TEST_F(FontRules, ThePlaceholderMeasuresTenACharacterAndIsShared)
{
    Font* font = Font_LoadFile(nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->flags, kFontPlaceholder);
    EXPECT_FLOAT_EQ(Font_GetHeight(font), 10.0f);
    EXPECT_FLOAT_EQ(Font_GetTextWidth(font, "abcd"), 40.0f);
    Font_SetCharSpacing(font, 5.0f); // ignored
    EXPECT_FLOAT_EQ(Font_GetTextWidth(font, "abcd"), 40.0f);
    Font_PrintAt(font, 10, 10, "drawn nowhere", 1);
    Font_PrintfInBox(font, 0, 0, 100, 100, kFontLeft, "%s", "nor here");

    Font* again = Font_LoadFile(nullptr);
    EXPECT_EQ(again, font);
    EXPECT_EQ(Pool_GetCount(Font_GetPool()), 1);
    Font_Destroy(&again);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(Pool_GetCount(Font_GetPool()), 1);
    Font_Destroy(&font);
    EXPECT_EQ(Pool_GetCount(Font_GetPool()), 0);
    EXPECT_EQ(Font_LoadFile("Fonts\\Missing.met"), nullptr);
    EXPECT_EQ(Pool_GetCount(Font_GetPool()), 0);
}

TEST_F(FontRules, ABlankPathLoadsNothing)
{
    // Only the null path asks for the placeholder.
    Font* placeholder = Font_LoadFile(nullptr);
    ASSERT_NE(placeholder, nullptr);
    for (const char* path : {"", " ", "\t"})
    {
        EXPECT_EQ(Font_LoadFile(path), nullptr) << "\"" << path << "\"";
        EXPECT_EQ(Font_Load(path), nullptr) << "\"" << path << "\"";
    }
    Font_Destroy(&placeholder); // its only reference
    EXPECT_EQ(Pool_GetCount(Font_GetPool()), 0);
}

TEST_F(FontRules, SizesFollowTheScreenWidthOnce)
{
    struct Case
    {
        uint32_t startWidth;
        int width;
        float size;
        float expected;
    };
    const Case cases[] = {
        {800, 800, 1.0f, 1.25f}, {1024, 800, 1.0f, 2.0f}, {640, 640, 0.5f, 0.5f},
        {1024, 640, 1.0f, 1.0f}, {640, 1280, 1.0f, 2.0f}, {1024, 1024, 0.5f, 0.8f},
    };
    for (const Case& c : cases)
    {
        Font_Init(c.startWidth, 480);
        App_SetScreenSize(c.width, 480);
        Font* font = Font_LoadFile(nullptr);
        Font_SetSize(font, c.size);
        EXPECT_FLOAT_EQ(font->size, c.expected) << c.startWidth << " then " << c.width;
        // The screen scale is inside the size and counts once in the height.
        EXPECT_FLOAT_EQ(Font_GetHeight(font), 10.0f * c.expected);
        Font_Destroy(&font);
    }
    Font* font = Font_LoadFile(nullptr);
    Font_SetAlpha(font, 0.999f);
    EXPECT_EQ(font->colour[3], 254);
    Font_SetColour(font, 1, 2, 3, 4);
    EXPECT_EQ(font->colour[2], 3);
    Font_Destroy(&font);
}

TEST_F(FontRules, LanguageCopiesSitInAFolderOfTheLanguageName)
{
    LocalText_Init();
    char path[kFontNameSize];
    ASSERT_TRUE(Font_MakeLanguagePath("Language\\Fonts\\Primary\\PrimaryFont.met", path, sizeof path, 2));
    EXPECT_STREQ(path, "Language\\Fonts\\Primary\\German\\PrimaryFont.met");
    ASSERT_TRUE(Font_MakeLanguagePath("Plain.met", path, sizeof path, 3));
    EXPECT_STREQ(path, "French\\Plain.met");
    char small[12];
    EXPECT_FALSE(Font_MakeLanguagePath("Language\\Fonts\\A.met", small, sizeof small, 2));
    EXPECT_STREQ(small, "");
    LocalText_Shutdown();
}

// A started engine on a 640 by 480 window, so one virtual unit is one pixel,
// and a working folder with small fonts of each variant.
class FontDraw : public SceneTest
{
protected:
    FontDraw()
    {
        width_ = 640;
        height_ = 480;
        // "A" is 4 wide and lit, " " and "-" are 2 wide and clear, "B" is 6 wide and lit.
        std::filesystem::create_directories(dir / "DATA/Fonts");
        std::vector<uint8_t> rgba = Image(16, 8, 0, 4);
        for (int y = 0; y < 8; ++y)
            for (int x = 8; x < 14; ++x)
                std::fill_n(&rgba[(static_cast<size_t>(y) * 16 + x) * 4], 4, 255);
        test::WritePng(dir / "DATA/Fonts/Small.png", 16, 8, rgba);
        test::WriteFile(dir / "DATA/Fonts/Small.met",
                        "METRICS1\nSmall.png\n6\n65 0 0 4 8\n32 4 0 6 8\n45 6 0 8 8\n66 8 0 14 8\n");

        // A grid of two cells 10 and 6 wide inside their markers, 12 high inside.
        std::vector<uint8_t> grid(static_cast<size_t>(32) * 20 * 4, 255);
        auto mark = [&](int x, int y) {
            uint8_t* p = &grid[(static_cast<size_t>(y) * 32 + x) * 4];
            p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
        };
        for (int x : {0, 14, 24, 25})
            mark(x, 0);
        mark(0, 16);
        test::WritePng(dir / "DATA/Fonts/Grid.png", 32, 20, grid);
        test::WriteFile(dir / "DATA/Fonts/Grid.met", "METRICS2\nGrid.png\n10\nXY\n");

        test::WriteFile(dir / "DATA/Fonts/Outline.met",
                        "METRICS3\nsquare\n'O'\nbegin\nmoveto 0 0\nlineto 0 1\nlineto 0.75 1\nlineto 0.75 0\n"
                        "closepath\nend\n");

        const std::filesystem::path generated =
            std::filesystem::path(KILN_GAME_DIR) / "DATA/Language/Fonts/Primary";
        std::filesystem::create_directories(dir / "DATA/Language/Fonts/Primary");
        for (const char* file : {"PrimaryFont.met", "PrimaryFont.png", "mPrimaryFont.png"})
            std::filesystem::copy_file(generated / file, dir / ("DATA/Language/Fonts/Primary/" + std::string(file)));
    }

    void SetUp() override
    {
        SceneTest::SetUp();
        small = Font_LoadFile("Fonts\\Small.met");
        ASSERT_NE(small, nullptr);
    }

    void TearDown() override
    {
        Font_Destroy(&small);
        SceneTest::TearDown();
    }

    // One frame of 2D drawing on the main camera over black.
    template <typename Fn>
    void Draw(Fn fn)
    {
        Camera_MainUpdate(1);
        const RwRGBA black{0, 0, 0, 255};
        RwCameraClear(Camera_GetMainCamera(), &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        fn();
        Camera_MainUpdate(0);
        frame = Frame();
    }

    bool Lit(int x, int y) const { return frame[static_cast<size_t>(y) * width_ + x].red > 128; }

    // Lit pixels in the rectangle [x0, x1) by [y0, y1).
    int CountLit(int x0, int y0, int x1, int y1) const
    {
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                lit += Lit(x, y) ? 1 : 0;
        return lit;
    }

    // The rows whose pixels are lit, as bands [first, last].
    std::vector<std::pair<int, int>> LitBands() const
    {
        std::vector<std::pair<int, int>> bands;
        for (int y = 0; y < height_; ++y)
            if (CountLit(0, y, width_, y + 1) > 0)
            {
                if (!bands.empty() && bands.back().second == y - 1)
                    bands.back().second = y;
                else
                    bands.emplace_back(y, y);
            }
        return bands;
    }

    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};
    Font* small = nullptr;
    std::vector<RwRGBA> frame;
};

TEST_F(FontDraw, MetricsOfEachVariant)
{
    EXPECT_FLOAT_EQ(Font_GetHeight(small), 8.0f);
    EXPECT_FLOAT_EQ(Font_GetTextWidth(small, "AB"), 10.0f);
    EXPECT_FLOAT_EQ(Font_GetTextWidth(small, "A A-"), 12.0f);
    EXPECT_FLOAT_EQ(Font_GetTextWidth(small, "A?"), 4.0f); // no glyph, no width
    Font_SetSize(small, 2.0f);
    EXPECT_FLOAT_EQ(Font_GetHeight(small), 16.0f);
    EXPECT_FLOAT_EQ(Font_GetTextWidth(small, "AB"), 20.0f);
    Font_SetCharSpacing(small, 1.0f);
    EXPECT_FLOAT_EQ(Font_GetTextWidth(small, "AB"), 24.0f);

    Font* grid = Font_LoadFile("Fonts\\Grid.met");
    ASSERT_NE(grid, nullptr);
    EXPECT_FLOAT_EQ(Font_GetHeight(grid), 14.0f); // the row of 16 less 2
    EXPECT_FLOAT_EQ(Font_GetTextWidth(grid, "XY"), (10.0f + 6.0f) * 14.0f / 14.0f);
    Font* outline = Font_LoadFile("Fonts\\Outline.met");
    ASSERT_NE(outline, nullptr);
    EXPECT_FLOAT_EQ(Font_GetHeight(outline), 1.0f);
    Font_SetSize(outline, 40.0f);
    EXPECT_FLOAT_EQ(Font_GetTextWidth(outline, "OO"), 60.0f);

    // An outline glyph is filled: a 30 by 40 block.
    Draw([&] { Font_PrintAt(outline, 100, 100, "O", 0); });
    EXPECT_GT(CountLit(100, 100, 130, 140), 30 * 40 * 9 / 10);
    EXPECT_EQ(CountLit(0, 0, 640, 480), CountLit(99, 99, 131, 141));
    Font_Destroy(&grid);
    Font_Destroy(&outline);

    // Loading twice shares the font; the second destroy frees it.
    Font* again = Font_LoadFile("Fonts\\Small.met");
    EXPECT_EQ(again, small);
    Font_Destroy(&again);
    EXPECT_EQ(Font_GetTextWidth(small, "A"), 10.0f);
}

TEST_F(FontDraw, FontsThatDoNotFitTheirImagesFailToLoad)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Wide", "METRICS1\nSmall.png\n6\n65 0 0 17 8\n"},  // past the image's right edge
        {"Tall", "METRICS1\nSmall.png\n6\n65 0 0 4 9\n"},   // below its bottom
        {"NoImage", "METRICS1\nNone.png\n6\n65 0 0 4 8\n"},
        {"NoPage", "METRICS2\nNone.png\n6\nAB\n"},
        {"Cut", "METRICS1\nSmall.png\n"},
    };
    for (const auto& c : cases)
    {
        test::WriteFile(dir / ("DATA/Fonts/" + std::string(c.first) + ".met"), c.second);
        EXPECT_EQ(Font_LoadFile(("Fonts\\" + std::string(c.first) + ".met").c_str()), nullptr) << c.first;
    }
    EXPECT_EQ(Pool_GetCount(Font_GetPool()), 1); // only the small font
}

TEST_F(FontDraw, ALanguageCopyIsLoadedFirstAndThePlainPathAfter)
{
    // The German copy's "A" is 2 wide.
    test::WriteFile(dir / "DATA/Fonts/German/Small.met", "METRICS1\n..\\Small.png\n6\n65 0 0 2 8\n");
    System_SetLanguage(2);
    Font* german = Font_Load("Fonts\\Small.met");
    Font* plain = Font_Load("Fonts\\Grid.met"); // no German copy
    System_SetLanguage(0);
    ASSERT_NE(german, nullptr);
    EXPECT_NE(german, small);
    EXPECT_FLOAT_EQ(Font_GetTextWidth(german, "A"), 2.0f);
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->name, "Fonts\\Grid.met");
    EXPECT_EQ(Font_Load("Fonts\\Small.met"), small); // language 0 takes the plain path
    Font* again = small;
    Font_Destroy(&again);
    Font_Destroy(&german);
    Font_Destroy(&plain);
}

TEST_F(FontDraw, TextIsDrawnOnlyInsideACameraUpdateAtItsPlace)
{
    Font_PrintAt(small, 10, 10, "A", 0); // no update open: nothing, and no harm
    Draw([&] { Font_PrintAt(small, -100, -20, "AB", 1); });
    // Relative to the right and bottom edges: at (540, 460), 10 wide and 8 high.
    EXPECT_EQ(CountLit(540, 460, 544, 468), 32);
    EXPECT_EQ(CountLit(0, 0, 640, 480), 80);

    Font_SetColour(small, 255, 0, 0, 255);
    Draw([&] { Font_PrintfCentred(small, 100, "%s", "AA"); });
    EXPECT_EQ(CountLit(316, 100, 324, 108), 64);
    EXPECT_EQ(frame[static_cast<size_t>(104) * 640 + 318].green, 0);
}

TEST_F(FontDraw, WrappingFillsLinesGreedily)
{
    struct Case
    {
        const char* text;
        float width;
        float maxHeight;
        std::vector<int> lineWidths; // lit pixels in a row of each line
    };
    const Case cases[] = {
        {"AA AA AA", 20.0f, 0.0f, {16, 8}},      // "AA AA" fits in 20, then "AA"
        {"AAAAAA BB", 10.0f, 0.0f, {24, 12}},    // an over-wide word stands alone
        {"AA-AA", 12.0f, 0.0f, {8, 8}},          // after the hyphen
        {"AA\\nAA AA", 100.0f, 0.0f, {8, 16}}, // a forced break
        {"AA AA AA", 10.0f, 4.0f, {8}},          // only the first line fits the height
        {"AA AA AA", 10.0f, 8.0f, {8, 8}},
    };
    for (const Case& c : cases)
    {
        Draw([&] { Font_PrintWrapped(small, 20, 40, c.width, c.maxHeight, 0, c.text); });
        const std::vector<std::pair<int, int>> bands = LitBands();
        ASSERT_EQ(bands.size(), 1u) << c.text; // lines stack without a gap
        EXPECT_EQ(bands[0].first, 40) << c.text;
        EXPECT_EQ(bands[0].second, 40 + 8 * static_cast<int>(c.lineWidths.size()) - 1) << c.text;
        for (size_t n = 0; n < c.lineWidths.size(); ++n)
        {
            const int y = 40 + 8 * static_cast<int>(n) + 4;
            EXPECT_EQ(CountLit(0, y, 640, y + 1), c.lineWidths[n]) << c.text << " line " << n;
        }
    }

    // Line spacing spreads the lines; centring puts each in the middle of the width.
    Font_SetLineSpacing(small, 2.0f);
    Draw([&] { Font_PrintfWrapped(small, 20, 40, 20, 0, 1, "%s %s", "AA", "AAAA"); });
    EXPECT_EQ(CountLit(26, 40, 34, 48), 64);  // "AA" centred in 20
    EXPECT_EQ(CountLit(22, 56, 38, 64), 128); // the second line 16 lower
}

TEST_F(FontDraw, FormattedTextIsBoundedAndNeverAFormat)
{
    const std::string longText(3000, 'A');
    Draw([&] {
        Font_Printf(small, 0, 0, "%s", longText.c_str());
        Font_PrintfWrapped(small, 0, 100, 600, 0, 0, "%s", longText.c_str());
        Font_PrintWrapped(small, 0, 200, 600, 0, 0, "A%sA%n%x");
    });
    EXPECT_GT(CountLit(0, 0, 640, 8), 0);
    EXPECT_EQ(CountLit(0, 200, 640, 208), 2 * 4 * 8); // the percent signs have no glyph
}

TEST_F(FontDraw, BoxesFlowTheTextJustified)
{
    Draw([&] { Font_PrintfInBox(small, 100, 50, 20, 40, kFontRight, "%s", "AA AA AA"); });
    // Right-justified lines "AA AA" (18 wide) and "AA" (8) in a box 20 wide, from its top down.
    EXPECT_EQ(CountLit(102, 50, 120, 58), 128);
    EXPECT_EQ(CountLit(112, 58, 120, 66), 64);
    EXPECT_EQ(CountLit(0, 0, 640, 480), 192);
    Draw([&] { Font_PrintfRightInBox(small, 100, 50, 20, 4, 0, "%s", "AA AA AA"); });
    EXPECT_EQ(CountLit(0, 0, 640, 480), 0); // no line fits a box 4 high
}

TEST_F(FontDraw, AGeneratedFontDrawsALineOfText)
{
    Font* font = Font_Load("Language\\Fonts\\Primary\\PrimaryFont.met");
    ASSERT_NE(font, nullptr);
    const float height = Font_GetHeight(font);
    const float width = Font_GetTextWidth(font, "Kiln 1-2-3");
    EXPECT_GT(height, 20.0f);
    EXPECT_GT(width, 100.0f);
    Draw([&] { Font_PrintAt(font, 50, 60, "Kiln 1-2-3", 0); });
    const int inside = CountLit(50, 60, 50 + static_cast<int>(width) + 1, 60 + static_cast<int>(height) + 1);
    EXPECT_GT(inside, 300);
    EXPECT_EQ(CountLit(0, 0, 640, 480), inside);
    // The "K" sits at the left: its stem is lit a few pixels in.
    EXPECT_GT(CountLit(50, 60, 58, 60 + static_cast<int>(height)), 20);
    Font_Destroy(&font);
}
} // namespace

TEST_F(FontDraw, TheRecordListsAFramesStringsInOrderWhereTheyWereDrawn)
{
    auto prints = [] {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < Font_GetPrintCount(); ++i)
        {
            const FontPrint* p = Font_GetPrint(i);
            char line[1200];
            std::snprintf(line, sizeof line, "%s@%g,%g,%gx%g", p->text, p->x, p->y, p->width, p->height);
            out.push_back(line);
        }
        return out;
    };
    // Off: nothing is kept.
    Draw([&] { Font_PrintAt(small, 10, 10, "A", 0); });
    EXPECT_EQ(Font_GetPrintCount(), 0u);

    Font_RecordPrints(1);
    Font_PrintAt(small, 10, 10, "A", 0); // no update open: not drawn, not kept
    Font_NewFrame();
    Draw([&] {
        Font_PrintAt(small, -100, -20, "AB", 1);
        Font_PrintfCentred(small, 100, "%s", "AA");
        Font_PrintWrapped(small, 20, 40, 10, 0, 0, "AA BB");
        Font_PrintfInBox(small, 100, 50, 20, 40, kFontRight, "%s", "AA AA");
    });
    EXPECT_EQ(prints(), (std::vector<std::string>{"AB@540,460,10x8", "AA@316,100,8x8", "AA@20,40,8x8",
                                                  "BB@20,48,12x8", "AA AA@100,50,20x40"}));
    EXPECT_EQ(Font_GetPrint(5), nullptr);

    // The next frame starts empty.
    Font_NewFrame();
    EXPECT_EQ(Font_GetPrintCount(), 0u);
    Draw([&] { Font_PrintAt(small, 1, 2, "B", 0); });
    EXPECT_EQ(prints(), (std::vector<std::string>{"B@1,2,6x8"}));

    Font_RecordPrints(0);
    EXPECT_EQ(Font_GetPrintCount(), 0u);
    Draw([&] { Font_PrintAt(small, 1, 2, "B", 0); });
    EXPECT_EQ(Font_GetPrintCount(), 0u);
}
