/*
 * Plays PCM buffers by summing them in software into 16-bit stereo that an SDL audio device pulls.
 * Play links a buffer into a global list. The device callback enters Audio_Mix, which walks that
 * list chunk by chunk, adds each voice into a float mix through the resampler and converts the sum
 * to 16 bits. The callback runs on SDL's audio thread, so the calls that change what it reads hold
 * the device lock meanwhile. Sample bytes are reference counted and may be shared by several
 * buffers, each with its own position, gains and filter history.
 */
#include "Platform/Audio/Audio.h"
#include "Platform/Audio/AudioResample.h"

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
// Also sizes the mix array on the stack and the staging arrays, so raising it makes both larger.
constexpr uint32_t kMixChunk = 1024;
// Source frames one chunk can read: at the fastest ratio, and the filter's reach.
constexpr uint32_t kStageFrames =
    kResampleHistory + kMixChunk * (kAudioFrequencyMax / kAudioOutputRate + 1) + 2 * kResampleHistory + 8;

struct AudioData
{
    // Counts the buffers sharing bytes. The mixer never touches it, so it changes outside the
    // lock.
    int32_t refCount;
    // Never resized after creation, so the pointers AudioBuffer_Lock hands out last as long as the
    // data.
    std::vector<uint8_t> bytes;
};
} // namespace

