/*
 * Keeps named sounds in a pool, each entry found by the hash of its name, its group and its
 * variant. SoundList_Load reads names and files from a config and passes them to SoundList_Add,
 * which loads the sound and hands out a group number on first use. The play calls look an entry up
 * and end in SoundList_PlayEntry. SoundList_Init has to run first, since without the pool nothing
 * is added or found.
 */
#include "Engine/Sound/SoundList.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/Config.h"
#include "Engine/Sound/Sound.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kFirstGroup = 2;

struct SoundListModule
{
    Pool* entries;
    uint32_t nextGroup;
    bool recording;
    std::vector<SoundListPlay> plays;
};

SoundListModule g_lists;

struct Match
{
    uint32_t nameHash;
    uint32_t group;
    uint32_t variant;
    uint32_t count;
};

int IsWanted(void* entry, void* data)
{
    const SoundListEntry* e = static_cast<SoundListEntry*>(entry);
    const Match* m = static_cast<Match*>(data);
    return e->nameHash == m->nameHash && e->group == m->group && e->variant == m->variant;
}

int CountMatch(void* entry, void* data)
{
    const SoundListEntry* e = static_cast<SoundListEntry*>(entry);
    Match* m = static_cast<Match*>(data);
    if (e->nameHash == m->nameHash && e->group == m->group)
        m->count += 1;
    return 0;
}

void FreeEntry(SoundListEntry* entry)
{
    Sound_Release(&entry->sound);
    Pool_Free(g_lists.entries, entry);
}

int FreeIfInGroup(void* entry, void* group)
{
    SoundListEntry* e = static_cast<SoundListEntry*>(entry);
    if (e->group == *static_cast<uint32_t*>(group))
        FreeEntry(e);
    return 0;
}

int FreeAny(void* entry, void*)
{
    FreeEntry(static_cast<SoundListEntry*>(entry));
    return 0;
}

void ApplySettings(Sound* sound, float volume, uint32_t frequency, float pan)
{
    Sound_SetVolume(sound, volume);
    // A frequency or pan of 0 leaves that setting as it is, while the volume is set even at 0. For
    // a looping instance with a node, the next positioning replaces volume and pan.
    if (frequency != 0)
        Sound_SetFrequency(sound, frequency);
    if (pan != 0.0f)
        Sound_SetPan(sound, pan);
}

void FreeAll()
{
    if (g_lists.entries)
        Pool_ForEach(g_lists.entries, FreeAny, nullptr);
}
} // namespace

void SoundList_Init()
{
    g_lists.entries = Pool_Create(sizeof(SoundListEntry), 4);
    g_lists.nextGroup = kFirstGroup;
}

Pool* SoundList_GetPool()
{
    return g_lists.entries;
}

uint32_t SoundList_Add(const char* file, const char* name, uint32_t flags, uint32_t* group)
{
    if (!g_lists.entries || !name)
        return 0;
    Sound* sound = Sound_Load(file, flags);
    if (!sound)
        return 0;
    SoundListEntry* entry = static_cast<SoundListEntry*>(Pool_Alloc(g_lists.entries));
    if (!entry)
    {
        Sound_Release(&sound);
        return 0;
    }
    uint32_t id = 0;
    if (group)
    {
        // Numbered only after loading and allocation have worked, so a failed call leaves *group
        // alone; passing the same variable again adds to the same group.
        if (*group == 0)
            *group = g_lists.nextGroup++;
        id = *group;
    }
    entry->nameHash = Hash_String(name, 1, 1);
    entry->flags = flags;
    entry->group = id;
    entry->sound = sound;
    // The new entry already holds its hash and group and so counts itself: the first of a name
    // gets 1 - 1 = 0, the second 2 - 1 = 1.
    entry->variant = SoundList_CountVariants(entry->nameHash, id) - 1;
    return entry->nameHash;
}

