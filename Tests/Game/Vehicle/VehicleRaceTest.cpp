// A whole race without drawing: sixteen computer racers made with
// Vehicle_Create on the grid of the sample circuit, three laps in 0.04 s
// frames of the race's order (objects, places, physics, ground checks), the
// test standing in for the race's end rule.
#include "VehicleObjectFixture.h"

#include "Engine/Core/Process.h"
#include "Engine/Input/Input.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Platform/System/Input.h"
#include "Support/VirtualInput.h"
#include "Game/Mode/GameMode.h"
#include "Objects/Physics/Physics.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace test
{
namespace
{
const char* const kLevel = "Levels\\Circuit01\\";

class VehicleRaceTest : public VehicleObjectTest
{
protected:
    void SetUp() override
    {
        VehicleObjectTest::SetUp();
        rescuesAct = 1;
        GameMode_Set(GAME_MODE_SINGLE_RACE);
        Game_SetLapCount(3);
        BuildTrack();
        // A failed ASSERT inside BuildTrack returns from BuildTrack only, so the set-up has to ask
        // for failures itself before it goes on.
        ASSERT_FALSE(HasFailure());
        ASSERT_GT(AddSceneWaypoints((std::string(kLevel) + "Map").c_str()), 20u);
        grid = GridPlaces();
        // RunRace reads one grid entry for each standings place, so a smaller grid would be read
        // past its end.
        ASSERT_EQ(grid.size(), kStandingsPlaces);
    }

    // The circuit's road, kerbs, verges, walls and terrain in the world and the picks.
    void BuildTrack()
    {
        for (const char* part : {"Road", "Kerb", "Verge", "Wall", "Terrain"})
        {
            const std::string name = std::string(kLevel) + part;
            KhRigidBody* body = KhRigidBody_CreateFromModel(name.c_str(), world, 0.0f, kKhModelMesh, 1, 1, 1);
            ASSERT_NE(body, nullptr) << name;
            const Vector3d origin = {0, 0, 0};
            KhWorld_AddRigidBody(world, body, &origin, nullptr, nullptr);
            KhPick_AddRigidBody(body);
        }
    }

    // The "__TruckPosition<n>" nulls of the level's map, by number.
    static std::vector<std::pair<Vector3d, Vector3d>> GridPlaces()
    {
        // Keyed by number, so place 10 follows place 9 and not place 1 as it would in text order.
        // If a number occurs twice, the later node replaces the earlier one.
        std::map<int, std::pair<Vector3d, Vector3d>> byNumber;
        Scene* scene = Scene_Load((std::string(kLevel) + "Map").c_str(), nullptr, kSceneNoMeshes);
        EXPECT_NE(scene, nullptr);
        // EXPECT_NE does not leave the function, so the loop itself has to guard against a scene
        // that did not load.
        for (uint32_t i = 0; scene && i < scene->itemCount; ++i)
        {
            Node* node = Scene_GetNode(scene, i);
            const std::string name = NodeName(node);
            // Searching backwards from position 0 can match only at the start, so this skips names
            // that do not begin with the prefix.
            if (name.rfind("__TruckPosition", 0) != 0)
                continue;
            Vector3d at, forward, up;
            Node_GetWorldPosition(node, &at);
            Node_GetWorldOrientation(node, &forward, &up);
            // The prefix is 15 characters long, so "__TruckPosition12" gives 12. Position and
            // direction are copied here because the scene is destroyed before the list is built.
            byNumber[std::atoi(name.c_str() + 15)] = {at, forward};
        }
        Scene_Destroy(&scene);
        std::vector<std::pair<Vector3d, Vector3d>> places;
        for (const auto& [n, place] : byNumber)
            places.push_back(place);
        return places;
    }

    // The race stand-in's places: laps, then the waypoint being driven to,
    // then the distance left to it.
    struct Progress
    {
        int32_t laps;
        float order;
        float distance;
    };

    // A racer heading for the first waypoint is counted as at the very end of the lap before. With
    // lapsCompleted 1 it becomes lap 0 with order 1e9, ahead of a racer on lap 0 heading for the
    // last waypoint, and behind one with lapsCompleted 1 that already heads for the second.
    Progress ProgressOf(GameObject* racer) const
    {
        const Vehicle* v = VehicleOf(racer);
        const Waypoint* w = Ai_GetCurrentWaypoint(v->aiState);
        const float order = w ? Waypoint_GetOrder(w) : 0.0f;
        // Past the last waypoint the first one is the next lap's.
        const bool wrapped = w == Waypoint_GetFirst();
        return {v->lapsCompleted - (wrapped ? 1 : 0), wrapped ? 1e9f : order,
                w ? Vec3_Distance(&v->position, Waypoint_GetPosition(w)) : 0.0f};
    }

    // More laps win, then the higher waypoint order, then the shorter distance left. Equal
    // progress returns false both ways, as the sort's comparison needs.
    static bool Ahead(const Progress& a, const Progress& b)
    {
        if (a.laps != b.laps)
            return a.laps > b.laps;
        if (a.order != b.order)
            return a.order > b.order;
        return a.distance < b.distance;
    }

    // Finished racers come first, in the order the standings hold them, and the others follow by
    // progress. Each racer must have its vehicle by now, since its record is read without a check.
    void UpdatePlaces()
    {
        std::vector<uint32_t> order(racers.size());
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Progress is worked out once per racer before the sort, so the comparisons read ready
        // values and need not look up the waypoints again.
        std::vector<Progress> progress;
        for (const TestRacer& r : racers)
            progress.push_back(ProgressOf(r.vehicle));
        // A stable sort keeps racers with equal progress in slot order, so ties come out the same
        // in each run. The repeated race depends on that.
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            const bool af = VehicleOf(racers[a].vehicle)->driveState == kVehicleFinished;
            const bool bf = VehicleOf(racers[b].vehicle)->driveState == kVehicleFinished;
            if (af != bf)
                return af;
            if (af)
                return Standings_FindPlace(int32_t(a)) < Standings_FindPlace(int32_t(b));
            return Ahead(progress[a], progress[b]);
        });
        // The sorted list goes from place to racer and is turned round here: an order of 2, 0, 1
        // gives racer 2 place 0, racer 0 place 1 and racer 1 place 2.
        for (uint32_t place = 0; place < order.size(); ++place)
            racers[order[place]].place = int32_t(place);
    }

    // The two lists are indexed differently: standings by place, with the racer's index as value,
    // and raceTimes by the racer's index.
    struct Result
    {
        std::vector<int32_t> standings;
        std::vector<float> raceTimes;
        uint32_t frames = 0;
    };

    // Sixteen computers from the grid to the end, or to the time limit.
    Result RunRace()
    {
        Standings_Reset();
        for (uint32_t n = 0; n < kStandingsPlaces; ++n)
        {
            char name[64];
            // The sixteen racers share eight karts, so racers 0 and 8 both drive Kart00.
            std::snprintf(name, sizeof name, "Vehicles\\Config\\50cc\\Kart%02u.cfg", n % 8);
            GameObject* racer = Create(1, name);
            EXPECT_NE(racer, nullptr) << name;
            // ASSERT cannot be used in a function that returns a value, so a failed creation is
            // recorded by EXPECT and an empty result ends the run.
            if (!racer)
                return {};
            Object_SetPosition(racer, &grid[n].first, &g_upAxis, &grid[n].second);
            // The record is sampled after the move, so its position is already the grid place when
            // the first frame reads it.
            Vehicle_SampleState(racer);
        }
        std::vector<float> slowFor(racers.size(), 0.0f);
        Result result;
        const float dt = kFrame;
        // At 0.04 s a frame this is 10,000 frames, which keeps a race that never finishes from
        // running for ever.
        const uint32_t limit = uint32_t(400.0f / dt);
        for (; result.frames < limit && Standings_GetFinishedCount() < racers.size(); ++result.frames)
        {
            // The engine's clock moves on: last frame's forced actions end.
            Process_Update(dt);
            Objects_UpdatePool(pool, dt);
            // Places are worked out after the objects' update, so a racer that finished in this
            // frame is already sorted among the finishers. The objects see the new places in the
            // next frame.
            UpdatePlaces();
            KhWorld_Step(world, dt);
            for (uint32_t i = 0; i < racers.size(); ++i)
            {
                GameObject* racer = racers[i].vehicle;
                Vehicle_CheckGround(racer, 1);
                const Vehicle* v = VehicleOf(racer);
                // A value that is not a number would slip past the check below, since comparing it
                // with 5 is false and sets the slow time back to 0.
                EXPECT_TRUE(std::isfinite(v->position.x) && std::isfinite(v->position.y) &&
                            std::isfinite(v->position.z) && std::isfinite(v->speed) && std::isfinite(v->steer) &&
                            std::isfinite(v->throttle))
                    << "racer " << i << " frame " << result.frames;
                // A racer crawling for five seconds is stuck, unless a rescue or its finish explains it.
                const bool excused = v->driveState == kVehicleFinished || v->rescueBlockTime > 0.0f ||
                                     v->animState == kVehicleAnimExplode || result.frames * dt < 3.0f;
                // One fast or excused frame sets the time back to 0, so only about 125 slow frames
                // in a row count as stuck.
                slowFor[i] = v->speed < 5.0f && !excused ? slowFor[i] + dt : 0.0f;
                EXPECT_LT(slowFor[i], 5.0f) << "racer " << i << " stuck at frame " << result.frames;
            }
            // The break comes after the inner loop, so each racer of the failing frame is
            // reported, but not thousands of frames after it.
            if (HasFailure())
                break;
        }
        // Only the places taken so far are read. If the time limit ends the race, the list is
        // shorter than the field and the caller's size check shows it.
        for (uint32_t place = 0; place < Standings_GetFinishedCount(); ++place)
            result.standings.push_back(Standings_GetPlayerAtPlace(place));
        for (const TestRacer& r : racers)
            result.raceTimes.push_back(VehicleOf(r.vehicle)->raceTime);
        return result;
    }

    std::vector<std::pair<Vector3d, Vector3d>> grid;
};

