// The racers made from the race setup, their views laid out for one to five
// humans, the grid drop, the places each frame, and the fly-over into the
// race with its dip to black when it is skipped.
#include "../RaceLevelFixture.h"

#include "Game/Ai/AiInternal.h"
#include "Game/Camera/RaceCamera.h"
#include "Game/Setup/Startup.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cmath>

namespace test
{
namespace
{
// Gives the path under DATA/ where the cache looks for the named file. Backslashes become forward
// slashes, so std::filesystem splits the folders the same way on every platform.
std::string CachedFile(const char* name)
{
    char path[64];
    Cache_PathForName(path, sizeof path, name, 0, "cfb");
    std::string file = std::string("DATA/") + path;
    std::replace(file.begin(), file.end(), '\\', '/');
    return file;
}

Vector3d PositionOf(const Player* player)
{
    Vector3d p;
    Object_GetPosition(Player_GetVehicle(player), &p, nullptr, nullptr);
    return p;
}

class PlayersTest : public RaceLevelTest
{
};

TEST_F(PlayersTest, SeventeenRacersAskedSixteenMade)
{
    // Both vehicle limits are raised above the seventeen asked, so neither of them can be what
    // holds the count at sixteen.
    GameData_SetMaxVehicles(24);
    FrontEnd_GetData()->vehicleCount = 24;
    ASSERT_EQ(CreateRacers(17, 1), 16u);
    for (uint32_t slot = 0; slot < 16; ++slot)
    {
        const Player* player = Players_Get(slot);
        ASSERT_NE(player, nullptr) << slot;
        EXPECT_EQ(Player_GetSlot(player), slot);
        EXPECT_EQ(Player_IsComputer(player), slot > 0 ? 1u : 0u);
        EXPECT_EQ(Player_GetLives(player), GameData_GetMaxPlayerLives());
    }
    EXPECT_EQ(Players_Get(16), nullptr);
    EXPECT_EQ(Player_Create(kKarts[0], nullptr, 3, kPlayerComputer), nullptr) << "a full list";
    EXPECT_EQ(Game_GetViewportCount(), 1u);
    // Counts the vehicles in the pool as well as the players, so a vehicle built for a refused
    // racer and left behind would show.
    const std::vector<GameObject*> objects = PoolObjects(Players_GetPool());
    EXPECT_EQ(std::count_if(objects.begin(), objects.end(), Vehicle_IsVehicle), 16);
}

// A slot whose configuration does not load, or whose vehicle cannot be
// built, is left out; the others race.
TEST_F(PlayersTest, ASlotWithoutAVehicleIsLeftOut)
{
    // This file exists but gives only a name, while Missing.cfg is never written. The two slots
    // therefore fail at different steps: one has no configuration to load, the other loads one
    // that yields no vehicle.
    WriteConfigFile("Vehicles\\Config\\50cc\\Empty.cfg", "KhRaycastVehicle {\nName = Nobody\n}\n");
    Game_SetRacerCount(4);
    Game_SetHumanPlayerCount(1);
    const char* configs[] = {kKarts[0], "Vehicles\\Config\\50cc\\Missing.cfg", "Vehicles\\Config\\50cc\\Empty.cfg",
                             kKarts[3]};
    for (uint32_t slot = 0; slot < 4; ++slot)
    {
        RaceSetup_SetVehicleConfig(configs[slot], slot);
        RaceSetup_SetSlotComputer(slot > 0, slot);
    }
    // The result is not the number of racers made: it is 1 here although two exist.
    EXPECT_EQ(TruckMain_CreateRacers(), 1u);
    EXPECT_EQ(Players_GetCount(), 2u);
    EXPECT_NE(Players_Get(0), nullptr);
    // The failed slots stay empty and the later racer keeps slot 3. With a count of 2, code that
    // walks only the slots below the count would miss it.
    EXPECT_EQ(Players_Get(1), nullptr);
    EXPECT_EQ(Players_Get(2), nullptr);
    EXPECT_NE(Players_Get(3), nullptr);
    EXPECT_EQ(Player_Create(kKarts[1], nullptr, 0, kPlayerComputer), nullptr) << "a slot taken";
    EXPECT_EQ(Player_Create(kKarts[1], nullptr, 16, kPlayerComputer), nullptr) << "no such slot";
}

// A computer racer takes its configuration's "AI\" variant when there is
// one; a human never does.
TEST_F(PlayersTest, AComputerRacerTakesTheAIVariantOfItsConfiguration)
{
    const std::string variant = CachedFile("Vehicles\\Config\\50cc\\AI\\Kart01.cfg");
    std::filesystem::create_directories(std::filesystem::path(variant).parent_path());
    // The variant is a copy of another kart's configuration, so the vehicle's name tells which
    // file was read. With no options given, copy_file fails if the target is already there.
    std::filesystem::copy_file(CachedFile(kKarts[5]), variant);
    Game_SetRacerCount(3);
    Game_SetHumanPlayerCount(1);
    for (uint32_t slot = 0; slot < 3; ++slot)
    {
        RaceSetup_SetVehicleConfig(kKarts[1], slot);
        // The human sits in slot 1, between two computer racers, so the choice of file has to
        // follow the kind of racer and not the slot order.
        RaceSetup_SetSlotComputer(slot != 1, slot);
    }
    TruckMain_CreateRacers();
    ASSERT_EQ(Players_GetCount(), 3u);
    auto name = [](uint32_t slot) {
        return std::string(KhVehicle_GetName(Vehicle_GetPhysicsVehicle(Player_GetVehicle(Players_Get(slot)))));
    };
    ConfigEntry* config = Config_Load(kKarts[5]);
    ASSERT_NE(config, nullptr);
    Config_Release(config);
    EXPECT_EQ(name(0), name(2));
    EXPECT_NE(name(0), name(1));
    Player* human = Players_Get(1);
    // Compared as a whole and not bit by bit, so a computer flag or any other extra flag on the
    // human fails too.
    EXPECT_EQ(Player_GetFlags(human), uint32_t(kPlayerView));
}

// The views of one to five humans: cells row by row, the field of view and
// the far clip by their number, a mirrored picture on a reversed track.
TEST_F(PlayersTest, ViewsAreLaidOutForOneToFiveHumans)
{
    // Rectangles are left, top, width and height as fractions of the screen. From one view to four
    // the far clip falls by a quarter of 700 each time: 700, 525, 350, 175. Five humans get the
    // layout of four, since no more than four views are made. Rows left out of a case are zero and
    // are not read.
    const struct
    {
        uint32_t humans;
        float rects[4][4];
        float fov;
        float far;
    } cases[] = {
        {1, {{0, 0, 1, 1}}, 1.0f, 700.0f},
        {2, {{0, 0, 1, 0.5f}, {0, 0.5f, 1, 0.5f}}, 0.5f, 525.0f},
        {3, {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 0.5f}}, 1.0f, 350.0f},
        {4, {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}}, 1.0f, 175.0f},
        {5, {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}}, 1.0f, 175.0f},
    };
    for (const auto& c : cases)
        for (const uint32_t direction : {0u, 1u})
        {
            SCOPED_TRACE(std::to_string(c.humans) + " humans, direction " + std::to_string(direction));
            RaceSetup_SetTrackDirection(direction);
            // One computer racer is added after the humans, so each case also has a slot that must
            // stay without a view.
            ASSERT_EQ(CreateRacers(c.humans + 1, c.humans), c.humans + 1);
            Players_ResetToStart(nullptr, nullptr);
            EXPECT_EQ(Game_GetViewportCount(), std::min(c.humans, 4u));
            for (uint32_t slot = 0; slot <= c.humans; ++slot)
            {
                Player* player = Players_Get(slot);
                Viewport* view = Player_GetViewport(player);
                if (slot >= std::min(c.humans, 4u))
                {
                    EXPECT_EQ(view, nullptr) << slot << ": a computer racer, or a fifth human";
                    continue;
                }
                ASSERT_NE(view, nullptr) << slot;
                float rect[4];
                Player_GetViewRect(player, rect);
                for (int k = 0; k < 4; ++k)
                    EXPECT_FLOAT_EQ(rect[k], c.rects[slot][k]) << slot << " " << k;
                EXPECT_EQ(view->width, uint16_t(c.rects[slot][2] * kWidth)) << slot;
                EXPECT_FLOAT_EQ(view->fov, c.fov);
                EXPECT_FLOAT_EQ(view->farPlane, c.far);
                EXPECT_FLOAT_EQ(view->nearPlane, 0.4f);
                // The mirrored picture is carried by the sign of the aspect: negative on the
                // reversed track, otherwise not.
                EXPECT_EQ(view->aspect < 0, direction != 0);
            }
            // A second reset keeps the viewports and takes a new far clip.
            Viewport* first = Player_GetViewport(Players_Get(0));
            // 400 is in none of the cases above, so finding it shows that the level's far clip
            // replaces the one chosen by the number of views, and is not scaled down by it: four
            // views get 400 as well, not 175.
            PlayersLevelView level = {0.4f, 400.0f, 1, nullptr, nullptr};
            Players_SetLevelView(&level);
            Players_ResetToStart(nullptr, nullptr);
            EXPECT_EQ(Player_GetViewport(Players_Get(0)), first);
            EXPECT_FLOAT_EQ(first->farPlane, 400.0f);
            // The next pass needs free slots and expects the far clips of the table again, so the
            // racers and the level's view must both be gone by then.
            Players_Shutdown();
            Players_Init();
        }
    RaceSetup_SetTrackDirection(0);
}

