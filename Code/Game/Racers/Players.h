// The racers: every racer of a race, human or computer-driven, is a Player
// that owns its vehicle object and, for a human with a view, its race camera
// and viewport. The player list holds them by slot, drops them onto the
// level's grid, lays out one to four views (a full screen, two rows, or
// quarters), follows the level's grid fly-over into the race, ranks the
// racers every frame by the game mode's order and draws each view with the
// level's sky, fog and the bars between views.
#pragma once

#include "Engine/Base/Maths.h"
#include "Scene/Graph/Camera.h"

#include <cstdint>

struct GameObject;
struct KhVehicle;
struct Node;
struct Player;
struct Pool;
struct RaceCamera;
struct Scene;
struct Viewport;

constexpr uint32_t kPlayerSlotCount = 16;
constexpr uint32_t kPlayerMaxViews = 4;
constexpr float kPlayerBarWidth = 2.0f; // on the 640 by 480 screen
constexpr float kViewDefaultNearClip = 0.4f;
constexpr float kViewDefaultFarClip = 700.0f;

// Creation flags.
enum : uint32_t
{
    kPlayerComputer = 1,
    kPlayerView = 2,
    kPlayerControlStyle0 = 4, // 8, 16 and 32 are styles 1, 2 and 3
};

// One racer's entry in the place order: the order value of the waypoint its
// driver heads for and its squared distance to it.
struct PlaceEntry
{
    Player* player;
    float order;
    float distanceSq;
};
// Negative when a goes before b, positive when after, 0 for a tie.
typedef int32_t (*PlaceCompareFn)(const PlaceEntry* a, const PlaceEntry* b);
// Every racing mode: more laps, then the later waypoint, then the nearer to it
// (whole metres squared).
int32_t Players_CompareRaceOrder(const PlaceEntry* a, const PlaceEntry* b);
// Gather: more pickups of kind 0.
int32_t Players_CompareGatherOrder(const PlaceEntry* a, const PlaceEntry* b);
// Battle: more lives, then a higher score, more damage left, a longer race
// time with its penalty (whole units each), then more fatal hits.
int32_t Players_CompareBattleOrder(const PlaceEntry* a, const PlaceEntry* b);

// What the racers' views take from the level (its track configuration).
struct PlayersLevelView
{
    float nearClip;
    float farClip;
    uint32_t farClipForViews; // 1: the far clip is the level's for this number of views, not reduced
    Scene* gridCamera;        // the fly-over into the race; none without one
    Node* gridCameraNode;     // its camera
};

// The race's player list, empty, with its pool for the racers' vehicles and
// the vehicle records' standings. Players_Shutdown destroys every player.
void Players_Init();
void Players_Shutdown();

// A racer in the slot from the vehicle configuration; none when the list is
// full, the slot taken or out of range, the configuration does not load or
// its vehicle cannot be built. physics: a physics vehicle already built, or
// none to build it from the configuration.
Player* Player_Create(const char* config, KhVehicle* physics, uint32_t slot, uint32_t flags);
void Player_Destroy(Player* player);

// The race setup's racers: one per slot below the racer count (at most 16),
// human or computer as the setup says, a computer racer on its
// configuration's "AI\" variant when that loads. Returns the human count,
// which becomes the viewport count (1 to 4).
uint32_t TruckMain_CreateRacers();

// None for an empty slot, one of 16 or more, or without a list.
Player* Players_Get(uint32_t slot);
uint32_t Players_GetCount();
uint32_t Players_GetViewPlayerCount();
Pool* Players_GetPool();
// The racers in list (slot) order, their count in count.
Player* const* Players_GetList(uint32_t* count);

// The grid position of the slot's racer (none in the slot: nothing), from the
// level's marker: where it is, its forward and up vectors.
void Players_SetGridPosition(uint32_t slot, const Vector3d* position, const Vector3d* forward, const Vector3d* up);
void Players_SetLevelView(const PlayersLevelView* view);
// At every race start and restart: each racer's lives, place and grid drop,
// its driver, reset and camera; the views laid out (viewports made at the
// first reset, later resets only take the far clip), each with the
// pre-render callback.
void Players_ResetToStart(ViewportCallback preRender, void* data);
// The fog on every view player's viewport: colour red in the low byte.
void Players_ApplyFog(uint32_t colour, float start);

// Each frame: the ground checks (the full one spread over frames beyond two
// views), the fly-over, the race cameras and the overlays' fades.
void Players_Update(float dt);
// The places by the game mode's order; each racer keeps its last as its previous.
void Players_UpdatePlaces();
// The list's work in the running race: the racers' vehicles updated, the
// places, and the next racer's turn.
void Players_UpdateRace(float dt);
// Every view: cleared, the sky dome (none: no sky) at the camera, the
// world, the overlay, then the bars between views.
void Players_Render(Node* skyDome);
// A skipped fly-over: every view dips to black and back.
void Players_SkipFlyOver();
// 1 when it is the player's turn this frame for the work spread over frames.
uint32_t Players_IsTurn(const Player* player);

// Accessors.
GameObject* Player_GetVehicle(const Player* player);
RaceCamera* Player_GetCamera(const Player* player);
Viewport* Player_GetViewport(const Player* player);
Node* Player_GetTargetNode(const Player* player);
uint32_t Player_GetSlot(const Player* player);
uint32_t Player_IsComputer(const Player* player);
uint32_t Player_GetFlags(const Player* player);
uint32_t Player_GetControlStyle(const Player* player);
// 0 is first.
uint32_t Player_GetPlace(const Player* player);
uint32_t Player_GetPreviousPlace(const Player* player);
int32_t Player_GetLives(const Player* player);
void Player_SetLives(Player* player, int32_t lives);
// The viewport's rectangle as fractions of the screen, and its field of view.
void Player_GetViewRect(const Player* player, float rect[4]);
float Player_GetFov(const Player* player);
uint32_t Player_IsInFlyOver(const Player* player);
float Player_GetOverlayAlpha(const Player* player);
const Vector3d* Player_GetFixedOffset(const Player* player);
