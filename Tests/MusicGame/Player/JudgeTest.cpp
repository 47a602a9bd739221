// Judging on a bare highway record: notes, a press window and each frame's
// string input, without a scene or a controller.
#include "MusicGame/Player/MusicPlayer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{
// Packs string numbers into a mask with one bit per string, so S({0, 2}) is 1 + 4 = 5. An empty
// list gives 0, no string at all.
constexpr uint32_t S(std::initializer_list<int> strings)
{
    uint32_t bits = 0;
    for (int s : strings)
        bits |= 1u << s;
    return bits;
}

MusicStringInput Strum(uint32_t pressed, uint32_t held = 0)
{
    // The second mask holds every string that is down, so it joins the newly pressed ones with
    // those held from before; the third holds only the latter. Slurs and sustains depend on that
    // difference.
    return {1, pressed | held, held, 0};
}

// The same masks without a strum, plus the strings let go in this frame, which a pull-off needs.
MusicStringInput Frets(uint32_t pressed, uint32_t held, uint32_t released = 0)
{
    return {0, pressed | held, held, released};
}

class Judge : public ::testing::Test
{
protected:
    // Starts a case from scratch: new notes, a cleared player and no earlier hit. The table tests
    // call it once per row so that no flag or last hit string leaks into the next one.
    void Notes(std::vector<MusicNote> notes, int32_t window = 100)
    {
        notes_ = std::move(notes);
        p_ = MusicPlayer{};
        // The player only borrows the vector's storage. Judging writes its flags there, which is
        // why Flags() reads notes_, and resizing notes_ after this would leave the pointer
        // dangling.
        p_.notes = notes_.data();
        p_.noteCount = static_cast<uint32_t>(notes_.size());
        p_.pressWindow = window;
        p_.lastHitString = -1;
        // The cursor starts below any position a test passes in.
        p_.cursorPosition = INT32_MIN;
    }
    void Frame(int32_t pos, const MusicStringInput& input) { MusicPlayer_Judge(&p_, pos, input); }
    uint32_t Flags(size_t i) const { return notes_[i].flags; }

    std::vector<MusicNote> notes_;
    MusicPlayer p_{};
};

// Tests compare the whole flag word, so a stray extra flag fails them as surely as a missing one.
constexpr uint32_t kHit = kNoteHit | kNoteLookChanged;
constexpr uint32_t kMiss = kNoteMissed | kNoteLookChanged;

// With a window of 100, a strum 99 away hits. At exactly 100 the note is neither hit nor missed,
// and at 101 it is missed, strum or not.
TEST_F(Judge, TheWindowIsOpenStrictlyInsideItsEdges)
{
    const struct
    {
        int32_t pos;
        bool strum;
        uint32_t flags;
    } cases[] = {
        {4900, true, 0},     {4901, true, kHit}, {5000, true, kHit}, {5099, true, kHit},
        {5100, true, 0},     {5100, false, 0},   {5101, false, kMiss}, {5101, true, kMiss},
        {4000, false, 0},    {9000, false, kMiss},
    };
    for (const auto& c : cases)
    {
        Notes({{5000, 0, 0, 0, 0}});
        Frame(c.pos, c.strum ? Strum(S({0})) : Frets(0, 0));
        EXPECT_EQ(Flags(0), c.flags) << "at " << c.pos << (c.strum ? " with" : " without") << " a strum";
    }
}

// Strings below the note's own are ignored, so 0 and 2 together hit a note on 2, while adding 3
// makes 3 the highest and misses. A wrong or empty strum inside the window misses at once, without
// waiting for the window to close.
TEST_F(Judge, OneNoteTakesTheHighestPressedString)
{
    const struct
    {
        uint32_t pressed;
        uint32_t flags;
    } cases[] = {
        {S({2}), kHit}, {S({0, 2}), kHit}, {S({0, 1, 2}), kHit}, {S({0, 2, 3}), kMiss},
        {S({1}), kMiss}, {S({4}), kMiss}, {0, kMiss},
    };
    for (const auto& c : cases)
    {
        Notes({{5000, 0, 2, 0, 0}});
        Frame(5000, Strum(c.pressed));
        EXPECT_EQ(Flags(0), c.flags) << "pressed " << c.pressed;
        EXPECT_EQ(p_.lastHitString, c.flags == kHit ? 2 : -1);
    }
}

TEST_F(Judge, AChordTakesExactlyItsStrings)
{
    const struct
    {
        uint32_t pressed;
        uint32_t flags;
    } cases[] = {
        {S({1, 3}), kHit}, {S({0, 1, 3}), kMiss}, {S({1}), kMiss}, {S({3}), kMiss}, {S({1, 3, 4}), kMiss},
    };
    for (const auto& c : cases)
    {
        // The two notes are 30 apart yet count as one chord, and 5010 lies within the window of
        // both. They share one verdict, and unlike with a single note, an extra lower string
        // spoils it.
        Notes({{5000, 0, 1, 0, 0}, {5030, 0, 3, 0, 0}});
        Frame(5010, Strum(c.pressed));
        EXPECT_EQ(Flags(0), c.flags) << "pressed " << c.pressed;
        EXPECT_EQ(Flags(1), c.flags) << "pressed " << c.pressed;
    }
}

