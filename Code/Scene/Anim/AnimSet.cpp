// Animation sets: reading, sharing and instances, clip switching, cross-fades
// and timed events.
#include "Scene/Anim/AnimSet.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Maths.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/FileSys.h"
#include "Scene/Anim/AnimTrigger.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <strings.h>

namespace
{
// Tolerance for calling an event as long as its clip, since times read from a file need not match
// the scene's length exactly.
constexpr float kSpanEpsilon = 0.00001f;
constexpr uint32_t kMaxName = 1024;
constexpr uint32_t kMaxTriggers = 4096;
// Marks the one instance among those sharing a loaded set that stands in the name table and must
// release or hand over the entry when destroyed.
constexpr uint32_t kHoldsEntry = 1;

// Also serves as the sign that the module is initialised: loading and shutdown do nothing while it
// is null.
Pool* g_pool = nullptr;
NameTable* g_names = nullptr;
uint32_t g_blending = 0;

// Returns an offset instead of a pointer because growing the block may move it. Adding "walk" to
// an empty block gives 0 and leaves 5 bytes used; "run" then gives 5 and leaves 9.
uint32_t AddName(char** block, uint32_t* used, const char* name)
{
    const uint32_t length = static_cast<uint32_t>(std::strlen(name)) + 1;
    const uint32_t offset = *used;
    *block = static_cast<char*>(Mem_Realloc(*block, 4, offset + length));
    std::memcpy(*block + offset, name, length);
    *used = offset + length;
    return offset;
}

const char* ClipName(const AnimSet* set, const AnimClip* clip)
{
    return set->clipNames + clip->name;
}

// Events covering the whole clip start when the clip is entered and are left out of FireCrossed,
// so that looping does not restart them on each round.
bool SpansClip(const AnimEvent& event, float length)
{
    return event.start <= kSpanEpsilon && event.end >= length - kSpanEpsilon;
}

AnimClip* Current(const AnimSet* set)
{
    return set->currentClip >= 0 ? &set->clips[set->currentClip] : nullptr;
}

// A counted text of at most kMaxName characters, zero-terminated.
bool ReadText(RwStream* stream, char* out)
{
    uint32_t n;
    // The longest accepted length is 1023. The buffer passed in must hold kMaxName + 4 bytes,
    // because all of them are cleared before reading, which also supplies the terminating zero.
    if (!Stream_ReadU32(stream, &n) || n >= kMaxName)
        return false;
    std::memset(out, 0, kMaxName + 4);
    return Stream_ReadString(stream, out, n) != 0;
}

// The stream's word is the float's bit pattern, so it is copied as it is rather than converted. On
// failure the output is left untouched.
bool ReadFloat(RwStream* stream, float* out)
{
    uint32_t bits;
    if (!Stream_ReadU32(stream, &bits))
        return false;
    std::memcpy(out, &bits, 4);
    return true;
}

struct BlendPass
{
    Node* target;
    float weight;
};

// Runs for each node of the outgoing clip and looks for its counterpart by name hash in the
// incoming one. Nodes without a name or a counterpart are skipped and keep the incoming clip's
// pose.
void BlendNode(Node* source, void* data)
{
    const auto* pass = static_cast<const BlendPass*>(data);
    if (source->nameHash == 0 || source->nameOffset == kNodeNoName)
        return;
    Node* node = Node_FindByHash(pass->target, source->nameHash);
    if (!node)
        return;
    Matrix m;
    const float* a = &source->local.right.x;
    const float* b = &node->local.right.x;
    float* out = &m.right.x;
    // Blends the matrix element by element, treating it as 16 consecutive floats from right.x on.
    // The result overwrites the incoming node's local matrix, so the pose must be set anew before
    // each blend.
    for (int i = 0; i < 16; ++i)
        out[i] = Math_Lerp(a[i], b[i], pass->weight);
    Node_SetLocalMatrix(node, &m);
}

// Instances of a set form a doubly linked list and share the name blocks and the trigger array,
// while clips and events belong to each instance. The shared blocks are therefore freed only by
// the last instance left.
void DestroyRecord(AnimSet* set)
{
    AnimTrigger_DestroyForSet(set);
    AnimSet* previous = set->previousInstance;
    AnimSet* next = set->nextInstance;
    if (!previous && !next)
    {
        Mem_Free(set->clipNames);
        Mem_Free(set->triggerNames);
        Mem_Free(set->triggers);
        if (set->flags & kHoldsEntry)
            NameTable_Release(g_names, set);
    }
    else
    {
        if (previous)
            previous->nextInstance = next;
        if (next)
            next->previousInstance = previous;
        if (set->flags & kHoldsEntry)
        {
            // The name table must not point at a freed record, so a neighbour takes over the entry
            // and the duty to release it. Later loads of the same name then clone that neighbour.
            AnimSet* heir = next ? next : previous;
            NameTable_Replace(g_names, set, heir);
            heir->flags |= kHoldsEntry;
        }
    }
    Mem_Free(set->events);
    for (uint32_t c = 0; c < set->clipCount; ++c)
    {
        Scene_Destroy(&set->clips[c].scene);
        // The root of the playing clip hangs under the caller's node, so it is detached before
        // being destroyed.
        Node_SetParent(set->clips[c].root, nullptr);
        Node_Destroy(&set->clips[c].root);
    }
    Mem_Free(set->clips);
    Pool_Free(g_pool, set);
}

int DestroyEach(void* entry, void*)
{
    DestroyRecord(static_cast<AnimSet*>(entry));
    return 0;
}

// The array may move as it grows, so pointers into events do not survive this call.
void AddEvent(AnimSet* set, const AnimEvent& event)
{
    set->events = static_cast<AnimEvent*>(Mem_Realloc(set->events, 8, (set->eventCount + 1) * sizeof(AnimEvent)));
    set->events[set->eventCount++] = event;
}

// Calls the events of the current clip whose start or end lies in (from, to],
// timed from the clock's time at the crossing's end.
void FireCrossed(AnimSet* set, float length, float from, float to, float clock)
{
    for (uint32_t e = 0; e < set->eventCount; ++e)
    {
        const AnimEvent& event = set->events[e];
        const AnimSetTrigger& trigger = set->triggers[event.trigger];
        // Skips events of other clips, triggers nobody resolved, and events spanning the clip,
        // which AnimSet_FireEvents handles.
        if (event.clip != static_cast<uint32_t>(set->currentClip) || !trigger.callback || SpansClip(event, length))
            continue;
        const char* name = set->triggerNames + trigger.name;
        // The interval is open at from and closed at to, so consecutive steps report a boundary
        // once. Going from 0.4 to 0.6, a start at 0.5 is called with 0.1, the time since it was
        // due. An event that starts and ends within one step gets only the start call, which
        // carries its duration.
        if (from < event.start && event.start <= to)
            trigger.callback(set, name, event.node, kAnimStart, clock - event.start, event.end - event.start,
                             trigger.data);
        else if (from < event.end && event.end <= to)
            trigger.callback(set, name, event.node, kAnimStop, clock - event.end, 0.0f, trigger.data);
    }
}
} // namespace

