// The vehicle's sounds: an engine of four looping layers after an ignition,
// following speed, gear and engine speed; the skid and scrape loops; impacts;
// the driver's voices with their cool-down.
#include "Game/Vehicle/VehicleInternal.h"

#include "Engine/Sound/Sound.h"
#include "Engine/Sound/SoundList.h"
#include "Game/Random/GameRandom.h"
#include "Objects/Physics/Vehicle/Vehicle.h"

#include <algorithm>
#include <cmath>

namespace
{
// Runs each vehicle's engine through three states: a random wait, an ignition during which the
// loops play silently, and then running, where gains and pitches are eased every update.
// Vehicles_ResetEngineSounds sends racers back to the wait, and Vehicle_UpdateEngineSound advances
// whichever state is current; Vehicle_StartEngineSounds jumps straight to running. The voice
// pointers, target gains and pitch offset in the vehicle carry the work from one update to the
// next. Impacts and driver voices are single sounds played on request, with the voices held back
// by a shared cool-down.
constexpr const char* kEngineNames[kVehicleEngineVoices] = {"idle", "engine", "engine2", "engine3"};
constexpr float kEngineRate = 24000.0f;
constexpr float kPitchSpread = 6000.0f;
constexpr float kIgnitionTime = 1.25f;
constexpr float kRpmFollow = 5.0f;
constexpr float kGainRate = 5.0f;
constexpr float kIdleFallRate = 0.5f;
constexpr float kSkidBase = 100.0f;
constexpr float kSkidFullAt = 100.0f;
constexpr float kScrapeHold = 0.25f;
constexpr float kStrengthFull = 5.0f;
constexpr float kVoiceCooldown = 2.0f;

enum : uint32_t
{
    kWaiting,
    kIgnition,
    kRunning,
};

// The order must match kEngineNames, as PlayEngine starts layer i with name i. The idle layer must
// stay at 0, because Run looks up base and slope at i - 1 for the others.
enum : uint32_t
{
    kIdle,
    kEngine,
    kEngine2,
    kEngine3,
};

// The share t is not limited, so a t above 1 carries the result past b. Callers pass a rate times
// the frame time, which stays small on short frames.
float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// A frequency truncated towards zero, kept to what a voice can take (not a
// number and anything below 1 give 1).
uint32_t Hertz(float f)
{
    f = std::trunc(f);
    if (!(f >= 1.0f))
        return 1;
    // The upper bound also keeps the cast defined, since a float beyond the range of uint32_t may
    // not be converted.
    return f < 1.0e6f ? static_cast<uint32_t>(f) : 1000000u;
}

// The vehicle's own offset is added to the common rate, so an offset of 1500 gives 25500 and two
// vehicles with the same samples sound apart.
uint32_t OwnRate(const Vehicle* v)
{
    return Hertz(v->enginePitchOffset + kEngineRate);
}

Sound* Play(GameObject* object, const char* name, uint32_t variant, float volume, uint32_t frequency)
{
    return SoundList_PlayByName(name, VehicleOf(object)->soundGroup, variant, volume, frequency, 0.0f, object->node);
}

void ReleaseEngine(Vehicle* v)
{
    for (Sound*& voice : v->engineVoices)
        Sound_Release(&voice);
}

// The four loops, silent, at the vehicle's own rate.
void PlayEngine(GameObject* object, float volume)
{
    Vehicle* v = VehicleOf(object);
    // Whatever is still playing goes first, or the old loops would lose the only pointers through
    // which they are released.
    ReleaseEngine(v);
    for (uint32_t i = 0; i < kVehicleEngineVoices; ++i)
    {
        v->engineVoices[i] = Play(object, kEngineNames[i], 0, volume, OwnRate(v));
        Sound_SetGain(v->engineVoices[i], 0.0f);
        v->engineTargetGain[i] = 0.0f;
    }
}

void Wait(GameObject* object, float dt)
{
    Vehicle* v = VehicleOf(object);
    v->engineStartDelay -= dt;
    if (v->engineStartDelay > 0.0f)
        return;
    v->engineSoundState = kIgnition;
    // Drawn before PlayEngine because OwnRate reads it. The ignition and every later pitch use the
    // same offset until the next wait ends.
    v->enginePitchOffset = Math_RandomSigned() * kPitchSpread;
    v->engineStartDelay = 0.0f;
    v->engineStartTimer = 0.0f;
    PlayEngine(object, 0.0f);
}

void Ignite(GameObject* object, float dt)
{
    Vehicle* v = VehicleOf(object);
    // Wait leaves the timer at 0 and the frame time is added further down, so the ignition sound
    // plays once, on the first frame of this state.
    if (v->engineStartTimer == 0.0f)
        Play(object, "ignition", 0, 0.0f, OwnRate(v));
    for (uint32_t i = 0; i < kVehicleEngineVoices; ++i)
    {
        Sound_SetGain(v->engineVoices[i], 0.0f);
        v->engineTargetGain[i] = 0.0f;
    }
    v->engineStartTimer += dt;
    if (v->engineStartTimer > kIgnitionTime)
    {
        v->engineSoundState = kRunning;
        v->engineTargetGain[kIdle] = 1.0f;
    }
}

// The layers' targets by speed and gear, and their pitch factors by gear.
void ChooseLayers(Vehicle* v, float dt)
{
    float* target = v->engineTargetGain;
    for (uint32_t i = 0; i < kVehicleEngineVoices; ++i)
    {
        target[i] = 0.0f;
        v->enginePitchFactor[i] = 1.0f;
    }
    // Almost standing still, idle and the first layer share the sound and the factors stay at 1,
    // whatever the gear.
    if (v->speed < 3.0f)
    {
        target[kIdle] = 0.75f;
        target[kEngine] = 0.75f;
        return;
    }
    // Idle stays in beneath the driving layers up to a speed of 10, which hides the change from
    // one to the other.
    if (v->speed < 10.0f)
        target[kIdle] = 0.75f;
    const int32_t n = static_cast<int32_t>(KhVehicle_GetGearCount(v->khVehicle));
    const int32_t g = v->gear;
    // With five gears, gear 5 plays three layers, gears 3 and 4 play two (5 / 2 is 2), and lower
    // gears play the first alone. Vehicles with two gears or fewer use only the first.
    if (g >= n && n > 2)
    {
        target[kEngine] = 0.75f;
        target[kEngine2] = 0.85f;
        target[kEngine3] = 0.75f;
    }
    else if (g > n / 2 && n > 2)
    {
        target[kEngine] = 0.75f;
        target[kEngine2] = 0.85f;
    }
    else
        target[kEngine] = 1.0f;

    // Gear 2 of 5 gives p = 1.8. The factors start from 1 on every call and do not build up, so at
    // a frame time of 0.02 they become 1.08, 1.064 and 1.048. The test on n avoids a division by
    // 0.
    const float p = n > 0 ? 1.0f + 2.0f * static_cast<float>(g) / static_cast<float>(n) : 1.0f;
    v->enginePitchFactor[kEngine] = Lerp(1.0f, p, 5.0f * dt);
    v->enginePitchFactor[kEngine2] = Lerp(1.0f, p, 4.0f * dt);
    v->enginePitchFactor[kEngine3] = Lerp(1.0f, p, 3.0f * dt);
    // Shifting up silences the three driving layers for as long as previousGear trails behind
    // gear, so the engine dips between gears. Shifting down has no such gap.
    if (v->gear > v->previousGear)
        target[kEngine] = target[kEngine2] = target[kEngine3] = 0.0f;
}

void Run(GameObject* object, float dt)
{
    Vehicle* v = VehicleOf(object);
    // Closes a part of the gap each frame, a tenth at a frame time of 0.02, so the pitch glides
    // when the engine speed jumps.
    v->engineSmoothedRpm += (v->engineRpm - v->engineSmoothedRpm) * kRpmFollow * dt;
    ChooseLayers(v, dt);
    for (uint32_t i = 0; i < kVehicleEngineVoices; ++i)
    {
        Sound* voice = v->engineVoices[i];
        if (!voice)
            continue;
        const float gain = Sound_GetGain(voice);
        // Only a falling idle takes the slow rate. At a frame time of 0.02 it loses 1% of the gap
        // per frame, while other changes close 10%.
        const float rate = i == kIdle && gain > v->engineTargetGain[i] ? kIdleFallRate : kGainRate;
        Sound_SetGain(voice, Lerp(gain, v->engineTargetGain[i], dt * rate));
        if (i == kIdle)
            continue;
        const float pitch = std::trunc(v->engineBase[i - 1] + v->engineSlope[i - 1] * v->engineSmoothedRpm);
        // The gear's factor is applied before the offset, so the vehicle's own shift stays the
        // same number of hertz in every gear. Hertz catches a sum that falls below 1.
        Sound_SetFrequency(voice, Hertz(std::trunc(pitch * v->enginePitchFactor[i]) + v->enginePitchOffset));
    }
}

// The skid loop: its level and pitch follow the wheels' skid, above a base.
void Skid(GameObject* object, float dt, const VehicleSoundFrame* frame)
{
    Vehicle* v = VehicleOf(object);
    if (frame->menuShowing)
    {
        if (!v->skidVoice)
            return;
        // Easing towards 0 never quite arrives, hence the release at 0.05. Once the menu closes,
        // the code below starts a new loop from silence.
        const float gain = Lerp(Sound_GetGain(v->skidVoice), 0.0f, 5.0f * dt);
        Sound_SetGain(v->skidVoice, gain);
        if (gain <= 0.05f)
            Sound_Release(&v->skidVoice);
        return;
    }
    float sum = 0.0f;
    for (uint32_t i = 0; i < kVehicleWheelSlots; ++i)
        sum += KhVehicle_GetWheelContactValue(v->khVehicle, i);
    // A sum of 150 leaves s = 50: the target gain is 0.5 and the frequency 1.05 * 0.85 * 24000 =
    // 21420. The gain is full from s = 100, while the pitch goes on rising until s = 500.
    const float s = std::max(sum - kSkidBase, 0.0f);
    // The loop is started even when nothing skids and then kept at a gain of 0, so a skid only has
    // to raise it.
    if (!v->skidVoice)
    {
        v->skidVoice = Play(object, "skid", 0, 1.0f, OwnRate(v));
        Sound_SetGain(v->skidVoice, 0.0f);
    }
    if (!v->skidVoice)
        return;
    const float target = std::min(s / kSkidFullAt, 1.0f);
    Sound_SetGain(v->skidVoice, Lerp(Sound_GetGain(v->skidVoice), target, std::min(7.5f * dt, 1.0f)));
    Sound_SetFrequency(v->skidVoice, Hertz(std::min(1.0f + s / 500.0f * 0.5f, 1.5f) * 0.85f * kEngineRate));
}

// Strength 2.5 gives 0.5, and 5 or more gives 1. There is no lower bound, so the strength must not
// be negative.
float Volume(float strength)
{
    return std::min(strength, kStrengthFull) / kStrengthFull;
}

void PlayImpact(GameObject* object, const char* name, float strength)
{
    const float volume = Volume(strength);
    const uint32_t variant = static_cast<uint32_t>(GameRandom_Below(3));
    // When the named variant does not play, the plain hit takes its place at the same volume.
    if (!Play(object, name, variant, volume, static_cast<uint32_t>(kEngineRate)))
        Play(object, "hit", 0, volume, static_cast<uint32_t>(kEngineRate));
}

// A human's driver is free to speak.
bool MaySpeak(GameObject* object)
{
    const Vehicle* v = VehicleOf(object);
    // The test is for exactly 0, so whatever counts the cool-down down has to stop on 0 and not
    // run below it.
    return !v->isComputer && v->voiceCooldown == 0.0f;
}

void Speak(GameObject* object, const char* name, uint32_t variant)
{
    // Callers ask MaySpeak first, as nothing is checked here. The cool-down begins even if no
    // sound comes of the name.
    VehicleOf(object)->voiceCooldown = kVoiceCooldown;
    Play(object, name, variant, 1.0f, 0);
}
} // namespace

