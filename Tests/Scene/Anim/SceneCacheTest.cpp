// The compiled scene cache: read back as the text, damaged or cut short, and
// written again.
#include "Scene/Anim/Scene.h"

#include "Engine/Base/Pool.h"
#include "SceneFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
using test::Channel;
using test::Motion;

// Fixture for loading a small text scene twice or more and watching its cache file. A scene's
// first load parses the text and leaves a cache; later loads may be served from that cache, so the
// tests damage or replace it between loads.
class SceneCacheTest : public test::SceneFiles
{
protected:
    // The kSceneNoShare default matters twice: each call has to build its own Scene, and CachePath
    // names the cache for exactly this flag value.
    Scene* Load(const char* name, uint32_t flags = kSceneNoShare) { return Scene_Load(name, nullptr, flags); }

    static std::string Name(const Node* node)
    {
        char text[256];
        Node_GetName(node, text, sizeof text);
        return text;
    }

    // The cache of a scene loaded with kSceneNoShare.
    static std::string CachePath(const std::string& name)
    {
        // The flags are part of the cache's file name, as decimal digits after the .lws, so a
        // scene loaded with other flags is not found under this path.
        return CacheFile(name + ".lws" + std::to_string(kSceneNoShare), "lsf");
    }

    static const std::string kHeader;
};

// Frames 0 to 60 at 30 per second make a scene two seconds long.
const std::string SceneCacheTest::kHeader = "PreviewFirstFrame 0\nPreviewLastFrame 60\nFramesPerSecond 30\n\n";

// A rigged object with a motion, a null on one of its bones and a light.
const std::string kRig = "LoadObjectLayer 1 Rig.lwo\n" + Motion("ObjectMotion", 1, Channel(0, {{0, 0}, {1, 1}})) +
                         "AddBone\nBoneName Arm\nAddBone\nParentItem 40000000\n\nAddNullObject Tip\nParentItem "
                         "40010000\n\nAddLight\nLightColor 1 1 1\n\n";

TEST_F(SceneCacheTest, TheCacheReadsBackAsTheText)
{
    // The object, light and camera become items 0, 1 and 2, and the two bones bring the nodes to 3
    // + 2 = 5. ParentItem 40000000 hangs the second bone on the first, and 10000000 hangs the lamp
    // on the object.
    Write("both", 3,
          kHeader + "LoadObjectLayer 1 Rig.lwo\n" + Motion("ObjectMotion", 1, Channel(0, {{0, 0}, {1, 1}})) +
              "ObjectDissolve (envelope)\n{ Envelope\n  2\n  Key 0 0 0\n  Key 1 1 0\n  Behaviors 1 1\n}\n"
              "AddBone\nBoneName Arm\nBoneRestPosition 0 1 0\nBoneWeightMapName Arm\nAddBone\nParentItem 40000000\n\n"
              "AddLight\nLightName Lamp\nLightColor 1 0.5 0.25\nLightIntensity (envelope)\n{ Envelope\n  2\n"
              "  Key 0.5 0 0\n  Key 1 2 0\n  Behaviors 1 1\n}\nLightType 2\nLightConeAngle 30\nParentItem 10000000\n\n"
              "AddCamera\nZoomFactor 2.5\n\n");
    Scene* text = Load("both");
    Scene* cache = Load("both");
    ASSERT_TRUE(text && cache);
    // If both loads returned one shared scene, every comparison below would pass without testing
    // the cache.
    ASSERT_NE(text->items, cache->items);
    EXPECT_EQ(text->itemCount, cache->itemCount);
    EXPECT_EQ(text->boneCount, cache->boneCount);
    EXPECT_EQ(text->firstLight, 1);
    EXPECT_EQ(cache->firstCamera, 2);
    for (float f : {0.0f, 0.5f, 1.0f})
    {
        Scene_SetTime(text, f);
        Scene_SetTime(cache, f);
        for (uint32_t n = 0; n < uint32_t(text->itemCount) + text->boneCount; ++n)
        {
            // A bytewise comparison has no tolerance: the cache must keep the source floats
            // exactly, since even 0 and -0 would differ here.
            EXPECT_EQ(std::memcmp(&text->nodes[n]->local, &cache->nodes[n]->local, sizeof(Matrix)), 0) << n;
            EXPECT_EQ(Name(text->nodes[n]), Name(cache->nodes[n]));
            EXPECT_EQ(text->nodes[n]->alpha, cache->nodes[n]->alpha);
        }
    }
    for (uint32_t i = 0; i < text->itemCount; ++i)
    {
        const SceneItem &a = text->items[i], &b = cache->items[i];
        EXPECT_EQ(a.keyCount, b.keyCount);
        // With no keys the pointers may be null, which memcmp must not be given even for a length
        // of zero.
        if (a.keyCount)
        {
            EXPECT_EQ(std::memcmp(a.keys, b.keys, a.keyCount * sizeof(MotionKey)), 0);
        }
        EXPECT_EQ(a.intensityCount, b.intensityCount);
        EXPECT_EQ(a.flags, b.flags);
        // The two pointers differ by nature, so only their presence is compared. It is an ASSERT
        // because the next step dereferences both.
        ASSERT_EQ(!a.light, !b.light);
        if (a.light)
        {
            EXPECT_EQ(std::memcmp(a.light, b.light, sizeof(SceneLightDef)), 0);
        }
    }
    // Checked against the scene text itself, as two scenes that were wrong in the same way would
    // still match each other.
    EXPECT_EQ(cache->items[1].intensityCount, 2);
    // A bone's weightMapName is an offset into the scene's shared block of names, not a pointer.
    EXPECT_STREQ(cache->weightMapNames + cache->bones[0].weightMapName, "Arm");
    EXPECT_EQ(std::memcmp(text->bones[1].inverseRest, cache->bones[1].inverseRest, 64), 0);
    EXPECT_EQ(Node_GetParent(Scene_GetNode(cache, cache->items[1].node)), Scene_GetNode(cache, cache->items[0].node));
    Scene_Destroy(&text);
    Scene_Destroy(&cache);
}

