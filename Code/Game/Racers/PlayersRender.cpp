// Drawing the racers' views: each view's field of view, its sky dome and
// world, its render effects, its overlays, and the bars between views.
#include "Game/Racers/PlayersInternal.h"

#include "Engine/Core/EngineFlags.h"
#include "Game/Camera/RaceCamera.h"
#include "Game/Data/GameData.h"
#include "Game/Setup/Startup.h"
#include "Game/Vehicle/Vehicle.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Node.h"
#include "Scene/Mesh/Mesh.h"
#include "Scene/Sprite/Sprite.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kFlagViewportEffects = 1;
constexpr float kSkyFarClip = 5000.0f; // the dome is drawn whole, whatever the view's far clip
constexpr float kBloomAlpha = 200.0f;
constexpr float kBlurAlpha = 110.0f;
constexpr float kBlurSpeed = 80.0f; // mph at which the blur is strongest
constexpr float kFlashStrength = 200.0f;

// The wheels are flagged one by one beside the vehicle's node; the loop ends at the first index
// that has no wheel. Players_Render pairs a call with 1 and a call with 0 around one view, so the
// other views still show the vehicle.
void SetHidden(Player* player, int on)
{
    Node_SetFlags(player->vehicle->node, kNodeHidden, on);
    KhVehicle* physics = Vehicle_GetPhysicsVehicle(player->vehicle);
    for (uint32_t i = 0; Node* wheel = KhVehicle_GetWheelNode(physics, i); ++i)
        Node_SetFlags(wheel, kNodeHidden, on);
}

// The field of view's value moves towards a target each frame, by mode,
// turbo and view.
void UpdateFov(Player* player, Node* eye, float dt)
{
    RaceCamera* camera = player->camera;
    GameObject* vehicle = player->vehicle;
    // A reference, so the branches below write the player's stored value and each frame goes on
    // from the last one.
    float& value = player->fov;
    if (RaceCamera_GetMode(camera) == kRaceCameraFixedPoints)
    {
        Vector3d from, to;
        Node_GetWorldPosition(eye, &from);
        Node_GetWorldPosition(vehicle->node, &to);
        // 0 at a distance of 1 or less, 1 from 75 on; a vehicle 38 away gives 37 / 74 = 0.5.
        const float t = std::clamp((std::sqrt(Vec3_DistanceSq(&from, &to)) - 1.0f) / 74.0f, 0.0f, 1.0f);
        switch (RaceCamera_GetSlot(camera) % 4)
        {
        // Slots 0 and 1 both narrow with distance: at t = 0.5 their targets are 0.85 and 0.2.
        case 0:
            value = Math_Lerp(value, 1.35f - t, 2.0f * dt);
            break;
        case 1:
            value = Math_Lerp(value, 0.35f - 0.3f * t, 2.0f * dt);
            break;
        case 2:
        {
            // Set outright instead of eased, as the eye itself jumps to the fixed offset in the
            // visual node's space and rides with the vehicle.
            value = 1.0f;
            Node* visual = KhVehicle_GetVisualNode(Vehicle_GetPhysicsVehicle(vehicle));
            Vector3d at;
            Node_LocalToWorld(visual, &at, &player->fixedOffset);
            Node_SetWorldPosition(eye, &at);
            Node_SyncWorld(eye);
            break;
        }
        default:
            value = 0.75f;
            break;
        }
    }
    else if (Vehicle_GetTurboTime(vehicle) > 0.0f)
    {
        // The step is a share of the remaining gap: at 60 frames a second a value of 1.0 first
        // moves by 0.35 / 15, to about 1.023. Camera views 2 and up stop at 1.15.
        value = Math_Lerp(value, 1.35f, 4.0f * dt);
        if (Vehicle_GetCameraView(vehicle) >= 2)
            value = std::min(value, 1.15f);
    }
    else
    {
        const bool view1 = Vehicle_GetCameraView(vehicle) == 1;
        // Two humans have wide, low views, hence the smaller value: 0.7, or 0.7875 in camera view
        // 1, against 1.0 and 1.125 otherwise.
        const float target = (Players_GetHumanCount() == 2 ? 0.7f : 1.0f) * (view1 ? 1.125f : 1.0f);
        value = Math_Lerp(value, target, (view1 ? 2.0f : 1.0f) * dt);
    }
    const uint32_t slot = RaceCamera_GetSlot(camera);
    // The rear view shows a fixed 1.0 but leaves the stored value moving, so the forward view
    // picks it up again. Its 1.25 is what the formula below gives for 1.0.
    if (RaceCamera_GetMode(camera) == kRaceCameraRearView)
    {
        Camera_SetFov(player->viewport, 1.0f);
        RaceCamera_SetDistanceFactor(camera, 1.25f, slot);
    }
    else if (value > 0.0f)
    {
        Camera_SetFov(player->viewport, value);
        // The distance factor grows as the value falls: 1.0 gives 1.25, 0.5 gives 2.25. The test
        // above keeps the division away from zero.
        RaceCamera_SetDistanceFactor(camera, 1.0f / value + 0.25f, slot);
    }
}

