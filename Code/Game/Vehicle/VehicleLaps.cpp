// A racer's laps: the follower's step of the frame and the lap it counts,
// place changes, lap and race times with the announcer's lines, the
// wrong-way time, dropping out of a battle, the finish and retiring.
#include "Game/Vehicle/VehicleInternal.h"

#include "Engine/Sound/SoundList.h"
#include "Game/Ai/Ai.h"
#include "Game/Camera/RaceCamera.h"
#include "Game/Mode/GameMode.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/Random/GameRandom.h"
#include "Game/Waypoint/Waypoint.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/Vehicle.h"

#include <algorithm>

namespace
{
constexpr float kFinishedSteerAngle = 0.4f; // radians, the computer's limits
constexpr float kFinishedFullSteerSpeed = 50.0f;
constexpr float kWrongWayMinSpeed = 1.0f;
constexpr int32_t kSpokenPlaces = 4;
constexpr int32_t kStingsPerPlace = 3;
constexpr int32_t kCheers = 3;
constexpr uint32_t kWinFrequency = 24000;
constexpr uint32_t kAnnouncerGroup = 0;

// Modes are excluded by name, so any other mode counts laps.
bool CountsLaps(uint32_t mode)
{
    return mode != GAME_MODE_GATHER && mode != GAME_MODE_STUNTS && mode != GAME_MODE_BATTLE;
}

void Announce(const char* line, uint32_t variant)
{
    SoundList_PlayByName(line, kAnnouncerGroup, variant, 1.0f, 0, 0.0f, nullptr);
}

// After lap L of the race's count: the lap's number, the final lap, or the
// place the racer finished in (the winner cheered first).
void AnnounceLap(const Vehicle* v, int32_t laps, int32_t count)
{
    // In a race of 3, lap 1 plays variant 0 of the lap line, lap 2 announces the final lap and lap
    // 3 the place.
    if (laps == count)
    {
        const int32_t place = RaceLinks_PlayerPlace(v->player);
        // Only the first four places, 0 to 3, have a line; a negative place or a later one stays
        // silent.
        if (place < 0 || place >= kSpokenPlaces)
            return;
        if (place == 0)
            Announce("cheer", static_cast<uint32_t>(GameRandom_Below(kCheers)));
        // Each place owns three variants in a row: place 1 with a draw of 2 plays variant 5.
        Announce("SpeechPlaceSting", static_cast<uint32_t>(kStingsPerPlace * place + GameRandom_Below(kStingsPerPlace)));
    }
    else if (laps == count - 1)
        Announce("SpeechFinalLap", 0);
    else
        Announce("SpeechLapNum", static_cast<uint32_t>(laps - 1));
}

// The lap's time taken once the racer is on its way to the first waypoint
// again, and the announcer's line for a human.
void TakeLapTime(Vehicle* v, int32_t laps, int64_t count, uint32_t mode)
{
    // A best time of 0 means none yet, so the first lap is taken whatever its length.
    if (v->currentLapTime < v->bestLapTime || v->bestLapTime == 0.0f)
        v->bestLapTime = v->currentLapTime;
    v->lastLapTime = v->currentLapTime;
    // Marks the lap as timed. Vehicle_UpdateSpeech compares against it, so a lap is not timed
    // again on the next frame.
    v->lastCountedLap = static_cast<uint32_t>(laps);
    v->currentLapTime = 0.0f;
    // The count is capped before narrowing, since a larger 64-bit value would not survive the
    // cast.
    if (!v->isComputer && mode != GAME_MODE_TIME_TRIAL)
        AnnounceLap(v, laps, static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX)));
}

void UpdateWrongWay(GameObject* object, Vehicle* v, float dt)
{
    if (!object->body || !v->nearestWaypoint)
        return;
    Vector3d velocity;
    KhRigidBody_GetLinearVelocity(object->body, &velocity);
    // A vehicle that is almost still keeps its time: it neither grows nor is cleared until the
    // vehicle moves again.
    if (Vec3_Length(&velocity) <= kWrongWayMinSpeed)
        return;
    // A negative dot product means moving more than 90 degrees off the travel direction. Any other
    // movement clears the whole time at once.
    if (Vec3_Dot(&velocity, Waypoint_GetTravelDirection(v->nearestWaypoint)) < 0.0f)
        v->wrongWayTime += dt;
    else
        v->wrongWayTime = 0.0f;
}

// Vehicle_UpdateSpeech calls this only while the state is not yet finished, and the state set here
// keeps it from running twice.
void Finish(GameObject* object, Vehicle* v)
{
    v->driveState = kVehicleFinished;
    v->firstPersonView = 0;
    if (!v->isComputer)
        KhVehicle_SetSteeringLimits(v->khVehicle, kFinishedSteerAngle, kFinishedFullSteerSpeed);
    Vehicle_ReleaseSounds(object);
    Vehicle_StartEngineSounds(object);
    // Once the race is over a late finisher gets no win sound, no entry in the standings and no
    // camera change.
    if (RaceLinks_IsRaceOver())
        return;
    // Asked before this racer is added below, so 0 means that nobody finished earlier.
    if (Standings_GetFinishedCount() == 0)
        SoundList_PlayByName("win", v->soundGroup, 0, 1.0f, kWinFrequency, 0.0f, object->node);
    Standings_AddFinisher(static_cast<int32_t>(RaceLinks_PlayerSlot(v->player)));
    if (RaceCamera* camera = RaceLinks_PlayerCamera(v->player))
    {
        v->cameraView = 0;
        RaceCamera_SetSlot(camera, 0);
        RaceCamera_Reset(camera);
        object->flags |= kObjectShadow;
        RaceCamera_SetMode(camera, kRaceCameraFixedPoints);
    }
}
} // namespace