// A repeated call keeps the existing pool and name table and merely switches blending on again.
void AnimSet_Init()
{
    if (!g_pool)
        g_pool = Pool_Create(sizeof(AnimSet), 8);
    if (!g_names)
        g_names = NameTable_Create();
    g_blending = 1;
}

void AnimSet_Shutdown()
{
    if (!g_pool)
        return;
    // The sets go first, because destroying them still uses the name table and returns records to
    // the pool.
    AnimSet_DestroyAll();
    Pool_Release(&g_pool);
    NameTable_Destroy(g_names);
    g_names = nullptr;
    g_blending = 0;
}

void AnimSet_DestroyAll()
{
    if (!g_pool)
        return;
    Pool_ForEach(g_pool, DestroyEach, nullptr);
    Pool_FreeAll(g_pool, 0);
}

// Shares data between loads of the same name and suffix: the first reads the file, later ones
// clone the set found. The resolver is used only for the read, since clones share the triggers
// already resolved.
AnimSet* AnimSet_Load(const char* name, const char* suffix, Node* parent, AnimResolverFn resolver)
{
    if (!g_pool || !name || !suffix)
        return nullptr;
    // The suffix hash is part of the lookup, so one name with two suffixes gives two separate
    // sets.
    const uint32_t key = Hash_String(suffix, 1, 1);
    if (auto* found = static_cast<AnimSet*>(NameTable_Find(g_names, name, &key)))
    {
        // The entry is released at once on a hit: only the set flagged kHoldsEntry releases it at
        // destruction, and the clone has that flag cleared.
        NameTable_Release(g_names, found);
        return AnimSet_Clone(found, parent);
    }
    char full[kMaxName * 2], path[kMaxName];
    std::snprintf(full, sizeof full, "%s%s", name, suffix);
    Cache_PathForName(path, sizeof path, full, 0, "atf");
    AnimSet* set = AnimSet_ReadFile(resolver, path, parent);
    if (set)
    {
        set->flags |= kHoldsEntry;
        NameTable_Add(g_names, name, set, key);
    }
    return set;
}

