// Elements drawn on the started engine: sprites in each blend mode, a
// coloured quad, and wrapped and right-aligned text.
#include "../Scene/SceneFixture.h"
#include "InterfaceFixture.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Pool.h"
#include "Interface/KiElement.h"
#include "Interface/KiPage.h"
#include "Scene/Sprite/Font.h"
#include "Scene/Sprite/Sprite.h"
#include "Support/Png.h"

namespace
{
// Area = 1 makes Offset the top-left corner, so Picture covers x 100 to 149 and y 100 to 139.
// Transition = Snap puts an element in its final place at once; with a timed transition the pixels
// would depend on the clock.
const char* const kPage = R"(
KiFrontEnd {
    Pages {
        Main {
            Elements {
                Quad {
                    Type = KiElement_Type_Visual
                    DefaultData {
                        Area = 1
                        Offset = 0,0
                        Size = 640,480
                        Visual = 200:50:255:128
                        Transition = Snap
                    }
                }
                Picture {
                    Type = KiElement_Type_Visual
                    DefaultData {
                        Area = 1
                        Offset = 100,100
                        Size = 50,40
                        Visual = Sprites\Red.png
                        Transition = Snap
                    }
                }
                Words {
                    Type = KiElement_Type_DynamicText
                    DefaultData {
                        Area = 1
                        Offset = 300,200
                        Size = 300,200
                        TextFont = Language\Fonts\Primary\PrimaryFont.met
                        TextHeight = 24
                        TextCallback = KiCallback_StaticText,one two three four five six seven eight nine ten
                        Colour = 255:255:255:255
                        Transition = Snap
                    }
                }
                Echo {
                    Type = KiElement_Type_DynamicText
                    Template = Words
                    StateData {
                        KiElement_State_Custom {
                            Visual = Sprites\Red.png
                        }
                    }
                }
            }
        }
    }
})";

class KiElementDrawTest : public test::SceneTest
{
protected:
    KiElementDrawTest()
    {
        width_ = 640;
        height_ = 480;
        std::filesystem::create_directories(dir_.Path() + "/DATA/Sprites");
        // Eight by eight pixels of four bytes each. Setting the first and last byte of each pixel
        // to 255 makes the image opaque red, which Lit and CountLit recognise by its red channel.
        std::vector<uint8_t> red(static_cast<size_t>(8) * 8 * 4, 0);
        for (size_t i = 0; i < red.size(); i += 4)
            red[i] = red[i + 3] = 255;
        test::WritePng(dir_.Path() + "/DATA/Sprites/Red.png", 8, 8, red);
        const std::filesystem::path fonts = std::filesystem::path(KILN_GAME_DIR) / "DATA/Language/Fonts/Primary";
        std::filesystem::create_directories(dir_.Path() + "/DATA/Language/Fonts/Primary");
        for (const char* file : {"PrimaryFont.met", "PrimaryFont.png", "mPrimaryFont.png"})
            std::filesystem::copy_file(fonts / file, dir_.Path() + "/DATA/Language/Fonts/Primary/" + file);
    }

    void SetUp() override
    {
        SceneTest::SetUp();
        KiInterface_Init();
        test::WriteInterfaceConfig("Configs\\Interface\\Draw.cfg", kPage);
        fe_ = KiFrontEnd_Create();
        ASSERT_EQ(KiFrontEnd_Load(fe_, "Configs\\Interface\\Draw.cfg"), 1);
        page_ = KiFrontEnd_FindPageByName(fe_, "Main");
        ASSERT_NE(page_, nullptr);
        fe_->clock = 1.0f;
    }

    void TearDown() override
    {
        KiFrontEnd_Destroy(&fe_);
        KiInterface_Shutdown();
        SceneTest::TearDown();
    }

    KiElement* Find(const char* name) const { return KiPage_FindElement(page_, Hash_String(name, 1, 1)); }

    // Clearing, updating and rendering all happen between the begin and end of the camera update.
    // The element is updated first so that it is drawn with its current state and text, and the
    // clear removes what an earlier Draw left.
    void Draw(KiElement* e, RwRGBA background)
    {
        Camera_MainUpdate(1);
        RwCameraClear(Camera_GetMainCamera(), &background, rwCAMERACLEARIMAGE);
        KiElement_Update(e);
        KiElement_Render(e);
        Camera_MainUpdate(0);
    }

    bool Lit(int x, int y) { return Pixel(x, y).red > 128; }

    // The right and bottom limits are exclusive, so neighbouring rectangles share no pixel. The
    // frame is fetched once for the whole count.
    int CountLit(int x0, int y0, int x1, int y1)
    {
        const std::vector<RwRGBA> frame = Frame();
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                lit += frame[size_t(y) * width_ + x].red > 128 ? 1 : 0;
        return lit;
    }

    // Must stay before cwd_, which is initialised from its path. Members are destroyed in reverse
    // order, so cwd_ ends while dir_ still exists.
    test::TempDir dir_;
    test::ScopedWorkingDir cwd_{dir_.Path()};
    KiFrontEnd* fe_ = nullptr;
    KiPage* page_ = nullptr;
};

