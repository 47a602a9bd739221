// Loading wave files into sounds, and the streams' ring buffers.
#include "Engine/Base/Memory.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Sound/SoundInternal.h"
#include "Platform/Audio/Audio.h"
#include "Platform/System/Files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
// The ring of a stream holds 8 seconds and is filled half by half, so Sound_RefillStream has to
// run well within every 4 seconds of play or old data is heard again.
constexpr uint32_t kStreamSeconds = 8;

size_t FsRead(void* handle, void* into, size_t bytes)
{
    return FsFile_Read(into, 1, bytes, static_cast<FsFile*>(handle));
}

int FsSeek(void* handle, uint32_t offset)
{
    return FsFile_Seek(static_cast<FsFile*>(handle), static_cast<long>(offset), SEEK_SET) == 0 ? 1 : 0;
}

void FsClose(void* handle)
{
    FsFile_Close(static_cast<FsFile*>(handle));
}

// A streamed file is read straight from its path, not through the data folder.
WaveFile* OpenStreamed(const char* name, AudioFormat* format, WaveChunk* riff)
{
    FsFile* file = FsFile_Open(name, "rb");
    if (!file)
        return nullptr;
    long size = -1;
    // The size stays -1 when the seek fails, and a negative size is refused below. So is one above
    // 32 bits, because offsets in a WaveFile are 32-bit.
    if (FsFile_Seek(file, 0, SEEK_END) == 0)
        size = FsFile_Tell(file);
    if (size < 0 || static_cast<unsigned long>(size) > std::numeric_limits<uint32_t>::max())
    {
        FsFile_Close(file);
        return nullptr;
    }
    const WaveSource source{file, static_cast<uint32_t>(size), FsRead, FsSeek, FsClose};
    // The source owns the file from here on: a failed open closes it through FsClose, so it must
    // not be closed again here.
    return Wave_OpenSource(source, format, riff);
}

// Whole sounds come through the engine's files: the data folder or an archive.
WaveFile* OpenWhole(const char* name, void** block, AudioFormat* format, WaveChunk* riff)
{
    uint32_t size = 0;
    *block = File_LoadWhole(name, &size);
    if (!*block)
        return nullptr;
    // The wave file reads straight out of the block, so the caller has to keep the block until
    // after Wave_Close.
    WaveFile* file = Wave_OpenMemory(*block, size, format, riff);
    if (!file)
    {
        Mem_Free(*block);
        *block = nullptr;
    }
    return file;
}

// Whole milliseconds of the format's integer bytes per millisecond; a format
// of fewer than 1,000 bytes a second divides exactly instead.
uint32_t BytesToMs(uint32_t bytes, const SoundStream* stream)
{
    // The division rounds down, so times run slightly long: at 22,050 bytes a second perMs is 22,
    // and one second of data gives 22050 / 22 = 1002 ms. At 800 bytes a second perMs is 0, and 400
    // bytes give 400 * 1000 / 800 = 500 ms.
    const uint32_t perMs = stream->bytesPerSecond / 1000;
    if (perMs > 0)
        return bytes / perMs;
    return static_cast<uint32_t>(uint64_t(bytes) * 1000 / std::max<uint32_t>(stream->bytesPerSecond, 1));
}

// Reads into the locked bytes. A stream that loops goes round its data as
// often as it takes to fill them; one that does not marks where its data ends
// and fills the rest with silence.
int ReadInto(Sound* sound, WaveFile* file, WaveChunk* data, uint8_t* into, uint32_t bytes, uint32_t offset)
{
    uint32_t got = 0;
    // Wave_Read fails only when the file gives less than the chunk still promises. Success with
    // got below bytes therefore means that the data has ended.
    if (!Wave_Read(file, data, bytes, into, &got))
        return 0;
    SoundStream* stream = sound->stream;
    if (!stream || got == bytes)
        return 1;
    if (sound->flags & kSoundStreamLoops)
    {
        while (got < bytes)
        {
            uint32_t more = 0;
            // Wave_FindData also restores data->size, which the reads count down. With 300 bytes
            // of data and 1,000 to fill, got goes 300, 600, 900, 1000, and 200 bytes are left for
            // the next fill.
            if (!Wave_FindData(file, &stream->riff, data) || !Wave_Read(file, data, bytes - got, into + got, &more))
                return 0;
            if (more == 0)
                break; // no data at all
            got += more;
        }
        return 1;
    }
    stream->endOffset = offset + got;
    sound->flags |= kSoundStreamEnding;
    // The half being filled lies ahead of the play cursor: in this lap of the
    // ring, or in the next one when it starts behind the cursor.
    uint32_t play = 0;
    AudioBuffer_GetCursors(sound->buffer, &play, nullptr);
    // With a ring of 1,000, base 2000 and 200 bytes got: filling offset 500 while play is 100 ends
    // at 2000 + 500 + 200 = 2700; filling offset 0 while play is 600 belongs to the next lap and
    // ends at 3000 + 200 = 3200.
    const uint64_t lap = stream->base + (offset < play ? uint64_t(AudioBuffer_GetSize(sound->buffer)) : 0);
    stream->endPosition = static_cast<uint32_t>(std::min<uint64_t>(lap + stream->endOffset, UINT32_MAX));
    AudioFormat format;
    AudioBuffer_GetFormat(sound->buffer, &format);
    // Silence in 8-bit samples, which are unsigned, is the middle value 0x80; wider samples are
    // signed and use 0.
    std::memset(into + got, format.bitsPerSample == 8 ? 0x80 : 0, bytes - got);
    return 1;
}