// Dropped onto the ground below its grid position, the chassis just clear of
// it, or left at the grid's height where there is none within 300 m; the
// karts dropped on the ground come to rest on their wheels.
TEST_F(PlayersTest, TheGridDropPutsEachKartOnTheGroundBelowIt)
{
    Ground();
    ASSERT_EQ(CreateRacers(4, 1), 4u);
    // Ground lies at height 0 under the first three: one starts a little above it, one almost on
    // it, and one 250 m up, still inside the 300 m search. The fourth, at x = 250, has none below
    // and must keep its height of 4.
    const Vector3d grids[] = {{0, 2.5f, 0}, {5, 0.2f, 3}, {-30, 250, 10}, {250, 4, 0}};
    const bool grounded[] = {true, true, true, false};
    const float headings[] = {0, 90, 200, 45};
    for (uint32_t slot = 0; slot < 4; ++slot)
    {
        const float h = headings[slot] * kPi / 180;
        // Headings turn from +z towards +x: 0 degrees gives (0, 0, 1) and 90 degrees gives (1, 0,
        // 0).
        const Vector3d forward = {std::sin(h), 0, std::cos(h)};
        Players_SetGridPosition(slot, &grids[slot], &forward, &g_upAxis);
    }
    Players_ResetToStart(nullptr, nullptr);
    // Measured from the body's bounding box, because the vehicle's position alone does not tell
    // how far its underside is from the ground.
    auto lowest = [](const Player* player) {
        Vector3d low, high;
        KhRigidBody_GetBoundingBox(Player_GetVehicle(player)->body, &low, &high);
        return low.y;
    };
    for (uint32_t slot = 0; slot < 4; ++slot)
    {
        SCOPED_TRACE(slot);
        Player* player = Players_Get(slot);
        Vector3d p, up, forward;
        Object_GetPosition(Player_GetVehicle(player), &p, &up, &forward);
        EXPECT_NEAR(p.x, grids[slot].x, 1e-3f);
        EXPECT_NEAR(p.z, grids[slot].z, 1e-3f);
        if (grounded[slot])
        {
            EXPECT_GT(lowest(player), 0.0f) << "clear of the ground";
            EXPECT_LT(lowest(player), 0.1f) << "on it";
        }
        else
            EXPECT_NEAR(p.y, grids[slot].y, 1e-3f);
        const float h = headings[slot] * kPi / 180;
        EXPECT_NEAR(forward.x, std::sin(h), 1e-3f);
        EXPECT_NEAR(forward.z, std::cos(h), 1e-3f);
        // Place and previous place both start as the slot, so no racer seems to have gained or
        // lost a place on the first frame.
        EXPECT_EQ(Player_GetPlace(player), slot);
        EXPECT_EQ(Player_GetPreviousPlace(player), slot);
        Vector3d v;
        KhRigidBody_GetLinearVelocity(Player_GetVehicle(player)->body, &v);
        EXPECT_EQ(Vec3_LengthSq(&v), 0.0f);
        // The reset leaves every vehicle with a driver state, the human's in slot 0 included.
        // Before the grid drop there is none.
        EXPECT_NE(Vehicle_GetAiState(Player_GetVehicle(player)), nullptr);
    }
    Step(75);
    // The fourth kart is left out, as it has no ground to come to rest on.
    for (uint32_t slot = 0; slot < 3; ++slot)
    {
        SCOPED_TRACE(slot);
        Player* player = Players_Get(slot);
        Vector3d v;
        KhRigidBody_GetLinearVelocity(Player_GetVehicle(player)->body, &v);
        // The speed is squared, so the limit of 0.01 means 0.1 m/s.
        EXPECT_LT(Vec3_LengthSq(&v), 0.01f) << "at rest";
        EXPECT_GT(lowest(player), -0.05f) << "not sunk into the ground";
        EXPECT_LT(lowest(player), 0.5f) << "not thrown off it";
    }
    // In the death race the computer racers have one life.
    GameMode_Set(GAME_MODE_DEATH_RACE);
    // The lives are given out by the reset, so the mode has to be set before it. The same racers
    // can be reset again without being made anew.
    Players_ResetToStart(nullptr, nullptr);
    EXPECT_EQ(Player_GetLives(Players_Get(0)), GameData_GetMaxPlayerLives());
    EXPECT_EQ(Player_GetLives(Players_Get(1)), 1);
}

