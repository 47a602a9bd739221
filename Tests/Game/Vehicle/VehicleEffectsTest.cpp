// The karts' visual effects on the sample kart: damage smoke, exhaust and
// wheel puffs with their caps, the lights and the driver's own view, the
// wheel-effect times, the shadow, the float on water and the debris.
#include "VehicleObjectFixture.h"

#include "Engine/Base/Memory.h"
#include "Game/Effects/Effects.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"

#include <array>

namespace test
{
namespace
{
// These tests call the karts' effect routines directly, without stepping the physics world: each
// writes the vehicle's fields by hand, runs one update and reads what came out. Results come back
// through shared stores: the particle pool, the quad batch with its queued lights and shadows, and
// the vehicle's own particle counters. Those stores carry over from call to call, so tests empty
// them between cases wherever an exact number matters. Chance-driven effects are judged by the
// share of frames in which they emit, the others by exact values.
class VehicleEffectsTest : public VehicleObjectTest
{
protected:
    // The base set-up comes first, since the effects data is loaded into what it starts. The batch
    // is cleared last, so a test's quad counts begin at zero.
    void SetUp() override
    {
        VehicleObjectTest::SetUp();
        spawned = Objects_CreatePool();
        EffectsData_Load(spawned);
        QuadBatch_Clear();
    }

    void TearDown() override
    {
        // Live particles and queued quads carry texture pointers, so both are emptied before the
        // effects data that supplies such textures is freed, and the base tear-down comes last.
        Particle_DestroyAll();
        QuadBatch_Clear();
        EffectsData_Free();
        VehicleObjectTest::TearDown();
    }

    // A racer standing at the origin, at the speed, its counters empty.
    GameObject* Kart(uint32_t computer, float speed = 0.0f)
    {
        // A failed creation is recorded here with EXPECT, because ASSERT can only return from a
        // void function. The null is handed on, so callers assert on the result before they use
        // it.
        GameObject* racer = Create(computer);
        EXPECT_NE(racer, nullptr);
        if (racer)
        {
            Pose(racer, {0, 0.5f, 0}, 0.0f, speed);
            VehicleOf(racer)->liquidPoint = {0, 0, 0};
            VehicleOf(racer)->groundNormal = g_upAxis;
            // As the racers' list reads them for a racer.
            ConfigEntry* config = Config_Load(kKart);
            Vehicle_ReadShadowWakeConfig(racer, config);
            Config_Release(config);
        }
        return racer;
    }

    // The racer's view: a race camera on the slot, in the mode.
    void GiveView(GameObject* racer, uint32_t slot, uint32_t mode)
    {
        TestRacer& r = racers[RaceLinks_PlayerSlot(Vehicle_GetPlayer(racer))];
        // The camera is made once per racer and then only moved, so a test may call this
        // repeatedly to switch one racer between slots and modes.
        if (!r.camera)
            r.camera = RaceCamera_Create(static_cast<int32_t>(r.slot));
        RaceCamera_SetSlot(r.camera, slot);
        RaceCamera_SetMode(r.camera, mode);
    }

    // Copies the counters into an array, so that a test can keep peaks or compare them after later
    // updates have changed the live ones.
    static std::array<int32_t, kVehicleEffectCounters> Counts(GameObject* racer)
    {
        std::array<int32_t, kVehicleEffectCounters> counts{};
        for (uint32_t i = 0; i < kVehicleEffectCounters; ++i)
            counts[i] = Vehicle_GetEffectParticleCount(racer, i);
        return counts;
    }

    // The frames of n in which each effect emitted, each frame from empty counters.
    static std::array<int32_t, kVehicleEffectCounters> EmittingFrames(GameObject* racer, int n)
    {
        std::array<int32_t, kVehicleEffectCounters> frames{};
        for (int i = 0; i < n; ++i)
        {
            // Without this the counters would climb to their cap and block further emission, and a
            // particle surviving from an earlier frame would mark a frame that emitted nothing.
            Particle_DestroyAll();
            Vehicle_UpdateWheelEffects(racer, 0.04f);
            const auto counts = Counts(racer);
            for (uint32_t c = 0; c < kVehicleEffectCounters; ++c)
                frames[c] += counts[c] > 0 ? 1 : 0;
        }
        return frames;
    }

