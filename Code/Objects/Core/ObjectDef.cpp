// Object definitions: definition files read into creation records, the cache
// of each file's prototype object, shared value blocks, and the objects of a
// scene's nodes.
#include "Objects/Core/ObjectInternal.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/Config.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"

#include <cstdio>
#include <cstring>

namespace
{
// Makes objects from definition files and remembers each new object as the prototype of its path,
// so that a later request for the path clones it instead of reading the file again. A definition
// is read into a zeroed temporary record, its shared values are read by a callback, and the record
// is then turned into an object. For a scene, a temporary node tree is walked: each node's name
// yields a definition name, a hook may claim the node, and otherwise the directories are searched.
// The cache exists only between init and shutdown; without it every request reads its file.
constexpr float kDefaultClipDistanceSq = 100000000.0f;
constexpr uint32_t kPathSize = 1024;

struct DefinitionEntry
{
    // Hash of the path as the creator passed it. The text itself is not kept, so lookups compare
    // hashes only.
    uint32_t pathHash;
    uint32_t baseHash; // of the file name without its folder and ".cfg"
    // Borrowed, not owned: ObjectDefs_ForgetPrototype has to drop the entry when the object goes,
    // or later clones would copy a dead object.
    GameObject* prototype;
};

struct DefinitionCache
{
    Pool* entries;
    // Squared distances in the order visual, animation update, physical, matching the record's
    // clipDistanceSq. The default 100000000 is 10000 squared.
    float defaultClipSq[3];
};

DefinitionCache* g_cache;
// The scene node an object is being made for. ObjectDefs_CreateForNode clears it before returning,
// since the node can die with its scene.
Node* g_currentNode;
ObjectCreateHook g_createHook;

uint32_t PathHash(const char* path)
{
    return Hash_String(path, 0, 1);
}

// Returns a pointer into the path itself, past the last slash of either kind. A name without a
// folder comes back as the same pointer, which ObjectDef_FindCached uses as its test.
const char* AfterFolder(const char* path)
{
    const char* base = path;
    for (const char* c = path; *c; ++c)
        if (*c == '\\' || *c == '/')
            base = c + 1;
    return base;
}

// The hash of the name without its folder and a ".cfg" ending.
uint32_t BaseHash(const char* path)
{
    char base[kPathSize];
    std::snprintf(base, sizeof base, "%s", AfterFolder(path));
    const size_t length = std::strlen(base);
    // For "Props\crate.cfg" the base is "crate.cfg" with 9 characters, so it is cut at index 5 to
    // "crate". A bare ".cfg" is left whole, as cutting it would leave nothing.
    if (length > 4 && Hash_String(base + length - 4, 0, 1) == Hash_String(".cfg", 0, 1))
        base[length - 4] = '\0';
    return PathHash(base);
}

int MatchBase(void* entry, void* data)
{
    return static_cast<DefinitionEntry*>(entry)->baseHash == *static_cast<uint32_t*>(data);
}

// Returns 0 so that the walk goes on: one object may be the prototype of several entries.
int ForgetOne(void* entry, void* data)
{
    auto* e = static_cast<DefinitionEntry*>(entry);
    if (e->prototype == data)
        Pool_Free(g_cache->entries, e);
    return 0;
}

// Texts the record points at while it is read and used.
struct DefinitionTexts
{
    char visual[kPathSize];
    char physical[kPathSize];
    char shadowName[kPathSize];
    char shadowMask[kPathSize];
};

// Null tells the record that the key is absent. The result points into the buffer, which must
// therefore outlive the record's use.
const char* OptionalText(ConfigEntry* config, const char* key, char* buffer)
{
    return Config_GetString(config, key, buffer, kPathSize) ? buffer : nullptr;
}

// Only a value of 1 counts as set; a missing key leaves the initial 0 and reads as false.
bool Flag(ConfigEntry* config, const char* key)
{
    int32_t on = 0;
    Config_GetBool(config, key, &on);
    return on == 1;
}

// Stored squared, so 50 in the file becomes 2500. A missing key keeps the default already in
// place.
void ReadClipDistance(ConfigEntry* config, const char* key, float* distanceSq)
{
    float d;
    if (Config_GetFloat(config, key, &d))
        *distanceSq = d * d;
}

template <typename F>
void FindCallback(F* slot, const char* name)
{
    *slot = NamedCallbacks_Find<F>(name);
}

// Relies on a zeroed record: a key missing from the file mostly leaves its field as it was.
// Defaults other than zero are therefore written before the read that may replace them.
void ReadDefinition(ConfigEntry* config, ObjectDef* def, DefinitionTexts* texts)
{
    Config_GetString(config, "Name", def->name, sizeof(def->name));
    def->visualModel = OptionalText(config, "VisualModel", texts->visual);
    def->physicalModel = OptionalText(config, "PhysicalModel", texts->physical);
    def->shadowName = OptionalText(config, "ShadowName", texts->shadowName);
    def->shadowMask = OptionalText(config, "ShadowMask", texts->shadowMask);
    Config_GetVector2(config, "ShadowSize", def->shadowSize);
    // These three go into locals because the bits they map to depend on the model's file type,
    // settled at the end.
    const bool looping = Flag(config, "VisualIsLooping");
    const bool lit = Flag(config, "VisualIsLit");
    const bool writeable = Flag(config, "VisualIsWriteable");
    Config_GetFloat(config, "Mass", &def->mass);
    def->friction = 1.0f;
    Config_GetFloat(config, "Friction", &def->friction);
    Config_GetFloat(config, "Restitution", &def->restitution);
    // Negative restitution is raised to zero.
    if (def->restitution <= 0.0f)
        def->restitution = 0.0f;
    // The file states the exception, so a definition without "Concave" is convex.
    def->convex = !Flag(config, "Concave");
    def->composite = Flag(config, "Composite");
    def->scalable = Flag(config, "Scalable");
    def->active = Flag(config, "Active");
    def->phantom = Flag(config, "Phantom");
    def->pinned = Flag(config, "Pinned");
    def->receiveMessages = Flag(config, "ReceiveMessages");
    def->rotationLocks[0] = Flag(config, "limitSpinXAxis");
    def->rotationLocks[1] = Flag(config, "limitSpinYAxis");
    def->rotationLocks[2] = Flag(config, "limitSpinZAxis");
    Config_GetVector3(config, "centreOfMassShift", &def->centreOfMassShift.x);
    Config_GetUInt(config, "CollisionGroup", &def->collisionGroup);
    def->removeFromPickList = Flag(config, "RemoveFromPickList");
    Config_GetFloat(config, "MotionDamping", &def->motionDamping);
    Config_GetFloat(config, "RotationDamping", &def->rotationDamping);
    def->clipping = Flag(config, "Clipping");
    // All three distances get defaults first; the file's own are looked at only when clipping is
    // on.
    for (int i = 0; i < 3; ++i)
        def->clipDistanceSq[i] = g_cache ? g_cache->defaultClipSq[i] : kDefaultClipDistanceSq;
    if (def->clipping)
    {
        ReadClipDistance(config, "visualClipDistance", &def->clipDistanceSq[0]);
        ReadClipDistance(config, "animUpdateClipDistance", &def->clipDistanceSq[1]);
        ReadClipDistance(config, "physicalClipDistance", &def->clipDistanceSq[2]);
    }

    char name[kPathSize];
    ObjectCallbacks& c = def->callbacks;
    const struct
    {
        const char* key;
        // Each slot has its own function type, so each key carries a small function that searches
        // the named callbacks for exactly that type.
        void (*find)(ObjectCallbacks& c, const char* name);
    } callbacks[] = {
        {"Constructor", [](ObjectCallbacks& c, const char* n) { FindCallback(&c.constructor, n); }},
        {"Destructor", [](ObjectCallbacks& c, const char* n) { FindCallback(&c.destructor, n); }},
        {"Update", [](ObjectCallbacks& c, const char* n) { FindCallback(&c.update, n); }},
        {"Collision", [](ObjectCallbacks& c, const char* n) { FindCallback(&c.collision, n); }},
        {"ReadSharedValues", [](ObjectCallbacks& c, const char* n) { FindCallback(&c.readSharedValues, n); }},
        {"RemoveSharedValues", [](ObjectCallbacks& c, const char* n) { FindCallback(&c.removeSharedValues, n); }},
        {"Reset", [](ObjectCallbacks& c, const char* n) { FindCallback(&c.reset, n); }},
        {"Restore", [](ObjectCallbacks& c, const char* n) { FindCallback(&c.restore, n); }},
        {"SetupRestoreValues", [](ObjectCallbacks& c, const char* n) { FindCallback(&c.setupRestoreValues, n); }},
    };
    for (const auto& callback : callbacks)
    {
        Config_GetString(config, callback.key, name, sizeof(name));
        callback.find(c, name);
    }
    // Guarantees a reader, so ObjectDef_CreateObject can call it without a null check.
    if (!c.readSharedValues)
        c.readSharedValues = ObjectDef_ReadSharedValues;

    // The same bit means different things for the two model types: writeable is bit 0 for ".lwo"
    // but bit 3 for ".lws", where bit 0 is looping. A lit, writeable ".lwo" gets 3; a looping,
    // lit, writeable ".lws" gets 1 + 2 + 8 = 11.
    if (def->visualModel && std::strstr(def->visualModel, ".lwo"))
        def->visualFlags = (writeable ? 1u : 0u) | (lit ? 2u : 0u);
    else if (def->visualModel && std::strstr(def->visualModel, ".lws"))
        def->visualFlags = (looping ? 1u : 0u) | (lit ? 2u : 0u) | (writeable ? 8u : 0u);
}

struct ScenePlacement
{
    const char* directories[2];
    Pool* pool;
};

void CreateForSceneNode(Node* node, void* data)
{
    auto* placement = static_cast<ScenePlacement*>(data);
    ObjectDefs_CreateForNode(node, placement->directories, placement->pool);
}

// The block is shared by name, so it is freed only when the table's release reports nonzero. The
// remove callback runs before the free because it still needs to read the values.
void DropSharedValues(ObjectSharedValues* values, RemoveSharedValuesFn remove)
{
    Pool* table = Objects_GetSharedValueTable();
    if (values && table && NameTable_Release(table, values))
    {
        if (remove)
            remove(values);
        Mem_Free(values);
    }
}
} // namespace