TEST_F(KiElementDrawTest, AColouredQuadInEachBlendMode)
{
    KiElement* quad = Find("Quad");
    ASSERT_NE(quad, nullptr);
    // (200, 50, 255) at alpha 128 over grey 100.
    const struct
    {
        uint32_t mode;
        int r, g, b;
    } cases[] = {
        {0, 150, 75, 178},
        {1, 22, 80, 0},
        {2, 255, 150, 255},
    };
    // Mode 0 mixes by alpha: red is 200 * 128/255 + 100 * 127/255, about 150. Mode 1 darkens the
    // background by the colour and ignores alpha: 100 * (1 - 200/255) is about 22. Mode 2 adds
    // without alpha and stops at 255: 100 + 50 = 150 for green, while red and blue overflow to
    // 255.
    for (const auto& c : cases)
    {
        // The mode goes into every state block, so it does not matter which state the quad is in.
        for (KiElementState* s : quad->states)
            s->blendMode = c.mode;
        Draw(quad, RwRGBA{100, 100, 100, 255});
        const RwRGBA p = Pixel(320, 240);
        EXPECT_NEAR(p.red, c.r, 2) << c.mode;
        EXPECT_NEAR(p.green, c.g, 2) << c.mode;
        EXPECT_NEAR(p.blue, c.b, 2) << c.mode;
    }
}

TEST_F(KiElementDrawTest, ASpriteFillsItsBounds)
{
    Draw(Find("Picture"), RwRGBA{0, 0, 0, 255});
    // Exactly 2000 pixels means no edge is lost or doubled. The checks below pin the corners:
    // (149, 139) is the last pixel inside and x = 150 is already outside.
    EXPECT_EQ(CountLit(0, 0, 640, 480), 50 * 40);
    EXPECT_TRUE(Lit(100, 100));
    EXPECT_TRUE(Lit(149, 139));
    EXPECT_FALSE(Lit(150, 100));
    // A Disabled element is not drawn.
    KiElement_SetState(Find("Picture"), KI_STATE_DISABLED);
    Draw(Find("Picture"), RwRGBA{0, 0, 0, 255});
    EXPECT_EQ(CountLit(0, 0, 640, 480), 0);
}

TEST_F(KiElementDrawTest, TextWrapsInItsBoxAndAlignsRight)
{
    KiElement* words = Find("Words");
    ASSERT_NE(words, nullptr);
    Draw(words, RwRGBA{0, 0, 0, 255});
    ASSERT_STREQ(KiElement_GetText(words), "one two three four five six seven eight nine ten");
    const int inside = CountLit(300, 200, 600, 400);
    EXPECT_GT(inside, 300);
    // The whole frame holds no more lit pixels than the box, so nothing spills over its edges.
    EXPECT_EQ(CountLit(0, 0, 640, 480), inside) << "wrapped inside the box";
    // Several lines: lit rows below the first line's height.
    EXPECT_GT(CountLit(300, 232, 600, 400), 100);
    EXPECT_GT(CountLit(300, 200, 600, 214), 0) << "the first line starts at the top of the box";

    // Right-aligned the lines end at the box's right edge; centred they leave both sides clear.
    const int centredRight = CountLit(560, 200, 600, 400);
    // The mask bit has to go with the value, as it marks the alignment as configured. The strip of
    // 40 pixels at the right edge was counted before this change and must hold more afterwards.
    for (KiElementState* s : words->states)
    {
        s->textAlign = Hash_String("Right", 1, 1);
        s->fieldMask |= KI_FIELD_TEXT_ALIGN;
    }
    Draw(words, RwRGBA{0, 0, 0, 255});
    EXPECT_GT(CountLit(560, 200, 600, 400), centredRight);
    EXPECT_EQ(CountLit(0, 0, 640, 480), CountLit(300, 200, 600, 400));
}
// Echo has no font of its own, so its blocks point to the font of Words, and two elements naming
// the same image share one sprite. The pointers are compared before the front end is destroyed,
// since they are not valid afterwards. Empty pools then show that sharing left no reference
// behind.
TEST_F(KiElementDrawTest, SharedFontsAndSpritesAreReleasedWithTheirBlocks)
{
    const KiElementState* echo = Find("Echo")->states[KI_STATE_HIGHLIGHTED];
    ASSERT_NE(echo->textFont, nullptr) << "the template's font is shared";
    EXPECT_EQ(echo->textFont, Find("Words")->states[KI_STATE_DEFAULT]->textFont);
    ASSERT_NE(Find("Echo")->states[KI_STATE_CUSTOM]->sprite, nullptr);
    EXPECT_EQ(Find("Echo")->states[KI_STATE_CUSTOM]->sprite, Find("Picture")->states[KI_STATE_DEFAULT]->sprite);
    KiFrontEnd_Destroy(&fe_);
    EXPECT_EQ(Pool_GetCount(Font_GetPool()), 0) << "every reference given back";
    EXPECT_EQ(Pool_GetCount(Sprite_GetPool()), 0);
}
} // namespace
