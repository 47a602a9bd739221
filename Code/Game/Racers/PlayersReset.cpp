// A race's start and restart: every racer back on its grid place, dropped
// onto the ground, and the views laid out with the level's clip distances.
#include "Game/Racers/PlayersInternal.h"

#include "Engine/Core/EngineFlags.h"
#include "Game/Camera/RaceCamera.h"
#include "Game/Data/GameData.h"
#include "Game/Mode/GameMode.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Vehicle/Vehicle.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Mesh/Mesh.h"
#include "Scene/Sprite/Sprite.h"

#include <algorithm>

namespace
{
// The ground is sought from 3 above the grid place down to 300 below it; starting above finds
// ground that lies slightly higher than the place.
constexpr float kPickAbove = 3.0f;
constexpr float kPickBelow = 300.0f;
constexpr uint32_t kFlagViewportEffects = 1;
constexpr float kDropClearance = 0.05f;

// How far the chassis reaches below its origin: where it is dropped, it
// stands that much above the ground, clear of it, and settles on its wheels.
float ChassisDepth(GameObject* vehicle)
{
    if (!vehicle->body)
        return 0.0f;
    Vector3d origin, low, high;
    KhRigidBody_GetPosition(vehicle->body, &origin);
    KhRigidBody_GetBoundingBox(vehicle->body, &low, &high);
    // A box wholly above the origin counts as depth 0. An origin at 10 with the box down to 9.4
    // gives 0.6 + 0.05 = 0.65.
    return std::max(origin.y - low.y, 0.0f) + kDropClearance;
}

// The cells of n views, row by row, left to right: x, y, width, height.
void Layout(uint32_t n, uint32_t cell, float rect[4])
{
    if (n <= 1)
    {
        const float whole[4] = {0, 0, 1, 1};
        std::copy(whole, whole + 4, rect);
        return;
    }
    // Two views are stacked at full width: cell 1 starts at y 0.5.
    if (n == 2)
    {
        const float row[4] = {0, 0.5f * static_cast<float>(cell), 1, 0.5f};
        std::copy(row, row + 4, rect);
        return;
    }
    // Column is cell % 2, row is cell / 2, so cell 2 is lower left and cell 3 lower right. Three
    // views leave the last quarter empty.
    const float quarter[4] = {0.5f * static_cast<float>(cell % 2), 0.5f * static_cast<float>(cell / 2), 0.5f, 0.5f};
    std::copy(quarter, quarter + 4, rect);
}

// A racer without a grid place stays where it is but is reset all the same.
void PutOnGrid(Player* player)
{
    GameObject* vehicle = player->vehicle;
    if (player->hasGrid)
    {
        Vector3d at = player->gridPosition;
        const Vector3d from = {at.x, at.y + kPickAbove, at.z}, to = {at.x, at.y - kPickBelow, at.z};
        Vector3d hit, normal;
        // Only the orientation is set here: ChassisDepth must measure the box as the vehicle will
        // stand on the grid. If the pick finds no ground, the grid's own height is kept.
        Object_SetPosition(vehicle, nullptr, &player->gridUp, &player->gridForward);
        if (KhPick_LineTest(Objects_GetWorld(), &from, &to, &hit, &normal))
            at.y = hit.y + ChassisDepth(vehicle);
        Object_SetPosition(vehicle, &at, &player->gridUp, &player->gridForward);
    }
    Vehicle_UpdatePlace(vehicle);
    // Players_UpdatePlaces copes with a racer that has no driver record before this point.
    Vehicle_CreateAi(vehicle);
    Vehicle_Reset(vehicle);
    // The camera is reset after the vehicle is placed, so that it starts from the grid and not
    // from where the last race ended.
    if (player->camera)
        RaceCamera_Reset(player->camera);
    if (vehicle->body)
        KhRigidBody_ZeroVelocities(vehicle->body);
}

void MakeViewport(PlayerList* list, Player* player, const float rect[4], float farClip, ViewportCallback preRender,
                  void* data)
{
    std::copy(rect, rect + 4, player->viewRect);
    const uint32_t humans = Players_GetHumanCount();
    Mesh_SetReducedLod(humans > 1 ? 1 : 0);
    player->viewport =
        Camera_CreateViewportScaled(rect[0], rect[1], rect[2], rect[3], list->level.nearClip, farClip);
    // Without a viewport the player is skipped when drawing, and the next reset tries again.
    if (!player->viewport)
        return;
    // Two humans start at 0.5, and UpdateFov then eases the value towards its target of 0.7.
    player->fov = humans == 2 ? 0.5f : 1.0f;
    Camera_SetFov(player->viewport, player->fov);
    // The negative width mirrors the picture for a track driven in the other direction.
    Camera_SetAspect(player->viewport, RaceSetup_GetTrackDirection() ? -4.0f : 4.0f, 3.0f);
    if (EngineFlags_IsEnabled(kFlagViewportEffects) && player->effects)
    {
        // Slot 0 takes the reflection, slot 1 the last frame for the speed blur, slot 2 the bloom.
        player->viewSprites[0] = Sprite_CreateFromViewport(player->viewport, 0);
        player->viewSprites[1] = Sprite_CreateFromViewport(player->viewport, 0);
        player->viewSprites[2] = Sprite_CreateFromViewport(player->viewport, 3);
        if ((player->composite = Sprite_Create()) != nullptr)
            Sprite_SetBlendMode(player->composite, kSpriteBlendSubtractive);
    }
    player->viewSize[0] = rect[2] * 640.0f;
    player->viewSize[1] = rect[3] * 480.0f;
    Camera_SetPreRenderCallback(player->viewport, preRender, data);
}
} // namespace