void ObjectDefs_Init()
{
    if (g_cache)
        return;
    g_cache = static_cast<DefinitionCache*>(Mem_Calloc(sizeof(DefinitionCache), alignof(DefinitionCache)));
    if (!g_cache)
        return;
    g_cache->entries = Pool_Create(sizeof(DefinitionEntry), alignof(DefinitionEntry));
    for (float& d : g_cache->defaultClipSq)
        d = kDefaultClipDistanceSq;
}

// Frees the entries but not the prototypes, which belong to their object pools. The create hook
// stays set.
void ObjectDefs_Shutdown()
{
    if (!g_cache)
        return;
    Pool_Release(&g_cache->entries);
    Mem_Free(g_cache);
    g_cache = nullptr;
    g_currentNode = nullptr;
}

// Does nothing without a cache, so objects may still be destroyed after shutdown.
void ObjectDefs_ForgetPrototype(const GameObject* object)
{
    if (g_cache)
        Pool_ForEach(g_cache->entries, ForgetOne, const_cast<GameObject*>(object));
}

GameObject* ObjectDef_Find(const char* path)
{
    if (!g_cache || !path)
        return nullptr;
    uint32_t hash = PathHash(path);
    auto* entry = static_cast<DefinitionEntry*>(Pool_ForEach(g_cache->entries, Pool_MatchHash, &hash));
    return entry ? entry->prototype : nullptr;
}

