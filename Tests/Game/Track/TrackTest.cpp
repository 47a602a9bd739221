// A level file's "TrackConfig" as the race reads it: the rules by difficulty,
// the laps, the split screen's far clip, gravity and fog; the map scene's
// markers turned into grid positions, the racing line and camera points, the
// pickups the time trial leaves out, the respawn points among the objects,
// and the objectives the objects report.
#include "../RaceLevelFixture.h"

#include "Game/Camera/RaceCamera.h"
#include "Game/Setup/Switches.h"
#include "Engine/Base/Hash.h"
#include "Engine/Core/App.h"
#include "Scene/Graph/Node.h"

#include <cmath>
#include <sstream>

namespace test
{
namespace
{
// The one level file of these tests; WriteLevel replaces it, and LoadLevel is given the same path.
constexpr const char* kLevel = "Configs\\Levels\\Test.cfg";

// A null of the map scene: name, position and heading in degrees (0 faces +z).
struct MapNode
{
    std::string name;
    Vector3d at;
    float heading = 0.0f;
};

// A version 1 LightWave scene of nulls.
void WriteMap(const char* path, const std::vector<MapNode>& nodes)
{
    std::ostringstream text;
    text << "LWSC\n1\n\nFirstFrame 1\nLastFrame 60\nFramesPerSecond 30\n\n";
    // The motion has nine channels and one key. The key's line holds position, then heading, pitch
    // and bank, then scale: a pickup at 0, 1, 5 with heading 0 is written as 0 1 5 0 0 0 1 1 1.
    // The line after it is the key's frame and its curve settings.
    for (const MapNode& n : nodes)
        text << "AddNullObject " << n.name << "\nObjectMotion (unnamed)\n  9\n  1\n  " << n.at.x << " " << n.at.y
             << " " << n.at.z << " " << n.heading << " 0 0 1 1 1\n  0 0 0.0 0.0 0.0\nEndBehavior 1\n\n";
    // The game's path becomes one on disk: Levels\Test\Map.lws turns into
    // DATA/Levels/Test/Map.lws, and its folder is made before the file is written.
    std::string file = std::string("DATA/") + path;
    for (char& c : file)
        c = c == '\\' ? '/' : c;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    WriteFile(file, text.str());
}

// Puts the keys into a single TrackConfig section. The file is written anew, so a key left out of
// this call is absent even if an earlier call had it.
void WriteLevel(const std::string& keys)
{
    WriteConfigFile(kLevel, "TrackConfig {\n" + keys + "\n}\n");
}

class TrackTest : public RaceLevelTest
{
protected:
    // Nothing is cleared between two loads here. Several tests depend on that to see which values
    // a second level keeps and which go back to a default.
    void Load(const std::string& keys)
    {
        WriteLevel(keys);
        LoadLevel(kLevel);
    }
};

TEST_F(TrackTest, TrackTimeAndStuntTargetByDifficultyOrKept)
{
    EXPECT_FLOAT_EQ(Game_GetTrackTime(), 3600.0f) << "after the game data";
    // A key without a number wins over the numbered ones. The numbered keys count from 0 while
    // difficulties count from 1, so difficulty 2 reads TrackTime1 and difficulty 3 reads
    // TrackTime2; difficulty 0 matches none of them.
    const struct
    {
        const char* keys;
        uint32_t difficulty;
        uint32_t promo;
        float time;
        uint32_t target;
    } cases[] = {
        {"TrackTime = 120\nTrackTime1 = 200\nStuntTarget = 900\nStuntTarget1 = 2500", 2, 0, 120, 900},
        {"TrackTime1 = 200\nStuntTarget1 = 2500", 2, 0, 200, 2500},
        {"TrackTime0 = 240\nTrackTime2 = 170\nStuntTarget0 = 1500", 1, 0, 240, 1500},
        {"TrackTime0 = 240\nTrackTime2 = 170\nStuntTarget2 = 4000", 3, 0, 170, 4000},
        {"TrackTime0 = 240\nStuntTarget0 = 1500", 2, 0, 77, 55}, // neither for difficulty 2: kept
        {"TrackTime0 = 240", 0, 0, 77, 55},
        {"", 2, 0, 77, 55},
        {"TrackTime = 120\nStuntTarget = 900", 2, 1, 77, 55}, // the promotional demo keeps its own
        {"StuntTarget = -5", 2, 0, 77, 0},                   // no negative target in an unsigned count
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys);
        Game_SetDifficulty(c.difficulty);
        // Values that no level above sets. Reading 77 or 55 after the load therefore means that
        // the load left them alone.
        Game_SetTrackTime(77);
        Game_SetStuntTarget(55);
        // The switches are read from the command line, so it is set first. The reset drops what
        // the case before had switched on, and all of it comes before the load, which depends on
        // the demo switch.
        App_SetCommandLine(c.promo ? "-PromoDemo" : "");
        Game_ResetSwitches();
        Game_ReadSwitches();
        Load(c.keys);
        EXPECT_FLOAT_EQ(Game_GetTrackTime(), c.time);
        EXPECT_EQ(Game_GetStuntTarget(), c.target);
    }
    // Leaves a command line without the demo switch and resets the switches, so that the setting
    // cannot reach a later test.
    App_SetCommandLine("-quiet");
    Game_ResetSwitches();
}

TEST_F(TrackTest, LapsComeFromTheLevelElseFromTheRaceStart)
{
    // The count has to be set before Track_Init, which remembers it as the race's own. That is why
    // the second load below gives 5 again and not the 2 of the level before.
    Game_SetLapCount(5);
    Track_Init(pool); // the race starts with five laps
    Load("numLaps = 2");
    EXPECT_EQ(Game_GetLapCount(), 2u);
    Load("");
    EXPECT_EQ(Game_GetLapCount(), 5u);
    // The gather counts behave differently from the laps: a level that names none sets them to 0
    // instead of keeping what was there.
    Game_SetGatherRequired(4);
    Game_SetGatherOptional(1, 3);
    Load("");
    EXPECT_EQ(Game_GetGatherRequired(), 0u);
    EXPECT_EQ(Game_GetGatherOptional(1), 0u);
}

// With two views the far clip is the level's for two views as it stands, and
// without that key 0.75 of its far clip; the near clip is the level's.
TEST_F(TrackTest, TheFarClipForTwoViewsIsNotReduced)
{
    ASSERT_EQ(CreateRacers(2, 2), 2u);
    ASSERT_EQ(Players_GetViewPlayerCount(), 2u);
    // With two views the key ending in 2 decides, so 500 is used as written; the general 600 and
    // the 300 for three views play no part.
    Load("NearClipDistance = 0.8\nFarClipDistance = 600\nFarClipDistance2 = 500\nFarClipDistance3 = 300");
    EXPECT_EQ(Track_IsFarClipForViews(), 1u);
    for (uint32_t slot : {0u, 1u})
    {
        Viewport* view = Player_GetViewport(Players_Get(slot));
        ASSERT_NE(view, nullptr);
        EXPECT_FLOAT_EQ(view->farPlane, 500.0f);
        EXPECT_FLOAT_EQ(view->nearPlane, 0.8f);
    }
    Load("FarClipDistance = 600");
    EXPECT_EQ(Track_IsFarClipForViews(), 0u);
    // No key for two views this time, so the general distance is scaled: 600 * 0.75 = 450.
    EXPECT_FLOAT_EQ(Player_GetViewport(Players_Get(0))->farPlane, 450.0f);
    // Values of 0 or less read as the defaults.
    Load("NearClipDistance = 0\nFarClipDistance = -1");
    EXPECT_FLOAT_EQ(Track_GetNearClip(), 0.4f);
    EXPECT_FLOAT_EQ(Track_GetFarClip(), 700.0f);
    // The default distance is scaled in the same way as a written one: 700 * 0.75 = 525.
    EXPECT_FLOAT_EQ(Player_GetViewport(Players_Get(0))->farPlane, 525.0f);
}

TEST_F(TrackTest, GravityFromTheLevelPullsABodyDown)
{
    for (const float gravity : {-20.0f, -9.81f, -3.0f})
    {
        Load("Gravity = " + std::to_string(gravity));
        KhRigidBody* ball = KhRigidBody_CreateSphere(world, 0.5f, 1.0f);
        // High enough that the ball meets nothing on its way: even at -20 it falls only about 10
        // units in the second simulated.
        const Vector3d high = {0, 500, 0};
        KhWorld_AddRigidBody(world, ball, &high, nullptr, nullptr);
        KhRigidBody_SetActive(ball, 1);
        // 25 steps of 0.04 make one second, so a body starting at rest ends with a speed equal to
        // the gravity. The check allows two percent, which is 0.4 for -20.
        for (int frame = 0; frame < 25; ++frame)
            KhWorld_Step(world, 0.04f);
        Vector3d v;
        KhRigidBody_GetLinearVelocity(ball, &v);
        EXPECT_NEAR(v.y, gravity, std::fabs(gravity) * 0.02f);
        EXPECT_NEAR(v.x, 0.0f, 1e-4f);
        EXPECT_NEAR(v.z, 0.0f, 1e-4f);
        // The ball leaves the world before it is destroyed, and the next gravity starts with a new
        // one at rest.
        KhWorld_RemoveRigidBody(world, ball);
        KhRigidBody_Destroy(world, ball);
    }
}

// Numbers that are none count as absent: the world, the views and the
// clock keep what they had.
TEST_F(TrackTest, ALevelsNonNumbersLeaveTheValuesTheyWouldSet)
{
    ASSERT_EQ(CreateRacers(1, 1), 1u);
    // The first level gives known values and the second offers nan or inf for each of them. A
    // value that survives was kept from the first load, not taken from a default.
    Load("Gravity = -20\nFarClipDistance = 600\nNearClipDistance = 0.8\nFogStart = 50\nTrackTime = 100");
    Load("Gravity = nan\nFarClipDistance = inf\nFarClipDistance1 = nan\nNearClipDistance = -inf\n"
         "FogStart = nan\nTrackTime = inf\nFogColourRGB = nan, 1, 2");
    EXPECT_FLOAT_EQ(Track_GetFarClip(), 600.0f);
    // FarClipDistance1 is the key for a single view. As nan it counts as absent, so the flag stays
    // 0 and the view uses the general 600.
    EXPECT_EQ(Track_IsFarClipForViews(), 0u);
    EXPECT_FLOAT_EQ(Track_GetNearClip(), 0.8f);
    EXPECT_FLOAT_EQ(Player_GetViewport(Players_Get(0))->farPlane, 600.0f);
    // Fog is the exception: it does not keep the 50 of the first level but returns to its default
    // of 5, and a colour with one bad part gives no colour at all.
    EXPECT_FLOAT_EQ(Track_GetFogStart(), 5.0f);
    EXPECT_EQ(Track_GetFogColour(), 0u);
    EXPECT_FLOAT_EQ(Game_GetTrackTime(), 100.0f);
    KhRigidBody* ball = KhRigidBody_CreateSphere(world, 0.5f, 1.0f);
    const Vector3d high = {0, 500, 0};
    KhWorld_AddRigidBody(world, ball, &high, nullptr, nullptr);
    KhRigidBody_SetActive(ball, 1);
    // One second of falling again, to show that the world still has the first level's -20.
    for (int frame = 0; frame < 25; ++frame)
        KhWorld_Step(world, 0.04f);
    Vector3d v;
    KhRigidBody_GetLinearVelocity(ball, &v);
    EXPECT_NEAR(v.y, -20.0f, 0.4f);
    KhWorld_RemoveRigidBody(world, ball);
    KhRigidBody_Destroy(world, ball);
}

TEST_F(TrackTest, FogPacksItsColourAndStartsAtFiveByDefault)
{
    ASSERT_EQ(CreateRacers(1, 1), 1u);
    // The colour is packed with full alpha on top, then blue, green and red in the lowest byte:
    // 200, 215, 235 are C8, D7 and EB, giving 0xFFEBD7C8. Fractions are cut off, so 254.99 becomes
    // FE, and 300 and -4 are held to FF and 00. Without the key the whole value is 0, alpha
    // included.
    const struct
    {
        const char* keys;
        uint32_t colour;
        float start;
    } cases[] = {
        {"FogColourRGB = 200, 215, 235\nFogStart = 120", 0xFFEBD7C8u, 120.0f},
        {"FogColourRGB = 200, 215, 235", 0xFFEBD7C8u, 5.0f},
        {"FogColourRGB = 12.7, 0.2, 254.99", 0xFFFE000Cu, 5.0f},
        {"FogColourRGB = 300, -4, 1", 0xFF0100FFu, 5.0f}, // each part within a byte
        {"FogStart = 40", 0u, 40.0f},
        {"", 0u, 5.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys);
        Load(c.keys);
        EXPECT_EQ(Track_GetFogColour(), c.colour);
        EXPECT_FLOAT_EQ(Track_GetFogStart(), c.start);
        Viewport* view = Player_GetViewport(Players_Get(0));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->fogType, 1u);
        EXPECT_FLOAT_EQ(view->fogDensity, 1.0f);
        // The kit's order: red in the third byte.
        const uint32_t c2 = c.colour;
        // Alpha and green stay in place while red and blue change places: 0xFFEBD7C8 becomes
        // 0xFFC8D7EB.
        EXPECT_EQ(view->fogColour, (c2 & 0xFF00FF00u) | ((c2 & 0xFFu) << 16) | ((c2 >> 16) & 0xFFu));
    }
}

