// The waypoint path from waypoints added by hand: the sorted ring and its
// wrap, the values read from names and the defaults prepare fills, the plane
// distance and the nearest waypoint.
#include "Game/Waypoint/Waypoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr float kDegrees = 3.14159265f / 180.0f;

// Waypoints added by hand, each with its id in the flags, which the path
// keeps and never reads.
class WaypointPathTest : public ::testing::Test
{
protected:
    void TearDown() override { Waypoint_FreeAll(); }

    // A waypoint at (x, id, z) whose travel runs along the heading (degrees
    // from +z towards +x): its node faces the other way.
    static void Add(float order, float x, float z, float heading, const char* name = "__Waypoint",
                    uint32_t id = 0)
    {
        const float h = heading * kDegrees;
        const Vector3d at = {x, 0.0f, z}, forward = {-std::sin(h), 0.0f, -std::cos(h)}, up = {0, 1, 0};
        Waypoint_Add(&at, &forward, &up, order, id, name);
    }

    // The ids from first to last, after checking that every link agrees with
    // its neighbour and the ring wraps at the ends.
    static std::vector<uint32_t> Ids()
    {
        std::vector<uint32_t> ids;
        const Waypoint* w = Waypoint_GetFirst();
        for (uint32_t i = 0; w && i < Waypoint_GetCount(); ++i, w = Waypoint_GetNext(w))
        {
            EXPECT_EQ(Waypoint_GetPrevious(Waypoint_GetNext(w)), w);
            ids.push_back(Waypoint_GetFlags(w));
            if (i + 1 < Waypoint_GetCount())
            {
                EXPECT_LE(Waypoint_GetOrder(w), Waypoint_GetOrder(Waypoint_GetNext(w)));
            }
        }
        EXPECT_EQ(w, Waypoint_GetFirst()) << "the last's next is the first";
        EXPECT_EQ(Waypoint_GetPrevious(Waypoint_GetFirst()), Waypoint_GetLast());
        return ids;
    }

    static const Waypoint* WithId(uint32_t id)
    {
        const Waypoint* w = Waypoint_GetFirst();
        for (uint32_t i = 0; i < Waypoint_GetCount(); ++i, w = Waypoint_GetNext(w))
            if (Waypoint_GetFlags(w) == id)
                return w;
        return nullptr;
    }
};

TEST_F(WaypointPathTest, AddedInAnyOrderTheyComeOutAscendingWithTiesPlacedByTheirEnd)
{
    const struct
    {
        std::vector<float> orders; // added in this order, ids 0, 1, 2, ...
        std::vector<uint32_t> ids; // first to last
    } cases[] = {
        {{3, 1, 2, 0, 4}, {3, 1, 2, 0, 4}},
        {{4, 3, 2, 1, 0}, {4, 3, 2, 1, 0}},
        {{1, 1}, {1, 0}},            // equal to the first: before it
        {{1, 2, 2}, {0, 1, 2}},      // equal to the last: after it
        {{2, 1, 1}, {2, 1, 0}},      // equal to a first that is not the last
        {{1, 3, 2, 2}, {0, 2, 3, 1}}, // equal in the middle: after the one there
        {{0, 9, 5, 5, 5}, {0, 2, 3, 4, 1}},
        {{-1.5f, 0.25f, -7}, {2, 0, 1}},
    };
    for (const auto& c : cases)
    {
        std::string added;
        for (size_t i = 0; i < c.orders.size(); ++i)
        {
            Add(c.orders[i], 0, 0, 0, "__Waypoint", static_cast<uint32_t>(i));
            added += std::to_string(c.orders[i]) + " ";
        }
        EXPECT_EQ(Ids(), c.ids) << added;
        Waypoint_Reset();
        EXPECT_EQ(Waypoint_GetCount(), 0u);
        EXPECT_EQ(Waypoint_GetFirst(), nullptr);
    }
}

