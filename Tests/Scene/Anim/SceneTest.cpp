/*
 * Loads small hand-written scene texts and checks the items, keys, names, bones and cameras that
 * come out. A test writes its text into the fixture's DATA folder, loads it by name, and reads
 * either the shared scene data or the nodes of that one instance, which Scene_SetTime poses. A
 * later load may be served by a living scene of the same name and flags or by a cache file, so
 * several tests pass kSceneNoShare and load twice to compare the two sources. Tests destroy the
 * scenes they load before the fixture shuts the scene module down.
 */
#include "Scene/Anim/Scene.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Maths.h"
#include "Engine/Base/Pool.h"
#include "SceneFiles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
using test::Channel;
using test::Motion;

// Adds short readers to the folder fixture. The static ones take a node, so they work on items and
// bones alike.
class LwSceneTest : public test::SceneFiles
{
protected:
    // Loads with no parent node, so the scene's top items have a null parent; tests that need a
    // parent call Scene_Load themselves.
    Scene* Load(const char* name, uint32_t flags = 0) { return Scene_Load(name, nullptr, flags); }

    // The local position, relative to the parent node, which is what a motion's keys set.
    static Vector3d Position(const Node* node) { return node->local.pos; }

    // Returns a copy of at most 255 characters, so the longest names are checked by lookup
    // instead.
    static std::string Name(const Node* node)
    {
        char text[256];
        Node_GetName(node, text, sizeof text);
        return text;
    }

    static const std::string kHeader;
};

// Frames 0 to 60 at 30 a second make a scene of 2 seconds. Tests that need another range write
// their own header.
const std::string LwSceneTest::kHeader = "PreviewFirstFrame 0\nPreviewLastFrame 60\nFramesPerSecond 30\n\n";

TEST_F(LwSceneTest, Version3ChannelsMergeIntoKeysInTimeOrder)
{
    // Position x keyed at 0 and 2 s, position y at 1 s: the key at 1 s is
    // inserted and its x blended between its neighbours; y is filled at 0 and
    // held at 2; scale defaults to 1 and the last pose is held to the end.
    Write("merge", 3,
          kHeader + "AddNullObject Mover\n" +
              Motion("ObjectMotion", 2, Channel(0, {{0, 0}, {4, 2}}) + Channel(1, {{6, 1}})) + "\n");
    Scene* scene = Load("merge");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->itemCount, 1);
    const SceneItem& item = scene->items[0];
    // Two keys from x and one from y, at three different times, make three merged keys.
    ASSERT_EQ(item.keyCount, 3);
    const float times[] = {0, 1, 2};
    const float xs[] = {0, 2, 4};
    const float ys[] = {0, 6, 6};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ(item.keys[k].time, times[k]);
        EXPECT_FLOAT_EQ(item.keys[k].position[0], xs[k]) << k;
        EXPECT_FLOAT_EQ(item.keys[k].position[1], ys[k]) << k;
        EXPECT_FLOAT_EQ(item.keys[k].scale[2], 1.0f);
        // Nine bits, one for each of the motion's nine channels: after the merge a key has a value
        // for all of them, though the text named only two.
        EXPECT_EQ(item.keys[k].channels, 0x1FFu);
    }
    EXPECT_FLOAT_EQ(scene->length, 2.0f);
    // Half way between the keys at 0 and 1 s: x goes from 0 to 2 and gives 1, y from 0 to 6 and
    // gives 3.
    Scene_SetTime(scene, 0.5f);
    EXPECT_NEAR(Position(Scene_GetNode(scene, 0)).x, 1.0f, 1e-5f);
    EXPECT_NEAR(Position(Scene_GetNode(scene, 0)).y, 3.0f, 1e-5f);
    Scene_Destroy(&scene);
    // Scene_Destroy takes the address of the pointer and clears it, so the caller is left with no
    // stale one.
    EXPECT_EQ(scene, nullptr);
}

