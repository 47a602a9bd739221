// Projectile configuration: the type list, each type's definition with its
// modes and object stock, and the projectile sets that firers own.
#include "Objects/Projectile/ProjectileInternal.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/VariableList.h"
#include "Objects/Core/Message.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Turns configuration files into a list of projectile types, shared definitions with their object
// stock, and the sets that firers own. Projectiles_Init must run first, then
// Projectiles_LoadTypes, which only records names and files. Projectiles_Load then reads a set,
// and the first entry naming a type builds its definition, while later entries share it by
// reference count. A loaded set needs ProjectileSet_Reset before its entries are enabled and its
// ammo is filled. The manager held here is the shared state: types, pool, clock, kind hashes and
// the impact values that the message handlers copy.
ProjectileManager* g_manager;

// Names spelled in code and names read as values go through this one hash and are compared with
// the keyHash of config entries, so it has to agree with the hash used for those keys.
uint32_t KeyHash(const char* text)
{
    return Hash_String(text, 1, 1);
}

// 90 degrees gives 90 * 2pi / 360, about 1.571.
float Radians(float degrees)
{
    return degrees * kTwoPi / 360.0f;
}

// A vector-2 key as two angles, or two plain numbers; abs keeps magnitudes.
void ReadPair(ConfigEntry* config, const char* mode, const char* key, float out[2], bool angles, bool abs)
{
    // When the key yields no vector, out is left as it was, so callers clear it or set a default
    // first. With angles and abs both set, a value of -90 is stored as about 1.571.
    float v[2];
    if (!Config_GetVector2(config, Config_Path({"projectileModes", mode, key}), v))
        return;
    for (int i = 0; i < 2; ++i)
    {
        float x = angles ? Radians(v[i]) : v[i];
        out[i] = abs ? std::fabs(x) : x;
    }
}

void ReadFloat(ConfigEntry* config, const char* mode, const char* key, float* out)
{
    Config_GetFloat(config, Config_Path({"projectileModes", mode, key}), out);
}

void ReadThrow(ConfigEntry* config, const char* mode, void* record)
{
    auto* m = static_cast<ProjectileThrowMode*>(record);
    // ReadPair may leave this untouched, so zeros here mean no angle change for a mode without the
    // key.
    float change[2] = {0, 0};
    ReadPair(config, mode, "launchAngleChange", change, true, false);
    m->pitchChange = change[0];
    m->yawChange = change[1];
    ReadFloat(config, mode, "velocity", &m->speed);
    ReadFloat(config, mode, "velocityDuration", &m->holdTime);
}

// The correction and spread limits are stored as magnitudes, so a sign in the file has no effect.
// spreadFactor is the one pair kept as plain numbers, not converted to radians.
void ReadStraight(ConfigEntry* config, const char* mode, void* record)
{
    auto* m = static_cast<ProjectileStraightMode*>(record);
    ReadFloat(config, mode, "velocity", &m->speed);
    ReadPair(config, mode, "maxAutoAngleChange", m->maxCorrection, true, true);
    ReadPair(config, mode, "minRandomRange", m->minSpread, true, true);
    ReadPair(config, mode, "maxRandomRange", m->maxSpread, true, true);
    ReadPair(config, mode, "randomRangeMultiply", m->spreadFactor, false, true);
}

void ReadHoming(ConfigEntry* config, const char* mode, void* record)
{
    auto* m = static_cast<ProjectileHomingMode*>(record);
    ReadFloat(config, mode, "velocity", &m->speed);
    // The configured speed and turn speed are copied to base fields right after they are read,
    // giving the working values a reference to start again from. The copies must stay behind the
    // reads, or they would hold zeros.
    m->baseSpeed = m->speed;
    ReadPair(config, mode, "changeDirSpeed", m->turnSpeed, true, true);
    // The rates of change keep their sign, so a mode can slow down as well as speed up. Their
    // limits below are made positive and bound the size of the change.
    ReadPair(config, mode, "changeDirSpeedChangePerSecond", m->turnSpeedChange, true, false);
    m->baseTurnSpeed[0] = m->turnSpeed[0];
    m->baseTurnSpeed[1] = m->turnSpeed[1];
    ReadPair(config, mode, "changeDirSpeedMaxChange", m->maxTurnSpeedChange, true, true);
    ReadFloat(config, mode, "velocityChangePerSecond", &m->speedChange);
    ReadFloat(config, mode, "maxVelocityChange", &m->maxSpeedChange);
    m->maxSpeedChange = std::fabs(m->maxSpeedChange);
}

