// The highway's notes: slots given to the notes of the visible range, each
// note placed between its string's start and end by its time, its sustain
// trail stretched to the end of its sustain, and the looks its judgement gives.
#include "MusicGame/Player/PlayerInternal.h"

#include "Engine/Base/Maths.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Graph/Node.h"

namespace
{
// The visible stretch of the song in milliseconds, 64 bits wide so that adding the margins to a
// position cannot overflow. At divides by end - start, so PlaceString checks that the range isn't
// empty before anything calls it.
struct Range
{
    int64_t start;
    int64_t end;
    // Where a time lies, 0 at the start and 1 at the end.
    float At(int64_t time) const { return float(double(time - start) / double(end - start)); }
};

struct StringLine
{
    Vector3d position[2];
    Vector3d at[2];
    Vector3d up[2];
};

void Show(Node* node, bool on)
{
    if (node)
        Node_SetFlags(node, kNodeHidden, !on);
}

// Slots without a note node are passed over. When the string has none free, the note stays
// unmarked and the next frame tries again while it is still ahead of the range's start.
bool TakeSlot(MusicPlayer* p, MusicNote* note)
{
    for (MusicNoteSlot& slot : p->slots[note->string])
        if (!slot.note && slot.noteNode)
        {
            slot.note = note;
            note->flags |= kNoteShown;
            return true;
        }
    return false;
}

// At t along the string, the node faces the interpolated directions.
void Place(Node* node, const StringLine& line, float t)
{
    Vector3d position, at, up;
    Vec3_Lerp(&position, &line.position[0], &line.position[1], t);
    Vec3_Lerp(&at, &line.at[0], &line.at[1], t);
    Vec3_Lerp(&up, &line.up[0], &line.up[1], t);
    Node_SetWorldPosition(node, &position);
    Node_SetWorldOrientation(node, &at, &up);
}

void PlaceSustain(const MusicNoteSlot& slot, const StringLine& line, const Range& range, float frameTime)
{
    const MusicNote& note = *slot.note;
    const int64_t end = int64_t(note.time) + note.duration;
    // The trail is tested by its own span, so it can stay visible after its note has passed the
    // start of the range.
    if (!slot.sustainNode || note.duration <= 0 || note.time > range.end || end < range.start)
    {
        Show(slot.sustainNode, false);
        return;
    }
    // Both ends are clamped to the highway. With a range of 1000 to 3000, a note at 500 lasting
    // 1500 ends at 2000, so its trail runs from t0 = 0 to t1 = 0.5 and shortens as the song moves
    // on.
    const float t0 = note.time < range.start ? 0.0f : range.At(note.time);
    const float t1 = end > range.end ? 1.0f : range.At(end);
    Vector3d from, to;
    Vec3_Lerp(&from, &line.position[0], &line.position[1], t0);
    Vec3_Lerp(&to, &line.position[0], &line.position[1], t1);
    Place(slot.sustainNode, line, t0);
    // Only x carries the length, the world distance between the trail's two ends; y and z stay 1.
    const Vector3d stretch{Vec3_Distance(&from, &to), 1.0f, 1.0f};
    Node_Translate(slot.sustainNode, &stretch, 1);
    Show(slot.sustainNode, true);
    if (slot.sustainAnim)
        AnimSet_Advance(slot.sustainAnim, frameTime, kAnimEndOwn);
}

void PlaceString(MusicPlayer* p, int32_t s, const Range& range, float frameTime)
{
    Node* ends[2] = {p->stringStarts[s], p->stringEnds[s]};
    StringLine line{};
    // Without both end nodes, or with an empty range, there is no line to place on: the string's
    // notes are hidden but keep their slots.
    const bool placed = ends[0] && ends[1] && range.end > range.start;
    for (int i = 0; placed && i < 2; ++i)
    {
        Node_GetWorldPosition(ends[i], &line.position[i]);
        Node_GetWorldOrientation(ends[i], &line.at[i], &line.up[i]);
    }
    for (MusicNoteSlot& slot : p->slots[s])
    {
        if (!slot.note)
            continue;
        if (!placed)
        {
            Show(slot.noteNode, false);
            Show(slot.sustainNode, false);
            continue;
        }
        const MusicNote& note = *slot.note;
        const bool inRange = note.time >= range.start && note.time <= range.end;
        // A note outside the range keeps its slot, and its clip stands still while hidden; the
        // slot is freed only once the sustain has ended too.
        if (inRange)
        {
            Place(slot.noteNode, line, range.At(note.time));
            if (slot.noteAnim)
                AnimSet_Advance(slot.noteAnim, frameTime, kAnimEndOwn);
        }
        Show(slot.noteNode, inRange);
        PlaceSustain(slot, line, range, frameTime);
    }
}

// Applies the look changes that judging and display have requested, clearing each request once
// served. A hit outranks a miss, and both outrank "NoStrum". Without an animation set the request
// simply stays pending.
void SwitchLooks(MusicNoteSlot* slot)
{
    MusicNote* note = slot->note;
    if ((note->flags & kNoteLookChanged) && slot->noteAnim)
    {
        const char* look = (note->flags & kNoteHit)            ? "Success"
                           : (note->flags & kNoteMissed)       ? "Failure"
                           : (note->flags & kNoteNoStrumLook) ? "NoStrum"
                                                               : nullptr;
        if (look)
            AnimSet_SwitchClipByName(slot->noteAnim, look);
        note->flags &= ~kNoteLookChanged;
    }
    if ((note->flags & kNoteSustainLookChanged) && slot->sustainAnim)
    {
        // A held sustain that broke later shows as broken.
        const char* look = (note->flags & kNoteSustainBroken) ? "Failure"
                           : (note->flags & kNoteSustainHeld) ? "Success"
                                                              : nullptr;
        if (look)
            AnimSet_SwitchClipByName(slot->sustainAnim, look);
        note->flags &= ~kNoteSustainLookChanged;
    }
}
} // namespace