// One pass of a tree into the view without the quad batch and the view's own
// callbacks: the sky dome, or the reflection.
void DrawPlain(Viewport* viewport, Node* root, Node* eye, float farClip)
{
    QuadBatch* batch = QuadBatch_Get();
    // The batch's state is kept so that the restore below does not switch on a batch that was off
    // before.
    const bool batching = batch && (batch->flags & kQuadBatchEnabled);
    const ViewportCallback pre = viewport->preRender, post = viewport->postRender;
    const float nearPlane = viewport->nearPlane, farPlane = viewport->farPlane;
    viewport->preRender = viewport->postRender = nullptr;
    QuadBatch_SetEnabled(0);
    // The far plane is only ever pushed out, never drawn in; the view's own planes return right
    // after the pass.
    Camera_SetClipPlanes(viewport, nearPlane, std::max(farPlane, farClip));
    Camera_RenderScene(viewport, root, eye, 1);
    Camera_SetClipPlanes(viewport, nearPlane, farPlane);
    QuadBatch_SetEnabled(batching);
    viewport->preRender = pre;
    viewport->postRender = post;
}

void DrawSky(Viewport* viewport, Node* sky, Node* eye)
{
    Vector3d at;
    Node_GetWorldPosition(eye, &at);
    // The dome is centred on this view's eye before each draw, so it has to be placed anew for
    // every view and no racer gets nearer to its edge.
    Node_SetPosition(sky, &at);
    Node_SyncWorld(sky);
    DrawPlain(viewport, sky, eye, kSkyFarClip);
    // Unlike the full clear before the dome, the first switch is 0: the dome's picture has to stay
    // as the background of the world drawn next.
    Camera_Clear(viewport, 0, 1);
}

// Called by Node_ForAll for the nodes of the visual tree, with the captured sprite as data; nodes
// without a mesh are passed over.
void SetEnvMap(Node* node, void* data)
{
    if (Mesh* mesh = Node_GetMesh(node))
        Mesh_SetEnvMapFromSprite(mesh, static_cast<const Sprite*>(data));
}

// The world seen from the vehicle, mirrored, becomes its meshes' reflection.
void DrawReflection(Player* player, Node* root)
{
    Sprite* sprite = player->viewSprites[0];
    Viewport* viewport = player->viewport;
    Node* visual = KhVehicle_GetVisualNode(Vehicle_GetPhysicsVehicle(player->vehicle));
    if (!sprite || !visual)
        return;
    const float aspect = viewport->aspect;
    // Negating the aspect mirrors the picture whatever its sign was, which matters because a
    // reversed track already has a negative one.
    viewport->aspect = -aspect;
    Camera_Clear(viewport, 1, 1);
    DrawPlain(viewport, root, visual, viewport->farPlane);
    viewport->aspect = aspect;
    // The view's own viewport served as the canvas, so the picture must be captured before
    // Players_Render clears it for the real view.
    Sprite_CaptureViewport(sprite);
    Node_ForAll(visual, SetEnvMap, sprite);
}

SpriteRect ViewRect(const Player* player)
{
    // The position is scaled here, the size was scaled when the viewport was made: the lower right
    // quarter gives 320, 240, 320, 240.
    return {player->viewRect[0] * 640.0f, player->viewRect[1] * 480.0f, player->viewSize[0], player->viewSize[1]};
}

