// The vehicle's sounds through the sound lists' record of plays and the
// voices they return: the engine's start, its layers by speed and gear and
// their pitch, the skid, impacts, the driver's voices, and one seed giving
// the same sounds again.
#include "VehicleFixture.h"

#include "Engine/Data/Config.h"
#include "Objects/AnimPath/AnimPath.h"
#include "Objects/AnimPath/AnimPathInternal.h"
#include "Objects/Projectile/Projectile.h"
#include "Platform/Audio/Audio.h"

#include <cmath>
#include <tuple>

namespace test
{
namespace
{
// Puts test racers into chosen engine, wheel and driver states, steps their sound code one update
// at a time, and checks the results in two places: the record of plays, for what was started and
// how, and the live voices, for gain and frequency as they change. The fixture writes two kart
// files; Noisy builds a racer from one, Running forces an engine state and Update advances it one
// frame. The random generator, the frame time and the play record are shared by all racers, so the
// tests seed, set or restart them just before the step they measure.
constexpr const char* kNoisy = "Configs\\Vehicles\\Noisy.cfg";
constexpr const char* kFourGears = "Configs\\Vehicles\\FourGears.cfg";

class VehicleSoundTest : public VehicleTest
{
protected:
    // The base set-up comes first, then the kart files that Noisy loads by path. The frame time of
    // 0.04 s is built into the expected easing values below, such as 5 x 0.04 = 0.2 of a gap
    // closed per update; a test that needs another step sets its own.
    void SetUp() override
    {
        VehicleTest::SetUp();
        WriteKartVariant(kNoisy, TestSoundBlock());
        // The layer test asserts a gear count of 4 on a racer from this file, so the text to be
        // replaced has to keep matching the base kart's wording.
        WriteKartVariant(kFourGears, TestSoundBlock(), "", "NumberOfGears = 2",
                         "NumberOfGears = 4\nGear2Ratio = 0.8\nGear3Ratio = 0.65\nChangupSpeed3 = 0\n"
                         "ChangupSpeed4 = 0\nChangdownSpeed3 = 10000\nChangdownSpeed4 = 10000");
        Game_SetFrameTime(0.04f);
    }

    // A racer with its sound lists (a human's, unless said) and engine tuning.
    GameObject* Noisy(const char* name = kNoisy, uint32_t computer = 0)
    {
        GameObject* racer = Racer(name, computer);
        // A non-fatal check, because googletest's ASSERT macros cannot be used in a function that
        // returns a value. Callers get null and assert on it themselves.
        EXPECT_NE(racer, nullptr);
        if (!racer)
            return nullptr;
        // The kart's config is opened again just for the engine tuning and released before
        // returning. The last argument is 1 for a human and 0 for a computer.
        ConfigEntry* config = Config_Load(name);
        Vehicle_ReadEngineSoundConfig(racer, config, 0, !computer);
        Config_Release(config);
        return racer;
    }

    // The running engine at the state given, its smoothing settled there.
    static void Running(GameObject* racer, float speed, int32_t gear, int32_t previousGear, float rpm = 3000.0f)
    {
        Vehicle* v = VehicleOf(racer);
        // Started only when the state is not already 2, so a racer used for several table rows
        // keeps its voices and their current gains.
        if (v->engineSoundState != 2)
            Vehicle_StartEngineSounds(racer);
        v->speed = speed;
        v->gear = gear;
        v->previousGear = previousGear;
        // With both engine speeds equal, smoothing has no gap to close. A test that wants to see
        // it move changes engineRpm after this call.
        v->engineRpm = rpm;
        v->engineSmoothedRpm = rpm;
    }

    // The default phase 2 is a phase before the running race, in which no skid sounds. The frame's
    // middle field, the racer whose turn it is, stays 0 here.
    static void Update(GameObject* racer, uint32_t phase = 2, uint32_t menu = 0)
    {
        const VehicleSoundFrame frame{phase, 0, menu};
        Vehicle_UpdateEngineSound(racer, &frame);
    }

