// Animation-path objects: the sample ferry on its route, asleep and carried
// while its target is far, awake and pulled along when it is near, knocked off
// by a hard knock; the cycle of turns; the orientation delta.
#include "../ObjectsFixture.h"

#include "Objects/AnimPath/AnimPath.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
class AnimPathTest : public test::GameDataTest
{
  protected:
    Node* scene = nullptr;
    GameObject* racer = nullptr;
    const char* const directories[2] = {"Configs\\Objects", nullptr};

    void SetUp() override
    {
        GameDataTest::SetUp();
        ObjectCollision_RegisterListeners();
        AnimPath_LoadSettings();
        AnimPath_Register();
        scene = Node_Create(nullptr);
        racer = Racer({500, 1, 0});
        ASSERT_TRUE(AnimPath_SetTarget(0, racer));
    }

    void TearDown() override
    {
        Node_Destroy(&scene);
        Objects_DestroyAll();
        AnimPath_Shutdown();
        GameDataTest::TearDown();
    }

    GameObject* Racer(Vector3d at)
    {
        ObjectDef def{};
        const Vector3d half = {1, 1, 1};
        def.body = KhRigidBody_CreateBox(world, &half, 50.0f);
        def.mass = 50.0f;
        def.active = 1;
        def.parent = Objects_GetRootNode();
        GameObject* object = Object_Create(pool, &def);
        Object_SetPosition(object, &at, nullptr, nullptr);
        Object_Sync(object, kSyncAll);
        KhRigidBody_EnableCollisionEvents(world, object->body);
        return object;
    }

    // A definition of an animation-path object on the ferry's route.
    static void DefineOnRoute(const std::string& name, const std::string& lines)
    {
        test::WriteDefinitionFile(("Configs\\Objects\\" + name + ".cfg").c_str(),
                                  "Constructor = AnimPath_Constructor\nDestructor = AnimPath_Destructor\n"
                                  "Update = AnimPath_Update\nStringVal0 = Scenes\\Routes\\FerryRoute.lws\n" +
                                      lines);
    }

    // An object of a definition, made for a scene node at a place.
    GameObject* Place(const std::string& name, Vector3d at)
    {
        Node* node = Node_Create(scene);
        Node_SetName(node, (name + "_01").c_str());
        Node_SetPosition(node, &at);
        return ObjectDefs_CreateForNode(node, directories, pool);
    }

    GameObject* Ferry(Vector3d at) { return Place("Ferry", at); }

    // An object with look-ahead checks on the ferry's route.
    GameObject* Convoy(Vector3d at)
    {
        DefineOnRoute("Convoy", "PhysicalModel = SPHERE 1\nMass = 1\nActive = true\nBoolVal14 = true\nFPVal0 = 100\n");
        return Place("Convoy", at);
    }

    static AnimPathData* Data(GameObject* object) { return static_cast<AnimPathData*>(object->typeData); }

    // The racer is held where it is put.
    void MoveRacer(Vector3d to)
    {
        const Vector3d still = {0, 0, 0};
        Object_SetPosition(racer, &to, nullptr, nullptr);
        KhRigidBody_SetLinearVelocity(racer->body, &still);
    }

    void Run(float seconds, float frame = 0.02f)
    {
        for (float t = 0; t < seconds - 1e-4f; t += frame)
        {
            Objects_UpdatePool(pool, frame);
            KhWorld_Step(world, frame);
        }
    }

    static Vector3d BodyAt(const GameObject* object)
    {
        Vector3d p;
        KhRigidBody_GetPosition(object->body, &p);
        return p;
    }

    static Vector3d RouteAt(const AnimPathData* data)
    {
        Vector3d p;
        Node_GetWorldPosition(data->routeNode, &p);
        return p;
    }
};

