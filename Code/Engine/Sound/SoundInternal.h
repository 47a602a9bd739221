// The sound module's state, shared by its sources only.
#pragma once

#include "Engine/Base/Maths.h"
#include "Engine/Base/Pool.h"
#include "Engine/Sound/Sound.h"
#include "Engine/Sound/Wave.h"

#include <cstdint>

constexpr int kSoundListeners = 4;
constexpr int kSoundAttenuationEntries = 256;

// A streamed sound's file and where it has got to.
struct SoundStream
{
    WaveFile* file;
    WaveChunk data; // its size counts down as data is read
    WaveChunk riff;
    uint32_t endOffset; // where the file's data ends in the buffer, once ending
    uint32_t lastPlayCursor;
    uint32_t bytesPerSecond;
    uint32_t position; // bytes played, modulo the RIFF size
    uint32_t base;     // what the play cursor is added to
    uint32_t endPosition; // the position at which the data ends, once ending
};

struct SoundDeviceRecord
{
    int32_t deviceIndex; // -1: the default device
    char description[128];
    int32_t primary;
};

enum : uint32_t
{
    kSoundRefreshDeferVolumes = 1, // instances' volumes wait for the update
    kSoundRefreshApplyVolumes = 2, // the update gives every voice its volume again
};

struct SoundModule
{
    int32_t device; // 1 while a sound device is open
    SoundDeviceRecord* devices;
    int32_t deviceCount;
    Pool* voices;
    Pool* streams;
    NameTable* loaded;
    float masterVolume;
    float defaultRange;
    float rangeScale;
    Node* listeners[kSoundListeners];
    Sound* playing;
    uint32_t refresh;
    int32_t attenuation[kSoundAttenuationEntries];
};

SoundModule& Sound_GetModule();

// The whole buffer of a sound held whole, else the stream's next half.
int Sound_FillBuffer(Sound* sound, WaveFile* file, WaveChunk* data);
int Sound_FillStream(Sound* sound);
void Sound_RefillStream(Sound* sound);
// Back to the start of its data with the first half filled, playing.
int Sound_StartStream(Sound* sound);
// Closes a stream's file and frees its record.
void Sound_ReleaseStream(Sound* sound);
