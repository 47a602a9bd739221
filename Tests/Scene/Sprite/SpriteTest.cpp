/*
 * Draws sprites on a small offscreen window and compares pixels read back from the colour buffer
 * with colours worked out by hand. Where a test needs an image, it writes one to a temporary
 * folder and loads it by name. Drawing has to happen between opening and closing a main camera
 * update. Positions are in a 640 by 480 virtual screen, so on the default 160 by 120 window four
 * units make one pixel. Sprites are reference counted, and several tests follow the pool count to
 * see that the last release frees them.
 */
#include "../SceneFixture.h"

#include "Kits/Graphics/Image/RwImage.h"
#include "Scene/Sprite/Sprite.h"
#include "Support/TestSupport.h"

#include <cstring>
#include <string>

namespace
{
using test::Near;

// A started engine in a working folder of its own, where the test writes images.
class SpriteTest : public test::SceneTest
{
protected:
    // Writes a width by height image of one colour as DATA\Sprites\NAME.
    void WriteImage(const std::string& name, int width, int height, RwRGBA colour)
    {
        const std::string path = dir / ("DATA/Sprites/" + name);
        // Nothing else here makes the DATA/Sprites folder, so an empty file is written first and
        // RwImageWrite then fills a path that exists.
        test::WriteFile(path, "");
        RwImage* image = RwImageCreate(width, height, 32);
        // A failed ASSERT returns from this helper only; the test that called it goes on and then
        // fails at its own load.
        ASSERT_NE(RwImageAllocatePixels(image), nullptr);
        RwUInt8* p = RwImageGetPixels(image);
        // Pixel i is written at byte i * 4, which relies on the depth of 32 and on rows that
        // follow one another without padding.
        for (int i = 0; i < width * height; ++i)
            std::memcpy(p + i * 4, &colour, 4);
        ASSERT_NE(RwImageWrite(image, path.c_str()), nullptr);
        RwImageDestroy(image);
    }

    // The main camera's update with the frame cleared to the colour.
    void Begin(RwRGBA background)
    {
        // The update stays open on return, so the caller draws and then closes it with
        // Camera_MainUpdate(0). Only the image is cleared, not the depth buffer.
        Camera_MainUpdate(1);
        RwCameraClear(Camera_GetMainCamera(), &background, rwCAMERACLEARIMAGE);
    }