// Reads clip records, then triggers, then events up to the end of the stream. A scene that will
// not load costs only its clip, but a broken clip or trigger section discards the whole set. Clip
// 0 is playing on return, if there is one.
AnimSet* AnimSet_ReadFile(AnimResolverFn resolver, const char* path, Node* parent)
{
    if (!g_pool)
        return nullptr;
    RwStream* stream = File_OpenStream(path, "r");
    if (!stream)
        return nullptr;
    auto* set = static_cast<AnimSet*>(Pool_Alloc(g_pool));
    if (!set)
    {
        Stream_Close(stream);
        return nullptr;
    }
    set->root = parent;
    set->currentClip = set->lastClip = -1;
    std::vector<int32_t> clipOfRecord; // the set's clip of each file record, -1 when dropped
    uint32_t clipRecords = 0;
    bool ok = Stream_ReadU32(stream, &clipRecords) != 0;
    char sceneName[kMaxName + 4], clipName[kMaxName + 4];
    for (uint32_t r = 0; ok && r < clipRecords; ++r)
    {
        uint32_t loadFlags = 0, clipFlags = 0;
        float number = 0, blend = 0;
        ok = Stream_ReadU32(stream, &loadFlags) && Stream_ReadU32(stream, &clipFlags) && ReadText(stream, sceneName) &&
             ReadText(stream, clipName) && ReadFloat(stream, &number) && ReadFloat(stream, &blend);
        if (!ok)
            break;
        Node* root = Node_Create(nullptr);
        Scene* scene = root ? Scene_Load(sceneName, root, loadFlags) : nullptr;
        if (!scene)
        {
            Node_Destroy(&root);
            // Dropped records keep a place in this table, since events refer to clips by their
            // position in the file.
            clipOfRecord.push_back(-1);
            continue;
        }
        set->clips = static_cast<AnimClip*>(Mem_Realloc(set->clips, 8, (set->clipCount + 1) * sizeof(AnimClip)));
        AnimClip* clip = &set->clips[set->clipCount];
        std::memset(clip, 0, sizeof *clip);
        clip->name = AddName(&set->clipNames, &set->clipNamesUsed, clipName);
        clip->nameHash = Hash_String(clipName, 1, 1);
        clip->root = root;
        clip->scene = scene;
        clip->number = number;
        clip->blendDuration = blend;
        clip->blendSource = -1;
        // Bit 0 turns fading off and bit 1 asks for lights, so a value of 2 means a clip that
        // fades and has lights.
        clip->noFade = clipFlags & 1;
        clip->lights = clipFlags >> 1 & 1;
        if (clip->lights)
            Scene_CreateLights(scene);
        clipOfRecord.push_back(static_cast<int32_t>(set->clipCount++));
    }
    uint32_t triggers = 0;
    // The limit is checked before the count sizes an allocation.
    ok = ok && Stream_ReadU32(stream, &triggers) && triggers <= kMaxTriggers;
    if (ok && triggers)
        set->triggers = static_cast<AnimSetTrigger*>(Mem_Calloc(triggers * sizeof(AnimSetTrigger), 8));
    for (uint32_t t = 0; ok && t < triggers; ++t)
    {
        ok = ReadText(stream, clipName);
        if (!ok)
            break;
        AnimSetTrigger* trigger = &set->triggers[set->triggerCount++];
        trigger->name = AddName(&set->triggerNames, &set->triggerNamesUsed, clipName);
        // The trigger module knows sounds, fountains, flares and rumble; the caller the rest.
        trigger->callback = AnimTrigger_LoadDefinition(set, clipName, &trigger->data);
        // A trigger that neither side knows stays in the array without a callback. Removing it
        // would shift the indices events use; firing skips it instead.
        if (!trigger->callback && resolver)
            trigger->callback = resolver(set, clipName, &trigger->data);
    }
    // Events to the end of the file; those naming no clip, trigger or node are dropped.
    while (ok)
    {
        uint32_t words[3];
        float start, end;
        // Running out of data is the normal end here, so an incomplete last event is ignored and
        // does not fail the set.
        if (!Stream_ReadU32s(stream, words, 3) || !ReadFloat(stream, &start) || !ReadFloat(stream, &end))
            break;
        const int32_t nodeIndex = static_cast<int32_t>(words[2]);
        if (words[0] >= clipRecords || clipOfRecord[words[0]] < 0 || words[1] >= set->triggerCount || nodeIndex < 0)
            continue;
        // Translates the file's clip number. With three records of which the second failed, the
        // table is 0, -1, 1: an event naming record 2 goes to clip 1, and one naming record 1 was
        // dropped above.
        const uint32_t clip = static_cast<uint32_t>(clipOfRecord[words[0]]);
        Node* node = Scene_GetNode(set->clips[clip].scene, static_cast<uint32_t>(nodeIndex));
        if (!node)
            continue;
        AddEvent(set, AnimEvent{node, static_cast<uint32_t>(nodeIndex), clip, words[1], start, end});
    }
    Stream_Close(stream);
    if (!ok)
    {
        // The set has no neighbours and no table entry yet, so this frees everything read so far.
        DestroyRecord(set);
        return nullptr;
    }
    set->started = 0;
    if (set->clipCount > 0)
        AnimSet_PlayClip(set, 0);
    return set;
}

