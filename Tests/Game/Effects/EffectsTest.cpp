// The race's shared effects over the sample "Configs\EffectsData.cfg": its
// sprites and blend modes, the spark burst and its streaks, the pickup burst,
// the start animation and the pooled explosions.
#include "../Vehicle/VehicleObjectFixture.h"

#include "Engine/Base/Memory.h"
#include "Game/Effects/EffectsInternal.h"
#include "Game/Explosion/Explosion.h"
#include "Scene/Batch/LineBatch.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"
#include "Kits/Graphics/Core/RwRender.h"

#include <set>

namespace test
{
namespace
{
// Effects data is not loaded in SetUp, because several tests must rewrite the configuration first.
// Each test calls EffectsData_Load itself and hands it the spawned pool.
class EffectsTest : public VehicleObjectTest
{
protected:
    void SetUp() override
    {
        VehicleObjectTest::SetUp();
        spawned = Objects_CreatePool();
    }

    void TearDown() override
    {
        // Also runs after the star token test, which never loads the effects data.
        EffectsData_Free();
        Particle_DestroyAll();
        VehicleObjectTest::TearDown();
    }

    // The sample file with one text replaced.
    static void WriteEffects(const std::string& from, const std::string& to)
    {
        // Starts from the sample text each time and not from the file written before, so a second
        // call undoes the first one's change.
        WriteConfigFile("Configs\\EffectsData.cfg", Replaced(KartSource("Configs/EffectsData.cfg"), from, to));
    }

    // Call it before EffectsData_Load, since that is when the explosions are put into the pool or
    // left out.
    static void SetUseDamage(bool on)
    {
        WriteConfigFile("Configs\\GameData.cfg", Replaced(KartSource("Configs/GameData.cfg"), "UseDamage = TRUE",
                                                          on ? "UseDamage = TRUE" : "UseDamage = FALSE"));
        GameData_Load();
    }

    // Spawned objects' frame: their updates at the race's frame time.
    void Frame(float dt)
    {
        // The frame time is set globally as well as passed on, so updates that read either one see
        // the same step.
        Game_SetFrameTime(dt);
        Objects_UpdatePool(spawned, dt);
    }

    // A hit makes two particles per spark, the spark itself and a flash. Only those with an update
    // callback are counted, which tells the sparks apart. The array from Pool_ToArray belongs to
    // the caller and is freed here.
    static uint32_t LiveSparks()
    {
        uint32_t alive = 0;
        int32_t n = 0;
        void** all = Pool_ToArray(Particle_GetPool(), &n);
        for (int32_t i = 0; i < n; ++i)
            alive += static_cast<Particle*>(all[i])->updateCallback ? 1 : 0;
        Mem_Free(all);
        return alive;
    }