// The filter on single nodes: what each name makes and what it consumes.
TEST_F(TrackTest, TheFilterTakesMarkersByTheirFullNames)
{
    // Four racers fill slots 0 to 3, so the marker for position 12 has nobody to place, yet it
    // must still be consumed.
    ASSERT_EQ(CreateRacers(4, 0), 4u);
    // The second row passes a bare underscore as the base name, which shows that a marker is
    // recognised by its full name. For a waypoint the number straight after the prefix is the
    // order: 7.5 is allowed, and __Waypoint_5 has none there and gets 0.
    const struct
    {
        const char* name; // as the scene reader names the node
        const char* base;
        uint32_t mode;
        uint32_t consumed;
        int32_t gridSlot;   // -1 none
        float waypoint;     // -1 none
    } cases[] = {
        {"__TruckPosition3_00", "__TruckPosition3", GAME_MODE_SINGLE_RACE, 1, 3, -1},
        {"__TruckPosition0", "_", GAME_MODE_SINGLE_RACE, 1, 0, -1},
        {"__TruckPosition12_00", "__TruckPosition12", GAME_MODE_SINGLE_RACE, 1, -1, -1}, // no racer there
        {"__Waypoint12_more_text_00", "__Waypoint12_more_text", GAME_MODE_SINGLE_RACE, 1, -1, 12},
        {"__Waypoint_5_00", "__Waypoint_5", GAME_MODE_SINGLE_RACE, 1, -1, 0},
        {"__Waypoint7.5_18_00", "__Waypoint7.5_18", GAME_MODE_SINGLE_RACE, 1, -1, 7.5f},
        {"__Fixed_Camera9_00", "__Fixed_Camera9", GAME_MODE_SINGLE_RACE, 1, -1, -1},
        {"pickup_00", "pickup", GAME_MODE_TIME_TRIAL, 1, -1, -1},
        {"star_silver_00", "star_silver", GAME_MODE_QUALIFY, 1, -1, -1},
        {"Kredit_Token_00", "Kredit_Token", GAME_MODE_TIME_TRIAL, 1, -1, -1},
        {"pickup_00", "pickup", GAME_MODE_SINGLE_RACE, 0, -1, -1},
        {"Pickup_00", "Pickup", GAME_MODE_TIME_TRIAL, 0, -1, -1}, // names compare with their case
        {"Barrel_00", "Barrel", GAME_MODE_TIME_TRIAL, 0, -1, -1},
        {"__truckposition1_00", "__truckposition1", GAME_MODE_SINGLE_RACE, 0, -1, -1},
    };
    uint32_t cameras = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before the filter runs because the mode decides about pickups: the time trial and
        // qualifying rows consume them, while a single race leaves the node to become an object.
        GameMode_Set(c.mode);
        // Waypoints are cleared for each case, so the count afterwards is 0 or 1. The camera
        // points are not cleared, which is why their expected number is carried along in a running
        // total.
        Waypoint_FreeAll();
        for (uint32_t slot = 0; slot < 4; ++slot)
        {
            // A place with x at 0, far below the marker's spot, so a vehicle found at x = 5 can
            // only have been put there by this case.
            const Vector3d nowhere = {0, -1000, 0}, z = {0, 0, 1};
            Players_SetGridPosition(slot, &nowhere, &z, &g_upAxis);
        }
        Node* node = Node_Create(nullptr);
        Node_SetName(node, c.name);
        const Vector3d at = {5, 2, -7};
        Node_SetPosition(node, &at);
        // The node has just been moved, so its world transform is brought up to date before the
        // filter looks at it.
        Node_SyncWorld(node);
        EXPECT_EQ(TruckMain_FilterLevelObject(node, c.base), c.consumed);
        Node_Destroy(&node);
        for (uint32_t slot = 0; slot < 4; ++slot)
        {
            // The filter changes the grid place, not the vehicle. Sending the racers back to the
            // start moves the vehicles there, and then their position can be read.
            Players_ResetToStart(nullptr, nullptr);
            Vector3d p;
            Object_GetPosition(Player_GetVehicle(Players_Get(slot)), &p, nullptr, nullptr);
            // Compares two truths, so it checks both ways: the named slot must have moved to the
            // marker, and the other slots must not have.
            EXPECT_EQ(p.x == 5.0f, c.gridSlot == int32_t(slot)) << slot;
        }
        EXPECT_EQ(Waypoint_GetCount(), c.waypoint >= 0 ? 1u : 0u);
        if (c.waypoint >= 0)
        {
            EXPECT_FLOAT_EQ(Waypoint_GetOrder(Waypoint_GetFirst()), c.waypoint);
        }
        // The comparison adds 1 when the name begins with the camera prefix and 0 otherwise.
        cameras += std::string(c.name).rfind("__Fixed_Camera", 0) == 0;
        EXPECT_EQ(Track_GetFixedCameraCount(), cameras);
    }
}