// The ground under each kart on Circuit01's grid: with two views every racer
// finds it each frame, with three only the racer whose turn it is, each in
// turn.
TEST_F(PlayersTest, TheGroundIsFoundEveryFrameOrInTurnsBeyondTwoViews)
{
    for (const uint32_t humans : {2u, 3u})
    {
        SCOPED_TRACE(humans);
        ASSERT_EQ(CreateRacers(5, humans), 5u);
        LoadLevel(kCircuit01);
        std::vector<uint32_t> found(5, 0);
        for (int frame = 0; frame < 5; ++frame)
        {
            // Cleared before each update, so a ground object seen afterwards was found in this
            // very frame and is not left from an earlier one.
            for (uint32_t slot = 0; slot < 5; ++slot)
                Vehicle_SetGroundObject(Player_GetVehicle(Players_Get(slot)), nullptr);
            Players_Update(0.04f);
            uint32_t now = 0;
            for (uint32_t slot = 0; slot < 5; ++slot)
                if (GameObject* ground = Vehicle_GetGroundObject(Player_GetVehicle(Players_Get(slot))))
                {
                    EXPECT_TRUE(Ground_IsGround(ground)) << slot;
                    ++found[slot], ++now;
                }
            EXPECT_EQ(now, humans == 2 ? 5u : 1u) << frame;
        }
        // Five frames for five racers make one full round: with three views each must have been
        // served exactly once. A turn that skipped one racer and served another twice would give a
        // 0 and a 2 here, though each frame's count was right.
        EXPECT_EQ(found, std::vector<uint32_t>(5, humans == 2 ? 5u : 1u));
        Players_Shutdown();
        Objects_EmptyPool(pool);
        Players_Init();
    }
}

