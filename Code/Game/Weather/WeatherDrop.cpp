// The falling drops: born round the camera, carried by the wind, laid as
// streaks, splashing once at the ground.
#include "Game/Weather/WeatherInternal.h"

#include "Scene/Batch/LineBatch.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <iterator>
#include <cstring>

namespace
{
// Seconds between two recorded trail points; a shorter interval packs the points closer together
// and makes the streak shorter.
constexpr float kTrailInterval = 0.05f;
// A cosine of 0.5 is 60 degrees, so a drop counts as visible up to 60 degrees to either side of
// the camera's heading.
constexpr float kVisibleCosine = 0.5f;

bool IsZero(const Vector3d& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Picks a random direction and stretches it by the type's extents per axis. The next pick comes
// after half to the whole of randomSpeed, so 2 gives 1 to 2 seconds; the same value is the blend
// rate in Weather_UpdateDrop.
void NewRandomTarget(WeatherDrop* d)
{
    const WeatherType* t = d->type;
    Vector3d r;
    Math_RandomVector(&r);
    Vec3_Normalize(&r);
    d->randomTarget = {r.x * t->randomForceExtents.x, r.y * t->randomForceExtents.y, r.z * t->randomForceExtents.z};
    d->randomTimer = Math_RandomRange(0.5f * t->randomSpeed, t->randomSpeed);
}

// Height is left out of both vectors, so looking up or down does not by itself hide the drops
// ahead.
bool IsVisible(const Vector3d& camera, const Vector3d& forward, const Vector3d& drop)
{
    Vector3d to = {drop.x - camera.x, 0.0f, drop.z - camera.z};
    Vector3d ahead = {forward.x, 0.0f, forward.z};
    Vec3_Normalize(&to);
    Vec3_Normalize(&ahead);
    return Vec3_Dot(&to, &ahead) >= kVisibleCosine;
}

void ShiftTrail(WeatherDrop* d)
{
    d->trail[0] = d->position;
    // Runs from the oldest point down, so each point is copied before it is overwritten. A new
    // drop's trail is all zero, and those points take the drop's position; otherwise its first
    // streak would stretch to the world's origin.
    for (uint32_t k = d->trailCount; k >= 1; --k)
    {
        d->trail[k] = d->trail[k - 1];
        if (IsZero(d->trail[k]))
            d->trail[k] = d->position;
    }
    d->trailTimer = kTrailInterval;
}

// Draws one segment per pair of streak points, each starting at the alpha where the last one
// ended. With three points and a starting alpha of 170, the shares 2/3 and 1/3 are squared, giving
// about 76 and then 8. Fewer than two points draw nothing.
void LayStreak(Weather* w, WeatherDrop* d, float distance)
{
    const float size = d->type->generatorSize;
    // A generator of no size has every drop at its edge: full brightness.
    float a = size > 0.0f ? (1.0f - 0.5f * distance / size) * 170.0f : 170.0f;
    a = std::min(std::max(a, 0.0f), 255.0f);
    for (uint32_t i = 1; i < d->trailCount; ++i)
    {
        if (IsZero(d->streak[i]))
            continue;
        const float share = 1.0f - static_cast<float>(i) / static_cast<float>(d->trailCount);
        const float next = a * share * share;
        const float from[4] = {200.0f, 200.0f, 220.0f, a};
        const float to[4] = {200.0f, 200.0f, 220.0f, next};
        LineBatch_Add(w->lines, &d->streak[i - 1], &d->streak[i], from, to, kLineDepthTested);
        a = next;
    }
}

void Splash(Weather* w, WeatherDrop* d)
{
    const WeatherType* t = d->type;
    const float radius = t->hitRadius;
    if (radius <= 0.0f)
        return; // nowhere to land
    // The splash lands at random in a square round the reference point, not under the drop itself,
    // and 0.125 above the ground height.
    const Vector3d at = {w->reference.x + Math_RandomSigned() * 2.0f * radius, w->reference.y + 0.125f,
                         w->reference.z + Math_RandomSigned() * 2.0f * radius};
    Vector3d gap;
    Vec3_Sub(&gap, &at, &w->reference);
    const float reach = 2.0f * radius;
    // Brightness falls with the square of the distance: 0.5 at the centre and, for a radius of 4,
    // about 0.375 at 4 units away.
    const float c = (1.0f - Vec3_Dot(&gap, &gap) / (reach * reach)) * 0.5f;
    const float size[2] = {0.2f, 0.1f};
    const Vector3d still = {};
    // Only whether the drop splashed is read later: the pool frees the particle.
    d->splash = Particle_Create(nullptr, t->hitSprite, &at, &still, size, c, c, c, c, Math_RandomRange(0.05f, 0.2f));
    if (!d->splash)
        return;
    Particle_SetFadeFlags(d->splash, 1, 0);
    Particle_SetColourFade(d->splash, 1);
    Particle_SetGrowth(d->splash, Math_RandomRange(2.0f, 5.0f));
}
} // namespace

// Takes the first entry without a type; when all are in use, or there is no camera, no drop is
// born.
void Weather_SpawnDrop(Weather* w, Node* camera, WeatherType* type)
{
    WeatherDrop* d = std::find_if(std::begin(w->drops), std::end(w->drops), [](const WeatherDrop& e) { return !e.type; });
    if (d == std::end(w->drops) || !camera)
        return;
    *d = WeatherDrop{};
    d->type = type;
    d->camera = camera;
    d->lifetime = Math_RandomRange(0.75f * type->particleLife, 1.25f * type->particleLife);
    d->trailCount = type->trailCount;
    const float size = type->generatorSize;
    Vector3d offset = {Math_RandomSigned() * size, 0.0f, Math_RandomSigned() * size};
    const float length = Vec3_Length(&offset);
    // The offset is picked in a square, whose corners lie farther out than size, so the radius is
    // capped.
    d->birthRadius = std::min(length, size);
    // Drops farther out start higher: an offset of (6, 8) has length 10 and adds 5 to the
    // generator's height.
    offset.y = length * 0.5f + type->generatorHeight;
    Vector3d cameraAt;
    Node_GetWorldPosition(camera, &cameraAt);
    Vec3_Add(&d->position, &cameraAt, &offset);
    d->cameraPosition = cameraAt;
    if (!IsZero(type->randomForceExtents))
        NewRandomTarget(d);
    ++w->liveDrops;
}

// Clearing the entry also clears its type, which is what makes it free for Weather_SpawnDrop.
void Weather_FreeDrop(Weather* w, WeatherDrop* d)
{
    *d = WeatherDrop{};
    if (w->liveDrops)
        --w->liveDrops;
}

void Weather_UpdateDrop(Weather* w, WeatherDrop* d)
{
    const WeatherType* t = d->type;
    const float dt = w->dt;
    Vector3d cameraAt, forward, up;
    Node_GetWorldPosition(d->camera, &cameraAt);
    Node_GetWorldOrientation(d->camera, &forward, &up);
    Vector3d gap;
    const float distance = Vec3_Length(Vec3_Sub(&gap, &d->position, &cameraAt));

    Vector3d push;
    Vec3_Add(&push, &w->wind, &d->randomForce);
    Vec3_Add(&push, &push, &t->constantForce);
    // The summed forces act directly as a velocity. The camera's horizontal movement since the
    // last frame is added, so the drops keep round a moving racer; its vertical movement is not.
    d->position.x += push.x * dt + (cameraAt.x - d->cameraPosition.x);
    d->position.y += push.y * dt;
    d->position.z += push.z * dt + (cameraAt.z - d->cameraPosition.z);
    const bool visible = IsVisible(cameraAt, forward, d->position);

    d->trailTimer -= dt;
    if (d->trailTimer <= 0.0f)
        ShiftTrail(d);
    // A shift moves each old point up one index while the blend falls with the timer, so the
    // streak slides from trail[i + 1] towards trail[i] instead of jumping.
    const float blend = Math_Unlerp(0.0f, 1.0f / 30.0f, d->trailTimer);
    for (uint32_t i = 0; i < d->trailCount; ++i)
        Vec3_Lerp(&d->streak[i], &d->trail[i], &d->trail[i + 1], blend);
    // Set even for a trail count of 0, so the ground test below still has a point to read.
    d->streak[0] = d->position;
    if (visible)
        LayStreak(w, d, distance);

    d->age += dt;
    if (d->age > d->lifetime)
    {
        Weather_FreeDrop(w, d);
        return;
    }
    if (visible && d->position.y < w->reference.y && !d->splash && t->hitSprite)
        Splash(w, d);
    // The drop is freed when its last streak point is under the ground, not its head, so the
    // streak can finish sinking and the splash has time to start.
    const Vector3d& last = d->streak[d->trailCount ? d->trailCount - 1 : 0];
    if (w->reference.y > last.y)
    {
        Weather_FreeDrop(w, d);
        return;
    }
    // Only drops born in the inner half of the generator get a sprite: for a size of 20, those
    // born within 10 units.
    if (visible && t->sprite && d->birthRadius < t->generatorSize * 0.5f)
    {
        const uint8_t colour[4] = {255, 255, 255, 150};
        QuadBatch_AddBillboard(nullptr, t->sprite, &d->position, colour, 0.0f, t->spriteSize);
    }
    if (t->randomSpeed > 0.0f)
    {
        d->randomTimer -= dt;
        if (d->randomTimer < 0.0f)
            NewRandomTarget(d);
        const float step = t->randomSpeed * dt;
        d->randomForce = {Math_Lerp(d->randomForce.x, d->randomTarget.x, step),
                          Math_Lerp(d->randomForce.y, d->randomTarget.y, step),
                          Math_Lerp(d->randomForce.z, d->randomTarget.z, step)};
    }
    // Must be stored on each frame the drop survives, or the next one would add the same camera
    // movement again.
    d->cameraPosition = cameraAt;
}