void Players_ResetToStart(ViewportCallback preRender, void* data)
{
    PlayerList* list = Players_GetListRecord();
    if (!list)
        return;
    const bool deathRace = GameMode_Get() == GAME_MODE_DEATH_RACE;
    for (uint32_t i = 0; i < list->count; ++i)
    {
        Player* player = list->order[i];
        player->lives = deathRace && player->computer ? 1 : GameData_GetMaxPlayerLives();
        // Until the first sorting, places follow the list order; setting both values alike shows
        // no change of place.
        player->place = player->previousPlace = i;
        PutOnGrid(player);
    }

    Player* views[kPlayerMaxViews];
    const uint32_t n = Players_GetViewPlayers(views);
    float farClip = list->level.farClip;
    // More views see less far, unless the level says otherwise: two get 0.75 of the distance,
    // three 0.5, four 0.25.
    if (!list->level.farClipForViews && n > 1)
        farClip *= 1.0f - 0.75f * static_cast<float>(n - 1) / 3.0f;
    list->farClip = farClip;
    for (uint32_t cell = 0; cell < n; ++cell)
    {
        Player* player = views[cell];
        // On a restart the viewport, its sprites and its cell are kept, and only the clip planes
        // are set again.
        if (player->viewport)
        {
            Camera_SetClipPlanes(player->viewport, list->level.nearClip, farClip);
            continue;
        }
        float rect[4];
        Layout(n, cell, rect);
        MakeViewport(list, player, rect, farClip, preRender, data);
    }
}

void Players_ApplyFog(uint32_t colour, float start)
{
    Player* views[kPlayerMaxViews];
    const uint32_t n = Players_GetViewPlayers(views);
    for (uint32_t i = 0; i < n; ++i)
        if (Viewport* viewport = views[i]->viewport)
        {
            Camera_SetFog(viewport, 1, colour, start, 1.0f);
            // The background takes the fog's colour so that distant things fade into it. The
            // lowest byte goes first: 0x804020 gives 0x20, 0x40, 0x80.
            viewport->clearColour = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                                     static_cast<uint8_t>(colour >> 16), 255};
        }
}
