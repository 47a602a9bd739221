// The player list each frame: the fly-over into the race, the race cameras,
// the overlays' fades, the places and the turns.
#include "Game/Racers/PlayersInternal.h"

#include "Game/Ai/Ai.h"
#include "Game/Camera/RaceCamera.h"
#include "Game/Mode/GameMode.h"
#include "Game/Setup/Startup.h"
#include "Game/Vehicle/Vehicle.h"
#include "Game/Waypoint/Waypoint.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"
#include "Scene/Sprite/Sprite.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kOverlayRate = 4.0f * 255.0f; // a dip to black and back: 0.25 s each way
constexpr float kFlyOverDip = 0.25f;          // seconds before the fly-over's end the view darkens
constexpr float kFlyOverBlendRate = 4.0f;     // the blend over to the race camera, per second
constexpr float kSkipAlpha = 200.0f;

// The view's frame placed between the race camera's place and the fly-over's.
void BlendFlyOver(Player* player)
{
    Node* frame = Game_GetFrame(static_cast<int32_t>(player->slot));
    if (!frame)
        return;
    Vector3d position, at, up;
    Node_GetWorldPosition(frame, &position);
    Node_GetWorldOrientation(frame, &at, &up);
    const float t = player->flyOverBlend;
    Vec3_Lerp(&position, &position, &player->flyOverPosition, t);
    Vec3_Lerp(&at, &at, &player->flyOverAt, t);
    Vec3_Lerp(&up, &up, &player->flyOverUp, t);
    if (Vec3_Normalize(&at) <= 0.0f || Vec3_Normalize(&up) <= 0.0f)
        return;
    Node_SetWorldPosition(frame, &position);
    Node_SetWorldOrientation(frame, &at, &up);
    Node_SyncWorld(frame);
}

// While it runs the fly-over's camera is kept; near its end the view darkens,
// and at its end the view blends over to the race camera.
void FollowFlyOver(PlayerList* list, Player* player)
{
    if (player->computer)
        player->flyOver = 0;
    Scene* scene = list->level.gridCamera;
    Node* camera = list->level.gridCameraNode;
    if (!player->flyOver || !scene || !camera)
    {
        player->flyOver = 0;
        return;
    }
    const float left = Scene_GetLength(scene) - Scene_GetTime(scene);
    if (left > 0.0f)
    {
        Node_SyncWorld(camera);
        Node_GetWorldPosition(camera, &player->flyOverPosition);
        Node_GetWorldOrientation(camera, &player->flyOverAt, &player->flyOverUp);
        if (left <= kFlyOverDip)
            player->overlayFade = 1;
        return;
    }
    player->flyOver = 0;
}

void FadeOverlay(Player* player, float dt)
{
    if (!player->overlay)
        return;
    float alpha = Sprite_GetAlpha(player->overlay);
    if (player->overlayFade)
    {
        alpha = std::min(alpha + kOverlayRate * dt, 255.0f);
        if (alpha >= 255.0f)
            player->overlayFade = 0;
    }
    else
        alpha = std::max(alpha - kOverlayRate * dt, 0.0f);
    Sprite_SetAlpha(player->overlay, alpha);
}

void UpdateCamera(Player* player, float dt)
{
    if (!player->camera)
        return;
    Node* node = player->vehicle->node;
    Vector3d position;
    Matrix matrix;
    Node_GetWorldPosition(node, &position);
    Node_GetWorldMatrix(node, &matrix);
    RaceCamera_SetTrackCamLook(player->camera, &position, &matrix);
    RaceCamera_Update(player->camera, dt);
    if (player->flyOver || player->flyOverBlend > 0.0f)
    {
        if (!player->flyOver)
            player->flyOverBlend = std::max(player->flyOverBlend - kFlyOverBlendRate * dt, 0.0f);
        BlendFlyOver(player);
    }
}

PlaceEntry EntryOf(Player* player)
{
    PlaceEntry entry = {player, 0.0f, 0.0f};
    // Before the grid drop a racer has no driver record yet.
    const AiState* driver = Vehicle_GetAiState(player->vehicle);
    const Waypoint* target = driver ? Ai_GetCurrentWaypoint(driver) : nullptr;
    if (!target)
        return entry;
    entry.order = Waypoint_GetOrder(target);
    Vector3d position;
    Object_GetPosition(player->vehicle, &position, nullptr, nullptr);
    entry.distanceSq = Vec3_DistanceSq(&position, Waypoint_GetPosition(target));
    return entry;
}

PlaceCompareFn ComparatorOfMode()
{
    switch (GameMode_Get())
    {
    case GAME_MODE_GATHER:
        return Players_CompareGatherOrder;
    case GAME_MODE_BATTLE:
        return Players_CompareBattleOrder;
    default:
        return Players_CompareRaceOrder;
    }
}
} // namespace

void Players_Update(float dt)
{
    PlayerList* list = Players_GetListRecord();
    if (!list)
        return;
    // The ground under each racer: with more than two views only the racer
    // whose turn it is takes the full check (a line pick) this frame.
    const bool everyFrame = list->viewPlayerCount <= 2;
    for (uint32_t i = 0; i < list->count; ++i)
        Vehicle_CheckGround(list->order[i]->vehicle, everyFrame || i == list->groundTurn ? 1 : 0);
    // The level's fly-over runs once a frame however many views follow it.
    bool flying = false;
    for (uint32_t i = 0; i < list->count; ++i)
        flying = flying || list->order[i]->flyOver;
    if (flying && list->level.gridCamera)
        Scene_Advance(list->level.gridCamera, dt);
    for (uint32_t i = 0; i < list->count; ++i)
    {
        Player* player = list->order[i];
        FollowFlyOver(list, player);
        UpdateCamera(player, dt);
        FadeOverlay(player, dt);
    }
    if (list->count > 0)
        list->groundTurn = (list->groundTurn + 1) % list->count;
}

void Players_UpdatePlaces()
{
    PlayerList* list = Players_GetListRecord();
    if (!list || list->count == 0)
        return;
    for (uint32_t i = 0; i < list->count; ++i)
        list->places[i] = EntryOf(list->order[i]);
    const PlaceCompareFn compare = ComparatorOfMode();
    std::stable_sort(list->places, list->places + list->count,
                     [compare](const PlaceEntry& a, const PlaceEntry& b) { return compare(&a, &b) < 0; });
    for (uint32_t place = 0; place < list->count; ++place)
    {
        Player* player = list->places[place].player;
        player->previousPlace = player->place;
        player->place = place;
    }
}

void Players_UpdateRace(float dt)
{
    PlayerList* list = Players_GetListRecord();
    if (!list)
        return;
    Objects_UpdatePool(list->pool, dt);
    Players_UpdatePlaces();
    if (list->count > 0)
        list->turn = (list->turn + 1) % list->count;
}

void Players_SkipFlyOver()
{
    PlayerList* list = Players_GetListRecord();
    for (uint32_t i = 0; list && i < list->count; ++i)
    {
        Player* player = list->order[i];
        if (player->overlay)
            Sprite_SetAlpha(player->overlay, kSkipAlpha);
        player->overlayFade = 1;
    }
}
