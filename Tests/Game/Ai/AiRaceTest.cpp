// The race driver with scripted rivals on the test scene's paths: avoidance
// and its side, the target speeds, catch-up against player slot 0, the
// steering gains and dead band, the hard-turn handbrake, the brake ramp, the
// air and the paths of one waypoint or none.
#include "RaceFixture.h"

#include "Game/Random/GameRandom.h"

namespace test
{
namespace
{
class AiRaceTest : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        ASSERT_EQ(AddSceneWaypoints("Scenes\\Waypoints", "Straight"), 10u);
        driver = AddRacer(1);
        rival = AddRacer(1);
        top = TopSpeed(driver);
        ASSERT_EQ(top, 60.0f);
        Park(rival);
    }

    // Far off the track and still.
    static void Park(GameObject* racer) { Pose(racer, {500, 0, 500}, 0, 0); }

    // The driver heading for the waypoint, at the point, facing the heading,
    // at the speed, the remaining distance as the follower found it.
    void Drive(Waypoint* c, Vector3d at, float heading, float speed, int32_t wheels = 4)
    {
        AiState* ai = Ai(driver);
        ai->waypoint = c;
        Pose(driver, at, heading, speed, wheels);
        ai->planeDistance = Waypoint_GetPlaneDistance(c, &at);
    }

    // A rival at the distance and bearing (degrees from the driver's facing,
    // positive towards +x), at the speed.
    void RivalAt(float distance, float bearing, float speed)
    {
        const Vector3d* at = Vehicle_GetPosition(driver);
        const Vector3d* f = Vehicle_GetForward(driver);
        const float b = bearing * kPi / 180.0f;
        const Vector3d d = {f->x * std::cos(b) + f->z * std::sin(b), 0, f->z * std::cos(b) - f->x * std::sin(b)};
        Pose(rival, {at->x + d.x * distance, at->y, at->z + d.z * distance}, 0, speed);
    }

    void UseAvoidance(float value)
    {
        WriteConfigFile("Configs\\GameData.cfg", "GameData {\nMisc {\nVehicleAvoidance = " + std::to_string(value) +
                                                     "\n}\n}\n");
        GameData_Load();
        ASSERT_EQ(GameData_GetVehicleAvoidance(), value);
    }

    // One frame of the driver from a clear state.
    AiState* Frame()
    {
        AiState* ai = Ai(driver);
        ai->throttle = 0.0f;
        ai->brakeRamp = 0.0f;
        ai->avoiding = nullptr;
        Ai_UpdateRace(ai);
        return ai;
    }

    GameObject* driver = nullptr;
    GameObject* rival = nullptr;
    float top = 0.0f;
};

TEST_F(AiRaceTest, ARivalAsideMakesItPressOnAndAimHalfAsFarTheOtherWay)
{
    ASSERT_EQ(GameData_GetVehicleAvoidance(), 0.5f);
    for (float side : {1.0f, -1.0f})
    {
        SCOPED_TRACE(side);
        Drive(WaypointAt(5), {0, 0, 20}, 0, 30);
        RivalAt(10, 30 * side, 30);
        const AiState* ai = Frame();
        // 10 × the frame time on top of the plain 0.5 ×.
        EXPECT_NEAR(Ai_GetThrottle(ai), -10.5f * kFrame, 1e-6f);
        EXPECT_FALSE(Braking(driver));
        // On the line a third of the half width over (1 - 10/15), halved, and
        // A = 0.5 of it: 6 × 0.5 × (1/3) × 0.5 = 0.5 away from the rival,
        // 2 on past the point level with the driver.
        const Vector3d* target = Ai_GetTargetPoint(ai);
        EXPECT_NEAR(target->x, -0.5f * side, 1e-4f);
        EXPECT_NEAR(target->z, 46.0f, 1e-4f);
        EXPECT_EQ(Ai_GetSteer(ai), 0.0f) << "half a unit over 26 ahead is inside the dead band";
    }

    // Behind it (beyond 100 degrees) only when nearer than 4.
    for (const auto& [distance, bearing, avoids] :
         std::vector<std::tuple<float, float, bool>>{{10, 120, false}, {3.9f, 120, true}, {3.9f, 175, false},
                                                      {14.9f, 90, true}, {15.1f, 10, false}})
    {
        Drive(WaypointAt(5), {0, 0, 20}, 0, 30);
        RivalAt(distance, bearing, 30);
        const AiState* ai = Frame();
        EXPECT_EQ(Ai_GetTargetPoint(ai)->z != 50.0f, avoids) << distance << " at " << bearing;
        EXPECT_NEAR(Ai_GetThrottle(ai), avoids ? -10.5f * kFrame : -0.5f * kFrame, 1e-6f)
            << distance << " at " << bearing;
    }
}

