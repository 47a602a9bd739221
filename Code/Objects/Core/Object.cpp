// Game objects: creation from definition records, clones, the per-frame
// update with its clipping, damping and shadow, and destruction.
#include "Objects/Core/ObjectInternal.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Objects/Core/Message.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Node.h"
#include "Scene/Mesh/Mesh.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Squared, so about 3162 units. It is the distance used without viewpoints and also the cap with
// them, so a squared clip limit above it never clips.
constexpr float kNoViewpointDistanceSq = 10000000.0f;
constexpr float kShadowProbeDepth = 2000.0f;
constexpr float kShadowLift = 0.05f;
constexpr float kShadowAlpha = 0.25f;
constexpr uint32_t kClippedGroup = 0x80000000u;

uint32_t g_nextSerial;

// The mesh of a ".lwo" model, its node named after the model's file name.
void LoadMesh(GameObject* object, const char* model, uint32_t flags)
{
    // The mesh stays on the object even when there is no node to show it.
    object->mesh = Mesh_LoadByName(model, flags);
    if (!object->mesh || !object->node)
        return;
    Node_SetMesh(object->node, object->mesh);
    // Cut at the extension, then at the last backslash: "Models\Car\wheel.lwo" names the node
    // "wheel". The caller must have found ".lwo" in the name, as LoadVisual does, since the end of
    // the copied range is that match.
    const std::string path(model, std::strstr(model, ".lwo"));
    const size_t slash = path.rfind('\\');
    Node_SetName(object->node, path.c_str() + (slash == std::string::npos ? 0 : slash + 1));
}

// A ".lws" scene under a node of its own below the object's node.
void LoadScene(GameObject* object, const char* model, uint32_t flags)
{
    object->sceneNode = Node_Create(object->node);
    object->scene = Scene_Load(model, object->sceneNode, flags);
    // Without a scene the new child node has no use, so it goes at once.
    if (!object->scene)
        Node_Destroy(&object->sceneNode);
}

// The tests look for the text anywhere in the name and mind letter case. NOVISUAL comes first and
// beats an extension; a name with neither extension is taken for an animation set.
void LoadVisual(GameObject* object, const ObjectDef* def)
{
    const char* model = def->visualModel;
    if (!model || std::strstr(model, "NOVISUAL"))
        return;
    if (std::strstr(model, ".lwo"))
        LoadMesh(object, model, def->visualFlags);
    else if (std::strstr(model, ".lws"))
        LoadScene(object, model, def->visualFlags);
    else
        object->animSet = AnimSet_Load(model, "ANIM", object->node, Objects_GetTriggerResolver());
}

// Each kind of visual is cloned on its own test, and only what the source really holds, so the
// definition's model name is not needed again.
void CloneVisual(GameObject* object, const GameObject* source)
{
    if (source->mesh && (object->mesh = Mesh_Clone(source->mesh)) && object->node)
        Node_SetMesh(object->node, object->mesh);
    if (source->scene)
    {
        object->sceneNode = Node_Create(object->node);
        object->scene = Scene_Clone(source->scene, object->sceneNode);
        if (!object->scene)
            Node_Destroy(&object->sceneNode);
    }
    if (source->animSet)
        object->animSet = AnimSet_Clone(source->animSet, object->node);
}

uint32_t NextSerial()
{
    // 0 marks a dead object, so the count skips it when it wraps: 0xFFFFFFFF is followed by 1.
    if (++g_nextSerial == 0)
        ++g_nextSerial;
    return g_nextSerial;
}

KhWorld* World()
{
    return Objects_GetWorld();
}

// Object_Update clears this mark at its start and reads it after the update callback, to learn
// whether any object was destroyed in between.
void MarkDestroyed()
{
    if (ObjectManager* manager = Objects_GetManager())
        manager->destroyed = 1;
}

float DampingFactor(float damping)
{
    return std::clamp(1.0f - damping, 0.0f, 1.0f);
}