TEST_F(Judge, OnlyTheEarliestNoteOfAStringIsInReach)
{
    Notes({{5000, 0, 2, 0, 0}, {5050, 0, 2, 0, 0}});
    // The second note is nearer, 10 away against 40, but the first one takes the hit. Only once
    // that is judged can the next strum reach the second.
    Frame(5040, Strum(S({2})));
    EXPECT_EQ(Flags(0), kHit);
    EXPECT_EQ(Flags(1), 0u);
    Frame(5060, Strum(S({2})));
    EXPECT_EQ(Flags(1), kHit);
}

// A strummed note on string `from`, then a note with a value on string `to`.
struct SlurCase
{
    const char* name;
    int from, to;
    int32_t value;
    MusicStringInput input;
    bool hit;
};

class Slur : public Judge, public ::testing::WithParamInterface<SlurCase>
{
};

TEST_P(Slur, PlaysWithoutAStrum)
{
    const SlurCase& c = GetParam();
    // At 200 apart, the second note is outside the window of 100 while the first is strummed, so
    // that strum cannot judge it.
    Notes({{4000, 0, c.from, 0, 0}, {4200, 0, c.to, 0, c.value}});
    Frame(4000, Strum(S({c.from})));
    ASSERT_EQ(p_.lastHitString, c.from);
    Frame(4200, c.input);
    // A slur that fails leaves the note unjudged rather than missed: without a strum nothing is
    // decided until the window has passed.
    EXPECT_EQ(Flags(1), c.hit ? kHit : 0u);
    EXPECT_EQ(p_.lastHitString, c.hit ? c.to : c.from);
}

// Going up, both strings must have been held before this frame and the target must be the highest.
// Going down, the upper string must be released in this very frame, while the target may be held
// or just pressed. Both need a nonzero value on the note.
INSTANTIATE_TEST_SUITE_P(
    HammerOnAndPullOff, Slur,
    ::testing::Values(SlurCase{"HammerOn", 1, 3, 1, Frets(0, S({1, 3})), true},
                      SlurCase{"HammerOnWhileTheUpperIsOnlyJustPressed", 1, 3, 1, Frets(S({3}), S({1})), false},
                      SlurCase{"HammerOnWithoutTheLowerHeld", 1, 3, 1, Frets(0, S({3})), false},
                      SlurCase{"HammerOnBeyondTheNote", 1, 3, 1, Frets(0, S({1, 3, 4})), false},
                      SlurCase{"HammerOnWithoutValue", 1, 3, 0, Frets(0, S({1, 3})), false},
                      SlurCase{"PullOffToAHeldString", 3, 1, 1, Frets(0, S({1}), S({3})), true},
                      SlurCase{"PullOffToAJustPressedString", 3, 1, 1, Frets(S({1}), 0, S({3})), true},
                      SlurCase{"PullOffWithoutRelease", 3, 1, 1, Frets(0, S({1, 3})), false},
                      SlurCase{"PullOffToAnotherString", 3, 1, 1, Frets(0, S({2}), S({3})), false},
                      SlurCase{"PullOffWithoutValue", 3, 1, 0, Frets(0, S({1}), S({3})), false},
                      SlurCase{"SameString", 2, 2, 1, Frets(0, S({2}), S({2})), false}),
    [](const ::testing::TestParamInfo<SlurCase>& info) { return info.param.name; });

// The last frame is the input that succeeds as a hammer-on above. Here the wrong strum left no
// last hit string to slur from.
TEST_F(Judge, NoSlurAfterAMiss)
{
    Notes({{4000, 0, 1, 0, 0}, {4200, 0, 3, 0, 1}});
    Frame(4000, Strum(S({2})));
    ASSERT_EQ(p_.lastHitString, -1);
    Frame(4200, Frets(0, S({1, 3})));
    EXPECT_EQ(Flags(1), 0u);
}

constexpr uint32_t kHeld = kHit | kNoteSustainHeld | kNoteSustainLookChanged;
// Breaking adds a flag and takes none away, so the note still counts as hit.
constexpr uint32_t kBroken = kHeld | kNoteSustainBroken;