TEST_F(WaypointPathTest, ALoneWaypointIsItsOwnNeighbourAndGetsFiniteDefaults)
{
    EXPECT_EQ(Waypoint_GetFirst(), nullptr);
    EXPECT_EQ(Waypoint_GetCount(), 0u);
    EXPECT_EQ(Waypoint_FindNearest(&g_upAxis), nullptr);
    Waypoint_Prepare(); // nothing to prepare

    Add(4, 1, 2, 90, "__Waypoint4_8");
    Waypoint_Prepare();
    const Waypoint* w = Waypoint_GetFirst();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Waypoint_GetLast(), w);
    EXPECT_EQ(Waypoint_GetNext(w), w);
    EXPECT_EQ(Waypoint_GetPrevious(w), w);
    // No segment to the next: straight on counts as half a turn.
    EXPECT_FLOAT_EQ(Waypoint_GetCornerSpeed(w), 0.5f);
    EXPECT_FLOAT_EQ(Waypoint_GetBrakeDistance(w), 20.0f);
    EXPECT_FLOAT_EQ(Waypoint_GetStraightSpeed(w), 0.0f);
    EXPECT_FLOAT_EQ(Waypoint_GetHalfWidth(w), 4.0f);
    const Vector3d at = {7, 0, 9};
    EXPECT_EQ(Waypoint_FindNearest(&at), w);

    // Two at one place.
    Waypoint_FreeAll();
    Add(0, 3, 3, 0);
    Add(1, 3, 3, 0);
    Waypoint_Prepare();
    for (const Waypoint* p = Waypoint_GetFirst(); p; p = p == Waypoint_GetLast() ? nullptr : Waypoint_GetNext(p))
    {
        EXPECT_FLOAT_EQ(Waypoint_GetCornerSpeed(p), 0.5f);
        EXPECT_FLOAT_EQ(Waypoint_GetBrakeDistance(p), 20.0f);
        EXPECT_FLOAT_EQ(Waypoint_GetStraightSpeed(p), 0.0f);
    }
}

// The tested waypoint (order 1) stands at the origin travelling along +z; its
// next (order 2) lies at the angle and distance given.
TEST_F(WaypointPathTest, NamesWithoutValuesGetDefaultsFromTheTurnToTheNext)
{
    const struct
    {
        float angle, distance;
        float corner, brake, straight;
    } cases[] = {
        {0, 10, 1.0f, 0, 1.0f},     {0, 4, 1.0f, 0, 0.4f},    {0, 35, 1.0f, 0, 1.0f},
        {60, 25, 0.75f, 10, 1.0f},  {-60, 5, 0.75f, 10, 0.5f}, {90, 5, 0.5f, 20, 0.5f},
        {120, 8, 0.25f, 30, 0.8f},  {180, 5, 0.1f, 40, 0.5f},  {-150, 12, 0.1f, 37.3205f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.angle) + " degrees, " + std::to_string(c.distance));
        const float a = c.angle * kDegrees;
        Add(0, 0, -10, 0);
        Add(1, 0, 0, 0, "__Waypoint1", 1);
        Add(2, c.distance * std::sin(a), c.distance * std::cos(a), c.angle);
        Waypoint_Prepare();
        const Waypoint* w = WithId(1);
        ASSERT_NE(w, nullptr);
        EXPECT_NEAR(Waypoint_GetCornerSpeed(w), c.corner, 1e-4f);
        EXPECT_NEAR(Waypoint_GetBrakeDistance(w), c.brake, 1e-3f);
        EXPECT_NEAR(Waypoint_GetStraightSpeed(w), c.straight, 1e-4f);
        EXPECT_FLOAT_EQ(Waypoint_GetHalfWidth(w), 0.0f);
        const Vector3d* travel = Waypoint_GetTravelDirection(w);
        EXPECT_NEAR(travel->z, 1.0f, 1e-6f);
        const Vector3d* side = Waypoint_GetSide(w);
        EXPECT_NEAR(std::fabs(side->x), 1.0f, 1e-6f) << "across the track";
        Waypoint_FreeAll();
    }
}

