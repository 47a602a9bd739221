// What a racer's vehicle, its lap logic and its computer driver ask of the
// race around them: the racers in their player slots, a player's slot, place,
// lives and race camera, whether the race is over, and the rescue of a stuck
// vehicle. The racers' list, the race process and the vehicle object install
// the answers when a race is set up; each one not installed answers as an
// empty race would (no racers, slot 0, place 0, one life, no camera, the race
// running, no views, no rescue, no object pools).
#pragma once

#include <cstdint>

struct GameObject;
struct Player;
struct Pool;
struct RaceCamera;

struct RaceLinks
{
    uint32_t (*racerCount)();
    GameObject* (*racerVehicle)(uint32_t slot); // none for an empty slot
    uint32_t (*playerSlot)(const Player* player);
    int32_t (*playerPlace)(const Player* player); // 0 the leader
    int32_t (*playerLives)(const Player* player);
    RaceCamera* (*playerCamera)(const Player* player); // none without a view
    uint32_t (*isRaceOver)();
    uint32_t (*viewCount)(); // the racers that have a view
    // Puts the vehicle back on the track once the timer passes the threshold,
    // and then zeroes the timer.
    void (*rescue)(GameObject* vehicle, float* timer, float threshold);
    Pool* (*levelObjects)();   // the level's objects
    Pool* (*spawnedObjects)(); // the objects made during the race
};

// Copies the table; none puts every answer back to its default.
void RaceLinks_Set(const RaceLinks* links);
// The table as installed, for a part that installs only its own answers.
const RaceLinks* RaceLinks_Get();

uint32_t RaceLinks_RacerCount();
GameObject* RaceLinks_RacerVehicle(uint32_t slot);
// The player's answers; a vehicle without a player answers as slot 0.
uint32_t RaceLinks_PlayerSlot(const Player* player);
int32_t RaceLinks_PlayerPlace(const Player* player);
int32_t RaceLinks_PlayerLives(const Player* player);
RaceCamera* RaceLinks_PlayerCamera(const Player* player);
uint32_t RaceLinks_IsRaceOver();
uint32_t RaceLinks_ViewCount();
void RaceLinks_Rescue(GameObject* vehicle, float* timer, float threshold);
// None when not installed.
Pool* RaceLinks_LevelObjects();
Pool* RaceLinks_SpawnedObjects();
