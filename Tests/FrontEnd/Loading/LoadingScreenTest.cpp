// The loading screen: choosing its picture, the indicator's travel and
// wrap, the fade of the picture, and its redraws from inside file reads.
#include "FrontEnd/FrontEndFixture.h"

#include "Engine/Data/FileSys.h"
#include "FrontEnd/Loading/LoadingScreen.h"
#include "Scene/Sprite/Sprite.h"

#include <cmath>
#include <cstring>

namespace
{
class LoadingScreenTest : public test::FrontEndTest
{
protected:
    void SetUp() override
    {
        test::FrontEndTest::SetUp();
        StartFrontEnd(); // which makes the white fade picture and ends the game's first load
        WriteSolidPng("Test/Blue.png", 8, 8, 0, 0, 200);
        WriteSolidPng("Test/Green.png", 8, 8, 0, 200, 0);
        Name(0, "Test\\Blue.png");
        LoadingScreen_Select(0, 1);
    }

    void Name(int index, const char* path)
    {
        std::strcpy(data_->loadingImageNames[index], path);
    }

    // The colour buffer cleared to magenta, outside any camera update.
    void ClearToMagenta()
    {
        data_->mainViewport->clearColour = RwRGBA{255, 0, 255, 255};
        Camera_MainUpdate(1);
        Camera_Clear(data_->mainViewport, 1, 1);
        Camera_MainUpdate(0);
    }