// "SPHERE" and the number after it; no number gives 0.
KhRigidBody* CreateSphere(const char* text, const ObjectDef* def)
{
    // The number starts right after the six letters, and strtof skips leading white space, so
    // "SPHERE2.5" and "SPHERE 2.5" both give 2.5. The text must contain "SPHERE"; CreateBody tests
    // for it.
    const char* at = std::strstr(text, "SPHERE");
    float radius = std::strtof(at + 6, nullptr);
    return KhRigidBody_CreateSphere(World(), radius, def->mass);
}

KhRigidBody* CreateModelBody(const char* text, const ObjectDef* def)
{
    // Composite wins over convex when both are set; with neither, the model's mesh itself is used.
    int32_t mode = def->composite ? kKhModelLayerHulls : def->convex ? kKhModelHull : kKhModelMesh;
    if (!def->scalable)
        return KhRigidBody_CreateFromModelUnscaled(text, World(), def->mass, mode);
    Vector3d scale;
    // The scale is not in the record but in state the definitions code holds, so it must be set
    // before the object is created.
    ObjectDefs_GetPlacementScale(&scale);
    return KhRigidBody_CreateFromModel(text, World(), def->mass, mode, scale.x, scale.y, scale.z);
}

KhRigidBody* CreateBody(const ObjectDef* def)
{
    // A ready-made body wins over the model text and needs no world here. SetUpBody still applies
    // the record's mass, group and other settings to it.
    if (def->body)
        return def->body;
    const char* text = def->physicalModel;
    if (!text || !World())
        return nullptr; // bodies live in the world's pools
    // Tested before ".lwo", so a model path with "SPHERE" in it makes a sphere, not a model body.
    if (std::strstr(text, "SPHERE"))
        return CreateSphere(text, def);
    if (std::strstr(text, ".lwo"))
        return CreateModelBody(text, def);
    return nullptr;
}

// Applies the record to the body and mirrors the choices in the object's flags, which Object_Clone
// later copies as they are. It only adds flag bits, so it expects them to start clear.
void SetUpBody(GameObject* object, const ObjectDef* def)
{
    KhRigidBody* body = object->body;
    KhRigidBody_SetMass(body, def->mass);
    KhRigidBody_SetCollisionGroup(body, def->collisionGroup);
    KhRigidBody_SetRestitution(body, def->restitution);
    KhRigidBody_SetFriction(body, def->friction);
    KhRigidBody_SetActive(body, def->active != 0);
    KhRigidBody_SetPhantom(body, def->phantom != 0);
    const uint32_t lockFlags[3] = {kObjectLockX, kObjectLockY, kObjectLockZ};
    for (int32_t axis = 0; axis < 3; ++axis)
        if (def->rotationLocks[axis])
        {
            KhRigidBody_ClearInertiaAxis(body, axis);
            object->flags |= lockFlags[axis];
        }
    if (def->phantom)
        object->flags |= kObjectPhantom;
    if (def->active)
        object->flags |= kObjectActive;
    if (def->removeFromPickList)
        object->flags |= kObjectOffPickList;
    // Mass decides first: a pinned record with mass 0 becomes fixed and its pinned setting is
    // ignored.
    if (def->mass <= 0.0f)
        object->flags |= kObjectFixed;
    else if (def->pinned)
    {
        KhRigidBody_SetPinned(body, 1);
        object->flags |= kObjectPinned;
    }
    const Vector3d& shift = def->centreOfMassShift;
    // A zero shift leaves the centre the body already has.
    if (shift.x != 0.0f || shift.y != 0.0f || shift.z != 0.0f)
        KhRigidBody_SetCentreOfMass(body, shift.x, shift.y, shift.z);
}