// A voice with the buffer of a new loaded sound; a stream also gets its record.
Sound* MakeLoadedSound(WaveFile* file, const AudioFormat& format, const WaveChunk& riff, WaveChunk* data,
                       uint32_t flags)
{
    SoundModule& m = Sound_GetModule();
    const bool streamed = (flags & kSoundLoadStreamed) != 0;
    // The flags are OR-ed in and stream is tested below without being set first, so this relies on
    // the pool giving out cleared records.
    Sound* sound = static_cast<Sound*>(Pool_Alloc(m.voices));
    if (!sound)
        return nullptr;
    if (streamed)
    {
        sound->stream = static_cast<SoundStream*>(Pool_Alloc(m.streams));
        if (sound->stream)
        {
            *sound->stream = SoundStream{file, *data, riff, 0, 0, format.avgBytesPerSec, 0, 0, 0};
            // The ring itself must go round for any stream; kSoundStreamLoops alone says whether
            // the song does.
            sound->flags |= kSoundLooping;
            if (flags & kSoundLoadStreamLoops)
                sound->flags |= kSoundStreamLoops;
            // The ring starts without data; Sound_StartStream makes the first fill.
            sound->buffer = AudioBuffer_Create(&format, kStreamSeconds * format.avgBytesPerSec);
        }
    }
    else
    {
        sound->buffer = AudioBuffer_Create(&format, data->size);
        if (sound->buffer && !Sound_FillBuffer(sound, file, data))
        {
            AudioBuffer_Release(sound->buffer);
            sound->buffer = nullptr;
        }
    }
    if (sound->buffer)
        return sound;
    // The file is left open on failure, as Sound_Load closes it for both kinds of sound.
    if (sound->stream)
        Pool_Free(m.streams, sound->stream);
    Pool_Free(m.voices, sound);
    return nullptr;
}
} // namespace

// Swaps the last three characters for "dwf" and reports whether that file opens. "tune.wav" needs
// 9 bytes in twin: 5 for "tune." and 4 for the ending with its terminator. A name that is too
// short, does not fit or already ends in dwf gives 0, and the caller keeps its own name.
int Sound_FindDwfTwin(const char* name, char* twin, int size)
{
    const size_t length = name ? std::strlen(name) : 0;
    if (length < 3 || length + 1 > static_cast<size_t>(size))
        return 0;
    const char* ending = name + length - 3;
    if (std::tolower(ending[0]) == 'd' && std::tolower(ending[1]) == 'w' && std::tolower(ending[2]) == 'f')
        return 0;
    std::memcpy(twin, name, length - 3);
    std::memcpy(twin + length - 3, "dwf", 4);
    FsFile* file = FsFile_Open(twin, "rb");
    if (!file)
        return 0;
    FsFile_Close(file);
    return 1;
}

Sound* Sound_Load(const char* name, uint32_t flags)
{
    SoundModule& m = Sound_GetModule();
    if (!m.device || !name)
        return nullptr;
    char twin[1024];
    // The swap comes before the table lookup because sounds are recorded under the name they were
    // really loaded from. The twin array is declared outside this test since name may point into
    // it until the end.
    if (Sound_FindDwfTwin(name, twin, sizeof twin))
        name = twin;
    if (Sound* shared = static_cast<Sound*>(NameTable_Find(m.loaded, name, &flags)))
        return shared;

    const bool streamed = (flags & kSoundLoadStreamed) != 0;
    AudioFormat format{};
    WaveChunk riff{}, data{};
    void* block = nullptr;
    WaveFile* file = streamed ? OpenStreamed(name, &format, &riff) : OpenWhole(name, &block, &format, &riff);
    Sound* sound = file && Wave_FindData(file, &riff, &data) ? MakeLoadedSound(file, format, riff, &data, flags) : nullptr;
    // Failed loads of either kind are cleaned up here too. The file is closed before its block is
    // freed, and for a stream block is still null.
    if (!sound || !streamed)
    {
        // A stream keeps its file open; a whole sound is read by now.
        Wave_Close(file);
        Mem_Free(block);
    }
    if (!sound)
        return nullptr;
    sound->flags |= kSoundLoaded;
    sound->gain = 1.0f;
    sound->volume = 1.0f;
    sound->range = m.defaultRange;
    sound->rolloff = 1.0f;
    // Only a complete sound enters the table, so a failed load is tried afresh next time.
    NameTable_Add(m.loaded, name, sound, flags);
    return sound;
}

