/*
 * Manages a pool of voices: loaded sources, instances duplicated from them, and streams, told
 * apart by kSoundLoaded and the stream pointer. Playing copies a loaded sound's buffer and
 * settings into a new voice, and Sound_Start links it into the playing list. Sound_Update then
 * frees instances that have stopped, reads the listeners, and starts, refills and positions the
 * voices that remain. The shared state sits in g_module, so Sound_Init has to run first; without
 * an open device no voice is made or played.
 */
#include "Engine/Sound/Sound.h"

#include "Engine/Base/Memory.h"
#include "Engine/Core/App.h"
#include "Engine/Core/CmdLine.h"
#include "Engine/Sound/SoundInternal.h"
#include "Platform/Audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kMinimumLevel = 0.00001f;
constexpr float kMaximumGain = 10.0f;

SoundModule g_module;
// Kept outside g_module, which Sound_Init and Sound_Shutdown reset, so the callback survives both.
SoundNodeMatrixFn g_nodeMatrix = nullptr;

bool Ready()
{
    return g_module.device != 0;
}

void FillAttenuationTable()
{
    // The entries rise ever faster: entry 0 is 10240 / 256 - 40 = 0, entry 128 is 10240 / 16 - 40
    // = 600 and entry 255 is 9980.
    for (int i = 0; i < kSoundAttenuationEntries; ++i)
    {
        const float p = std::exp2f(8.0f - static_cast<float>(i) / 32.0f);
        g_module.attenuation[i] = static_cast<int32_t>(10240.0f / p - 40.0f);
    }
}

int AddDevice(int deviceIndex, const char* description, void*)
{
    SoundModule& m = g_module;
    const size_t needed = sizeof(SoundDeviceRecord) * static_cast<size_t>(m.deviceCount + 1);
    void* grown = Mem_Realloc(m.devices, 4, needed);
    if (!grown || Mem_Size(grown) < needed)
        return 0; // out of memory: the list ends here
    m.devices = static_cast<SoundDeviceRecord*>(grown);
    SoundDeviceRecord& record = m.devices[m.deviceCount++];
    record.deviceIndex = deviceIndex;
    record.primary = deviceIndex < 0 ? 1 : 0;
    std::strncpy(record.description, description, sizeof record.description - 1);
    record.description[sizeof record.description - 1] = '\0';
    return 1;
}

// Looks for the device of that place in the list the system gives.
struct OutputSearch
{
    int32_t wanted; // in the order of the device list, the default device first
    int32_t seen;
    int found;
};

int FindOutput(int deviceIndex, const char*, void* data)
{
    OutputSearch* search = static_cast<OutputSearch*>(data);
    // Returning 1 asks for the next device and 0 ends the enumeration; with wanted at 2 the third
    // device reported is taken.
    if (search->seen++ != search->wanted)
        return 1;
    search->found = deviceIndex;
    return 0;
}

void Link(Sound* sound)
{
    sound->prev = nullptr;
    sound->next = g_module.playing;
    if (g_module.playing)
        g_module.playing->prev = sound;
    g_module.playing = sound;
}

bool IsLinked(const Sound* sound)
{
    return sound->prev || g_module.playing == sound;
}

void Unlink(Sound* sound)
{
    // The list head and an unlinked voice both have a null prev; without this check an unlinked
    // voice would replace the head with its own null next and lose the list.
    if (!IsLinked(sound))
        return;
    if (sound->prev)
        sound->prev->next = sound->next;
    else
        g_module.playing = sound->next;
    if (sound->next)
        sound->next->prev = sound->prev;
    sound->prev = sound->next = nullptr;
}

// Frees the voice whatever holds it.
void ReleaseEntry(Sound* sound)
{
    Unlink(sound);
    if (sound->stream)
        Sound_ReleaseStream(sound);
    AudioBuffer_Release(sound->buffer);
    Pool_Free(g_module.voices, sound);
}

int ReleaseEach(void* entry, void*)
{
    ReleaseEntry(static_cast<Sound*>(entry));
    return 0;
}

bool IsInstance(const Sound* sound)
{
    return !(sound->flags & kSoundLoaded) && !sound->stream;
}

int ReleaseIfShortInstance(void* entry, void*)
{
    Sound* sound = static_cast<Sound*>(entry);
    if (IsInstance(sound) && !(sound->flags & kSoundLooping))
        Sound_Release(&sound);
    return 0;
}

int PauseIfInstance(void* entry, void* pause)
{
    Sound* sound = static_cast<Sound*>(entry);
    if (IsInstance(sound))
        Sound_Pause(sound, *static_cast<int*>(pause));
    return 0;
}

float Lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

struct Ears
{
    Matrix inverse[kSoundListeners];
    bool present[kSoundListeners];
};

// Volume and pan from the loudest of the listeners.
void Update3D(Sound* sound, const Ears& ears)
{
    Matrix world;
    g_nodeMatrix(sound->node, &world);
    const Vector3d position = world.pos;
    float left = 0.0f;
    float right = 0.0f;
    for (int slot = 0; slot < kSoundListeners; ++slot)
    {
        if (!ears.present[slot])
            continue;
        const float range = sound->range * g_module.rangeScale;
        Vector3d q;
        Matrix_TransformPoint(&q, &position, &ears.inverse[slot]);
        const float distance = Vec3_Length(&q);
        // The negated test also skips a NaN distance, and with a range of 0 no listener hears the
        // voice.
        if (!(distance < range))
            continue;
        // Full at the listener and 0 at the range: with a scaled range of 40, rolloff 1 and
        // distance 10 it is 1 - 0.25 = 0.75.
        const float fade = 1.0f - std::pow(distance / range, sound->rolloff);
        // Height is dropped so that only the horizontal direction counts; the small remainder
        // keeps the length above zero when the sound is right at or above the listener.
        q.y = 0.01f;
        Vec3_Normalize(&q);
        const float ahead = q.z;
        const float toRight = q.x;
        const float floor = ahead > 0.0f ? 0.3f : 0.2f;
        // A sound directly to the right gives about 0.2 left and 1.0 right before the fade;
        // straight ahead both are about 0.75, straight behind about 0.7.
        const float l = std::clamp(Lerp(floor, 1.2f, (1.0f - toRight) * 0.5f), 0.0f, 1.0f) * fade;
        const float r = std::clamp(Lerp(floor, 1.2f, (1.0f + toRight) * 0.5f), 0.0f, 1.0f) * fade;
        left = std::max(left, l);
        right = std::max(right, r);
    }
    left = std::clamp(left, 0.0f, 1.0f);
    right = std::clamp(right, 0.0f, 1.0f);
    // Ears at 0.15 and 0.75 give a pan of 0.6 and a volume of 0.75 times the gain. With no
    // listener in range both are 0 and the voice is silent.
    Sound_SetPan(sound, right - left);
    Sound_SetVolume(sound, sound->gain * std::max(left, right));
}

int UpdateVoice(void* entry, void* data)
{
    Sound* sound = static_cast<Sound*>(entry);
    const Ears* ears = static_cast<const Ears*>(data);
    // The flag stays set when starting fails, so the next update tries again.
    if ((sound->flags & kSoundStartPending) && Sound_Start(sound))
        sound->flags &= ~kSoundStartPending;
    // Setting the stored volume again makes Sound_SetVolume multiply in the new master volume.
    // Positioning comes later because it decides the final volume of voices with a node.
    if (!(sound->flags & kSoundLoaded) && (g_module.refresh & kSoundRefreshApplyVolumes))
        Sound_SetVolume(sound, sound->volume);
    if (sound->stream)
        Sound_RefillStream(sound);
    if (sound->node && g_nodeMatrix)
        Update3D(sound, *ears);
    return 0;
}
} // namespace

void Sound_SetNodeMatrixFn(SoundNodeMatrixFn fn)
{
    g_nodeMatrix = fn;
}

SoundModule& Sound_GetModule()
{
    return g_module;
}

void Sound_Init()
{
    g_module = SoundModule{};
    FillAttenuationTable();
    // The list is built before the device is opened, so it exists even when opening fails;
    // Sound_Shutdown frees it in either case.
    Audio_EnumerateDevices(AddDevice, nullptr);
    if (!Audio_Open(Sound_GetChosenOutput()))
        return;
    g_module.device = 1;
    g_module.voices = Pool_Create(sizeof(Sound), 4);
    g_module.streams = Pool_Create(sizeof(SoundStream), 4);
    g_module.loaded = NameTable_Create();
    g_module.masterVolume = 1.0f;
    g_module.defaultRange = 40.0f;
    g_module.rangeScale = 1.0f;
}

int Sound_GetChosenOutput()
{
    int count = 0;
    char** args = System_GetArgs(&count);
    int32_t choice = 0;
    CmdLine_GetInts(count, args, 0, {{"SoundDevice", &choice}});
    // The answer starts at -1, the default device, and stays there for a choice of 0, a negative
    // one or one past the end of the list.
    OutputSearch search{choice, 0, -1};
    if (choice > 0)
        Audio_EnumerateDevices(FindOutput, &search);
    return search.found;
}