// Copies the record as a whole, then replaces what an instance must own: parent, trigger state,
// clips and events. Names and triggers remain shared, and the user data keeps the source's value.
AnimSet* AnimSet_Clone(AnimSet* source, Node* parent)
{
    if (!source)
        return nullptr;
    auto* set = static_cast<AnimSet*>(Pool_Alloc(g_pool));
    if (!set)
        return nullptr;
    *set = *source;
    set->root = parent;
    // The copied pointer is the source's own trigger state, so it is cleared before the trigger
    // module sets up the new instance.
    set->triggerData = nullptr;
    AnimTrigger_CloneForSet(source, set);
    set->flags &= ~kHoldsEntry;
    set->currentClip = set->lastClip = -1;
    set->started = 0;
    // Inserts the clone right behind its source: A, C becomes A, clone, C. DestroyRecord relies on
    // these links to know whether the shared blocks are still in use.
    set->previousInstance = source;
    set->nextInstance = source->nextInstance;
    if (source->nextInstance)
        source->nextInstance->previousInstance = set;
    source->nextInstance = set;
    // Room for at least one clip is requested, so a set without clips does not ask for zero bytes.
    set->clips = static_cast<AnimClip*>(Mem_Alloc((source->clipCount ? source->clipCount : 1) * sizeof(AnimClip), 8));
    for (uint32_t c = 0; c < source->clipCount; ++c)
    {
        AnimClip* clip = &set->clips[c];
        *clip = source->clips[c];
        clip->root = Node_Create(nullptr);
        clip->scene = Scene_Clone(source->clips[c].scene, clip->root);
    }
    set->events = nullptr;
    set->eventCount = 0;
    for (uint32_t e = 0; e < source->eventCount; ++e)
    {
        // The copied node pointer leads into the source's scene, so the node is looked up again by
        // index in the clone's. Events whose node is not found are left out.
        AnimEvent event = source->events[e];
        const Scene* scene = set->clips[event.clip].scene;
        event.node = scene ? Scene_GetNode(scene, event.nodeIndex) : nullptr;
        if (event.node)
            AddEvent(set, event);
    }
    if (set->clipCount > 0)
        AnimSet_PlayClip(set, 0);
    return set;
}

