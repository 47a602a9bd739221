// The game's level set as the race loads it: every generated level gives the
// whole grid, a racing line round its map with the widths its names carry,
// its props and grounds and its camera points; the sample level's props are
// the race's generic objects.
#include "../RaceLevelFixture.h"

#include "Engine/Base/Pool.h"
#include "Game/Camera/RaceCamera.h"
#include "Objects/Core/ConstraintObject.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace test
{
namespace
{
// What a map scene names: its waypoint widths by order, its camera points
// and the number of nodes of each other name.
struct MapNames
{
    std::map<float, float> widths;
    uint32_t cameras = 0;
    std::map<std::string, uint32_t> nodes;
};

MapNames ReadMapNames(const std::string& file)
{
    MapNames names;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string word, name;
        words >> word;
        if (word == "LoadObjectLayer")
        {
            words >> word >> name;
            name = name.substr(name.rfind('/') + 1);
            name = name.substr(0, name.rfind('.'));
        }
        else if (word == "AddNullObject")
            words >> name;
        else
            continue;
        const std::string waypoint = "__Waypoint";
        if (name.rfind(waypoint, 0) == 0)
        {
            std::istringstream fields(name.substr(waypoint.size()));
            std::string order, width;
            std::getline(fields, order, '_');
            std::getline(fields, width, '_');
            names.widths[std::stof(order)] = std::stof(width);
        }
        else if (name.rfind("__Fixed_Camera", 0) == 0)
            ++names.cameras;
        else if (name.rfind("__", 0) != 0)
            ++names.nodes[name];
    }
    return names;
}

// A level of the set, the props of its map that the generic type makes, and
// how many grounds (road, verge, terrain, kill plane and the like) it has.
struct GameLevel
{
    const char* name;
    std::set<std::string> generic;
    uint32_t grounds;
};

class GameLevelLoadTest : public RaceLevelTest, public ::testing::WithParamInterface<GameLevel>
{
};

TEST_P(GameLevelLoadTest, GivesTheGridTheRacingLineItsObjectsAndCameras)
{
    ASSERT_EQ(CreateRacers(16, 1), 16u);
    const GameLevel& level = GetParam();
    const MapNames names = ReadMapNames(std::string("DATA/Levels/") + level.name + "/Map.lws");
    ASSERT_GT(names.widths.size(), 20u);
    const Vector3d nowhere = {0, -1000, 0}, z = {0, 0, 1};
    for (uint32_t slot = 0; slot < 16; ++slot)
        Players_SetGridPosition(slot, &nowhere, &z, &g_upAxis);
    LoadLevel((std::string("Configs\\Levels\\") + level.name + ".cfg").c_str());

    // Sixteen places of their own, none left where it was.
    std::set<std::pair<int, int>> places;
    for (uint32_t slot = 0; slot < 16; ++slot)
    {
        Vector3d p;
        Object_GetPosition(Player_GetVehicle(Players_Get(slot)), &p, nullptr, nullptr);
        EXPECT_GT(p.y, -100.0f) << slot;
        places.insert({int(std::lround(p.x * 10)), int(std::lround(p.z * 10))});
    }
    EXPECT_EQ(places.size(), 16u);

    // The ring: every written waypoint in order, half its width wide,
    // and round again to the first.
    ASSERT_EQ(Waypoint_GetCount(), names.widths.size());
    Waypoint* w = Waypoint_GetFirst();
    for (const auto& [order, width] : names.widths)
    {
        ASSERT_FLOAT_EQ(Waypoint_GetOrder(w), order);
        EXPECT_FLOAT_EQ(Waypoint_GetHalfWidth(w), width / 2) << order;
        EXPECT_GT(Waypoint_GetCornerSpeed(w), 0.0f) << order;
        w = Waypoint_GetNext(w);
    }
    EXPECT_EQ(w, Waypoint_GetFirst());

    EXPECT_EQ(Track_GetFixedCameraCount(), names.cameras);
    ASSERT_GT(names.cameras, 0u);
    std::map<std::string, uint32_t> generic;
    std::map<std::string, uint32_t> kinds;
    uint32_t grounds = 0;
    for (GameObject* object : LevelObjects())
    {
        if (GenericObject_IsGenericObject(object))
            ++generic[object->name];
        if (Ground_IsGround(object))
            ++grounds, kinds[object->name] = Ground_GetKind(object);
    }
    for (const std::string& name : level.generic)
    {
        ASSERT_GT(names.nodes.count(name), 0u) << name;
        EXPECT_EQ(generic[name], names.nodes.at(name)) << name;
    }
    EXPECT_GE(grounds, level.grounds);
    // Kinds 0 road, 1 rough verge, 2 back on the track.
    for (const auto& [name, kind] : {std::pair<const char*, uint32_t>{"Road", 0}, {"Verge", 1}, {"KillPlane", 2}})
    {
        ASSERT_EQ(kinds.count(name), 1u) << name;
        EXPECT_EQ(kinds[name], kind) << name;
    }
    EXPECT_NE(Track_GetSkyDomeNode(), nullptr);
    EXPECT_NE(Track_GetGridCameraNode(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, GameLevelLoadTest,
                         ::testing::Values(GameLevel{"Circuit01", {"Barrel", "Cone", "Crate", "Tree"}, 4},
                                           GameLevel{"Circuit02", {"Barrel", "Cone", "Tree"}, 4},
                                           GameLevel{"Arena01", {"Barrel", "Tree"}, 4},
                                           GameLevel{"Arena01_Gather", {"Barrel", "Tree"}, 4}),
                         [](const ::testing::TestParamInfo<GameLevel>& info) { return std::string(info.param.name); });

class LevelSetTest : public RaceLevelTest
{
};

// The sample level under the race's own types: its crates, barrier and
// lantern are generic props, the hinge and pin join them, the ferry runs on
// its route, and a crate knocked at 0 settles after its 10 s.
TEST_F(LevelSetTest, TheSampleLevelsPropsAreTheRacesGenericObjects)
{
    Ground();
    ObjectDefs_LoadSceneObjects("Scenes\\Levels\\SampleLevel.lws", "Configs\\Objects", nullptr, pool);
    EXPECT_EQ(Pool_GetCount(pool), 8);
    std::map<std::string, uint32_t> generic;
    uint32_t hinges = 0, pins = 0;
    for (GameObject* object : LevelObjects())
    {
        if (GenericObject_IsGenericObject(object))
            ++generic[object->name];
        hinges += Hinge_IsType(object) && object->typeData;
        pins += Point2Point_IsType(object) && object->typeData;
    }
    EXPECT_EQ(generic, (std::map<std::string, uint32_t>{{"Barrier", 1}, {"Crate", 3}, {"Lantern", 1}}));
    EXPECT_EQ(hinges, 1u);
    EXPECT_EQ(pins, 1u);
    GameObject* ferry = ObjectDef_Find("Configs\\Objects\\Ferry.cfg");
    ASSERT_TRUE(AnimPath_IsAnimPath(ferry));
    EXPECT_FALSE(GenericObject_IsGenericObject(ferry));

    GameObject* crate = nullptr;
    for (GameObject* object : LevelObjects())
        if (std::string(object->name) == "Crate" && object != ObjectDef_Find("Configs\\Objects\\Crate.cfg"))
            crate = object;
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(crate->typeData, nullptr);
    const Vector3d knock = {2, 0, 0};
    KhRigidBody_SetActive(crate->body, 1);
    KhRigidBody_SetLinearVelocity(crate->body, &knock);
    const float dt = 0.04f;
    for (float t = dt; t < 21.0f; t += dt)
    {
        Objects_UpdatePool(pool, dt);
        KhWorld_Step(world, dt);
        const bool phantom = KhRigidBody_IsPhantom(crate->body);
        const bool pinned = !KhRigidBody_IsMovable(crate->body);
        if (t < 10.0f - 1e-3f)
        {
            ASSERT_FALSE(phantom) << t;
        }
        else if (t > 10.0f + dt + 1e-3f && t < 20.0f - 1e-3f)
        {
            ASSERT_TRUE(phantom && !pinned) << t;
        }
        else if (t > 20.0f + dt + 1e-3f)
        {
            ASSERT_TRUE(pinned) << t;
        }
    }
}
} // namespace
} // namespace test
