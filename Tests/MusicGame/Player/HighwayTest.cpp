// The highway of the sample level: notes and trails placed along their
// strings, slots taken and freed, looks switched, and the drawn view.
#include "../HighwayFixture.h"

#include <cmath>
#include <cstring>

namespace
{
using test::HighwayTest;

constexpr float kTolerance = 1e-3f;

Vector3d Lerp(Node* a, Node* b, float t)
{
    Vector3d pa, pb, out;
    Node_GetWorldPosition(a, &pa);
    Node_GetWorldPosition(b, &pb);
    Vec3_Lerp(&out, &pa, &pb, t);
    return out;
}

void ExpectNear(const Vector3d& a, const Vector3d& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, kTolerance) << what;
    EXPECT_NEAR(a.y, b.y, kTolerance) << what;
    EXPECT_NEAR(a.z, b.z, kTolerance) << what;
}

class Highway : public HighwayTest
{
protected:
    // The slot of the string that shows the note at that time, or none.
    MusicNoteSlot* SlotOf(int32_t string, int32_t time)
    {
        for (MusicNoteSlot& slot : player_.slots[string])
            if (slot.note && slot.note->time == time)
                return &slot;
        return nullptr;
    }
    bool Hidden(Node* node) const { return node->flags & kNodeHidden; }
    // The note's place along its string at the song position.
    float At(int32_t time, int32_t pos) const
    {
        return float(time - (pos - player_.visibleBehind)) / float(player_.visibleAhead + player_.visibleBehind);
    }
};

TEST_F(Highway, NotesAndTrailsLieWhereTheirTimesPutThem)
{
    Load({"2000:4:0", "2500:1:600", "900:16:900", "4200:2:0"});
    ASSERT_EQ(player_.visibleAhead, 2000);
    ASSERT_EQ(player_.visibleBehind, 250);
    Show(1000); // the old sustain's note is still in the range
    for (int32_t pos : {1500, 1517, 1800, 1999, 2001})
    {
        Show(pos);
        SCOPED_TRACE(pos);
        // A note: at its place between its string's start and end.
        MusicNoteSlot* note = SlotOf(2, 2000);
        ASSERT_NE(note, nullptr);
        EXPECT_FALSE(Hidden(note->noteNode));
        Vector3d at;
        Node_GetWorldPosition(note->noteNode, &at);
        ExpectNear(at, Lerp(player_.stringStarts[2], player_.stringEnds[2], At(2000, pos)), "note");

        // A sustain ahead: from its note to its end, along the string.
        MusicNoteSlot* sustain = SlotOf(0, 2500);
        ASSERT_NE(sustain, nullptr);
        EXPECT_FALSE(Hidden(sustain->sustainNode));
        Matrix world;
        Node_GetWorldMatrix(sustain->sustainNode, &world);
        ExpectNear(world.pos, Lerp(player_.stringStarts[0], player_.stringEnds[0], At(2500, pos)), "trail start");
        const float end = std::min(1.0f, At(3100, pos));
        Vector3d tail;
        Vec3_Add(&tail, &world.pos, &world.right);
        ExpectNear(tail, Lerp(player_.stringStarts[0], player_.stringEnds[0], end), "trail end");

        // A sustain begun before the range: its trail starts at the string's start.
        MusicNoteSlot* old = SlotOf(4, 900);
        ASSERT_NE(old, nullptr);
        EXPECT_TRUE(Hidden(old->noteNode));
        EXPECT_FALSE(Hidden(old->sustainNode));
        Node_GetWorldMatrix(old->sustainNode, &world);
        ExpectNear(world.pos, Lerp(player_.stringStarts[4], player_.stringEnds[4], 0.0f), "old trail start");
        Vec3_Add(&tail, &world.pos, &world.right);
        ExpectNear(tail, Lerp(player_.stringStarts[4], player_.stringEnds[4], At(1800, pos)), "old trail end");

        // A note beyond the range has no slot yet.
        EXPECT_EQ(SlotOf(1, 4200), nullptr);
    }
}

TEST_F(Highway, SlotsAreFreedOnceNoteAndTrailHavePassed)
{
    Load({"1000:1:0", "1000:2:400", "3600:1:0"});
    Show(900);
    MusicNoteSlot* note = SlotOf(0, 1000);
    MusicNoteSlot* sustain = SlotOf(1, 1000);
    ASSERT_NE(note, nullptr);
    ASSERT_NE(sustain, nullptr);
    // The range starts 250 ms behind: the note goes at 1251, its trail at 1651.
    const struct
    {
        int32_t pos;
        bool noteShown, sustainShown;
    } steps[] = {{1250, true, true}, {1251, false, true}, {1650, false, true}, {1651, false, false}};
    for (const auto& s : steps)
    {
        Show(s.pos);
        EXPECT_EQ((player_.notes[0].flags & kNoteShown) != 0, s.noteShown) << s.pos;
        EXPECT_EQ(sustain->note != nullptr, s.sustainShown) << s.pos;
        if (s.pos == 1251)
        {
            EXPECT_EQ(note->note, nullptr);
            EXPECT_TRUE(Hidden(note->noteNode));
            EXPECT_STREQ(AnimSet_GetCurrentClipName(note->noteAnim), "normal");
        }
    }
    EXPECT_TRUE(Hidden(sustain->sustainNode));
    EXPECT_FALSE(player_.notes[1].flags & kNoteShown);
    // The freed slot is the first free one again, for the next note of its string.
    EXPECT_EQ(SlotOf(0, 3600), note);
}

