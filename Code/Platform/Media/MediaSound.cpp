#include "Platform/Media/MediaGraphInternal.h"

#include "Platform/Audio/Audio.h"
#include "Platform/System/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double kRingSeconds = 2.0;
// Left as it is behind the play position: the resampler may still read it.
constexpr double kHistorySeconds = 0.1;
// The clock runs on between two moves of the mixer's position, by at most this.
constexpr double kClockGlideSeconds = 0.05;
// A mixer that has not moved for this long has stopped pulling: the clock runs
// on without it, so the movie still ends.
constexpr double kStallSeconds = 0.5;
// Sound that follows on from the last within this is played on without a gap.
constexpr double kJoinSeconds = 0.05;

uint32_t FrameBytes(const media::SoundOutput& s)
{
    return static_cast<uint32_t>(s.channels) * 2;
}

// Copies frames into the ring at the position (frames from the start), or
// silence when samples is none.
void Put(media::SoundOutput& s, int64_t at, const int16_t* samples, uint32_t frames)
{
    if (frames == 0)
        return;
    const uint32_t bytes = FrameBytes(s);
    const uint32_t offset = static_cast<uint32_t>(at % s.ringFrames) * bytes;
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    if (!AudioBuffer_Lock(s.buffer, offset, frames * bytes, &part1, &bytes1, &part2, &bytes2))
        return;
    if (samples)
    {
        std::memcpy(part1, samples, bytes1);
        if (part2)
            std::memcpy(part2, reinterpret_cast<const uint8_t*>(samples) + bytes1, bytes2);
    }
    else
    {
        std::memset(part1, 0, bytes1);
        if (part2)
            std::memset(part2, 0, bytes2);
    }
    AudioBuffer_Unlock(s.buffer);
}

// The first frame that may still be written: the mixer has read, or is about
// to read, everything before it (it may have moved on since the last update).
int64_t Writable(const media::SoundOutput& s)
{
    if (!s.playing)
        return s.played;
    uint32_t play = 0, write = 0;
    AudioBuffer_GetCursors(s.buffer, &play, &write);
    const uint32_t size = s.ringFrames * FrameBytes(s);
    const int64_t played = s.played + ((play + size - s.lastPlayOffset) % size) / FrameBytes(s);
    return played + ((write + size - play) % size) / FrameBytes(s);
}

// Seconds since the mixer last moved on through the buffer; 0 while it is not playing.
double SinceMoved(const media::SoundOutput& s)
{
    return s.playing ? static_cast<double>(Clock_GetMs() - s.playedChangedMs) / 1000.0 : 0.0;
}

int64_t Limit(const media::SoundOutput& s)
{
    return s.played + s.ringFrames - static_cast<int64_t>(kHistorySeconds * s.rate);
}
} // namespace