void AnimSet_Destroy(AnimSet** set)
{
    if (!set || !*set)
        return;
    DestroyRecord(*set);
    *set = nullptr;
}

// A null name means the current clip. Names compare without regard to case and the first match
// wins; index is written only when a clip is found.
AnimClip* AnimSet_FindClip(AnimSet* set, const char* name, uint32_t* index)
{
    if (!name)
    {
        if (index && set->currentClip >= 0)
            *index = static_cast<uint32_t>(set->currentClip);
        return Current(set);
    }
    for (uint32_t c = 0; c < set->clipCount; ++c)
        if (!strcasecmp(ClipName(set, &set->clips[c]), name))
        {
            if (index)
                *index = c;
            return &set->clips[c];
        }
    return nullptr;
}

bool AnimSet_HasClip(AnimSet* set, const char* name, uint32_t* index)
{
    return AnimSet_FindClip(set, name, index) != nullptr;
}

// Leaving stops every event of the current clip that has a callback, whether or not it had
// started. Entering starts only those spanning the clip; the others wait until AnimSet_SetTime
// crosses them.
void AnimSet_FireEvents(AnimSet* set, uint32_t selector)
{
    const AnimClip* clip = Current(set);
    if (!clip)
        return;
    const float length = Scene_GetLength(clip->scene);
    for (uint32_t e = 0; e < set->eventCount; ++e)
    {
        const AnimEvent& event = set->events[e];
        const AnimSetTrigger& trigger = set->triggers[event.trigger];
        if (event.clip != static_cast<uint32_t>(set->currentClip) || !trigger.callback)
            continue;
        const char* name = set->triggerNames + trigger.name;
        if (selector == kAnimLeave)
            trigger.callback(set, name, event.node, kAnimStop, 0.0f, 0.0f, trigger.data);
        else if (SpansClip(event, length))
            trigger.callback(set, name, event.node, kAnimStart, 0.0f, 0.0f, trigger.data);
    }
}

// Makes the clip current without touching its time. Asking for the clip already playing only
// attaches its root again: no events fire and no fade begins.
bool AnimSet_PlayClipByName(AnimSet* set, const char* name)
{
    uint32_t index;
    AnimClip* clip = name ? AnimSet_FindClip(set, name, &index) : nullptr;
    if (!clip)
        return false;
    Node_SetParent(clip->root, set->root);
    if (set->currentClip == static_cast<int32_t>(index))
        return true;
    const int32_t previous = set->currentClip;
    if (previous >= 0)
    {
        Node_SetParent(set->clips[previous].root, nullptr);
        // Must come before currentClip changes, because the events fired are those of whichever
        // clip is current.
        AnimSet_FireEvents(set, kAnimLeave);
        if (set->clips[previous].lights)
            Scene_EnableLights(set->clips[previous].scene, 0);
    }
    set->currentClip = static_cast<int32_t>(index);
    AnimSet_FireEvents(set, kAnimEnter);
    if (clip->lights)
        Scene_EnableLights(clip->scene, 1);
    // A fade needs automatic mode, a duration and a clip to come from, so the first clip of a set
    // appears at once. The old clip's root is detached but keeps its last pose, which is what the
    // fade blends from.
    if (!clip->noFade && clip->blendMode == 0 && clip->blendDuration != 0.0f && previous >= 0)
    {
        clip->blendSource = previous;
        clip->blendPosition = 0.0f;
    }
    return true;
}

// The index is turned into a name and looked up again, so among clips of equal name the first one
// plays.
bool AnimSet_PlayClip(AnimSet* set, uint32_t index)
{
    return index < set->clipCount && AnimSet_PlayClipByName(set, ClipName(set, &set->clips[index]));
}