// First half of the clipping, run before the update callback. It works out the new clip flags and
// undoes what ApplyClipping did last time, so the callback sees the node shown and the body in its
// real collision group.
void UpdateClipping(GameObject* object)
{
    ObjectClip* clip = object->clip;
    float nearestSq = kNoViewpointDistanceSq;
    ObjectManager* manager = Objects_GetManager();
    if (manager && manager->viewpointCount > 0)
    {
        Vector3d position;
        Object_GetPosition(object, &position, nullptr, nullptr);
        // The nearest viewpoint decides, so an object stays unclipped while at least one of them
        // is close enough.
        for (uint32_t i = 0; i < manager->viewpointCount; ++i)
            nearestSq = std::min(nearestSq, Vec3_DistanceSq(&position, manager->viewpoints[i]));
    }
    auto setFlag = [clip](uint32_t bit, bool on) { clip->flags = on ? clip->flags | bit : clip->flags & ~bit; };
    // Squares are compared to avoid a root. With a limit of 50 units (2500) and the nearest
    // viewpoint 60 away (3600) the flag is set; at 40 away (1600) it is cleared. A limit of 0
    // always clips.
    setFlag(kClipVisual, clip->visualDistanceSq <= nearestSq);
    if (object->body)
        setFlag(kClipPhysical, clip->physicalDistanceSq <= nearestSq);
    setFlag(kClipAnim, clip->animDistanceSq <= nearestSq);
    if (clip->flags & kClipShowNode)
    {
        Node_SetFlags(object->node, kNodeHidden, 0);
        clip->flags &= ~kClipShowNode;
    }
    if (object->body && (clip->flags & kClipRestoreGroup))
    {
        KhRigidBody_SetCollisionGroup(object->body, clip->savedGroup);
        clip->flags &= ~kClipRestoreGroup;
    }
}

// Second half, run after the update callback: hides the node and takes the body out of collisions
// as the flags from UpdateClipping say.
void ApplyClipping(GameObject* object)
{
    ObjectClip* clip = object->clip;
    // A node the callback has hidden itself does not get kClipShowNode, so the next UpdateClipping
    // leaves it hidden.
    if (!(object->node->flags & kNodeHidden))
    {
        clip->flags |= kClipShowNode;
        if (clip->flags & kClipVisual)
            Node_SetFlags(object->node, kNodeHidden, 1);
    }
    if (object->body && (clip->flags & kClipPhysical))
    {
        // Read from the body and not from the object's collisionGroup, so a group set by the
        // callback is kept. UpdateClipping has already put the real group back in this update;
        // without that, kClippedGroup itself would be saved here and the real one lost.
        clip->savedGroup = KhRigidBody_GetCollisionGroup(object->body);
        clip->flags |= kClipRestoreGroup;
        KhRigidBody_SetCollisionGroup(object->body, kClippedGroup);
    }
}

// The factors apply once per update, whatever the frame time: at 0.9, about 35% of the velocity is
// left after ten updates. A factor of 1 skips the body calls altogether.
void Damp(GameObject* object)
{
    Vector3d v;
    if (object->motionDamping < 1.0f)
    {
        KhRigidBody_GetLinearVelocity(object->body, &v);
        Vec3_Scale(&v, &v, object->motionDamping);
        KhRigidBody_SetLinearVelocity(object->body, &v);
    }
    if (object->rotationDamping < 1.0f)
    {
        KhRigidBody_GetAngularVelocity(object->body, &v);
        Vec3_Scale(&v, &v, object->rotationDamping);
        KhRigidBody_SetAngularVelocity(object->body, &v);
    }
}

void DrawShadow(GameObject* object)
{
    Vector3d p;
    Node_GetLocalPosition(object->node, &p);
    const Vector3d& probe = object->shadowProbe;
    // The line test runs only when the node has moved since the last probe; otherwise the stored
    // shadow placement is drawn again. A probe that hits nothing also leaves the last placement in
    // use.
    if (p.x != probe.x || p.y != probe.y || p.z != probe.z)
    {
        object->shadowProbe = p;
        const Vector3d below = {p.x, p.y - kShadowProbeDepth, p.z};
        Vector3d hit, normal;
        if (KhPick_LineTest(World(), &p, &below, &hit, &normal))
        {
            // Lifted a little so that the quad does not lie in the same plane as the ground and
            // flicker against it.
            object->shadowPosition = {hit.x, hit.y + kShadowLift, hit.z};
            object->shadowNormal = normal;
            const Vector3d z = {0.0f, 0.0f, 1.0f};
            Vector3d side;
            // Two cross products lay the z axis flat on the ground: a normal of (0, 1, 0) gives
            // side (1, 0, 0) and forward (0, 0, 1), and on a slope forward tilts with the surface.
            Vec3_Cross(&side, &normal, &z);
            Vec3_Cross(&object->shadowForward, &side, &normal);
        }
    }
    const float colour[4] = {1.0f, 1.0f, 1.0f, kShadowAlpha};
    QuadBatch_AddOriented(nullptr, object->shadowTexture, &object->shadowPosition, &object->shadowNormal,
                          &object->shadowForward, colour, object->shadowSize);
}
} // namespace