namespace media
{
bool OpenSoundOutput(SoundOutput& s, int rate, int channels)
{
    if (!Audio_IsOpen() || channels <= 0 || rate < static_cast<int>(kAudioFrequencyMin) ||
        rate > static_cast<int>(kAudioFrequencyMax))
        return false;
    s = SoundOutput{};
    s.rate = rate;
    s.channels = std::min(channels, 2);
    s.ringFrames = static_cast<uint32_t>(std::lround(kRingSeconds * rate));
    const uint16_t align = static_cast<uint16_t>(FrameBytes(s));
    const AudioFormat format{kAudioFormatPcm, static_cast<uint16_t>(s.channels), static_cast<uint32_t>(rate),
                             static_cast<uint32_t>(rate) * align, align, 16};
    s.buffer = AudioBuffer_Create(&format, s.ringFrames * align);
    if (!s.buffer)
        return false;
    s.cleanTo = Limit(s); // a new buffer is silent
    return true;
}

void CloseSoundOutput(SoundOutput& s)
{
    AudioBuffer_Release(s.buffer);
    s = SoundOutput{};
}

void StartSoundOutput(SoundOutput& s)
{
    if (!s.buffer || s.playing)
        return;
    AudioBuffer_Play(s.buffer, 1);
    s.playing = true;
    s.playedChangedMs = Clock_GetMs();
}

void PauseSoundOutput(SoundOutput& s)
{
    if (!s.buffer || !s.playing)
        return;
    UpdateSoundOutput(s);
    AudioBuffer_Stop(s.buffer);
    s.playing = false;
}

void DropQueuedSound(SoundOutput& s)
{
    if (!s.buffer)
        return;
    const int64_t from = Writable(s);
    if (s.dataEnd > from)
        Put(s, from, nullptr, static_cast<uint32_t>(s.dataEnd - from));
    s.dataEnd = std::min(s.dataEnd, from);
}

void UpdateSoundOutput(SoundOutput& s)
{
    if (!s.buffer)
        return;
    uint32_t play = 0;
    AudioBuffer_GetCursors(s.buffer, &play, nullptr);
    const uint32_t size = s.ringFrames * FrameBytes(s);
    const uint32_t moved = ((play + size - s.lastPlayOffset) % size) / FrameBytes(s);
    s.lastPlayOffset = play;
    if (moved > 0)
    {
        s.played += moved;
        s.playedChangedMs = Clock_GetMs();
    }
    // What the mixer has left behind becomes the silence ahead.
    const int64_t limit = Limit(s);
    if (limit > s.cleanTo)
    {
        const int64_t from = std::max(s.cleanTo, limit - s.ringFrames);
        Put(s, from, nullptr, static_cast<uint32_t>(limit - from));
        s.cleanTo = limit;
    }
}

void WriteSound(SoundOutput& s, double time, const int16_t* samples, uint32_t frames)
{
    if (!s.buffer || frames == 0)
        return;
    const int64_t writable = Writable(s);
    // Stamps of a damaged file may be anywhere; a day either way keeps the sums in range.
    int64_t at = std::isfinite(time) ? std::llround(std::clamp(time, -86400.0, 86400.0) * s.rate) : s.dataEnd;
    if (s.dataEnd >= writable && std::llabs(at - s.dataEnd) <= std::llround(kJoinSeconds * s.rate))
        at = s.dataEnd;
    // Neither over what is queued nor where the mixer has been.
    const int64_t first = std::max(s.dataEnd, writable);
    if (at < first)
    {
        const int64_t late = std::min<int64_t>(first - at, frames);
        samples += late * s.channels;
        frames -= static_cast<uint32_t>(late);
        at = first;
    }
    // Sound too far ahead to fit (a jump in the time stamps) follows on at once.
    const int64_t room = s.cleanTo - at;
    if (room < static_cast<int64_t>(frames))
        at = std::max(first, s.cleanTo - static_cast<int64_t>(frames));
    frames = static_cast<uint32_t>(std::clamp<int64_t>(s.cleanTo - at, 0, frames));
    Put(s, at, samples, frames);
    if (frames > 0)
        s.dataEnd = at + frames;
}

double QueuedSeconds(const SoundOutput& s)
{
    return s.buffer ? static_cast<double>(std::max<int64_t>(s.dataEnd - s.played, 0)) / s.rate : 0.0;
}

bool SoundStalled(const SoundOutput& s)
{
    return SinceMoved(s) > kStallSeconds;
}

bool SoundPlayedOut(const SoundOutput& s)
{
    return !s.buffer || s.played >= s.dataEnd || SoundStalled(s);
}

double SoundClock(SoundOutput& s)
{
    if (!s.buffer)
        return 0.0;
    const double since = SinceMoved(s);
    double glide = std::min(since, kClockGlideSeconds);
    if (since > kStallSeconds)
        glide += since - kStallSeconds;
    s.lastClock = std::max(s.lastClock, static_cast<double>(s.played) / s.rate + glide);
    return s.lastClock;
}
} // namespace media