TEST_F(AnimPathTest, AFarFerrySleepsOnItsRouteAndWakesToFollowIt)
{
    GameObject* ferry = Ferry({0, 1, 20});
    ASSERT_NE(ferry, nullptr);
    ASSERT_TRUE(AnimPath_IsAnimPath(ferry));
    AnimPathData* data = Data(ferry);
    ASSERT_NE(data->routeScene, nullptr);
    ASSERT_NE(data->routeNode, nullptr);
    EXPECT_EQ(data->flags & (kAnimPathFollowing | kAnimPathAsleep | kAnimPathClipping | kAnimPathTargetKnocks),
              kAnimPathFollowing | kAnimPathAsleep | kAnimPathClipping | kAnimPathTargetKnocks);
    EXPECT_FLOAT_EQ(data->followGain, 7.0f);
    EXPECT_FLOAT_EQ(data->maxSpeed, 25.0f);
    Vector3d p = BodyAt(ferry);
    EXPECT_NEAR(p.z, 20.0f, 1e-4f); // on the route's start, where the scene node put it
    EXPECT_EQ(KhRigidBody_GetCollisionGroup(ferry->body), 0x80000000u);

    // Asleep, it is carried along its route.
    Run(1.0f);
    EXPECT_TRUE(data->flags & kAnimPathAsleep);
    p = BodyAt(ferry);
    const Vector3d route = RouteAt(data);
    EXPECT_GT(route.x, 5.0f);
    EXPECT_NEAR(p.x, route.x, 0.5f);
    EXPECT_TRUE(data->flags & kAnimPathAnimFrozen);
    EXPECT_TRUE(ferry->node->flags & kNodeHidden); // 500 units: beyond the not-shown distance

    // A racer comes near: it wakes and is pulled along behind its route point.
    MoveRacer({p.x, 1, 40});
    Run(0.02f);
    EXPECT_FALSE(data->flags & kAnimPathAsleep);
    EXPECT_EQ(KhRigidBody_GetCollisionGroup(ferry->body), ferry->collisionGroup);
    EXPECT_FALSE(ferry->node->flags & kNodeHidden);
    for (int i = 0; i < 50; ++i)
    {
        MoveRacer({BodyAt(ferry).x, 1, 40});
        Run(0.02f);
    }
    Vector3d v;
    KhRigidBody_GetLinearVelocity(ferry->body, &v);
    EXPECT_GT(v.x, 5.0f);
    const Vector3d now = BodyAt(ferry), target = RouteAt(data);
    EXPECT_LT(Vec3_Distance(&now, &target), 3.0f);
}

// Made once the settings are gone, a ferry cloned from the first one has no
// data of its own rather than the first one's.
TEST_F(AnimPathTest, AFerryMadeWithoutTheSettingsHasNoRouteData)
{
    GameObject* first = Ferry({0, 0, 0});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(Data(first), nullptr);
    AnimPath_Shutdown();
    GameObject* second = Ferry({10, 0, 0});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Data(second), nullptr);
    Run(0.1f);
    Object_Destroy(second);
    Object_Destroy(first);
}

TEST_F(AnimPathTest, AHardKnockFromARacerTakesTheFerryOffItsRouteUntilItSleeps)
{
    GameObject* ferry = Ferry({0, 1, 20});
    ASSERT_NE(ferry, nullptr);
    AnimPathData* data = Data(ferry);
    MoveRacer({0, 1, 26});
    Run(0.04f);
    ASSERT_FALSE(data->flags & kAnimPathAsleep);

    // The racer rams it from the side.
    const Vector3d at = BodyAt(ferry);
    MoveRacer({at.x, at.y, at.z + 3.0f});
    const Vector3d ram = {0, 0, -20};
    KhRigidBody_SetLinearVelocity(racer->body, &ram);
    for (int i = 0; i < 25 && !(data->flags & kAnimPathKnockedOff); ++i)
        Run(0.02f);
    EXPECT_TRUE(data->flags & kAnimPathKnockedOff);
    EXPECT_FALSE(data->flags & kAnimPathFollowing);

    // Far away again it sleeps and goes back to following.
    MoveRacer({500, 1, 0});
    Run(0.04f);
    EXPECT_TRUE(data->flags & kAnimPathAsleep);
    EXPECT_TRUE(data->flags & kAnimPathFollowing);
    EXPECT_FALSE(data->flags & kAnimPathKnockedOff);
}