// Which way round: the side of the way to the rival that the waypoint lies
// on, kept while the same rival is avoided, judged by the waypoint after when
// the rival stands on the line to the current one.
TEST_F(AiRaceTest, TheWayRoundARivalIsChosenOnceAndKept)
{
    const auto across = [this] { return Ai_GetTargetPoint(Ai(driver))->x; };
    // The rival a metre to the right of the line: the driver aims left of it.
    Drive(WaypointAt(5), {0, 0, 20}, 0, 30);
    Pose(rival, {1, 0, 30}, 0, 0);
    Frame();
    EXPECT_LT(across(), 0.0f);
    // The driver drifts over to the far side and the rival's way round stays.
    AiState* ai = Ai(driver);
    for (float x : {-0.5f, 1.5f, 2.5f})
    {
        Drive(WaypointAt(5), {x, 0, 22}, 0, 30);
        Ai_UpdateRace(ai);
        EXPECT_LT(across(), 0.0f) << x;
    }
    // Once it has stopped avoiding, the way is chosen afresh: a rival left of
    // the line is passed on its right.
    Drive(WaypointAt(5), {0, 0, -40}, 0, 30);
    Ai_UpdateRace(ai);
    EXPECT_EQ(across(), 0.0f);
    Drive(WaypointAt(5), {-2.5f, 0, 22}, 0, 30);
    Pose(rival, {-3, 0, 30}, 0, 0);
    Ai_UpdateRace(ai);
    EXPECT_GT(across(), 0.0f);

    // Standing on the waypoint itself, the rival is passed on the side of the
    // way on from it that the driver is on.
    for (float x : {0.3f, -0.3f})
    {
        Drive(WaypointAt(5), {x, 0, 40}, 0, 30);
        Pose(rival, *Waypoint_GetPosition(WaypointAt(5)), 0, 0);
        const AiState* a = Frame();
        EXPECT_GT(across() * x, 0.0f) << x;
        EXPECT_NEAR(std::fabs(across()), 6 * 0.5f * (1 - 10.0f / 15), 0.01f) << x;
        EXPECT_TRUE(std::isfinite(Ai_GetSteer(a)));
    }
}