void Sound_Update(float dt)
{
    if (!Ready())
        return;
    for (Sound* sound = g_module.playing; sound;)
    {
        // Read now, since Sound_Release unlinks and frees the voice.
        Sound* next = sound->next;
        // A paused voice isn't playing either, so its flag keeps it from being taken for finished.
        if (!(AudioBuffer_GetStatus(sound->buffer) & kAudioStatusPlaying) && !(sound->flags & kSoundPaused))
            Sound_Release(&sound);
        sound = next;
    }

    // Every positioned voice hears through the same listeners this frame.
    Ears ears{};
    for (int slot = 0; slot < kSoundListeners; ++slot)
    {
        if (!g_module.listeners[slot] || !g_nodeMatrix)
            continue;
        Matrix world;
        g_nodeMatrix(g_module.listeners[slot], &world);
        Matrix_Invert(&ears.inverse[slot], &world);
        ears.present[slot] = true;
    }
    // Cleared before the walk so that Sound_SetVolume writes instance volumes to the buffers
    // again; the apply bit goes after the walk, when every voice has seen it.
    g_module.refresh &= ~kSoundRefreshDeferVolumes;
    Pool_ForEach(g_module.voices, UpdateVoice, &ears);
    g_module.refresh &= ~kSoundRefreshApplyVolumes;
}

void Sound_Shutdown()
{
    if (Ready())
    {
        // Entries are freed whatever their reference count, while both pools still exist to take
        // them back. After shutdown Sound_Release only clears the caller's pointer.
        Pool_ForEach(g_module.voices, ReleaseEach, nullptr);
        Pool_Release(&g_module.voices);
        Pool_Release(&g_module.streams);
        NameTable_Destroy(g_module.loaded);
        Audio_Close();
    }
    Mem_Free(g_module.devices);
    g_module = SoundModule{};
}

int32_t Sound_GetAttenuation(int index)
{
    return g_module.attenuation[std::clamp(index, 0, kSoundAttenuationEntries - 1)];
}

int32_t Sound_VolumeToAttenuation(float x)
{
    // Volume 0.5 arrives as -0.5: 0.5 * 255 is cut to 127, whose entry is 586, so the result is
    // -586, or -5.86 dB.
    const int index = std::clamp(static_cast<int>(std::fabs(x) * 255.0f), 0, kSoundAttenuationEntries - 1);
    const int32_t value = g_module.attenuation[index];
    return x < 0.0f ? -value : value;
}

void Sound_SetMasterVolume(float volume)
{
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (volume == g_module.masterVolume)
        return;
    g_module.masterVolume = volume;
    g_module.refresh |= kSoundRefreshDeferVolumes | kSoundRefreshApplyVolumes;
}

float Sound_GetMasterVolume()
{
    return g_module.masterVolume;
}

// A null node empties the slot. Updates read the node through this pointer, so it must be removed
// here before it is destroyed.
void Sound_SetListener(Node* node, uint32_t slot)
{
    if (slot < kSoundListeners)
        g_module.listeners[slot] = node;
}

void Sound_SetMainListener(Node* node)
{
    Sound_SetListener(node, 0);
}

void Sound_SetDefaultRange(float range)
{
    g_module.defaultRange = range;
}

void Sound_SetRangeScale(float scale)
{
    g_module.rangeScale = scale;
}

int Sound_PlayCopy(Sound* loaded, Sound** instance, Node* node, int looping)
{
    if (!Ready() || !loaded)
        return 0;
    Sound* sound = static_cast<Sound*>(Pool_Alloc(g_module.voices));
    if (!sound)
        return 0;
    sound->buffer = AudioBuffer_Duplicate(loaded->buffer);
    if (!sound->buffer)
    {
        Pool_Free(g_module.voices, sound);
        return 0;
    }
    sound->node = node;
    // A positioned voice starts silent and gets its level from the next update, once its distance
    // to the listeners is known.
    if (node)
        AudioBuffer_SetVolume(sound->buffer, kAudioVolumeSilent);
    else
        Sound_SetVolume(sound, loaded->volume);
    if (looping)
        sound->flags |= kSoundLooping;
    if (!Sound_Start(sound))
        sound->flags |= kSoundStartPending;
    sound->gain = loaded->gain;
    sound->range = loaded->range;
    sound->rolloff = loaded->rolloff;
    if (instance)
        *instance = sound;
    return 1;
}

int Sound_Play(Sound* loaded, Node* node)
{
    return Sound_PlayCopy(loaded, nullptr, node, 0);
}