// The keys' DirectInput codes.
enum : int
{
    kKeyUp = 200,
    kKeyDown = 208,
    kKeyLeft = 203,
    kKeyRight = 205,
    kKeyDelete = 211,
};

// One human on the keyboard, the test's hands on its keys.
class HumanRaceTest : public VehicleRaceTest
{
protected:
    void SetUp() override
    {
        VehicleRaceTest::SetUp();
        human = Create(0);
        ASSERT_NE(human, nullptr);
        v = VehicleOf(human);
        Object_SetPosition(human, &grid[0].first, &g_upAxis, &grid[0].second);
        Vehicle_SampleState(human);
    }

    // Keys and track direction outlive the fixture's objects, so a key left down or a reversed
    // track would carry over into the next test.
    void TearDown() override
    {
        for (const int key : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyDelete})
            Key(key, false);
        PumpMessages();
        RaceSetup_SetTrackDirection(0);
        VehicleRaceTest::TearDown();
    }

    static void Key(int code, bool down) { PushKey(Keyboard_ScancodeFromCode(code), down); }

    // Only these keys down for the frame.
    void Hold(std::initializer_list<int> keys)
    {
        for (const int key : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyDelete})
            Key(key, std::find(keys.begin(), keys.end(), key) != keys.end());
    }

    // Messages and input come first so that the keys set by Hold act on the objects' update of
    // this same frame. The rest follows RunRace's order, without the places.
    void Frame()
    {
        PumpMessages();
        Input_Update(kFrame);
        Process_Update(kFrame);
        Objects_UpdatePool(pool, kFrame);
        KhWorld_Step(world, kFrame);
        Vehicle_CheckGround(human, 1);
    }

    // Up held, and Left or Right towards the waypoint the follower heads for.
    void DriveTowardsTheWaypoint()
    {
        const Waypoint* w = Ai_GetCurrentWaypoint(v->aiState);
        const Vector3d* at = Waypoint_GetPosition(w);
        const float dx = at->x - v->position.x, dz = at->z - v->position.z;
        // Facing (0, 1) in x and z with the waypoint at dx -10, dz 10, this is 10 * 0 - (-10) * 1
        // = 10, so Left is held. Divided by the distance it is the sine of the angle on level
        // ground, and the 0.05 below leaves about three degrees each way without steering.
        const float cross = dz * v->forward.x - dx * v->forward.z; // left of the facing when above 0
        if (cross > 0.05f * std::sqrt(dx * dx + dz * dz))
            Hold({kKeyUp, kKeyLeft});
        else if (cross < -0.05f * std::sqrt(dx * dx + dz * dz))
            Hold({kKeyUp, kKeyRight});
        else
            Hold({kKeyUp});
    }

    GameObject* human = nullptr;
    Vehicle* v = nullptr;
};