void SoundList_Load(ConfigEntry* config, const char* subSection, uint32_t* group)
{
    if (!config)
        return;
    // A copy, because the subsection is switched below and has to be put back at the end; the
    // zeroed buffer keeps the text terminated.
    char previous[kConfigPrefixSize] = "";
    const char* current = Config_GetSubSection(config);
    if (current)
        std::strncpy(previous, current, sizeof previous - 1);
    if (subSection)
    {
        char joined[kConfigPrefixSize];
        // With "Level" current and "Boss" asked for, this selects "Level::Boss".
        if (current)
            std::snprintf(joined, sizeof joined, "%s::%s", previous, subSection);
        else
            std::snprintf(joined, sizeof joined, "%s", subSection);
        Config_SetSubSection(config, joined);
    }

    for (ConfigEntry* e = Config_FirstChild(config, "SoundList"); e; e = Config_NextSibling(e))
    {
        const char* file = Config_GetEntryValue(e);
        if (!file || !*file)
            continue;
        int32_t looping = 0;
        Config_GetBool(config, Config_Path({"SoundSettings", e->key, "Looping"}), &looping);
        // A file that fails to load is passed over and the rest still load; a key listed twice
        // becomes two variants.
        SoundList_Add(file, e->key, looping ? uint32_t(kSoundListLooping) : 0u, group);
    }

    if (subSection)
        Config_SetSubSection(config, previous);
}

SoundListEntry* SoundList_Find(uint32_t nameHash, uint32_t group, uint32_t variant)
{
    if (!g_lists.entries || nameHash == 0)
        return nullptr;
    Match m{nameHash, group, variant, 0};
    return static_cast<SoundListEntry*>(Pool_ForEach(g_lists.entries, IsWanted, &m));
}

uint32_t SoundList_CountVariants(uint32_t nameHash, uint32_t group)
{
    if (!g_lists.entries)
        return 0;
    Match m{nameHash, group, 0, 0};
    Pool_ForEach(g_lists.entries, CountMatch, &m);
    return m.count;
}

SoundListEntry* SoundList_FindByName(const char* name, uint32_t group)
{
    return nullptr;
}

Sound* SoundList_PlayEntry(SoundListEntry* entry, float volume, uint32_t frequency, float pan, Node* node)
{
    if (!entry || !entry->sound)
        return nullptr;
    // Recorded before playing, so a play that fails to start is listed too.
    if (g_lists.recording)
        g_lists.plays.push_back({entry->nameHash, entry->group, entry->variant, volume, frequency});
    if (!(entry->flags & kSoundListLooping))
    {
        // Set on the loaded sound, so they stay for later plays that pass 0.
        ApplySettings(entry->sound, volume, frequency, pan);
        Sound_Play(entry->sound, node);
        // The instance is freed by the sound update when it ends, so no pointer is returned that
        // could go stale.
        return nullptr;
    }
    Sound* instance = Sound_PlayInstance(entry->sound, node);
    if (instance)
        ApplySettings(instance, volume, frequency, pan);
    return instance;
}

Sound* SoundList_Play(uint32_t nameHash, uint32_t group, uint32_t variant, float volume, uint32_t frequency,
                      float pan, Node* node)
{
    return SoundList_PlayEntry(SoundList_Find(nameHash, group, variant), volume, frequency, pan, node);
}

Sound* SoundList_PlayByName(const char* name, uint32_t group, uint32_t variant, float volume, uint32_t frequency,
                            float pan, Node* node)
{
    // A null name becomes hash 0, which SoundList_Find rejects, so nothing plays.
    return SoundList_Play(name ? Hash_String(name, 1, 1) : 0, group, variant, volume, frequency, pan, node);
}

void SoundList_RecordPlays(int on)
{
    g_lists.recording = on != 0;
    // Switching off also empties the list, so the plays must be read before that.
    g_lists.plays.clear();
}

uint32_t SoundList_GetPlayCount()
{
    return static_cast<uint32_t>(g_lists.plays.size());
}

const SoundListPlay* SoundList_GetPlay(uint32_t i)
{
    // The pointer holds until the next recorded play or SoundList_RecordPlays call, as the vector
    // may move or be emptied.
    return i < g_lists.plays.size() ? &g_lists.plays[i] : nullptr;
}

void SoundList_FreeGroup(uint32_t* group)
{
    if (!group || !g_lists.entries)
        return;
    Pool_ForEach(g_lists.entries, FreeIfInGroup, group);
    *group = 0;
}

void SoundList_Clear()
{
    // Looping instances survive this and remain for their holders to release.
    Sound_ReleaseAllInstances();
    FreeAll();
    // Numbers start again at 2, so a group variable kept from before must be set to 0, or it would
    // match a new group.
    g_lists.nextGroup = kFirstGroup;
}

void SoundList_Shutdown()
{
    Sound_ReleaseAllInstances();
    FreeAll();
    Pool_Release(&g_lists.entries);
    g_lists = SoundListModule{};
}