// A following mode has nothing to read, yet it needs a reader so that ReadModes can call through
// the table without a test. Its record stays zeroed.
void ReadFollow(ConfigEntry*, const char*, void*)
{
}

// Pairs the reader of one kind with the size of the record it fills. The size becomes the stride
// of the definition's mode array, so reader and size must name the same struct.
struct ModeReader
{
    void (*read)(ConfigEntry* config, const char* mode, void* record);
    uint32_t size;
};

// Indexed by projectile kind, so the order must follow the kind values: throw 0, straight 1,
// homing 2, frame follow 3.
const ModeReader kModeReaders[4] = {
    {ReadThrow, sizeof(ProjectileThrowMode)},
    {ReadStraight, sizeof(ProjectileStraightMode)},
    {ReadHoming, sizeof(ProjectileHomingMode)},
    {ReadFollow, sizeof(ProjectileFollowMode)},
};

// A file without the key is a thrown projectile, while a name that matches none of the four gives
// the unknown kind, 5, for which ReadModes reads nothing.
uint32_t KindOf(ConfigEntry* config)
{
    const char* name = Config_GetValue(config, "projectileType");
    if (!name)
        return kProjectileThrow;
    const uint32_t hash = KeyHash(name);
    for (uint32_t k = 0; k < 4; ++k)
        if (g_manager->kindHashes[k] == hash)
            return k;
    return kProjectileUnknownKind;
}

// Grows two parallel arrays by one item per child of projectileModes: the packed records and the
// hashes of their names. ReadEntry searches the hashes and keeps the index, which then picks the
// record at index * modeSize.
void ReadModes(ConfigEntry* config, ProjectileDef* def)
{
    if (def->kind >= 4)
        return;
    const ModeReader& reader = kModeReaders[def->kind];
    def->modeSize = reader.size;
    for (ConfigEntry* m = Config_FirstChild(config, "projectileModes"); m; m = Config_NextSibling(m))
    {
        auto* modes = static_cast<uint8_t*>(Mem_ReallocZero(def->modes, 16, size_t(def->modeSize) * (def->modeCount + 1)));
        auto* hashes = static_cast<uint32_t*>(Mem_Realloc(def->modeHashes, 4, sizeof(uint32_t) * (def->modeCount + 1)));
        // Each grown block is stored as soon as it is known, because the old pointer is dead after
        // a successful reallocation even if the other one failed. modeCount has not moved yet, so
        // a failure here leaves the earlier modes usable.
        if (modes)
            def->modes = modes;
        if (hashes)
            def->modeHashes = hashes;
        if (!modes || !hashes)
            return;
        // The readers skip keys that are absent, so the record must be zero before they run.
        std::memset(def->modes + size_t(def->modeSize) * def->modeCount, 0, def->modeSize);
        reader.read(config, m->key, def->modes + size_t(def->modeSize) * def->modeCount);
        def->modeHashes[def->modeCount++] = m->keyHash;
    }
}

// Triggers of an object's animation that the trigger module does not know
// (it is asked first) fire projectiles.
AnimTriggerFn ResolveTrigger(AnimSet*, const char*, uint32_t*)
{
    return Projectile_Fire;
}