void MusicPlayer_UpdateDisplay(MusicPlayer* p, int32_t songPositionMs, float frameTime)
{
    // At position 5000 with 500 behind and 2000 ahead, the range is 4500 to 7000.
    const Range range{int64_t(songPositionMs) - p->visibleBehind, int64_t(songPositionMs) + p->visibleAhead};
    // Finished notes give up their slots first, so the loop below can hand them out again in the
    // same frame.
    for (auto& string : p->slots)
        for (MusicNoteSlot& slot : string)
            if (slot.note && int64_t(slot.note->time) + slot.note->duration < range.start)
                MusicPlayer_FreeSlot(&slot);

    MusicPlayer_FollowPosition(p, songPositionMs);
    // The cursor stops at the first note that is still shown or whose sustain reaches into the
    // range. Later notes that have already ended wait behind it, so one long sustain holds the
    // cursor back.
    while (p->showFrom < p->noteCount && !(p->notes[p->showFrom].flags & kNoteShown) &&
           int64_t(p->notes[p->showFrom].time) + p->notes[p->showFrom].duration < range.start)
        ++p->showFrom;
    for (uint32_t i = p->showFrom; i < p->noteCount && p->notes[i].time < range.end; ++i)
    {
        MusicNote* note = &p->notes[i];
        // Slots are given only to notes still ahead of the range's start; one already past it gets
        // none, even if its sustain is still running.
        if (note->time <= range.start)
            continue;
        // A note with a value asks for its "NoStrum" look from the frame after it took its slot.
        // Repeating the request after judgement is harmless to the choice, since SwitchLooks ranks
        // hit and missed higher.
        if (!(note->flags & kNoteShown))
            TakeSlot(p, note);
        else if (note->value)
            note->flags |= kNoteLookChanged | kNoteNoStrumLook;
    }

    for (int32_t s = 0; s < kMusicStrings; ++s)
        PlaceString(p, s, range, frameTime);
    // Runs after placing, which advances the clips, so a newly chosen clip first advances on the
    // next frame.
    for (auto& string : p->slots)
        for (MusicNoteSlot& slot : string)
            if (slot.note)
                SwitchLooks(&slot);
}