// Tries the name as given, then with ".cfg" added, then by base name in whatever folder. After
// "Props\crate.cfg" was created, "crate" finds it at the third step.
GameObject* ObjectDef_FindCached(const char* name)
{
    if (!g_cache || !name || !*name)
        return nullptr;
    if (GameObject* prototype = ObjectDef_Find(name))
        return prototype;
    char path[kPathSize];
    std::snprintf(path, sizeof path, "%s.cfg", name);
    if (GameObject* prototype = ObjectDef_Find(path))
        return prototype;
    // A name that states a folder must match that folder, so it does not fall through to the base
    // name search.
    if (AfterFolder(name) != name)
        return nullptr;
    uint32_t hash = BaseHash(name);
    auto* entry = static_cast<DefinitionEntry*>(Pool_ForEach(g_cache->entries, MatchBase, &hash));
    return entry ? entry->prototype : nullptr;
}

GameObject* ObjectDef_CreateObject(const char* path, Node* node, Pool* pool)
{
    if (!path)
        return nullptr;
    // The clone goes under the same parent as the prototype, with a constructor argument of 0.
    // ObjectDef_CreateFromCache lets the caller choose both.
    if (GameObject* prototype = ObjectDef_Find(path))
        return Object_Clone(node, prototype, 0, Node_GetParent(prototype->node), pool);

    ConfigEntry* config = Config_Load(path);
    if (!config)
        return nullptr;
    Config_SetSection(config, "Object");
    Config_SetSubSection(config, "Description");
    auto* def = static_cast<ObjectDef*>(Mem_Calloc(sizeof(ObjectDef), alignof(ObjectDef)));
    auto* texts = static_cast<DefinitionTexts*>(Mem_Calloc(sizeof(DefinitionTexts), alignof(DefinitionTexts)));
    GameObject* object = nullptr;
    if (def && texts)
    {
        ReadDefinition(config, def, texts);
        def->node = node;
        def->parent = Objects_GetRootNode();
        // Must come after ReadDefinition, which picks the reader, and before the object is
        // created, since the record carries the block to it.
        def->callbacks.readSharedValues(config, &def->sharedValues, path);
        if (def->sharedValues)
            NameTable_Add(Objects_GetSharedValueTable(), path, def->sharedValues, 0);
        // Decides who gives up the shared values. Once a record was taken, the object's
        // destruction releases them, even if its constructor destroyed it and the result is null;
        // dropping them here as well would release them twice.
        int taken = 0;
        object = Object_CreateRecord(pool, def, &taken);
        if (object && g_cache)
        {
            auto* entry = static_cast<DefinitionEntry*>(Pool_Alloc(g_cache->entries));
            // Without room for an entry the object is still returned, and the next request for
            // this path reads the file again.
            if (entry)
                *entry = {PathHash(path), BaseHash(path), object};
        }
        else if (!taken)
            DropSharedValues(def->sharedValues, def->callbacks.removeSharedValues);
    }
    // The record's text pointers aim into this block, so it is freed only after the object has
    // been created.
    Mem_Free(texts);
    Mem_Free(def);
    Config_Release(config);
    return object;
}