// Opens the type's own file and returns a definition with one reference, which belongs to the
// calling entry. On failure it returns null and leaves type->def null, so the next entry that
// names the type tries again.
ProjectileDef* BuildDefinition(ProjectileType* type)
{
    ConfigEntry* config = Config_Load(type->fileName);
    if (!config)
        return nullptr;
    auto* def = static_cast<ProjectileDef*>(Mem_Calloc(sizeof(ProjectileDef), alignof(ProjectileDef)));
    // The extra element keeps the request above zero bytes when numInWorld is 0, so a null result
    // can be treated as a failed allocation.
    if (def)
        def->objects = static_cast<GameObject**>(Mem_Calloc(sizeof(GameObject*) * (type->numInWorld + 1), 8));
    if (!def || !def->objects)
    {
        Mem_Free(def);
        Config_Release(config);
        return nullptr;
    }
    def->type = type;
    def->refCount = 1;
    type->def = def;

    Config_SetSection(config, "projectileData");
    Config_SetSubSection(config, nullptr);
    def->kind = KindOf(config);
    Config_GetFloat(config, "expireTimeLimit", &def->expireTime);
    Config_GetFloat(config, "ignoreFiringBodyTimeLimit", &def->ignoreFirerTime);
    Config_GetFloat(config, "ignoreCollisionTimeLimit", &def->ignoreCollisionTime);
    Config_GetFloat(config, "fireFromVelTimeLimit", &def->fireFromVelocityTime);
    // Maps the boolean keys of the file to definition flags. A flag is added only when its key is
    // found and equals 1, on top of flags that start at zero.
    const struct
    {
        const char* key;
        uint32_t flag;
    } flags[] = {
        {"explodeOnAllCollisions", kProjectileExplodeOnAll}, {"explodeOnDetection", kProjectileExplodeOnDetection},
        {"RBOrientate", kProjectileOrientByBody},             {"NoFrameOrientate", kProjectileNoFrameOrient},
        {"NoFrameOrientateOnExplode", kProjectileNoOrientOnExplode},
        {"NoFrameOrientateOnExpire", kProjectileNoOrientOnExpire},
    };
    for (const auto& f : flags)
    {
        int32_t on = 0;
        if (Config_GetBool(config, f.key, &on) && on == 1)
            def->flags |= f.flag;
    }
    // Modes are read before the stock is made because Projectiles_BuildTypeTables receives the
    // definition with each object.
    ReadModes(config, def);

    // The objects' reader sets the file's own sections: everything above is read first.
    Objects_SetTriggerResolver(ResolveTrigger);
    for (uint32_t i = 0; i < type->numInWorld; ++i)
    {
        GameObject* object = ObjectDef_CreateObject(type->fileName, nullptr, g_manager->pool);
        // An object that could not be created leaves a null in the stock, so code walking the
        // array has to test each slot.
        def->objects[i] = object;
        if (object)
            Projectiles_BuildTypeTables(object, def);
    }
    // The resolver is in place only while the stock is built. Left set, it would also claim the
    // unknown animation triggers of objects created later for other purposes.
    Objects_SetTriggerResolver(nullptr);
    Config_Release(config);
    return def;
}

// Gives back one entry's reference and does the real work only for the last one. Clearing
// type->def lets a later set build the definition afresh instead of picking up freed memory.
void ReleaseDefinition(ProjectileDef* def)
{
    if (!def || --def->refCount > 0)
        return;
    if (def->type)
        def->type->def = nullptr;
    // The type is null once Projectiles_FreeTypes has run. The stock went with the pool then, and
    // its length, kept in the type, can no longer be read.
    for (uint32_t i = 0; def->type && i < def->type->numInWorld; ++i)
        Object_Destroy(def->objects[i]);
    Mem_Free(def->objects);
    Mem_Free(def->modes);
    Mem_Free(def->modeHashes);
    Mem_Free(def);
}

ProjectileType* FindType(uint32_t hash)
{
    for (uint32_t i = 0; i < g_manager->typeCount; ++i)
        if (g_manager->types[i].nameHash == hash)
            return &g_manager->types[i];
    return nullptr;
}

// Adds one zeroed item to a growing array and returns it, or returns null with the array and count
// unchanged. The block may move, so pointers to earlier items must not be kept across a call; an
// index stays valid.
template <typename T>
T* Append(T** array, uint32_t* count)
{
    auto* grown = static_cast<T*>(Mem_Realloc(*array, alignof(T), sizeof(T) * (*count + 1)));
    if (!grown)
        return nullptr;
    *array = grown;
    T* item = &grown[(*count)++];
    std::memset(static_cast<void*>(item), 0, sizeof(T));
    return item;
}

// Entries naming the same resource share one slot and so draw on the same ammo: resources A, B, A
// give slots 0, 1, 0. If the array cannot grow, the result is -1, which the entry treats as
// unlimited.
int32_t AmmoSlotFor(ProjectileSet* set, const char* resource)
{
    const uint32_t hash = KeyHash(resource);
    for (uint32_t i = 0; i < set->ammoSlotCount; ++i)
        if (set->ammoSlots[i].resourceHash == hash)
            return int32_t(i);
    ProjectileAmmoSlot* slot = Append(&set->ammoSlots, &set->ammoSlotCount);
    if (!slot)
        return -1;
    slot->resourceHash = hash;
    return int32_t(set->ammoSlotCount - 1);
}