void Vehicles_ResetEngineSounds(GameObject* const* racers, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!racers[i])
            continue;
        Vehicle* v = VehicleOf(racers[i]);
        ReleaseEngine(v);
        v->engineSoundState = kWaiting;
        // Draws below 0 become 0, so some engines start at the next update while the rest follow
        // within a second.
        v->engineStartDelay = std::max(Math_RandomRange(-0.1f, 1.0f), 0.0f);
    }
}

void Vehicles_UpdateEngineSounds(GameObject* const* racers, uint32_t count, const VehicleSoundFrame* frame)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // While the race runs, a call updates only the racer whose turn it is; in the other phases
        // it updates them all. Empty places are skipped.
        if (!racers[i] || (frame->racePhase == kRacePhaseRunning && i != frame->turn))
            continue;
        Vehicle_UpdateEngineSound(racers[i], frame);
    }
}

void Vehicle_UpdateEngineSound(GameObject* object, const VehicleSoundFrame* frame)
{
    const float dt = Game_GetFrameTime();
    switch (VehicleOf(object)->engineSoundState)
    {
    case kWaiting:
        Wait(object, dt);
        return;
    case kIgnition:
        Ignite(object, dt);
        return;
    default:
        break;
    }
    Run(object, dt);
    // Reached only in the running state, since the wait and the ignition return above. Before the
    // race runs there is no skid loop at all.
    if (frame->racePhase >= kRacePhaseRunning)
        Skid(object, dt, frame);
}

