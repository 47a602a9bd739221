// The race's level: a level file's "TrackConfig" section read when a race
// starts and when a cup moves on, with its rules (laps, track time, stunt
// target, gravity), its objects made from the map scene through a filter
// that turns the marker nodes into grid positions, the racing line and
// camera points, its sky dome and grid fly-over, its clip distances and fog;
// the respawn points among its objects and the mission objectives its
// objects report.
#pragma once

#include <cstdint>

struct GameObject;
struct InGameMenu;
struct Mesh;
struct Node;
struct Pool;
struct Scene;

constexpr uint32_t kTrackObjectives = 10;
constexpr float kTrackDefaultFogStart = 5.0f;

// A race's level state, empty, its objects to be made in the pool (the race's
// level-object pool). The racers (Players_Init) come first.
void Track_Init(Pool* levelObjects);
// The level's sky dome and grid fly-over dropped (before a cup's next level).
void Track_Unload();
// Track_Unload, the respawn list and the fixed camera points freed, the
// create hook removed: the race's end.
void Track_Shutdown();

// Reads the race setup's level at the index ("NONE" or a file that does not
// load reads nothing): mounts its archive group, sets the rules, makes its
// objects and markers, prepares the racing line, collects the respawn
// points, loads its sky dome and fly-over, puts the racers on the grid and
// gives their views the level's clip distances and fog. A key the level
// lacks keeps the previous level's value.
void TruckMain_LoadTrackConfig(uint32_t levelIndex);
// The create hook's filter for a map node (its base name given): 1 when the
// node is a marker it took (a grid position, a waypoint, a fixed camera
// point, or a pickup in the time trial and qualifying modes), 0 to let its
// definition load.
uint32_t TruckMain_FilterLevelObject(Node* node, const char* baseName);

// The level's fog on every view player's viewport again (a restart).
void Track_ApplyFog();
// Red in the low byte, then green, blue and 255; 0 without a fog colour.
uint32_t Track_GetFogColour();
float Track_GetFogStart();
// 0.4 and 700 while the level sets none above 0.
float Track_GetNearClip();
float Track_GetFarClip();
// 1 when the level set the far clip for the current number of views.
uint32_t Track_IsFarClipForViews();

// None while the level has none.
Node* Track_GetSkyDomeNode();
// The level's mission screens ("MissionScreens"), an in-game menu.
InGameMenu* Track_GetMissionScreens();
Scene* Track_GetGridCamera();
Node* Track_GetGridCameraNode();

// The fixed camera points the level placed.
uint32_t Track_GetFixedCameraCount();

// The level objects of the "RESPAWN" hit-mode group, in pool order.
uint32_t Track_GetRespawnCount();
GameObject* Track_GetRespawnPoint(uint32_t index);
// The hit-mode objects tell an object's group name hash (0 for others);
// without a test no object is a respawn point.
typedef uint32_t (*TrackGroupHashFn)(const GameObject* object);
void Track_SetGroupHashFn(TrackGroupHashFn fn);

// "TruckMain_MissionObjectiveActivated", for level objects to name.
void Track_RegisterCallbacks();
// Keeps the value in the next free one of the ten objective slots; nothing
// once all ten are used.
void TruckMain_MissionObjectiveActivated(uint32_t value);
// 0 for a free slot or an index of 10 or more.
uint32_t Track_GetObjective(uint32_t index);
uint32_t Track_GetObjectiveCount();
// A restart empties the slots.
void Track_ClearObjectives();
