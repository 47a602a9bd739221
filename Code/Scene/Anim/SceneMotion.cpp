// Keyed motion: the item matrix, the key search and posing a scene at a time.
#include "Scene/Anim/SceneInternal.h"

#include "Engine/Base/Maths.h"
#include "Scene/Graph/Light.h"
#include "Scene/Graph/Node.h"
#include "Scene/Mesh/Mesh.h"

#include <cmath>

namespace
{
// Scale components with a magnitude under this count as zero in Scene_PoseAtKey.
constexpr float kZeroScale = 0.00001f;

struct Rows
{
    float m[3][3];
};

// With row vectors the left matrix applies first, so Multiply(a, b) means a and then b.
Rows Multiply(const Rows& a, const Rows& b)
{
    Rows out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
    return out;
}

// Rz(bank), Rx(pitch), Ry(heading), applied in that order to row vectors.
Rows Rotation(const float angles[3])
{
    // The angles come in as heading, pitch, bank and in radians, though bank is applied first.
    const float ch = std::cos(angles[0]), sh = std::sin(angles[0]);
    const float cp = std::cos(angles[1]), sp = std::sin(angles[1]);
    const float cb = std::cos(angles[2]), sb = std::sin(angles[2]);
    const Rows z{{{cb, sb, 0}, {-sb, cb, 0}, {0, 0, 1}}};
    const Rows x{{{1, 0, 0}, {0, cp, sp}, {0, -sp, cp}}};
    const Rows y{{{ch, 0, -sh}, {0, 1, 0}, {sh, 0, ch}}};
    return Multiply(Multiply(z, x), y);
}

// The first index i >= 1 whose time is at or after t gives the pair (i - 1, i);
// past the last time the last value holds.
float EnvelopeValue(const float* values, const float* times, uint32_t count, float t)
{
    // The count must be at least 1, as the fall-through reads values[count - 1]. With times 0 and
    // 2, values 10 and 20 and t = 0.5, i is 1, f is 0.25 and the result is 12.5.
    for (uint32_t i = 1; i < count; ++i)
        if (times[i] >= t)
        {
            const float span = times[i] - times[i - 1];
            // Two keys at the same time would divide by zero; the earlier value is taken instead.
            const float f = span != 0.0f ? (t - times[i - 1]) / span : 0.0f;
            return Math_Lerp(values[i - 1], values[i], f);
        }
    return values[count - 1];
}
} // namespace

float Scene_EnvelopeIntensity(const SceneItem* item, float time)
{
    // The stored values are scaled by 5 to give the light's intensity. The item needs at least one
    // intensity key; Scene_SetTime asks for two before it calls this.
    return EnvelopeValue(item->intensityValues, item->intensityTimes, item->intensityCount, time) * 5.0f;
}

void Scene_BuildItemMatrix(Matrix* out, const float position[3], const float angles[3], const float pivot[3],
                           const float scale[3], const float pivotRotation[3])
{
    // Scale comes first, then the item's angles, then the pivot rotation. Changing this order
    // would make a non-uniform scale act along turned axes.
    const Rows s{{{scale[0], 0, 0}, {0, scale[1], 0}, {0, 0, scale[2]}}};
    const Rows r = Multiply(Multiply(s, Rotation(angles)), Rotation(pivotRotation));
    Vector3d* rows[3] = {&out->right, &out->up, &out->at};
    for (int i = 0; i < 3; ++i)
        *rows[i] = Vector3d{r.m[i][0], r.m[i][1], r.m[i][2]};
    out->rightW = out->upW = out->atW = 0.0f;
    // The pivot goes through the same scale and rotation before the position is added. With no
    // rotation, scale 2, pivot (1, 0, 0) and position (10, 0, 0), the origin lands at x = 12. The
    // index relies on x, y and z lying next to each other.
    for (int c = 0; c < 3; ++c)
        (&out->pos.x)[c] = pivot[0] * r.m[0][c] + pivot[1] * r.m[1][c] + pivot[2] * r.m[2][c] + position[c];
    out->posW = 1.0f;
}