TEST_F(LwSceneTest, EqualNamesAreNumberedByKind)
{
    // One key at time 0 is enough motion here, since the test reads only names.
    const std::string still = Motion("ObjectMotion", 1, Channel(0, {{0, 0}}));
    // The two crates differ in the case of their extension and still count as one name. The null
    // called Crate is numbered apart from the objects, so it starts at 00 again.
    Write("names", 3,
          kHeader + "LoadObjectLayer 1 Things/Crate.lwo\n" + still + "\nLoadObjectLayer 1 Things/Crate.LWO\n" + still +
              "\nAddNullObject Crate\n" + still + "\nAddNullObject Big Crate\n" + still + "\n" +
              "LoadObjectLayer 1 Barrel.lwo\n" + still + "\n");
    Scene* scene = Load("names");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->itemCount, 5);
    std::string names;
    for (uint32_t i = 0; i < 5; ++i)
        names += Name(Scene_GetNode(scene, scene->items[i].node)) + ";";
    EXPECT_EQ(names, "Crate_00;Crate_01;Crate_00;Big Crate_00;Barrel_00;");
    // Crate_00 belongs to an object and to a null; index 1 can only be the second object.
    EXPECT_EQ(Scene_FindNodeIndexed(scene, "Crate", 1), Scene_GetNode(scene, scene->items[1].node));
    // Lookup ignores case but not spaces: "big crate" finds Big Crate, and "BigCrate" finds
    // nothing.
    EXPECT_EQ(Scene_FindNodeIndexed(scene, "big crate", 0), Scene_GetNode(scene, scene->items[3].node));
    EXPECT_EQ(Scene_FindNodeIndexed(scene, "BigCrate", 0), nullptr);
    EXPECT_EQ(Scene_FindNodeIndexed(scene, "Crate", 2), nullptr);
    // A hash of 0 matches no node.
    EXPECT_EQ(Scene_FindNodeByHash(scene, 0), nullptr);
    EXPECT_EQ(Scene_GetCameraNode(scene, 0, nullptr), nullptr);
    Scene_Destroy(&scene);
}

TEST_F(LwSceneTest, Version1MotionDissolveAndParents)
{
    // Version 1 gives a motion as a channel count, a key count, then two lines a key: the values,
    // and a line that starts with the frame. Frame 30 at 30 a second is 1 s. ParentObject counts
    // objects from 1, so 1 is the flag.
    Write("old", 1,
          kHeader +
              "LoadObject Objects\\Flag.lwo\nObjectMotion (unnamed)\n  9\n  2\n"
              "  0 0 0 0 0 0 1 1 1\n  0 0 0 0 0\n  2 0 0 90 0 0 1 1 1\n  30 0 0 0 0\nEndBehavior 1\n"
              "ObjDissolve (envelope)\n  1\n  2\n  1.5\n  0 0 0 0 0\n  -0.2\n  30 0 0 0 0\nEndBehavior 1\n\n"
              "AddNullObject Pole\nParentObject 1\n\n"
              "AddNullObject Stray\nParentObject 9\n\n"
              "ShowCamera 1 2\nZoomFactor 1.0\n\n");
    Scene* scene = Load("old");
    ASSERT_NE(scene, nullptr);
    // Three objects and the camera, which is an item too.
    ASSERT_EQ(scene->itemCount, 4);
    const SceneItem& flag = scene->items[0];
    ASSERT_EQ(flag.keyCount, 3); // the end key holds the last pose
    // Angles are written in degrees and kept in radians: 90 becomes half of pi.
    EXPECT_FLOAT_EQ(flag.keys[1].angles[0], 3.14159265f / 2.0f);
    EXPECT_FLOAT_EQ(flag.keys[2].time, 2.0f);
    EXPECT_FLOAT_EQ(flag.keys[2].position[0], 2.0f);
    // The two dissolve keys also get an end key at 2 s, and their values are clamped to the range
    // 0 to 1: 1.5 becomes 1 and -0.2 becomes 0.
    ASSERT_EQ(flag.dissolveCount, 3);
    EXPECT_FLOAT_EQ(flag.dissolveValues[0], 1.0f);
    EXPECT_FLOAT_EQ(flag.dissolveValues[1], 0.0f);
    EXPECT_FLOAT_EQ(flag.dissolveTimes[1], 1.0f);
    EXPECT_FLOAT_EQ(flag.dissolveTimes[2], 2.0f);
    Node* flagNode = Scene_GetNode(scene, flag.node);
    EXPECT_EQ(Name(flagNode), "Flag_00");
    EXPECT_EQ(Node_GetParent(Scene_FindNodeIndexed(scene, "Pole", 0)), flagNode);
    EXPECT_EQ(Node_GetParent(Scene_FindNodeIndexed(scene, "Stray", 0)), nullptr); // object 9 does not exist
    Scene_SetTime(scene, 0.5f);
    // Dissolve runs from 1 to 0 over the first second. At 0.5 s it is half, and half of 255 is
    // 127.5.
    EXPECT_NEAR(flagNode->alpha, 127.5f, 0.5f);
    float fov = 0;
    EXPECT_NE(Scene_GetCameraNode(scene, 0, &fov), nullptr);
    // The view angle is twice the arc tangent of 1 over the zoom: a zoom of 1 gives 2 times 45
    // degrees.
    EXPECT_NEAR(fov, 3.14159265f / 2.0f, 1e-5f);
    // The scene has one camera, so index 1 finds none.
    EXPECT_EQ(Scene_GetCameraNode(scene, 1, &fov), nullptr);
    Scene_Destroy(&scene);
}