TEST_F(Highway, ATwentyFirstVisibleNoteIsJudgedThoughNotShown)
{
    std::vector<std::string> notes;
    for (int i = 0; i < 21; ++i)
        notes.push_back(std::to_string(1000 + 85 * i) + ":1:0");
    Load(notes);
    Show(900);
    int shown = 0;
    for (uint32_t i = 0; i < player_.noteCount; ++i)
        shown += (player_.notes[i].flags & kNoteShown) != 0;
    EXPECT_EQ(shown, kMusicSlotsPerString);
    EXPECT_FALSE(player_.notes[20].flags & kNoteShown);
    for (const MusicNoteSlot& slot : player_.slots[0])
        EXPECT_NE(slot.note, nullptr);

    // The twentieth has passed its window at 2790; the last is within its own.
    MusicPlayer_Judge(&player_, 2790, MusicStringInput{1, 1, 0, 0});
    EXPECT_EQ(player_.notes[20].flags & (kNoteHit | kNoteMissed), kNoteHit);
    for (uint32_t i = 0; i < 20; ++i)
        EXPECT_EQ(player_.notes[i].flags & (kNoteHit | kNoteMissed), kNoteMissed) << i;
}

TEST_F(Highway, LooksFollowTheJudgementAndRunOnWhileMarked)
{
    Load({"2000:1:500", "2000:2:0", "2300:4:0:1"});
    Show(1500, 3);
    MusicNoteSlot* hopo = SlotOf(2, 2300);
    ASSERT_NE(hopo, nullptr);
    EXPECT_STREQ(AnimSet_GetCurrentClipName(hopo->noteAnim), "NoStrum");
    const float early = AnimSet_GetClipTime(hopo->noteAnim);
    Show(1500, 10, 0.05f);
    EXPECT_STREQ(AnimSet_GetCurrentClipName(hopo->noteAnim), "NoStrum");
    EXPECT_GT(AnimSet_GetClipTime(hopo->noteAnim), early); // marked every frame, not restarted

    MusicPlayer_Judge(&player_, 2000, MusicStringInput{1, 1, 0, 0}); // string 0 alone: the chord is missed
    Show(2000);
    EXPECT_STREQ(AnimSet_GetCurrentClipName(SlotOf(0, 2000)->noteAnim), "Failure");
    EXPECT_STREQ(AnimSet_GetCurrentClipName(SlotOf(0, 2000)->sustainAnim), "Failure");
    EXPECT_STREQ(AnimSet_GetCurrentClipName(SlotOf(1, 2000)->noteAnim), "Failure");

    MusicPlayer_Reset(&player_);
    Show(1500);
    MusicNoteSlot* sustain = SlotOf(0, 2000);
    ASSERT_NE(sustain, nullptr);
    EXPECT_STREQ(AnimSet_GetCurrentClipName(sustain->noteAnim), "normal");
    MusicPlayer_Judge(&player_, 2000, MusicStringInput{1, 3, 0, 0});
    Show(2000);
    EXPECT_STREQ(AnimSet_GetCurrentClipName(sustain->noteAnim), "Success");
    EXPECT_STREQ(AnimSet_GetCurrentClipName(sustain->sustainAnim), "Success");
    // Held, then broken: the trail shows the break.
    MusicPlayer_Judge(&player_, 2100, MusicStringInput{0, 0, 0, 1});
    Show(2100);
    EXPECT_STREQ(AnimSet_GetCurrentClipName(sustain->sustainAnim), "Failure");
}

TEST_F(Highway, WithoutAVisibleRangeNothingShows)
{
    Load({"1000:1:0", "1000:2:500"});
    player_.visibleAhead = player_.visibleBehind = 0;
    for (int32_t pos : {0, 999, 1000, 1001, 1400})
    {
        Show(pos);
        for (const auto& string : player_.slots)
            for (const MusicNoteSlot& slot : string)
                EXPECT_EQ(slot.note, nullptr) << pos;
    }
}

// The drawn view: each note shows its lane's colour where the interpolation
// puts it on the screen.
TEST_F(Highway, TheDrawnViewShowsTheNotesWhereTheyLie)
{
    Load({"1700:1:0", "1900:4:0", "2300:16:0"});
    Show(1500, 2);
    Draw();
    WriteLook("highway.png");
    const struct
    {
        int32_t string, time;
        uint8_t r, g, b; // the dominant channels
    } notes[] = {{0, 1700, 0, 1, 0}, {2, 1900, 1, 1, 0}, {4, 2300, 1, 0, 0}};
    for (const auto& n : notes)
    {
        MusicNoteSlot* slot = SlotOf(n.string, n.time);
        ASSERT_NE(slot, nullptr);
        Vector3d at;
        Node_GetWorldPosition(slot->noteNode, &at);
        at.y += 0.06f; // the top of the gem
        float x = 0, y = 0;
        ASSERT_TRUE(Project(at, &x, &y));
        const RwRGBA p = Pixel(int(x), int(y));
        SCOPED_TRACE(testing::Message() << "string " << n.string << " at " << x << "," << y << ": " << int(p.red)
                                        << " " << int(p.green) << " " << int(p.blue));
        EXPECT_EQ(p.red > 150, n.r == 1);
        EXPECT_EQ(p.green > 150, n.g == 1);
        EXPECT_LT(p.blue, 120);
    }
    // Between the lanes, and between two frets, the neck is dark.
    const Vector3d a = Lerp(player_.stringStarts[0], player_.stringEnds[0], 0.35f);
    const Vector3d b = Lerp(player_.stringStarts[1], player_.stringEnds[1], 0.35f);
    Vector3d between;
    Vec3_Lerp(&between, &a, &b, 0.5f);
    float x = 0, y = 0;
    ASSERT_TRUE(Project(between, &x, &y));
    const RwRGBA p = Pixel(int(x), int(y));
    EXPECT_LT(int(p.red) + p.green + p.blue, 200);
}
} // namespace
