// kiln-trackgen: its road along the sample loop is kiln-lwo's track shape,
// malformed descriptions are refused at their line, and the terrain of the
// game's own descriptions stays under their tracks.
#include "Engine/Data/FileSys.h"
#include "Scene/Lwo/Lwo.h"
#include "Support/TestSupport.h"
#include "Tools/TrackModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;

// The sample loop: two 240 m straights and two half circles of 60 m radius,
// each banked to 0.25 rad by its two quarters, sampled as the 20,000-triangle
// track shape samples it (2,500 rows).
std::string RoundedRectangle()
{
    // The straights give 2 * 240 = 480 m and the half circles one full circle of 2 * pi * 60 =
    // 376.99 m, so the loop is 856.99 m long. Dividing by 2500 makes the step about 0.3428 m, one
    // row per sample of the track shape; nine decimals keep the rounding from adding up along the
    // loop.
    const double length = 480 + 120 * 3.14159265358979;
    char text[512];
    std::snprintf(text, sizeof text,
                  "level Loop\n"
                  "corner -180 -60 radius 60 bank 14.3239448\n"
                  "corner 180 -60 radius 60 bank 14.3239448\n"
                  "corner 180 60 radius 60 bank 14.3239448\n"
                  "corner -180 60 radius 60 bank 14.3239448\n"
                  "width 12\nstep %.9f\n",
                  length / 2500);
    return text;
}

class TrackGenTest : public ::testing::Test
{
protected:
    // Declared before cwd because cwd's initializer reads its path; destruction runs in reverse,
    // so cwd goes first.
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};

    static test::ProcessResult Run(const std::vector<std::string>& args)
    {
        return test::RunProgram(KILN_TRACKGEN, args, {}, "");
    }
};