void ReadMessages(ConfigEntry* config, const char* entryKey, ProjectileData* data)
{
    const uint32_t messageHash = KeyHash("message");
    // The walk starts at the first message and goes through all later siblings, so repeated
    // message keys add up in file order. The hash test drops the entry's other keys met on the
    // way.
    for (ConfigEntry* e = Config_FindEntry(config, Config_Path({entryKey, "message"})); e; e = Config_NextSibling(e))
    {
        if (e->keyHash != messageHash || !e->value || !e->value[0])
            continue;
        VariableList* list = VariableList_Create();
        if (!list)
            continue;
        VariableList_ParseArgs(list, e->value);
        // The array takes ownership of the list, and ProjectileSet_Destroy frees it. If no slot
        // could be added, nobody owns the list, so it is destroyed here.
        VariableList** slot = Append(&data->messages, &data->messageCount);
        if (slot)
            *slot = list;
        else
            VariableList_Destroy(&list);
    }
}

// Fills a zeroed entry, with key paths relative to the group section that Projectiles_Load has
// set. When the type is unknown or its file fails to load, the entry keeps its other data but has
// a null def.
void ReadEntry(ConfigEntry* config, ProjectileSet* set, ProjectileEntry* entry, const char* key)
{
    char text[260];
    Config_GetString(config, Config_Path({key, "projectileName"}), text, sizeof(text));
    const uint32_t typeHash = KeyHash(text);
    entry->ammoSlot = Config_GetString(config, Config_Path({key, "AmmoResourceName"}), text, sizeof(text))
                          ? AmmoSlotFor(set, text)
                          : -1;
    // The default is set ahead of the optional read.
    entry->firingDelay = 1.0f;
    Config_GetFloat(config, Config_Path({key, "FiringDelay"}), &entry->firingDelay);
    if (Config_GetString(config, Config_Path({key, "Purpose"}), text, sizeof(text)))
        entry->data.purpose = KeyHash(text);
    // Only a result of 0 withholds the flag; a result of 2 makes the entry selectable just as 1
    // does.
    if (Config_GetBoolOr2(config, Config_Path({key, "Selectable"})) != 0)
        entry->flags |= kEntrySelectable;
    for (uint32_t i = 0; i < 4; ++i)
    {
        char name[16];
        // Reads FPVal0 to FPVal3 into values[0] to values[3].
        std::snprintf(name, sizeof(name), "FPVal%u", i);
        Config_GetFloat(config, Config_Path({key, name}), &entry->data.values[i]);
    }
    ReadMessages(config, key, &entry->data);

    ProjectileType* type = FindType(typeHash);
    if (!type)
        return;
    // Three entries naming one type end up with one definition, a refCount of 3 and a single stock
    // of numInWorld objects between them, whichever sets they belong to.
    if (type->def)
    {
        ++type->def->refCount;
        entry->def = type->def;
    }
    else
    {
        // The type's file is another file: this one's sections stay.
        entry->def = BuildDefinition(type);
    }
    if (!entry->def)
        return;
    // This has to wait for the definition, which holds the mode hashes. A missing or unmatched
    // name leaves fireMode at 0, the first mode in the file.
    if (Config_GetString(config, Config_Path({key, "fireModeName"}), text, sizeof(text)))
    {
        const uint32_t mode = KeyHash(text);
        for (uint32_t i = 0; i < entry->def->modeCount; ++i)
            if (entry->def->modeHashes[i] == mode)
            {
                entry->fireMode = i;
                break;
            }
    }
}

// An entry must be enabled in every case. With ammoOnly set it also needs ammo in its slot, except
// that an entry without a valid slot passes as unlimited.
bool Qualifies(const ProjectileSet* set, const ProjectileEntry* entry, int ammoOnly)
{
    if (!(entry->flags & kEntryEnabled))
        return false;
    if (!ammoOnly || entry->ammoSlot < 0 || uint32_t(entry->ammoSlot) >= set->ammoSlotCount)
        return true;
    return set->ammoSlots[entry->ammoSlot].current != 0;
}

// Adds the impact point to a damage message only when its second argument is present and nonzero.
// The point is taken from the manager at that moment, so it must be stored before the message is
// handled.
void Handler_ApplyDamage(Message* message, void*, void*)
{
    Variable* second = Message_GetArg(message, 1);
    if (Message_GetArgCount(message) >= 2 && second && Variable_GetRaw(second) != 0)
        if (auto* payload = static_cast<Vector3d*>(Message_AllocPayload(message, sizeof(Vector3d))))
            *payload = g_manager->impactPoint;
}