void DrawEffects(Player* player)
{
    const SpriteRect rect = ViewRect(player);
    if ((player->effects & kPlayerBloom) && player->viewSprites[2])
    {
        // Bloom adds the finished view onto itself, so the capture must come before the draw.
        Sprite_CaptureViewport(player->viewSprites[2]);
        Sprite_SetBlendMode(player->viewSprites[2], kSpriteBlendAdditive);
        Sprite_SetAlpha(player->viewSprites[2], kBloomAlpha);
        Sprite_Render(player->viewSprites[2], 0, &rect, 0);
    }
    // The speed blur: the last frame over this one while the turbo runs.
    Sprite* blur = player->viewSprites[1];
    const float turbo = std::min(Vehicle_GetTurboTime(player->vehicle), 1.0f);
    // Turbo time counts in full from one second up, speed from 80: half a second left at 40 mph
    // gives 110 * 0.5 * 0.5 = 27.5.
    const float alpha = kBlurAlpha * turbo * std::min(Vehicle_GetSpeed(player->vehicle) / kBlurSpeed, 1.0f);
    if (blur && alpha > 0.0f)
    {
        Sprite_SetAlpha(blur, alpha);
        Sprite_Render(blur, 0, &rect, 0);
    }
    // Captured after the blur is drawn, so older frames linger in it, and also without turbo, so
    // the last frame is ready when turbo starts.
    if (blur)
        Sprite_CaptureViewport(blur);
}

void DrawOverlays(Player* player)
{
    const SpriteRect rect = ViewRect(player);
    if (player->damageFlash)
    {
        // The flash holds full strength until its last second and then fades: 0.5 s left gives
        // 100.
        const float k = std::clamp(Vehicle_GetDamageFlashTime(player->vehicle), 0.0f, 1.0f) * kFlashStrength;
        if (k > 0.0f)
        {
            Sprite_SetColour(player->damageFlash, 0.0f, k, k, 255.0f);
            Sprite_Render(player->damageFlash, 0, &rect, 0);
        }
    }
    if (player->overlay && Sprite_GetAlpha(player->overlay) > 0.0f)
        Sprite_Render(player->overlay, 0, &rect, 0);
}

// The bars follow the views' layout: two views are stacked and need only the one across, three or
// four need the one down as well. Each is centred on the middle of the screen.
void DrawBars(Sprite* bar, uint32_t views)
{
    if (!bar || views < 2)
        return;
    const SpriteRect across = {0.0f, 240.0f - kPlayerBarWidth / 2, 640.0f, kPlayerBarWidth};
    Sprite_Render(bar, 0, &across, 0);
    if (views < 3)
        return;
    const SpriteRect down = {320.0f - kPlayerBarWidth / 2, 0.0f, kPlayerBarWidth, 480.0f};
    Sprite_Render(bar, 0, &down, 0);
}
} // namespace

void Players_Render(Node* skyDome)
{
    PlayerList* list = Players_GetListRecord();
    if (!list)
        return;
    Player* views[kPlayerMaxViews];
    const uint32_t n = Players_GetViewPlayers(views);
    const float dt = Game_GetFrameTime();
    const bool effectsOn = EngineFlags_IsEnabled(kFlagViewportEffects) != 0;
    Node* world = Objects_GetRootNode();
    for (uint32_t i = 0; i < n; ++i)
    {
        Player* player = views[i];
        Viewport* viewport = player->viewport;
        Node* eye = Game_GetFrame(static_cast<int32_t>(player->slot));
        // A view without a viewport or frame is left out, but n still counts it for the bars.
        if (!viewport || !eye)
            continue;
        if (player->camera)
            UpdateFov(player, eye, dt);
        // The vehicle is hidden from its own view only, and through the reflection pass too, as
        // that draws the same world.
        const bool hidden =
            Vehicle_GetFirstPersonView(player->vehicle) || Vehicle_IsFinished(player->vehicle);
        if (hidden)
            SetHidden(player, 1);
        if (effectsOn && (player->effects & kPlayerReflections))
            DrawReflection(player, world);
        Camera_Clear(viewport, 1, 1);
        if (skyDome)
            DrawSky(viewport, skyDome, eye);
        Camera_RenderScene(viewport, world, eye, 1);
        // Any effect bit lets this in, since the speed blur has no bit of its own.
        if (effectsOn && player->effects)
            DrawEffects(player);
        if (hidden)
            SetHidden(player, 0);
        // Drawn after the effects, so neither bloom nor the blur's capture picks up the flash or
        // the black overlay.
        DrawOverlays(player);
    }
    DrawBars(list->fade, n);
}