    // inDir is built from dir's path, so dir must be declared first. Destruction runs in reverse,
    // so inDir goes before the folder it points to.
    test::TempDir dir;
    test::ScopedWorkingDir inDir{dir.Path()};
};

class SpriteTest800 : public SpriteTest
{
protected:
    // The size is set in the constructor because SetUp creates the window from width_ and height_.
    // 800 / 640 and 600 / 480 are both 1.25, so the scale is the same on both axes.
    SpriteTest800()
    {
        width_ = 800;
        height_ = 600;
    }
};

TEST_F(SpriteTest800, AnImageCoversItsPixelsOfTheVirtualScreen)
{
    WriteImage("red.bmp", 64, 32, RwRGBA{255, 0, 0, 255});
    // The name differs in case from the file written and leaves out DATA, so this also checks how
    // a name is resolved.
    Sprite* sprite = Sprite_Load("sprites\\RED.bmp");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(Sprite_GetWidth(sprite), 64u);
    EXPECT_EQ(Sprite_GetHeight(sprite), 32u);
    EXPECT_TRUE(sprite->flags & kSprite32Bit);
    // 64 by 32 at (10, 20), scaled by 1.25: x 12.5 to 92.5, y 25 to 65; the
    // same from the bottom right in relative mode.
    for (int relative = 0; relative < 2; ++relative)
    {
        Begin(RwRGBA{0, 0, 0, 255});
        // Relative positions count from the bottom right corner: 10 - 640 = -630 across and 20 -
        // 480 = -460 down land on the same spot as (10, 20).
        if (relative)
            Sprite_RenderAt(sprite, 10.0f - 640.0f, 20.0f - 480.0f, 1);
        else
            Sprite_RenderAt(sprite, 10.0f, 20.0f, 0);
        Camera_MainUpdate(0);
        // A pixel is covered when its centre is inside. Column 13 has its centre at 13.5, inside
        // 12.5 to 92.5, and column 11 at 11.5, outside. Columns 12 and 92 have centres exactly on
        // an edge, so they are not tested.
        EXPECT_TRUE(Near(Pixel(13, 25), 255, 0, 0)) << relative;
        EXPECT_TRUE(Near(Pixel(91, 64), 255, 0, 0)) << relative;
        EXPECT_TRUE(Near(Pixel(11, 40), 0, 0, 0)) << relative;
        EXPECT_TRUE(Near(Pixel(93, 40), 0, 0, 0)) << relative;
        EXPECT_TRUE(Near(Pixel(50, 24), 0, 0, 0)) << relative;
        EXPECT_TRUE(Near(Pixel(50, 65), 0, 0, 0)) << relative;
    }
    Sprite_Destroy(&sprite);
}

TEST_F(SpriteTest, LoadsAreSharedByNameAndCounted)
{
    WriteImage("a.png", 4, 4, RwRGBA{0, 255, 0, 255});
    // The pool counts sprites, not references. Two loads give one sprite with two references; one
    // release, an added reference and another release leave one, and the last release empties the
    // pool.
    Sprite* first = Sprite_Load("Sprites\\a.png");
    Sprite* second = Sprite_Load("SPRITES\\A.PNG");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_FALSE(first->flags & kSprite32Bit);
    EXPECT_EQ(Pool_GetCount(Sprite_GetPool()), 1);
    Sprite_Destroy(&second);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(Pool_GetCount(Sprite_GetPool()), 1);
    Sprite* third = Sprite_AddRef(first);
    Sprite_Destroy(&first);
    EXPECT_EQ(Pool_GetCount(Sprite_GetPool()), 1);
    Sprite_Destroy(&third);
    EXPECT_EQ(Pool_GetCount(Sprite_GetPool()), 0);

    // Neither a missing file nor an unreadable one may leave a half-made sprite in the pool.
    EXPECT_EQ(Sprite_Load("Sprites\\missing.bmp"), nullptr);
    test::WriteFile(dir / "DATA/Sprites/bad.bmp", "BM not really");
    EXPECT_EQ(Sprite_Load("Sprites\\bad.bmp"), nullptr);
    EXPECT_EQ(Pool_GetCount(Sprite_GetPool()), 0);

    Sprite* blank = Sprite_Create();
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(Sprite_GetWidth(blank), 1u);
    Sprite_Destroy(&blank);
    EXPECT_EQ(Pool_GetCount(Sprite_GetPool()), 0);
}

TEST_F(SpriteTest, ABlankNameLoadsNothing)
{
    // Unnamed sprites are in the cache too: a blank name must not find them.
    Sprite* blank = Sprite_Create();
    Viewport* viewport = Camera_CreateViewportScaled(0, 0, 1, 1, 0.5f, 100.0f);
    Sprite* picture = Sprite_CreateFromViewport(viewport, 0);
    ASSERT_TRUE(blank && picture);
    for (const char* name : {"", " ", "\t \t"})
        EXPECT_EQ(Sprite_Load(name), nullptr) << "\"" << name << "\"";
    EXPECT_EQ(Sprite_Load(nullptr), nullptr);
    EXPECT_EQ(Pool_GetCount(Sprite_GetPool()), 2);
    Sprite_Destroy(&blank); // its only reference
    Sprite_Destroy(&picture);
    EXPECT_EQ(Pool_GetCount(Sprite_GetPool()), 0);
    Camera_Destroy(&viewport);
}

TEST_F(SpriteTest, OversizedImagesAreHalvedOnce)
{
    // The limit must be in place before the loads, since the raster size is settled by the time
    // Sprite_Load returns.
    ASSERT_TRUE(RwEngineSetMaxTextureSize(64));
    WriteImage("big.bmp", 128, 128, RwRGBA{10, 20, 30, 255});
    WriteImage("huge.bmp", 256, 256, RwRGBA{10, 20, 30, 255});
    WriteImage("fits.bmp", 64, 16, RwRGBA{10, 20, 30, 255});
    struct Case
    {
        const char* name;
        // size is what the sprite reports and raster is what is stored. 256 is halved only once,
        // to 128, and so stays above the limit of 64, while 64 already fits and is kept.
        uint32_t size, raster;
    } cases[] = {{"Sprites\\big.bmp", 128, 64}, {"Sprites\\huge.bmp", 256, 128}, {"Sprites\\fits.bmp", 64, 64}};
    for (const Case& c : cases)
    {
        Sprite* sprite = Sprite_Load(c.name);
        ASSERT_NE(sprite, nullptr) << c.name;
        EXPECT_EQ(Sprite_GetWidth(sprite), c.size) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(RwRasterGetWidth(sprite->tileRasters[0])), c.raster) << c.name;
        EXPECT_EQ(sprite->tileSizes[0][0], static_cast<float>(c.size)) << c.name;
        Sprite_Destroy(&sprite);
    }
    // The limit belongs to the engine and not to a sprite, so it is set back to 0 before the test
    // ends.
    RwEngineSetMaxTextureSize(0);
}