void Vehicle_StartEngineSounds(GameObject* object)
{
    // The loops still begin at a gain of 0 and Run raises them. The pitch offset stays as it was,
    // because the wait that would draw a new one is passed over.
    PlayEngine(object, 1.0f);
    VehicleOf(object)->engineSoundState = kRunning;
}

void Vehicle_ReleaseSounds(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    Sound_Release(&v->scrapeVoice);
    Sound_Release(&v->skidVoice);
    ReleaseEngine(v);
    Sound_Release(&v->hornVoice);
}

void Vehicle_PlayScrapeSound(GameObject* object, float strength)
{
    Vehicle* v = VehicleOf(object);
    const float level = Volume(strength);
    // A live scrape is eased towards the new level, and a new one starts only when the hold has
    // lapsed and no voice is left. In the mixed cases only the hold is renewed.
    if (v->scrapeTimer > 0.0f && v->scrapeVoice)
        Sound_SetGain(v->scrapeVoice, Lerp(Sound_GetGain(v->scrapeVoice), level, 2.0f * Game_GetFrameTime()));
    else if (v->scrapeTimer <= 0.0f && !v->scrapeVoice)
    {
        v->scrapeVoice = Play(object, "scrape", 0, 1.0f, static_cast<uint32_t>(kEngineRate));
        Sound_SetGain(v->scrapeVoice, level);
    }
    v->scrapeTimer = kScrapeHold;
}

