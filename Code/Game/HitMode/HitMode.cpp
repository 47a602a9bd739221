// Hit-mode objects: the module record, the settings file, construction, the
// mode (restart, knock, show or hide), hits, broadcasts and messages.
#include "Game/HitMode/HitModeInternal.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Data/Config.h"
#include "Game/Vehicle/Vehicle.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace
{
// The collision group of a hidden object's body; showing the object puts its own group back.
constexpr uint32_t kHiddenGroup = 0x80000000u;
// Covers bits 0 to 8 and 10 to 12, so bit 9 and those from 13 up survive a hide.
constexpr uint32_t kHideClears = 0x1DFF;
constexpr uint32_t kOwnNameCut = 3; // the parent node's numbering, "_NN"

HitModeModule* g_module = nullptr;

// Empty text gives 0, which the links and hashes here use for "none".
uint32_t HashOf(const char* text)
{
    return text[0] ? Hash_String(text, 1, 1) : 0;
}

// StringVal1 and, for a parent node named "_..." longer than three
// characters, that name without its last three.
uint32_t OwnNameHash(const char* own, const Node* parent)
{
    // For example "Gate" under a parent "_Door_07" hashes "Gate_Door", so numbered copies of a
    // node share one name. A parent name of three characters or fewer adds nothing.
    std::string name = own;
    char parentName[kObjectNameSize] = {};
    if (parent && Node_GetName(parent, parentName, sizeof parentName))
    {
        const size_t length = std::strlen(parentName);
        if (length > kOwnNameCut && parentName[0] == '_')
            name.append(parentName, length - kOwnNameCut);
    }
    return name.empty() ? 0 : Hash_String(name.c_str(), 1, 1);
}

uint32_t OptionFlags(const ObjectSharedValues& values)
{
    // Each pair is a shared bool's index and the option bit it sets. Bools 22 to 25 must stay on
    // consecutive bits, because the broadcast tests kHitModeLinkRestarts << i for link i.
    static const uint32_t kBools[][2] = {
        {1, kHitModeBroadcastOnHit}, {2, kHitModeBroadcastAtEnd}, {3, kHitModeRestartAtClip1},
        {4, kHitModeKnockPlaysLast}, {5, 0x10},                   {6, 0x20},
        {7, kHitModeBroadcastHide},  {8, 0x80},                   {9, 0x100},
        {10, kHitModeHitKnocks},     {11, kHitModeHitSteps},      {12, kHitModeDistanceClip},
        {13, 0x10000},               {22, kHitModeLinkRestarts},  {23, kHitModeLinkRestarts << 1},
        {24, kHitModeLinkRestarts << 2}, {25, kHitModeLinkRestarts << 3},
    };
    uint32_t options = 0;
    for (const auto& entry : kBools)
        if (SharedValues_GetBool(&values, entry[0]))
            options |= entry[1];
    return options;
}

// A missing key or a value that is not finite leaves the default in *out. With squared set, 10 is
// stored as 100, ready to compare with a squared distance.
void ReadDistance(ConfigEntry* config, const char* key, float* out, bool squared)
{
    float value = 0.0f;
    if (Config_GetFloat(config, key, &value) && std::isfinite(value))
        *out = squared ? value * value : value;
}

void FillRecord(HitModeObjectData* d, const ObjectSharedValues& values, const Node* parent)
{
    // The sense is inverted: a set bool 0 makes the object start inactive.
    d->initialFlags = SharedValues_GetBool(&values, 0) ? 0u : static_cast<uint32_t>(kHitModeActive);
    // Two copies are kept because showing the object again restores the working values from the
    // initial ones.
    for (uint32_t i = 0; i < kHitModeHitValues; ++i)
        d->hitValues[i] = d->initialHitValues[i] = values.floats[i + 1];
    d->stringHash8 = HashOf(values.strings[8]);
    d->stringHash9 = HashOf(values.strings[9]);
    d->groupHash = HashOf(values.strings[0]);
    d->nameHash = OwnNameHash(values.strings[1], parent);
    for (uint32_t i = 0; i < kSharedValueCount; ++i)
    {
        // The value picks the bit: 3 sets 0x4, and values outside 1 to 32 are ignored. If no bit
        // gets set the mask stays 0, which Hit takes as accepting every mask.
        const int32_t n = values.signeds[i];
        if (n > 0 && n <= 32)
            d->hitMask |= 1u << (n - 1);
        // Here the index picks the bit, whatever the nonzero value is: entry 2 sets 0x4. The shift
        // needs kSharedValueCount to be at most 32.
        if (values.unsigneds[i] != 0)
            d->clipMask |= 1u << i;
    }
    for (uint32_t i = 0; i < kHitModeLinks; ++i)
        d->links[i] = HashOf(values.strings[i + 2]);
    d->minimumImpactSpeed = values.floats[0];
    d->options = OptionFlags(values);
    d->routeStartTime = values.floats[6];
    // A radius of 3 is stored as 9; zero or a negative radius falls back to 1.
    d->touchRadiusSq = values.floats[7] > 0.0f ? values.floats[7] * values.floats[7] : 1.0f;
    d->returnTime = std::fabs(values.floats[8]);
    const Vector3d& box = values.vectors[0];
    // One zero side is enough to leave the object without a box. The box is owned by the record
    // and freed by the destructor.
    if (box.x != 0.0f && box.y != 0.0f && box.z != 0.0f)
    {
        d->touchBox = static_cast<Vector3d*>(Mem_Alloc(sizeof(Vector3d), alignof(Vector3d)));
        if (d->touchBox)
            *d->touchBox = {std::fabs(box.x), std::fabs(box.y), std::fabs(box.z)};
    }
    if (values.strings[7][0])
        d->messageFn = NamedCallbacks_Find<HitModeMessageFn>(values.strings[7]);
}

// Loads the route scene under the object's own node, which must be placed first, and moves the
// object to the pose of the "Route" node. If the scene or that node is missing, the object stays
// where it is.
void LoadRoute(GameObject* object, HitModeObjectData* d, const char* name)
{
    if (!name[0])
        return;
    d->route = Scene_Load(name, d->ownNode, 0);
    if (!d->route)
        return;
    d->routeNode = Scene_FindNodeByHash(d->route, Hash_String("Route", 0, 1));
    if (!d->routeNode)
        return;
    // The time has to be set and the world transform synced before the pose is read, or it would
    // not be the one at the start time.
    Scene_SetTime(d->route, d->routeStartTime);
    Vector3d position, forward, up;
    Node_SyncWorld(d->routeNode);
    Node_GetWorldPosition(d->routeNode, &position);
    Node_GetWorldOrientation(d->routeNode, &forward, &up);
    Object_SetPosition(object, &position, &up, &forward);
}
} // namespace