// The fields after the order value, on a right-angle turn where every
// default differs from what a name can give.
TEST_F(WaypointPathTest, NamedValuesAreReadClampedOrLeftToTheirDefaults)
{
    const struct
    {
        const char* name;
        float halfWidth, brake, corner, straight;
    } cases[] = {
        {"__Waypoint1", 0, 20, 0.5f, 0.5f},
        {"__Waypoint1_18", 9, 20, 0.5f, 0.5f},
        {"__Waypoint1_18_30_0.4_0.8", 9, 30, 0.4f, 0.8f},
        {"__Waypoint1_18_30_0.05_3", 9, 30, 0.1f, 1.0f},
        {"__Waypoint1_18_30_1.5", 9, 30, 1.0f, 0.5f},
        {"__Waypoint1_18_30_0.4_-2", 9, 30, 0.4f, -2.0f}, // no lower bound on the straight factor
        {"__Waypoint1_-4_-5", -2, -5, 0.5f, 0.5f},        // nor on the width and the brake distance
        {"__Waypoint1__30", 0, 30, 0.5f, 0.5f},           // an empty field is one
        {"__Waypoint1_12m_7.5e1_.25", 6, 75, 0.25f, 0.5f}, // the leading number of a field
        {"__Waypoint1_+6", 3, 20, 0.5f, 0.5f},
        {"__Waypoint1_wide_x_nan_inf", 0, 20, 0.5f, 0.5f},
        {"__Waypoint1_1e999_-1e999", 0, 20, 0.5f, 0.5f},
        {"__Waypoint1_18_30_0.4_0.8_9_9_9_9", 9, 30, 0.4f, 0.8f},
        {"__Waypoint1_18_30_0.4_0.8_", 9, 30, 0.4f, 0.8f},
        {"Waypoint1_18_30_0.4_0.8", 0.2f, 0.8f, 0.5f, 0.5f}, // the fields count from the name's start
        {"", 0, 20, 0.5f, 0.5f},
        {nullptr, 0, 20, 0.5f, 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name ? c.name : "no name");
        Add(0, 0, -5, 0);
        Add(1, 0, 0, 0, c.name, 1);
        Add(2, 5, 0, 90);
        Waypoint_Prepare();
        const Waypoint* w = WithId(1);
        ASSERT_NE(w, nullptr);
        EXPECT_FLOAT_EQ(Waypoint_GetHalfWidth(w), c.halfWidth);
        EXPECT_NEAR(Waypoint_GetBrakeDistance(w), c.brake, 1e-4f);
        EXPECT_NEAR(Waypoint_GetCornerSpeed(w), c.corner, 1e-6f);
        EXPECT_NEAR(Waypoint_GetStraightSpeed(w), c.straight, 1e-6f);
        Waypoint_FreeAll();
    }
}

TEST_F(WaypointPathTest, AddsPastTheCapacityAndNonFiniteOrdersAreTamed)
{
    for (uint32_t i = 0; i < kWaypointCapacity + 5; ++i)
        Add(static_cast<float>((i * 37) % 151), 0, 0, 0, "__Waypoint", i);
    EXPECT_EQ(Waypoint_GetCount(), kWaypointCapacity);
    EXPECT_EQ(Ids().size(), kWaypointCapacity);
    Waypoint_FreeAll();

    Add(std::nanf(""), 0, 0, 0, "__Waypoint", 0);
    Add(-1, 0, 0, 0, "__Waypoint", 1);
    Add(INFINITY, 0, 0, 0, "__Waypoint", 2);
    Add(2, 0, 0, 0, "__Waypoint", 3);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{1, 0, 2, 3}));
    EXPECT_EQ(Waypoint_GetOrder(WithId(0)), 0.0f);
}

TEST_F(WaypointPathTest, ThePlaneDistanceIsNegativeBeforeAndPositivePast)
{
    for (float heading : {0.0f, 90.0f, -135.0f})
    {
        Add(0, 5, 5, heading);
        Waypoint_Prepare();
        const Waypoint* w = Waypoint_GetFirst();
        const float h = heading * kDegrees;
        const Vector3d along = {std::sin(h), 0, std::cos(h)}, across = {std::cos(h), 0, -std::sin(h)};
        const struct
        {
            float forward, side, expected;
        } points[] = {{-3, 0, -3}, {-3, 7, -3}, {0, 4, 0}, {2.5f, -1, 2.5f}};
        for (const auto& p : points)
        {
            const Vector3d at = {5 + along.x * p.forward + across.x * p.side, 11,
                                 5 + along.z * p.forward + across.z * p.side};
            EXPECT_NEAR(Waypoint_GetPlaneDistance(w, &at), p.expected, 1e-5f) << heading;
        }
        Waypoint_FreeAll();
    }
}

// A straight run along +z, ten waypoints 10 apart, the last facing on too.
class StraightRunTest : public WaypointPathTest
{
protected:
    void SetUp() override
    {
        for (int k = 9; k >= 0; --k)
            Add(static_cast<float>(k), 0, 10.0f * k, 0, "__Waypoint", static_cast<uint32_t>(k));
        Waypoint_Prepare();
    }

