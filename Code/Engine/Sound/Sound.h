// Sound: wave sounds loaded once and played as many overlapping instances,
// positioned in the world from up to four listener nodes, and long songs
// streamed through a ring buffer that the update refills half by half.
#pragma once

#include <cstdint>

struct AudioBuffer;
struct Matrix;
struct Node;
struct SoundStream;

// Sound flags.
enum : uint32_t
{
    kSoundLoaded = 0x1,      // the shared source of instances; never played itself
    kSoundLooping = 0x2,
    kSoundPaused = 0x4,
    kSoundStartPending = 0x20,
    kSoundSecondHalfNext = 0x40,
    kSoundStreamLoops = 0x80,
    kSoundStreamEnding = 0x100,
};

// Sound_Load flags; other bits only tell apart loads of one file.
enum : uint32_t
{
    kSoundLoadLoopingEntry = 0x2,
    kSoundLoadStreamed = 0x4,
    kSoundLoadStreamLoops = 0x8,
};

// A loaded sound, an instance of one, or a stream.
struct Sound
{
    SoundStream* stream; // none for a sound held whole in its buffer
    AudioBuffer* buffer;
    Node* node;          // where a positioned sound comes from
    uint32_t flags;
    Sound* next;         // the playing list of started instances
    Sound* prev;
    float volume;        // 0..1, the last volume given
    float gain;          // 0..10, the level of a positioned sound
    float range;         // where a positioned sound falls silent
    float rolloff;       // the exponent of the fall-off with distance
};

// Reads a node's world matrix: listeners and positioned sounds are nodes of
// the scene above. Kept over Sound_Init; without one no sound is positioned.
typedef void (*SoundNodeMatrixFn)(Node* node, Matrix* world);
void Sound_SetNodeMatrixFn(SoundNodeMatrixFn fn);

void Sound_Init();
// The sound output the "SoundDevice" option picks (0 or none the system's
// default, 1 and up its playback devices in their order), as Audio_Open takes it.
int Sound_GetChosenOutput();
void Sound_Update(float dt);
void Sound_Shutdown();

// In hundredths of a decibel, for x in -1..1: the attenuation table's entry
// for |x|, negative when x is.
int32_t Sound_VolumeToAttenuation(float x);
int32_t Sound_GetAttenuation(int index);

void Sound_SetMasterVolume(float volume);
float Sound_GetMasterVolume();
// Slots 0 to 3; a listener's world matrix is the ear.
void Sound_SetListener(Node* node, uint32_t slot);
void Sound_SetMainListener(Node* node);
void Sound_SetDefaultRange(float range);
void Sound_SetRangeScale(float scale);

// A loaded sound shared by file name and flags, or none. A file of the same
// name ending in "dwf" is loaded instead when the working folder holds one.
Sound* Sound_Load(const char* name, uint32_t flags);
int Sound_FindDwfTwin(const char* name, char* twin, int size);
// A non-looping instance that releases itself when it ends; 1 or 0.
int Sound_Play(Sound* loaded, Node* node);
// A looping instance; the caller releases it.
Sound* Sound_PlayInstance(Sound* loaded, Node* node);
int Sound_PlayCopy(Sound* loaded, Sound** instance, Node* node, int looping);
int Sound_Start(Sound* sound);
// With defer, or when starting fails, the update starts it.
void Sound_StartOrDefer(Sound* sound, int defer);
void Sound_Pause(Sound* sound, int pause);
// Every instance; loaded sounds and streams stay as they are.
void Sound_PauseAll(int pause);
// Clears *sound. A loaded sound is freed by its last release.
void Sound_Release(Sound** sound);
// Every instance that is not looping.
void Sound_ReleaseAllInstances();

void Sound_SetVolume(Sound* sound, float volume);
void Sound_SetPan(Sound* sound, float pan);
void Sound_SetFrequency(Sound* sound, uint32_t hertz);
void Sound_SetGain(Sound* sound, float gain);
float Sound_GetGain(const Sound* sound);
void Sound_SetRange(Sound* sound, float range);
void Sound_SetRolloff(Sound* sound, float rolloff);

// A stream's place and length in milliseconds; -1 and all bits set when there
// is no sound device or the sound is not a stream.
int32_t Sound_GetPositionMs(const Sound* stream);
uint32_t Sound_GetLengthMs(const Sound* stream);
