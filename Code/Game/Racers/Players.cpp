// The player list: its set-up and shut-down, the racers by slot and in list
// order, the grid positions and the level's view settings, the turn, the
// accessors, and the answers the vehicles ask of their racers.
#include "Game/Racers/PlayersInternal.h"

#include "Engine/Base/Memory.h"
#include "Game/Data/GameData.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/Vehicle/Vehicle.h"
#include "Objects/Core/Object.h"
#include "Scene/Sprite/Sprite.h"

namespace
{
// Null outside a race. Functions that can be called then test it and answer as an empty list
// would.
PlayerList* g_list;

// Gives the highest used slot plus one, not the number of racers: with slots 0 and 3 filled it is
// 4. A loop below it reaches every racer, and RacerVehicle answers null for the gaps.
uint32_t RacerSlots()
{
    uint32_t slots = 0;
    for (uint32_t slot = 0; slot < kPlayerSlotCount; ++slot)
        if (g_list && g_list->players[slot])
            slots = slot + 1;
    return slots;
}

GameObject* RacerVehicle(uint32_t slot)
{
    return Player_GetVehicle(Players_Get(slot));
}

int32_t RacerPlace(const Player* player)
{
    return static_cast<int32_t>(Player_GetPlace(player));
}

// The racers' answers, or none; the other parts' answers stay.
void InstallRaceLinks(bool on)
{
    // Starts from the installed table because setting it replaces every entry; a fresh one would
    // wipe the answers of the other parts.
    RaceLinks links = *RaceLinks_Get();
    links.racerCount = on ? RacerSlots : nullptr;
    links.racerVehicle = on ? RacerVehicle : nullptr;
    links.playerSlot = on ? Player_GetSlot : nullptr;
    links.playerPlace = on ? RacerPlace : nullptr;
    links.playerLives = on ? Player_GetLives : nullptr;
    links.playerCamera = on ? Player_GetCamera : nullptr;
    RaceLinks_Set(&links);
}
} // namespace

PlayerList* Players_GetListRecord()
{
    return g_list;
}

void Players_Init()
{
    // Lets a second call start over without leaking the first list.
    Players_Shutdown();
    Vehicles_Init();
    g_list = static_cast<PlayerList*>(Mem_Calloc(sizeof(PlayerList), alignof(PlayerList)));
    if (!g_list)
        return;
    g_list->pool = Objects_CreatePool();
    // Null stores the default view; the list has to exist by now or nothing would be stored.
    Players_SetLevelView(nullptr);
    if ((g_list->fade = Sprite_Create()) != nullptr)
        Sprite_SetColour(g_list->fade, 0, 0, 0, 255);
    // Last, so the links lead here only once there is a list to answer from.
    InstallRaceLinks(true);
}

void Players_Shutdown()
{
    if (!g_list)
        return;
    // The players go while g_list is still set, since Player_Destroy does nothing without a list.
    // The loop runs over slots because each destruction rebuilds the order. The pool follows,
    // after the vehicles made in it.
    for (uint32_t slot = 0; slot < kPlayerSlotCount; ++slot)
        Player_Destroy(g_list->players[slot]);
    Objects_DestroyPool(g_list->pool);
    Sprite_Destroy(&g_list->fade);
    Mem_Free(g_list);
    g_list = nullptr;
    InstallRaceLinks(false);
    Vehicles_Free();
}

// Packs the filled slots into order without gaps: slots 0, 2 and 5 become entries 0 to 2, with
// count 3 and null after them. The list must exist, as it is not tested here. Call this after
// every change to players.
void Players_RebuildOrder()
{
    uint32_t n = 0;
    for (Player* player : g_list->players)
        if (player)
            g_list->order[n++] = player;
    for (uint32_t i = n; i < kPlayerSlotCount; ++i)
        g_list->order[i] = nullptr;
    g_list->count = n;
    // A turn past the shortened list would match no racer, so it goes back to the first: with turn
    // 2 and two racers left it becomes 0.
    if (g_list->turn >= n)
        g_list->turn = 0;
    if (g_list->groundTurn >= n)
        g_list->groundTurn = 0;
}