// Data, format and frames are fixed once the buffer is made. The gains follow from volume and pan,
// and step and filter from frequency, so a change goes through UpdateGains or UpdateStep to keep
// them in agreement.
struct AudioBuffer
{
    AudioData* data;
    AudioFormat format;
    uint32_t frames;
    // Stays below frames << 32: MixVoice subtracts it from the end and Gather subtracts its whole
    // part from frames.
    uint64_t position; // frames, 32.32 fixed point
    // A 22,050 Hz buffer has 0x80000000 here, half a source frame per output frame.
    uint64_t step;     // source frames per output frame, 32.32
    const ResampleFilter* filter;
    int16_t history[2][kResampleHistory]; // the source frames before the position, per channel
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
// Nonzero only while a real device is open; it stays 0 when the caller pulls the output.
SDL_AudioDeviceID g_device = 0;
bool g_open = false;
bool g_pulledByCaller = false;
AudioBuffer* g_playing = nullptr;

// One voice's source frames by channel, its history first; only the mixer uses it.
struct Stage
{
    int16_t left[kStageFrames];
    int16_t right[kStageFrames];
};
Stage g_stage;

// Held around every change the mixer could see.
class MixerLock
{
public:
    MixerLock()
    {
        // Without a device there is no callback to exclude, so the lock does nothing.
        if (g_device)
            SDL_LockAudioDevice(g_device);
    }
    ~MixerLock()
    {
        if (g_device)
            SDL_UnlockAudioDevice(g_device);
    }
    // A copy would unlock the device a second time.
    MixerLock(const MixerLock&) = delete;
    MixerLock& operator=(const MixerLock&) = delete;
};

// The buffer must not be in the list yet; AudioBuffer_Play checks playing first.
void Link(AudioBuffer* b)
{
    b->prev = nullptr;
    b->next = g_playing;
    if (g_playing)
        g_playing->prev = b;
    g_playing = b;
}

// Only for a linked buffer. A null prev is taken to mean the head, so unlinking a buffer that is
// not in the list would set g_playing to null and silence every voice.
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

// A voice that starts again has heard nothing before its position.
void ForgetHistory(AudioBuffer* b)
{
    std::fill(&b->history[0][0], &b->history[0][0] + 2 * kResampleHistory, int16_t(0));
}

// Runs inside the mix, where the device already holds the lock. Unlike AudioBuffer_Stop it
// rewinds, so the next Play starts from the beginning.
void EndPlay(AudioBuffer* b)
{
    Unlink(b);
    b->playing = false;
    b->position = 0;
    ForgetHistory(b);
}

// Hundredths of a decibel to a linear factor: -2000 is -20 dB and gives 0.1. The silent limit
// gives exactly 0 instead of the 0.00001 the formula would leave.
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

// The mixer uses step and filter together, so both change under one lock or before the buffer is
// linked. The lower frequency limit keeps step above zero, and MixVoice divides by it.
void UpdateStep(AudioBuffer* b)
{
    b->step = (static_cast<uint64_t>(b->frequency) << 32) / kAudioOutputRate;
    b->filter = Resample_FilterFor(b->step);
}

// Converts count frames from first on into 16-bit samples, channel by channel.
template <int Bits, int Channels>
void Convert(const uint8_t* bytes, uint32_t first, uint32_t count, int16_t* left, int16_t* right)
{
    const uint8_t* at = bytes + static_cast<size_t>(first) * Channels * (Bits / 8);
    if (Bits == 16)
    {
        Resample_Split16(at, count, Channels, left, right);
        return;
    }
    for (uint32_t j = 0; j < count; ++j, at += Channels)
    {
        // Eight-bit PCM is unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        left[j] = static_cast<int16_t>((at[0] - 128) * 256);
        if (Channels == 2)
            right[j] = static_cast<int16_t>((at[1] - 128) * 256);
    }
}

// Count source frames from first on: a looping buffer goes round as often as
// it takes, past the end of any other is silence.
template <int Bits, int Channels>
void Gather(const AudioBuffer* b, uint32_t first, uint32_t count, int16_t* left, int16_t* right)
{
    const uint8_t* bytes = b->data->bytes.data();
    while (count > 0)
    {
        // A looping buffer of 3 frames asked for 6 from frame 2 on is copied in runs of 1, 3 and
        // 2.
        const uint32_t run = std::min(count, b->frames - first);
        Convert<Bits, Channels>(bytes, first, run, left, right);
        left += run;
        right += run;
        count -= run;
        first = 0;
        if (!b->looping)
        {
            std::fill(left, left + count, int16_t(0));
            if (Channels == 2)
                std::fill(right, right + count, int16_t(0));
            return;
        }
    }
}

// Adds the buffer's next frames into mix, band-limited to the output rate.
// The mixer reads the data only from the play cursor on: what came before it
// is in the voice's history.
template <int Bits, int Channels>
void MixVoice(AudioBuffer* b, float* mix, uint32_t frames)
{
    const ResampleFilter& filter = *b->filter;
    const uint64_t end = static_cast<uint64_t>(b->frames) << 32;
    const uint64_t step = b->step;
    const uint64_t position = b->position;
    // Output frames left before the end, rounded up: with 2 source frames left and a step of 1.5,
    // two are made, at offsets 0 and 1.5.
    if (!b->looping)
        frames = static_cast<uint32_t>(std::min<uint64_t>(frames, (end - position + step - 1) / step));
    const uint32_t first = static_cast<uint32_t>(position >> 32);
    const uint64_t fraction = static_cast<uint32_t>(position);
    // Whole source frames the position crosses in this chunk: a fraction of 0.5 and 1024 frames at
    // a step of 0.5 give 512.
    const uint32_t moved = static_cast<uint32_t>((fraction + frames * step) >> 32);
    // The filter needs its reach, and the history saved below needs the staged frames up to the
    // new position.
    const uint32_t count = std::max(Resample_Reach(filter, position, step, frames), moved);

    int16_t* left = g_stage.left;
    int16_t* right = g_stage.right;
    const uint32_t channels = Channels;
    for (uint32_t c = 0; c < channels; ++c)
        std::copy(b->history[c], b->history[c] + kResampleHistory, c == 0 ? left : right);
    Gather<Bits, Channels>(b, first, count, left + kResampleHistory, right + kResampleHistory);
    // The position within the stage, shifted past the history so that the filter can look back
    // from the first frame.
    const uint64_t at = (static_cast<uint64_t>(kResampleHistory) << 32) + fraction;
    // A mono voice passes the same pointer twice, which lets Resample_Add compute one dot product
    // for both channels.
    Resample_Add(filter, left, Channels == 2 ? right : left, at, step, b->gainLeft, b->gainRight, mix, frames);
    for (uint32_t c = 0; c < channels; ++c)
    {
        // The new position lies at kResampleHistory + moved in the stage, so the frames just
        // before it start at moved.
        const int16_t* kept = (c == 0 ? left : right) + moved;
        std::copy(kept, kept + kResampleHistory, b->history[c]);
    }

    uint64_t next = position + frames * step;
    if (next >= end)
    {
        if (!b->looping)
        {
            EndPlay(b);
            return;
        }
        // A short loop can go round several times in one chunk: 10 frames at a step of 1 go from 0
        // to 1024, which leaves frame 4.
        next %= end;
    }
    b->position = next;
}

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
    // One output frame is 4 bytes, two 16-bit samples.
    Audio_Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / 4);
}

// The blockAlign test matters because the mixer strides by channels and bits while cursors and
// sizes go by blockAlign. avgBytesPerSec is not looked at.
bool SupportedFormat(const AudioFormat* f)
{
    return f && f->formatTag == kAudioFormatPcm && (f->channels == 1 || f->channels == 2) &&
           (f->bitsPerSample == 8 || f->bitsPerSample == 16) && f->blockAlign == f->channels * f->bitsPerSample / 8 &&
           f->samplesPerSec >= kAudioFrequencyMin && f->samplesPerSec <= kAudioFrequencyMax;
}
} // namespace