TEST_F(AnimPathTest, AFerryFarBehindItsRoutePointWaitsForIt)
{
    GameObject* ferry = Ferry({0, 1, 20});
    ASSERT_NE(ferry, nullptr);
    AnimPathData* data = Data(ferry);
    MoveRacer({0, 1, 26});
    Run(0.02f);
    ASSERT_FALSE(data->flags & kAnimPathAsleep);

    // Held where it is, its route runs on only until it is 6 units ahead.
    const Vector3d hold = BodyAt(ferry), still = {0, 0, 0};
    auto heldFrames = [&](int frames) {
        for (int i = 0; i < frames; ++i)
        {
            KhRigidBody_SetPosition(ferry->body, &hold);
            KhRigidBody_SetLinearVelocity(ferry->body, &still);
            Run(0.02f);
        }
    };
    heldFrames(60);
    const float waiting = Scene_GetTime(data->routeScene);
    EXPECT_GT(waiting, 0.3f);
    EXPECT_LT(waiting, 1.0f);
    heldFrames(20);
    EXPECT_FLOAT_EQ(Scene_GetTime(data->routeScene), waiting);
    Vector3d lag;
    const Vector3d route = RouteAt(data);
    Vec3_Sub(&lag, &route, &hold);
    EXPECT_GE(Vec3_Length(&lag), data->followLagLimit);

    // Let go, it catches up and the route moves on.
    Run(0.5f);
    EXPECT_GT(Scene_GetTime(data->routeScene), waiting);
}

TEST_F(AnimPathTest, AGroupWaitsForAMemberLeftBehind)
{
    DefineOnRoute("Fleet", "PhysicalModel = SPHERE 1\nMass = 1\nActive = true\n"
                           "StringVal1 = Fleet\nBoolVal15 = true\nFPVal0 = 6\n");
    GameObject* fleet[2];
    for (int i = 0; i < 2; ++i)
    {
        fleet[i] = Place("Fleet", {0, 1, 50.0f * float(i)});
        ASSERT_NE(fleet[i], nullptr);
    }
    AnimPathData* held = Data(fleet[0]);
    AnimPathData* loose = Data(fleet[1]);
    ASSERT_TRUE(held->flags & kAnimPathGrouped);
    EXPECT_EQ(held->groupIndex, loose->groupIndex);

    // One member is held still: once it is 6 units behind, neither route moves on.
    const Vector3d hold = BodyAt(fleet[0]), still = {0, 0, 0};
    auto heldFrames = [&](int frames) {
        for (int i = 0; i < frames; ++i)
        {
            KhRigidBody_SetPosition(fleet[0]->body, &hold);
            KhRigidBody_SetLinearVelocity(fleet[0]->body, &still);
            Run(0.02f);
        }
    };
    heldFrames(75);
    const float heldTime = Scene_GetTime(held->routeScene), freeTime = Scene_GetTime(loose->routeScene);
    EXPECT_LT(freeTime, 1.0f);
    heldFrames(20);
    EXPECT_FLOAT_EQ(Scene_GetTime(held->routeScene), heldTime);
    EXPECT_FLOAT_EQ(Scene_GetTime(loose->routeScene), freeTime);
    Run(0.5f);
    EXPECT_GT(Scene_GetTime(loose->routeScene), freeTime);
}

TEST_F(AnimPathTest, AZeroFollowLagLimitSetsNoLimit)
{
    const struct
    {
        const char* name;
        const char* lines;
    } cases[] = {
        {"Loner", ""},
        {"Member", "StringVal1 = Pair\nBoolVal15 = true\n"},
    };
    std::vector<AnimPathData*> paths;
    for (const auto& c : cases)
    {
        DefineOnRoute(c.name, std::string("PhysicalModel = SPHERE 1\nMass = 1\nActive = true\n") + c.lines);
        GameObject* object = Place(c.name, {0, 1, 50.0f * float(paths.size())});
        ASSERT_NE(object, nullptr);
        paths.push_back(Data(object));
        ASSERT_FLOAT_EQ(paths.back()->followLagLimit, 0.0f);
    }
    Run(0.5f);
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_GT(Scene_GetTime(paths[i]->routeScene), 0.45f) << cases[i].name;
}

TEST_F(AnimPathTest, ARouteSetSwitchesToItsNextClipAsEachEnds)
{
    test::WriteDefinitionFile("Configs\\Objects\\Shuttle.cfg",
                              "PhysicalModel = SPHERE 0.5\nMass = 1\nActive = true\n"
                              "Constructor = AnimPath_Constructor\nDestructor = AnimPath_Destructor\n"
                              "Update = AnimPath_Update\nStringVal0 = Scenes\\Anims\\Projectile\n"
                              "BoolVal1 = true\nFPVal0 = 100\n");
    GameObject* shuttle = Place("Shuttle", {0, 0, 0});
    ASSERT_NE(shuttle, nullptr);
    AnimPathData* data = Data(shuttle);
    ASSERT_NE(data->routeSet, nullptr);
    std::vector<int32_t> clips = {data->routeSet->currentClip};
    for (int i = 0; i < 165; ++i) // 3.3 s: the clips last 0.2, 1, 1, 0.5 and 0.5 s
    {
        Run(0.02f);
        if (data->routeSet->currentClip != clips.back())
            clips.push_back(data->routeSet->currentClip);
    }
    EXPECT_EQ(clips, (std::vector<int32_t>{0, 1, 2, 3, 4, 0}));
}