Sound* Sound_PlayInstance(Sound* loaded, Node* node)
{
    Sound* instance = nullptr;
    return Sound_PlayCopy(loaded, &instance, node, 1) ? instance : nullptr;
}

int Sound_Start(Sound* sound)
{
    if (!Ready() || !sound)
        return 0;
    sound->flags &= ~kSoundPaused; // a started voice plays, whatever it did before
    if (sound->stream)
        return Sound_StartStream(sound);
    AudioBuffer_Play(sound->buffer, (sound->flags & kSoundLooping) != 0);
    // A restarted voice may still be listed, and linking it twice would corrupt the list.
    if (!IsLinked(sound))
        Link(sound);
    return 1;
}

void Sound_StartOrDefer(Sound* sound, int defer)
{
    if (!Ready() || !sound)
        return;
    if (defer || !Sound_Start(sound))
        sound->flags |= kSoundStartPending;
}

void Sound_Pause(Sound* sound, int pause)
{
    if (!Ready() || !sound)
        return;
    if (pause)
    {
        // A voice that has stopped, or never started, has nothing to resume.
        if ((sound->flags & kSoundPaused) || !(AudioBuffer_GetStatus(sound->buffer) & kAudioStatusPlaying))
            return;
        AudioBuffer_Stop(sound->buffer);
        sound->flags |= kSoundPaused;
    }
    else if (sound->flags & kSoundPaused)
    {
        AudioBuffer_Play(sound->buffer, (sound->flags & kSoundLooping) != 0);
        sound->flags &= ~kSoundPaused;
    }
}

void Sound_PauseAll(int pause)
{
    if (Ready())
        Pool_ForEach(g_module.voices, PauseIfInstance, &pause);
}

void Sound_Release(Sound** sound)
{
    if (!sound)
        return;
    Sound* s = *sound;
    *sound = nullptr;
    if (!Ready() || !s)
        return;
    Unlink(s);
    // The name table counts the holders of a loaded sound; a result of 0 means others remain, so
    // the voice stays.
    if ((s->flags & kSoundLoaded) && !NameTable_Release(g_module.loaded, s))
        return;
    ReleaseEntry(s);
}

void Sound_ReleaseAllInstances()
{
    if (Ready())
        Pool_ForEach(g_module.voices, ReleaseIfShortInstance, nullptr);
}

void Sound_SetVolume(Sound* sound, float volume)
{
    if (!Ready() || !sound)
        return;
    if (volume > 1.0f)
        volume = 1.0f;
    if (volume < kMinimumLevel)
        volume = 0.0f;
    sound->volume = volume;
    // A stream ignores the master volume, and a loaded sound only stores its own for
    // Sound_PlayCopy. An instance at 0.5 under a master of 0.5 passes 0.25 - 1 = -0.75, which
    // gives -2465.
    if (sound->stream)
        AudioBuffer_SetVolume(sound->buffer, Sound_VolumeToAttenuation(volume - 1.0f));
    else if (!(sound->flags & kSoundLoaded) && !(g_module.refresh & kSoundRefreshDeferVolumes))
        AudioBuffer_SetVolume(sound->buffer, Sound_VolumeToAttenuation(volume * g_module.masterVolume - 1.0f));
}

void Sound_SetPan(Sound* sound, float pan)
{
    if (Ready() && sound)
        AudioBuffer_SetPan(sound->buffer, Sound_VolumeToAttenuation(std::clamp(pan, -1.0f, 1.0f)));
}

void Sound_SetFrequency(Sound* sound, uint32_t hertz)
{
    if (Ready() && sound)
        AudioBuffer_SetFrequency(sound->buffer, hertz);
}

void Sound_SetGain(Sound* sound, float gain)
{
    if (!sound)
        return;
    // Takes effect when an update next positions the voice. A gain of 2 on a level of 0.5 reaches
    // full volume; Sound_SetVolume cuts off the excess beyond 1.
    if (gain > kMaximumGain)
        gain = kMaximumGain;
    if (gain < kMinimumLevel)
        gain = 0.0f;
    sound->gain = gain;
}

float Sound_GetGain(const Sound* sound)
{
    return sound ? sound->gain : 0.0f;
}

void Sound_SetRange(Sound* sound, float range)
{
    if (sound)
        sound->range = range;
}

void Sound_SetRolloff(Sound* sound, float rolloff)
{
    // Higher values keep the sound loud for longer: at half the range, 1 leaves 0.5 and 2 leaves
    // 0.75.
    if (sound)
        sound->rolloff = rolloff;
}