void Handler_ApplyForce(Message* message, void*, void*)
{
    // The payload holds two vectors, the point first and then the direction, and its reader
    // depends on that order.
    if (auto* payload = static_cast<Vector3d*>(Message_AllocPayload(message, 2 * sizeof(Vector3d))))
    {
        payload[0] = g_manager->impactPoint;
        payload[1] = g_manager->forceDirection;
    }
}
} // namespace

ProjectileManager* Projectiles_GetManager()
{
    return g_manager;
}

void Projectiles_Init()
{
    // A second call changes nothing, so loaded types and the clock survive it.
    if (g_manager)
        return;
    g_manager = static_cast<ProjectileManager*>(Mem_Calloc(sizeof(ProjectileManager), alignof(ProjectileManager)));
    if (!g_manager)
        return;
    // The position of a name is the kind value KindOf returns for it, so the order must match the
    // kind values.
    const char* kinds[4] = {"THROW", "STRAIGHT", "HOMING", "FRAME_FOLLOW"};
    for (int k = 0; k < 4; ++k)
        g_manager->kindHashes[k] = KeyHash(kinds[k]);
    g_manager->handlers = Message_CreateHandlerTable();
    Message_RegisterHandler(g_manager->handlers, "MSG_APPLY_DAMAGE", Handler_ApplyDamage);
    Message_RegisterHandler(g_manager->handlers, "MSG_APPLY_FORCE", Handler_ApplyForce);
}

void Projectiles_Shutdown()
{
    if (!g_manager)
        return;
    // Types go first, since freeing them works through g_manager and does nothing once that is
    // null.
    Projectiles_FreeTypes();
    Message_DestroyHandlerTable(&g_manager->handlers);
    Mem_Free(g_manager);
    g_manager = nullptr;
}

// Appends to the list and creates the pool only if there is none. No projectile file is opened
// here, so a type that no set uses costs just its record.
void Projectiles_LoadTypes(const char* path)
{
    if (!g_manager)
        return;
    if (!g_manager->pool)
        g_manager->pool = Objects_CreatePool();
    ConfigEntry* config = Config_Load(path);
    if (!config)
        return;
    Config_SetSection(config, nullptr);
    Config_SetSubSection(config, nullptr);
    for (ConfigEntry* e = Config_FirstChild(config, "projectileTypes"); e; e = Config_NextSibling(e))
    {
        char file[260];
        if (!Config_GetString(config, Config_Path({"projectileTypes", e->key, "projectileFilename"}), file,
                              sizeof(file)))
            continue;
        ProjectileType* type = Append(&g_manager->types, &g_manager->typeCount);
        if (!type)
            break;
        // The type is known by its key in the list, not by its file name, and this is what an
        // entry's projectileName must match.
        type->nameHash = e->keyHash;
        std::snprintf(type->fileName, sizeof(type->fileName), "%s", file);
        // A type without a count keeps the zero from Append and gets an empty stock.
        Config_GetUInt(config, Config_Path({"projectileTypes", e->key, "numInWorld"}), &type->numInWorld);
    }
    Config_Release(config);
}

void Projectiles_FreeTypes()
{
    if (!g_manager)
        return;
    // Definitions still held by sets lose their stock with the pool.
    for (uint32_t i = 0; i < g_manager->typeCount; ++i)
        if (ProjectileDef* def = g_manager->types[i].def)
        {
            // Definitions are owned by the sets and may outlive the type list. They are cut loose
            // before the pool is destroyed, so that releasing them later frees only their own
            // memory and does not touch the objects again.
            def->type = nullptr;
            std::memset(def->objects, 0, sizeof(GameObject*) * g_manager->types[i].numInWorld);
        }
    Objects_DestroyPool(g_manager->pool);
    // Together with the cleared list below, this lets Projectiles_LoadTypes start over with a new
    // pool.
    g_manager->pool = nullptr;
    Mem_Free(g_manager->types);
    g_manager->types = nullptr;
    g_manager->typeCount = 0;
}

void Projectiles_Update(float dt)
{
    if (!g_manager)
        return;
    // The clock moves before the objects do, so a projectile that asks for the time during its
    // update sees the end of this step.
    g_manager->clock += dt;
    Objects_UpdatePool(g_manager->pool, dt);
}

float Projectiles_GetClock()
{
    return g_manager ? g_manager->clock : 0.0f;
}