// The fewest bytes a cache must hold for what the scene says it has.
uint64_t BytesHeld(const Scene* scene)
{
    // Widened to 64 bits before multiplying, so a huge damaged count cannot wrap to a small total.
    // Three items and two bones, as in kRig, give 3 * 74 + 2 * 156 = 534 bytes before any keys.
    uint64_t bytes = uint64_t(scene->itemCount) * (46 + 28) + uint64_t(scene->boneCount) * 156;
    for (uint32_t i = 0; i < scene->itemCount; ++i)
    {
        const SceneItem& item = scene->items[i];
        bytes += 44u * item.keyCount + 8u * (item.dissolveCount + item.intensityCount);
    }
    for (uint32_t b = 0; b < scene->boneCount; ++b)
        bytes += 44u * scene->bones[b].keyCount;
    return bytes;
}

// The cameras or the lights are none, or a run of items.
bool RunHolds(int32_t first, uint32_t count, uint32_t items)
{
    // With a count of zero any first index passes, -1 included. Otherwise the sign is tested
    // before the cast and the sum is made in 64 bits: of 3 items, first 1 with count 2 fits, first
    // 2 with count 2 does not.
    return count == 0 || (first >= 0 && uint64_t(first) + count <= items);
}

TEST_F(SceneCacheTest, ADamagedCacheFailsOrHoldsNoMoreThanTheFile)
{
    Write("cut", 3, kHeader + kRig);
    Scene* scene = Load("cut");
    ASSERT_NE(scene, nullptr);
    Scene_Destroy(&scene);
    std::filesystem::remove("DATA/cut.lws"); // nothing to fall back on
    const std::string path = CachePath("cut");
    const std::string whole = test::ReadFile(path);
    ASSERT_GT(whole.size(), 100u);
    // Stops one byte short of the full size, so even a cache missing only its last byte must be
    // refused.
    for (size_t size = 0; size < whole.size(); ++size)
    {
        test::WriteFile(path, whole.substr(0, size));
        Scene* cut = Load("cut");
        EXPECT_EQ(cut, nullptr) << size;
        Scene_Destroy(&cut);
    }
    // Every word in turn made huge, negative or a count of 2^29: the load
    // fails, or every count it believes fits the file.
    for (const uint32_t word : {0x7F7F7F7Fu, 0xFFFFFFFFu, 0x20000000u})
        for (size_t at = 0; at + 4 <= whole.size(); at += 4)
        {
            // Starts from the good bytes each time, so exactly one word is wrong per load.
            std::string bad = whole;
            std::memcpy(&bad[at], &word, 4);
            test::WriteFile(path, bad);
            Scene* damaged = Load("cut");
            if (!damaged)
                continue;
            const uint32_t items = damaged->itemCount;
            EXPECT_LE(BytesHeld(damaged), whole.size()) << std::hex << word << " at " << std::dec << at;
            const bool runs = RunHolds(damaged->firstCamera, damaged->cameraCount, items) &&
                              RunHolds(damaged->firstLight, damaged->lightCount, items);
            EXPECT_TRUE(runs) << std::hex << word << " at " << std::dec << at << ": cameras "
                              << damaged->firstCamera << "+" << damaged->cameraCount << ", lights "
                              << damaged->firstLight << "+" << damaged->lightCount << " of " << items;
            // A failed EXPECT does not end the test, so this guard keeps a scene with a bad run
            // away from Scene_CreateLights.
            if (runs)
                Scene_CreateLights(damaged);
            float fov = 0.0f;
            // The result is ignored because damage may have removed the camera; the call only has
            // to get through.
            Scene_GetCameraNode(damaged, 0, &fov);
            Scene_Destroy(&damaged);
        }
    // The text is still gone, so this load succeeding shows that the failures above came from the
    // damage alone.
    test::WriteFile(path, whole);
    scene = Load("cut");
    EXPECT_NE(scene, nullptr);
    Scene_Destroy(&scene);
    // Catches scenes left in the pool by loads that failed part way as well as by those that
    // succeeded.
    EXPECT_EQ(Pool_GetCount(Scene_GetPool()), 0);
}