    // Holds the explosion objects that EffectsData_Load creates; Frame updates it.
    Pool* spawned = nullptr;
};

TEST_F(EffectsTest, EverySpriteLoadsInTheBlendModeItsAlphaNames)
{
    EffectsData_Load(spawned);
    ASSERT_TRUE(EffectsData_IsLoaded());
    for (uint32_t slot = 0; slot < kEffectSpriteCount; ++slot)
        EXPECT_NE(Effects_GetSprite(slot), nullptr) << slot;
    // Alpha 1 alpha blending, 2 additive, 3 subtractive, 4 additive over all,
    // 5 opaque, 6 and 7 alpha with depth writes.
    const struct
    {
        BatchTexture* texture;
        uint8_t blend;
    } cases[] = {{Effects_GetVehicleSmoke(), 2}, {Effects_GetVehicleFlare(), 0}, {Effects_GetVehicleShadow(), 1},
                 {Effects_GetSprite(kEffectMissileFlare), 3}, {Effects_GetTokenEffect(), 4},
                 {Effects_GetMissileSmoke(), 5}, {Effects_GetSprite(kEffectHomingMissileCrosshair), 6}};
    for (const auto& c : cases)
        EXPECT_EQ(c.texture->blendMode, c.blend);
    EXPECT_STREQ(Effects_GetStarEquivalent(), "Configs\\Objects\\Star");
    EXPECT_EQ(Effects_GetNumberToDrop(), 3);
}

TEST_F(EffectsTest, TheStarTokenLoadsWithItsMaskClearAroundTheStar)
{
    BatchTexture* star = QuadBatch_LoadTexture("Textures\\Effects\\Star.bmp", "Textures\\Effects\\Star_Mask.bmp", 2);
    ASSERT_NE(star, nullptr);
    ASSERT_EQ(star->width, 32.0f);
    const RwUInt8* pixels = RwRasterLock(star->raster, 0, rwRASTERLOCKREAD);
    ASSERT_NE(pixels, nullptr);
    const int stride = RwRasterGetStride(star->raster);
    // The fourth byte of each four-byte pixel is its alpha. Rows are stepped by the raster's
    // stride, which may be larger than width * 4.
    auto alpha = [&](int x, int y) { return pixels[y * stride + x * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);   // nothing drawn where the mask is black
    EXPECT_EQ(alpha(31, 16), 0);
    EXPECT_EQ(alpha(16, 16), 255);
    EXPECT_EQ(alpha(16, 8), 255);
    // The pixel pointer is valid only until this call, so all reads come before it, and the
    // release after it.
    RwRasterUnlock(star->raster);
    QuadBatch_ReleaseTexture(&star);
}

TEST_F(EffectsTest, AnAlphaOutsideTheSelectorsPassesUnchangedAndAMissingFileLeavesTheSlotEmpty)
{
    WriteEffects("VehicleSmokeAlpha = 1", "VehicleSmokeAlpha = 9");
    EffectsData_Load(spawned);
    ASSERT_NE(Effects_GetVehicleSmoke(), nullptr);
    EXPECT_EQ(Effects_GetVehicleSmoke()->blendMode, 9);
    // The first set is freed before loading again. The rewrite below also brings back the sample's
    // smoke alpha.
    EffectsData_Free();
    WriteEffects("SparkEffectFile = Textures\\Effects\\Spark.bmp", "");
    EffectsData_Load(spawned);
    EXPECT_EQ(Effects_GetSparkEffect(), nullptr);
    // Without its texture a hit throws no sparks.
    const Vector3d hit = {0, 1, 0};
    // A single hit may throw nothing by chance; twenty without a spark show that the missing
    // texture is the reason.
    for (int i = 0; i < 20; ++i)
        Effects_SpawnSparks(nullptr, &hit);
    EXPECT_EQ(Particle_GetCount(), 0);
    EXPECT_EQ(Effects_GetStreakCount(), 0u);
}

TEST_F(EffectsTest, WithoutAStarEquivalentStarsAreDropped)
{
    WriteEffects("StarEquivalent = Configs\\Objects\\Star", "");
    EffectsData_Load(spawned);
    // With the key gone, the name falls back to "star" instead of being empty or null.
    EXPECT_STREQ(Effects_GetStarEquivalent(), "star");
}

TEST_F(EffectsTest, AHitThrowsAboutThreeSparksEachWithAFlashAndAStreak)
{
    EffectsData_Load(spawned);
    const Vector3d hit = {0, 1, 0};
    uint32_t sparks = 0;
    const int hits = 300;
    for (int i = 0; i < hits; ++i)
    {
        // Each hit is counted from nothing. A streak with its timer at 0 is free, so zeroing the
        // timers empties the set without ageing it.
        Particle_DestroyAll();
        for (EffectStreak& s : Effects_Record()->streaks)
            s.timer = 0.0f;
        Effects_SpawnSparks(nullptr, &hit);
        const uint32_t streaks = Effects_GetStreakCount();
        // Every spark brings one streak and two particles, itself and its flash, so the streak
        // count stands for the number of sparks.
        EXPECT_EQ(Particle_GetCount(), static_cast<int32_t>(2 * streaks));
        EXPECT_LE(streaks, 12u);
        sparks += streaks;
    }
    const float mean = static_cast<float>(sparks) / hits;
    // Over 300 hits the total may lie between about 795 and 1005 sparks; the wide margin keeps the
    // random counts from failing the test.
    EXPECT_NEAR(mean, 3.0f, 0.35f);
}

TEST_F(EffectsTest, ASparkLaysAStreakEveryFrameOfItsLife)
{
    EffectsData_Load(spawned);
    const Vector3d hit = {0, 1, 0};
    // Repeats because a hit can throw no spark at all, which would leave nothing to follow.
    while (Effects_GetStreakCount() == 0)
        Effects_SpawnSparks(nullptr, &hit);
    const uint32_t thrown = Effects_GetStreakCount();
    // Move the burst's own streaks out of the way; the sparks' new ones count.
    for (EffectStreak& s : Effects_Record()->streaks)
        s.timer = 0.0f;
    const float dt = 0.02f;
    uint32_t frames = 0;
    float lastLife = 0.0f;
    for (int frame = 0; frame < 60 && Particle_GetCount() > 0; ++frame)
    {
        // Both counts are taken before the particles move. Particle_UpdateAll only adds streaks,
        // so the unsigned difference below is what this frame laid.
        const uint32_t before = Effects_GetStreakCount();
        const uint32_t alive = LiveSparks();
        Particle_UpdateAll(dt);
        // Every spark that lived through the frame laid one.
        EXPECT_GE(Effects_GetStreakCount() - before, LiveSparks()) << frame;
        // Sparks that died during the frame may or may not have laid a streak, so the number lies
        // between those alive after it and those alive before it.
        EXPECT_LE(Effects_GetStreakCount() - before, alive) << frame;
        // Holds the start time of the last frame in which a spark was still alive, so it can fall
        // short of the true lifetime by up to one step of 0.02. The limits below leave room for
        // that.
        if (alive)
            ++frames, lastLife = frame * dt;
        // Ageing comes after the counting, otherwise expiring streaks would be taken off the
        // number laid.
        Effects_UpdateStreaks(dt);
    }
    EXPECT_GT(thrown, 0u);
    // Lifetimes 0.6 +- 0.1 s.
    EXPECT_GE(lastLife, 0.46f);
    EXPECT_LE(lastLife, 0.72f);
}

TEST_F(EffectsTest, AStreakFadesFromItsBrightnessToNothingInATenth)
{
    EffectsData_Load(spawned);
    LineBatch* batch = Effects_GetStreakBatch();
    const Vector3d a = {0, 0, 0}, b = {1, 0, 0};
    ASSERT_EQ(Effects_AddStreak(0.1f, 0.35f, &a, &b), 1u);
    std::vector<uint32_t> reds;
    for (int frame = 0; frame < 8; ++frame)
    {
        // Emptied each frame so that vertices 0 and 1 belong to this frame's line, and an empty
        // batch means the streak has expired.
        LineBatch_Clear(batch);
        Effects_UpdateStreaks(0.02f);
        if (batch->depthCount == 0)
            break;
        // The colour is packed with alpha in the top byte and red in the next. One end of the line
        // has alpha 200 and the other 0, so the streak fades along its length too.
        const uint32_t lit = batch->depthVertices[0].colour;
        reds.push_back((lit >> 16) & 0xff);
        EXPECT_EQ(lit >> 24, 200u);
        EXPECT_EQ(batch->depthVertices[1].colour >> 24, 0u);
    }
    // A life of 0.1 seconds in steps of 0.02 is drawn five times.
    ASSERT_EQ(reds.size(), 5u);
    // 255 * 0.35 is 89.25, cut to 89. The first frame shows full brightness, so a streak is drawn
    // before its timer is reduced.
    EXPECT_EQ(reds.front(), static_cast<uint32_t>(255.0f * 0.35f));
    for (size_t i = 1; i < reds.size(); ++i)
        EXPECT_LT(reds[i], reds[i - 1]);
    EXPECT_EQ(Effects_GetStreakCount(), 0u);
}

TEST_F(EffectsTest, FiveHundredStreaksAtMost)
{
    EffectsData_Load(spawned);
    const Vector3d a = {0, 0, 0}, b = {0, 1, 0};
    for (uint32_t i = 0; i < kEffectsStreaks; ++i)
        ASSERT_EQ(Effects_AddStreak(0.1f, 0.5f, &a, &b), 1u);
    // A full set refuses the new streak and returns 0; no older one is replaced.
    EXPECT_EQ(Effects_AddStreak(0.1f, 0.5f, &a, &b), 0u);
    EXPECT_EQ(Effects_GetStreakCount(), kEffectsStreaks);
    // Half of the 0.1 second life, so all streaks are still alive and each gives two vertices to
    // the batch.
    Effects_UpdateStreaks(0.05f);
    EXPECT_EQ(Effects_GetStreakBatch()->depthCount, 2 * kEffectsStreaks);
}

TEST_F(EffectsTest, APickupBurstThrowsSixteenParticlesRoundTheRing)
{
    EffectsData_Load(spawned);
    const Vector3d at = {10, 2, -4};
    Effects_SpawnPickupBurst(&at, 1.0f, 0.5f, 0.25f, 1.0f);
    int32_t n = 0;
    void** all = Pool_ToArray(Particle_GetPool(), &n);
    ASSERT_EQ(n, 16);
    std::set<int> headings;
    for (int32_t i = 0; i < n; ++i)
    {
        const Particle* p = static_cast<Particle*>(all[i]);
        EXPECT_EQ(p->velocity.y, 20.0f);
        // The outward speed is 5 whatever the direction, and the upward speed is exactly 20; the
        // particles start on a circle of radius 1 around the point.
        EXPECT_NEAR(std::hypot(p->velocity.x, p->velocity.z), 5.0f, 1e-4f);
        EXPECT_NEAR(std::hypot(p->position.x - at.x, p->position.z - at.z), 1.0f, 1e-4f);
        EXPECT_EQ(p->texture, Effects_GetTokenEffect());
        // Turns the direction into sixteenths of a circle, and the mask folds negative angles into
        // 0 to 15. Velocity (5, 0) in x and z gives 4, and (-5, 0) gives -4, which becomes 12.
        // Sixteen different values mean that no two particles share a heading.
        headings.insert(static_cast<int>(std::lround(std::atan2(p->velocity.x, p->velocity.z) * 8.0f / kPi)) & 15);
    }
    Mem_Free(all);
    EXPECT_EQ(headings.size(), 16u);
}

TEST_F(EffectsTest, EachViewsStartAnimationEndsAtTheScenesLength)
{
    EffectsData_Load(spawned);
    Scene* scene = Effects_Record()->startScenes[0];
    ASSERT_NE(scene, nullptr);
    const float length = Scene_GetLength(scene);
    EXPECT_NEAR(length, 3.0f, 0.05f);
    Node* parents[kEffectsStartViews];
    for (uint32_t view = 0; view < kEffectsStartViews; ++view)
    {
        ASSERT_NE(Effects_Record()->startScenes[view], nullptr) << view;
        parents[view] = Node_Create(nullptr);
    }
    const float dt = 0.04f;
    for (uint32_t view = 0; view < kEffectsStartViews; ++view)
    {
        float t = 0.0f;
        uint32_t over = 0;
        // The limit of 10 seconds keeps a scene that never reports its end from hanging the test.
        while (!over && t < 10.0f)
        {
            over = Effects_UpdateStartAnim(parents[view], view, dt);
            t += dt;
            if (!over)
            {
                // While it runs, the animation hangs under the parent passed in.
                EXPECT_EQ(Node_GetParent(Effects_Record()->startNodes[view]), parents[view]);
            }
        }
        // At 0.04 a step, a scene of about 3 seconds takes some 75 calls, and the end may be
        // noticed up to one step late.
        EXPECT_NEAR(t, length, dt + 1e-3f) << view;
        EXPECT_EQ(Node_GetParent(Effects_Record()->startNodes[view]), nullptr);
        // The scene is left rewound, ready to be shown again for the next start.
        EXPECT_EQ(Scene_GetTime(Effects_Record()->startScenes[view]), 0.0f);
    }
    // Showing one view's instance takes the others away.
    Effects_ShowStartAnim(parents[2], 2);
    for (uint32_t view = 0; view < kEffectsStartViews; ++view)
        EXPECT_EQ(Node_GetParent(Effects_Record()->startNodes[view]), view == 2 ? parents[2] : nullptr);
    for (Node*& parent : parents)
        Node_Destroy(&parent);
}

TEST_F(EffectsTest, WithoutAStartAnimationTheStartIsOverAtOnce)
{
    WriteEffects("StartAnimFile = Scenes\\Effects\\StartAnim.lws", "");
    EffectsData_Load(spawned);
    for (uint32_t view = 0; view < kEffectsStartViews; ++view)
        EXPECT_EQ(Effects_UpdateStartAnim(nullptr, view, 0.0f), 1u);
}

TEST_F(EffectsTest, WithDamageOffThereAreNoExplosions)
{
    SetUseDamage(false);
    EffectsData_Load(spawned);
    // The explosion objects are not even created, so spawning has no slot to hand out and returns
    // null.
    EXPECT_EQ(Pool_GetCount(spawned), 0);
    const Vector3d at = {0, 0, 0}, forward = {0, 0, 1};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Explosion_Spawn(&at, &forward, &g_upAxis), nullptr);
}

TEST_F(EffectsTest, ExplosionsTakeTheFirstFreeSlotAndFreeItWhenTheirAnimationEnds)
{
    EffectsData_Load(spawned);
    ASSERT_EQ(Pool_GetCount(spawned), static_cast<int32_t>(kExplosionSlots));
    const Vector3d at = {5, 1, 5}, forward = {0, 0, 1};
    GameObject* first = Explosion_Spawn(&at, &forward, &g_upAxis);
    GameObject* second = Explosion_Spawn(&at, &forward, &g_upAxis);
    // Slots are searched from the front, so two spawns in a row get 0 and 1.
    EXPECT_EQ(first, Explosion_GetObject(0));
    EXPECT_EQ(second, Explosion_GetObject(1));
    ASSERT_NE(first->scene, nullptr);
    const float length = Scene_GetLength(first->scene);
    EXPECT_NEAR(length, 0.8f, 0.05f);
    // Eight more fill the set; an eleventh is not shown.
    for (uint32_t i = 2; i < kExplosionSlots; ++i)
        EXPECT_EQ(Explosion_Spawn(&at, &forward, &g_upAxis), Explosion_GetObject(i));
    EXPECT_EQ(Explosion_Spawn(&at, &forward, &g_upAxis), nullptr);
    const float dt = 0.04f;
    float t = 0.0f;
    // About 20 frames for an animation of 0.8 seconds; the 5 second limit ends the loop if the
    // slot is never freed.
    while (Explosion_IsInUse(0) && t < 5.0f)
    {
        Frame(dt);
        t += dt;
    }
    // Free in the frame the animation reaches its end, and no longer drawn.
    EXPECT_GE(t + 1e-4f, length);
    EXPECT_LT(t, length + dt);
    // The second explosion started in the same frame as the first, so it ends with it.
    EXPECT_EQ(Explosion_IsInUse(1), 0u);
    EXPECT_EQ(Node_GetParent(first->node), nullptr);
    // Slot 0 is free again, and the same object comes back: explosions are reused, not created per
    // spawn.
    EXPECT_EQ(Explosion_Spawn(&at, &forward, &g_upAxis), first);
}

TEST_F(EffectsTest, AnExplosionWithoutAnAnimationFreesItsSlot)
{
    // Names a .lwo model in place of the .lws scene, so the explosion object exists but has no
    // animation to time it.
    WriteEffects("ExplosionFile = Scenes\\Effects\\Fireball.lws", "ExplosionFile = Scenes\\Effects\\Fireball.lwo");
    EffectsData_Load(spawned);
    const Vector3d at = {0, 0, 0}, forward = {0, 0, 1};
    GameObject* bang = Explosion_Spawn(&at, &forward, &g_upAxis);
    ASSERT_NE(bang, nullptr);
    EXPECT_EQ(bang->scene, nullptr);
    // One update is enough to release the slot; an explosion with no scene must not hold it for
    // good.
    Frame(0.04f);
    EXPECT_EQ(Explosion_IsInUse(0), 0u);
}
} // namespace
} // namespace test
