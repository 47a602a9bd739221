// Judging: which notes the frame's strum, frets and releases hit or miss,
// which pass unplayed, and which held sustains break.
#include "MusicGame/Player/PlayerInternal.h"

#include <bitset>
#include <cstdint>

namespace
{
constexpr uint32_t Bit(int32_t string)
{
    return 1u << string;
}

int32_t Highest(uint32_t strings)
{
    for (int32_t s = kMusicStrings - 1; s >= 0; --s)
        if (strings & Bit(s))
            return s;
    return -1;
}

bool Judged(const MusicNote& note)
{
    return (note.flags & (kNoteHit | kNoteMissed)) != 0;
}

// A hit note whose sustain is held, unbroken and not yet within a window of its end.
bool SustainActive(const MusicNote& note, int64_t pos, int64_t window)
{
    return (note.flags & (kNoteSustainHeld | kNoteSustainBroken)) == kNoteSustainHeld &&
           pos < int64_t(note.time) + note.duration - window;
}

void Hit(MusicNote* note, int32_t* lastHit)
{
    note->flags |= kNoteHit | kNoteLookChanged;
    *lastHit = note->string;
    if (note->duration)
        note->flags |= kNoteSustainHeld | kNoteSustainLookChanged;
}

void Miss(MusicNote* note, int32_t* lastHit)
{
    note->flags |= kNoteMissed | kNoteLookChanged;
    *lastHit = -1;
    if (note->duration)
        note->flags |= kNoteSustainBroken | kNoteSustainLookChanged;
}

// What the notes in reach hold this frame.
struct Reach
{
    MusicNote* inWindow[kMusicStrings] = {}; // the earliest unjudged note of each string in the window
    uint32_t windowStrings = 0;
    uint32_t sustains = 0; // active sustains, and their strings
    uint32_t sustainStrings = 0;
    int32_t sustainString = -1; // of the last one seen
};

// Notes past the window are missed on the way.
Reach Scan(MusicPlayer* p, int64_t pos)
{
    const int64_t window = p->pressWindow;
    Reach reach;
    for (uint32_t i = p->judgeFrom; i < p->noteCount; ++i)
    {
        MusicNote& note = p->notes[i];
        if (note.time - window >= pos)
            break; // the rest lie ahead of the window
        const uint32_t bit = Bit(note.string);
        if (!Judged(note))
        {
            if (pos < note.time + window)
            {
                if (!reach.inWindow[note.string])
                    reach.inWindow[note.string] = &note;
                reach.windowStrings |= bit;
            }
            else if (pos > note.time + window)
                Miss(&note, &p->lastHitString);
        }
        else if (SustainActive(note, pos, window))
        {
            ++reach.sustains;
            reach.sustainStrings |= bit;
            reach.sustainString = note.string;
        }
    }
    return reach;
}

void Strum(MusicPlayer* p, const Reach& reach, const MusicStringInput& input)
{
    const int32_t top = Highest(reach.windowStrings);
    const bool chord = std::bitset<kMusicStrings>(reach.windowStrings).count() > 1;
    const bool played = chord ? input.pressed == reach.windowStrings : Highest(input.pressed) == top;
    for (MusicNote* note : reach.inWindow)
        if (note)
            played ? Hit(note, &p->lastHitString) : Miss(note, &p->lastHitString);
}

// A hammer-on (to a higher string while the last one stays held) or a
// pull-off (releasing the last string onto a lower one) plays a note with a value.
void Slur(MusicPlayer* p, const Reach& reach, const MusicStringInput& input)
{
    const int32_t top = Highest(reach.windowStrings);
    const int32_t last = p->lastHitString;
    if (top < 0 || last < 0 || !reach.inWindow[top]->value)
        return;
    const int32_t pressed = Highest(input.pressed);
    const int32_t held = Highest(input.held);
    bool played = false;
    if (last < top)
        played = top == pressed && top == held && (input.held & Bit(last));
    else if (last > top)
        played = (input.released & Bit(last)) && (top == held || top == pressed);
    if (played)
        Hit(reach.inWindow[top], &p->lastHitString);
}

// A strum breaks every held sustain; otherwise the held strings must be the
// sustains' own. Broken before the frame's hits, which are no sustains yet;
// true when any broke.
bool BreakSustains(MusicPlayer* p, const Reach& reach, const MusicStringInput& input, int64_t pos)
{
    if (!reach.sustains)
        return false;
    bool broken;
    if (input.strum)
        broken = true;
    else if (reach.sustains == 1)
        broken = Highest(input.held) != reach.sustainString;
    else
        broken = input.held != reach.sustainStrings;
    if (!broken)
        return false;
    for (uint32_t i = p->judgeFrom; i < p->noteCount && p->notes[i].time - int64_t(p->pressWindow) < pos; ++i)
    {
        MusicNote& note = p->notes[i];
        if (Judged(note) && SustainActive(note, pos, p->pressWindow))
            note.flags |= kNoteSustainBroken | kNoteSustainLookChanged;
    }
    return true;
}
} // namespace

void MusicPlayer_Judge(MusicPlayer* p, int32_t songPositionMs, const MusicStringInput& input)
{
    const int64_t pos = songPositionMs;
    MusicPlayer_FollowPosition(p, songPositionMs);
    while (p->judgeFrom < p->noteCount && Judged(p->notes[p->judgeFrom]) &&
           !SustainActive(p->notes[p->judgeFrom], pos, p->pressWindow))
        ++p->judgeFrom;

    const Reach reach = Scan(p, pos);
    const bool broken = BreakSustains(p, reach, input, pos);
    if (input.strum && reach.windowStrings)
        Strum(p, reach, input);
    else if (!input.strum)
        Slur(p, reach, input);
    if (broken)
        p->lastHitString = -1;
}