TEST_F(AnimPathTest, ALookAheadFindsTheObjectInFront)
{
    GameObject* convoy[2] = {Convoy({0, 1, 0}), Convoy({0, 1, 3})}; // the second just ahead of the first
    ASSERT_TRUE(convoy[0] && convoy[1]);
    // One check a cycle: each has had its turn after two.
    Run(0.04f);
    EXPECT_TRUE(Data(convoy[0])->flags & kAnimPathBlocked);
    EXPECT_FALSE(Data(convoy[1])->flags & kAnimPathBlocked);
}

TEST_F(AnimPathTest, AnObjectWithoutABodyPassesItsTurnsOn)
{
    DefineOnRoute("Marker", "BoolVal14 = true\nFPVal0 = 100\n");
    GameObject* level[3] = {Convoy({0, 1, 0}), Place("Marker", {0, 1, 50}), Convoy({0, 1, 3})};
    for (GameObject* object : level)
        ASSERT_NE(object, nullptr);
    ASSERT_EQ(level[1]->body, nullptr);
    ASSERT_TRUE(AnimPath_IsAnimPath(level[1]));

    // A cycle a frame and one check a cycle: every turn's check within three.
    Run(0.06f);
    EXPECT_TRUE(Data(level[0])->flags & kAnimPathBlocked);

    // A restart queued now holds for the next cycle, which is the next frame, only.
    AnimPath_QueueFlags(kAnimPathRestart);
    Run(0.02f);
    EXPECT_EQ(AnimPath_GetFlags(), kAnimPathRestart);
    Run(0.02f);
    EXPECT_EQ(AnimPath_GetFlags(), 0u);
    for (GameObject* object : {level[0], level[2]})
        EXPECT_FLOAT_EQ(Scene_GetTime(Data(object)->routeScene), 0.0f);
    Run(0.02f);
    for (GameObject* object : {level[0], level[2]})
        EXPECT_GT(Scene_GetTime(Data(object)->routeScene), 0.0f);
}

TEST_F(AnimPathTest, ChecksGoOnWhenObjectsGoPastTheCheckTurn)
{
    GameObject* convoy[3] = {Convoy({0, 1, 0}), Convoy({100, 1, 0}), Convoy({200, 1, 0})};
    ASSERT_TRUE(convoy[0] && convoy[1] && convoy[2]);
    Run(0.04f); // two cycles: the third check is next
    Object_Destroy(convoy[1]);
    Object_Destroy(convoy[2]);
    // A racer right in front of the one left is found at its next check.
    AnimPathData* data = Data(convoy[0]);
    EXPECT_FALSE(data->flags & kAnimPathBlocked);
    for (int i = 0; i < 3; ++i)
    {
        const Vector3d at = BodyAt(convoy[0]);
        MoveRacer({at.x, at.y, at.z + 3.0f});
        Run(0.02f);
    }
    EXPECT_TRUE(data->flags & kAnimPathBlocked);
}

TEST_F(AnimPathTest, AnAlwaysActiveFerryIsNotPutToSleepByDistance)
{
    GameObject* ferry = Ferry({0, 1, 20});
    ASSERT_NE(ferry, nullptr);
    AnimPathData* data = Data(ferry);
    MoveRacer({0, 1, 30});
    Run(0.02f);
    ASSERT_FALSE(data->flags & kAnimPathAsleep);
    AnimPath_SetAlwaysActive(data, 1);
    MoveRacer({500, 1, 0});
    Run(0.1f);
    EXPECT_FALSE(data->flags & kAnimPathAsleep);
    AnimPath_SetAlwaysActive(data, 0);
    Run(0.02f);
    EXPECT_TRUE(data->flags & kAnimPathAsleep);
    AnimPath_SetAlwaysActive(nullptr, 1); // nothing to set
    EXPECT_FALSE(AnimPath_SetTarget(8, racer));
}

