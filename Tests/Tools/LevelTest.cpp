// The game's levels as the build makes them: each map scene, read by the
// engine's scene reader, holds its sixteen grid positions behind the line, a
// ring of waypoints with their widths and fixed camera points; each level
// file reads back its keys and names files that load; the map's nodes become
// the level's objects; and the sample kart, driven on them, stays inside the
// walls and laps the circuit.
#include "LevelFixture.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"
#include "Scene/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
const char* const kLevels[] = {"Circuit01", "Circuit02", "Arena01", "Arena01_Gather"};
// Joined to a level's name to give its file, as in "Circuit01" and "_Night"; the empty one is the
// plain level. Four levels by four endings make 16 files, and the words in the ending also tell
// the test which sky and map to expect.
const char* const kEndings[] = {"", "_Night", "_Reverse", "_NightReverse"};

std::string NameOf(const Node* node)
{
    // Zeroed first, so a node whose name is not written gives an empty string.
    char name[256] = {};
    Node_GetName(node, name, sizeof name);
    return name;
}

// The name cut at every "_", empty fields kept, as the waypoint reader cuts it.
std::vector<std::string> Fields(const std::string& name)
{
    // Starting with one field keeps the empty ones in front: "__Waypoint3_14_0_0.5" gives "", "",
    // "Waypoint3", "14", "0" and "0.5". ReadMarkers counts on these positions.
    std::vector<std::string> fields(1);
    for (char c : name)
        if (c == '_')
            fields.emplace_back();
        else
            fields.back() += c;
    return fields;
}

float FlatDistance(const Vector3d& a, const Vector3d& b)
{
    // Height is left out, so slopes do not lengthen the distance.
    return std::hypot(a.x - b.x, a.z - b.z);
}

struct Waypoint
{
    // The numbers in the node's name. A corner of 0 means no speed of its own; otherwise it is a
    // fraction of the top speed, below 1.
    float order, width, brake, corner;
    Vector3d position, forward;
};

struct Markers
{
    // Keyed by the slot number in the node's name, so two nodes with the same number count once
    // and the size shows how many different slots there are.
    std::map<int, Vector3d> grid;
    std::map<int, Vector3d> gridFacing;
    std::vector<Waypoint> ring; // by order
    int cameras = 0;
};

// The markers of a map scene as the race's filter reads them.
Markers ReadMarkers(Scene* map)
{
    Markers m;
    for (uint32_t i = 0; i < map->itemCount; ++i)
    {
        Node* node = Scene_GetNode(map, i);
        const std::string name = NameOf(node);
        Vector3d at, forward, up;
        Node_GetWorldPosition(node, &at);
        Node_GetWorldOrientation(node, &forward, &up);
        if (name.rfind("__TruckPosition", 0) == 0)
        {
            // The prefix is 15 characters long, so "__TruckPosition12" gives slot 12.
            m.grid[std::atoi(name.c_str() + 15)] = at;
            m.gridFacing[std::atoi(name.c_str() + 15)] = forward;
        }
        else if (name.rfind("__Waypoint", 0) == 0)
        {
            // The two leading underscores of the prefix guarantee a third field, so f[2] is there;
            // skipping the 8 letters of "Waypoint" leaves the order number.
            const std::vector<std::string> f = Fields(name);
            // A field the name does not have reads as 0, so a short name is a waypoint without a
            // brake or corner value. Fields from the ninth on are ignored.
            const auto number = [&f](size_t k) { return k < f.size() && k < 8 ? float(std::atof(f[k].c_str())) : 0.0f; };
            m.ring.push_back({float(std::atof(f[2].c_str() + 8)), number(3), number(4), number(5), at, forward});
        }
        else if (name.rfind("__Fixed_Camera", 0) == 0)
            ++m.cameras;
    }
    // The scene may list its nodes in any order, while the tests walk the ring from one waypoint
    // to the next.
    std::sort(m.ring.begin(), m.ring.end(), [](const Waypoint& a, const Waypoint& b) { return a.order < b.order; });
    return m;
}

class GameLevelTest : public test::LevelTest
{
};

