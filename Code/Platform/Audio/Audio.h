// Sound output: PCM buffers mixed in software into 44,100 Hz 16-bit stereo
// and played through one of the system's playback devices.
//
// Volumes are in hundredths of a decibel, from 0 (full level) down to -10000
// (silence); pans run from -10000 (right channel silent) to 10000 (left
// channel silent). A buffer plays its data at its own frequency, resampled to
// the output rate through filters that keep what the output cannot carry from
// folding back; a voice starts from silence.
#pragma once

#include <cstdint>

constexpr uint32_t kAudioOutputRate = 44100;

enum : int32_t
{
    kAudioVolumeSilent = -10000,
    kAudioVolumeFull = 0,
    kAudioPanLeft = -10000,
    kAudioPanRight = 10000,
};

enum : uint32_t
{
    kAudioFrequencyMin = 100,
    kAudioFrequencyMax = 200000,
};

// AudioBuffer_GetStatus bits.
enum : uint32_t
{
    kAudioStatusPlaying = 1,
    kAudioStatusLooping = 4,
};

enum : uint16_t
{
    kAudioFormatPcm = 1,
};

// The layout of a wave file's format chunk.
struct AudioFormat
{
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
};

// Calls back once for the default device (index -1) and then once per
// playback device the system lists; a callback returning 0 stops the walk.
typedef int (*AudioDeviceCallback)(int deviceIndex, const char* description, void* data);
void Audio_EnumerateDevices(AudioDeviceCallback callback, void* data);

// Opens the playback device of that index (-1, or an index the system does
// not list, the default device). 0 when no device can be opened: buffers still
// work but nothing pulls them.
int Audio_Open(int deviceIndex);
void Audio_Close();
int Audio_IsOpen();

// Tests pull the output themselves: while set, Audio_Open opens no device and
// playing buffers move only through Audio_Mix.
void Audio_SetPulledByCaller(int pulled);

// Mixes frames of interleaved stereo output from every playing buffer and
// moves their play cursors on. The device's callback calls it under the
// device lock.
void Audio_Mix(int16_t* out, uint32_t frames);

// The linear factors of the left and right channel for a volume and a pan.
void Audio_GetGains(int32_t volume, int32_t pan, float* left, float* right);

struct AudioBuffer;

// A stopped buffer of bytes of silent PCM data (8 or 16 bits, one or two
// channels, a rate within the frequency limits); none for any other format or
// for less than one frame.
AudioBuffer* AudioBuffer_Create(const AudioFormat* format, uint32_t bytes);
// A stopped buffer that shares the source's data and takes its format,
// frequency, volume and pan. The data lives until its last buffer is released.
AudioBuffer* AudioBuffer_Duplicate(const AudioBuffer* source);
// Stops the buffer and frees it.
void AudioBuffer_Release(AudioBuffer* buffer);

uint32_t AudioBuffer_GetSize(const AudioBuffer* buffer);
void AudioBuffer_GetFormat(const AudioBuffer* buffer, AudioFormat* format);

// The bytes from offset on, wrapping at the end of the buffer into a second
// part (none when it does not wrap). 0 when offset is past the end or bytes is
// 0 or more than the buffer holds. Unlock hands what was written to the mixer.
int AudioBuffer_Lock(AudioBuffer* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                     void** part2, uint32_t* bytes2);
void AudioBuffer_Unlock(AudioBuffer* buffer);

// Plays from the play cursor on. A buffer that is not looping stops at its end
// and its play cursor goes back to 0.
void AudioBuffer_Play(AudioBuffer* buffer, int looping);
// Stops where it is.
void AudioBuffer_Stop(AudioBuffer* buffer);
uint32_t AudioBuffer_GetStatus(const AudioBuffer* buffer);

// Byte offsets: the mixer reads next at the play cursor; data from the write
// cursor on may be changed.
void AudioBuffer_GetCursors(const AudioBuffer* buffer, uint32_t* play, uint32_t* write);
void AudioBuffer_SetPlayCursor(AudioBuffer* buffer, uint32_t play);

// Clamped to silent..full.
void AudioBuffer_SetVolume(AudioBuffer* buffer, int32_t volume);
int32_t AudioBuffer_GetVolume(const AudioBuffer* buffer);
// Clamped to left..right.
void AudioBuffer_SetPan(AudioBuffer* buffer, int32_t pan);
int32_t AudioBuffer_GetPan(const AudioBuffer* buffer);
// Samples per second, clamped to the frequency limits; 0 restores the format's rate.
void AudioBuffer_SetFrequency(AudioBuffer* buffer, uint32_t hertz);
uint32_t AudioBuffer_GetFrequency(const AudioBuffer* buffer);
