// Frames of Circuit01 from its grid as the race draws them, in one, two and
// four views, on the reversed picture and with and without the level's fog,
// written as PNG files for a look (in KILN_LOOK_DIR, else this test's build
// folder): each view shows the sky above the road with its kart low in the
// middle, the views are parted by bars, a mirrored frame is the plain one
// turned left to right, and the fog greys the distance.
#include "../RaceLevelFixture.h"

#include "Game/Setup/Startup.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Batch/QuadBatch.h"
#include "Support/Png.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace test
{
namespace
{
class PlayersLookTest : public RaceLevelTest
{
protected:
    PlayersLookTest()
    {
        width_ = 640;
        height_ = 480;
    }

    // Sixteen racers on Circuit01's grid, the humans' views settled behind
    // their karts after the skipped fly-over.
    void Race(uint32_t humans)
    {
        ASSERT_EQ(CreateRacers(16, humans), 16u);
        LoadLevel(kCircuit01);
        KhWorld_Step(world, 1000.0f); // the countdown's settling step
        for (int frame = 0; frame < 25; ++frame)
            KhWorld_Step(world, 0.04f);
        // Dropped on the grid, every kart stands on its wheels.
        for (uint32_t slot = 0; slot < 16; ++slot)
        {
            Vector3d p, up, forward;
            Object_GetPosition(Player_GetVehicle(Players_Get(slot)), &p, &up, &forward);
            EXPECT_GT(up.y, 0.95f) << slot << " at " << p.x << ", " << p.z;
        }
        Scene_SetTime(Track_GetGridCamera(), Scene_GetLength(Track_GetGridCamera()));
        Players_SkipFlyOver();
        // Two seconds of frames drawn: the views' fields of view settle too.
        for (int frame = 0; frame < 50; ++frame)
        {
            Players_Update(0.04f);
            Render();
        }
    }

    static void Render()
    {
        Camera_MainUpdate(1);
        Players_Render(Track_GetSkyDomeNode());
        Camera_MainUpdate(0);
        QuadBatch_Reset();
    }

    std::vector<RwRGBA> Draw(const std::string& name)
    {
        Render();
        Camera_Present();
        const std::vector<RwRGBA> frame = Frame();
        std::vector<uint8_t> rgba;
        for (const RwRGBA& p : frame)
            rgba.insert(rgba.end(), {p.red, p.green, p.blue, 255});
        const char* dir = std::getenv("KILN_LOOK_DIR");
        EXPECT_TRUE(WritePng(std::string(dir && *dir ? dir : KILN_LOOK_DIR) + "/" + name + ".png", width_,
                             height_, rgba));
        return frame;
    }

    static bool Sky(const RwRGBA& p) { return p.blue > p.red + 15 && p.blue > 150; }
    static bool Road(const RwRGBA& p)
    {
        return std::abs(p.red - p.green) < 14 && std::abs(p.green - p.blue) < 18 && p.red > 35 && p.red < 170;
    }
    static bool Black(const RwRGBA& p) { return p.red < 8 && p.green < 8 && p.blue < 8; }

    template <typename F>
    float Share(const std::vector<RwRGBA>& frame, int x0, int y0, int x1, int y1, F test) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(frame[size_t(y) * width_ + x]);
        return float(n) / float((x1 - x0) * (y1 - y0));
    }

    // Each view in its cell: sky in its top third (a gantry may cross it),
    // road in its bottom band, and a kart's colours low in the middle.
    void ExpectView(const std::vector<RwRGBA>& frame, int x0, int y0, int w, int h)
    {
        SCOPED_TRACE("view at " + std::to_string(x0) + ", " + std::to_string(y0));
        EXPECT_GT(Share(frame, x0, y0, x0 + w, y0 + h / 3, Sky), 0.3f);
        EXPECT_GT(Share(frame, x0 + w / 8, y0 + 11 * h / 12, x0 + 7 * w / 8, y0 + h - 2, Road), 0.6f);
        const auto kart = [](const RwRGBA& p) {
            const int high = std::max({p.red, p.green, p.blue}), low = std::min({p.red, p.green, p.blue});
            return high - low > 60 && !(p.blue > p.red + 15 && p.blue > 150);
        };
        EXPECT_GT(Share(frame, x0 + 3 * w / 8, y0 + h / 2, x0 + 5 * w / 8, y0 + 7 * h / 8, kart), 0.03f);
    }

    // The bar's rows (or columns) are black right across the screen.
    void ExpectBar(const std::vector<RwRGBA>& frame, bool across, int at)
    {
        const int length = across ? width_ : height_;
        int black = 0;
        for (int i = 0; i < length; ++i)
            for (int k = at; k < at + 2; ++k)
                black += Black(across ? frame[size_t(k) * width_ + i] : frame[size_t(i) * width_ + k]);
        EXPECT_EQ(black, 2 * length) << (across ? "row " : "column ") << at;
    }
};

TEST_F(PlayersLookTest, OneViewFromTheGrid)
{
    Race(1);
    const std::vector<RwRGBA> frame = Draw("circuit01-race-1");
    ExpectView(frame, 0, 0, width_, height_);
}

TEST_F(PlayersLookTest, TwoViewsPartedByABarAtRow239)
{
    Race(2);
    const std::vector<RwRGBA> frame = Draw("circuit01-race-2");
    ExpectBar(frame, true, 239);
    ExpectView(frame, 0, 0, width_, 239);
    ExpectView(frame, 0, 241, width_, 239);
    EXPECT_FALSE(Black(frame[size_t(237) * width_ + 320]));
    EXPECT_FALSE(Black(frame[size_t(242) * width_ + 320]));
}

TEST_F(PlayersLookTest, FourViewsInQuarters)
{
    Race(4);
    const std::vector<RwRGBA> frame = Draw("circuit01-race-4");
    ExpectBar(frame, true, 239);
    ExpectBar(frame, false, 319);
    for (int cell = 0; cell < 4; ++cell)
        ExpectView(frame, (cell % 2) * 321, (cell / 2) * 241, 319, 239);
}

// A reversed track shows the picture turned left to right.
TEST_F(PlayersLookTest, AReversedTrackIsMirrored)
{
    Race(1);
    const std::vector<RwRGBA> plain = Draw("circuit01-race-plain");
    Players_Shutdown();
    Players_Init();
    RaceSetup_SetTrackDirection(1);
    Race(1);
    const std::vector<RwRGBA> mirrored = Draw("circuit01-race-mirrored");
    RaceSetup_SetTrackDirection(0);
    // Column by column, the mirrored frame matches the plain one turned over,
    // and not the plain one as it stands.
    double turned = 0, same = 0;
    for (int y = 0; y < height_; y += 2)
        for (int x = 0; x < width_; x += 2)
        {
            const RwRGBA& m = mirrored[size_t(y) * width_ + x];
            const RwRGBA& t = plain[size_t(y) * width_ + (width_ - 1 - x)];
            const RwRGBA& s = plain[size_t(y) * width_ + x];
            turned += std::abs(m.red - t.red) + std::abs(m.green - t.green) + std::abs(m.blue - t.blue);
            same += std::abs(m.red - s.red) + std::abs(m.green - s.green) + std::abs(m.blue - s.blue);
        }
    EXPECT_LT(turned * 3, same);
}

// The level's fog: the far hills take its colour, far more than with the
// fog starting only at the far clip.
TEST_F(PlayersLookTest, TheFogGreysTheDistance)
{
    Race(1);
    const uint32_t colour = Track_GetFogColour();
    ASSERT_NE(colour, 0u);
    const int fog[3] = {int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)};
    const std::vector<RwRGBA> fogged = Draw("circuit01-race-fog");
    Viewport* view = Player_GetViewport(Players_Get(0));
    Players_ApplyFog(colour, view->farPlane * 0.99f);
    const std::vector<RwRGBA> clear = Draw("circuit01-race-nofog");
    // The hills along the horizon, some 250 m away.
    auto distance = [&](const std::vector<RwRGBA>& frame) {
        double sum = 0;
        int n = 0;
        for (int y = 140; y < 175; ++y)
            for (int x = 0; x < width_; x += 2)
            {
                const RwRGBA& p = frame[size_t(y) * width_ + x];
                if (Sky(p))
                    continue;
                sum += std::abs(p.red - fog[0]) + std::abs(p.green - fog[1]) + std::abs(p.blue - fog[2]);
                ++n;
            }
        EXPECT_GT(n, 2000);
        return n ? sum / n : 0.0;
    };
    EXPECT_LT(distance(fogged) * 1.25, distance(clear));
}
} // namespace
} // namespace test