GameObject* Object_Create(Pool* pool, const ObjectDef* def)
{
    int taken = 0;
    return Object_CreateRecord(pool, def, &taken);
}

// *taken tells apart the two ways to get none: 0 when there was no pool, no record or no free
// entry, 1 when an object was made but its constructor destroyed it.
GameObject* Object_CreateRecord(Pool* pool, const ObjectDef* def, int* taken)
{
    *taken = 0;
    if (!pool || !def)
        return nullptr;
    // Fields such as clip, sceneNode and the state flags are read or added to without being set
    // first, so the entry has to come zeroed.
    auto* object = static_cast<GameObject*>(Pool_Alloc(pool));
    if (!object)
        return nullptr;
    *taken = 1;
    object->serial = NextSerial();
    object->pool = pool;

    object->node = def->node ? def->node : Node_Create(def->parent);
    // Exactly 0, which is also what a zeroed record holds. A negative mass gives a body flagged
    // kObjectFixed but leaves the node's flags alone.
    if (object->node && def->mass == 0.0f)
    {
        Node_SetFlags(object->node, kNodeStatic, 1);
        Node_SetFlags(object->node, kNodeWorldComputed, 0);
    }

    // One source only, in this order: a ready animation set, scene or mesh, and the model name
    // when the record has none of them.
    if (def->animSet)
        object->animSet = def->animSet;
    else if (def->scene)
        object->scene = def->scene;
    else if (def->mesh)
    {
        object->mesh = def->mesh;
        Node_SetMesh(object->node, def->mesh);
    }
    else
        LoadVisual(object, def);

    object->body = CreateBody(def);

    if (def->shadowName)
    {
        object->shadowTexture = QuadBatch_LoadTexture(def->shadowName, def->shadowMask, 1);
        object->shadowSize[0] = def->shadowSize[0];
        object->shadowSize[1] = def->shadowSize[1];
        object->flags |= kObjectShadow;
    }
    object->collisionGroup = def->collisionGroup;
    if (object->body)
        SetUpBody(object, def);
    // Needs both the node and the body in place, so it follows their creation.
    Object_BindUserData(object);

    object->definitionWord = def->definitionWord;
    object->gameTag = def->gameTag;
    object->typeData = def->typeData;
    std::memcpy(object->name, def->name, sizeof(object->name));
    // The record's name may fill the whole array, so the last byte is forced to end it before the
    // hash is taken.
    object->name[sizeof(object->name) - 1] = '\0';
    object->nameHash = Hash_String(object->name, 0, 1);
    object->motionDamping = DampingFactor(def->motionDamping);
    object->rotationDamping = DampingFactor(def->rotationDamping);
    object->offPickList = def->removeFromPickList;
    // A record that wants the object to own neither must pass some other non-zero bit. With
    // kObjectOwnsVisuals alone, Object_Destroy lets go of the body without destroying it.
    object->ownership = def->ownership ? def->ownership : kObjectOwnsVisuals | kObjectOwnsBody;
    object->callbacks = def->callbacks;
    if (def->receiveMessages)
        object->receiver = Message_CreateReceiver(def->name, object);
    // No reference is added here, unlike in Object_Clone, yet Object_Destroy releases one, so the
    // block must already be counted for this object.
    object->sharedValues = def->sharedValues;
    if (def->clipping)
    {
        // Zeroed, so the first UpdateClipping finds nothing to show or restore. If the allocation
        // fails the object simply lives without clipping.
        object->clip = static_cast<ObjectClip*>(Mem_Calloc(sizeof(ObjectClip), alignof(ObjectClip)));
        if (object->clip)
        {
            object->clip->visualDistanceSq = def->clipDistanceSq[0];
            object->clip->animDistanceSq = def->clipDistanceSq[1];
            object->clip->physicalDistanceSq = def->clipDistanceSq[2];
        }
    }

    // Read before the constructor runs, as the constructor may destroy the object and its pool
    // entry may then be used again under another serial.
    const uint32_t serial = object->serial;
    if (object->callbacks.constructor)
        object->callbacks.constructor(object, object->sharedValues, def->constructorArg);
    if (!Object_IsAlive(object, serial))
        return nullptr;
    // After the constructor, because that may call Object_Sync with kSyncAddToPicks and put the
    // body on the list.
    if (object->offPickList && object->body)
        KhPick_RemoveRigidBody(object->body);
    return object;
}