TEST_F(TrackGenTest, AlongTheSampleLoopTheRoadIsTheTrackShapePointForPoint)
{
    test::WriteFile(dir / "Loop.track", RoundedRectangle());
    const test::ProcessResult made = Run({dir / "Loop.track", "--data", dir / "DATA"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // This relative path and the tool's dir / "DATA" are meant to be the same directory, so both
    // objects load from one data root.
    fs::create_directories("DATA/Tracks/Sample");
    fs::copy_file(std::string(KILN_GAME_DIR) + "/DATA/Tracks/Sample/Track.lwo", "DATA/Tracks/Sample/Track.lwo");

    FileSys_Init();
    Lwo_Init();
    LwoObject* shape = Lwo_Load("Tracks\\Sample\\Track", -1);
    LwoObject* road = Lwo_Load("Levels\\Loop\\Road", -1);
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(road, nullptr);
    // Five points to a row make four quads between neighbouring rows, and 2500 * 4 * 2 gives the
    // 20,000 triangles.
    ASSERT_EQ(shape->pointCount, 2500u * 5);
    ASSERT_GE(road->pointCount, shape->pointCount); // and the start line's after them
    ASSERT_GE(road->polygonCount, shape->polygonCount);
    // The largest difference on any axis is kept and tested once, so a mismatch reports one figure
    // instead of thousands of failures. The points are compared by index, which makes their order
    // part of the check.
    float worst = 0;
    for (uint32_t i = 0; i < shape->pointCount; ++i)
    {
        const Vector3d& a = shape->points[i];
        const Vector3d& b = road->points[i];
        worst = std::max({worst, std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
    }
    EXPECT_LT(worst, 1e-3f);
    // Corner indices must match exactly: equal points joined in another order would be a different
    // surface.
    int differing = 0;
    for (uint32_t c = 0; c < shape->cornerCount; ++c)
        differing += shape->cornerPoints[c] != road->cornerPoints[c];
    EXPECT_EQ(differing, 0);
    Lwo_Destroy(&shape);
    Lwo_Destroy(&road);
    FileSys_Shutdown();
}

// Calls the parser and builder directly for the table of cases, then runs the program for what
// only it adds: the file name, the exit code and the absence of output.
TEST_F(TrackGenTest, MalformedDescriptionsAreRefusedAtTheirLine)
{
    const std::string corners = "corner 0 0 radius 10\ncorner 100 0 radius 10\ncorner 50 80 radius 10\n";
    // Two messages carry computed lengths. Corners of 60 m radius at (0, 0) and (100, 0) each turn
    // about 122 degrees, and 60 * tan(61) = 108.25 m for each arc adds up to 216.5 m. In the last
    // case half the 12 m width, the 5 m verge and 1 m of wall reach 12 m, past the 10 m radius;
    // the line named is the corner's, not the width's.
    struct Case
    {
        std::string text;
        const char* error;
    } cases[] = {
        {"width 12\n", "1: a description starts with \"level NAME\""},
        {"level A\nbogus 1\n", "2: unknown statement \"bogus\""},
        {"level A/B\n", "1: \"A/B\" is not a name of letters, digits and _"},
        {"level A\ncorner 0 0\n", "2: a corner needs \"radius R\""},
        {"level A\ncorner 0 0 radius x\n", "2: \"x\" is not a number"},
        {"level A\ncorner 0 0 radius 2e5\n", "2: \"2e5\" is not a number up to 100000"},
        {"level A\ncorner nan 0 radius 2\n", "2: \"nan\" is not a number"},
        {"level A\ncorner 0 0 radius 10 bank 60\n", "2: a bank is at most 45 degrees"},
        {"level A\nverge sideways 3\n", "2: expected \"inner\", \"outer\" or \"both\", not \"sideways\""},
        {"level A\nwall both 1\n", "2: \"wall\" needs more values"},
        {"level A\nsky dusk 1 2 3 4 5 6\n", "2: expected \"day\" or \"night\", not \"dusk\""},
        {"level A\nfog day 300 0 0 10\n", "2: colours are 0 to 255"},
        {"level A\nplace __Waypoint3 10 0\n",
         "2: node names beginning \"__\" are the tool's markers, and none holds a / or \\"},
        {"level A\nplace Cone 10 0 spin 3\n", "2: unexpected \"spin\""},
        {"level A\n" + corners + "place Cone 10 0 only B\n", "5: no level \"B\""},
        {"level A\nlevel B\n", "2: a description holds one level; more are \"variant\"s"},
        {"level A\nalias ..\\..\\x.cfg\n",
         "2: an alias is a configuration name of plain parts, such as Configs\\Levels\\X.cfg"},
        {"level A\nramp Road 5 2 6 1\n", "2: \"Road\" is the name of an object the tool makes"},
        {"level A\nramp Hump 5 2 6 1\nwater Hump 10 5\n", "3: there is already a ramp \"Hump\""},
        {"level A\ncorner 0 0 radius 10\ncorner 100 0 radius 10\n", "3: a track needs at least three corners"},
        {"level A\ncorner 0 0 radius 10\ncorner 0 0 radius 10\ncorner 50 80 radius 10\n",
         "3: this corner is where the one before it is"},
        {"level A\ncorner 0 0 radius 10\ncorner 50 0 radius 10\ncorner 100 0 radius 10\ncorner 50 80 radius 10\n",
         "3: this corner does not turn"},
        {"level A\ncorner 0 0 radius 60\ncorner 100 0 radius 60\ncorner 50 80 radius 60\n",
         "3: the arcs of this corner and the one before it need 216.5 m of the 100.0 m between them"},
        {"level A\n" + corners + "width 12\nverge both 5\nwall both 1 1\n",
         "3: the track's inner side reaches 12.0 m across, past this corner's 10.0 m radius"},
    };
    for (const Case& c : cases)
    {
        // Declared inside the loop so that nothing from one case reaches the next.
        TrackDesc desc;
        TrackModel model;
        std::string error;
        // The builder runs only on a description that parsed, and either step may supply the
        // message.
        const bool made = TrackText_Parse(c.text, &desc, &error) && TrackModel_Build(desc, &model, &error);
        EXPECT_FALSE(made) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }

    // The tool names the file and line, and ends with 1 before writing anything.
    test::WriteFile(dir / "Bad.track", "level A\n" + corners + "kerb -1\n");
    const test::ProcessResult bad = Run({dir / "Bad.track", "--data", dir / "DATA"});
    EXPECT_EQ(bad.exitCode, 1);
    // Searched for rather than compared whole, since a directory may come before the file name.
    EXPECT_NE(bad.err.find("Bad.track:5: \"kerb\" needs values above 0"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(dir / "DATA"));
    EXPECT_EQ(Run({dir / "Missing.track", "--data", dir / "DATA"}).exitCode, 1);
    EXPECT_EQ(Run({"--help"}).exitCode, 0);
    // Without --data the result is 2, not the 1 this malformed file gives above, so wrong usage
    // can be told from a bad description.
    EXPECT_EQ(Run({dir / "Bad.track"}).exitCode, 2);
}

// The terrain's triangles, sampled inside, lie under the road, verges and floor.
TEST(TrackModel, TheTerrainStaysUnderEachLevelsTrack)
{
    for (const char* level : {"Circuit01", "Circuit02", "Arena01"})
    {
        TrackDesc desc;
        TrackModel m;
        std::string error;
        ASSERT_TRUE(TrackText_Parse(test::ReadFile(std::string(KILN_DATA_SOURCE_DIR) + "/DATA/Levels/" + level +
                                                   ".track"),
                                    &desc, &error) &&
                    TrackModel_Build(desc, &m, &error))
            << level << ": " << error;
        const float cell = desc.terrainCell;
        // Must hold before the extents are divided by the cell size below.
        ASSERT_GT(cell, 0) << level;
        const auto height = [&](int i, int j) { return TrackModel_TerrainHeight(m, m.minX + i * cell, m.minZ + j * cell); };
        int checked = 0, above = 0;
        // Rounded up so a partial last cell is sampled too: 95 m of 10 m cells gives 10.
        const int nx = int(std::ceil((m.maxX - m.minX) / cell)), nz = int(std::ceil((m.maxZ - m.minZ) / cell));
        for (int j = 0; j < nz; ++j)
            for (int i = 0; i < nx; ++i)
            {
                // The first digit steps along x and the second along z. At u = 0.125, v = 0.375
                // the triangle of h00, h01 and h11 applies, with weights 0.625, 0.25 and 0.125.
                const float h00 = height(i, j), h10 = height(i + 1, j), h01 = height(i, j + 1), h11 = height(i + 1, j + 1);
                // Four offsets each way, 0.125 to 0.875, give 16 samples a cell, none on a cell's
                // edge.
                for (float u = 0.125f; u < 1; u += 0.25f)
                    for (float v = 0.125f; v < 1; v += 0.25f)
                    {
                        const float x = m.minX + (i + u) * cell, z = m.minZ + (j + v) * cell;
                        float across;
                        const TrackPoint& p = TrackModel_Nearest(m, x, z, &across);
                        // The sign of across tells the side of the track, and a product above 0
                        // with m.inside means the inner one. The side matters because each has its
                        // own verge width.
                        const int side = across * m.inside > 0 ? kTrackInner : kTrackOuter;
                        if (std::fabs(across) > p.width / 2 + desc.verge[side] && !TrackModel_OnInfield(m, x, z))
                            continue;
                        // The quad's two triangles meet along its (0, 0) to (1, 1) diagonal.
                        const float terrain = v >= u ? h00 + (h01 - h00) * v + (h11 - h01) * u
                                                     : h00 + (h10 - h00) * u + (h11 - h10) * v;
                        ++checked;
                        // Terrain must lie at least 5 cm below the ground: under ground at 1.00 m,
                        // 0.96 m counts as a failure and 0.94 m does not.
                        above += terrain > TrackModel_GroundHeight(m, x, z) - 0.05f;
                    }
            }
        // Keeps the test from passing because nearly every sample was skipped.
        EXPECT_GT(checked, 1000) << level;
        EXPECT_EQ(above, 0) << level;
    }
}
} // namespace