TEST_F(SpriteTest, EachBlendModeMixesWithTheFrame)
{
    // A blank sprite of (200, 50, 255) at alpha 128 over grey 100.
    const struct
    {
        // Only the alpha mode uses the sprite's alpha: red is 200 * 128/255 + 100 * 127/255, about
        // 150. Subtractive keeps 100 * (1 - 200/255), about 22. Additive gives 200 + 100, held at
        // 255. Multiply gives 100 * 200/255, about 78.
        uint32_t mode;
        int r, g, b;
    } cases[] = {
        {kSpriteBlendAlpha, 150, 75, 178},
        {kSpriteBlendSubtractive, 22, 80, 0},
        {kSpriteBlendAdditive, 255, 150, 255},
        {kSpriteBlendMultiply, 78, 20, 100},
    };
    Sprite* sprite = Sprite_Create();
    Sprite_SetColour(sprite, 200.0f, 50.0f, 255.0f, 128.0f);
    for (const auto& c : cases)
    {
        Sprite_SetBlendMode(sprite, c.mode);
        Begin(RwRGBA{100, 100, 100, 255});
        Sprite_Render(sprite, 0, nullptr, 0);
        Camera_MainUpdate(0);
        const RwRGBA p = Pixel(kWidth / 2, kHeight / 2);
        EXPECT_NEAR(p.red, c.r, 2) << c.mode;
        EXPECT_NEAR(p.green, c.g, 2) << c.mode;
        EXPECT_NEAR(p.blue, c.b, 2) << c.mode;
    }
    Sprite_Destroy(&sprite);
}

TEST_F(SpriteTest, CentreAndEdgeColoursMakeAVignette)
{
    Sprite* sprite = Sprite_Create();
    Sprite_SetColour(sprite, 255.0f, 255.0f, 255.0f, 0.0f);
    // Sprite_SetColour colours the centre as well, so the centre alpha has to be set after it.
    Sprite_SetCentreAlpha(sprite, 255.0f);
    Begin(RwRGBA{0, 0, 0, 255});
    Sprite_Render(sprite, 0, nullptr, 0);
    Camera_MainUpdate(0);
    EXPECT_GE(Pixel(kWidth / 2, kHeight / 2).red, 250);
    EXPECT_LE(Pixel(0, 0).red, 4);
    EXPECT_LE(Pixel(kWidth - 1, kHeight - 1).red, 4);
    // This point is halfway from the centre to the left edge, so its brightness should be near
    // 127; the wide limits only rule out a flat fill or a hard step.
    const RwRGBA between = Pixel(kWidth / 4, kHeight / 2);
    EXPECT_GT(between.red, 40);
    EXPECT_LT(between.red, 215);
    Sprite_Destroy(&sprite);
}