TEST_F(Judge, ASustainHoldsOnlyWhileItsStringIsTheHighestHeld)
{
    const struct
    {
        const char* name;
        MusicStringInput input;
        bool broken;
    } cases[] = {
        {"held", Frets(0, S({2})), false},          {"held with a lower string", Frets(0, S({0, 2})), false},
        {"lifted", Frets(0, 0, S({2})), true},      {"a higher string held", Frets(0, S({2, 3})), true},
        {"strummed again", Strum(0, S({2})), true}, {"another string instead", Frets(0, S({1})), true},
    };
    for (const auto& c : cases)
    {
        Notes({{1000, 1000, 2, 0, 0}});
        Frame(1000, Strum(S({2})));
        ASSERT_EQ(Flags(0), kHeld);
        Frame(1100, Frets(0, S({2})));
        Frame(1500, c.input);
        EXPECT_EQ(Flags(0), c.broken ? kBroken : kHeld) << c.name;
        // A break also clears the last hit string, so no slur can start from a dropped sustain.
        EXPECT_EQ(p_.lastHitString, c.broken ? -1 : 2) << c.name;
    }
}

// The sustain ends at 2000, but with a window of 100 it needs holding only until 1900. Letting go
// exactly there costs nothing and keeps the last hit string.
TEST_F(Judge, ASustainEndsAWindowBeforeItsEnd)
{
    Notes({{1000, 1000, 2, 0, 0}});
    Frame(1000, Strum(S({2})));
    Frame(1899, Frets(0, S({2})));
    Frame(1900, Frets(0, 0, S({2})));
    EXPECT_EQ(Flags(0), kHeld);
    EXPECT_EQ(p_.lastHitString, 2);
}

// A lower string, harmless under a single sustain, breaks a chord's, and any mismatch breaks both
// notes together.
TEST_F(Judge, ChordSustainsHoldOnTheExactStrings)
{
    const struct
    {
        uint32_t held;
        bool broken;
    } cases[] = {{S({1, 3}), false}, {S({1}), true}, {S({3}), true}, {S({1, 3, 4}), true}, {S({0, 1, 3}), true}};
    for (const auto& c : cases)
    {
        Notes({{1000, 800, 1, 0, 0}, {1000, 800, 3, 0, 0}});
        Frame(1000, Strum(S({1, 3})));
        Frame(1200, Frets(0, c.held));
        EXPECT_EQ(Flags(0), c.broken ? kBroken : kHeld) << "held " << c.held;
        EXPECT_EQ(Flags(1), c.broken ? kBroken : kHeld) << "held " << c.held;
    }
}

TEST_F(Judge, AStrumOfTheNextNoteBreaksTheSustainAndIsStillJudged)
{
    Notes({{1000, 1000, 2, 0, 0}, {1500, 0, 3, 0, 0}});
    Frame(1000, Strum(S({2})));
    // String 2 stays down, so the new note is hit because 3 is the highest; the strum itself is
    // what breaks the older sustain.
    Frame(1500, Strum(S({3}), S({2})));
    EXPECT_EQ(Flags(0), kBroken);
    EXPECT_EQ(Flags(1), kHit);
    EXPECT_EQ(p_.lastHitString, -1); // the break comes after the hit
}

TEST_F(Judge, AMissedSustainIsBrokenAndEndsTheRun)
{
    Notes({{500, 0, 1, 0, 0}, {1000, 500, 2, 0, 0}});
    Frame(500, Strum(S({1})));
    ASSERT_EQ(p_.lastHitString, 1);
    // One past the window of the note at 1000. It never gets the held flag, only missed and
    // broken, and the miss clears the string left by the first hit.
    Frame(1101, Frets(0, S({1})));
    EXPECT_EQ(Flags(1), kMiss | kNoteSustainBroken | kNoteSustainLookChanged);
    EXPECT_EQ(p_.lastHitString, -1);
}

TEST_F(Judge, ASongPlayedThroughJudgesEveryNoteOnce)
{
    // Notes every 250 ms on changing strings, some with sustains; every frame
    // of 16 ms strums the string of the next note when it is within 20 ms.
    std::vector<MusicNote> notes;
    for (int i = 0; i < 400; ++i)
        notes.push_back({1000 + 250 * i, i % 7 == 0 ? 120 : 0, (i * 3) % kMusicStrings, 0, 0});
    Notes(notes);
    size_t next = 0;
    // The last note is at 1000 + 250 * 399 = 100750, so the run goes on well past its window and a
    // note left unplayed would show as missed.
    for (int32_t pos = 0; pos < 102000; pos += 16)
    {
        MusicStringInput input = Frets(0, 0);
        while (next < notes_.size() && notes_[next].time + 20 < pos)
            ++next;
        // A reach of 20 either side is wider than a 16 ms frame, so no note slips between frames.
        // The hit check stops a second strum on the same note.
        if (next < notes_.size() && std::abs(notes_[next].time - pos) <= 20 && !(notes_[next].flags & kNoteHit))
            input = Strum(S({notes_[next].string}));
        Frame(pos, input);
    }
    // Nothing is held after a strum, so sustains may break; the mask leaves those flags out and
    // asks only for hit and not missed.
    for (size_t i = 0; i < notes_.size(); ++i)
        EXPECT_EQ(Flags(i) & (kNoteHit | kNoteMissed), kNoteHit) << "note " << i;
}
} // namespace