// Binary search for the pair (k, k + 1) around the time. It needs at least two keys in ascending
// time order, since keys[mid + 1] is read without a test. The fraction is not clamped, so a time
// outside the keys gives one below 0 or above 1.
uint32_t Scene_FindKeyPair(const MotionKey* keys, uint32_t count, float time, float* fraction)
{
    // hi starts on the last key and is not itself tested, so the result is at most count - 2. For
    // times 0, 1, 2, 3, 4 and time 3.5, mid goes 2, then 3, where it equals lo; the result is 3
    // with fraction 0.5.
    uint32_t lo = 0, hi = count - 1, mid = hi / 2;
    while (mid != lo)
    {
        if (keys[mid].time <= time)
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    }
    const float span = keys[mid + 1].time - keys[mid].time;
    *fraction = span != 0.0f ? (time - keys[mid].time) / span : 0.0f;
    return mid;
}

void Scene_PoseAtKey(Node* node, const MotionKey* key, const float pivot[3], const float pivotRotation[3])
{
    // All three axes must be near zero; an item flattened along one axis does not count. The flag
    // is passed on at each pose, so it follows the scale as it changes.
    const bool zero = std::fabs(key->scale[0]) < kZeroScale && std::fabs(key->scale[1]) < kZeroScale &&
                      std::fabs(key->scale[2]) < kZeroScale;
    Node_SetFlags(node, kNodeZeroScale, zero);
    Matrix m;
    Scene_BuildItemMatrix(&m, key->position, key->angles, pivot, key->scale, pivotRotation);
    Node_SetLocalMatrix(node, &m);
}

void Scene_InterpolateKeys(Node* node, const MotionKey* keys, uint32_t k, float fraction, const float pivot[3],
                           const float pivotRotation[3])
{
    // The time of this temporary key stays unset, because Scene_PoseAtKey reads just position,
    // angles and scale. Angles are blended one by one with no search for the shorter way round:
    // from 0.1 to 6.2 radians is nearly a full turn.
    MotionKey pose;
    for (int c = 0; c < 3; ++c)
    {
        pose.position[c] = Math_Lerp(keys[k].position[c], keys[k + 1].position[c], fraction);
        pose.angles[c] = Math_Lerp(keys[k].angles[c], keys[k + 1].angles[c], fraction);
        pose.scale[c] = Math_Lerp(keys[k].scale[c], keys[k + 1].scale[c], fraction);
    }
    Scene_PoseAtKey(node, &pose, pivot, pivotRotation);
    // A keyed node's mesh gets the fraction within the current key pair, not the scene time.
    if (Mesh* mesh = Node_GetMesh(node))
        Mesh_SetTextureTime(mesh, fraction);
}

