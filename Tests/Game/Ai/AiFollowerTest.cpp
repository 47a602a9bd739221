// The waypoint follower on the test scene's loop and straight run: the
// advance zone, the nearest waypoint it needs, the 500-unit rule and the new
// lap's repair; and the stuck timer with its reverse and its rescue.
#include "RaceFixture.h"

namespace test
{
namespace
{
// Calls the waypoint follower and the stuck timer directly, one frame at a time, on racers whose
// state is written by hand, so no result depends on driving or physics. Follow puts a racer
// relative to the waypoint it heads for and returns the follower's answer, 1 when it advanced and
// 0 when it held. The path has to be loaded before a racer is added, because a new racer starts
// out heading for the first waypoint. Calls to the rescue collect in the shared list rescues,
// which has to be cleared before a test counts them.
class AiFollowerTest : public RaceTest
{
protected:
    // The racer at a distance along the waypoint's travel (negative: before
    // it) and across, heading for that waypoint, with the nearest waypoint given.
    static uint32_t Follow(GameObject* racer, Waypoint* heading, float along, float across, Waypoint* nearest)
    {
        AiState* ai = Ai(racer);
        ai->waypoint = heading;
        // Speed 30 is well above the 5 below which the stuck timer counts, so a held frame here
        // adds no stuck time.
        const Vector3d at = Near(heading, along, across);
        Pose(racer, at, 0.0f, 30.0f);
        VehicleOf(racer)->nearestWaypoint = nearest;
        return Ai_UpdateFollower(ai);
    }
};

TEST_F(AiFollowerTest, ItAdvancesInsideAFifthOfTheBrakeDistanceBeforeTheWaypoint)
{
    ASSERT_EQ(AddSceneWaypoints("Scenes\\Waypoints", "Loop"), 8u);
    GameObject* racer = AddRacer();
    EXPECT_EQ(Ai_GetCurrentWaypoint(Ai(racer)), Waypoint_GetFirst());
    Waypoint* c = WaypointAt(20); // brake distance 30: the zone begins 6 before it
    // Only the distance along the travel decides: 5.95 before and 5 across is 7.8 away in a
    // straight line, outside 6, yet it advances. Being 20 past the waypoint advances as well.
    const struct
    {
        float along, across;
        uint32_t advances;
    } cases[] = {
        {-6.05f, 0, 0}, {-5.95f, 0, 1}, {-6.05f, 5, 0}, {-5.95f, -5, 1}, {0, 0, 1}, {20, 0, 1}, {-30, 0, 0},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(std::to_string(k.along) + " along, " + std::to_string(k.across) + " across");
        const uint32_t advanced = Follow(racer, c, k.along, k.across, c);
        EXPECT_EQ(advanced, k.advances);
        AiState* ai = Ai(racer);
        EXPECT_EQ(ai->waypoint, k.advances ? WaypointAt(30) : c);
        // The distance is still the one to the waypoint it was heading for, even on an advance,
        // while the plane distance below is already measured to the new one.
        EXPECT_NEAR(Vehicle_GetWaypointDistance(racer), std::hypot(k.along, k.across), 1e-3f);
        EXPECT_NEAR(Ai_GetPlaneDistance(ai), Waypoint_GetPlaneDistance(ai->waypoint, Vehicle_GetPosition(racer)),
                    1e-5f);
        EXPECT_EQ(Ai_GetPreviousWaypoint(ai), Waypoint_GetPrevious(ai->waypoint));
    }
}

TEST_F(AiFollowerTest, WithoutANearestWaypointOrFarAwayItHolds)
{
    ASSERT_EQ(AddSceneWaypoints("Scenes\\Waypoints", "Loop"), 8u);
    GameObject* racer = AddRacer();
    Waypoint* c = WaypointAt(30);
    Waypoint* next = WaypointAt(40);
    // With 0 along, the racer is already inside the advance zone, so only a missing nearest
    // waypoint or the 500-unit rule can hold it. Beyond 500 it advances only if the nearest
    // waypoint is the one after its own; WaypointAt(70) is neither.
    const struct
    {
        float across;
        Waypoint* nearest;
        uint32_t advances;
    } cases[] = {
        {0, nullptr, 0},   // no nearest waypoint yet
        {499, c, 1},       {501, c, 0}, {501, WaypointAt(70), 0},
        {501, next, 1},    // far off, but the nearest approach runs from it
        {5000, next, 1},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.across);
        EXPECT_EQ(Follow(racer, c, 0.0f, k.across, k.nearest), k.advances);
    }