TEST_F(LwSceneTest, TimeHoldsOrWrapsAtTheLength)
{
    const std::string body = kHeader + "AddNullObject Mover\n" +
                             Motion("ObjectMotion", 1, Channel(0, {{0, 0}, {10, 2}})) + "\n" +
                             "AddNullObject Fixed\n" + Motion("ObjectMotion", 1, Channel(0, {{7, 0}})) + "\n";
    // Both scenes come from this one text and differ only in their flags. Mover goes from x 0 to
    // 10 in 2 s, 5 units a second.
    Write("clock", 3, body);
    Scene* once = Load("clock");
    Scene* looped = Load("clock", kSceneLoop);
    ASSERT_TRUE(once && looped);
    EXPECT_NE(once->items, looped->items); // other flags, another scene
    Node* fixed = Scene_FindNodeIndexed(once, "Fixed", 0);
    Vector3d moved{1, 2, 3};
    // Moved by hand before the clock runs, so that a later pose from its key at x 7 would show.
    Node_SetPosition(fixed, &moved); // a single key is never posed again

    // What Scene_SetTime should return for t, and the time and Mover's x after it. Reaching the
    // length counts as ended: at 2.0 the first scene holds 2.0, while the looped one wraps to 0.
    // At 2.5 the looped one is at 0.5 with x 2.5, and still reports the end.
    struct Case
    {
        Scene* scene;
        float t;
        uint32_t ended;
        float time, x;
    } cases[] = {{once, 1.0f, 0, 1.0f, 5.0f},  {once, 2.0f, 1, 2.0f, 10.0f}, {once, 3.5f, 1, 2.0f, 10.0f},
                 {looped, 2.0f, 1, 0.0f, 0.0f}, {looped, 2.5f, 1, 0.5f, 2.5f}, {looped, 1.5f, 0, 1.5f, 7.5f}};
    // The order of the cases matters after the loop: the looped scene must be left at 1.5.
    for (const Case& c : cases)
    {
        EXPECT_EQ(Scene_SetTime(c.scene, c.t), c.ended) << c.t;
        EXPECT_FLOAT_EQ(Scene_GetTime(c.scene), c.time) << c.t;
        EXPECT_NEAR(Position(Scene_GetNode(c.scene, 0)).x, c.x, 1e-4f) << c.t;
    }
    EXPECT_FLOAT_EQ(Position(fixed).x, 1.0f);
    // From 1.5, a step of 1 reaches 2.5, which passes the end and wraps to 0.5.
    EXPECT_EQ(Scene_Advance(looped, 1.0f), 1u);
    EXPECT_FLOAT_EQ(Scene_GetTime(looped), 0.5f);
    Scene_SetTimeToKey(once, 0);
    EXPECT_FLOAT_EQ(Scene_GetTime(once), 0.0f);
    Scene_Destroy(&once);
    Scene_Destroy(&looped);
}