TEST_F(AiRaceTest, ASlowRivalAheadSetsHalfOfTheLowerOfCornerAndHalfTopSpeed)
{
    struct Case
    {
        const char* what;
        float distance, rivalSpeed, ownSpeed, climb;
        bool brakes;
    } cases[] = {
        // Corner factor 1 on the straight: min(60, 30) × 0.5 = 15 below 16.
        {"stopped at 12, above a quarter of top speed", 12, 0, 16, 0, true},
        {"the rival at a quarter of top speed", 12, 15, 16, 0, false},
        {"the driver at a quarter of top speed", 12, 0, 15, 0, false},
        {"climbing", 12, 0, 16, 0.3f, false},
        // Nearer than 8: (1 - 6/8) of 30 is 7.5, whatever the rival's speed.
        {"moving at 6", 6, 40, 7.6f, 0, true},
        {"moving at 6, slower", 6, 40, 7.4f, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Drive(WaypointAt(6), {0, 0, 20}, 0, c.ownSpeed);
        VehicleOf(driver)->forward = {0, c.climb, std::sqrt(1 - c.climb * c.climb)};
        RivalAt(c.distance, 0, c.rivalSpeed);
        const AiState* ai = Frame();
        EXPECT_EQ(Braking(driver), c.brakes);
        EXPECT_EQ(Ai_GetThrottle(ai) > 0.0f, c.brakes) << Ai_GetThrottle(ai);
    }

    // On the loop's waypoint of corner factor 0.4 (brake distance 30),
    // outside its corner zone: min(24, 30) × 0.5 = 12 below 16, and the
    // plain corner speed 24 above it.
    Waypoint_FreeAll();
    ASSERT_EQ(AddSceneWaypoints("Scenes\\Waypoints", "Loop"), 8u);
    Waypoint* c = WaypointAt(20);
    for (float remaining : {35.0f, 25.0f})
    {
        Drive(c, Near(c, -20), 0, 16);
        const Vector3d* travel = Waypoint_GetTravelDirection(c);
        VehicleOf(driver)->forward = *travel;
        Ai(driver)->planeDistance = -remaining;
        RivalAt(12, 0, 0);
        Frame();
        EXPECT_EQ(Braking(driver), remaining > 30.0f) << remaining << " before it";
    }
}

TEST_F(AiRaceTest, WithoutAvoidanceItNeverDodgesNorHandbrakes)
{
    UseAvoidance(0);
    Drive(WaypointAt(5), {0, 0, 20}, 0, 30);
    RivalAt(3, 0, 0);
    const AiState* ai = Frame();
    EXPECT_EQ(Ai_GetTargetPoint(ai)->x, 0.0f);
    EXPECT_EQ(Ai_GetTargetPoint(ai)->z, 50.0f);
    EXPECT_LT(Ai_GetThrottle(ai), 0.0f) << "straight speed, no slowing";
    for (float bearing : {-90.0f, -60.0f, 60.0f, 90.0f})
    {
        Drive(WaypointAt(5), {0, 0, 20}, bearing, 40);
        ai = Frame();
        EXPECT_EQ(Ai_GetHandbrake(ai), 0u) << bearing;
        EXPECT_EQ(std::fabs(Ai_GetSteer(ai)), 1.0f) << bearing;
    }
}

// The driver faces +z at 30 mph; the waypoint lies at the bearing given.
TEST_F(AiRaceTest, SteeringHasADeadBandAGainByZoneAndAHandbrakeForHardTurns)
{
    Waypoint_FreeAll();
    ASSERT_EQ(AddSceneWaypoints("Scenes\\Waypoints", "Loop"), 8u);
    Waypoint* c = WaypointAt(20); // brake distance 30
    const struct
    {
        float bearing, remaining, speed, steer;
        uint32_t handbrake;
    } cases[] = {
        {2, 40, 30, 0, 0},
        {-2.8f, 10, 30, 0, 0},
        {3, 40, 30, -0.0523360f * 1.5f, 0},
        {3, 10, 30, -0.0523360f * 2.5f, 0},
        {-20, 40, 30, 0.3420201f * 1.5f, 0},
        {-20, 10, 30, 0.3420201f * 2.5f, 0},
        {40, 10, 30, -1, 0},
        {60, 40, 30, -0.8660254f, 1},
        {-70, 10, 15.5f, 0.9396926f, 1},
        {60, 40, 15, -1, 0}, // not above 15 mph
        {53, 40, 30, -1, 0}, // sin 53° is below 0.8
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(std::to_string(k.bearing) + " degrees, " + std::to_string(k.remaining) + " before");
        const float b = k.bearing * kPi / 180.0f;
        const Vector3d* w = Waypoint_GetPosition(c);
        Drive(c, {w->x - 20 * std::sin(b), w->y, w->z - 20 * std::cos(b)}, 0, k.speed);
        Ai(driver)->planeDistance = -k.remaining;
        const AiState* ai = Frame();
        EXPECT_NEAR(Ai_GetSteer(ai), k.steer, 1e-5f);
        EXPECT_EQ(Ai_GetHandbrake(ai), k.handbrake);
    }
}

TEST_F(AiRaceTest, FarBeforeAWaypointTheBrakeStaysLight)
{
    const struct
    {
        float remaining, limit;
    } cases[] = {{151, 0.0025f}, {400, 0.0025f}, {75, 0.25f}, {0, 1.0f}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.remaining);
        Drive(WaypointAt(9), {0, 0, 90 - k.remaining}, 0, 70); // above top speed
        AiState* ai = Ai(driver);
        ai->brakeRamp = 0.0f;
        float highest = 0.0f;
        for (int frame = 0; frame < 200; ++frame)
        {
            Ai_UpdateRace(ai);
            highest = std::max(highest, Ai_GetThrottle(ai));
            if (frame == 0)
            {
                EXPECT_NEAR(Ai_GetThrottle(ai), std::min(0.2f * kFrame, k.limit), 1e-6f);
            }
        }
        EXPECT_NEAR(highest, k.limit, 1e-6f);
        EXPECT_TRUE(Braking(driver));
    }
}

TEST_F(AiRaceTest, InTheAirItLetsGo)
{
    Drive(WaypointAt(5), {0, 0, 20}, 0, 70);
    AiState* ai = Ai(driver);
    Ai_UpdateRace(ai);
    ASSERT_GT(Ai_GetThrottle(ai), 0.0f);
    ASSERT_TRUE(Braking(driver));
    for (float speed : {70.0f, 10.0f})
    {
        Drive(WaypointAt(5), {0, 0, 20}, 0, speed, 0);
        ai->throttle = -0.5f;
        Ai_UpdateRace(ai);
        EXPECT_EQ(Ai_GetThrottle(ai), 0.0f);
        EXPECT_EQ(ai->brakeRamp, 0.0f);
        EXPECT_FALSE(Braking(driver));
    }
}