    // Which of the bar's pixels on its middle row the indicator lights.
    std::vector<bool> LitRow()
    {
        std::vector<bool> lit;
        const int y = int(data_->loadingBarPos[1] + data_->loadingBarSize[1] / 2);
        for (int x = 200; x < 440; ++x)
            lit.push_back(Pixel(x, y).red > 150);
        return lit;
    }
};

TEST_F(LoadingScreenTest, APictureOfTheSamePathIsKeptAndMissingPicturesFallBack)
{
    Name(0, "Test\\Blue.png");
    Name(1, "Test\\Green.png");
    Name(2, "TEST\\green.PNG");
    Name(3, "");
    Name(5, "Test\\NoSuchPicture.png");
    LoadingScreen_Select(0, 1);
    const struct
    {
        int32_t index, force;
        int32_t current;
        const char* path; // the picture now shown; none for black
        bool same;        // the picture before is kept
    } steps[] = {
        {1, 0, 1, "Test\\Green.png", false},
        {2, 0, 1, "Test\\Green.png", true},  // the same file by another name
        {3, 0, 1, "Test\\Green.png", true},  // an empty path
        {1, 0, 1, "Test\\Green.png", true},  // the current index
        {-1, 0, 1, "Test\\Green.png", true}, // no picture, but not forced
        {5, 0, 0, "Test\\Blue.png", false},  // a missing picture: picture 0
        {2, 1, 2, "Test\\Green.png", false}, // forced: loaded again
        {-1, 1, -1, nullptr, false},
        {40, 1, 0, "Test\\Blue.png", false}, // beyond the list: no path
    };
    for (const auto& s : steps)
    {
        Sprite* before = data_->loadingImage;
        LoadingScreen_Select(s.index, s.force);
        SCOPED_TRACE(testing::Message() << "select " << s.index << " force " << s.force);
        EXPECT_EQ(data_->loadingImageIndex, s.current);
        if (s.same)
        {
            EXPECT_EQ(data_->loadingImage, before);
        }
        if (!s.path)
        {
            EXPECT_EQ(data_->loadingImage, nullptr);
            continue;
        }
        Sprite* expected = Sprite_Load(s.path);
        EXPECT_EQ(data_->loadingImage, expected);
        Sprite_Destroy(&expected);
    }
    // Neither picture loads: a black one, and index 0.
    Name(0, "Test\\Missing.png");
    LoadingScreen_Select(5, 1);
    EXPECT_EQ(data_->loadingImageIndex, 0);
    ASSERT_NE(data_->loadingImage, nullptr);
    EXPECT_EQ(data_->loadingImage->flags & kSpriteBlank, kSpriteBlank);
    float rgba[4];
    Sprite_GetColour(data_->loadingImage, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
    EXPECT_EQ(rgba[0] + rgba[1] + rgba[2], 0.0f);
    EXPECT_EQ(rgba[3], 255.0f);
}

TEST_F(LoadingScreenTest, TheIndicatorsTwoBlocksCrossTheBarInOneAndAHalfSecondsAndWrap)
{
    ASSERT_FLOAT_EQ(data_->loadingBarSize[0], 200.0f); // the sample bar: 220..420 at y 424
    LoadingScreen_Begin(0);
    LoadingScreen_End();
    // Each redraw moves the indicator on by at most 33 ms, however long the stall.
    uint32_t t = 0;
    for (uint32_t elapsed : {2000u, 10u, 2000u, 1000u, 33u, 34u, 1500u, 2000u, 2000u, 2000u, 2000u, 2000u})
    {
        LoadingScreen_Progress(elapsed, 0.0f, nullptr);
        t += std::min(elapsed, 33u);
        const std::vector<bool> lit = LitRow();
        for (int k = 0; k < 2; ++k)
        {
            float x = 20.0f * k + t / 1500.0f * 184.0f;
            while (x > 180.0f)
                x -= 184.0f;
            x += 220.0f;
            SCOPED_TRACE(testing::Message() << "after " << t << " ms, block " << k << " at " << x);
            EXPECT_TRUE(lit[size_t(std::ceil(x) + 1 - 200)]);
            EXPECT_TRUE(lit[size_t(std::floor(x + 16) - 1 - 200)]);
            // The gap before each block is dark, and inside the frame so is what follows block 1.
            EXPECT_FALSE(lit[size_t(std::floor(x) - 2 - 200)]);
        }
    }
}

TEST_F(LoadingScreenTest, ABarNoWiderThanABlockHasNoIndicator)
{
    for (float width : {16.0f, 10.0f, 0.0f, -5.0f})
    {
        data_->loadingBarSize[0] = width;
        LoadingScreen_Begin(0);
        LoadingScreen_End();
        LoadingScreen_Progress(500, 0.0f, nullptr);
        const std::vector<bool> lit = LitRow();
        // Inside the frame's light rim, 224 to 416.
        EXPECT_EQ(std::count(lit.begin() + 24, lit.begin() + 216, true), 0) << width;
    }
}

TEST_F(LoadingScreenTest, DrawFadesThePictureInOverAQuarterAndTellsWhenTheFadeIsDone)
{
    Name(4, "Test\\Blue.png");
    LoadingScreen_Select(4, 1);
    const struct
    {
        float t;
        int32_t backing;
        int32_t direction;
        int done;
        int red, green, blue; // at the centre
    } cases[] = {
        {0.0f, 1, 1, 0, 255, 255, 255},      {0.125f, 1, 1, 0, 127, 127, 227}, {0.25f, 1, 1, 1, 0, 0, 200},
        {0.6f, 1, 1, 1, 0, 0, 200},          {-1.0f, 1, 0, 1, 255, 255, 255},  {0.0f, 0, 0, 1, 255, 0, 255},
        {0.125f, 1, 0, 0, 127, 127, 227},    {0.25f, 0, 0, 0, 0, 0, 200},
    };
    for (const auto& c : cases)
    {
        ClearToMagenta();
        Camera_MainUpdate(1);
        const int done = LoadingScreen_Draw(c.backing, c.t, c.direction);
        Camera_MainUpdate(0);
        SCOPED_TRACE(testing::Message() << "t " << c.t << " backing " << c.backing << " direction " << c.direction);
        EXPECT_EQ(done, c.done);
        EXPECT_TRUE(test::Near(Pixel(320, 240), c.red, c.green, c.blue))
            << int(Pixel(320, 240).red) << " " << int(Pixel(320, 240).green) << " " << int(Pixel(320, 240).blue);
    }
}

TEST_F(LoadingScreenTest, ALongLoadRedrawsFromInsideItsFileReads)
{
    Name(0, "Test\\Green.png");
    LoadingScreen_Select(0, 1);
    void* file = File_Open("Configs\\Logos.cfg", "rb");
    ASSERT_NE(file, nullptr);
    auto read = [file](int n) {
        char byte;
        for (int i = 0; i < n; ++i)
        {
            File_Seek(file, 0, 0);
            File_Read(&byte, 1, 1, file);
        }
    };
    // Ten reads are not enough however long they take; eleven within 100 ms neither.
    const struct
    {
        uint32_t wait; // ms before the reads
        int reads;
        bool redrawn;
    } loads[] = {{500, 10, false}, {50, 11, false}, {150, 11, true}, {0, 22, false}, {150, 30, true}};
    for (const auto& l : loads)
    {
        ClearToMagenta();
        LoadingScreen_Begin(0);
        clock_.now += l.wait;
        read(l.reads);
        LoadingScreen_End();
        const RwRGBA centre = Pixel(320, 240);
        EXPECT_EQ(centre.green > 150 && centre.red < 50, l.redrawn) << l.wait << " ms, " << l.reads << " reads";
    }
    // Once the load has ended the reads draw nothing.
    ClearToMagenta();
    clock_.now += 500;
    read(30);
    EXPECT_EQ(Pixel(320, 240).red, 255);
    File_Close(file);
}
} // namespace