HitModeModule* HitMode_Module()
{
    return g_module;
}

// Gives none for null, for objects of another kind, and for a hit-mode object whose constructor
// stopped before making its record, so callers have to test the result.
HitModeObjectData* HitMode_Data(const GameObject* object)
{
    if (!HavokUtils_HitModeObject_IsHitModeObject(object))
        return nullptr;
    return static_cast<HitModeObjectData*>(Object_GetTypeData(object));
}

void HitMode_PlayClip(GameObject* object, uint32_t clip)
{
    if (!object->animSet)
        return;
    AnimSet_PlayClip(object->animSet, clip);
    AnimSet_SetTime(object->animSet, 0.0f);
}

void HavokUtils_HitModeObject_RegisterCallbacks()
{
    if (g_module)
        return;
    void* memory = Mem_Calloc(sizeof(HitModeModule), alignof(HitModeModule));
    if (!memory)
        return;
    // The record has members that need real construction, so zeroed memory is not enough. For the
    // same reason the free calls the destructor by hand before releasing the memory.
    g_module = new (memory) HitModeModule();
    // Three of these are squares, of 10, 20 and 50, while the vertical limit is a plain distance;
    // the config reader squares the same three.
    g_module->unclippedSq = 100.0f;
    g_module->clippedSq = 400.0f;
    g_module->verticalClip = 17.0f;
    g_module->visualSq = 2500.0f;
    NamedCallbacks_Register("HavokUtils_HitModeObject_Constructor", &HavokUtils_HitModeObject_Constructor);
    NamedCallbacks_Register("HavokUtils_HitModeObject_Destructor", &HavokUtils_HitModeObject_Destructor);
    NamedCallbacks_Register("HavokUtils_HitModeObject_Update", &HavokUtils_HitModeObject_Update);
}

// Runs after the registration, which creates the module and sets the defaults. Without the file
// those defaults stay.
void HavokUtils_HitModeObject_ReadConfig()
{
    if (!g_module)
        return;
    ConfigEntry* config = Config_Load("Configs\\HitModeObject.cfg");
    if (!config)
        return;
    Config_SetSection(config, "HitModeObject");
    ReadDistance(config, "objectUnclippedDist", &g_module->unclippedSq, true);
    ReadDistance(config, "objectClippedDist", &g_module->clippedSq, true);
    ReadDistance(config, "objectVerticalClippedDist", &g_module->verticalClip, false);
    ReadDistance(config, "visualClipDist", &g_module->visualSq, true);
    Config_Release(config);
}