// Fills the whole buffer of a plain sound, but just one half of a stream's ring. The flag flips
// with each call, so the fills of a stream alternate between the halves.
int Sound_FillBuffer(Sound* sound, WaveFile* file, WaveChunk* data)
{
    const uint32_t size = AudioBuffer_GetSize(sound->buffer);
    uint32_t offset = 0;
    uint32_t bytes = size;
    if (sound->stream)
    {
        bytes = size / 2;
        if (sound->flags & kSoundSecondHalfNext)
            offset = bytes;
        sound->flags ^= kSoundSecondHalfNext;
    }
    void* part = nullptr;
    uint32_t locked = 0;
    // The range never runs past the end of the buffer, so no second, wrapped part is asked for.
    if (!AudioBuffer_Lock(sound->buffer, offset, bytes, &part, &locked, nullptr, nullptr))
        return 0;
    const int ok = ReadInto(sound, file, data, static_cast<uint8_t*>(part), locked, offset);
    AudioBuffer_Unlock(sound->buffer);
    return ok;
}

int Sound_FillStream(Sound* sound)
{
    return Sound_FillBuffer(sound, sound->stream->file, &sound->stream->data);
}

// Restarts the song from its first byte. All state is cleared before the fill, because a song
// shorter than half the ring already sets its end marks there, and the cursor is put at 0 first
// since ReadInto compares it with the fill's offset. The second half is left to
// Sound_RefillStream.
int Sound_StartStream(Sound* sound)
{
    SoundStream* stream = sound->stream;
    if (!Wave_FindData(stream->file, &stream->riff, &stream->data))
        return 0;
    sound->flags &= ~(kSoundSecondHalfNext | kSoundStreamEnding);
    stream->endOffset = 0;
    stream->lastPlayCursor = 0;
    stream->position = 0;
    stream->base = 0;
    stream->endPosition = 0;
    AudioBuffer_Stop(sound->buffer);
    AudioBuffer_SetPlayCursor(sound->buffer, 0);
    if (!Sound_FillStream(sound))
        return 0;
    AudioBuffer_Play(sound->buffer, 1);
    return 1;
}

void Sound_RefillStream(Sound* sound)
{
    SoundStream* stream = sound->stream;
    if (!(AudioBuffer_GetStatus(sound->buffer) & kAudioStatusPlaying))
        return;
    uint32_t play = 0, write = 0;
    AudioBuffer_GetCursors(sound->buffer, &play, &write);
    const uint32_t size = AudioBuffer_GetSize(sound->buffer);

    // A cursor behind the last one seen means the ring has wrapped. Each wrap is counted once, so
    // updates must come at least once a lap.
    if (play < stream->lastPlayCursor)
        stream->base += size;
    const bool loops = (sound->flags & kSoundStreamLoops) != 0;
    if (loops && stream->riff.size > 0)
        stream->base %= stream->riff.size;
    // A song that does not loop stops growing at its end, though the ring
    // plays on past it until this update stops it.
    uint64_t position = uint64_t(stream->base) + play;
    if (!loops && (sound->flags & kSoundStreamEnding))
        position = std::min<uint64_t>(position, stream->endPosition);
    stream->position = static_cast<uint32_t>(position);

    if (sound->flags & kSoundStreamEnding)
    {
        // Stops once play has passed the end since the last update. With endOffset 300 in a ring
        // of 1,000, going from 250 to 320 or from 900 round to 350 stops it. Going from 550 to 600
        // does not: that end was just written for the next lap.
        if (play >= stream->endOffset &&
            (stream->lastPlayCursor > play || stream->lastPlayCursor < stream->endOffset))
            AudioBuffer_Stop(sound->buffer);
    }
    else
    {
        const uint32_t half = size / 2;
        const bool secondNext = (sound->flags & kSoundSecondHalfNext) != 0;
        // Both cursors must be out of the half to be filled, as the bytes between play and write
        // are already committed to the device. In a ring of 1,000, play 100 and write 150 let the
        // bytes from 500 on be filled.
        if ((secondNext && play < half && write < half) || (!secondNext && play >= half && write >= half))
            Sound_FillStream(sound);
    }
    // Stored last, because the wrap and end tests above need the cursor of the previous update.
    stream->lastPlayCursor = play;
}

void Sound_ReleaseStream(Sound* sound)
{
    Wave_Close(sound->stream->file);
    Pool_Free(Sound_GetModule().streams, sound->stream);
    sound->stream = nullptr;
}

int32_t Sound_GetPositionMs(const Sound* sound)
{
    if (!Sound_GetModule().device || !sound || !sound->stream)
        return -1;
    const SoundStream* stream = sound->stream;
    // The position wraps at the RIFF chunk's size, the same figure Sound_GetLengthMs reports as
    // the length; the test avoids dividing by 0.
    const uint32_t position = stream->riff.size ? stream->position % stream->riff.size : 0;
    return static_cast<int32_t>(BytesToMs(position, stream));
}

uint32_t Sound_GetLengthMs(const Sound* sound)
{
    if (!Sound_GetModule().device || !sound || !sound->stream)
        return std::numeric_limits<uint32_t>::max();
    return BytesToMs(sound->stream->riff.size, sound->stream);
}