TEST_F(LwSceneTest, DegenerateTimesGiveNoNaN)
{
    // A looping scene of no length, and two keys at one time.
    Write("flat", 3,
          "PreviewFirstFrame 5\nPreviewLastFrame 5\nFramesPerSecond 30\n\nAddNullObject Twin\n" +
              Motion("ObjectMotion", 2, Channel(0, {{1, 0}, {3, 0.5f}}) + Channel(1, {{2, 0.5f}, {4, 0.5f}})) + "\n");
    Scene* scene = Load("flat", kSceneLoop);
    ASSERT_NE(scene, nullptr);
    EXPECT_FLOAT_EQ(Scene_GetLength(scene), 0.0f);
    // Times before, between, on and past the keys. With no length to move in, the scene's time
    // stays 0 for each of them.
    for (float t : {0.0f, 0.25f, 0.5f, 3.0f})
    {
        Scene_SetTime(scene, t);
        EXPECT_EQ(Scene_GetTime(scene), 0.0f);
        const Vector3d p = Position(Scene_GetNode(scene, 0));
        EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y)) << t;
    }
    Scene_Destroy(&scene);
}

TEST_F(LwSceneTest, ZeroScaleHidesTheNode)
{
    // Channels 6 to 8 are the scale. It grows from 0 to 1 in 2 s, so it is 0.5 on all axes at 1 s.
    Write("shrink", 3,
          kHeader + "AddNullObject Pop\n" +
              Motion("ObjectMotion", 9,
                     Channel(6, {{0, 0}, {1, 2}}) + Channel(7, {{0, 0}, {1, 2}}) + Channel(8, {{0, 0}, {1, 2}})) +
              "\n");
    Scene* scene = Load("shrink");
    ASSERT_NE(scene, nullptr);
    Node* node = Scene_GetNode(scene, 0);
    // Set by the load already, which leaves the scene posed at time 0. The flag must follow the
    // scale both ways, as the next steps check.
    EXPECT_TRUE(node->flags & kNodeZeroScale);
    Scene_SetTime(scene, 1.0f);
    EXPECT_FALSE(node->flags & kNodeZeroScale);
    Scene_SetTime(scene, 0.0f);
    EXPECT_TRUE(node->flags & kNodeZeroScale);
    Scene_Destroy(&scene);
}

TEST_F(LwSceneTest, InstancesShareMotionAndTheName)
{
    Write("shared", 3,
          kHeader + "AddNullObject Root\n\nAddNullObject Child\nParentItem 10000000\n" +
              Motion("ObjectMotion", 1, Channel(0, {{0, 0}, {4, 2}})) + "\n");
    // Given to no scene to own: they outlive the scenes here and go with the fixture's
    // Node_DestroyAll.
    Node* parentA = Node_Create(nullptr);
    Node* parentB = Node_Create(nullptr);
    Scene* first = Scene_Load("shared", parentA, 0);
    // Other case and a written extension still name the same scene.
    Scene* second = Scene_Load("SHARED.LWS", parentB, 0);
    ASSERT_TRUE(first && second);
    // The item array is shared between the instances, and the nodes are not. Only a top item hangs
    // under the node given to the load; Child hangs under its own instance's Root.
    EXPECT_EQ(first->items, second->items);
    EXPECT_NE(Scene_GetNode(first, 0), Scene_GetNode(second, 0));
    EXPECT_EQ(Node_GetParent(Scene_GetNode(second, 0)), parentB);
    EXPECT_EQ(Node_GetParent(Scene_GetNode(second, 1)), Scene_GetNode(second, 0));
    EXPECT_EQ(Name(Scene_GetNode(second, 1)), "Child_00");
    Scene_SetTime(second, 1.0f);
    // Setting the time poses one instance: second moves to x 2, half of 4, and first stays at 0.
    EXPECT_NEAR(Position(Scene_GetNode(second, 1)).x, 2.0f, 1e-5f);
    EXPECT_NEAR(Position(Scene_GetNode(first, 1)).x, 0.0f, 1e-5f);

    // The instance holding the name goes first; the scene stays loadable by name.
    Scene_Destroy(&first);
    // With the text gone, the next load can succeed only through the instance that still lives.
    std::filesystem::remove("DATA/shared.lws");
    Scene* third = Scene_Load("shared", nullptr, 0);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->items, second->items);
    // Once both are gone no living scene holds the data, so the next load has to read the cache
    // file.
    Scene_Destroy(&second);
    Scene_Destroy(&third);
    Scene* cached = Scene_Load("shared", nullptr, 0);
    ASSERT_NE(cached, nullptr); // from the cache now
    EXPECT_EQ(cached->itemCount, 2);
    Scene_Destroy(&cached);
    // The flags are part of the cache file's name, so the cache written by loads with flags 0 does
    // not serve this one.
    EXPECT_EQ(Scene_Load("shared", nullptr, kSceneNoShare), nullptr); // another cache, never written
    EXPECT_EQ(Scene_Load("missing", nullptr, 0), nullptr);
    EXPECT_EQ(Pool_GetCount(Scene_GetPool()), 0);
}