TEST_F(AiRaceTest, AcceleratingRampsTheThrottleAndCutsTheBrake)
{
    Drive(WaypointAt(5), {0, 0, 20}, 0, 20);
    AiState* ai = Ai(driver);
    ai->throttle = 0.3f; // braking
    ai->brakeRamp = 0.3f;
    for (int frame = 1; frame <= 80; ++frame)
    {
        Ai_UpdateRace(ai);
        EXPECT_NEAR(Ai_GetThrottle(ai), std::max(0.3f - 0.5f * kFrame * frame, -1.0f), 1e-5f) << frame;
        EXPECT_EQ(ai->brakeRamp, 0.0f);
    }
    // At the target speed exactly it coasts.
    Drive(WaypointAt(5), {0, 0, 20}, 0, 60);
    Ai_UpdateRace(ai);
    EXPECT_EQ(Ai_GetThrottle(ai), 0.0f);
}

// The driver in slot 1 (computer) and the reference in slot 0, far apart.
class AiCatchUpTest : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        ASSERT_EQ(AddSceneWaypoints("Scenes\\Waypoints", "Straight"), 10u);
        reference = AddRacer(0);
        driver = AddRacer(1);
        Pose(reference, {300, 0, 300}, 0, 0);
    }

    // Waypoints of progress: laps × 10 + order, for the reference and the driver.
    void Progress(uint32_t referenceLap, float referenceOrder, uint32_t lap, float order)
    {
        VehicleOf(reference)->lap = referenceLap;
        Ai(reference)->waypoint = WaypointAt(referenceOrder);
        VehicleOf(driver)->lap = lap;
        AiState* ai = Ai(driver);
        ai->waypoint = WaypointAt(order);
        ai->catchUpTime = 0.0f;
        ai->catchUpOffset = 0.0f;
        const float z = Waypoint_GetPosition(ai->waypoint)->z - 5.0f;
        Pose(driver, {0, 0, z}, 0, 55);
        // Outside the corner zone, even of the last waypoint, which turns back.
        ai->planeDistance = -(Waypoint_GetBrakeDistance(ai->waypoint) + 5.0f);
    }

    // The next Math_RandomSigned after the seed.
    static float DrawAfter(uint32_t seed)
    {
        GameRandom_Seed(seed);
        return Math_RandomSigned();
    }

    // Biases that make every adjustment last, whatever the draw.
    void LastingAdjustments()
    {
        Ai(driver)->behindBias = 2.0f;
        Ai(driver)->aheadBias = 6.0f;
    }

    GameObject* reference = nullptr;
    GameObject* driver = nullptr;
};

TEST_F(AiCatchUpTest, ALeadOrALagStartsAnAdjustmentByTheSlotsParameters)
{
    RaceSetup_SetAIBehindRange(1, 3.0f);
    RaceSetup_SetAIAheadRange(1, 10.0f);
    const struct
    {
        uint32_t referenceLap;
        float referenceOrder;
        uint32_t lap;
        float order;
        float lead; // 0: none starts
        bool behind;
    } cases[] = {
        {0, 2, 0, 6, 4, true},   {0, 0, 0, 9, 0, true},   // exactly N - 1 ahead: none
        {0, 1, 1, 1, 10, true},  {0, 2, 2, 7, 10, true},  // a lead of 25 counts as 10
        {1, 3, 1, 8, 5, true},   {0, 5, 0, 5, 0, true},   // level
        {0, 8, 0, 5, 3, false},  {2, 6, 0, 1, 10, false}, // behind by 3 and by 25
        {1, 0, 0, 9, 1, false},  // a lap less one waypoint: behind by 1
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(std::to_string(k.lap * 10 + k.order) + " against " +
                     std::to_string(k.referenceLap * 10 + k.referenceOrder));
        Progress(k.referenceLap, k.referenceOrder, k.lap, k.order);
        const float r = DrawAfter(7);
        GameRandom_Seed(7);
        AiState* ai = Ai(driver);
        Ai_UpdateRace(ai);
        EXPECT_LT(Ai_GetThrottle(ai), 0.0f) << "the first frame keeps the straight speed, 60";
        if (k.lead == 0.0f)
        {
            EXPECT_EQ(ai->catchUpTime, 0.0f);
            continue;
        }
        const float range = k.behind ? 3.0f : 10.0f, bias = k.behind ? 0.25f : 2.0f;
        EXPECT_NEAR(ai->catchUpTime, k.lead * ((r + 0.5f) * range + bias), 1e-4f);
        EXPECT_FLOAT_EQ(ai->catchUpOffset, k.behind ? -12.0f : 12.0f);
    }
}

