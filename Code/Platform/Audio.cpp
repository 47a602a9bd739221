/*
 * Mixes the playing sound buffers into 16-bit stereo, pulled either by SDL's audio callback or by
 * a caller of Audio_Mix. A buffer is created, filled between AudioBuffer_Lock and
 * AudioBuffer_Unlock, and then played, which links it into the list the mixer walks. The mixer
 * moves each buffer's position along and unlinks those that reach their end. Volume, pan and
 * frequency are turned into gains and a step when they change, so mixing only multiplies and adds.
 * List, positions and settings are shared with the device's thread and are changed under
 * MixerLock.
 */
#include "Platform/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Frames the device asks for at a time; the write cursor keeps that far ahead
// of the play cursor, so the mixer never reads what the caller may be writing.
constexpr uint32_t kDeviceFrames = 1024;
// Frames mixed in one pass, which bounds the float buffer on the stack.
constexpr uint32_t kMixChunk = 256;

// The samples, shared by a buffer and its duplicates. The last one released deletes them.
struct AudioData
{
    // Changed outside the mixer's lock, so AudioBuffer_Duplicate and AudioBuffer_Release belong on
    // one thread.
    int32_t refCount;
    std::vector<uint8_t> bytes;
};
} // namespace

struct AudioBuffer
{
    AudioData* data;
    AudioFormat format;
    uint32_t frames;
    uint64_t position; // frames, 32.32 fixed point
    uint64_t step;     // source frames per output frame, 32.32
    uint32_t frequency;
    int32_t volume;
    int32_t pan;
    float gainLeft;
    float gainRight;
    bool playing;
    bool looping;
    AudioBuffer* prev; // the playing list
    AudioBuffer* next;
};