TEST_F(SpriteTest, ColoursAreTruncatedAndKeptInRange)
{
    Sprite* sprite = Sprite_Create();
    Sprite_SetColour(sprite, 300.0f, 12.9f, -5.0f, 99.5f);
    float r, g, b, a;
    Sprite_GetColour(sprite, &r, &g, &b, &a);
    EXPECT_EQ(r, 255.0f);
    EXPECT_EQ(g, 12.0f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(a, 99.0f);
    Sprite_SetCentreColour(sprite, 1, 2, 3, 4);
    Sprite_SetAlpha(sprite, 7.0f);
    // Sprite_SetAlpha copies the whole edge colour to the centre, so the 1, 2, 3, 4 set before it
    // are lost. Colour_Pack takes alpha first.
    EXPECT_EQ(sprite->centreColour, Colour_Pack(7, 255, 12, 0));
    Sprite_SetCentreAlpha(sprite, 9.0f);
    // Sprite_SetCentreAlpha changes the centre's alpha alone; the edge alpha read next is still 7.
    EXPECT_EQ(sprite->centreColour, Colour_Pack(9, 255, 12, 0));
    EXPECT_EQ(Sprite_GetAlpha(sprite), 7.0f);

    // A null sprite: accessors give 0 (255 for alpha), everything else does nothing.
    EXPECT_EQ(Sprite_GetWidth(nullptr), 0u);
    EXPECT_EQ(Sprite_GetAlpha(nullptr), 255.0f);
    Sprite_SetColour(nullptr, 1, 2, 3, 4);
    Sprite_Render(nullptr, 0, nullptr, 0);
    Sprite_Destroy(nullptr);
    // Drawing outside a camera update draws nothing.
    Begin(RwRGBA{0, 0, 0, 255});
    Camera_MainUpdate(0);
    // With a centre alpha of 9 over black, a stray draw would leave a red of about 9, well beyond
    // the tolerance of 1.
    Sprite_Render(sprite, 0, nullptr, 0);
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), 0, 0, 0));
    Sprite_Destroy(&sprite);
}

TEST_F(SpriteTest, TextureAlphaAndSourceRectangles)
{
    // Left half red and opaque, right half blue and clear.
    const std::string path = dir / "DATA/Sprites/half.png";
    test::WriteFile(path, "");
    RwImage* image = RwImageCreate(4, 2, 32);
    RwImageAllocatePixels(image);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const RwRGBA c = x < 2 ? RwRGBA{255, 0, 0, 255} : RwRGBA{0, 0, 255, 0};
            std::memcpy(RwImageGetPixels(image) + (y * 4 + x) * 4, &c, 4);
        }
    ASSERT_NE(RwImageWrite(image, path.c_str()), nullptr);
    RwImageDestroy(image);
    Sprite* sprite = Sprite_Load("Sprites\\half.png");
    ASSERT_NE(sprite, nullptr);
    Begin(RwRGBA{0, 255, 0, 255});
    Sprite_Render(sprite, 0, nullptr, 0);
    Camera_MainUpdate(0);
    // Each of the four texel columns is 40 pixels wide here. Columns 10 and 150 fall in the first
    // and last, away from the middle where filtering mixes the halves. Green at 150 shows that the
    // clear texels' blue is not drawn.
    EXPECT_TRUE(Near(Pixel(10, 60), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(150, 60), 0, 255, 0));

    // The source rectangle of the left two columns fills the whole destination
    // (its middle: linear filtering takes in the texels beyond its edges).
    const SpriteRect left{0, 0, 2, 2};
    const SpriteRect top{0, 0, 640, 240};
    Begin(RwRGBA{0, 255, 0, 255});
    Sprite_DrawTile(sprite, 0, &left, &top);
    Camera_MainUpdate(0);
    // The destination of 640 by 240 units is the top 60 pixel rows, so row 30 is inside and row 90
    // keeps the green background.
    EXPECT_TRUE(Near(Pixel(80, 30), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(80, 90), 0, 255, 0));
    Sprite_Destroy(&sprite);
}