TEST_F(GameLevelTest, EachMapHoldsItsGridBehindTheLineAWaypointRingAndCameras)
{
    for (const char* level : kLevels)
        for (const char* direction : {"Map", "MapReverse"})
        {
            const std::string path = std::string("Levels\\") + level + "\\" + direction + ".lws";
            SCOPED_TRACE(path);
            Scene* map = Scene_Load(path.c_str(), nullptr, kSceneNoMeshes);
            ASSERT_NE(map, nullptr);
            const Markers m = ReadMarkers(map);
            // Sixteen different slots with 0 the lowest and 15 the highest leave no room for a
            // gap. These size checks are assertions because the code below indexes into both
            // lists.
            ASSERT_EQ(m.grid.size(), 16u);
            EXPECT_EQ(m.grid.begin()->first, 0);
            EXPECT_EQ(m.grid.rbegin()->first, 15);
            EXPECT_GE(m.cameras, 4);
            const size_t n = m.ring.size();
            ASSERT_GE(n, 20u);
            EXPECT_LE(n, 150u);
            int slowed = 0;
            for (size_t k = 0; k < n; ++k)
            {
                const Waypoint& w = m.ring[k];
                // The last waypoint is followed by the first, so the spacing and facing checks
                // also cover the gap that closes the ring.
                const Waypoint& next = m.ring[(k + 1) % n];
                // After the sort this rules out gaps and duplicates: the waypoint at place k must
                // carry the number k.
                EXPECT_EQ(w.order, float(k));
                // Every width written, so the "_00" ending is never one.
                EXPECT_GE(w.width, 12.0f) << k;
                EXPECT_LE(FlatDistance(w.position, next.position), 13.0f) << k;
                // The node faces against the travel.
                const Vector3d ahead{next.position.x - w.position.x, 0, next.position.z - w.position.z};
                // The dot product is negative when the two point apart: a step of (0, 10) in x and
                // z with a forward of (0, -1) gives -10.
                EXPECT_LT(w.forward.x * ahead.x + w.forward.z * ahead.z, 0.0f) << k;
                if (w.corner > 0)
                {
                    ++slowed;
                    EXPECT_GT(w.brake, 0.0f) << k;
                    EXPECT_LT(w.corner, 1.0f) << k;
                }
            }
            if (std::string(level).rfind("Circuit", 0) == 0)
            {
                EXPECT_GT(slowed, 0) << "a corner with its own speeds";
            }
            // The grid lies before the first waypoint's plane, on the road near it.
            const Waypoint& first = m.ring[0];
            for (const auto& [slot, at] : m.grid)
            {
                // Distance past the waypoint along the travel, which is its forward negated. With
                // the waypoint at z 100 facing -z, a slot at z 90 gives -10, that is, 10 short of
                // the line.
                const float plane = (at.x - first.position.x) * -first.forward.x +
                                    (at.z - first.position.z) * -first.forward.z;
                EXPECT_LT(plane, -1.0f) << slot;
                EXPECT_GT(plane, -60.0f) << slot;
                // The cross product with the same forward gives the distance to the side. On a
                // road 18 wide the slot must be less than 8 from the middle, which leaves 1 to the
                // edge.
                const float side = std::fabs((at.x - first.position.x) * first.forward.z -
                                             (at.z - first.position.z) * first.forward.x);
                EXPECT_LT(side, first.width / 2 - 1) << slot;
                const Vector3d& facing = m.gridFacing.at(slot);
                // A cosine above 0.98 keeps the slot's facing within about 11 degrees of the
                // travel. It is negated because grid nodes face along the travel and waypoints
                // against it.
                EXPECT_GT(-(facing.x * first.forward.x + facing.z * first.forward.z), 0.98f) << slot;
            }
            Scene_Destroy(&map);
        }
}