    static Particle* FirstParticleOf(const BatchTexture* texture, float red)
    {
        // Returns the first match in pool order, or null when there is none. The red byte tells
        // apart particles that share a texture; it is truncated, not rounded, so a red of 0.95
        // gives 242.25 and is looked up as 242.
        int32_t n = 0;
        // The array is a separate allocation that has to be freed here, while the particles in it
        // still belong to the pool. That is why the found pointer can be returned after the free.
        void** all = Pool_ToArray(Particle_GetPool(), &n);
        Particle* found = nullptr;
        for (int32_t i = 0; i < n && !found; ++i)
        {
            auto* p = static_cast<Particle*>(all[i]);
            if (p->texture == texture && p->colour[0] == static_cast<uint8_t>(red * 255.0f))
                found = p;
        }
        Mem_Free(all);
        return found;
    }

    Pool* spawned = nullptr;
};

TEST_F(VehicleEffectsTest, DamageSmokeFollowsTheDamageMeter)
{
    // Enough frames for the tolerances below. With independent draws, a chance of 1/8 over 1600
    // frames has a standard deviation of about 0.008 and a chance of 1/2 about 0.0125, so 0.03 and
    // 0.04 each leave more than three deviations.
    const int n = 1600;
    struct Case
    {
        float damage;
        bool crashed;
        // The meter runs down as the kart is hurt: 60 gives no smoke, 40 light smoke in one frame
        // of eight, and 5 adds heavy smoke every frame and dark puffs in half of them. The last
        // row shows that a wreck smokes fully even with the meter at 100.
        float light, heavy, dark; // shares of frames
    } cases[] = {{60.0f, false, 0.0f, 0.0f, 0.0f},
                 {40.0f, false, 1.0f / 8.0f, 0.0f, 0.0f},
                 {5.0f, false, 1.0f / 8.0f, 1.0f, 0.5f},
                 {100.0f, true, 1.0f / 8.0f, 1.0f, 1.0f}};
    GameObject* racer = Kart(1);
    ASSERT_NE(racer, nullptr);
    for (const Case& c : cases)
    {
        VehicleOf(racer)->damage = c.damage;
        VehicleOf(racer)->animState = c.crashed ? kVehicleAnimExplode : kVehicleAnimNone;
        const auto frames = EmittingFrames(racer, n);
        EXPECT_NEAR(frames[kVehicleEffectLightSmoke] / float(n), c.light, 0.03f) << c.damage;
        EXPECT_NEAR(frames[kVehicleEffectHeavySmoke] / float(n), c.heavy, 0.03f) << c.damage;
        EXPECT_NEAR(frames[kVehicleEffectDarkPuffs] / float(n), c.dark, 0.04f) << c.damage;
    }
}

TEST_F(VehicleEffectsTest, AWreckSmokesFromItsOrigin)
{
    GameObject* racer = Kart(1);
    ASSERT_NE(racer, nullptr);
    // Away from the world's origin and turned a quarter, so that smoke placed at a fixed world
    // point or at an offset from the node would miss the expected position.
    Place(racer, {30, 2, -12}, 90.0f);
    VehicleOf(racer)->animState = kVehicleAnimExplode;
    Vector3d origin;
    Node_GetWorldPosition(racer->node, &origin);
    // Light smoke is a matter of chance, about one frame in eight, so the update is retried; 200
    // misses in a row are practically impossible. Stopping at the first one, with no particle
    // update in between, leaves the particle where it was emitted.
    for (int i = 0; i < 200 && Vehicle_GetEffectParticleCount(racer, kVehicleEffectLightSmoke) == 0; ++i)
        Vehicle_UpdateWheelEffects(racer, 0.04f);
    // The light smoke's colour is (s, s, 0.8 s) with s = 1 - damage / 100.
    const float s = 1.0f - VehicleOf(racer)->damage / 100.0f;
    const Particle* light = FirstParticleOf(Effects_GetDamageSmoke(), s);
    ASSERT_NE(light, nullptr);
    EXPECT_NEAR(light->position.x, origin.x, 1e-3f);
    EXPECT_NEAR(light->position.y, origin.y, 1e-3f);
    EXPECT_NEAR(light->position.z, origin.z, 1e-3f);
}

TEST_F(VehicleEffectsTest, EveryEffectStopsAtFifteenLiveParticlesAndThreeInSplitScreen)
{
    for (uint32_t n : {1u, 2u})
    {
        // The number of views is what selects the cap: one view allows 15 live particles per
        // effect, two allow 3.
        viewCount = n;
        GameObject* racer = Kart(1, 30.0f);
        ASSERT_NE(racer, nullptr);
        Vehicle* v = VehicleOf(racer);
        // Together these switch on every effect checked below: a low meter for the three smokes,
        // turbo for the flame, and the handbrake with all wheels down for dust and skid puffs.
        v->damage = 5.0f;
        v->turboTime = 5.0f;
        v->handbrake = 1;
        std::fill(std::begin(v->wheelContact), std::end(v->wheelContact), 1u);
        std::array<int32_t, kVehicleEffectCounters> most{};
        for (int frame = 0; frame < 300; ++frame)
        {
            Vehicle_UpdateWheelEffects(racer, 0.04f);
            Particle_UpdateAll(0.001f); // long lives: every effect reaches its cap
            // The peak is kept rather than the final count, because an effect may sit just below
            // its cap in the last frame while an old particle has died and no new one has been
            // drawn.
            const auto counts = Counts(racer);
            for (uint32_t c = 0; c < kVehicleEffectCounters; ++c)
                most[c] = std::max(most[c], counts[c]);
        }
        const int32_t cap = n == 1 ? 15 : 3;
        // Equality checks both directions: the effect gets as far as its cap and never passes it.
        // The wake and the extra puffs are left out, as nothing here sets them off.
        for (uint32_t c : {kVehicleEffectExhaustSmoke, kVehicleEffectExhaustFlame, kVehicleEffectWheelDust,
                           kVehicleEffectSkidPuffs, kVehicleEffectLightSmoke, kVehicleEffectHeavySmoke,
                           kVehicleEffectDarkPuffs})
            EXPECT_EQ(most[c], cap) << "views " << n << " effect " << c;
        int32_t sum = 0;
        for (int32_t c : Counts(racer))
            sum += c;
        // Only this racer has live particles, since the previous pass destroyed its own, so the
        // sum matches the pool exactly when each particle is counted once.
        EXPECT_EQ(sum, Particle_GetCount());
        // Particles destroyed in bulk must also give their places back, or the counters would stay
        // at the cap and the effects would never emit again.
        Particle_DestroyAll();
        for (int32_t c : Counts(racer))
            EXPECT_EQ(c, 0);
    }
}

TEST_F(VehicleEffectsTest, CountersFollowTheirParticlesToTheirDeaths)
{
    GameObject* racer = Kart(1, 30.0f);
    ASSERT_NE(racer, nullptr);
    VehicleOf(racer)->damage = 5.0f;
    VehicleOf(racer)->turboTime = 5.0f;
    for (int frame = 0; frame < 20; ++frame)
        Vehicle_UpdateWheelEffects(racer, 0.04f);
    EXPECT_GT(Particle_GetCount(), 0);
    // Nothing emits in this loop, so the particles can only age and die. The limit of 200 frames,
    // 8 seconds of effect time, keeps a particle that never dies from hanging the test; the
    // counters below would then show it.
    for (int frame = 0; frame < 200 && Particle_GetCount() > 0; ++frame)
        Particle_UpdateAll(0.04f);
    for (int32_t c : Counts(racer))
        EXPECT_EQ(c, 0);
    // A vehicle freed before its particles: they no longer count for it.
    for (int frame = 0; frame < 5; ++frame)
        Vehicle_UpdateWheelEffects(racer, 0.04f);
    EXPECT_GT(Particle_GetCount(), 0);
    // The racer goes while its particles are still alive, and the list is cleared because its
    // record would still name the freed object.
    Object_Destroy(racer);
    racers.clear();
    // No expectation follows: the check is that these deaths do not reach for the counters of the
    // vehicle that has gone.
    Particle_DestroyAll();
}

TEST_F(VehicleEffectsTest, TheDriversOwnViewShowsNoneOfItsOwnEffectsButItsTailLights)
{
    GameObject* racer = Kart(0, 30.0f);
    ASSERT_NE(racer, nullptr);
    Vehicle* v = VehicleOf(racer);
    v->damage = 5.0f;
    v->turboTime = 5.0f;
    v->handbrake = 1;
    v->braking = 1;
    std::fill(std::begin(v->wheelContact), std::end(v->wheelContact), 1u);
    // Slot 1 with the chase camera is the combination that counts as the driver's own view. The
    // loop below changes one half at a time, first the slot and then the mode, and the effects
    // return in both cases.
    GiveView(racer, 1, kRaceCameraChase);
    for (int frame = 0; frame < 50; ++frame)
        Vehicle_UpdateWheelEffects(racer, 0.04f);
    // The vehicle is set up so that every effect would otherwise emit, so an empty pool means they
    // were held back and not merely idle.
    EXPECT_EQ(Particle_GetCount(), 0);
    Vehicle_UpdateLights(racer);
    EXPECT_EQ(QuadBatch_Get()->count, 2u); // the two tail lights
    QuadBatch_Clear();

    for (uint32_t slot : {0u, 1u})
    {
        GiveView(racer, slot, slot == 1 ? kRaceCameraRearView : kRaceCameraChase);
        for (int frame = 0; frame < 50; ++frame)
            Vehicle_UpdateWheelEffects(racer, 0.04f);
        for (uint32_t c : {kVehicleEffectExhaustFlame, kVehicleEffectWheelDust, kVehicleEffectHeavySmoke})
            EXPECT_GT(Vehicle_GetEffectParticleCount(racer, c), 0) << slot << " " << c;
        Vehicle_UpdateLights(racer);
        EXPECT_EQ(QuadBatch_Get()->count, 4u); // head and tail lights
        QuadBatch_Clear();
        // The second pass must start from an empty pool, or particles left by the first would
        // satisfy its checks.
        Particle_DestroyAll();
    }
}

TEST_F(VehicleEffectsTest, TheEffectsDrawEveryRacersLights)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(Kart(1), nullptr);
    VehicleOf(racers[1].vehicle)->braking = 1;
    // Unlike Vehicle_UpdateLights, this takes no racer and goes through the racers itself, so all
    // three karts have to be in the list by now.
    Effects_UpdateVehicleLights();
    EXPECT_EQ(QuadBatch_Get()->count, 3u * 2u + 2u); // head lights of all, tail lights of one
}

TEST_F(VehicleEffectsTest, TailLightsAreRedWhenBrakingAndWhiteWhenReversing)
{
    GameObject* racer = Kart(1);
    ASSERT_NE(racer, nullptr);
    Vehicle* v = VehicleOf(racer);
    // With both flags set, reversing wins and the tail lights are white. In the first row the tail
    // colour is never compared, because only the two head light quads are queued.
    const struct
    {
        uint32_t braking, reverse;
        uint32_t quads;
        Colour tail;
    } cases[] = {{0, 0, 2, 0}, {1, 0, 4, Colour_Pack(255, 255, 32, 32)}, {0, 1, 4, Colour_Pack(255, 255, 255, 255)},
                 {1, 1, 4, Colour_Pack(255, 255, 255, 255)}};
    for (const auto& c : cases)
    {
        v->braking = c.braking;
        v->reverse = c.reverse;
        QuadBatch_Clear();
        Vehicle_UpdateLights(racer);
        const QuadBatch* batch = QuadBatch_Get();
        ASSERT_EQ(batch->count, c.quads);
        for (uint32_t i = 0; i < batch->count; ++i)
        {
            const BatchQuad& q = batch->quads[i];
            // Head lights are queued first, so tail lights can only be at index 2 and up. A later
            // quad with another texture falls to the other branch and fails there, as no tail
            // colour equals the head lights' slightly yellow white.
            if (q.texture == Effects_GetTailLight() && i >= 2)
            {
                EXPECT_EQ(q.colour, c.tail);
            }
            else
            {
                EXPECT_EQ(q.colour, Colour_Pack(255, 255, 255, 230));
            }
        }
    }
}

TEST_F(VehicleEffectsTest, WheelEffectTimesOfTheRearSides)
{
    GameObject* racer = Kart(1, 30.0f);
    ASSERT_NE(racer, nullptr);
    Vehicle* v = VehicleOf(racer);
    std::fill(std::begin(v->wheelContact), std::end(v->wheelContact), 1u);
    // The sliding case is set relative to the top speed, at 0.6 of it, so it stays a fast bend
    // whatever the sample kart's configuration says.
    const float top = Vehicle_GetTopSpeed(racer);
    const struct
    {
        float throttle, steer, speed;
        uint32_t handbrake;
        float dust, skid;
    } cases[] = {
        {0.5f, 0.0f, 30.0f, 1, 0.03f, 0.1f},  // handbrake
        {-1.0f, 0.0f, 30.0f, 1, 0.03f, 0.1f}, // braking under 40 and the handbrake
        {-1.0f, 0.0f, 30.0f, 0, 0.5f, 0.3f},  // braking under 40: the skid only
        {1.0f, 0.0f, 30.0f, 0, 0.03f, 0.0f},  // pulling away
        {0.0f, 1.0f, 0.6f * top, 0, 0.03f, 0.03f}, // sliding round a bend fast
        {0.0f, 0.0f, 30.0f, 0, 0.5f, 0.5f},   // coasting: the times stay
    };
    for (const auto& c : cases)
    {
        // No rule writes 0.5, so finding it afterwards proves that a time was left alone. Braking
        // shows this: the skid time becomes 0.3 while the dust time stays at 0.5.
        for (uint32_t side = 0; side < 2; ++side)
            v->wheelDustTime[side] = v->wheelSkidTime[side] = 0.5f;
        v->throttle = c.throttle;
        v->steer = c.steer;
        v->speed = c.speed;
        v->handbrake = c.handbrake;
        Vehicle_UpdateWheelEffectTimes(racer);
        for (uint32_t side = 0; side < 2; ++side)
        {
            EXPECT_FLOAT_EQ(v->wheelDustTime[side], c.dust) << c.throttle << " " << c.steer;
            EXPECT_FLOAT_EQ(v->wheelSkidTime[side], c.skid) << c.throttle << " " << c.steer;
        }
    }
    // A rear wheel in the air clears its side.
    v->wheelContact[3] = 0;
    // The handbrake would give both sides a skid time of 0.1, so the zeros on side 1 show that the
    // missing contact of wheel 3 overrides it, while side 0 is unaffected.
    v->handbrake = 1;
    Vehicle_UpdateWheelEffectTimes(racer);
    EXPECT_EQ(v->wheelDustTime[1], 0.0f);
    EXPECT_EQ(v->wheelSkidTime[1], 0.0f);
    EXPECT_FLOAT_EQ(v->wheelSkidTime[0], 0.1f);
}

TEST_F(VehicleEffectsTest, AGroundWhoseChancesAreNoneNeverPuffs)
{
    // Hooks are plain function pointers, and only a lambda without captures converts to one, so
    // the texture and the chances reach them through statics.
    static BatchTexture* ground = nullptr;
    static uint32_t chances[3];
    ground = Effects_GetSprite(kEffectKickupEffect);
    VehicleRaceHooks hooks{};
    hooks.groundEffectTexture = [](const GameObject*) { return ground; };
    hooks.groundEffectValues = [](const GameObject*, uint32_t* dust, uint32_t* skid, uint32_t* extra) {
        *dust = chances[0], *skid = chances[1], *extra = chances[2];
    };
    Vehicles_SetRaceHooks(&hooks);
    GameObject* racer = Kart(1, 30.0f);
    ASSERT_NE(racer, nullptr);
    Vehicle* v = VehicleOf(racer);
    // Any object will do as the ground, since both hooks ignore their argument; the racer is
    // simply at hand.
    v->groundObject = racer;
    v->handbrake = 1;
    std::fill(std::begin(v->wheelContact), std::end(v->wheelContact), 1u);
    // A chance of n means about one frame in n, and 0 means not at all. So 1 puffs in all 100
    // frames, while the largest value, which would be -1 if read as signed, must come out as next
    // to never.
    const struct
    {
        uint32_t dust, skid, extra;
        bool puffs;
    } cases[] = {{0, 0, 0, false}, {1, 1, 0, true}, {0, 0, 1, true}, {0xffffffffu, 1, 0, true}};
    for (const auto& c : cases)
    {
        chances[0] = c.dust, chances[1] = c.skid, chances[2] = c.extra;
        const auto frames = EmittingFrames(racer, 100);
        // The three kinds are added up because each row asks only whether the ground puffs at all;
        // in the last row the skid chance alone makes it true.
        const int32_t puffs = frames[kVehicleEffectWheelDust] + frames[kVehicleEffectSkidPuffs] +
                              frames[kVehicleEffectExtraPuffs];
        EXPECT_EQ(puffs > 0, c.puffs) << c.dust << " " << c.skid << " " << c.extra;
        if (c.dust == 1)
        {
            EXPECT_EQ(frames[kVehicleEffectWheelDust], 100);
        }
        if (c.dust > 1)
        {
            EXPECT_LT(frames[kVehicleEffectWheelDust], 5);
        }
    }
}

TEST_F(VehicleEffectsTest, TheShadowGrowsAndFadesWithHeightAndMovesAwayFromTheLight)
{
    GameObject* racer = Kart(1);
    ASSERT_NE(racer, nullptr);
    Vehicle* v = VehicleOf(racer);
    v->groundFound = 1;
    v->shadowLightDir[0] = v->shadowLightDir[1] = 0.0f;
    const float width = v->shadowWorldWidth, length = v->shadowWorldHeight;
    ASSERT_NE(v->shadowTexture, nullptr);
    // Up to a height of 0.5 nothing changes. Above it the figures fit half a unit per metre: at
    // 2.5 that is 2 x 0.5 = 1 for both size and shift. At 10 the size still grows, 9.5 x 0.5 =
    // 4.75, but the shift stops at 3 and the shadow has faded to black.
    const struct
    {
        float height;
        float size;  // added to each side
        float shift; // in x and z
        uint8_t grey;
    } cases[] = {{0.2f, 0.0f, 0.0f, 204}, {0.5f, 0.0f, 0.0f, 204}, {2.5f, 1.0f, 1.0f, 67}, {10.0f, 4.75f, 3.0f, 0}};
    for (const auto& c : cases)
    {
        // Only the vehicle's own position is changed, not the node's, so the height has to be read
        // from the record.
        v->position.y = c.height;
        QuadBatch_Clear();
        Vehicle_UpdateWater(racer, 0.04f);
        const QuadBatch* batch = QuadBatch_Get();
        ASSERT_EQ(batch->count, 1u);
        const BatchQuad& q = batch->quads[0];
        EXPECT_EQ(q.texture, v->shadowTexture);
        EXPECT_EQ(q.colour, Colour_Pack(255, c.grey, c.grey, c.grey)) << c.height;
        // The mean of the four corners is the centre of the quad, whatever order the corners are
        // stored in.
        Vector3d centre = {};
        for (const Vector3d& corner : q.corners)
            Vec3_Add(&centre, &centre, &corner);
        Vec3_Scale(&centre, &centre, 0.25f);
        EXPECT_NEAR(centre.x, c.shift, 1e-3f) << c.height;
        EXPECT_NEAR(centre.z, c.shift, 1e-3f) << c.height;
        // The shadow stays just above the ground at every height of the kart; only its size, shift
        // and shade follow the height.
        EXPECT_NEAR(centre.y, 0.05f, 1e-3f);
        // The four shortest of the six corner distances are the sides.
        std::vector<float> gaps;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
            {
                Vector3d gap;
                gaps.push_back(Vec3_Length(Vec3_Sub(&gap, &q.corners[i], &q.corners[j])));
            }
        std::sort(gaps.begin(), gaps.end());
        // Sorted, a rectangle's distances run short side twice, long side twice, then the
        // diagonals, so indices 0 and 3 give one of each. This relies on the width being no
        // greater than the length.
        EXPECT_NEAR(gaps[0], width + c.size, 1e-3f) << c.height;
        EXPECT_NEAR(gaps[3], length + c.size, 1e-3f) << c.height;
    }
}

TEST_F(VehicleEffectsTest, TheSplashAnimationsLatchOnAllFourWheels)
{
    GameObject* racer = Kart(1);
    ASSERT_NE(racer, nullptr);
    Vehicle* v = VehicleOf(racer);
    v->groundFound = 1;
    QuadBatch_ReleaseTexture(&v->wakeTexture);
    // Three wheels already clear the flag, so it takes all four to hold it. The repeated 4 shows
    // that the flag stays set while contact lasts and does not toggle.
    const struct
    {
        int32_t wheels;
        uint32_t active;
    } steps[] = {{4, 1}, {3, 0}, {4, 1}, {4, 1}, {0, 0}};
    for (const auto& s : steps)
    {
        v->wheelsInContact = s.wheels;
        Vehicle_UpdateWater(racer, 0.04f);
        EXPECT_EQ(v->splashActive, s.active) << s.wheels;
    }
    // A wreck shown without its shadow flag or a driver's first-person view draws nothing.
    QuadBatch_Clear();
    // The steps above have queued quads of their own, hence the clear just before; the zero then
    // belongs to this one update.
    v->firstPersonView = 1;
    Vehicle_UpdateWater(racer, 0.04f);
    EXPECT_EQ(QuadBatch_Get()->count, 0u);
}

TEST_F(VehicleEffectsTest, OnWaterTheKartFloatsWithTheWavesAndLeavesAWake)
{
    GameObject* racer = Kart(1, 20.0f);
    ASSERT_NE(racer, nullptr);
    Vehicle* v = VehicleOf(racer);
    ASSERT_NE(v->wakeTexture, nullptr);
    // Already of unit length, as 0.64 + 0.36 = 1, so the blended up vector can be compared with it
    // directly.
    const Vector3d normal = {0.0f, 0.8f, 0.6f};
    Vector3d point, facing, up;
    Vehicle_GetWaterTarget(v, 0.0f, &normal, 1.0f, &point, &facing, &up);
    EXPECT_FLOAT_EQ(point.y, v->position.y - 0.25f);
    // Upright the kart takes the water's slope; tilted it keeps its own up.
    Vehicle_BlendWaterFrame(racer, v, &normal, &facing, &up);
    EXPECT_NEAR(up.y, normal.y, 1e-4f);
    EXPECT_NEAR(up.z, normal.z, 1e-4f);
    // A valid frame about 26 degrees from upright: each vector has unit length and their dot
    // product is zero, within rounding.
    const Vector3d tiltedAt = {0.0f, -0.43589f, 0.9f}, tiltedUp = {0.0f, 0.9f, 0.43589f};
    Node_SetWorldOrientation(racer->node, &tiltedAt, &tiltedUp);
    Vehicle_BlendWaterFrame(racer, v, &normal, &facing, &up);
    EXPECT_NEAR(up.y, v->up.y, 1e-4f);

    // Smoothing: only the height follows, at most the step towards the target.
    const struct
    {
        // The third row is the overshoot: 0.95 + 0.1 would pass the target, so the result lands on
        // 1 exactly.
        float value, target, step, expected;
    } steps[] = {{0, 1, 0.1f, 0.1f}, {0, -1, 0.1f, -0.1f}, {0.95f, 1, 0.1f, 1}, {1, 1, 0.1f, 1}};
    for (const auto& s : steps)
        EXPECT_FLOAT_EQ(Math_StepTowards(s.value, s.target, s.step), s.expected);
    v->floatPosition = {0, 0, 0};
    v->floatOffset = {};
    // The liquid point lies far below, so that its lower limit cannot interfere. The height must
    // then end strictly between the start at 0 and the target at 2, while x and z are taken over
    // at once.
    v->liquidPoint = {0, -5, 0};
    const Vector3d target = {3, 2, -1};
    Vector3d out;
    Vehicle_SmoothWaterPoint(v, &target, 0.06f, &out);
    EXPECT_EQ(out.x, 3.0f);
    EXPECT_EQ(out.z, -1.0f);
    EXPECT_GT(out.y, 0.0f);
    EXPECT_LT(out.y, 2.0f);
    // Now the liquid point is the limit: however little the height has moved towards the target,
    // the result may not sink below 1.5.
    v->liquidPoint.y = 1.5f;
    Vehicle_SmoothWaterPoint(v, &target, 0.06f, &out);
    EXPECT_GE(out.y, 1.5f);

    // Riding: in the water with its wheels down it splashes and lays a wake.
    v->liquidPoint = {0, 0, 0};
    // A little above the liquid point, at 0.2 over 0, still counts as being in the water.
    v->position = {0, 0.2f, 0};
    v->wheelsInContact = 4;
    v->groundFound = 1;
    v->splashActive = 0;
    Vehicle_UpdateSplash(racer, 0.04f);
    EXPECT_EQ(v->inWater, 1u);
    EXPECT_EQ(v->splashActive, 1u);
    // One update lays one wake particle.
    EXPECT_EQ(Vehicle_GetEffectParticleCount(racer, kVehicleEffectWake), 1);
    v->wheelsInContact = 1;
    Vehicle_UpdateSplash(racer, 0.04f);
    EXPECT_EQ(v->splashActive, 0u);
}

TEST_F(VehicleEffectsTest, AWreckThrowsAtMostSixPieces)
{
    static int thrown = 0;
    // The initialiser of a static runs once per process, so the count is reset by hand in case the
    // test is repeated in the same run.
    thrown = 0;
    VehicleRaceHooks hooks{};
    hooks.spawnDebris = [](GameObject*, const Vector3d* at, const Vector3d*, const Vector3d*, const Vector3d*) {
        // The kart stands at a height of 0.5, so a piece appears well above it and not inside it.
        EXPECT_GE(at->y, 5.0f);
        ++thrown;
    };
    Vehicles_SetRaceHooks(&hooks);
    GameObject* racer = Kart(1);
    ASSERT_NE(racer, nullptr);
    Vehicle* v = VehicleOf(racer);
    // The racer serves as template for every piece, as the hook only counts. One slot is left
    // empty to show what a missing template does.
    for (uint32_t i = 0; i < kVehicleDebris; ++i)
        v->debrisObjects[i] = i == 2 ? nullptr : racer;
    // Two throws more than the limit: the last two must neither spawn a piece nor raise the
    // counter.
    for (int i = 0; i < 8; ++i)
        Vehicle_ThrowDebris(racer);
    EXPECT_EQ(v->debrisSpawned, 6);
    EXPECT_EQ(thrown, 5); // the missing template still counts
    // The slots only borrowed the racer, so they are emptied before it is destroyed and it is not
    // found there as a piece of its own debris.
    std::fill(std::begin(v->debrisObjects), std::end(v->debrisObjects), nullptr);
}
} // namespace
} // namespace test