TEST_F(SpriteTest, ViewportPicturesCaptureBlurAndAreFreed)
{
    Viewport* viewport = Camera_CreateViewportScaled(0, 0, 1, 1, 0.5f, 100.0f);
    ASSERT_NE(viewport, nullptr);
    viewport->clearColour = RwRGBA{40, 160, 220, 255};
    for (uint32_t level : {0u, 2u})
    {
        Sprite* picture = Sprite_CreateFromViewport(viewport, level);
        ASSERT_NE(picture, nullptr) << level;
        EXPECT_EQ(Sprite_GetWidth(picture), static_cast<uint32_t>(kWidth));
        // Only a blurred picture has a camera of its own; level 0 does without one.
        EXPECT_EQ(picture->camera != nullptr, level > 0);
        if (level > 0)
        {
            EXPECT_EQ(RwRasterGetWidth(picture->blurRasters[0]), kWidth / 2);
        }
        Camera_MainUpdate(1);
        Camera_Clear(viewport, 1, 1);
        Sprite_CaptureViewport(picture); // inside an open update, as a race view does
        // The frame is blacked out after the capture, so the colour read at the end can only have
        // come from the picture. A uniform colour is unchanged by blurring, so both levels expect
        // the same value.
        RwRGBA black{0, 0, 0, 255};
        RwCameraClear(Camera_GetMainCamera(), &black, rwCAMERACLEARIMAGE);
        EXPECT_TRUE(Camera_IsUpdating());
        Sprite_Render(picture, 0, nullptr, 0);
        Camera_MainUpdate(0);
        EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), 40, 160, 220)) << level;
        Sprite_Destroy(&picture);
        EXPECT_EQ(Pool_GetCount(Sprite_GetPool()), 0) << level;
    }
    Camera_Destroy(&viewport);
}

TEST_F(SpriteTest, ABlurredViewportPictureSoftensAnEdgeWhereItStands)
{
    Viewport* viewport = Camera_CreateViewportScaled(0, 0, 1, 1, 0.5f, 100.0f);
    ASSERT_NE(viewport, nullptr);
    Sprite* white = Sprite_Create();
    // The odd positions 83 and 63 fall inside a texel of a half-size raster, while 80 and 60 fall
    // between two, so a picture shifted by the scaling would show up.
    const struct
    {
        bool across; // an edge across the picture (dark above), else down it (dark to the left)
        int edge;    // the first light pixel row or column
    } edges[] = {{false, 80}, {false, 83}, {true, 60}, {true, 63}};
    for (uint32_t level : {1u, 2u, 3u})
        for (const auto& e : edges)
        {
            Sprite* picture = Sprite_CreateFromViewport(viewport, level);
            ASSERT_NE(picture, nullptr);
            Begin(RwRGBA{0, 0, 0, 255});
            // Edges are given in pixels but rectangles in virtual units, four to a pixel: row 60
            // becomes 240 and column 83 becomes 332.
            const SpriteRect light = e.across ? SpriteRect{0, e.edge * 480.0f / kHeight, 640, 480}
                                              : SpriteRect{e.edge * 640.0f / kWidth, 0, 640, 480};
            Sprite_Render(white, 0, &light, 0);
            Sprite_CaptureViewport(picture);
            RwRGBA black{0, 0, 0, 255};
            RwCameraClear(Camera_GetMainCamera(), &black, rwCAMERACLEARIMAGE);
            Sprite_Render(picture, 0, nullptr, 0);
            Camera_MainUpdate(0);
            // Along a line through the edge: where it turns from dark to light.
            const int length = e.across ? kHeight : kWidth;
            const auto red = [&](int at) { return int(e.across ? Pixel(kWidth / 3, at).red : Pixel(at, kHeight / 3).red); };
            int crossing = -1, soft = 0;
            for (int at = 0; at < length; ++at)
            {
                if (crossing < 0 && red(at) >= 128)
                    crossing = at;
                // Counts pixels that are neither dark nor light, from 26 to 229; an unblurred edge
                // would give none.
                soft += red(at) > 25 && red(at) < 230;
            }
            const std::string what = "level " + std::to_string(level) + ", edge at " + std::to_string(e.edge) +
                                     (e.across ? " across" : " down");
            EXPECT_NEAR(crossing, e.edge, 1) << what;
            // The least width of the soft band doubles with each level: 4, 8 and 16 pixels for
            // levels 1, 2 and 3.
            EXPECT_GE(soft, 2 << level) << what << ": the edge is blurred";
            EXPECT_LE(red(0), 5) << what;
            EXPECT_GE(red(length - 1), 245) << what << ": the far side does not wrap in";
            Sprite_Destroy(&picture);
        }
    Sprite_Destroy(&white);
    Camera_Destroy(&viewport);
}
} // namespace