uint32_t Scene_SetTime(Scene* scene, float time)
{
    scene->previousTime = scene->currentTime;
    uint32_t ended = 0;
    // Reaching the length exactly already counts as ended. With length 10 and time 12, a looping
    // scene goes on at 2 and any other stays at 10; both return 1.
    if (time < scene->length)
        scene->currentTime = time;
    else
    {
        ended = 1;
        // A looping scene of no length stays at its start.
        scene->currentTime = !(scene->flags & kSceneLoop) ? scene->length
                             : scene->length > 0.0f      ? std::fmod(time, scene->length)
                                                         : 0.0f;
    }
    const float t = scene->currentTime;
    float fraction;
    // Bone nodes follow the item nodes in scene->nodes, hence the itemCount offset. Bones with
    // fewer than two keys are left as Scene_PoseUnkeyed placed them.
    for (uint32_t b = 0; b < scene->boneCount; ++b)
    {
        const SceneBone* bone = &scene->bones[b];
        if (bone->keyCount > 1)
        {
            const uint32_t k = Scene_FindKeyPair(bone->keys, bone->keyCount, t, &fraction);
            Scene_InterpolateKeys(scene->nodes[scene->itemCount + b], bone->keys, k, fraction, bone->pivot,
                                  bone->pivotRotation);
        }
    }
    for (uint32_t i = 0; i < scene->itemCount; ++i)
    {
        const SceneItem* item = &scene->items[i];
        Node* node = scene->nodes[item->node];
        // The key search needs two keys. An item with fewer keeps its matrix, and its mesh gets
        // the time as passed in, before any wrap or clamp.
        if (item->keyCount > 1)
        {
            const uint32_t k = Scene_FindKeyPair(item->keys, item->keyCount, t, &fraction);
            Scene_InterpolateKeys(node, item->keys, k, fraction, item->pivot, item->pivotRotation);
        }
        else if (Mesh* mesh = Node_GetMesh(node))
            Mesh_SetTextureTime(mesh, time);
        // Lights belong to consecutive items from firstLight on: with firstLight 3 and two lights,
        // items 3 and 4 drive lights 0 and 1. The test for a negative firstLight must come before
        // the unsigned cast, and empty light slots are passed over.
        if (item->intensityCount > 1 && scene->lights && scene->firstLight >= 0 && i >= uint32_t(scene->firstLight) &&
            i - scene->firstLight < scene->lightCount && scene->lights[i - scene->firstLight])
            Light_SetIntensity(scene->lights[i - scene->firstLight], Scene_EnvelopeIntensity(item, t));
        // Dissolve is the opposite of alpha: a value of 0.25 gives alpha 0.75.
        if (item->dissolveCount > 1)
            Node_SetAlpha(node, 1.0f - EnvelopeValue(item->dissolveValues, item->dissolveTimes, item->dissolveCount, t));
    }
    return ended;
}

uint32_t Scene_Advance(Scene* scene, float dt)
{
    // The step starts from the time already wrapped or clamped, so a scene that stopped at its end
    // reports 1 again on each further forward step.
    return Scene_SetTime(scene, scene->currentTime + dt);
}

float Scene_GetTime(const Scene* scene)
{
    return scene->currentTime;
}

float Scene_GetLength(const Scene* scene)
{
    return scene->length;
}

void Scene_SetTimeToKey(Scene* scene, uint16_t n)
{
    for (uint32_t i = 0; i < scene->itemCount; ++i)
    {
        const SceneItem* item = &scene->items[i];
        // The first item with several keys that has a key n sets the time for the whole scene.
        // Without such an item nothing changes.
        if (item->keyCount > 1 && item->keyCount > n)
        {
            Scene_SetTime(scene, item->keys[n].time);
            return;
        }
    }
}

void Scene_PoseBoneAtRest(Node* node, const SceneBone* bone)
{
    static const float kUnit[3] = {1, 1, 1};
    Matrix rest;
    // The rest pose has no scale of its own, so unit scale is used.
    Scene_BuildItemMatrix(&rest, bone->restPosition, bone->restDirection, bone->pivot, kUnit, bone->pivotRotation);
    Node_SetLocalMatrix(node, &rest);
}

// Counterpart of Scene_SetTime, which moves what has two or more keys; this places the rest. An
// item without keys gets the identity matrix.
void Scene_PoseUnkeyed(Scene* scene)
{
    Matrix identity;
    Matrix_Identity(&identity);
    for (uint32_t i = 0; i < scene->itemCount; ++i)
    {
        const SceneItem* item = &scene->items[i];
        Node* node = scene->nodes[item->node];
        if (item->keyCount == 1)
            Scene_PoseAtKey(node, &item->keys[0], item->pivot, item->pivotRotation);
        else if (item->keyCount == 0)
            Node_SetLocalMatrix(node, &identity);
    }
    for (uint32_t b = 0; b < scene->boneCount; ++b)
        if (scene->bones[b].keyCount <= 1)
            Scene_PoseBoneAtRest(scene->nodes[scene->itemCount + b], &scene->bones[b]);
}