TEST_F(AiCatchUpTest, TheAdjustmentRunsFromTheNextFrameUntilItsTimeIsUp)
{
    LastingAdjustments();
    Progress(0, 2, 0, 7); // leads by 5: 60 - 12 = 48 below 55
    AiState* ai = Ai(driver);
    Ai_UpdateRace(ai);
    ASSERT_GE(ai->catchUpTime, 2.5f);
    EXPECT_LT(Ai_GetThrottle(ai), 0.0f);
    const float time = ai->catchUpTime;
    int frames = 0;
    while (ai->catchUpTime > 0.0f && frames < 1000)
    {
        Ai_UpdateRace(ai);
        EXPECT_TRUE(Braking(driver));
        ++frames;
    }
    EXPECT_NEAR(frames, time / kFrame, 1.0f);
    Ai(driver)->waypoint = WaypointAt(2); // level now: none starts again
    Ai_UpdateRace(ai);
    EXPECT_FALSE(Braking(driver));
}

TEST_F(AiCatchUpTest, NoAdjustmentForSlotZeroWithoutSkillOnceOverOrInTheDeathRace)
{
    const auto starts = [this](GameObject* racer) {
        AiState* ai = Ai(racer);
        ai->catchUpTime = 0.0f;
        Ai_UpdateRace(ai);
        return ai->catchUpTime > 0.0f;
    };
    LastingAdjustments();
    Progress(0, 2, 0, 7);
    ASSERT_TRUE(starts(driver));

    // Slot 0, even computer-driven, ahead of or behind the driver.
    VehicleOf(reference)->isComputer = 1;
    Pose(reference, {0, 0, 15}, 0, 20);
    EXPECT_FALSE(starts(reference));

    const struct
    {
        uint32_t skill;
        float order; // against the reference's 2
        bool starts;
    } skills[] = {{0, 7, false}, {0, 0, false}, {1, 7, true}, {1, 0, false}, {2, 7, false}, {2, 0, true}};
    for (const auto& k : skills)
    {
        Progress(0, 2, 0, k.order);
        Ai(driver)->skill = k.skill;
        EXPECT_EQ(starts(driver), k.starts) << "skill " << k.skill << " at " << k.order;
    }
    Ai(driver)->skill = 3;

    raceOver = 1;
    Progress(0, 2, 0, 7);
    EXPECT_FALSE(starts(driver));
    raceOver = 0;

    // The death race scales the straight speed instead: 60 × 0.8 = 48 below 55.
    GameMode_Set(GAME_MODE_DEATH_RACE);
    Ai(driver)->deathRaceScale = 0.8f;
    Progress(0, 2, 0, 7);
    EXPECT_FALSE(starts(driver));
    EXPECT_TRUE(Braking(driver));
    Ai(driver)->deathRaceScale = 1.0f;
    Ai_UpdateRace(Ai(driver));
    EXPECT_FALSE(Braking(driver));
}

TEST_F(AiRaceTest, OnAPathOfOneWaypointOrNoneEveryOutputStaysFinite)
{
    Waypoint_FreeAll();
    ASSERT_EQ(AddSceneWaypoints("Scenes\\Waypoints", "Single"), 1u);
    Waypoint* w = Waypoint_GetFirst();
    for (const Vector3d& at : {*Waypoint_GetPosition(w), Near(w, -3, 1), Near(w, 2)})
    {
        Drive(w, at, 0, 30);
        RivalAt(3, 0, 0);
        const AiState* ai = Frame();
        const Vector3d* target = Ai_GetTargetPoint(ai);
        EXPECT_TRUE(std::isfinite(target->x) && std::isfinite(target->y) && std::isfinite(target->z));
        EXPECT_TRUE(std::isfinite(Ai_GetSteer(ai)) && std::isfinite(Ai_GetThrottle(ai)));
    }
    // Standing on the waypoint, which is both ends of its approach: the
    // target is the waypoint itself.
    Drive(w, *Waypoint_GetPosition(w), 0, 30);
    RivalAt(3, 0, 0);
    EXPECT_EQ(Vec3_Distance(Ai_GetTargetPoint(Frame()), Waypoint_GetPosition(w)), 0.0f);

    Waypoint_FreeAll();
    Vehicle_CreateAi(driver);
    Pose(driver, {0, 0, 0}, 0, 30);
    AiState* ai = Ai(driver);
    ai->throttle = -1.0f;
    Ai_UpdateRace(ai);
    EXPECT_EQ(Ai_GetSteer(ai), 0.0f);
    EXPECT_GT(Ai_GetThrottle(ai), 0.0f) << "without a path it slows to a stop";
}
} // namespace
} // namespace test