TEST_F(SceneCacheTest, ACacheThatFailsIsReadFromTheTextAndWrittenAgain)
{
    Write("mend", 3, kHeader + kRig);
    Scene* scene = Load("mend");
    ASSERT_NE(scene, nullptr);
    const uint16_t items = scene->itemCount;
    Scene_Destroy(&scene);
    const std::string path = CachePath("mend");
    const std::string whole = test::ReadFile(path);
    ASSERT_GT(whole.size(), 100u);

    // The cache stays newer than the text: each is damaged in its own way.
    std::string badParent = whole; // the last bone's parent out of range
    // Read as a little-endian word these bytes are 0x7FFFFFFF, far beyond kRig's two bones. The
    // length stays right, so only a check of the value can catch it.
    std::memcpy(&badParent[whole.size() - 4], "\xFF\xFF\xFF\x7F", 4);
    for (const std::string& damaged :
         {std::string(), whole.substr(0, 4), whole.substr(0, whole.size() / 2), whole.substr(0, whole.size() - 1),
          badParent})
    {
        test::WriteFile(path, damaged);
        scene = Load("mend");
        ASSERT_NE(scene, nullptr) << damaged.size();
        EXPECT_EQ(scene->itemCount, items);
        EXPECT_NE(Scene_FindNodeIndexed(scene, "Tip", 0), nullptr);
        Scene_Destroy(&scene);
        // The rewritten cache must match byte for byte, so the writer may not store anything that
        // varies between runs, such as a time or a pointer.
        EXPECT_EQ(test::ReadFile(path), whole) << damaged.size();
    }
    EXPECT_EQ(Pool_GetCount(Scene_GetPool()), 0);
}

TEST_F(SceneCacheTest, TheCacheIsReplacedWholeNotRewrittenInPlace)
{
    Write("swap", 3, kHeader + "AddNullObject One\n\n");
    Scene* scene = Load("swap");
    ASSERT_NE(scene, nullptr);
    Scene_Destroy(&scene);
    const std::string path = CachePath("swap");
    const std::string before = test::ReadFile(path);

    // A reader that holds the old cache open still reads the old file whole
    // while the scene, changed, is cached again.
    std::ifstream held(path, std::ios::binary);
    ASSERT_TRUE(held.is_open());
    Write("swap", 3, kHeader + "AddNullObject One\n\nAddNullObject Two\n\nAddNullObject Three\n\n");
    // Puts the text two seconds past the cache, so the cache counts as out of date even where file
    // times are coarse.
    std::filesystem::last_write_time("DATA/swap.lws",
                                     std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    scene = Load("swap");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->itemCount, 3);
    Scene_Destroy(&scene);
    // The stream is first read here, after the reload, so a cache rewritten in place would show
    // its new bytes instead of the old ones.
    const std::string seen((std::istreambuf_iterator<char>(held)), std::istreambuf_iterator<char>());
    EXPECT_EQ(seen, before);
    EXPECT_NE(test::ReadFile(path), before);

    scene = Load("swap");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->itemCount, 3);
    Scene_Destroy(&scene);
}
} // namespace