uint32_t Players_GetViewPlayers(Player* out[kPlayerMaxViews])
{
    // Entries of out from the returned count onward are left unwritten.
    uint32_t n = 0;
    for (uint32_t i = 0; g_list && i < g_list->count && n < kPlayerMaxViews; ++i)
        if (g_list->order[i]->flags & kPlayerView)
            out[n++] = g_list->order[i];
    return n;
}

uint32_t Players_GetHumanCount()
{
    // This is the game's own number, not a count of the list, so it can be asked before all the
    // racers are made.
    return Game_GetHumanPlayerCount();
}

Player* Players_Get(uint32_t slot)
{
    return g_list && slot < kPlayerSlotCount ? g_list->players[slot] : nullptr;
}

uint32_t Players_GetCount()
{
    return g_list ? g_list->count : 0;
}

uint32_t Players_GetViewPlayerCount()
{
    return g_list ? g_list->viewPlayerCount : 0;
}

Pool* Players_GetPool()
{
    return g_list ? g_list->pool : nullptr;
}

Player* const* Players_GetList(uint32_t* count)
{
    *count = Players_GetCount();
    // This is the live array, not a copy: creating or destroying a racer changes it, so do not do
    // either while walking it.
    return g_list ? g_list->order : nullptr;
}

void Players_SetGridPosition(uint32_t slot, const Vector3d* position, const Vector3d* forward, const Vector3d* up)
{
    Player* player = Players_Get(slot);
    if (!player)
        return;
    // Marks the three vectors as set. They are only stored here; the vehicle does not move yet.
    player->hasGrid = 1;
    player->gridPosition = *position;
    player->gridForward = *forward;
    player->gridUp = *up;
}

void Players_SetLevelView(const PlayersLevelView* view)
{
    // Copies the struct but not the scene and node it points to, so those must outlive their use
    // by the views.
    if (g_list)
        g_list->level = view ? *view : PlayersLevelView{kViewDefaultNearClip, kViewDefaultFarClip, 0, nullptr, nullptr};
}

uint32_t Players_IsTurn(const Player* player)
{
    // The test against count covers an empty list, where turn is 0 but no racer has it.
    return g_list && player && g_list->turn < g_list->count && g_list->order[g_list->turn] == player;
}

// Like the accessors after it, accepts a null player, so results of Players_Get can be passed on
// untested.
GameObject* Player_GetVehicle(const Player* player)
{
    return player ? player->vehicle : nullptr;
}

RaceCamera* Player_GetCamera(const Player* player)
{
    return player ? player->camera : nullptr;
}

Viewport* Player_GetViewport(const Player* player)
{
    return player ? player->viewport : nullptr;
}

Node* Player_GetTargetNode(const Player* player)
{
    return player ? player->targetNode : nullptr;
}

uint32_t Player_GetSlot(const Player* player)
{
    return player ? player->slot : 0;
}

uint32_t Player_IsComputer(const Player* player)
{
    return player ? player->computer : 0;
}

uint32_t Player_GetFlags(const Player* player)
{
    return player ? player->flags : 0;
}

uint32_t Player_GetControlStyle(const Player* player)
{
    return player ? player->controlStyle : 0;
}

uint32_t Player_GetPlace(const Player* player)
{
    return player ? player->place : 0;
}

uint32_t Player_GetPreviousPlace(const Player* player)
{
    return player ? player->previousPlace : 0;
}

int32_t Player_GetLives(const Player* player)
{
    return player ? player->lives : 0;
}

void Player_SetLives(Player* player, int32_t lives)
{
    if (player)
        player->lives = lives;
}

void Player_GetViewRect(const Player* player, float rect[4])
{
    // Writes all four values even without a player, so the caller never reads an unset rectangle.
    for (int i = 0; i < 4; ++i)
        rect[i] = player ? player->viewRect[i] : 0.0f;
}

float Player_GetFov(const Player* player)
{
    return player ? player->fov : 0.0f;
}

uint32_t Player_IsInFlyOver(const Player* player)
{
    return player ? player->flyOver : 0;
}

float Player_GetOverlayAlpha(const Player* player)
{
    return player && player->overlay ? Sprite_GetAlpha(player->overlay) : 0.0f;
}

const Vector3d* Player_GetFixedOffset(const Player* player)
{
    // Points into the player, so it must not be kept after Player_Destroy.
    return player ? &player->fixedOffset : nullptr;
}
