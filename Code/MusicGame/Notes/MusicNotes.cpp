/*
 * Turns a notes file, read through the engine or from a block of memory, into a time-ordered array
 * of notes for the caller. Loading and parsing differ only in the line reader they hand to
 * MusicNotes_Read, which takes the count line, parses up to that many lines, sorts them and copies
 * them into a block from Mem_Alloc. The caller owns that block and releases it through
 * MusicNotes_Free.
 */
#include "MusicGame/Notes/MusicNotes.h"

#include "Engine/Base/Memory.h"
#include "Engine/Base/Strings.h"
#include "Engine/Data/FileSys.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr int kMaxFields = 8;

// Reads one whole line into buffer; a longer one keeps its start and the rest
// of it is read and dropped. The trailing line feed and carriage return go.
char* NextLine(MusicNotesLineFn next, void* source, char* buffer)
{
    if (!next(buffer, kMusicNotesLineSize, source))
        return nullptr;
    size_t length = std::strlen(buffer);
    // A buffer filled to 1023 characters without a line feed means the line goes on. The remainder
    // is drained here, or it would be parsed as further notes and use up the count.
    if (length + 1 == kMusicNotesLineSize && buffer[length - 1] != '\n')
    {
        char rest[kMusicNotesLineSize];
        while (next(rest, sizeof rest, source))
        {
            const size_t restLength = std::strlen(rest);
            if (restLength + 1 < sizeof rest || rest[restLength - 1] == '\n')
                break;
        }
    }
    while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r'))
        buffer[--length] = '\0';
    return buffer;
}

MusicNote ParseNote(char* line, int32_t minSustain)
{
    char* fields[kMaxFields];
    const int found = String_Tokenise(line, fields, kMaxFields, ":", 1);
    MusicNote note{};
    if (found < 3)
        return note;
    note.time = String_ReadInt(fields[0]);
    note.string = MusicNotes_StringOfField(String_ReadInt(fields[1]));
    note.duration = String_ReadInt(fields[2]);
    // The second test still catches negative durations when minSustain is itself negative.
    if (note.duration < minSustain || note.duration < 0)
        note.duration = 0;
    if (found > 3)
        note.value = String_ReadInt(fields[3]);
    return note;
}

struct Memory
{
    const char* at;
    const char* end;
};

// fgets over a block of bytes.
char* MemoryLine(char* buffer, int size, void* source)
{
    auto* m = static_cast<Memory*>(source);
    // Needs room for one character and the terminator; a smaller buffer would return empty lines
    // without ever advancing.
    if (m->at >= m->end || size < 2)
        return nullptr;
    int n = 0;
    while (m->at < m->end && n < size - 1)
    {
        const char c = *m->at++;
        buffer[n++] = c;
        if (c == '\n')
            break;
    }
    buffer[n] = '\0';
    return buffer;
}
} // namespace

int32_t MusicNotes_StringOfField(int32_t field)
{
    // Field 4 is string 2, while 3 is no single bit and stays string 3; 9 is clamped to 4. The
    // result is always a valid index into the per-string arrays.
    switch (field)
    {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    case 16:
        return 4;
    default:
        return std::clamp(field, 0, kMusicStrings - 1);
    }
}

uint32_t MusicNotes_Read(MusicNotesLineFn next, void* source, int32_t minSustain, MusicNote** notes)
{
    *notes = nullptr;
    char line[kMusicNotesLineSize];
    if (!NextLine(next, source, line))
        return 0;
    const int32_t count = String_ReadInt(line);
    std::vector<MusicNote> read;
    // The count is tested first, so nothing past the last counted line is read. A zero or negative
    // count gives no notes, and a file that ends early gives those it had.
    while (static_cast<int32_t>(read.size()) < count && NextLine(next, source, line))
        read.push_back(ParseNote(line, minSustain));
    if (read.empty())
        return 0;
    const auto earlier = [](const MusicNote& a, const MusicNote& b) { return a.time < b.time; };
    // The display and judging loops stop at the first note too far ahead, so they depend on this
    // order. The stable sort keeps notes of equal time, such as a chord, in file order.
    if (!std::is_sorted(read.begin(), read.end(), earlier))
        std::stable_sort(read.begin(), read.end(), earlier);
    *notes = static_cast<MusicNote*>(Mem_Alloc(read.size() * sizeof(MusicNote), 4));
    if (!*notes)
        return 0;
    std::memcpy(*notes, read.data(), read.size() * sizeof(MusicNote));
    return static_cast<uint32_t>(read.size());
}

uint32_t MusicNotes_Parse(const char* text, size_t size, int32_t minSustain, MusicNote** notes)
{
    Memory memory{text, text + size};
    return MusicNotes_Read(MemoryLine, &memory, minSustain, notes);
}

uint32_t MusicNotes_Load(const char* path, int32_t minSustain, MusicNote** notes)
{
    *notes = nullptr;
    void* file = path && *path ? File_Open(path, "r") : nullptr;
    if (!file)
        return 0;
    const uint32_t count = MusicNotes_Read(File_GetString, file, minSustain, notes);
    File_Close(file);
    return count;
}

void MusicNotes_Free(MusicNote** notes)
{
    if (!notes)
        return;
    Mem_Free(*notes);
    *notes = nullptr;
}