// A map of markers and objects loaded as the race loads it.
TEST_F(TrackTest, AMapsMarkersBecomeGridRacingLineAndCameraPointsAndItsNodesObjects)
{
    ASSERT_EQ(CreateRacers(6, 1), 6u);
    // Definitions are written for two names; a map node becomes an object when its name has a
    // definition in the folder that ConfigRoot gives.
    WriteDefinitionFile("Configs\\Test\\Objects\\pickup.cfg",
                        "Name = pickup\nPhysicalModel = SPHERE 0.5\nMass = 0\nConstructor = GenericObject_Constructor\n");
    WriteDefinitionFile("Configs\\Test\\Objects\\RespawnPoint.cfg",
                        "Name = RespawnPoint\nMass = 0\nConstructor = GenericObject_Constructor\n");
    std::vector<MapNode> nodes;
    // Five markers for six racers: slot 5 goes without one and is checked separately below.
    for (int slot : {0, 1, 2, 3, 4})
        nodes.push_back({"__TruckPosition" + std::to_string(slot), {float(slot) * 3, 0, -10}, 0});
    // Straight on along +z, the nodes facing back; the second names only its width.
    nodes.push_back({"__Waypoint0_20", {0, 0, 0}, 180});
    nodes.push_back({"__Waypoint1_20", {0, 0, 10}, 180});
    // The fields after the prefix are order, width, brake distance, corner speed and straight
    // speed: here 2, 16, 30, 0.4 and 0.9.
    nodes.push_back({"__Waypoint2_16_30_0.4_0.9", {0, 0, 20}, 180});
    nodes.push_back({"__Waypoint3_20", {0, 0, 30}, 180});
    // The camera numbers have gaps and stand out of order; the count must be 2 all the same, not
    // something taken from the highest number.
    nodes.push_back({"__Fixed_Camera4", {10, 5, 0}, 0});
    nodes.push_back({"__Fixed_Camera1", {-10, 5, 20}, 0});
    nodes.push_back({"pickup", {0, 1, 5}, 0});
    nodes.push_back({"pickup", {0, 1, 15}, 0});
    nodes.push_back({"RespawnPoint", {4, 0, 10}, 0});
    nodes.push_back({"RespawnPoint", {-4, 0, 20}, 0});
    nodes.push_back({"Unknown", {0, 0, 0}, 0}); // no definition: skipped
    WriteMap("Levels\\Test\\Map.lws", nodes);
    WriteLevel("MapFilename = Levels\\Test\\Map.lws\nConfigRoot = Configs\\Test\\Objects");

    // A slot without a marker keeps the place it had.
    const Vector3d before = {50, 3, 50}, z = {0, 0, 1};
    Players_SetGridPosition(5, &before, &z, &g_upAxis);
    Track_SetGroupHashFn([](const GameObject* object) {
        return std::string(object->name) == "RespawnPoint" ? Hash_String("RESPAWN", 1, 1) : 0u;
    });
    for (const uint32_t mode : {GAME_MODE_SINGLE_RACE, GAME_MODE_TIME_TRIAL})
    {
        SCOPED_TRACE(mode);
        GameMode_Set(mode);
        // Objects and waypoints of the mode before are removed first; otherwise the second pass
        // would count them along with its own.
        Objects_EmptyPool(pool);
        Waypoint_FreeAll();
        LoadLevel(kLevel);
        uint32_t pickups = 0, respawns = 0;
        for (GameObject* object : LevelObjects())
        {
            pickups += std::string(object->name) == "pickup";
            respawns += std::string(object->name) == "RespawnPoint";
        }
        // In the time trial the filter consumes both pickup nodes, so no objects are made from
        // them. The respawn points are there in either mode.
        EXPECT_EQ(pickups, mode == GAME_MODE_TIME_TRIAL ? 0u : 2u);
        EXPECT_EQ(respawns, 2u);
        ASSERT_EQ(Track_GetRespawnCount(), 2u);
        EXPECT_EQ(std::string(Track_GetRespawnPoint(0)->name), "RespawnPoint");
        // Valid indices are 0 and 1; one past the end gives null.
        EXPECT_EQ(Track_GetRespawnPoint(2), nullptr);
        EXPECT_EQ(Track_GetFixedCameraCount(), 2u);

        for (uint32_t slot = 0; slot < 6; ++slot)
        {
            Vector3d p, up, forward;
            Object_GetPosition(Player_GetVehicle(Players_Get(slot)), &p, &up, &forward);
            // Slot 4, for example, is expected at x = 12 and z = -10 from its marker, while slot 5
            // must still be at 50, 50 as set before the load.
            const Vector3d expected = slot < 5 ? Vector3d{float(slot) * 3, 0, -10} : before;
            EXPECT_NEAR(p.x, expected.x, 1e-3f) << slot;
            EXPECT_NEAR(p.z, expected.z, 1e-3f) << slot;
            // Both the markers with heading 0 and the place given to slot 5 by hand face along +z.
            EXPECT_NEAR(forward.z, 1.0f, 1e-3f) << slot;
        }
        ASSERT_EQ(Waypoint_GetCount(), 4u);
        Waypoint* w = Waypoint_GetFirst();
        for (uint32_t k = 0; k < 4; ++k, w = Waypoint_GetNext(w))
            EXPECT_FLOAT_EQ(Waypoint_GetOrder(w), float(k));
        // Written fields are taken; the rest keep the path's defaults, as on a
        // waypoint that names nothing but its width.
        Waypoint* second = Waypoint_GetNext(Waypoint_GetFirst());
        Waypoint* third = Waypoint_GetNext(second);
        // Waypoints store half of the written width: 20 gives 10 here, and 16 gives 8 on the
        // third.
        EXPECT_FLOAT_EQ(Waypoint_GetHalfWidth(second), 10.0f);
        EXPECT_FLOAT_EQ(Waypoint_GetCornerSpeed(second), 1.0f);
        EXPECT_FLOAT_EQ(Waypoint_GetBrakeDistance(second), 0.0f);
        EXPECT_FLOAT_EQ(Waypoint_GetStraightSpeed(second), 1.0f);
        EXPECT_FLOAT_EQ(Waypoint_GetHalfWidth(third), 8.0f);
        EXPECT_FLOAT_EQ(Waypoint_GetBrakeDistance(third), 30.0f);
        EXPECT_FLOAT_EQ(Waypoint_GetCornerSpeed(third), 0.4f);
        EXPECT_FLOAT_EQ(Waypoint_GetStraightSpeed(third), 0.9f);
    }
}

TEST_F(TrackTest, TenObjectivesAreKeptAndARestartClearsThem)
{
    // The function is looked up by its registered name and called through the pointer, so the cast
    // must match its real signature.
    auto activate = NamedCallbacks_Find<void (*)(uint32_t)>("TruckMain_MissionObjectiveActivated");
    ASSERT_NE(activate, nullptr);
    // Eleven values, 10 to 110, go in where ten fit. The first ten stay in the order they came,
    // and index 10 reads as 0.
    for (uint32_t value = 1; value <= 11; ++value)
        activate(value * 10);
    EXPECT_EQ(Track_GetObjectiveCount(), 10u);
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(Track_GetObjective(i), (i + 1) * 10);
    EXPECT_EQ(Track_GetObjective(10), 0u) << "the eleventh is dropped";
    Track_ClearObjectives();
    EXPECT_EQ(Track_GetObjectiveCount(), 0u);
    // A value of 0 takes a place like any other, so 5 lands at index 1. The count, not the value,
    // tells whether an entry exists, since an index past the end also reads as 0.
    activate(0);
    activate(5);
    EXPECT_EQ(Track_GetObjectiveCount(), 2u);
    EXPECT_EQ(Track_GetObjective(1), 5u);
}
} // namespace
} // namespace test