namespace
{
SDL_AudioDeviceID g_device = 0;
// Kept apart from g_device, because in pulled mode the output is open without any device.
bool g_open = false;
bool g_pulledByCaller = false;
AudioBuffer* g_playing = nullptr;

// Held around every change the mixer could see.
class MixerLock
{
public:
    // Without a device nothing is locked. A caller that pulls the mix itself must not do so while
    // another thread changes buffers.
    MixerLock()
    {
        if (g_device)
            SDL_LockAudioDevice(g_device);
    }
    ~MixerLock()
    {
        if (g_device)
            SDL_UnlockAudioDevice(g_device);
    }
    MixerLock(const MixerLock&) = delete;
    MixerLock& operator=(const MixerLock&) = delete;
};

// The caller holds the lock, and b must not be in the list already, or its links would form a
// loop.
void Link(AudioBuffer* b)
{
    b->prev = nullptr;
    b->next = g_playing;
    if (g_playing)
        g_playing->prev = b;
    g_playing = b;
}

// A buffer without prev is taken for the head, so b must be in the list; otherwise the head would
// be overwritten.
void Unlink(AudioBuffer* b)
{
    if (b->prev)
        b->prev->next = b->next;
    else
        g_playing = b->next;
    if (b->next)
        b->next->prev = b->prev;
    b->prev = b->next = nullptr;
}

// Run from within the mix. Rewinds to the start, unlike AudioBuffer_Stop, which keeps the
// position.
void EndPlay(AudioBuffer* b)
{
    Unlink(b);
    b->playing = false;
    b->position = 0;
}

// -2000 gives a factor of 0.1 and -600 about 0.5. At the silent limit the result is exactly zero
// and not just very small.
float Attenuate(int32_t hundredthsDb)
{
    if (hundredthsDb <= kAudioVolumeSilent)
        return 0.0f;
    return std::pow(10.0f, static_cast<float>(hundredthsDb) / 2000.0f);
}

void UpdateGains(AudioBuffer* b)
{
    Audio_GetGains(b->volume, b->pan, &b->gainLeft, &b->gainRight);
}

void UpdateStep(AudioBuffer* b)
{
    // A frequency of half the output rate gives a step of 0x80000000, half a source frame for each
    // output frame.
    b->step = (static_cast<uint64_t>(b->frequency) << 32) / kAudioOutputRate;
}

template <int Bits>
float ReadSample(const uint8_t* at)
{
    // 8-bit samples are unsigned around 128. 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512, the scale of 16-bit samples.
    if (Bits == 8)
        return static_cast<float>(static_cast<int>(*at) - 128) * 256.0f;
    int16_t value;
    std::memcpy(&value, at, sizeof value);
    return static_cast<float>(value);
}

template <int Bits, int Channels>
void ReadFrame(const uint8_t* bytes, uint32_t frame, float* left, float* right)
{
    const uint8_t* at = bytes + static_cast<size_t>(frame) * Channels * (Bits / 8);
    *left = ReadSample<Bits>(at);
    *right = Channels == 2 ? ReadSample<Bits>(at + Bits / 8) : *left;
}

// Adds the buffer's next frames into mix, interpolating between source frames.
// Runs that stay clear of the last source frame need no wrap or end checks.
template <int Bits, int Channels>
void MixVoice(AudioBuffer* b, float* mix, uint32_t frames)
{
    const uint8_t* bytes = b->data->bytes.data();
    const uint64_t end = static_cast<uint64_t>(b->frames) << 32;
    // AudioBuffer_Create ensures at least one frame, so this does not wrap below zero.
    const uint32_t last = b->frames - 1;
    const uint64_t clear = static_cast<uint64_t>(last) << 32; // below it, the next frame is index + 1
    const float gainLeft = b->gainLeft;
    const float gainRight = b->gainRight;
    const uint64_t step = b->step;
    uint64_t position = b->position;
    uint32_t i = 0;
    while (i < frames)
    {
        const bool clearRun = position < clear;
        // The number of steps, rounded up, that start before the last frame. With 10 frames,
        // position 7 and step 1.5 that is 2, at 7 and 8.5. Past that point frames are taken one at
        // a time.
        const uint32_t run =
            clearRun ? static_cast<uint32_t>(std::min<uint64_t>(frames - i, (clear - position + step - 1) / step)) : 1;
        // After the last frame a looping buffer blends towards its first one, while any other
        // holds its last sample.
        const uint32_t wrapTo = b->looping ? 0 : last;
        for (const uint32_t stop = i + run; i < stop; ++i)
        {
            const uint32_t index = static_cast<uint32_t>(position >> 32);
            const uint32_t following = clearRun ? index + 1 : wrapTo;
            const float fraction = static_cast<float>(static_cast<uint32_t>(position)) * (1.0f / 4294967296.0f);
            float l0, r0, l1, r1;
            ReadFrame<Bits, Channels>(bytes, index, &l0, &r0);
            ReadFrame<Bits, Channels>(bytes, following, &l1, &r1);
            mix[2 * i] += (l0 + (l1 - l0) * fraction) * gainLeft;
            mix[2 * i + 1] += (r0 + (r1 - r0) * fraction) * gainRight;
            position += step;
        }
        if (position >= end)
        {
            if (!b->looping)
            {
                EndPlay(b);
                return;
            }
            // A step may be longer than a very short buffer, so the remainder is taken instead of
            // subtracting the length once.
            position %= end;
        }
    }
    b->position = position;
}

// Picks the format once per call, so the inner loop has no format tests.
void MixAny(AudioBuffer* b, float* mix, uint32_t frames)
{
    const bool wide = b->format.bitsPerSample == 16;
    if (b->format.channels == 2)
        wide ? MixVoice<16, 2>(b, mix, frames) : MixVoice<8, 2>(b, mix, frames);
    else
        wide ? MixVoice<16, 1>(b, mix, frames) : MixVoice<8, 1>(b, mix, frames);
}

void DeviceCallback(void*, Uint8* stream, int length)
{
    // A stereo frame of 16-bit samples is 4 bytes, so 4096 bytes ask for 1024 frames.
    Audio_Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / 4);
}

// blockAlign has to agree with channels and bits, because sizes and cursors use blockAlign while
// ReadFrame computes its offsets from the other two.
bool SupportedFormat(const AudioFormat* f)
{
    return f && f->formatTag == kAudioFormatPcm && (f->channels == 1 || f->channels == 2) &&
           (f->bitsPerSample == 8 || f->bitsPerSample == 16) && f->blockAlign == f->channels * f->bitsPerSample / 8 &&
           f->samplesPerSec >= kAudioFrequencyMin && f->samplesPerSec <= kAudioFrequencyMax;
}
} // namespace