// The ParentItem line naming bone n of the first object.
std::string ParentBone(int n)
{
    // The line needs 21 bytes with its end mark for bone numbers of up to three hex digits.
    char line[32];
    // An item id in hex: 4 for a bone, three digits for the bone, then four for the object, here
    // 0. Bone 1 gives 40010000, and bone 118 gives 40760000.
    std::snprintf(line, sizeof line, "ParentItem 4%03x0000\n", n);
    return line;
}

TEST_F(LwSceneTest, BonesFollowTheirObject)
{
    // More bones than the first block holds, bone keywords before any bone, and
    // a bone "ParentItem" of kind 1 making a root bone.
    std::string bones = "BoneName Stray\nBoneRestLength 9\n";
    // Each bone's parent is the one before it, which makes a single chain of 120 under bone 0.
    for (int b = 0; b < 120; ++b)
        bones += "AddBone\nBoneName Bone" + std::to_string(b) + "\nBoneRestPosition 0 1 0\nBoneRestLength 1\n" +
                 "BoneWeightMapName Weight" + std::to_string(b) + "\n" +
                 (b == 0 ? std::string("ParentItem 10000000\n") : ParentBone(b - 1));
    Write("rig", 3, kHeader + "LoadObjectLayer 1 Rig.lwo\n" + bones + "\nAddNullObject Hand\nParentItem 40010000\n\n");
    Scene* scene = Load("rig");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->boneCount, 120);
    // Still 1: the length of 9 that stood before the first AddBone has not leaked into this bone.
    EXPECT_FLOAT_EQ(scene->bones[0].restLength, 1.0f);
    Node* object = Scene_GetNode(scene, 0);
    Node* root = Scene_GetBoneNode(scene, &scene->bones[0]);
    EXPECT_EQ(Node_GetParent(root), object);
    EXPECT_EQ(Name(root), "Bone0_00");
    ASSERT_NE(scene->items[0].firstBone, nullptr);
    EXPECT_EQ(scene->items[0].firstBone->index, 0u);
    for (uint32_t b = 1; b < 120; ++b)
        ASSERT_EQ(Node_GetParent(Scene_GetBoneNode(scene, &scene->bones[b])),
                  Scene_GetBoneNode(scene, &scene->bones[b - 1]));
    // 40010000 is bone 1 of object 0, so a null can hang from a bone as well as from an item.
    EXPECT_EQ(Node_GetParent(Scene_FindNodeIndexed(scene, "Hand", 0)), Scene_GetBoneNode(scene, &scene->bones[1]));
    // weightMapName is an offset into one block of names, not a pointer. The last bone is the one
    // to show whether its names stayed right as the bones grew in number.
    EXPECT_STREQ(scene->weightMapNames + scene->bones[119].weightMapName, "Weight119");
    // Rest positions add up along the chain: bones 0, 1 and 2 rest at y 1, 2 and 3, so the inverse
    // moves by -3.
    EXPECT_FLOAT_EQ(scene->bones[2].inverseRest[13], -3.0f); // three unit bones up
    Scene_Destroy(&scene);
}