TEST_F(GameLevelTest, EachLevelFileReadsBackItsKeysAndNamesFilesThatLoad)
{
    std::vector<std::string> files;
    for (const char* level : kLevels)
        for (const char* ending : kEndings)
            files.push_back(std::string("Configs\\Levels\\") + level + ending + ".cfg");
    files.push_back("Configs\\Levels\\L01_Hell_01.cfg");
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        ConfigEntry* config = Config_Load(file.c_str());
        ASSERT_NE(config, nullptr);
        Config_SetSection(config, "TrackConfig");
        for (const char* key : {"MapFilename", "ConfigRoot", "ConfigRootShared", "SkyDome", "GridCamera",
                                "NearClipDistance", "FarClipDistance", "numLaps", "Gravity", "FogColourRGB",
                                "FogStart"})
            EXPECT_NE(Config_GetValue(config, key), nullptr) << key;
        // A level may give its times, and its stunt targets below, under the plain key or under a
        // numbered one; either form will do.
        EXPECT_TRUE(Config_GetValue(config, "TrackTime") || Config_GetValue(config, "TrackTime1"));
        EXPECT_TRUE(Config_GetValue(config, "StuntTarget") || Config_GetValue(config, "StuntTarget1"));
        EXPECT_EQ(Config_GetValue(config, "MissionScreens"), nullptr);
        // Starts out of range, so a component that is not read fails the range check below.
        float gravity = 0, fog[3] = {-1, -1, -1};
        uint32_t laps = 0;
        EXPECT_TRUE(Config_GetFloat(config, "Gravity", &gravity));
        EXPECT_NEAR(gravity, -9.81f, 1e-4f);
        EXPECT_TRUE(Config_GetUInt(config, "numLaps", &laps));
        EXPECT_EQ(laps, 3u);
        EXPECT_TRUE(Config_GetVector3(config, "FogColourRGB", fog));
        for (float c : fog)
            EXPECT_TRUE(c >= 0 && c <= 255) << c;
        Config_Release(config);

        test::LevelConfig level;
        ASSERT_TRUE(test::ReadLevelConfig(file.c_str(), &level));
        const bool night = file.find("Night") != std::string::npos;
        // Compared as two booleans, so it fails both ways: a night file without the night sky, and
        // a day file with it. The next line does the same for the reverse maps.
        EXPECT_EQ(level.sky.find("SkyNight") != std::string::npos, night);
        EXPECT_EQ(level.map.find("Reverse") != std::string::npos, file.find("Reverse") != std::string::npos);
        Scene* map = Scene_Load(level.map.c_str(), nullptr, kSceneNoMeshes);
        EXPECT_NE(map, nullptr) << level.map;
        Scene_Destroy(&map);
        Scene* grid = Scene_Load(level.grid.c_str(), nullptr, kSceneNoMeshes);
        ASSERT_NE(grid, nullptr) << level.grid;
        // The fly-over needs a camera to look through and enough length to play.
        EXPECT_EQ(grid->cameraCount, 1u);
        EXPECT_GT(Scene_GetLength(grid), 3.0f);
        Scene_Destroy(&grid);
        Mesh* sky = Mesh_Load(level.sky.c_str(), 0);
        EXPECT_NE(sky, nullptr) << level.sky;
        Mesh_Destroy(&sky);
        for (const char* object : {"Road", "Terrain", "KillPlane"})
        {
            // The object's name is added to the level's own root, so this also proves that
            // ConfigRoot points at a folder with the level's definitions.
            ConfigEntry* definition = Config_Load((level.root + "\\" + object + ".cfg").c_str());
            EXPECT_NE(definition, nullptr) << object;
            Config_Release(definition);
        }
    }
}