    static int Nearest(float x, float z)
    {
        const Vector3d at = {x, 0, z};
        const Waypoint* w = Waypoint_FindNearest(&at);
        return w ? static_cast<int>(Waypoint_GetFlags(w)) : -1;
    }
};

TEST_F(StraightRunTest, NearestIsTheWaypointAheadWhoseApproachIsNearest)
{
    const struct
    {
        float x, z;
        int id;
    } cases[] = {
        {0, 15, 2},  {3, 15, 2},   {-3, 41, 5},  {2, 89.5f, 9},
        {0, 30, 4},  // on waypoint 3, its plane not passed: its approach ends on it
        {1, 29, 3},  // just before it
        {0, -20, 1}, // before the first: the nearest approach is the first's next
        {0, 95, 0},  // past every plane: the first
        {0, 500, 0}, {40, 45, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Nearest(c.x, c.z), c.id) << c.x << ", " << c.z;
}

TEST_F(WaypointPathTest, EqualApproachesKeepTheEarlierWaypoint)
{
    // The first and the third stand at one place, so the approaches of the
    // second and the third are one line run both ways and the point is as
    // far from each (the first's approach has no length). Added third first.
    Add(2, 0, 10, 0, "__Waypoint", 2);
    Add(1, 0, 0, 180, "__Waypoint", 1);
    Add(0, 0, 10, 0, "__Waypoint", 0);
    Waypoint_Prepare();
    const Vector3d at = {3, 0, 5};
    const Waypoint* w = Waypoint_FindNearest(&at);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Waypoint_GetFlags(w), 1u);
}

// The search skips approaches too far off to matter; it finds what a walk
// over every approach finds, for points all over and around a winding path.
TEST_F(WaypointPathTest, NearestMatchesAWalkOverEveryApproach)
{
    for (uint32_t k = 0; k < 60; ++k)
    {
        const float a = 6.2831853f * k / 60, r = 80 + 30 * std::sin(3 * a);
        Add(float(k), r * std::sin(a), r * std::cos(a), a * 57.29578f + 90 + 20 * std::sin(5 * a), "__Waypoint", k);
    }
    Waypoint_Prepare();
    const auto walk = [](const Vector3d& p) {
        const Waypoint* nearest = Waypoint_GetFirst();
        float best = 999999995904.0f;
        const Waypoint* w = Waypoint_GetFirst();
        for (uint32_t i = 0; i < Waypoint_GetCount(); ++i, w = Waypoint_GetNext(w))
        {
            Vector3d closest;
            if (Waypoint_GetPlaneDistance(w, &p) > 0)
                continue;
            const float d = Vec3_DistanceToSegment(&p, Waypoint_GetPosition(Waypoint_GetPrevious(w)),
                                                   Waypoint_GetPosition(w), &closest);
            if (Vec3_DistanceSq(&closest, Waypoint_GetPosition(w)) > 0.00001f && d < best)
                best = d, nearest = w;
        }
        return nearest;
    };
    uint32_t seed = 12345;
    const auto random = [&seed](float range) {
        seed = seed * 1664525u + 1013904223u;
        return (float(seed >> 8) / 16777216.0f * 2 - 1) * range;
    };
    for (int i = 0; i < 20000; ++i)
    {
        const Vector3d p = {random(150), random(3), random(150)};
        ASSERT_EQ(Waypoint_FindNearest(&p), walk(p)) << p.x << ", " << p.y << ", " << p.z;
    }
}

TEST_F(StraightRunTest, EveryWaypointGoingOnGetsFullSpeedAndTheLastTurnsBack)
{
    const Waypoint* w = Waypoint_GetFirst();
    for (int k = 0; k < 10; ++k, w = Waypoint_GetNext(w))
    {
        const bool last = k == 9; // its next, the first, lies behind it
        EXPECT_FLOAT_EQ(Waypoint_GetCornerSpeed(w), last ? 0.1f : 1.0f) << k;
        EXPECT_FLOAT_EQ(Waypoint_GetBrakeDistance(w), last ? 40.0f : 0.0f) << k;
        EXPECT_FLOAT_EQ(Waypoint_GetStraightSpeed(w), 1.0f) << k;
    }
}
} // namespace