// Never reads a file: a path that has no prototype yet gives null.
GameObject* ObjectDef_CreateFromCache(const char* path, Node* node, uintptr_t constructorArg, Node* parent,
                                      Pool* pool)
{
    GameObject* prototype = ObjectDef_Find(path);
    return prototype ? Object_Clone(node, prototype, constructorArg, parent, pool) : nullptr;
}

// The block starts zeroed, so values missing from the file read as zero or empty text. If the
// allocation fails the output is null and the caller registers nothing.
void ObjectDef_ReadSharedValues(ConfigEntry* config, ObjectSharedValues** out, const char* path)
{
    auto* values = static_cast<ObjectSharedValues*>(Mem_Calloc(sizeof(ObjectSharedValues), alignof(ObjectSharedValues)));
    *out = values;
    if (!values)
        return;
    // Room for the longest key: "Vector3dVal" is 11 characters, an index has at most 10 digits,
    // and the ending zero makes 22.
    char key[32];
    for (uint32_t i = 0; i < kSharedValueCount; ++i)
    {
        std::snprintf(key, sizeof(key), "FPVal%u", i);
        Config_GetFloat(config, key, &values->floats[i]);
        std::snprintf(key, sizeof(key), "U32Val%u", i);
        Config_GetUInt(config, key, &values->unsigneds[i]);
        std::snprintf(key, sizeof(key), "S32Val%u", i);
        Config_GetInt(config, key, &values->signeds[i]);
        std::snprintf(key, sizeof(key), "Vector3dVal%u", i);
        Config_GetVector3(config, key, &values->vectors[i].x);
        std::snprintf(key, sizeof(key), "StringVal%u", i);
        Config_GetString(config, key, values->strings[i], kSharedStringSize);
    }
    for (uint32_t i = 0; i < 32; ++i)
    {
        std::snprintf(key, sizeof(key), "BoolVal%u", i);
        int32_t on = 0;
        // Each flag becomes one bit: "BoolVal3" set to 1 adds 8.
        if (Config_GetBool(config, key, &on) && on == 1)
            values->bools |= 1u << i;
    }
}

