/*
 * Wraps streamed sounds in small pool handles and forwards playback calls to the sound module.
 * Music_Init must run before Music_Load, which finds a song's file, opens it as a stream and ties
 * it to a handle. That handle owns the sound until Music_Release gives both back.
 */
#include "Engine/Sound/Music.h"

#include "Engine/Base/Pool.h"
#include "Engine/Movie/Movie.h"
#include "Engine/Sound/Sound.h"

#include <initializer_list>
#include <limits>

namespace
{
Pool* g_music = nullptr;
} // namespace

void Music_Init()
{
    g_music = Pool_Create(sizeof(MusicStream), 4);
}

void Music_Shutdown()
{
    Pool_Release(&g_music);
}

MusicStream* Music_Load(const char* name, int looping)
{
    if (!g_music || !name)
        return nullptr;
    char path[1024];
    bool found = false;
    // A .wav in the working folder wins over a .dwf in the parent, and found keeps the winning
    // path from being overwritten.
    for (int fromParent = 0; fromParent < 2 && !found; ++fromParent)
        for (const char* extension : {"dwf", "wav"})
            if (!found && Movie_FindStream(fromParent, name, extension, path, sizeof path))
                found = true;
    if (!found)
        return nullptr;
    Sound* sound = Sound_Load(path, looping ? kSoundLoadStreamed | kSoundLoadStreamLoops : kSoundLoadStreamed);
    if (!sound)
        return nullptr;
    MusicStream* stream = static_cast<MusicStream*>(Pool_Alloc(g_music));
    if (!stream)
    {
        // No handle will own the sound, so it is released here.
        Sound_Release(&sound);
        return nullptr;
    }
    stream->sound = sound;
    return stream;
}

void Music_Play(MusicStream* stream)
{
    if (stream)
        Sound_StartOrDefer(stream->sound, 0);
}

void Music_Pause(MusicStream* stream, int pause)
{
    if (stream)
        Sound_Pause(stream->sound, pause);
}

void Music_SetVolume(MusicStream* stream, float volume)
{
    if (stream)
        Sound_SetVolume(stream->sound, volume);
}

int32_t Music_GetPositionMs(const MusicStream* stream)
{
    return Sound_GetPositionMs(stream ? stream->sound : nullptr);
}

uint32_t Music_GetLengthMs(const MusicStream* stream)
{
    return Sound_GetLengthMs(stream ? stream->sound : nullptr);
}

void Music_Release(MusicStream* stream)
{
    if (!stream || !g_music)
        return;
    // The sound goes first, as its pointer lives inside the handle being freed.
    Sound_Release(&stream->sound);
    Pool_Free(g_music, stream);
}