TEST_F(LwSceneTest, BonesParentedAcrossObjectsDoNotLoop)
{
    // Object B hangs under A's bone, whose parent is B's own bone: the node tree would loop.
    Write("knot", 3,
          kHeader + "LoadObjectLayer 1 A.lwo\nAddBone\nBoneName InA\nBoneRestLength 1\n" + ParentBone(1) +
              "\nLoadObjectLayer 1 B.lwo\nParentItem 40000000\nAddBone\nBoneName InB\nBoneRestLength 1\n\n");
    Scene* scene = Load("knot", kSceneNoShare);
    ASSERT_NE(scene, nullptr);
    // The clone builds its own node tree from the same data, so the loop has to be avoided there
    // too.
    Scene* clone = Scene_Clone(scene, nullptr);
    ASSERT_NE(clone, nullptr);
    // Two items and two bones make 4 nodes, and node indices run over both kinds.
    const uint32_t count = uint32_t(scene->itemCount) + scene->boneCount;
    for (Scene* s : {scene, clone})
        for (uint32_t n = 0; n < count; ++n)
        {
            uint32_t depth = 0;
            // A path to the top without a loop passes at most count nodes. The bound on depth ends
            // the walk at count + 1 if there is a loop, so the test fails instead of hanging.
            for (Node* at = Scene_GetNode(s, n); at && depth <= count; at = Node_GetParent(at))
                ++depth;
            EXPECT_LE(depth, count) << "node " << n;
        }
    Scene_Destroy(&clone);
    Scene_Destroy(&scene);
}

TEST_F(LwSceneTest, LongNamesAndBareObjectPaths)
{
    const std::string longName(300, 'n');
    // The object path has no folder in front, so the name must start at the path's first
    // character. The two nulls share one long name, which also puts numbering to work on it.
    Write("long", 1,
          kHeader + "LoadObject Crate.lwo\n\nAddNullObject " + longName + "\n\nAddNullObject " + longName + "\n\n");
    Scene* scene = Load("long");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(Name(Scene_GetNode(scene, 0)), "Crate_00");
    // Looked up by the full 300 characters, which do not fit the buffer in Name.
    EXPECT_NE(Scene_FindNodeIndexed(scene, longName.c_str(), 0), nullptr);
    Scene_Destroy(&scene);
}

TEST_F(LwSceneTest, APreviewStartingBeforeFrameZeroShiftsTheKeysLater)
{
    // From frame -30 to 60 at 30 a second is 3 s, starting at -1 s.
    const std::string preview = "PreviewFirstFrame -30\nPreviewLastFrame 60\nFramesPerSecond 30\n\nAddNullObject Mover\n";
    const struct
    {
        int version;
        std::string motion;
    } cases[] = {
        {3, Motion("ObjectMotion", 1, Channel(0, {{0, -1}, {6, 2}}))},
        {1, "ObjectMotion (unnamed)\n  9\n  2\n  0 0 0 0 0 0 1 1 1\n  -30 0 0 0 0\n  6 0 0 0 0 0 1 1 1\n"
            "  60 0 0 0 0\nEndBehavior 1\n"},
    };
    for (const auto& c : cases)
    {
        const std::string name = "early" + std::to_string(c.version);
        Write(name, c.version, preview + c.motion + "\n");
        Scene* scene = Load(name.c_str(), kSceneNoShare);
        ASSERT_NE(scene, nullptr) << c.version;
        // The start is taken from the key times: -1 becomes 0 and 2 becomes 3. The last key then
        // lies on the end, so no further key is added to hold the pose.
        EXPECT_FLOAT_EQ(scene->startTime, -1.0f) << c.version;
        EXPECT_FLOAT_EQ(Scene_GetLength(scene), 3.0f) << c.version;
        ASSERT_EQ(scene->items[0].keyCount, 2) << c.version;
        EXPECT_FLOAT_EQ(scene->items[0].keys[0].time, 0.0f) << c.version;
        EXPECT_FLOAT_EQ(scene->items[0].keys[1].time, 3.0f) << c.version;
        EXPECT_EQ(Scene_SetTime(scene, 1.5f), 0u);
        // Half way through the 3 s, x is half of 6.
        EXPECT_NEAR(Position(Scene_GetNode(scene, 0)).x, 3.0f, 1e-5f) << c.version;
        Scene_Destroy(&scene);
    }
}

