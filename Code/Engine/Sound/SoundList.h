// Sound lists: sounds named in configuration, played by name and variant.
// Each loaded list keeps its entries in a group that its owner frees.
#pragma once

#include <cstdint>

struct ConfigEntry;
struct Node;
struct Pool;
struct Sound;

enum : uint32_t
{
    kSoundListLooping = 2,
};

struct SoundListEntry
{
    uint32_t nameHash; // Hash_String of the name, white space skipped, upper-cased
    uint32_t variant;  // its place among the entries of that name in its group
    uint32_t flags;
    uint32_t group;    // 0: added without a group
    Sound* sound;
};

void SoundList_Init();
Pool* SoundList_GetPool();

// Loads the file and adds an entry called name. With a group address holding
// 0 a new group is made and written back. The name's hash, or 0 when the file
// does not load.
uint32_t SoundList_Add(const char* file, const char* name, uint32_t flags, uint32_t* group);
// Adds every entry of "SoundList" (name = file) under the handle's
// sub-section, joined with subSection for the time of the call; a name with
// "SoundSettings" :: name :: "Looping" true is looping.
void SoundList_Load(ConfigEntry* config, const char* subSection, uint32_t* group);

SoundListEntry* SoundList_Find(uint32_t nameHash, uint32_t group, uint32_t variant);
uint32_t SoundList_CountVariants(uint32_t nameHash, uint32_t group);
// Finds nothing: always none.
SoundListEntry* SoundList_FindByName(const char* name, uint32_t group);

// A looping entry's new instance, which the caller releases; none for others.
// Frequency and pan of 0 leave the sound's own.
Sound* SoundList_PlayEntry(SoundListEntry* entry, float volume, uint32_t frequency, float pan, Node* node);
Sound* SoundList_Play(uint32_t nameHash, uint32_t group, uint32_t variant, float volume, uint32_t frequency,
                      float pan, Node* node);
Sound* SoundList_PlayByName(const char* name, uint32_t group, uint32_t variant, float volume, uint32_t frequency,
                            float pan, Node* node);

// A record of plays for tests, off unless one turns it on: each play of an
// entry that has a sound, in order.
struct SoundListPlay
{
    uint32_t nameHash;
    uint32_t group;
    uint32_t variant;
    float volume;
    uint32_t frequency;
};
// Turning it on or off empties it; the shut-down turns it off.
void SoundList_RecordPlays(int on);
uint32_t SoundList_GetPlayCount();
// Play i below the count, or none.
const SoundListPlay* SoundList_GetPlay(uint32_t i);

// Frees the group's entries and sets it to 0; none is ignored.
void SoundList_FreeGroup(uint32_t* group);
// Ends every non-looping instance, frees every entry and numbers groups from 2 again.
void SoundList_Clear();
void SoundList_Shutdown();