// The index is checked before the shift, because shifting a 32-bit value by 32 or more is
// undefined. With bools at 8, index 3 gives 1 and index 2 gives 0.
int SharedValues_GetBool(const ObjectSharedValues* values, uint32_t i)
{
    return values && i < 32 && (values->bools >> i & 1u);
}

void ObjectDefs_SetCreateHook(ObjectCreateHook hook)
{
    g_createHook = hook;
}

// A marker a create hook returns to say that it dealt with the node but has no object to hand
// back. Null from the hook means something else: go on and search the directories.
GameObject* ObjectDefs_NodeConsumed()
{
    static GameObject consumed; // never an object: only its address is compared
    return &consumed;
}

void ObjectDefs_SetCurrentNode(Node* node)
{
    g_currentNode = node;
}

Node* ObjectDefs_GetCurrentNode()
{
    return g_currentNode;
}

// A local right row of (2, 0, 0) gives an x scale of 2. The output is set to 1 first, for calls
// made outside scene loading.
void ObjectDefs_GetPlacementScale(Vector3d* scale)
{
    *scale = {1.0f, 1.0f, 1.0f};
    if (!g_currentNode)
        return;
    Matrix m;
    Node_GetLocalMatrix(g_currentNode, &m);
    *scale = {Vec3_Length(&m.right), Vec3_Length(&m.up), Vec3_Length(&m.at)};
}

// Carries over world position and orientation, not scale.
void ObjectDefs_PlaceAtCurrentNode(GameObject* object)
{
    if (!g_currentNode || !object->node)
        return;
    // Brings the source's world values up to date before they are read. The target is synced after
    // being moved, and before Object_Sync.
    Node_SyncWorld(g_currentNode);
    Vector3d position, forward, up;
    Node_GetWorldPosition(g_currentNode, &position);
    Node_GetWorldOrientation(g_currentNode, &forward, &up);
    Node_SetWorldPosition(object->node, &position);
    Node_SetWorldOrientation(object->node, &forward, &up);
    Node_SyncWorld(object->node);
    Object_Sync(object, kSyncAll);
}