void Vehicle_CreateAi(GameObject* object)
{
    Ai_Create(object, &VehicleOf(object)->aiState);
}

// Counts the laps that Vehicle_UpdateSpeech later times and announces. The nearest waypoint is
// refreshed even without a follower.
void Vehicle_UpdateWaypoints(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    if (AiState* ai = v->aiState)
    {
        if (!CountsLaps(GameMode_Get()))
            Ai_UpdateStuckTimer(ai);
        else if (Ai_UpdateFollower(ai))
        {
            const Waypoint* first = Waypoint_GetFirst();
            // A lap needs the step from the last waypoint to the first: with waypoints 0 to 9, a
            // target going from 9 to 0 counts, one going from 4 to 0 does not.
            if (Ai_GetCurrentWaypoint(ai) == first && v->previousWaypoint == Waypoint_GetPrevious(first))
                ++v->lapsCompleted;
        }
        // Stored after the test above, which needs the target of the call before.
        v->previousWaypoint = Ai_GetCurrentWaypoint(ai);
    }
    v->nearestWaypoint = Waypoint_FindNearest(&v->position);
}

// Leaves previousPlace alone and plays no voice, unlike Vehicle_UpdatePlaceVoices.
void Vehicle_UpdatePlace(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    v->place = RaceLinks_PlayerPlace(v->player);
}

void Vehicle_UpdatePlaceVoices(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    v->voiceCooldown = std::max(v->voiceCooldown - Game_GetFrameTime(), 0.0f);
    v->previousPlace = v->place;
    v->place = RaceLinks_PlayerPlace(v->player);
    // Place 0 is the lead, so a larger number means the racer has been overtaken.
    if (v->place > v->previousPlace)
        Vehicle_PlayTakeoverVoice(object);
    else if (v->place < v->previousPlace)
        Vehicle_PlaySuccessVoice(object);
}

// Works from lapsCompleted, advances the clocks, times laps and then ends the race for this racer.
// Each ending is guarded by driveState, so it happens once.
void Vehicle_UpdateSpeech(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    const float dt = Game_GetFrameTime();
    const int32_t laps = v->lapsCompleted;
    const uint32_t mode = GameMode_Get();
    const int64_t count = Game_GetLapCount();
    if (v->driveState != kVehicleFinished)
    {
        v->currentLapTime += dt;
        v->raceTime += dt;
    }
    bool finished = false;
    if (CountsLaps(mode))
    {
        // A count outside 0 to the race's laps leaves the shown lap at its last value.
        if (laps >= 0 && laps <= count)
            v->lap = static_cast<uint32_t>(laps);
        if (v->driveState != kVehicleFinished)
        {
            // The lap was counted when the first waypoint became the target; its time is taken
            // only when that waypoint is also the nearest.
            if (laps > 0 && v->nearestWaypoint == Waypoint_GetFirst() &&
                v->lastCountedLap != static_cast<uint32_t>(laps))
                TakeLapTime(v, laps, count, mode);
            UpdateWrongWay(object, v, dt);
            // In a death race only computer racers finish by laps.
            finished = laps >= count && (v->isComputer || mode != GAME_MODE_DEATH_RACE);
        }
    }
    // Battle counts no laps, so running out of lives ends it here, apart from the finish below.
    if (mode == GAME_MODE_BATTLE && RaceLinks_PlayerLives(v->player) <= 0 && v->driveState != kVehicleFinished)
    {
        Vehicle_Retire(object);
        Standings_AddDropout(static_cast<int32_t>(RaceLinks_PlayerSlot(v->player)));
    }
    if (finished && v->driveState != kVehicleFinished)
    {
        // The last lap counts before the first waypoint is nearest where the
        // last one's corner zone reaches past it: timed and announced here.
        if (v->lastCountedLap != static_cast<uint32_t>(laps))
            TakeLapTime(v, laps, count, mode);
        Finish(object, v);
    }
}

// Ends the driving without the sounds, standings and camera work of Finish; the battle branch of
// Vehicle_UpdateSpeech adds the dropout itself.
void Vehicle_Retire(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    v->driveState = kVehicleFinished;
    v->firstPersonView = 0;
    if (!v->isComputer)
    {
        KhVehicle* k = v->khVehicle;
        // The limits are fed from the physics vehicle's own values, not the fixed ones that Finish
        // uses.
        KhVehicle_SetSteeringLimits(k, KhVehicle_GetMaxSteeringAngle(k), KhVehicle_GetMaxSpeedFullSteeringAngle(k));
    }
}