TEST_F(GameLevelTest, Circuit01sNodesBecomeItsObjectsAndItsPropsStayPut)
{
    test::LevelConfig level;
    ASSERT_TRUE(test::ReadLevelConfig("Configs\\Levels\\Circuit01.cfg", &level));
    LoadObjects(level);
    std::map<std::string, int> count;
    // Keeps the last object seen of each name, so it is meant for the names that occur once.
    std::map<std::string, GameObject*> one;
    for (GameObject* o : Objects())
    {
        ++count[o->name];
        one[o->name] = o;
    }
    // The maps are compared whole: a missing object, an extra one or an unexpected name all fail.
    // A changed map scene needs its counts changed here.
    const std::map<std::string, int> expected = {
        {"Road", 1},     {"Kerb", 1},   {"Verge", 1},   {"Wall", 1},  {"Terrain", 1},  {"KillPlane", 1},
        {"Gantry", 1},   {"Crate", 6},  {"Barrel", 7},  {"Cone", 12}, {"Tree", 140},   {"AmmoBox", 1},
        {"Gate", 1},     {"Repair", 1}, {"ShootTarget", 1}, {"SpeedPad", 1}, {"Trigger", 1}, {"Turbo", 1},
        {"dollar2", 6},  {"pickup", 7}, {"star", 5},    {"&L_Ford", 1}};
    EXPECT_EQ(count, expected) << "markers make nothing";
    // The ford is drawn as a liquid surface that nothing collides with.
    EXPECT_EQ(one["&L_Ford"]->body, nullptr);
    ASSERT_NE(one["&L_Ford"]->mesh, nullptr);
    EXPECT_NE(one["&L_Ford"]->mesh->renderFlags & kMeshLiquid, 0u);

    for (const char* ground : {"Road", "Kerb", "Verge", "Wall", "Terrain", "Gantry"})
    {
        ASSERT_NE(one[ground]->body, nullptr) << ground;
        EXPECT_NE(one[ground]->mesh, nullptr) << ground;
    }
    // The kill plane is felt but not seen: a phantom body, with no mesh to draw.
    EXPECT_TRUE(KhRigidBody_IsPhantom(one["KillPlane"]->body));
    EXPECT_EQ(one["KillPlane"]->mesh, nullptr);

    // Knocked by nothing, the props rest where they stand (the pickups bob).
    std::vector<std::pair<GameObject*, Vector3d>> props;
    for (GameObject* o : Objects())
        if (o->body && KhRigidBody_IsMovable(o->body) &&
            (std::string(o->name) == "Crate" || std::string(o->name) == "Barrel" || std::string(o->name) == "Cone"))
        {
            Vector3d at;
            // The start is noted before the first step, and the drift is measured from it.
            Object_GetPosition(o, &at, nullptr, nullptr);
            props.emplace_back(o, at);
        }
    EXPECT_EQ(props.size(), 25u); // crates, barrels and cones
    // 125 steps of 0.04 make five seconds, long enough for a prop placed in the ground or above it
    // to show by moving.
    for (int frame = 0; frame < 125; ++frame)
    {
        Objects_UpdatePool(pool, 0.04f);
        KhWorld_Step(world, 0.04f);
    }
    for (const auto& [o, at] : props)
    {
        Vector3d now;
        Object_GetPosition(o, &now, nullptr, nullptr);
        // The three axes are added up, so a prop that sinks by 0.03 and slides by 0.03 fails even
        // though neither is over the limit alone.
        EXPECT_LT(std::fabs(now.x - at.x) + std::fabs(now.y - at.y) + std::fabs(now.z - at.z), 0.05f)
            << o->name << " from " << at.x << ", " << at.y << ", " << at.z << " to " << now.x << ", " << now.y << ", "
            << now.z;
    }
}

// The sample kart on a level's objects, its track read from the map's waypoints.
class KartOnLevelTest : public test::LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        parent = Node_Create(nullptr);
    }
    void TearDown() override
    {
        // The kart was made in the world and under the parent node, so it is destroyed while both
        // are still there.
        KhVehicle_Destroy(world, &kart);
        Node_Destroy(&parent);
        LevelTest::TearDown();
    }

    void Load(const char* file)
    {
        test::LevelConfig level;
        ASSERT_TRUE(test::ReadLevelConfig(file, &level));
        LoadObjects(level);
        Scene* map = Scene_Load(level.map.c_str(), nullptr, kSceneNoMeshes);
        ASSERT_NE(map, nullptr);
        // The markers are plain copies of names' numbers and positions, so the scene can go at
        // once.
        markers = ReadMarkers(map);
        Scene_Destroy(&map);
        kart = KhVehicle_Create(world, "Configs\\Vehicles\\Kart.cfg", parent, KhPick_GetSolver(), 0);
        ASSERT_NE(kart, nullptr);
    }

    // Standing at the point, facing along the flat direction, at rest.
    void Place(const Vector3d& at, const Vector3d& facing)
    {
        KhRigidBody* chassis = KhVehicle_GetChassis(kart);
        // Set down from 0.2 above the point, so that the kart drops onto the road and does not
        // start inside it.
        const Vector3d start{at.x, at.y + 0.2f, at.z};
        KhRigidBody_SetTransform(chassis, &start, &g_upAxis, &facing);
        // One kart is placed again and again by the wall test, and would otherwise carry its speed
        // from the last run into the next.
        KhRigidBody_ZeroVelocities(chassis);
    }

    Vector3d Position() const
    {
        Vector3d p;
        KhRigidBody_GetPosition(KhVehicle_GetChassis(kart), &p);
        return p;
    }

    Vector3d Forward() const
    {
        Vector3d forward, up;
        KhRigidBody_GetTransform(KhVehicle_GetChassis(kart), &forward, &up);
        return forward;
    }

    // The kart's distance across the line between the nearest waypoint and the
    // one before it, and that waypoint.
    float Across(const Vector3d& p, size_t* nearest) const
    {
        const std::vector<Waypoint>& ring = markers.ring;
        float best = 1e30f, across = 0;
        for (size_t k = 0; k < ring.size(); ++k)
        {
            // Adding the size before taking 1 keeps the unsigned index from wrapping at 0, where
            // the segment runs from the last waypoint to the first.
            const Vector3d& a = ring[(k + ring.size() - 1) % ring.size()].position;
            const Vector3d& b = ring[k].position;
            const float dx = b.x - a.x, dz = b.z - a.z, length = std::hypot(dx, dz);
            // How far along the segment the nearest point lies, held to its ends. From (0, 0) to
            // (0, 10), the point (3, 4) gives t 0.4 and a distance of 3. Neighbouring waypoints
            // must not share a spot, since the length divides.
            const float t = std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / (length * length), 0.0f, 1.0f);
            const float d = std::hypot(p.x - (a.x + dx * t), p.z - (a.z + dz * t));
            if (d < best)
                best = d, *nearest = k, across = d;
        }
        return across;
    }

    void Frame(float steer, float throttle)
    {
        // One step of a twenty-fifth of a second, with the controls set before the objects and the
        // world move. A throttle of -1 is full speed ahead; a positive one slows the kart.
        KhVehicle_SetControls(kart, steer, throttle, 0, 0);
        Objects_UpdatePool(pool, 0.04f);
        KhWorld_Step(world, 0.04f);
    }

    Node* parent = nullptr;
    KhVehicle* kart = nullptr;
    Markers markers;
};