Pool* Projectiles_GetPool()
{
    return g_manager ? g_manager->pool : nullptr;
}

// Reads the groups first and the ammo defaults second. The caller owns the result and frees it
// with ProjectileSet_Destroy. Until ProjectileSet_Reset runs, no entry is enabled and every ammo
// count is zero.
ProjectileSet* Projectiles_Load(const char* path, const char* prefix)
{
    if (!g_manager)
        return nullptr;
    ConfigEntry* config = Config_Load(path);
    if (!config)
        return nullptr;
    auto* set = static_cast<ProjectileSet*>(Mem_Calloc(sizeof(ProjectileSet), alignof(ProjectileSet)));
    if (!set)
    {
        Config_Release(config);
        return nullptr;
    }
    char section[1024];
    // A prefix of "a" selects the section a::projectiles; without one it is plain projectiles.
    std::snprintf(section, sizeof(section), "%s%s%s", prefix ? prefix : "", prefix ? "::" : "", "projectiles");
    Config_SetSection(config, section);
    Config_SetSubSection(config, nullptr);
    for (ConfigEntry* g = Config_FirstChild(config, "projectileGroups"); g; g = Config_NextSibling(g))
    {
        ProjectileGroup* group = Append(&set->groups, &set->groupCount);
        if (!group)
            break;
        group->nameHash = g->keyHash;
        char subSection[1024];
        std::snprintf(subSection, sizeof(subSection), "projectileGroups::%s", g->key);
        // Config entries form a flat list with depths, so the group's first child is the next
        // entry if that lies deeper. Otherwise the group is empty and the loop does not run.
        for (ConfigEntry* e = g->next && g->next->depth > g->depth ? g->next : nullptr; e; e = Config_NextSibling(e))
        {
            // The array may move while the group is being read. Afterwards it must stay put,
            // because a projectile in flight is matched to its entry by the address of the entry's
            // data.
            ProjectileEntry* entry = Append(&group->entries, &group->entryCount);
            if (!entry)
                break;
            entry->nameHash = e->keyHash;
            Config_SetSubSection(config, subSection);
            ReadEntry(config, set, entry, e->key);
        }
        Config_SetSubSection(config, nullptr);
    }
    // Slots exist only for resources that some entry named, so this pass must follow the groups. A
    // default for any other resource finds no slot and is dropped.
    for (ConfigEntry* a = Config_FirstChild(config, "projectileAmmoDefaults"); a; a = Config_NextSibling(a))
    {
        uint32_t ammo = 0;
        Config_SetSubSection(config, "projectileAmmoDefaults");
        const int found = Config_GetUInt(config, Config_Path({a->key, "defaultAmmo"}), &ammo);
        Config_SetSubSection(config, nullptr);
        for (uint32_t i = 0; found && i < set->ammoSlotCount; ++i)
            if (set->ammoSlots[i].resourceHash == a->keyHash)
                set->ammoSlots[i].defaults = ammo;
    }
    Config_Release(config);
    return set;
}

// Clears the caller's pointer, then takes each entry apart in a fixed order: park its projectiles,
// free its messages, release its definition. Parking comes first because flying projectiles still
// use the messages, and the last release destroys the objects themselves.
void ProjectileSet_Destroy(ProjectileSet** set)
{
    if (!set || !*set)
        return;
    ProjectileSet* s = *set;
    *set = nullptr;
    for (uint32_t g = 0; g < s->groupCount; ++g)
    {
        ProjectileGroup& group = s->groups[g];
        for (uint32_t e = 0; e < group.entryCount; ++e)
        {
            // The stock is shared with other entries and sets, so the loop below parks only
            // objects that have a firer and carry exactly this entry's data. Others of the same
            // type fly on.
            ProjectileEntry& entry = group.entries[e];
            // Projectiles of this set still in flight carry its data: park them.
            if (entry.def && entry.def->type)
                for (uint32_t i = 0; i < entry.def->type->numInWorld; ++i)
                    if (GameObject* object = entry.def->objects[i])
                        if (Projectile_GetFirer(object) && Projectile_GetData(object) == &entry.data)
                            Projectile_DeactivateForFirer(object, nullptr);
            for (uint32_t m = 0; m < entry.data.messageCount; ++m)
                VariableList_Destroy(&entry.data.messages[m]);
            Mem_Free(entry.data.messages);
            ReleaseDefinition(entry.def);
        }
        Mem_Free(group.entries);
    }
    Mem_Free(s->groups);
    Mem_Free(s->ammoSlots);
    Mem_Free(s);
}