    static uint32_t Frequency(const Sound* voice) { return AudioBuffer_GetFrequency(voice->buffer); }

    // Each wheel gets the same force and the sound code sums them, so 40 per wheel on four wheels
    // counts as 160.
    static void SetSkid(GameObject* racer, float perWheel)
    {
        for (VehicleWheelState& wheel : KhVehicle_GetRaycastVehicle(Vehicle_GetPhysicsVehicle(racer))
                                             ->vehicle->wheels->records)
            wheel.skidForce = perWheel;
    }

    // A seed whose first start delay is drawn below 0, or above 0.5.
    static uint32_t SeedDrawing(bool negative)
    {
        // Tries seeds until one fits; about 1 in 11 draws from this range is negative and 5 in 11
        // exceed 0.5. The range has to equal that of the first draw made by the engine reset, or
        // the seed found says nothing about the delay. The generator is left one draw on, so
        // callers seed again with the result.
        for (uint32_t seed = 1;; ++seed)
        {
            GameRandom_Seed(seed);
            const float d = Math_RandomRange(-0.1f, 1.0f);
            if (negative ? d < 0.0f : d > 0.5f)
                return seed;
        }
    }
};

TEST_F(VehicleSoundTest, EngineWaitsItsDelayThenIgnitesForOneAndAQuarterSeconds)
{
    GameObject* racer = Noisy();
    ASSERT_NE(racer, nullptr);
    Vehicle* v = VehicleOf(racer);
    // A quarter of a second is exact in binary, so five updates add up to exactly 1.25 s and the
    // sixth is the first one past it.
    Game_SetFrameTime(0.25f);

    // A delay drawn below 0 starts the engine on the first update.
    GameRandom_Seed(SeedDrawing(true));
    // Nothing may draw between the seeding and this reset, since the start delay must be the first
    // number drawn. A negative draw is expected to be stored as exactly 0.
    Vehicles_ResetEngineSounds(&racer, 1);
    EXPECT_EQ(v->engineStartDelay, 0.0f);
    EXPECT_EQ(v->engineSoundState, 0u);
    Update(racer);
    EXPECT_EQ(v->engineSoundState, 1u);
    EXPECT_GE(v->enginePitchOffset, -6000.0f);
    EXPECT_LT(v->enginePitchOffset, 6000.0f);
    // The offset shifts a 24,000 Hz base and the fraction is dropped: an offset of -1234.5 gives
    // 22765.5, played at 22765.
    const uint32_t own = static_cast<uint32_t>(std::trunc(v->enginePitchOffset + 24000.0f));
    // All four layers start together and silent. From then on only their gains and frequencies
    // change, which is why "idle" still has a single play once the engine runs.
    for (const char* layer : {"idle", "engine", "engine2", "engine3"})
    {
        const auto plays = Plays(layer);
        ASSERT_EQ(plays.size(), 1u) << layer;
        EXPECT_EQ(plays[0].volume, 0.0f) << layer;
        EXPECT_EQ(plays[0].frequency, own) << layer;
    }
    for (Sound* voice : v->engineVoices)
    {
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(Sound_GetGain(voice), 0.0f);
    }
    EXPECT_TRUE(Plays("ignition").empty());

    // The ignition sounds once; at 1.25 s it still runs, past it the idle rises.
    for (int pass = 1; pass <= 5; ++pass)
    {
        // The update that started the layers does not count towards the ignition time: after five
        // more the state must still be 1.
        Update(racer);
        EXPECT_EQ(v->engineSoundState, 1u) << pass;
        EXPECT_EQ(v->engineTargetGain[0], 0.0f) << pass;
    }
    ASSERT_EQ(Plays("ignition").size(), 1u);
    EXPECT_EQ(Plays("ignition")[0].frequency, own);
    Update(racer);
    EXPECT_EQ(v->engineSoundState, 2u);
    EXPECT_EQ(v->engineTargetGain[0], 1.0f);
    EXPECT_EQ(Plays("idle").size(), 1u); // the loops play on

    // A longer delay waits: nothing plays until it has passed.
    GameRandom_Seed(SeedDrawing(false));
    // Restarts the record, so the count of 0 below covers only what follows the reset.
    SoundList_RecordPlays(1);
    Vehicles_ResetEngineSounds(&racer, 1);
    EXPECT_GT(v->engineStartDelay, 0.5f);
    EXPECT_EQ(v->engineVoices[0], nullptr); // released
    // Two updates make 0.4 s, less than the shortest delay this seed can give. The loop below adds
    // up to five more, 1.4 s in all, past the longest possible delay of 1 s; its bound keeps a
    // failure from hanging the test.
    Game_SetFrameTime(0.2f);
    Update(racer);
    Update(racer);
    EXPECT_EQ(v->engineSoundState, 0u);
    EXPECT_EQ(SoundList_GetPlayCount(), 0u);
    for (int pass = 0; pass < 5 && v->engineSoundState == 0; ++pass)
        Update(racer);
    EXPECT_EQ(v->engineSoundState, 1u);
    EXPECT_EQ(Plays("idle").size(), 1u);
}

TEST_F(VehicleSoundTest, LayerTargetsBySpeedAndGear)
{
    GameObject* two = Noisy();
    GameObject* four = Noisy(kFourGears);
    ASSERT_NE(four, nullptr);
    ASSERT_EQ(KhVehicle_GetGearCount(Vehicle_GetPhysicsVehicle(four)), 4u);
    // Two rules combine in these rows. Speed decides the idle, heard below 10, and whether the
    // engine is quiet, below 3. Gear decides the rest against the middle gear, 2 of 4. At speed 5
    // in gear 3 both apply: idle 0.75 from the speed, engine 0.75 and engine2 0.85 from the gear.
    const struct
    {
        GameObject* racer;
        float speed;
        int32_t gear, previousGear;
        float idle, engine, engine2, engine3;
    } cases[] = {
        {two, 0.0f, 1, 1, 0.75f, 0.75f, 0, 0},   // standing: idle and engine only
        {two, 2.99f, 1, 0, 0.75f, 0.75f, 0, 0},  // even as a gear goes up
        {two, 3.0f, 1, 1, 0.75f, 1.0f, 0, 0},    // slow
        {two, 9.99f, 1, 1, 0.75f, 1.0f, 0, 0},
        {two, 10.0f, 1, 1, 0, 1.0f, 0, 0},
        {two, 40.0f, 2, 2, 0, 1.0f, 0, 0},       // two gears have no top-gear mix
        {four, 40.0f, 4, 4, 0, 0.75f, 0.85f, 0.75f}, // top gear
        {four, 30.0f, 3, 3, 0, 0.75f, 0.85f, 0},     // above the middle gear
        {four, 20.0f, 2, 2, 0, 1.0f, 0, 0},          // the middle gear
        {four, 5.0f, 3, 3, 0.75f, 0.75f, 0.85f, 0},
        {four, 30.0f, 3, 2, 0, 0, 0, 0},             // a gear up silences the layers
        {four, 5.0f, 2, 1, 0.75f, 0, 0, 0},          // but not the idle
        {four, 20.0f, 2, 3, 0, 1.0f, 0, 0},          // a gear down does not
    };
    // Targets are set afresh by each update rather than eased, so they can be compared exactly and
    // rows sharing a racer do not affect each other.
    for (const auto& c : cases)
    {
        Running(c.racer, c.speed, c.gear, c.previousGear);
        Update(c.racer);
        const float* t = VehicleOf(c.racer)->engineTargetGain;
        const float expected[4] = {c.idle, c.engine, c.engine2, c.engine3};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(t[i], expected[i]) << c.speed << " mph, gear " << c.gear << " from " << c.previousGear
                                         << ", layer " << i;
    }
}

TEST_F(VehicleSoundTest, LayersEaseTowardsTheirTargetsAndFollowTheEngine)
{
    GameObject* racer = Noisy(kFourGears);
    ASSERT_NE(racer, nullptr);
    Vehicle* v = VehicleOf(racer);
    // Set before Running starts the engine; the expected frequencies rely on the start leaving it
    // alone. The half makes the final truncation visible.
    v->enginePitchOffset = -1234.5f;
    Running(racer, 30.0f, 3, 3, 3000.0f);
    // Starting gains on either side of their targets: the idle must fall from 0.8 towards 0 and
    // the engine rise from 0.2 towards 0.75. The third voice keeps the 0 it started with.
    Sound_SetGain(v->engineVoices[0], 0.8f);
    Sound_SetGain(v->engineVoices[1], 0.2f);
    v->engineRpm = 4000.0f; // the smoothed speed follows it at five times the frame time
    Update(racer);
    const float dt = 0.04f;
    // 3000 + 1000 x 5 x 0.04 = 3200. The pitch checks below use this new value, so smoothing has
    // to happen before the pitch is worked out.
    const float smoothed = 3000.0f + (4000.0f - 3000.0f) * 5.0f * dt;
    EXPECT_FLOAT_EQ(v->engineSmoothedRpm, smoothed);
    // Gains: the idle falls at 0.5, the others move at 5.
    EXPECT_FLOAT_EQ(Sound_GetGain(v->engineVoices[0]), 0.8f + (0.0f - 0.8f) * dt * 0.5f);
    // The gap of 0.55 closes by a fifth, giving 0.31. The idle closes only a fiftieth of its gap,
    // from 0.8 to 0.784.
    EXPECT_FLOAT_EQ(Sound_GetGain(v->engineVoices[1]), 0.2f + (0.75f - 0.2f) * dt * 5.0f);
    EXPECT_FLOAT_EQ(Sound_GetGain(v->engineVoices[2]), 0.85f * dt * 5.0f);
    // The pitch: the tuning at the smoothed engine speed, raised by the
    // gear (1 + 2 x 3 / 4 = 2.5, eased in at 5, 4 and 3 times the frame
    // time), then the vehicle's offset.
    const float rates[3] = {5.0f, 4.0f, 3.0f};
    for (uint32_t i = 1; i < 4; ++i)
    {
        // Each factor eases from 1 towards 2.5 at its own rate, so after one update the three
        // layers stand at 1.3, 1.24 and 1.18.
        const float factor = 1.0f + (2.5f - 1.0f) * rates[i - 1] * dt;
        EXPECT_FLOAT_EQ(v->enginePitchFactor[i], factor) << i;
        // The tuning arrays have no entry for the idle, hence i - 1. The order of truncation
        // matters: for the first layer 26026.67 becomes 26026, times 1.3 is 33833.8 and becomes
        // 33833, less 1234.5 is 32598.5 and plays at 32598.
        const float tuned = std::trunc(v->engineBase[i - 1] + v->engineSlope[i - 1] * v->engineSmoothedRpm);
        const uint32_t expected = static_cast<uint32_t>(std::trunc(std::trunc(tuned * factor) - 1234.5f));
        EXPECT_EQ(Frequency(v->engineVoices[i]), expected) << i;
    }
    // The sample tuning at 3,200: 19,200 + 9,600 / 4,500 x 3,200, about 26,027 Hz before the gear.
    EXPECT_NEAR(v->engineBase[0] + v->engineSlope[0] * smoothed, 26026.7f, 0.5f);
    // The idle follows neither engine speed nor gear, only the vehicle's offset.
    EXPECT_EQ(Frequency(v->engineVoices[0]), static_cast<uint32_t>(std::trunc(24000.0f - 1234.5f)));
}

TEST_F(VehicleSoundTest, SkidFollowsTheWheelsAboveTheirBase)
{
    GameObject* racer = Noisy();
    ASSERT_NE(racer, nullptr);
    Vehicle* v = VehicleOf(racer);
    Running(racer, 20.0f, 1, 1);
    v->enginePitchOffset = 500.0f;

    // Before the running race there is no skid.
    SetSkid(racer, 150.0f);
    // The wheels already skid hard enough for a full level, so the phase alone keeps the voice
    // from being made.
    Update(racer, 2);
    EXPECT_EQ(v->skidVoice, nullptr);

    // Four wheels' skid summed, less 100: a full level at 100 more, the pitch
    // from 0.85 to 1.275 of 24 kHz at 500 more.
    const struct
    {
        float perWheel;
        float target;
        uint32_t frequency;
        uint32_t tolerance;
    } cases[] = {{25.0f, 0.0f, 20400, 0},  {150.0f, 1.0f, 30600, 0}, {40.0f, 0.6f, 21624, 1},
                 {87.5f, 1.0f, 25500, 0},  {1000.0f, 1.0f, 30600, 0}, {0.0f, 0.0f, 20400, 0}};
    for (const auto& c : cases)
    {
        SetSkid(racer, c.perWheel);
        // Read before the update, because the gain closes 0.3 of the gap from wherever the
        // previous row left it: from 0 the row at 150 reaches 0.3, and the row at 40 then reaches
        // 0.39.
        const float before = Sound_GetGain(v->skidVoice);
        Update(racer, kRacePhaseRunning);
        ASSERT_NE(v->skidVoice, nullptr);
        EXPECT_FLOAT_EQ(Sound_GetGain(v->skidVoice), before + (c.target - before) * 0.3f) << c.perWheel;
        EXPECT_NEAR(Frequency(v->skidVoice), c.frequency, c.tolerance) << c.perWheel;
    }
    // One play for all rows: the voice is kept and adjusted in place, even at level 0. The
    // vehicle's offset of 500 shows only in the frequency it was started with, 24,000 + 500; the
    // updates above set the pitch without it.
    ASSERT_EQ(Plays("skid").size(), 1u);
    EXPECT_EQ(Plays("skid")[0].volume, 1.0f);
    EXPECT_EQ(Plays("skid")[0].frequency, 24500u);

    // Under a menu it fades and goes.
    SetSkid(racer, 150.0f);
    int updates = 0;
    // The wheels still skid, so only the menu can end the voice. The limit of 100 stops an endless
    // loop, and needing more than 5 updates shows a fade rather than a cut.
    while (v->skidVoice && updates < 100)
    {
        Update(racer, kRacePhaseRunning, 1);
        ++updates;
    }
    EXPECT_EQ(v->skidVoice, nullptr);
    EXPECT_GT(updates, 5);
}

TEST_F(VehicleSoundTest, ImpactsPlayATakeAtTheirStrengthAndTheHitBeside)
{
    GameObject* racer = Noisy();
    ASSERT_NE(racer, nullptr);
    // Volume is strength / 5, capped at 1: strength 2 gives 0.4, 5 just reaches 1 and 10 stays
    // there.
    const struct
    {
        void (*play)(GameObject*, float);
        const char* name;
        float strength;
        float volume;
    } cases[] = {{Vehicle_PlayHitLandSound, "hitland", 10.0f, 1.0f},
                 {Vehicle_PlayHitLandSound, "hitland", 2.0f, 0.4f},
                 {Vehicle_PlayHitTruckSound, "hittruck", 5.0f, 1.0f},
                 {Vehicle_PlayHitGroundSound, "hitground", 0.5f, 0.1f}};
    for (const auto& c : cases)
    {
        // Restarted for each row, so that play 0 is this row's take and play 1 the hit beside it.
        SoundList_RecordPlays(1);
        c.play(racer, c.strength);
        ASSERT_EQ(SoundList_GetPlayCount(), 2u) << c.name;
        const SoundListPlay& take = *SoundList_GetPlay(0);
        EXPECT_EQ(take.nameHash, Hash_String(c.name, 1, 1));
        EXPECT_LT(take.variant, 3u);
        EXPECT_FLOAT_EQ(take.volume, c.volume) << c.strength;
        EXPECT_EQ(take.frequency, 24000u);
        const SoundListPlay& hit = *SoundList_GetPlay(1);
        EXPECT_EQ(hit.nameHash, Hash_String("hit", 1, 1));
        EXPECT_EQ(hit.variant, 0u);
        EXPECT_FLOAT_EQ(hit.volume, c.volume);
    }
    // Every take in turn.
    std::vector<int> takes(3);
    SoundList_RecordPlays(1);
    // Sixty plays over three takes average 20 each, so asking for more than 5 leaves wide room for
    // chance while still catching a take that is hardly ever picked.
    for (int i = 0; i < 60; ++i)
        Vehicle_PlayHitLandSound(racer, 3.0f);
    for (const SoundListPlay& p : Plays("hitland"))
        takes[p.variant] += 1;
    for (int take : takes)
        EXPECT_GT(take, 5);

    // A group without "hitland" plays only the hit.
    uint32_t plain = 0;
    SoundList_Add("Sounds\\Test\\Shot.wav", "hit", 0, &plain);
    // The racer borrows the small group and gets its own back by the second swap. That has to come
    // before the free, which would otherwise release the racer's own sounds.
    std::swap(VehicleOf(racer)->soundGroup, plain);
    SoundList_RecordPlays(1);
    Vehicle_PlayHitLandSound(racer, 10.0f);
    ASSERT_EQ(SoundList_GetPlayCount(), 1u);
    EXPECT_EQ(SoundList_GetPlay(0)->nameHash, Hash_String("hit", 1, 1));
    std::swap(VehicleOf(racer)->soundGroup, plain);
    SoundList_FreeGroup(&plain);
}

TEST_F(VehicleSoundTest, DriversSpeakTwoSecondsApartAndComputersNever)
{
    GameObject* human = Noisy();
    GameObject* computer = Noisy(kNoisy, 1);
    ASSERT_NE(computer, nullptr);
    // Both drivers are asked, but one play is expected; its group shows that it was the human's.
    Vehicle_PlayFallVoice(human);
    Vehicle_PlayFallVoice(computer);
    ASSERT_EQ(Plays("fall").size(), 1u);
    EXPECT_EQ(Plays("fall")[0].group, VehicleOf(human)->soundGroup);
    EXPECT_EQ(Plays("fall")[0].volume, 1.0f);
    EXPECT_EQ(Plays("fall")[0].frequency, 0u);
    EXPECT_EQ(VehicleOf(human)->voiceCooldown, 2.0f);
    // Within the cool-down every voice is silent.
    VehicleOf(human)->voiceCooldown = 0.01f;
    Vehicle_PlayFallVoice(human);
    Vehicle_PlayVoice(human, 1);
    EXPECT_EQ(Plays("fall").size(), 1u);
    VehicleOf(human)->voiceCooldown = 0.0f;
    Vehicle_PlayVoice(human, 2);
    ASSERT_EQ(Plays("fall").size(), 2u);
    EXPECT_EQ(Plays("fall")[1].variant, 2u);

    // How often each speaks when free, of 800 chances.
    const struct
    {
        void (*speak)(GameObject*);
        const char* name;
        int takes;
        int low, high;
    } cases[] = {{Vehicle_PlayImpactVoice, "impact", 3, 470, 600},
                 {Vehicle_PlaySuccessVoice, "success", 3, 60, 145},
                 {Vehicle_PlayTakeoverVoice, "takeover", 2, 60, 145}};
    for (const auto& c : cases)
    {
        SoundList_RecordPlays(1);
        std::vector<int> takes(c.takes);
        for (int i = 0; i < 800; ++i)
        {
            // Cleared for both before each chance. Otherwise the human's first voice would block
            // the rest, and the computer's silence could be put down to its cool-down.
            VehicleOf(human)->voiceCooldown = 0.0f;
            VehicleOf(computer)->voiceCooldown = 0.0f;
            c.speak(human);
            c.speak(computer);
        }
        const auto plays = Plays(c.name);
        EXPECT_GE(int(plays.size()), c.low) << c.name;
        EXPECT_LE(int(plays.size()), c.high) << c.name;
        for (const SoundListPlay& p : plays)
        {
            EXPECT_EQ(p.group, VehicleOf(human)->soundGroup);
            ASSERT_LT(p.variant, uint32_t(c.takes));
            takes[p.variant] += 1;
        }
        for (int take : takes)
            EXPECT_GT(take, 0) << c.name;
    }
}

TEST_F(VehicleSoundTest, InTheRunningRaceOneRacerATurn)
{
    // The empty slot in the middle must be skipped yet still counted, as the turn is an index into
    // this array: turn 2 is the last racer.
    GameObject* racers[3] = {Noisy(), nullptr, Noisy()};
    for (GameObject* racer : {racers[0], racers[2]})
        Running(racer, 20.0f, 1, 1);
    // Running left both engine speeds at 3000. A gap of 1000 makes the smoothed speed rise on any
    // update, so it shows which racers were updated.
    VehicleOf(racers[0])->engineRpm = VehicleOf(racers[2])->engineRpm = 4000.0f;
    VehicleSoundFrame frame{kRacePhaseRunning, 2, 0};
    Vehicles_UpdateEngineSounds(racers, 3, &frame);
    EXPECT_EQ(VehicleOf(racers[0])->engineSmoothedRpm, 3000.0f);
    EXPECT_GT(VehicleOf(racers[2])->engineSmoothedRpm, 3000.0f);
    // Before the race runs, every racer every frame.
    frame = {2, 2, 0};
    Vehicles_UpdateEngineSounds(racers, 3, &frame);
    EXPECT_GT(VehicleOf(racers[0])->engineSmoothedRpm, 3000.0f);
}

// The plays of a run of engine sounds, impacts and voices, with an
// animation path's route and a rocket's aim drawing from rand() between them.
struct RunOutcome
{
    // Name hash, variant, volume and frequency of each play, in the order played. They are
    // compared exactly, floats included, since the same draws must give the same bits.
    std::vector<std::tuple<uint32_t, uint32_t, float, uint32_t>> plays;
    int32_t routeClip;
    Vector3d rocket;
};

TEST_F(VehicleSoundTest, OneSeedGivesTheSameSoundsAgain)
{
    ObjectCollision_RegisterListeners();
    Projectiles_Init();
    Projectile_Register();
    Projectiles_LoadTypes("configs\\projectiles\\projectileDefs.cfg");
    ProjectileSet* set = Projectiles_Load("Configs\\Projectiles\\SampleSet.cfg", nullptr);
    ASSERT_NE(set, nullptr);
    ProjectileSet_Reset(set);
    AnimPathData route{};
    route.routeSet = AnimSet_Load("Scenes\\Anims\\Projectile", "ANIM", Objects_GetRootNode(), nullptr);
    ASSERT_NE(route.routeSet, nullptr);
    route.flags = kAnimPathRandomClip;

    // One complete session for a seed. It builds and destroys its own racers and resets the
    // projectile set, so that a second run starts from the same state as the first.
    const auto run = [&](uint32_t seed) {
        GameObject* racers[2] = {Noisy(), Noisy()};
        // Seeded after the racers are built, so anything drawn while creating them cannot shift
        // the sequence.
        GameRandom_Seed(seed);
        SoundList_RecordPlays(1);
        ProjectileSet_Reset(set);
        Vehicles_ResetEngineSounds(racers, 2);
        RunOutcome out{};
        for (int frame = 0; frame < 60; ++frame)
        {
            // For 40 frames every racer is updated each frame; from then on the race runs and the
            // two take turns by odd and even frame. The speed equals the frame number, so it
            // passes the layer limits at 3 and 10.
            VehicleSoundFrame f{frame < 40 ? 2u : kRacePhaseRunning, uint32_t(frame % 2), 0};
            for (GameObject* racer : racers)
                VehicleOf(racer)->speed = float(frame);
            Vehicles_UpdateEngineSounds(racers, 2, &f);
            if (frame % 7 == 0)
            {
                Vehicle_PlayHitGroundSound(racers[frame % 2], 4.0f);
                // No race time restores the voice here, so the cool-down is cleared by hand to
                // give the success voice its chance each time.
                VehicleOf(racers[0])->voiceCooldown = 0.0f;
                Vehicle_PlaySuccessVoice(racers[0]);
                Vehicle_PlayImpactVoice(racers[0]);
            }
            if (frame == 20)
            {
                AnimPath_SwitchRouteClip(&route);
                out.routeClip = route.routeSet->currentClip;
            }
            if (frame == 30)
            {
                // The target lies 3 to the side and 40 ahead, while the launch direction is
                // straight ahead. A sideways velocity can therefore only come from the aiming.
                const Vector3d target = {3, 0, 40}, from = {0, 1, 0}, ahead = {0, 0, 1};
                ProjectileSet_SetTarget(set, nullptr, &target, nullptr);
                Projectiles_Update(1.5f); // past the rocket's firing delay
                GameObject* rocket = Projectile_Prepare(
                    ProjectileGroup_FindEntry(ProjectileSet_FindGroup(set, Hash_String("Front", 1, 1)),
                                              Hash_String("Rocket", 1, 1)),
                    racers[0], set);
                // If no rocket is prepared or launched, the recorded velocity stays zero and the
                // check on its x at the end fails.
                if (rocket && Projectile_Launch(rocket, &from, &ahead, &g_upAxis, racers[0], racers[0]->body))
                {
                    Projectiles_Update(0.02f); // its first frame of flight
                    KhRigidBody_GetLinearVelocity(rocket->body, &out.rocket);
                }
                // Clears the racer's projectiles before the racer is destroyed and before the next
                // run.
                Projectiles_DeactivateAll(racers[0]);
            }
        }
        // Copied out now, because the next run restarts the record.
        for (uint32_t i = 0; i < SoundList_GetPlayCount(); ++i)
        {
            const SoundListPlay& p = *SoundList_GetPlay(i);
            out.plays.emplace_back(p.nameHash, p.variant, p.volume, p.frequency);
        }
        for (GameObject* racer : racers)
            Object_Destroy(racer);
        return out;
    };
    // The third run, with another seed, shows that the sounds really depend on the seed. The
    // minimum of more than 10 plays keeps two empty lists from passing as equal.
    const RunOutcome first = run(2024);
    const RunOutcome again = run(2024);
    const RunOutcome other = run(2025);
    ASSERT_GT(first.plays.size(), 10u);
    EXPECT_EQ(first.plays, again.plays);
    EXPECT_EQ(first.routeClip, again.routeClip);
    EXPECT_EQ(first.rocket.x, again.rocket.x);
    EXPECT_EQ(first.rocket.y, again.rocket.y);
    EXPECT_NE(first.rocket.x, 0.0f); // aimed off straight ahead
    EXPECT_NE(first.plays, other.plays);
    // Both sets are released before the projectile system is shut down.
    AnimSet_Destroy(&route.routeSet);
    ProjectileSet_Destroy(&set);
    Projectiles_Shutdown();
}
} // namespace
} // namespace test