// Copies an object without its definition record. A given node is moved under parent and becomes
// the clone's own, to be destroyed with it; without one a new node is made. No pool means the
// source's pool.
GameObject* Object_Clone(Node* node, GameObject* source, uintptr_t constructorArg, Node* parent, Pool* pool)
{
    if (!source)
        return nullptr;
    if (!pool)
        pool = source->pool;
    auto* object = static_cast<GameObject*>(Pool_Alloc(pool));
    if (!object)
        return nullptr;
    object->serial = NextSerial();
    object->pool = pool;
    if (node)
    {
        Node_SetParent(node, parent);
        object->node = node;
    }
    else
        object->node = Node_Create(parent);

    CloneVisual(object, source);
    if (source->body && World())
        object->body = KhRigidBody_WrapKitBody(World(), source->body);
    if (source->shadowTexture)
        object->shadowTexture = QuadBatch_CopyTexture(source->shadowTexture);
    object->shadowSize[0] = source->shadowSize[0];
    object->shadowSize[1] = source->shadowSize[1];
    Object_BindUserData(object);

    object->definitionWord = source->definitionWord;
    // SetUpBody is not run for a clone, so its state flags come from here.
    object->flags = source->flags;
    object->gameTag = source->gameTag;
    object->typeData = source->typeData;
    std::memcpy(object->name, source->name, sizeof(object->name));
    object->ownership = source->ownership;
    // These are already factors, not a definition's damping. Passing them through DampingFactor
    // again would turn 0.9 into 0.1.
    object->motionDamping = source->motionDamping;
    object->rotationDamping = source->rotationDamping;
    object->offPickList = source->offPickList;
    object->callbacks = source->callbacks;
    object->collisionGroup = source->collisionGroup;
    object->sharedValues = source->sharedValues;
    object->nameHash = source->nameHash;
    object->receiver = Message_CloneReceiver(source->receiver, object);
    // The flags and the saved group are copied with the distances, so a clone of an object that is
    // clipped right now is shown and given that group at its first update.
    if (source->clip)
    {
        object->clip = static_cast<ObjectClip*>(Mem_Alloc(sizeof(ObjectClip), alignof(ObjectClip)));
        if (object->clip)
            *object->clip = *source->clip;
    }
    // The block itself is shared, not copied: a change made through one object is seen by the
    // others. The added reference is the one Object_Destroy releases.
    if (object->sharedValues)
        NameTable_AddRef(Objects_GetSharedValueTable(), object->sharedValues);

    const uint32_t serial = object->serial;
    if (object->callbacks.constructor)
        object->callbacks.constructor(object, object->sharedValues, constructorArg);
    if (!Object_IsAlive(object, serial))
        return nullptr;
    if (object->offPickList && object->body)
        KhPick_RemoveRigidBody(object->body);
    return object;
}

// Order matters: clip flags are worked out, the callback runs, clipping is applied to what the
// callback left, then come texture time, damping and shadow.
int Object_Update(GameObject* object, const float* frameTime)
{
    ObjectManager* manager = Objects_GetManager();
    // The callback gets the address of this copy. A change it makes reaches the texture time below
    // but not the caller's frame time, which other objects may share.
    float dt = *frameTime;
    if (manager)
        manager->destroyed = 0;
    if (object->clip)
        UpdateClipping(object);
    if (object->callbacks.update)
    {
        const uint32_t serial = object->serial;
        object->callbacks.update(object, &dt, 0);
        // The callback may have destroyed this very object; nothing of it may be touched after
        // that.
        if (!Object_IsAlive(object, serial))
            return 0;
    }
    if (object->clip)
        ApplyClipping(object);
    if (object->mesh)
        Mesh_SetTextureTime(object->mesh, Mesh_GetTextureTime(object->mesh) + dt);
    // Set when the callback destroyed some other object. Damping and shadow are then skipped for
    // this update, though this object lives on.
    if (manager && manager->destroyed)
        return 0;
    if (object->body)
        Damp(object);
    if (object->shadowTexture && (object->flags & kObjectShadow))
        DrawShadow(object);
    return 0;
}