void Vehicle_PlayHitLandSound(GameObject* object, float strength)
{
    PlayImpact(object, "hitland", strength);
}

void Vehicle_PlayHitTruckSound(GameObject* object, float strength)
{
    PlayImpact(object, "hittruck", strength);
}

void Vehicle_PlayHitGroundSound(GameObject* object, float strength)
{
    PlayImpact(object, "hitground", strength);
}

void Vehicle_PlayFallVoice(GameObject* object)
{
    if (MaySpeak(object))
        Speak(object, "fall", static_cast<uint32_t>(GameRandom_Below(3)));
}

void Vehicle_PlayImpactVoice(GameObject* object)
{
    // The cool-down is tested before the draw, so a driver who may not speak uses up no random
    // number. Two times in three the voice is then heard.
    if (MaySpeak(object) && GameRandom_Below(3) != 0)
        Speak(object, "impact", static_cast<uint32_t>(GameRandom_Below(3)));
}

void Vehicle_PlaySuccessVoice(GameObject* object)
{
    if (MaySpeak(object) && GameRandom_Below(8) == 0)
        Speak(object, "success", static_cast<uint32_t>(GameRandom_Below(3)));
}

void Vehicle_PlayTakeoverVoice(GameObject* object)
{
    if (MaySpeak(object) && GameRandom_Below(8) == 0)
        Speak(object, "takeover", static_cast<uint32_t>(GameRandom_Below(2)));
}

void Vehicle_PlayVoice(GameObject* object, uint32_t variant)
{
    // Takes its sound from the fall voices, with the variant chosen by the caller, and is subject
    // to the same cool-down.
    if (MaySpeak(object))
        Speak(object, "fall", variant);
}