// Empties the queues and the cycle state but keeps the viewer, the distances and the object count.
void HavokUtils_HitModeObject_Clear()
{
    if (!g_module)
        return;
    g_module->touchers.clear();
    g_module->messages.clear();
    g_module->collectingFlags = g_module->cycleFlags = g_module->updateCounter = 0;
}

void HavokUtils_HitModeObject_Free()
{
    if (!g_module)
        return;
    g_module->~HitModeModule();
    Mem_Free(g_module);
    g_module = nullptr;
}

// The order matters: the type data is set before Hide and ApplyMode, which find the record through
// it, and the rest pose is taken before the route can move the object. The object is counted only
// once everything is done.
void HavokUtils_HitModeObject_Constructor(GameObject* object, void* sharedValues, uintptr_t)
{
    ObjectDefs_PlaceAtCurrentNode(object);
    if (!g_module)
        return;
    auto* d = static_cast<HitModeObjectData*>(Mem_Calloc(sizeof(HitModeObjectData), alignof(HitModeObjectData)));
    if (!d)
        return;
    // Stands in for missing shared values: all zero, so the object starts active, with no links
    // and no hit mask.
    static const ObjectSharedValues kNone{};
    const auto* values = sharedValues ? static_cast<const ObjectSharedValues*>(sharedValues) : &kNone;
    const Node* scene = ObjectDefs_GetCurrentNode();
    FillRecord(d, *values, scene ? Node_GetParent(scene) : nullptr);
    Object_SetTypeData(object, d);
    if (object->animSet)
    {
        AnimSet_SetUserData(object->animSet, reinterpret_cast<uintptr_t>(d));
        HitMode_PlayClip(object, 0);
    }
    Object_GetPosition(object, &d->restPosition, &d->restUp, &d->restForward);
    d->ownNode = Node_Create(Objects_GetRootNode());
    if (d->ownNode)
    {
        Node_SetWorldPosition(d->ownNode, &d->restPosition);
        Node_SetWorldOrientation(d->ownNode, &d->restForward, &d->restUp);
    }
    LoadRoute(object, d, values->strings[6]);
    // Hide touches the node and body only of an object marked as shown, so the mark is set first
    // to make it do its full work.
    d->flags = kHitModeShown;
    HavokUtils_HitModeObject_Hide(object);
    // Added after Hide, whose clearing of flags could otherwise drop them; ApplyMode then shows
    // the object if it is active.
    d->flags |= d->initialFlags;
    HavokUtils_HitModeObject_ApplyMode(object, 0);
    ++g_module->objectCount;
}

// An object without a record was never counted, so leaving early keeps the count right.
void HavokUtils_HitModeObject_Destructor(GameObject* object, void*, uintptr_t)
{
    HitModeObjectData* d = HitMode_Data(object);
    if (!d)
        return;
    Mem_Free(d->touchBox);
    Scene_Destroy(&d->route);
    Node_Destroy(&d->ownNode);
    // Cleared only while it still points at this record, so user data set by someone else
    // survives.
    if (object->animSet && AnimSet_GetUserData(object->animSet) == reinterpret_cast<uintptr_t>(d))
        AnimSet_SetUserData(object->animSet, 0);
    Mem_Free(d);
    Object_SetTypeData(object, nullptr);
    if (g_module && g_module->objectCount > 0)
        --g_module->objectCount;
}

uint32_t HavokUtils_HitModeObject_IsHitModeObject(const GameObject* object)
{
    return object && object->callbacks.constructor == HavokUtils_HitModeObject_Constructor;
}

// Acts only on the change from hidden to shown, so ApplyMode can call it every time without
// resetting the pose or hit values of an object already in view. The body of a fixed object is
// left alone.
void HavokUtils_HitModeObject_Show(GameObject* object)
{
    HitModeObjectData* d = HitMode_Data(object);
    if (!d || (d->flags & kHitModeShown))
        return;
    if (object->node)
        Node_SetFlags(object->node, kNodeHidden, 0);
    if (object->body && !(Object_GetFlags(object) & kObjectFixed))
    {
        KhRigidBody_SetActive(object->body, 1);
        KhRigidBody_SetCollisionGroup(object->body, object->collisionGroup);
    }
    Object_SetPosition(object, &d->restPosition, &d->restUp, &d->restForward);
    std::copy(d->initialHitValues, d->initialHitValues + kHitModeHitValues, d->hitValues);
    d->flags |= kHitModeShown;
}

