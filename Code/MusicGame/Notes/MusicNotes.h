// The notes a player plays along to a song: a notes file is a count line and
// then one note a line, "time:string:duration[:value]" in decimal
// milliseconds. Notes are kept in time order, each with the judgement flags
// the highway gives it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kMusicStrings = 5;
constexpr int kMusicNotesLineSize = 1024; // with the terminator

// Judgement and look flags of a note.
enum : uint32_t
{
    kNoteHit = 1,
    kNoteMissed = 2,
    kNoteLookChanged = 4,
    kNoteSustainHeld = 8,
    kNoteSustainBroken = 16,
    kNoteSustainLookChanged = 32,
    kNoteNoStrumLook = 64,
    kNoteShown = 128, // a display slot holds it
};

struct MusicNote
{
    int32_t time;     // song position to play it at
    int32_t duration; // sustain length; 0 for none
    int32_t string;   // 0 to 4
    uint32_t flags;
    int32_t value; // non-zero: also playable without a strum (hammer-on, pull-off)
};

// The string of a string field: the bits 1, 2, 4, 8 and 16 are strings 0 to
// 4, any other value is the string itself, at most 4 and at least 0.
int32_t MusicNotes_StringOfField(int32_t field);

// Reads lines from next (fgets-like: the line with its line feed, none at
// the end) from source. The notes are the lines after the count line, at
// most the count; a line of fewer than three fields is a note of zeros, a
// duration below minSustain is 0, and a line longer than the line size counts
// once. Returns the note count; *notes is a new Mem_Alloc block (none for 0).
typedef char* (*MusicNotesLineFn)(char* buffer, int size, void* source);
uint32_t MusicNotes_Read(MusicNotesLineFn next, void* source, int32_t minSustain, MusicNote** notes);
// The same over bytes in memory.
uint32_t MusicNotes_Parse(const char* text, size_t size, int32_t minSustain, MusicNote** notes);
// Through the engine's file functions; 0 and none when the file cannot be opened.
uint32_t MusicNotes_Load(const char* path, int32_t minSustain, MusicNote** notes);
void MusicNotes_Free(MusicNote** notes);