// Tears the object down in a fixed order: the destructor callback while everything is still in
// place, then visuals, body, node and shared values, and the pool entry last.
void Object_Destroy(GameObject* object)
{
    if (!object || !object->serial)
        return;
    // Dead from here on: a destructor that destroys it again does nothing.
    object->serial = 0;
    if (object->callbacks.destructor)
        object->callbacks.destructor(object, nullptr, 0);

    // The node must let go of the mesh before it is destroyed below. A node showing some other
    // mesh keeps it.
    if (object->node && object->node->mesh == object->mesh)
        Node_SetMesh(object->node, nullptr);
    if (object->ownership & kObjectOwnsVisuals)
    {
        Scene_Destroy(&object->scene);
        Node_Destroy(&object->sceneNode);
        Mesh_Destroy(&object->mesh);
        AnimSet_Destroy(&object->animSet);
    }
    // Visuals the object does not own are only forgotten, left to whoever does own them.
    object->scene = nullptr;
    object->sceneNode = nullptr;
    object->mesh = nullptr;
    object->animSet = nullptr;
    if (object->body)
    {
        // Events already collected may still name the kit body.
        KhRigidBody_SetUserData(object->body, nullptr);
        if (object->ownership & kObjectOwnsBody)
        {
            KhWorld* world = World();
            // Off the pick list and out of the world before the body is destroyed, so neither is
            // left holding it. With no world there are no body pools to give it back to, and only
            // the pointer is dropped.
            KhPick_RemoveRigidBody(object->body);
            if (world)
            {
                KhWorld_RemoveRigidBody(world, object->body);
                KhRigidBody_Destroy(world, object->body);
            }
        }
        object->body = nullptr;
    }
    // Cleared only while it still names this object, as the node may have been bound to another
    // one since.
    if (object->node && object->node->userData == object)
        Node_SetUserData(object->node, nullptr);
    // The ownership flags do not cover the node: it is destroyed even when the record or the
    // caller of Object_Clone supplied it.
    Node_Destroy(&object->node);
    QuadBatch_ReleaseTexture(&object->shadowTexture);
    Message_DestroyReceiver(&object->receiver);

    if (object->sharedValues)
    {
        Pool* table = Objects_GetSharedValueTable();
        // Other objects may still use the block, so it is freed only when the table reports that
        // it is no longer referenced. The callback runs before that, while the values can still be
        // read.
        if (table && NameTable_Release(table, object->sharedValues))
        {
            if (object->callbacks.removeSharedValues)
                object->callbacks.removeSharedValues(object->sharedValues);
            Mem_Free(object->sharedValues);
        }
        object->sharedValues = nullptr;
    }
    // Otherwise later objects of the same definition would be cloned from a freed entry.
    ObjectDefs_ForgetPrototype(object);
    Mem_Free(object->clip);
    object->clip = nullptr;
    Pool_Free(object->pool, object);
    MarkDestroyed();
}

// Callers keep the serial beside the pointer. The pointer alone is not enough, because a pool
// entry used again has the same address but a new serial.
int Object_IsAlive(const GameObject* object, uint32_t serial)
{
    return object && serial != 0 && object->serial == serial;
}

void Object_Sync(GameObject* object, uint32_t bits)
{
    KhRigidBody* body = object->body;
    // Only a body with mass is linked to its node; a fixed one is not moved by the world, so its
    // node has nothing to follow.
    if (body && (bits & kSyncNodeLink) && KhRigidBody_GetMass(body) > 0.0f)
        KhRigidBody_SetNode(body, object->node);
    if (body && (bits & kSyncAddToWorld) && World())
    {
        Vector3d position, forward, up;
        // The body enters the world where the node stands, so the node has to be placed first. The
        // placement is read before kSyncReparent gives the node another parent.
        Node_GetWorldPosition(object->node, &position);
        Node_GetWorldOrientation(object->node, &forward, &up);
        KhWorld_AddRigidBody(World(), body, &position, &forward, &up);
    }
    if (body && (bits & kSyncAddToPicks))
        KhPick_AddRigidBody(body);
    if (bits & kSyncReparent)
        Node_SetParent(object->node, Objects_GetRootNode());
}