bool AnimSet_SwitchClip(AnimSet* set, uint32_t index)
{
    if (index >= set->clipCount || static_cast<int32_t>(index) == set->currentClip)
        return false;
    AnimSet_PlayClip(set, index);
    AnimSet_SetTime(set, 0.0f);
    return true;
}

// The index is compared before and after because AnimSet_PlayClipByName also returns true for the
// clip already playing, which must not be rewound here.
bool AnimSet_SwitchClipByName(AnimSet* set, const char* name)
{
    const int32_t before = set->currentClip;
    AnimSet_PlayClipByName(set, name);
    if (set->currentClip == before)
        return false;
    AnimSet_SetTime(set, 0.0f);
    return true;
}

// Fires the events between the scene's present time and the new one, then poses the scene and
// applies any blend. Moving backwards or staying put fires nothing.
void AnimSet_SetTime(AnimSet* set, float time)
{
    AnimClip* clip = Current(set);
    if (!clip)
        return;
    Scene* scene = clip->scene;
    if (!set->started)
    {
        // The clip current since the load (or a switch before this) is entered once more.
        const int32_t current = set->currentClip;
        // With no clip current, AnimSet_PlayClip cannot take its early return. It also sees no
        // previous clip, so the enter events fire without leave events or a fade.
        set->currentClip = -1;
        AnimSet_PlayClip(set, static_cast<uint32_t>(current));
        set->started = 1;
    }
    const float now = Scene_GetTime(scene);
    const float length = Scene_GetLength(scene);
    if (now < time && time >= length && length > 0.0f && (scene->flags & kSceneLoop))
    {
        // The clip wraps: to its end, then from just before its start to the wrapped time.
        const float wrapped = std::fmod(time, length);
        // With length 2, going from 1.75 to 2.25 covers (1.75, 2] here, timed from 2.25: a start
        // at 1.875 is reported as 0.375 ago. The second call covers the start of the clip up to
        // 0.25.
        FireCrossed(set, length, now, length, time);
        // The lower bound lies just below zero because the interval excludes it; from 0 itself, an
        // event starting at exactly 0 would be missed on every loop.
        FireCrossed(set, length, std::nextafter(0.0f, -1.0f), wrapped, wrapped);
    }
    else if (now < time)
        FireCrossed(set, length, now, time, time);
    // Set after the crossings, which needed the old time, so callbacks still find the scene at its
    // previous time.
    Scene_SetTime(scene, time);
    set->lastClip = set->currentClip;
    // The blend starts from the clip's own pose, also of the nodes the scene
    // never moves, and a clip whose blend ended takes that pose back.
    const bool blend = g_blending && clip->blendSource >= 0 && clip->blendDuration != 0.0f;
    if (blend || clip->blended)
        Scene_PoseUnkeyed(scene);
    clip->blended = blend;
    if (blend)
    {
        // A fade lasting 0.5 in steps of 0.125 uses weights 0, 0.25, 0.5 and 0.75 before
        // AnimSet_Advance ends it. In manual mode the duration is 1, so the position is itself the
        // weight.
        BlendPass pass{clip->root, clip->blendPosition / clip->blendDuration};
        Node_ForAll(set->clips[clip->blendSource].root, BlendNode, &pass);
    }
}

// Returns false on a step that reaches the clip's end, and true otherwise or without a clip. With
// kAnimEndHold the time stands still and no events fire, yet a running fade still moves on.
bool AnimSet_Advance(AnimSet* set, float dt, uint32_t endMode)
{
    AnimClip* clip = Current(set);
    if (!clip)
        return true;
    Scene* scene = clip->scene;
    const float time = Scene_GetTime(scene) + dt;
    bool running = true;
    if (endMode != kAnimEndHold)
    {
        // The loop flag is changed only for this one step, to make AnimSet_SetTime stop or wrap as
        // endMode asks, and is put back afterwards.
        const uint32_t flags = scene->flags;
        if (time >= Scene_GetLength(scene))
        {
            running = false;
            if (endMode == kAnimEndStop)
                scene->flags &= ~kSceneLoop;
            else if (endMode == kAnimEndWrap)
                scene->flags |= kSceneLoop;
        }
        AnimSet_SetTime(set, time);
        scene->flags = flags;
        AnimTrigger_UpdateSet(set);
    }
    // Fetched again because a callback fired during the step may have switched clips.
    clip = Current(set);
    // A manual blend is excluded, since its position is a weight set by the caller and not elapsed
    // time.
    if (clip && clip->blendMode == 0 && clip->blendSource >= 0 && clip->blendDuration != 0.0f)
    {
        clip->blendPosition += dt;
        if (clip->blendPosition >= clip->blendDuration)
        {
            clip->blendPosition = 0.0f;
            clip->blendSource = -1;
        }
    }
    return running;
}