TEST_F(LwSceneTest, ACameraWithoutAZoomHasLightWavesDefault)
{
    const struct
    {
        const char* zoom;
        // The zoom the camera should end up with. A zoom of 0 has no view angle by the formula
        // below, so it counts as none given.
        float expected;
    } cases[] = {{"", kSceneDefaultZoom}, {"ZoomFactor 2.5\n", 2.5f}, {"ZoomFactor 0\n", kSceneDefaultZoom}};
    int files = 0;
    for (const auto& c : cases)
        for (int version : {1, 3})
        {
            // A fresh name for each case and version, lens0 to lens5, so that the first load
            // cannot find a cache from an earlier one.
            const std::string name = "lens" + std::to_string(files++);
            Write(name, version, kHeader + (version == 1 ? "ShowCamera 1 2\n" : "AddCamera\n") + c.zoom + "\n");
            // The first load reads the text and the second the cache it left, so the default has
            // to survive both ways.
            for (const char* from : {"text", "cache"})
            {
                Scene* scene = Load(name.c_str(), kSceneNoShare);
                ASSERT_NE(scene, nullptr);
                float fov = 0.0f;
                EXPECT_NE(Scene_GetCameraNode(scene, 0, &fov), nullptr);
                EXPECT_NEAR(fov, 2.0f * std::atan(1.0f / c.expected), 1e-6f)
                    << "\"" << c.zoom << "\", version " << version << ", from the " << from;
                Scene_Destroy(&scene);
            }
        }
}

// A scene as LightWave 9 writes it: item ids on the lines that add items, and
// blank lines inside the items after their motion.
std::string Lightwave9Scene()
{
    // One key with the value 2 at time 0, which puts its item at x 2.
    const std::string still = "NumChannels 1\nChannel 0\n{ Envelope\n  1\n  Key 2 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n";
    // The light's colour, intensity and type and the camera's zoom come after a blank line, where
    // a reader that ends an item at the first blank line would lose them.
    return "LWSC\n5\n\nRenderRangeType 0\nFirstFrame 1\nLastFrame 60\nFrameStep 1\nPreviewFirstFrame 0\n"
           "PreviewLastFrame 60\nPreviewFrameStep 1\nCurrentFrame 0\nFramesPerSecond 30\nChangeScene 0\n\n"
           "LoadObjectLayer 1 10000000 simple_cube.lwo\nChangeObject 0\nShowObject 7 -1 0.376471 0.878431 0.941176\n"
           "ObjectMotion\nNumChannels 1\nChannel 0\n{ Envelope\n  2\n  Key 0 0 0 0 0 0 0 0 0\n"
           "  Key 4 2 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n\nIKInitialState 0\nShadowOptions 7\n\n"
           "AddNullObject 10000001 Pivot\nChangeObject 0\nShowObject 7 -1 0.376471 0.878431 0.941176\nObjectMotion\n" +
           still + "\nParentItem 10000000\nIKInitialState 0\n\n"
           "AmbientColor 1 1 1\nAmbientIntensity 0.25\nDoubleSidedAreaLights 1\n\n"
           "AddLight 20000000\nLightName Lamp\nShowLight 0 -1 0.941176 0.376471 0.941176\nLightMotion\n" +
           still +
           "\nIKInitialState 0\n\nLightColor 1 0.5 0.25\nLightIntensity 0.75\nAffectCaustics 1\nLightType 1\n"
           "LightFalloffType 1\nLightRange 12\nShadowType 1\nShadowColor 0 0 0\nPlugin LightHandler 1 PointLight\n"
           "EndPlugin\n\n"
           "AddCamera 30000000\nCameraName Camera\nShowCamera 1 -1 0.125490 0.878431 0.125490\nCameraMotion\n" +
           still + "\nIKInitialState 0\n\nZoomFactor 2.5\nZoomType 2\nResolutionMultiplier 1.0\n\n"
                   "Antialiasing 0\nSolidBackdrop 1\nBackdropColor 0 0 0\n";
}