// Moves body and node together so that they agree at once. No position leaves the place as it is,
// and the orientation changes only when both up and forward are given.
void Object_SetPosition(GameObject* object, const Vector3d* position, const Vector3d* up, const Vector3d* forward)
{
    if (position)
    {
        if (object->body)
            KhRigidBody_SetPosition(object->body, position);
        if (object->node)
            Node_SetWorldPosition(object->node, position);
    }
    if (up && forward)
    {
        if (object->body)
            KhRigidBody_SetOrientation(object->body, up, forward);
        if (object->node)
            Node_SetWorldOrientation(object->node, forward, up);
    }
}

// The body's placement counts when there is one, and the node is then not asked. Without body and
// node the outputs stay untouched, so callers should not count on them being filled.
void Object_GetPosition(GameObject* object, Vector3d* position, Vector3d* up, Vector3d* forward)
{
    if (object->body)
    {
        if (position)
            KhRigidBody_GetPosition(object->body, position);
        if (up && forward)
            KhRigidBody_GetTransform(object->body, forward, up);
        return;
    }
    if (!object->node)
        return;
    if (position)
        Node_GetWorldPosition(object->node, position);
    if (up && forward)
        Node_GetWorldOrientation(object->node, forward, up);
}

// Unlike Object_AdvanceAnim this ignores the clip flags, so it also moves an animation frozen by
// distance.
void Object_SetAnimTime(GameObject* object, float time)
{
    if (object->scene)
        Scene_SetTime(object->scene, time);
    else if (object->animSet)
        AnimSet_SetTime(object->animSet, time);
}

int Object_AdvanceAnim(GameObject* object, float dt)
{
    // UpdateClipping runs before the update callback, so an advance made from that callback goes
    // by this update's distance.
    if (Object_GetClipFlags(object) & kClipAnim)
        return 0;
    if (object->scene)
    {
        const float t = Scene_GetTime(object->scene) + dt;
        // The time is not wrapped or held at the end: at 1.95 of a length of 2.0, a step of 0.1
        // sets 2.05 and returns 1. Starting over is up to the caller.
        const int ended = t >= Scene_GetLength(object->scene);
        Scene_SetTime(object->scene, t);
        return ended;
    }
    // AnimSet_Advance answers 0 at the end, hence the negation.
    if (object->animSet)
        return !AnimSet_Advance(object->animSet, dt, kAnimEndOwn);
    return 0;
}

// Gives node and body their way back to the object. It must be called again if either is replaced
// later.
void Object_BindUserData(GameObject* object)
{
    if (object->node)
        Node_SetUserData(object->node, object);
    if (object->body)
        KhRigidBody_SetUserData(object->body, object);
}

// Only the pointer is kept. Object_Destroy does not free the data, but the destructor callback can
// still reach it.
void* Object_SetTypeData(GameObject* object, void* data)
{
    object->typeData = data;
    return data;
}

void* Object_GetTypeData(const GameObject* object)
{
    return object->typeData;
}

// Changes the flag word alone: setting kObjectPinned here does not pin the body. kObjectShadow
// does take effect, as Object_Update reads it before drawing the shadow.
GameObject* Object_SetFlags(GameObject* object, uint32_t bits, int on)
{
    if (object)
        object->flags = on ? object->flags | bits : object->flags & ~bits;
    return object;
}

uint32_t Object_GetFlags(const GameObject* object)
{
    return object ? object->flags : 0;
}

ObjectSharedValues* Object_GetSharedValues(const GameObject* object)
{
    return object->sharedValues;
}

MessageReceiver* Object_GetMessageReceiver(const GameObject* object)
{
    return object->receiver;
}

// An object without clipping gives 0, which reads as near enough for everything, so its animation
// is never frozen.
uint32_t Object_GetClipFlags(const GameObject* object)
{
    return object->clip ? object->clip->flags : 0;
}