TEST_F(HumanRaceTest, TheKeysDriveALapBrakeReverseAndRescue)
{
    int frames = 0;
    // 3,000 frames of 0.04 s are the two minutes allowed; the loop ends as soon as the lap counts.
    for (; frames < 3000 && v->lapsCompleted < 1; ++frames)
    {
        DriveTowardsTheWaypoint();
        Frame();
    }
    EXPECT_GE(v->lapsCompleted, 1) << "a lap in two minutes";
    // Guards against a lap counted too early: 870 m in 30 s would be 29 m/s, about 65 miles per
    // hour.
    EXPECT_GT(float(frames) * kFrame, 30.0f) << "870 m take longer";
    const float fast = v->speed;
    ASSERT_GT(fast, 15.0f);
    for (int i = 0; i < 50; ++i)
    {
        Hold({kKeyDown});
        Frame();
    }
    EXPECT_LT(v->speed, fast * 0.5f) << "braked for two seconds";
    bool reversed = false;
    for (int i = 0; i < 100 && !reversed; ++i)
    {
        Hold({kKeyDown});
        Frame();
        Vector3d velocity;
        KhRigidBody_GetLinearVelocity(human->body, &velocity);
        // Both the flag and the motion are asked for, as the flag could be set before the kart
        // moves back. The product with the facing is negative when moving backwards: a velocity of
        // (0, 0, -2) facing (0, 0, 1) gives -2.
        reversed = v->reverse && Vec3_Dot(&velocity, &v->forward) < -1.0f;
    }
    EXPECT_TRUE(reversed);
    for (int i = 0; i < 50 && v->speed > 1.0f; ++i)
    {
        Hold({});
        Frame();
    }
    // The rescue is seen through the held item it takes away, so the item must be something other
    // than 0 beforehand.
    v->heldItem = 2;
    Hold({kKeyDelete});
    Frame();
    EXPECT_EQ(v->heldItem, 0u) << "rescued on demand";
}