// Reports the default device first as -1, the index for which Audio_Open uses the default. The
// callback ends the listing by returning 0.
void Audio_EnumerateDevices(AudioDeviceCallback callback, void* data)
{
    if (!callback || !callback(-1, "Default device", data))
        return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i)
    {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        if (!callback(i, name ? name : "", data))
            break;
    }
    // SDL counts these calls, so a device opened by Audio_Open is not shut down here.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int Audio_Open(int deviceIndex)
{
    if (g_open)
        return 1;
    // The caller will fetch the output through Audio_Mix, so no SDL device is opened.
    if (g_pulledByCaller)
    {
        g_open = true;
        return 1;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    // A null name makes SDL choose its default, which also covers an index out of range.
    const char* name = nullptr;
    if (deviceIndex >= 0 && deviceIndex < SDL_GetNumAudioDevices(0))
        name = SDL_GetAudioDeviceName(deviceIndex, 0);
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kAudioOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = DeviceCallback;
    SDL_AudioSpec have{};
    // No changes of format are allowed, so SDL converts if needed and the callback can count on
    // 4-byte frames.
    g_device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (!g_device)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    g_open = true;
    SDL_PauseAudioDevice(g_device, 0);
    return 1;
}

// The playing list is left alone: buffers still playing carry on where they were after the next
// Audio_Open.
void Audio_Close()
{
    if (g_device)
    {
        SDL_CloseAudioDevice(g_device);
        g_device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    g_open = false;
}

int Audio_IsOpen()
{
    return g_open ? 1 : 0;
}

// Takes effect at the next Audio_Open; a device already open keeps running.
void Audio_SetPulledByCaller(int pulled)
{
    g_pulledByCaller = pulled != 0;
}

// Takes no lock itself, as SDL holds the device lock during its callback. 600 frames are done as
// 256, 256 and 88.
void Audio_Mix(int16_t* out, uint32_t frames)
{
    float mix[kMixChunk * 2];
    while (frames > 0)
    {
        const uint32_t n = std::min(frames, kMixChunk);
        std::fill(mix, mix + 2 * n, 0.0f);
        for (AudioBuffer* b = g_playing; b;)
        {
            AudioBuffer* next = b->next; // a buffer that ends leaves the list
            MixAny(b, mix, n);
            b = next;
        }
        // Clipped only after all buffers are summed. Two samples of 20000 give 32767 and do not
        // wrap round.
        for (uint32_t i = 0; i < 2 * n; ++i)
            out[i] = static_cast<int16_t>(std::lrint(std::clamp(mix[i], -32768.0f, 32767.0f)));
        out += 2 * n;
        frames -= n;
    }
}

// Pan only weakens the far side: a pan of 600 halves the left, roughly, and leaves the right at
// full level.
void Audio_GetGains(int32_t volume, int32_t pan, float* left, float* right)
{
    const float level = Attenuate(std::clamp(volume, int32_t(kAudioVolumeSilent), int32_t(kAudioVolumeFull)));
    pan = std::clamp(pan, int32_t(kAudioPanLeft), int32_t(kAudioPanRight));
    *left = level * (pan > 0 ? Attenuate(-pan) : 1.0f);
    *right = level * (pan < 0 ? Attenuate(pan) : 1.0f);
}

AudioBuffer* AudioBuffer_Create(const AudioFormat* format, uint32_t bytes)
{
    if (!SupportedFormat(format) || bytes < format->blockAlign)
        return nullptr;
    AudioBuffer* b = new AudioBuffer{};
    // A partial frame at the end is cut off: 10 bytes with blockAlign 4 keep 8. The fill is
    // silence, which for unsigned 8-bit samples is 0x80.
    b->data = new AudioData{1, std::vector<uint8_t>(bytes - bytes % format->blockAlign, format->bitsPerSample == 8 ? 0x80 : 0)};
    b->format = *format;
    b->frames = bytes / format->blockAlign;
    b->frequency = format->samplesPerSec;
    b->volume = kAudioVolumeFull;
    UpdateStep(b);
    UpdateGains(b);
    return b;
}

// Shares the samples and copies volume, pan and frequency, but starts stopped, at the beginning
// and outside the playing list.
AudioBuffer* AudioBuffer_Duplicate(const AudioBuffer* source)
{
    if (!source)
        return nullptr;
    AudioBuffer* b = new AudioBuffer{};
    {
        MixerLock lock; // the source may be playing
        *b = *source;
    }
    b->data->refCount += 1;
    b->position = 0;
    b->playing = false;
    b->looping = false;
    b->prev = b->next = nullptr;
    return b;
}

void AudioBuffer_Release(AudioBuffer* buffer)
{
    if (!buffer)
        return;
    // Takes the buffer off the list first, so the mixer cannot reach memory that is about to be
    // freed.
    AudioBuffer_Stop(buffer);
    if (--buffer->data->refCount == 0)
        delete buffer->data;
    delete buffer;
}

uint32_t AudioBuffer_GetSize(const AudioBuffer* buffer)
{
    return static_cast<uint32_t>(buffer->data->bytes.size());
}

void AudioBuffer_GetFormat(const AudioBuffer* buffer, AudioFormat* format)
{
    *format = buffer->format;
}

// Treats the buffer as a ring and returns up to two pieces. With size 1000, offset 900 and 300
// bytes these are 100 bytes at the offset and 200 at the start. No lock is held between this and
// AudioBuffer_Unlock.
int AudioBuffer_Lock(AudioBuffer* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                     void** part2, uint32_t* bytes2)
{
    const uint32_t size = AudioBuffer_GetSize(buffer);
    if (offset >= size || bytes == 0 || bytes > size)
        return 0;
    uint8_t* data = buffer->data->bytes.data();
    const uint32_t first = std::min(bytes, size - offset);
    *part1 = data + offset;
    *bytes1 = first;
    if (part2)
        *part2 = first < bytes ? data : nullptr;
    if (bytes2)
        *bytes2 = bytes - first;
    return 1;
}

void AudioBuffer_Unlock(AudioBuffer* buffer)
{
    // Taking the mixer's lock orders the caller's writes before its next reads.
    MixerLock lock;
}

// Starts from the present position. On a buffer already playing only the looping changes.
void AudioBuffer_Play(AudioBuffer* buffer, int looping)
{
    MixerLock lock;
    buffer->looping = looping != 0;
    if (!buffer->playing)
    {
        buffer->playing = true;
        Link(buffer);
    }
}

void AudioBuffer_Stop(AudioBuffer* buffer)
{
    MixerLock lock;
    if (buffer->playing)
    {
        Unlink(buffer);
        buffer->playing = false;
    }
}

uint32_t AudioBuffer_GetStatus(const AudioBuffer* buffer)
{
    MixerLock lock;
    if (!buffer->playing)
        return 0;
    return buffer->looping ? kAudioStatusPlaying | kAudioStatusLooping : uint32_t(kAudioStatusPlaying);
}

void AudioBuffer_GetCursors(const AudioBuffer* buffer, uint32_t* play, uint32_t* write)
{
    MixerLock lock;
    const uint32_t frame = static_cast<uint32_t>(buffer->position >> 32);
    // At a step of one the lead is 1025 frames. From frame 1500 of 2000 the write cursor wraps
    // round to 525.
    const uint64_t lead = ((static_cast<uint64_t>(kDeviceFrames) * buffer->step) >> 32) + 1;
    if (play)
        *play = frame * buffer->format.blockAlign;
    if (write)
        *write = static_cast<uint32_t>((frame + lead) % buffer->frames) * buffer->format.blockAlign;
}

void AudioBuffer_SetPlayCursor(AudioBuffer* buffer, uint32_t play)
{
    MixerLock lock;
    // Rounds down to a whole frame and stops at the last one, because MixVoice needs a position
    // below the end.
    const uint32_t frame = std::min(play / buffer->format.blockAlign, buffer->frames - 1);
    buffer->position = static_cast<uint64_t>(frame) << 32;
}

// Only the caller's thread changes volume and pan, so they are read without
// the lock; the positioning sets both every frame, mostly to what they were.
void AudioBuffer_SetVolume(AudioBuffer* buffer, int32_t volume)
{
    volume = std::clamp(volume, int32_t(kAudioVolumeSilent), int32_t(kAudioVolumeFull));
    if (volume == buffer->volume)
        return;
    MixerLock lock;
    buffer->volume = volume;
    UpdateGains(buffer);
}

int32_t AudioBuffer_GetVolume(const AudioBuffer* buffer)
{
    return buffer->volume;
}

void AudioBuffer_SetPan(AudioBuffer* buffer, int32_t pan)
{
    pan = std::clamp(pan, int32_t(kAudioPanLeft), int32_t(kAudioPanRight));
    if (pan == buffer->pan)
        return;
    MixerLock lock;
    buffer->pan = pan;
    UpdateGains(buffer);
}

int32_t AudioBuffer_GetPan(const AudioBuffer* buffer)
{
    return buffer->pan;
}

// Zero restores the format's own rate. The position is kept, so a playing buffer changes pitch
// without a jump.
void AudioBuffer_SetFrequency(AudioBuffer* buffer, uint32_t hertz)
{
    MixerLock lock;
    buffer->frequency = hertz == 0 ? buffer->format.samplesPerSec
                                   : std::clamp(hertz, uint32_t(kAudioFrequencyMin), uint32_t(kAudioFrequencyMax));
    UpdateStep(buffer);
}

uint32_t AudioBuffer_GetFrequency(const AudioBuffer* buffer)
{
    return buffer->frequency;
}