// Flat out into the walls from many places round the lap, at many angles, on
// both sides: the kart never gets through or under them.
TEST_F(KartOnLevelTest, FlatOutIntoTheWallsTheKartStaysInside)
{
    Load("Configs\\Levels\\Circuit01.cfg");
    const std::vector<Waypoint>& ring = markers.ring;
    const float inside = 9 + 6; // half the road and a verge: the walls stand there
    int starts = 0, steep = 0, reached = 0;
    // Starting at one waypoint in nine, with six angles at each, covers straights and corners
    // without driving from them all.
    for (size_t k = 0; k < ring.size(); k += 9)
        for (float angle : {-60.0f, -30.0f, -12.0f, 12.0f, 30.0f, 60.0f})
        {
            SCOPED_TRACE("waypoint " + std::to_string(k) + ", " + std::to_string(angle) + " degrees");
            const Waypoint& w = ring[k];
            const float a = angle * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
            const Vector3d travel{-w.forward.x, 0, -w.forward.z};
            // Turns the travel about the up axis: along +z, 30 degrees gives (-0.5, 0, 0.87).
            // Opposite signs head for opposite walls.
            Place(w.position, {travel.x * c - travel.z * s, 0, travel.x * s + travel.z * c});
            ++starts;
            float worst = 0;
            for (int frame = 0; frame < 100; ++frame)
            {
                Frame(0, -1);
                const Vector3d p = Position();
                // Must come before the distance is taken: comparisons with a NaN are false, so
                // Across would return 0 and a kart thrown out of the world would seem to be on the
                // line.
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
                size_t nearest;
                worst = std::max(worst, Across(p, &nearest));
                ASSERT_GT(p.y, w.position.y - 4.0f) << "through the ground at frame " << frame;
            }
            EXPECT_LT(worst, inside) << "through the wall";
            // Of the six angles, the 30s and 60s are steep. The 12s may run along the road for the
            // whole run, so they are not expected to reach the wall.
            if (std::fabs(angle) > 20)
            {
                ++steep;
                // Guards against a test that passes because the kart never got there: coming more
                // than 12 from the line counts as reaching the wall at 15.
                reached += worst > inside - 3;
            }
        }
    // Rounds up: with 100 waypoints the loop starts at 0, 9 and so on to 99, which is 12 places
    // and 72 starts.
    EXPECT_EQ(starts, 6 * int((ring.size() + 8) / 9));
    // Steep starts reach the wall, but where the corner turns away with the kart.
    EXPECT_GT(reached, steep * 3 / 4);
}