TEST_F(HumanRaceTest, AReversedTrackMirrorsTheSteering)
{
    // The same Left key must steer to opposite signs. Multiplying by the sign lets one check serve
    // both: -0.7 on the reversed track becomes 0.7.
    for (const auto& [direction, sign] : {std::pair{0u, 1.0f}, std::pair{1u, -1.0f}})
    {
        RaceSetup_SetTrackDirection(direction);
        // The steering gets five frames, 0.2 s, to build up past half.
        for (int i = 0; i < 5; ++i)
        {
            Hold({kKeyLeft});
            Frame();
        }
        EXPECT_GT(v->steer * sign, 0.5f) << direction;
        Hold({});
        Frame();
    }
}

TEST_F(VehicleRaceTest, SixteenComputersRunThreeLapsToTheFinish)
{
    const Result first = RunRace();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(first.standings.size(), kStandingsPlaces) << "all finish within 400 s";
    // Sorted copy, because adjacent_find only sees equal racers that stand next to each other; the
    // finishing order itself is still needed below.
    std::vector<int32_t> seen = first.standings;
    std::sort(seen.begin(), seen.end());
    EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end()) << "each finisher once";
    // Finishing order is race-time order.
    for (size_t p = 1; p < first.standings.size(); ++p)
        EXPECT_LE(first.raceTimes[size_t(first.standings[p - 1])], first.raceTimes[size_t(first.standings[p])]) << p;
    for (const TestRacer& r : racers)
        EXPECT_GE(VehicleOf(r.vehicle)->lapsCompleted, 3);

    // The same seed, the same race.
    // Everything made again from nothing.
    TearDown();
    std::filesystem::remove_all("DATA");
    SetUp();
    const Result second = RunRace();
    // Comparing the finishing order and the exact number of frames shows up any state that leaked
    // from one run into the other.
    EXPECT_EQ(second.standings, first.standings);
    EXPECT_EQ(second.frames, first.frames);
}
} // namespace
} // namespace test
