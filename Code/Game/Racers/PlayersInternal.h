// The player list and its records, shared by the racers' sources only.
#pragma once

#include "Game/Racers/Players.h"

struct Sprite;

struct Player
{
    GameObject* vehicle;
    RaceCamera* camera;   // view players only
    Node* cameraNode;     // under the vehicle's visual node: what the race camera follows
    Viewport* viewport;   // view players only, from the first reset
    float fov;            // the value the field of view moves with
    uint32_t slot;
    uint32_t controlStyle; // 0..3
    uint32_t computer;
    uint32_t flags;
    uint32_t place; // 0 is first
    uint32_t previousPlace;
    int32_t lives;
    float viewRect[4]; // x, y, width, height as fractions of the screen
    float viewSize[2]; // on the 640 by 480 screen
    uint32_t flyOver;  // 1 while the view follows the level's fly-over
    float flyOverBlend; // 1 the fly-over's view, 0 the race camera's
    Vector3d flyOverPosition;
    Vector3d flyOverAt;
    Vector3d flyOverUp;
    Vector3d fixedOffset; // "FixedOffset"
    uint32_t effects; // kPlayerBloom, kPlayerReflections
    Sprite* viewSprites[3];
    Sprite* composite;
    Node* targetNode; // under the vehicle's node
    uint32_t hasGrid;
    Vector3d gridPosition;
    Vector3d gridForward;
    Vector3d gridUp;
    Sprite* damageFlash; // with DamageFlash
    Sprite* overlay;     // black
    Sprite* overlay2;
    uint32_t overlayFade; // 1: the overlay darkens to black, then clears
};

enum : uint32_t
{
    kPlayerReflections = 2,
    kPlayerBloom = 8,
};

struct PlayerList
{
    Pool* pool; // the racers' vehicle objects
    Player* players[kPlayerSlotCount]; // by slot
    uint32_t count;
    uint32_t viewPlayerCount;
    PlaceEntry places[kPlayerSlotCount];
    float farClip; // of the current viewports
    Sprite* fade;
    uint32_t turn;       // index into the list order
    uint32_t groundTurn; // the racer whose ground check is full, beyond two views
    Player* order[kPlayerSlotCount]; // the players in slot order
    PlayersLevelView level;
};

// None without a list.
PlayerList* Players_GetListRecord();
// The list order again after a player came or went.
void Players_RebuildOrder();
// The players with a view, in list order, at most four; their count.
uint32_t Players_GetViewPlayers(Player* out[kPlayerMaxViews]);
// Number of humans the views are laid out for.
uint32_t Players_GetHumanCount();