void ProjectileSet_Reset(ProjectileSet* set)
{
    if (!set)
        return;
    // Ammo is refilled before any selection, because the selection below skips entries whose slot
    // is empty.
    for (uint32_t i = 0; i < set->ammoSlotCount; ++i)
        set->ammoSlots[i].current = set->ammoSlots[i].defaults;
    for (uint32_t g = 0; g < set->groupCount; ++g)
    {
        ProjectileGroup* group = &set->groups[g];
        for (uint32_t e = 0; e < group->entryCount; ++e)
        {
            ProjectileEntry& entry = group->entries[e];
            // Enabled is made equal to selectable, undoing changes made to it since the last
            // reset.
            entry.flags = (entry.flags & kEntrySelectable) ? entry.flags | kEntryEnabled : entry.flags & ~kEntryEnabled;
        }
        ProjectileGroup_SelectFirst(set, group, 1);
    }
    set->currentGroup = 0;
    if (set->groupCount > 0)
        ProjectileGroup_SelectNext(set, &set->groups[0], 1, 0);
}

// The node and position are kept as pointers and read later, so a moving target is followed, and
// both must stay valid until the target is replaced. The offset is copied, and null means zero.
void ProjectileSet_SetTarget(ProjectileSet* set, Node* node, const Vector3d* position, const Vector3d* offset)
{
    if (!set)
        return;
    set->target.node = node;
    set->target.position = position;
    set->target.offset = offset ? *offset : Vector3d{0.0f, 0.0f, 0.0f};
}

// With duplicate names the first one wins. A null set ends the loop at once and gives null.
ProjectileGroup* ProjectileSet_FindGroup(ProjectileSet* set, uint32_t hash)
{
    for (uint32_t i = 0; set && i < set->groupCount; ++i)
        if (set->groups[i].nameHash == hash)
            return &set->groups[i];
    return nullptr;
}

ProjectileEntry* ProjectileGroup_FindEntry(ProjectileGroup* group, uint32_t hash)
{
    for (uint32_t i = 0; group && i < group->entryCount; ++i)
        if (group->entries[i].nameHash == hash)
            return &group->entries[i];
    return nullptr;
}

ProjectileGroup* ProjectileSet_GetCurrentGroup(ProjectileSet* set)
{
    // The range test also covers a set without groups, where index 0 is already out of range.
    if (!set || set->currentGroup >= set->groupCount)
        return nullptr;
    return &set->groups[set->currentGroup];
}

ProjectileEntry* ProjectileGroup_GetCurrentEntry(ProjectileGroup* group)
{
    if (!group || group->currentEntry >= group->entryCount)
        return nullptr;
    return &group->entries[group->currentEntry];
}

// A missing set or group passes through as null, so callers need just one test.
ProjectileEntry* ProjectileSet_GetCurrentEntry(ProjectileSet* set)
{
    return ProjectileGroup_GetCurrentEntry(ProjectileSet_GetCurrentGroup(set));
}

void ProjectileGroup_SelectFirst(ProjectileSet* set, ProjectileGroup* group, int ammoOnly)
{
    if (!group)
        return;
    // Index 0 stays selected when nothing qualifies, so a current entry is no proof that it is
    // enabled or has ammo.
    group->currentEntry = 0;
    for (uint32_t i = 0; i < group->entryCount; ++i)
        if (Qualifies(set, &group->entries[i], ammoOnly))
        {
            group->currentEntry = i;
            return;
        }
}

void ProjectileGroup_SelectNext(ProjectileSet* set, ProjectileGroup* group, int ammoOnly, int allowWrap)
{
    if (!group || group->entryCount <= 1)
        return;
    // Tries every other entry once, starting after the current one. With three entries and current
    // 2, the order is 0, then 1.
    for (uint32_t step = 1; step < group->entryCount; ++step)
    {
        const uint32_t i = (group->currentEntry + step) % group->entryCount;
        if (!Qualifies(set, &group->entries[i], ammoOnly))
            continue;
        // The first entry that qualifies ends the search even if it is not taken. Without
        // wrapping, an index below the current one means that none after the current one
        // qualified, so the selection stays.
        if (allowWrap || i > group->currentEntry)
            group->currentEntry = i;
        return;
    }
}