TEST_F(LwSceneTest, Version5ItemIdsAndItemsThatGoOnPastABlankLine)
{
    test::WriteFile("DATA/nine.lws", Lightwave9Scene());
    for (const char* from : {"text", "cache"})
    {
        // Destroyed at the end of each round, so the second load cannot share the first and takes
        // the cache.
        Scene* scene = Load("nine", kSceneNoShare);
        ASSERT_NE(scene, nullptr) << from;
        ASSERT_EQ(scene->itemCount, 4) << from;
        std::string names;
        for (uint32_t i = 0; i < scene->itemCount; ++i)
            names += Name(Scene_GetNode(scene, scene->items[i].node)) + ";";
        // Objects and nulls are named from the line that adds them, without the id. The light and
        // the camera get fixed names, and LightName Lamp is not used.
        EXPECT_EQ(names, "simple_cube_00;Pivot_00;Light_00;Camera_00;") << from;
        Node* cube = Scene_FindNodeIndexed(scene, "simple_cube", 0);
        ASSERT_NE(cube, nullptr) << from;
        EXPECT_EQ(Node_GetParent(Scene_FindNodeIndexed(scene, "Pivot", 0)), cube) << from;
        Scene_SetTime(scene, 1.0f);
        // The cube goes from x 0 to 4 in 2 s, so it is at 2 after one.
        EXPECT_NEAR(Position(cube).x, 2.0f, 1e-5f) << from;
        EXPECT_FLOAT_EQ(scene->ambientIntensity, 0.25f);

        ASSERT_EQ(scene->lightCount, 1u);
        // firstLight is an index into the items, not into the lights.
        const SceneLightDef* lamp = scene->items[scene->firstLight].light;
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(lamp->colour, Colour_PackFloatsRGB(1.0f, 0.5f, 0.25f)) << from;
        EXPECT_FLOAT_EQ(lamp->intensity, 0.75f) << from;
        EXPECT_EQ(lamp->type, 1) << from;
        EXPECT_FLOAT_EQ(lamp->range, 12.0f) << from;
        EXPECT_NEAR(Position(Scene_GetNode(scene, scene->items[scene->firstLight].node)).x, 2.0f, 1e-5f);

        float fov = 0.0f;
        EXPECT_NE(Scene_GetCameraNode(scene, 0, &fov), nullptr);
        EXPECT_NEAR(fov, 2.0f * std::atan(1.0f / 2.5f), 1e-6f) << from;
        Scene_Destroy(&scene);
    }
}

TEST_F(LwSceneTest, VersionsTheReaderDoesNotKnowAreRefused)
{
    // Holds lines of the version 1 and the version 3 kind, so a reader that went on in spite of
    // the version would find objects to load.
    const std::string objects = kHeader + "LoadObject Crate.lwo\n\nLoadObjectLayer 1 Crate.lwo\n\nAddNullObject Post\n\n";
    for (const char* version : {"2", "4", "6", "0", "x"})
    {
        // One file is rewritten for each version, so a cache left by one round could answer the
        // next. The check at the end of the loop rules that out.
        test::WriteFile("DATA/other.lws", std::string("LWSC\n") + version + "\n" + objects);
        ::testing::internal::CaptureStderr();
        // Loaded between the two capture calls, so that the refusal's message on the error stream
        // can be read.
        Scene* scene = Load("other", kSceneNoShare);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(scene, nullptr) << version;
        Scene_Destroy(&scene);
        // A version that is no number is reported as 0.
        const std::string number = std::isdigit(static_cast<unsigned char>(version[0])) ? version : "0";
        EXPECT_NE(said.find("other.lws is of LightWave scene version " + number), std::string::npos) << said;
        EXPECT_FALSE(std::filesystem::exists(CacheFile("other.lws" + std::to_string(kSceneNoShare), "lsf")));
    }
    // A file that ends before its version line holds nothing to misread.
    test::WriteFile("DATA/bare.lws", "LWSC\n");
    Scene* bare = Load("bare", kSceneNoShare);
    // Gives an empty scene and not a refusal, unlike the versions above.
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->itemCount, 0);
    Scene_Destroy(&bare);
    EXPECT_EQ(Pool_GetCount(Scene_GetPool()), 0);
}

} // namespace