void HavokUtils_HitModeObject_Hide(GameObject* object)
{
    HitModeObjectData* d = HitMode_Data(object);
    if (!d)
        return;
    if (d->flags & kHitModeShown)
    {
        if (object->node)
            Node_SetFlags(object->node, kNodeHidden, 1);
        if (object->body && !(Object_GetFlags(object) & kObjectFixed))
        {
            KhRigidBody_SetCollisionGroup(object->body, kHiddenGroup);
            KhRigidBody_SetActive(object->body, 0);
        }
        d->flags &= ~kHitModeShown;
    }
    // Done even when the object was already hidden, so mode bits set in the meantime are dropped
    // too.
    d->flags &= ~kHideClears;
}

// Compares the flags with those left by the previous call, so restart and knock act only when
// their bit first appears. An active, unclipped object ends up shown, any other hidden.
void HavokUtils_HitModeObject_ApplyMode(GameObject* object, uint32_t)
{
    HitModeObjectData* d = HitMode_Data(object);
    if (!d)
        return;
    const uint32_t before = d->previousFlags;
    if ((d->flags & kHitModeActive) && !(d->flags & kHitModeClipped))
    {
        if ((d->flags & kHitModeRestart) && !(before & kHitModeRestart) && !(before & kHitModeRestartApplied) &&
            object->animSet)
        {
            HitMode_PlayClip(object, 0);
            // With this option the restart bit stays set and clip 1 is noted as the next one.
            // Otherwise the bit is dropped at once, so a later restart counts as new.
            if (d->options & kHitModeRestartAtClip1)
            {
                d->nextClip = 1;
                d->flags |= kHitModeNextClipAtEnd;
            }
            else
                d->flags &= ~kHitModeRestart;
            // Lets a hit step the object's clip again.
            d->flags &= ~kHitModeStepped;
        }
        if ((d->flags & kHitModeKnocked) && !(before & kHitModeKnocked))
        {
            const uint32_t clips = object->animSet ? AnimSet_GetClipCount(object->animSet) : 0;
            if ((d->options & kHitModeKnockPlaysLast) && clips > 0)
            {
                // With four clips this plays clip 3. The object stays active meanwhile, with the
                // reset flagged for the clip's end.
                HitMode_PlayClip(object, clips - 1);
                d->flags |= kHitModeResetAtEnd;
            }
            else
                d->flags &= ~kHitModeActive;
        }
        // Also reached when the knock has just dropped the active bit; it is the next call that
        // hides the object.
        HavokUtils_HitModeObject_Show(object);
    }
    else
        HavokUtils_HitModeObject_Hide(object);
    // Stored last, so that changes made above count as already seen.
    d->previousFlags = d->flags;
}

uint32_t HavokUtils_HitModeObject_Hit(GameObject* object, float impactSpeed, uint32_t number, uint32_t mask)
{
    HitModeObjectData* d = HitMode_Data(object);
    // An empty hit mask accepts every hit, and an object already restarting or knocked takes none.
    // The negated comparison also refuses a speed that is not a number.
    if (!d || (d->flags & kHitModeClipped) || (d->hitMask && !(d->hitMask & mask)) ||
        !(d->flags & kHitModeActive) || (d->flags & (kHitModeRestart | kHitModeKnocked)) ||
        !(impactSpeed >= d->minimumImpactSpeed))
        return 0;
    if (d->options & kHitModeHitKnocks)
    {
        d->flags |= kHitModeKnocked;
        // Called twice on purpose: the first call handles the new knock, and the second hides the
        // object if that knock made it inactive. When the last clip plays instead, the second call
        // changes nothing visible.
        HavokUtils_HitModeObject_ApplyMode(object, number);
        HavokUtils_HitModeObject_ApplyMode(object, number);
    }
    else if ((d->options & kHitModeHitSteps) && !(d->flags & kHitModeStepped))
    {
        if (object->animSet)
        {
            // A negative current clip counts as 0, so the step goes to clip 1. On the last clip
            // nothing is played, yet the object is still marked as stepped.
            const uint32_t next = static_cast<uint32_t>(std::max(object->animSet->currentClip, 0)) + 1;
            if (next < AnimSet_GetClipCount(object->animSet))
                HitMode_PlayClip(object, next);
        }
        d->flags |= kHitModeStepped;
    }
    if (d->options & kHitModeBroadcastOnHit)
    {
        if (d->options & kHitModeBroadcastAtEnd)
        {
            d->flags |= kHitModeBroadcastPending;
            // Only the low eight bits are kept, so the number should not exceed 255.
            d->deferredArgument = static_cast<uint8_t>(number);
        }
        else
            HavokUtils_HitModeObject_Broadcast(object, number);
    }
    return 1;
}