// Reports success only if the file really loads, then releases it at once; the caller loads it
// again by path. The path output may be null when only the answer matters.
int ObjectDef_ConfigPath(const char* const directories[2], const char* baseName, int which, char* path,
                         uint32_t pathSize)
{
    const char* directory = directories ? directories[which ? 1 : 0] : nullptr;
    if (!directory || !baseName)
        return 0;
    char folder[kPathSize];
    std::snprintf(folder, sizeof(folder), "%s", directory);
    size_t n = std::strlen(folder);
    // One trailing backslash is dropped, so "Data\" and "Data" both lead to "Data\crate.cfg".
    if (n > 0 && folder[n - 1] == '\\')
        folder[n - 1] = '\0';
    char candidate[kPathSize];
    // snprintf returns the length it needed, so a result of 1024 or more means the path was cut
    // short and must not be tried.
    if (std::snprintf(candidate, sizeof(candidate), "%s\\%s.cfg", folder, baseName) >= int(sizeof(candidate)))
        return 0;
    ConfigEntry* config = Config_Load(candidate);
    if (!config)
        return 0;
    Config_Release(config);
    if (path && pathSize > 0)
        std::snprintf(path, pathSize, "%s", candidate);
    return 1;
}

// Cuts the name at the last underscore that has at least two characters after it. "crate_01" gives
// "crate", as 8 - 5 - 1 = 2. In "big_crate_1" the last underscore has only one character after it,
// so the earlier one is used and the result is "big".
int ObjectDef_BaseName(const char* nodeName, char* out, uint32_t outSize)
{
    if (!nodeName || !out || outSize == 0)
        return 0;
    const size_t length = std::strlen(nodeName);
    for (size_t i = length; i-- > 0;)
        if (nodeName[i] == '_' && length - i - 1 >= 2)
        {
            // A base name that does not fit is refused rather than shortened, since a shortened
            // one could name another definition.
            if (i >= outSize)
                return 0;
            std::memcpy(out, nodeName, i);
            out[i] = '\0';
            return 1;
        }
    return 0;
}

GameObject* ObjectDefs_CreateForNode(Node* sceneNode, const char* const directories[2], Pool* pool)
{
    // Set before the hook and the creation run, because both may ask for the node's placement or
    // scale.
    g_currentNode = sceneNode;
    Node_SyncWorld(sceneNode);
    GameObject* object = nullptr;
    char name[kPathSize], baseName[kPathSize], path[kPathSize];
    if ((sceneNode->flags >> 24) <= 1 && Node_GetName(sceneNode, name, sizeof(name)) && name[0] &&
        ObjectDef_BaseName(name, baseName, sizeof(baseName)))
    {
        if (g_createHook && (object = g_createHook(sceneNode, baseName)) != nullptr)
        {
            g_currentNode = nullptr;
            return object == ObjectDefs_NodeConsumed() ? nullptr : object;
        }
        // The first directory wins when both hold the definition. The second is tried only if its
        // text is not empty.
        const bool found = ObjectDef_ConfigPath(directories, baseName, 0, path, sizeof(path)) ||
                           (directories && directories[1] && directories[1][0] &&
                            ObjectDef_ConfigPath(directories, baseName, 1, path, sizeof(path)));
        if (found)
        {
            // The object is not given the scene node itself, which may be destroyed with its scene
            // while the object lives on.
            object = ObjectDef_CreateObject(path, nullptr, pool);
            Node_SetUserData(sceneNode, object);
        }
    }
    // The scene node may go with its scene: nothing may read it later.
    g_currentNode = nullptr;
    return object;
}

// The scene is loaded under a temporary root only to find its nodes; the objects made from them
// stay in the pool after scene and root are destroyed.
void ObjectDefs_LoadSceneObjects(const char* scenePath, const char* firstDirectory, const char* secondDirectory,
                                 Pool* pool)
{
    Node* root = Node_Create(nullptr);
    if (Scene* scene = Scene_Load(scenePath, root, kSceneNoMeshes))
    {
        ScenePlacement placement = {{firstDirectory, secondDirectory}, pool};
        Node_ForAll(root, CreateForSceneNode, &placement);
        Scene_Destroy(&scene);
    }
    Node_Destroy(&root);
}
