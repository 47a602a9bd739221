// The path read from scene nodes as the track loader reads them: the test
// scene's straight run, lone waypoint and loop numbered out of order, and the
// landed sample map, whose nodes carry no order numbers.
#include "../Ai/RaceFixture.h"

namespace test
{
namespace
{
using WaypointSceneTest = RaceTest;

TEST_F(WaypointSceneTest, TheStraightRunGoesOnAtFullSpeedAndItsLastTurnsBack)
{
    ASSERT_EQ(AddSceneWaypoints("Scenes\\Waypoints", "Straight"), 10u);
    const Waypoint* w = Waypoint_GetFirst();
    for (int k = 0; k < 10; ++k, w = Waypoint_GetNext(w))
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(Waypoint_GetOrder(w), float(k));
        EXPECT_NEAR(Waypoint_GetPosition(w)->z, 10.0f * k, 1e-4f);
        EXPECT_NEAR(Waypoint_GetTravelDirection(w)->z, 1.0f, 1e-5f);
        EXPECT_FLOAT_EQ(Waypoint_GetHalfWidth(w), 6.0f);
        EXPECT_NEAR(Waypoint_GetCornerSpeed(w), k == 9 ? 0.1f : 1.0f, 1e-5f);
        EXPECT_NEAR(Waypoint_GetBrakeDistance(w), k == 9 ? 40.0f : 0.0f, 1e-3f);
        EXPECT_NEAR(Waypoint_GetStraightSpeed(w), 1.0f, 1e-5f);
    }
    EXPECT_EQ(w, Waypoint_GetFirst());
}

TEST_F(WaypointSceneTest, TheLoopComesOutInOrderWithItsNamedValues)
{
    ASSERT_EQ(AddSceneWaypoints("Scenes\\Waypoints", "Loop"), 8u);
    const Waypoint* w = Waypoint_GetFirst();
    for (int k = 0; k < 8; ++k, w = Waypoint_GetNext(w))
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(Waypoint_GetOrder(w), 10.0f * k);
        // Each node faces against the way on to its next.
        Vector3d on;
        Vec3_Sub(&on, Waypoint_GetPosition(Waypoint_GetNext(w)), Waypoint_GetPosition(w));
        Vec3_Normalize(&on);
        EXPECT_GT(Vec3_Dot(&on, Waypoint_GetTravelDirection(w)), 0.9f);
    }
    const struct
    {
        float order, halfWidth, brake, corner, straight;
    } named[] = {
        {0, 5, 1.5224f, 0.9619f, 1.0f}, // a name of a width only: the defaults of an eighth of a turn
        {20, 7, 30, 0.4f, 0.8f},
        {40, 8, 25, 0.1f, 1.0f}, // its corner factor 0.05 and straight factor 3 clamped
        {60, 6, 1.5224f, 1.0f, 1.0f}, // a brake of 0 is the default; a corner factor of 1.5 clamped
    };
    for (const auto& n : named)
    {
        SCOPED_TRACE(n.order);
        const Waypoint* p = WaypointAt(n.order);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(Waypoint_GetHalfWidth(p), n.halfWidth, 1e-5f);
        EXPECT_NEAR(Waypoint_GetBrakeDistance(p), n.brake, 1e-3f);
        EXPECT_NEAR(Waypoint_GetCornerSpeed(p), n.corner, 1e-4f);
        EXPECT_NEAR(Waypoint_GetStraightSpeed(p), n.straight, 1e-5f);
    }
}

TEST_F(WaypointSceneTest, TheLoneWaypointIsItsOwnNeighbour)
{
    ASSERT_EQ(AddSceneWaypoints("Scenes\\Waypoints", "Single"), 1u);
    const Waypoint* w = Waypoint_GetFirst();
    EXPECT_EQ(Waypoint_GetNext(w), w);
    EXPECT_EQ(Waypoint_GetPrevious(w), w);
    EXPECT_FLOAT_EQ(Waypoint_GetHalfWidth(w), 4.0f);
    EXPECT_TRUE(std::isfinite(Waypoint_GetCornerSpeed(w)) && std::isfinite(Waypoint_GetStraightSpeed(w)));
}

// The scene reader numbers each node's name by its instance, "_00" unless
// the name came before; the landed sample map's eight nulls are all named "__Waypoint": each reads
// order 0 and the scene reader's instance number as its width.
TEST_F(WaypointSceneTest, TheSampleMapsUnnumberedNodesReadOrderZeroAndTheirInstanceAsWidth)
{
    ASSERT_EQ(AddSceneWaypoints("Scenes\\Tracks\\SampleMap"), 8u);
    std::vector<float> widths;
    const Waypoint* w = Waypoint_GetFirst();
    for (int k = 0; k < 8; ++k, w = Waypoint_GetNext(w))
    {
        EXPECT_EQ(Waypoint_GetOrder(w), 0.0f);
        widths.push_back(2.0f * Waypoint_GetHalfWidth(w));
    }
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7}));
}
} // namespace
} // namespace test