// The message is optional, and is left untouched when the hit is not taken.
uint32_t HavokUtils_HitModeObject_VehicleHit(GameObject* object, float impactSpeed, uint32_t number, uint32_t mask,
                                             VehicleHitMessage* message)
{
    if (!HavokUtils_HitModeObject_Hit(object, impactSpeed, number, mask))
        return 0;
    if (message)
    {
        message->groupHash = HavokUtils_HitModeObject_GetGroupHash(object);
        message->nameHash = HavokUtils_HitModeObject_GetNameHash(object);
        message->values[0] = HavokUtils_HitModeObject_GetHitValue(object, 0);
        message->values[1] = HavokUtils_HitModeObject_GetHitValue(object, 1);
    }
    return 1;
}

uint32_t HavokUtils_HitModeObject_GetGroupHash(const GameObject* object)
{
    const HitModeObjectData* d = HitMode_Data(object);
    return d ? d->groupHash : 0;
}

uint32_t HavokUtils_HitModeObject_GetNameHash(const GameObject* object)
{
    const HitModeObjectData* d = HitMode_Data(object);
    return d ? d->nameHash : 0;
}

float HavokUtils_HitModeObject_GetHitValue(const GameObject* object, uint32_t index)
{
    const HitModeObjectData* d = HitMode_Data(object);
    return d && index < kHitModeHitValues ? d->hitValues[index] : 0.0f;
}

uint32_t HavokUtils_HitModeObject_GetFlags(const GameObject* object)
{
    const HitModeObjectData* d = HitMode_Data(object);
    return d ? d->flags : 0;
}

// An object touched repeatedly is listed once, at the place of its first touch.
void HavokUtils_HitModeObject_AddToucher(GameObject* object)
{
    if (!g_module || !object)
        return;
    auto& touchers = g_module->touchers;
    if (std::find(touchers.begin(), touchers.end(), object) == touchers.end())
        touchers.push_back(object);
}

uint32_t HavokUtils_HitModeObject_GetToucherCount()
{
    return g_module ? static_cast<uint32_t>(g_module->touchers.size()) : 0;
}

// Bits add up over several calls until they are cleared elsewhere, as Clear does.
void HavokUtils_HitModeObject_SetCycleFlags(uint32_t bits)
{
    if (g_module)
        g_module->collectingFlags |= bits;
}

void HavokUtils_HitModeObject_PostMessage(uint32_t nameHash, uint32_t bits, uint32_t set, uint32_t argument)
{
    if (!g_module)
        return;
    // An identical message still waiting is not queued twice. The object count stored with it is
    // not compared.
    for (const HitModeMessage& queued : g_module->messages)
        if (queued.nameHash == nameHash && queued.bits == bits && queued.set == set && queued.argument == argument)
            return;
    g_module->messages.push_back({nameHash, g_module->objectCount, bits, set, argument});
}

uint32_t HavokUtils_HitModeObject_GetMessageCount()
{
    return g_module ? static_cast<uint32_t>(g_module->messages.size()) : 0;
}

// Posts to each link by name hash and changes no object itself. Link 2, for example, is restarted
// if shared bool 24 was set, and knocked otherwise.
void HavokUtils_HitModeObject_Broadcast(GameObject* object, uint32_t argument)
{
    const HitModeObjectData* d = HitMode_Data(object);
    if (!d)
        return;
    const bool hideShow = (d->options & kHitModeBroadcastHide) != 0;
    for (uint32_t i = 0; i < kHitModeLinks; ++i)
    {
        if (!d->links[i])
            continue;
        if (!(d->options & (kHitModeLinkRestarts << i)))
            HavokUtils_HitModeObject_PostMessage(d->links[i], hideShow ? kHitModeKnocked | kHitModeHidden : kHitModeKnocked,
                                                 1, argument);
        else
        {
            HavokUtils_HitModeObject_PostMessage(d->links[i], kHitModeRestart, 1, argument);
            // Needs a message of its own, because one message either sets or clears its bits: the
            // restart is set while the hidden bit is cleared.
            if (hideShow)
                HavokUtils_HitModeObject_PostMessage(d->links[i], kHitModeHidden, 0, argument);
        }
    }
}

// Only the pointer is kept, so the node must outlive its use here or be replaced first.
void HavokUtils_HitModeObject_SetViewer(Node* node)
{
    if (g_module)
        g_module->viewer = node;
}