void Audio_EnumerateDevices(AudioDeviceCallback callback, void* data)
{
    // The default entry is reported before SDL starts, so it is listed even when audio cannot be
    // initialised.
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
    // SDL counts subsystem starts, so this leaves a device opened by Audio_Open running.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int Audio_Open(int deviceIndex)
{
    // A second call succeeds and keeps the current device, whatever index it is given.
    if (g_open)
        return 1;
    if (g_pulledByCaller)
    {
        g_open = true;
        return 1;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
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
    // Allowing no changes makes SDL convert to the hardware's format itself, so the callback can
    // rely on 44,100 Hz 16-bit stereo.
    g_device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (!g_device)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    g_open = true;
    // SDL opens devices paused; the callbacks start here, with any buffers already in the playing
    // list.
    SDL_PauseAudioDevice(g_device, 0);
    return 1;
}

// The playing list is left alone, so buffers keep their positions and go on when a device is
// opened again.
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

void Audio_SetPulledByCaller(int pulled)
{
    // Read only by Audio_Open, so it has to be set before that call to matter.
    g_pulledByCaller = pulled != 0;
}

// Takes no lock itself. Voices add up in floats and may pass the 16-bit range; only
// Resample_Output clamps the sum. A request for 1500 frames is done as 1024 and then 476.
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
        Resample_Output(mix, out, 2 * n);
        out += 2 * n;
        frames -= n;
    }
}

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
    // A trailing partial frame is dropped, so 1003 bytes at a blockAlign of 4 keep 1000. Silence
    // is 0x80 in unsigned 8-bit data and 0 in 16-bit.
    b->data = new AudioData{1, std::vector<uint8_t>(bytes - bytes % format->blockAlign, format->bitsPerSample == 8 ? 0x80 : 0)};
    b->format = *format;
    b->frames = bytes / format->blockAlign;
    b->frequency = format->samplesPerSec;
    b->volume = kAudioVolumeFull;
    UpdateStep(b);
    UpdateGains(b);
    return b;
}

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
    // The copied links point into the playing list, which this buffer is not part of.
    b->prev = b->next = nullptr;
    ForgetHistory(b);
    return b;
}

void AudioBuffer_Release(AudioBuffer* buffer)
{
    if (!buffer)
        return;
    // Must come before the deletes: once unlinked under the lock, the buffer is out of the mixer's
    // reach.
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

// Holds no lock and returns pointers straight into the shared data, so duplicates hear the writes
// too. With 1000 bytes, offset 900 and a request for 300, the parts are 100 and 200 bytes. On
// failure the outputs are left untouched.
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

void AudioBuffer_Play(AudioBuffer* buffer, int looping)
{
    MixerLock lock;
    buffer->looping = looping != 0;
    // A buffer already playing takes only the new looping flag; linking it twice would corrupt the
    // list.
    if (!buffer->playing)
    {
        buffer->playing = true;
        Link(buffer);
    }
}

// Keeps position and history, so a later Play resumes as if there had been no pause.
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

// At a step of 1 the filter has 16 taps, 7 of them before the position, so the lead is 1024 + 1 +
// 9 = 1034 frames, or 4136 bytes in 16-bit stereo. The write cursor wraps even when the buffer is
// not looping.
void AudioBuffer_GetCursors(const AudioBuffer* buffer, uint32_t* play, uint32_t* write)
{
    MixerLock lock;
    const uint32_t frame = static_cast<uint32_t>(buffer->position >> 32);
    // The next device pull reads as far as its frames and the filter's reach.
    const uint64_t lead = ((static_cast<uint64_t>(kDeviceFrames) * buffer->step) >> 32) + 1 + buffer->filter->taps -
                          buffer->filter->before;
    if (play)
        *play = frame * buffer->format.blockAlign;
    if (write)
        *write = static_cast<uint32_t>((frame + lead) % buffer->frames) * buffer->format.blockAlign;
}

void AudioBuffer_SetPlayCursor(AudioBuffer* buffer, uint32_t play)
{
    MixerLock lock;
    // Rounds down to a whole frame and stops at the last one, which keeps the position below the
    // end.
    const uint32_t frame = std::min(play / buffer->format.blockAlign, buffer->frames - 1);
    buffer->position = static_cast<uint64_t>(frame) << 32;
    ForgetHistory(buffer);
}

// Only the caller's thread changes volume and pan, so they are read without
// the lock; the positioning sets both every frame, mostly to what they were.
void AudioBuffer_SetVolume(AudioBuffer* buffer, int32_t volume)
{
    // Clamped before the comparison, so repeating an out-of-range value also returns without
    // taking the lock.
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

void AudioBuffer_SetFrequency(AudioBuffer* buffer, uint32_t hertz)
{
    MixerLock lock;
    // Zero is tested first, as the clamp would turn it into the lowest frequency. Position and
    // history stay, so a playing voice changes pitch without restarting.
    buffer->frequency = hertz == 0 ? buffer->format.samplesPerSec
                                   : std::clamp(hertz, uint32_t(kAudioFrequencyMin), uint32_t(kAudioFrequencyMax));
    UpdateStep(buffer);
}

uint32_t AudioBuffer_GetFrequency(const AudioBuffer* buffer)
{
    return buffer->frequency;
}