// Every frame the racers are ranked: more laps first, then the later
// waypoint, then the nearer to it; gather by its pickups.
TEST_F(PlayersTest, BeforeTheGridDropRacersWithoutADriverKeepTheirSlotOrder)
{
    ASSERT_EQ(CreateRacers(3, 1), 3u);
    // Without a driver state there is no waypoint to rank by, so the ranking below has to cope
    // with a null one.
    for (uint32_t slot = 0; slot < 3; ++slot)
        ASSERT_EQ(Vehicle_GetAiState(Player_GetVehicle(Players_Get(slot))), nullptr) << slot;
    Players_UpdatePlaces();
    for (uint32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(Player_GetPlace(Players_Get(slot)), slot);
}

TEST_F(PlayersTest, PlacesFollowLapsWaypointsAndDistanceEachFrame)
{
    ASSERT_EQ(CreateRacers(4, 1), 4u);
    LoadLevel(kCircuit01);
    // The standings below use waypoint orders up to 9, so the level must have enough waypoints to
    // place the karts at.
    ASSERT_GT(Waypoint_GetCount(), 20u);
    struct Standing
    {
        uint32_t lap;
        float order;
        // The squared distance to the waypoint, in square metres.
        float distance;
    };
    // Place 0 is the lead. In the second frame slot 2 leads by its lap; slots 0 and 3 share
    // waypoint 5, where 10.5 beats 30.5, so slot 3 is second and slot 0 third; slot 1 is last at
    // waypoint 3, although it is the nearest to its own. In the fourth frame 10.5, 10.9 and 10.7
    // all count as 10, so those three keep their slot order behind the 9.
    const struct
    {
        Standing racers[4];
        uint32_t places[4];
    } frames[] = {
        {{{0, 0, 30.5f}, {0, 0, 20.5f}, {0, 0, 10.5f}, {0, 0, 40.5f}}, {2, 1, 0, 3}},
        {{{0, 5, 30.5f}, {0, 3, 1.5f}, {1, 0, 50.5f}, {0, 5, 10.5f}}, {2, 3, 0, 1}},
        {{{2, 1, 5.5f}, {2, 1, 5.5f}, {1, 9, 1.5f}, {2, 1, 5.8f}}, {0, 1, 3, 2}}, // a tie keeps the slot order
        {{{0, 0, 10.5f}, {0, 0, 10.9f}, {0, 0, 9.5f}, {0, 0, 10.7f}}, {1, 2, 0, 3}}, // whole metres squared
    };
    // The places before the first ranking are those of the grid, which equal the slots.
    uint32_t previous[4] = {0, 1, 2, 3};
    for (const auto& frame : frames)
    {
        for (uint32_t slot = 0; slot < 4; ++slot)
        {
            GameObject* vehicle = Player_GetVehicle(Players_Get(slot));
            const Standing& s = frame.racers[slot];
            VehicleOf(vehicle)->lap = s.lap;
            // The walk stops only on an exact match, so every order used in the table must exist
            // in the level.
            Waypoint* w = Waypoint_GetFirst();
            while (Waypoint_GetOrder(w) != s.order)
                w = Waypoint_GetNext(w);
            Vehicle_GetAiState(vehicle)->waypoint = w;
            const Vector3d* at = Waypoint_GetPosition(w);
            // Moved along x by the root, so that the squared distance comes out as the table's
            // value: 30.5 needs about 5.52 m. The fractions keep rounding from carrying a value
            // over to the next whole number.
            const Vector3d p = {at->x + std::sqrt(s.distance), at->y, at->z};
            Object_SetPosition(vehicle, &p, nullptr, nullptr);
        }
        Players_UpdatePlaces();
        for (uint32_t slot = 0; slot < 4; ++slot)
        {
            EXPECT_EQ(Player_GetPlace(Players_Get(slot)), frame.places[slot]) << slot;
            EXPECT_EQ(Player_GetPreviousPlace(Players_Get(slot)), previous[slot]) << slot;
            previous[slot] = frame.places[slot];
        }
    }
    GameMode_Set(GAME_MODE_GATHER);
    // The most pickups lead: 4, 2, 1, 0 puts slots 1, 3, 0, 2 in that order. Laps and waypoints
    // still stand as in the last frame, where slot 2 led, so its last place shows that they no
    // longer count.
    const uint32_t gathered[4] = {1, 4, 0, 2};
    for (uint32_t slot = 0; slot < 4; ++slot)
        Vehicle_SetPickupCount(Player_GetVehicle(Players_Get(slot)), 0, gathered[slot]);
    Players_UpdatePlaces();
    const uint32_t places[4] = {2, 0, 3, 1};
    for (uint32_t slot = 0; slot < 4; ++slot)
        EXPECT_EQ(Player_GetPlace(Players_Get(slot)), places[slot]) << slot;
    // The vehicles read their racer's place.
    Vehicle_UpdatePlace(Player_GetVehicle(Players_Get(1)));
    EXPECT_EQ(VehicleOf(Player_GetVehicle(Players_Get(1)))->place, 0);
}

// The view follows the level's fly-over from a fade-in to its end; skipped,
// it dips to black and back and the view goes over to the race camera.
TEST_F(PlayersTest, AFlyOverRunsIntoTheRaceAndASkipDipsToBlackAndBack)
{
    ASSERT_EQ(CreateRacers(3, 2), 3u);
    LoadLevel(kCircuit01);
    Scene* flyOver = Track_GetGridCamera();
    ASSERT_NE(flyOver, nullptr);
    Node* camera = Track_GetGridCameraNode();
    ASSERT_NE(camera, nullptr);
    Player* human = Players_Get(0);
    Player* computer = Players_Get(2);
    EXPECT_TRUE(Player_IsInFlyOver(human));
    EXPECT_FLOAT_EQ(Player_GetOverlayAlpha(human), 255.0f);
    Players_Update(0.04f);
    EXPECT_FALSE(Player_IsInFlyOver(computer));
    // The fades must come out the same at different frame times, also at one that does not divide
    // a second evenly.
    for (float dt : {0.02f, 0.033f, 0.04f})
    {
        SCOPED_TRACE(dt);
        // With the scene at its start this call does not end the fly-over: the views fade in and
        // are still on it a second later. Further down, with the scene at its end, the same call
        // starts the cut to the race.
        Scene_SetTime(flyOver, 0);
        Players_SkipFlyOver(); // from black
        for (float t = 0; t < 1.0f; t += dt)
            Players_Update(dt);
        EXPECT_FLOAT_EQ(Player_GetOverlayAlpha(human), 0.0f) << "faded in";
        ASSERT_TRUE(Player_IsInFlyOver(human));
        for (uint32_t slot : {0u, 1u})
        {
            Vector3d eye, shot;
            Node_GetWorldPosition(Game_GetFrame(int32_t(slot)), &eye);
            Node_GetWorldPosition(camera, &shot);
            EXPECT_NEAR(Vec3_DistanceSq(&eye, &shot), 0.0f, 1e-4f) << "every view on the fly-over";
        }
        // Two views follow the one scene. Were it advanced once for each view, it would stand near
        // 2 after this second. At 0.033 the loop makes 31 steps, which is 1.023.
        EXPECT_GT(Scene_GetTime(flyOver), 0.9f);
        EXPECT_LT(Scene_GetTime(flyOver), 1.1f) << "advanced once a frame for both views";

        Scene_SetTime(flyOver, Scene_GetLength(flyOver)); // what a select does
        Players_SkipFlyOver();
        // The dip does not start from a clear picture: the overlay is at 200 at once, before the
        // next update, and goes on to 255 from there.
        EXPECT_FLOAT_EQ(Player_GetOverlayAlpha(human), 200.0f);
        float darkest = 0, t = 0, backAt = -1;
        for (; t < 1.0f; t += dt)
        {
            Players_Update(dt);
            darkest = std::max(darkest, Player_GetOverlayAlpha(human));
            // Keeps the first frame that is clear again after full black. The exact 255 means that
            // the overlay has to stop at full black for at least one frame at each frame time, not
            // merely come close.
            if (backAt < 0 && darkest == 255.0f && Player_GetOverlayAlpha(human) == 0.0f)
                backAt = t;
        }
        EXPECT_FLOAT_EQ(darkest, 255.0f);
        EXPECT_GT(backAt, 0.2f);
        EXPECT_LT(backAt, 0.36f);
        EXPECT_FALSE(Player_IsInFlyOver(human));
        EXPECT_FALSE(Player_IsInFlyOver(Players_Get(1)));
        // On the race camera behind the kart.
        Vector3d eye, kart;
        Node_GetWorldPosition(Game_GetFrame(0), &eye);
        kart = PositionOf(human);
        EXPECT_LT(Vec3_DistanceSq(&eye, &kart), 15.0f * 15.0f);
        // The fly-over is over for these racers, so the next frame time needs new ones and a fresh
        // load. The scene, node and player pointers belong to the old load and are fetched again.
        Players_Shutdown();
        Players_Init();
        ASSERT_EQ(CreateRacers(3, 2), 3u);
        Players_SetLevelView(nullptr);
        LoadLevel(kCircuit01);
        flyOver = Track_GetGridCamera();
        camera = Track_GetGridCameraNode();
        human = Players_Get(0);
    }
}

// Run to its end, the fly-over darkens in its last quarter second and the
// view comes up behind the kart.
TEST_F(PlayersTest, AFlyOverRunToItsEndDarkensThenShowsTheRace)
{
    ASSERT_EQ(CreateRacers(1, 1), 1u);
    LoadLevel(kCircuit01);
    Scene* flyOver = Track_GetGridCamera();
    ASSERT_NE(flyOver, nullptr);
    Player* human = Players_Get(0);
    const float length = Scene_GetLength(flyOver);
    ASSERT_GT(length, 1.0f);
    float atEnd = 0;
    for (float t = 0; t < length + 1.0f; t += 0.04f)
    {
        // Read before the update, so the one frame in which the view changes over can be told and
        // its overlay kept. If the change never came, atEnd would stay 0 and fail below.
        const bool flying = Player_IsInFlyOver(human);
        Players_Update(0.04f);
        if (flying && !Player_IsInFlyOver(human))
            atEnd = Player_GetOverlayAlpha(human);
        // Leaves out the fade-in and the darkening. The update has already moved the scene on by
        // 0.04, so the last frame checked stands at most at length - 0.26, just before the last
        // quarter second.
        if (t > 0.5f && t < length - 0.3f)
        {
            ASSERT_EQ(Player_GetOverlayAlpha(human), 0.0f) << t;
        }
    }
    // Not held to exactly 255, since steps of 0.04 s need not land on the very end of the scene.
    EXPECT_GT(atEnd, 200.0f) << "dark at the cut";
    EXPECT_FALSE(Player_IsInFlyOver(human));
    EXPECT_EQ(Player_GetOverlayAlpha(human), 0.0f);
}
} // namespace
} // namespace test
