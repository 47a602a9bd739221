// Songs streamed from the streams folder of the working folder or of its
// parent, each behind a small handle.
#pragma once

#include <cstdint>

struct Sound;

struct MusicStream
{
    Sound* sound; // streamed
};

void Music_Init();
// Releases the pool; the streams go with the sound system.
void Music_Shutdown();

// "Streams\name.dwf", then ".wav", in the working folder and then its parent;
// none when there is none or it does not load.
MusicStream* Music_Load(const char* name, int looping);
// From the beginning, now or at a later sound update.
void Music_Play(MusicStream* stream);
void Music_Pause(MusicStream* stream, int pause);
// Ignores the master volume.
void Music_SetVolume(MusicStream* stream, float volume);
// -1 and all bits set without a sound device.
int32_t Music_GetPositionMs(const MusicStream* stream);
uint32_t Music_GetLengthMs(const MusicStream* stream);
void Music_Release(MusicStream* stream);