TEST_F(AnimPathTest, AnAlwaysActiveFerryAsleepWakesWhenARacerComesNear)
{
    GameObject* ferry = Ferry({0, 1, 20});
    ASSERT_NE(ferry, nullptr);
    AnimPathData* data = Data(ferry);
    ASSERT_TRUE(data->flags & kAnimPathAsleep); // the racer is far
    AnimPath_SetAlwaysActive(data, 1);
    MoveRacer({0, 1, 30});
    Run(0.02f);
    EXPECT_FALSE(data->flags & kAnimPathAsleep);
    EXPECT_EQ(KhRigidBody_GetCollisionGroup(ferry->body), ferry->collisionGroup);

    // Switched off and on again, likewise.
    AnimPath_SetDisabled(data, 1);
    Run(0.02f);
    ASSERT_TRUE(data->flags & kAnimPathAsleep);
    AnimPath_SetDisabled(data, 0);
    Run(0.02f);
    EXPECT_FALSE(data->flags & kAnimPathAsleep);
}

TEST_F(AnimPathTest, ASwitchedOffFerrySleepsFrozenAndHiddenEvenNearARacer)
{
    GameObject* ferry = Ferry({0, 1, 20});
    ASSERT_NE(ferry, nullptr);
    AnimPathData* data = Data(ferry);
    MoveRacer({0, 1, 30});
    Run(0.02f);
    ASSERT_FALSE(data->flags & (kAnimPathAsleep | kAnimPathAnimFrozen));
    AnimPath_SetDisabled(data, 1);
    AnimPath_SetAlwaysActive(data, 1); // switched off wins
    Run(0.02f);
    EXPECT_TRUE(data->flags & kAnimPathAsleep);
    EXPECT_TRUE(data->flags & kAnimPathAnimFrozen);
    EXPECT_TRUE(ferry->node->flags & kNodeHidden);
    AnimPath_SetAlwaysActive(data, 0);
    AnimPath_SetDisabled(data, 0);
    Run(0.02f);
    EXPECT_FALSE(data->flags & (kAnimPathAsleep | kAnimPathAnimFrozen));
    EXPECT_FALSE(ferry->node->flags & kNodeHidden);
}

TEST_F(AnimPathTest, ACycleEndsEvenWhenObjectsGoPartWayThroughIt)
{
    GameObject* ferries[3] = {Ferry({0, 1, 20}), Ferry({0, 1, 40}), Ferry({0, 1, 60})};
    for (GameObject* ferry : ferries)
        ASSERT_NE(ferry, nullptr);
    const float dt = 0.02f;
    // Two of three turns taken, then two objects go: the next turn ends the cycle.
    Object_Update(ferries[0], &dt);
    Object_Update(ferries[1], &dt);
    Object_Destroy(ferries[1]);
    Object_Destroy(ferries[2]);
    AnimPath_QueueFlags(kAnimPathRestart);
    EXPECT_EQ(AnimPath_GetFlags(), 0u);
    Object_Update(ferries[0], &dt);
    EXPECT_EQ(AnimPath_GetFlags(), kAnimPathRestart);
    Object_Update(ferries[0], &dt); // a cycle of one: the restart lasts one cycle
    EXPECT_EQ(AnimPath_GetFlags(), 0u);
    AnimPathData* data = Data(ferries[0]);
    EXPECT_FLOAT_EQ(Scene_GetTime(data->routeScene), 0.0f); // back at the start of its route
    const Vector3d start = BodyAt(ferries[0]);
    EXPECT_NEAR(start.x, 0.0f, 1e-4f);
    EXPECT_NEAR(start.z, 20.0f, 1e-4f);
}

TEST(AnimPathOrientation, TheDeltaTurnsAboutTheAxisOfEachDifference)
{
    const float r = std::sqrt(0.5f);
    const struct
    {
        Vector3d targetForward, targetUp, expected;
    } cases[] = {
        {{0, 0, 1}, {0, 1, 0}, {0, 0, 0}},                  // already there
        {{1, 0, 0}, {0, 1, 0}, {0, kPi / 2, 0}},            // a quarter turn to the right
        {{0, r, r}, {0, r, -r}, {-kPi / 4, 0, 0}},          // pitched up
        {{0, 0, 1}, {-r, r, 0}, {0, 0, kPi / 4}},           // rolled
    };
    const Vector3d forward = {0, 0, 1};
    for (const auto& c : cases)
    {
        Vector3d w;
        AnimPath_OrientationDelta(&w, &forward, &g_upAxis, &c.targetForward, &c.targetUp);
        EXPECT_NEAR(w.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(w.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(w.z, c.expected.z, 1e-4f);
    }
}
} // namespace