// Steering for a point two waypoints on and slowing where the waypoints say,
// the kart laps each level three times near the line, each lap not much
// slower than the line at the speeds its waypoints give.
TEST_F(KartOnLevelTest, AFollowerLapsEachLevelOnTheRoad)
{
    for (const char* file : {"Configs\\Levels\\Circuit01.cfg", "Configs\\Levels\\Circuit02.cfg",
                             "Configs\\Levels\\Circuit02_Reverse.cfg", "Configs\\Levels\\Arena01.cfg"})
    {
        SCOPED_TRACE(file);
        Load(file);
        const std::vector<Waypoint>& ring = markers.ring;
        const size_t n = ring.size();
        // A leg of 10 takes 0.4 s at the top speed of 25, or 0.8 s when the waypoint at its end
        // has a corner value of 0.5.
        float expected = 0; // seconds, at the top speed or a waypoint's corner speed
        for (size_t k = 0; k < n; ++k)
            expected += FlatDistance(ring[k].position, ring[(k + 1) % n].position) /
                        (25 * (ring[(k + 1) % n].corner > 0 ? ring[(k + 1) % n].corner : 1));
        Place(markers.grid.at(0), {-ring[0].forward.x, 0, -ring[0].forward.z});
        size_t passed = 0; // waypoints reached, counting on from the first
        float worst = 0, time = 0, top = 0, lapStart = 0;
        std::vector<float> laps;
        // The time limit ends the loop for a kart that is stuck or has lost its way.
        while (laps.size() < 3 && time < 300)
        {
            const Vector3d p = Position();
            size_t nearest;
            worst = std::max(worst, Across(p, &nearest));
            const Waypoint& next = ring[passed % n];
            const Vector3d travel{-next.forward.x, 0, -next.forward.z};
            // A waypoint is passed when the kart crosses its plane in the direction of travel,
            // however far to the side. The count goes up only then, by one a frame at most, and a
            // lap ends when it reaches a multiple of n; the first lap includes the run from the
            // grid.
            if ((p.x - next.position.x) * travel.x + (p.z - next.position.z) * travel.z > 0 && ++passed % n == 0)
            {
                laps.push_back(time - lapStart);
                lapStart = time;
            }
            const Waypoint& target = ring[(passed + 1) % n];
            const Vector3d f = Forward();
            // The cross product over the distance is the sine of the angle to the target, with the
            // sign the steering needs. The floor of 0.01 avoids dividing by zero on top of the
            // target.
            const float dx = target.position.x - p.x, dz = target.position.z - p.z;
            // Steering 1 turns the forward towards (-z, x) of it.
            const float towards = (f.x * dz - f.z * dx) / std::max(0.01f, std::hypot(dx, dz));
            const float speed = KhVehicle_GetSpeedMph(kart) * 0.44704f;
            top = std::max(top, speed);
            // Above the top speed, so the kart does not slow unless one of the next four waypoints
            // has a corner value: 0.5 brings the limit down to 12.5.
            float limit = 30;
            for (size_t k = passed; k < passed + 4; ++k)
                if (ring[k % n].corner > 0)
                    limit = std::min(limit, ring[k % n].corner * 25);
            // The factor of 3 gives full lock once the sine passes a third, about 19 degrees off,
            // and less for smaller errors, so the kart does not weave.
            Frame(std::clamp(towards * 3.0f, -1.0f, 1.0f), speed > limit ? 0.6f : -1.0f);
            time += 0.04f;
        }
        ASSERT_EQ(laps.size(), 3u) << "after " << time << " s, " << passed << " waypoints";
        // With a line of 60 s a lap may take up to 72 s: 15 percent for steering and braking, and
        // 3 s for the standing start.
        for (float lap : laps)
            EXPECT_LT(lap, 1.15f * expected + 3) << "the line takes " << expected << " s";
        // Shows that the kart really drove at speed, so that staying on the road means something.
        EXPECT_GT(top, 20.0f);
        EXPECT_LT(worst, ring[0].width / 2 + 2) << "on the road or just over its edge";
        KhVehicle_Destroy(world, &kart);
        // The kart has gone first; the next level then starts with an empty pool and a new kart.
        Objects_DestroyPool(pool);
        pool = Objects_CreatePool();
    }
}
} // namespace