// Mode 1 holds a fixed mix with another clip until changed; a clip index out of range means no
// source and so no blend. Other modes are only stored. The setting belongs to the current clip,
// not to the set.
void AnimSet_SetManualBlend(AnimSet* set, uint32_t mode, uint32_t clipIndex, float weight)
{
    AnimClip* clip = Current(set);
    if (!clip)
        return;
    clip->blendMode = mode;
    if (mode == 1)
    {
        clip->blendSource = clipIndex < set->clipCount ? static_cast<int32_t>(clipIndex) : -1;
        clip->blendPosition = weight;
        clip->blendDuration = 1.0f;
    }
}

// The position is given as stored: elapsed time during an automatic fade, the weight in manual
// mode. Without a current clip the results are -1 and 0.
void AnimSet_GetBlend(const AnimSet* set, int32_t* source, float* position)
{
    const AnimClip* clip = Current(set);
    if (source)
        *source = clip ? clip->blendSource : -1;
    if (position)
        *position = clip ? clip->blendPosition : 0.0f;
}

uint32_t AnimSet_GetClipCount(const AnimSet* set)
{
    return set->clipCount;
}

Scene* AnimSet_GetClipScene(const AnimSet* set, uint32_t index)
{
    return index < set->clipCount ? set->clips[index].scene : nullptr;
}

Node* AnimSet_GetClipNode(const AnimSet* set, uint32_t index)
{
    return index < set->clipCount ? set->clips[index].root : nullptr;
}

Scene* AnimSet_GetCurrentScene(const AnimSet* set)
{
    const AnimClip* clip = Current(set);
    return clip ? clip->scene : nullptr;
}

const char* AnimSet_GetCurrentClipName(const AnimSet* set)
{
    const AnimClip* clip = Current(set);
    return clip ? ClipName(set, clip) : nullptr;
}

float AnimSet_GetClipLength(const AnimSet* set)
{
    const AnimClip* clip = Current(set);
    return clip ? Scene_GetLength(clip->scene) : 0.0f;
}

float AnimSet_GetClipTime(const AnimSet* set)
{
    const AnimClip* clip = Current(set);
    return clip ? Scene_GetTime(clip->scene) : 0.0f;
}

// A null name yields null here, unlike in AnimSet_FindClip, where it selects the current clip.
Node* AnimSet_GetClipCamera(AnimSet* set, const char* name, uint32_t n, float* fieldOfView)
{
    const AnimClip* clip = name ? AnimSet_FindClip(set, name, nullptr) : nullptr;
    return clip ? Scene_GetCameraNode(clip->scene, n, fieldOfView) : nullptr;
}

Node* AnimSet_GetNode(const AnimSet* set)
{
    return set->root;
}

void AnimSet_SetUserData(AnimSet* set, uintptr_t data)
{
    set->userData = data;
}

uintptr_t AnimSet_GetUserData(const AnimSet* set)
{
    return set->userData;
}

void* AnimSet_GetTriggerData(const AnimSet* set)
{
    return set->triggerData;
}

void AnimSet_SetTriggerData(AnimSet* set, void* data)
{
    set->triggerData = data;
}

uint32_t AnimSet_IsBlendingEnabled()
{
    return g_blending;
}

// Measures the local matrix's at vector alone, so scaling along the other axes does not show in
// the result.
float AnimSet_GetNodeScale(const Node* node)
{
    return Vec3_Length(&node->local.at);
}