    // No path at all: nothing to follow.
    Waypoint_FreeAll();
    // The old AI state still points into the path just freed, so it is created again and starts
    // with no waypoint.
    Vehicle_CreateAi(racer);
    EXPECT_EQ(Ai_GetCurrentWaypoint(Ai(racer)), nullptr);
    EXPECT_EQ(Ai_UpdateFollower(Ai(racer)), 0u);
}

TEST_F(AiFollowerTest, ANewLapLiftsAComputerRacersDamageMeterToFifty)
{
    ASSERT_EQ(AddSceneWaypoints("Scenes\\Waypoints", "Loop"), 8u);
    GameObject* computer = AddRacer(1);
    GameObject* human = AddRacer(0);
    // A new lap raises damage below 50 to exactly 50 and leaves 70 alone; the human's value never
    // changes.
    const struct
    {
        GameObject* racer;
        float damage, after, onAnotherWaypoint;
    } cases[] = {
        {computer, 20, 50, 20}, {computer, 49.5f, 50, 49.5f}, {computer, 70, 70, 70}, {human, 20, 20, 20},
    };
    for (const auto& k : cases)
    {
        Vehicle_SetDamage(k.racer, k.damage);
        // WaypointAt(70) is the last of the eight, so advancing from it reaches the first waypoint
        // and begins a lap.
        ASSERT_EQ(Follow(k.racer, WaypointAt(70), 0.0f, 0.0f, Waypoint_GetFirst()), 1u);
        EXPECT_EQ(Ai_GetCurrentWaypoint(Ai(k.racer)), Waypoint_GetFirst());
        EXPECT_EQ(Vehicle_GetDamage(k.racer), k.after) << k.damage;
        // The new lap may have raised the value, so it is set again before the advance from 30 to
        // 40, which must leave it as it is.
        Vehicle_SetDamage(k.racer, k.damage);
        ASSERT_EQ(Follow(k.racer, WaypointAt(30), 0.0f, 0.0f, WaypointAt(40)), 1u);
        EXPECT_EQ(Vehicle_GetDamage(k.racer), k.onAnotherWaypoint) << k.damage;
    }
}

TEST_F(AiFollowerTest, TheStuckTimerCountsUpsideDownOrStandingAndHandsOverToTheRescue)
{
    ASSERT_EQ(AddSceneWaypoints("Scenes\\Waypoints", "Straight"), 10u);
    GameObject* computer = AddRacer(1);
    GameObject* human = AddRacer(0);
    GameObject* finished = AddRacer(0);
    // A human who has finished is treated like a computer racer: standing counts as stuck, not
    // just lying upside down.
    VehicleOf(finished)->driveState = kVehicleFinished;
    // Standing means a speed below 5 in either direction, so -3 counts and 5 does not. An up
    // vector pointing below the horizon counts at any speed and for every racer.
    const struct
    {
        GameObject* racer;
        float speed, upY;
        bool grows;
    } cases[] = {
        {computer, 2, 1, true},  {computer, -3, 1, true}, {computer, 5, 1, false}, {computer, 40, -0.2f, true},
        {human, 2, 1, false},    {human, 40, -0.2f, true}, {human, 0, -1, true},   {finished, 4.9f, 1, true},
        {finished, 20, 1, false},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(std::to_string(Vehicle_IsComputer(k.racer)) + " at " + std::to_string(k.speed));
        AiState* ai = Ai(k.racer);
        // Starting from half a second tells growth by one frame apart from a reset to zero.
        ai->stuckTime = 0.5f;
        Pose(k.racer, {0, 0, 5}, 0, k.speed);
        // The z part keeps the vector at unit length: -0.2 up gives 0.98.
        VehicleOf(k.racer)->up = {0, k.upY, std::sqrt(1 - k.upY * k.upY)};
        rescues.clear();
        Ai_UpdateStuckTimer(ai);
        EXPECT_NEAR(Ai_GetStuckTime(ai), k.grows ? 0.5f + kFrame : 0.0f, 1e-6f);
        // The rescue is called on every update, even with the timer at zero, and receives the
        // updated time together with the threshold.
        ASSERT_EQ(rescues.size(), 1u);
        EXPECT_EQ(rescues[0].vehicle, k.racer);
        EXPECT_EQ(rescues[0].timer, Ai_GetStuckTime(ai));
        EXPECT_EQ(rescues[0].threshold, 1.5f);
    }

    // The follower runs it on frames it holds, never on one it advances.
    rescues.clear();
    // 30 before the first waypoint is outside its zone, so the frame is held and the timer runs; 1
    // past it the follower advances and the count stays at 1.
    Pose(computer, {0, 0, -30}, 0, 0);
    VehicleOf(computer)->nearestWaypoint = Waypoint_GetFirst();
    Ai(computer)->waypoint = Waypoint_GetFirst();
    EXPECT_EQ(Ai_UpdateFollower(Ai(computer)), 0u);
    EXPECT_EQ(rescues.size(), 1u);
    Pose(computer, {0, 0, 1}, 0, 0);
    EXPECT_EQ(Ai_UpdateFollower(Ai(computer)), 1u);
    EXPECT_EQ(rescues.size(), 1u);
}

TEST_F(AiFollowerTest, InBattleAndGatherAStuckComputerReversesOutInstead)
{
    ASSERT_EQ(AddSceneWaypoints("Scenes\\Waypoints", "Straight"), 10u);
    GameObject* computer = AddRacer(1);
    GameObject* human = AddRacer(0);
    for (uint32_t mode : {GAME_MODE_BATTLE, GAME_MODE_GATHER})
    {
        GameMode_Set(mode);
        // New AI states put the stuck and reverse times back to zero, so the second mode counts
        // the same 38 frames as the first.
        Vehicle_CreateAi(computer);
        Vehicle_CreateAi(human);
        AiState* ai = Ai(computer);
        Pose(computer, {0, 0, 5}, 0, 0);
        Pose(human, {0, 0, 5}, 0, 0, 4);
        // A human has to be upside down here, since standing still alone does not count for one.
        VehicleOf(human)->up = {0, -1, 0};
        rescues.clear();
        int frames = 0;
        // The limit of 100 frames ends the loop if the reverse never starts.
        while (ai->reverseTime == 0.0f && frames < 100)
        {
            Ai_UpdateStuckTimer(ai);
            ++frames;
        }
        EXPECT_EQ(frames, 38) << "1.5 s of frames"; // 37 frames reach 1.48 s
        EXPECT_EQ(ai->reverseTime, 1.5f);
        EXPECT_EQ(Ai_GetStuckTime(ai), 0.0f);
        // While it reverses the stuck time keeps its value, then counts again.
        for (int i = 0; i < 10; ++i)
            Ai_UpdateStuckTimer(ai);
        EXPECT_EQ(Ai_GetStuckTime(ai), 0.0f);
        EXPECT_NEAR(ai->reverseTime, 1.5f - 10 * kFrame, 1e-5f);
        // After ten frames 1.1 s of reversing are left, which take 28 frames of 0.04 s; the last
        // two of these 30 count stuck time again.
        for (int i = 0; i < 30; ++i)
            Ai_UpdateStuckTimer(ai);
        EXPECT_EQ(ai->reverseTime, 0.0f);
        EXPECT_GT(Ai_GetStuckTime(ai), 0.0f);
        EXPECT_TRUE(rescues.empty());
        // A human in these modes is still handed to the rescue.
        Ai_UpdateStuckTimer(Ai(human));
        ASSERT_EQ(rescues.size(), 1u);
        EXPECT_EQ(rescues[0].vehicle, human);
        EXPECT_NEAR(rescues[0].timer, kFrame, 1e-6f);
    }
}
} // namespace
} // namespace test
