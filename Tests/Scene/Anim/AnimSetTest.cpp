/*
 * Tests animation sets from their text source to the calls their events make. The AnimSetTest
 * fixture writes small scene files and a set description, loads them, moves the set's time by
 * SetTime or Advance, and compares either the logged trigger calls or the position of a node with
 * values worked out by hand. Resolve hands the loader the callback Record, which appends to
 * g_calls; tests clear that log before the step they measure. The last test needs no engine: it
 * feeds text to the compiler and checks its error messages and the bytes it writes.
 */
#include "Scene/Anim/AnimSet.h"

#include "Engine/Base/Pool.h"
#include "SceneFiles.h"
#include "Tools/AnimSetSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using test::Channel;
using test::Motion;

// One trigger call as the tests compare it. Times are compared within 1e-4 because they come from
// float subtractions such as 1.1 - 1.0.
struct Call
{
    std::string trigger;
    uint32_t state;
    float since, duration;
    bool operator==(const Call& o) const
    {
        return trigger == o.trigger && state == o.state && std::abs(since - o.since) < 1e-4f &&
               std::abs(duration - o.duration) < 1e-4f;
    }
};

std::vector<Call> g_calls;

// The set, the node and the trigger's data are not logged, so tests that care about them look at
// the set itself.
void Record(AnimSet*, const char* name, Node*, uint32_t state, float since, float duration, uint32_t)
{
    g_calls.push_back({name, state, since, duration});
}

// Every name gets the data value 7, but "Unknown" gets no callback; its event is then expected to
// pass without a call.
AnimTriggerFn Resolve(AnimSet*, const char* name, uint32_t* data)
{
    *data = 7;
    return std::string(name) == "Unknown" ? nullptr : Record;
}

// Lets a failed comparison print the calls as readable values.
std::ostream& operator<<(std::ostream& out, const Call& c)
{
    return out << c.trigger << " " << c.state << " " << c.since << " " << c.duration;
}

class AnimSetTest : public test::SceneFiles
{
protected:
    void SetUp() override
    {
        SceneFiles::SetUp();
        AnimSet_Init();
        g_calls.clear();
        // Two clips of three seconds moving the arm from x 0 to 3, and from 10 to 13.
        for (auto [name, from] : {std::pair<const char*, int>{"Raise", 0}, {"Lower", 10}})
            Write(name, 3,
                  "PreviewFirstFrame 0\nPreviewLastFrame 90\nFramesPerSecond 30\n\nAddNullObject Base\n\n"
                  "AddNullObject Arm\nParentItem 10000000\n" +
                      Motion("ObjectMotion", 1, Channel(0, {{float(from), 0}, {float(from + 3), 3}})) + "\n");
    }
    void TearDown() override
    {
        AnimSet_Shutdown();
        SceneFiles::TearDown();
    }
    // Nodes are indexed in the order of the scene file: Base is 0 and Arm is 1.
    static float ArmX(AnimSet* set) { return Scene_GetNode(AnimSet_GetCurrentScene(set), 1)->local.pos.x; }

    static const std::string kClips;
};

// The second clip names its scene with the extension and the first without, so both spellings get
// loaded. Each clip fades in over half a second.
const std::string AnimSetTest::kClips = "clip Raise Raise blend=0.5\nclip Lower Lower.lws blend=0.5\n";

TEST_F(AnimSetTest, EventsFireWhenTheirTimesAreCrossed)
{
    WriteSet("Events", kClips + "trigger Beep\ntrigger Hum\ntrigger Unknown\n"
                                "event Raise Beep 1 1.0 2.0\nevent Raise Hum 1 0 3\nevent Raise Unknown 1 0.5 1\n");
    AnimSet* set = AnimSet_Load("Events", "", nullptr, Resolve);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->triggers[0].data, 7u);
    // A start given on entering a clip carries 0 for both times, although the event itself lasts
    // three seconds.
    EXPECT_EQ(g_calls, (std::vector<Call>{{"Hum", kAnimStart, 0, 0}})); // clip 0 is entered at load
    g_calls.clear();
    AnimSet_SetTime(set, 0.0f); // and once more at the first time
    EXPECT_EQ(g_calls, (std::vector<Call>{{"Hum", kAnimStart, 0, 0}}));

    // A step covers the times after from, up to and including to. Going from 0.9 to 1.1 crosses
    // the start at 1.0: 0.1 s ago, lasting 2.0 - 1.0 = 1.0. Arriving exactly at 1.0 fires, leaving
    // from 1.0 does not fire again. A step over both ends, 0.5 to 2.5, reports just the start, 1.5
    // s late, and a step backwards reports nothing.
    struct Step
    {
        float from, to;
        std::vector<Call> calls;
    } steps[] = {
        {0.9f, 1.1f, {{"Beep", kAnimStart, 0.1f, 1.0f}}},
        {1.9f, 2.1f, {{"Beep", kAnimStop, 0.1f, 0.0f}}},
        {0.5f, 2.5f, {{"Beep", kAnimStart, 1.5f, 1.0f}}},
        {0.5f, 1.0f, {{"Beep", kAnimStart, 0.0f, 1.0f}}},
        {1.0f, 1.2f, {}},
        {2.5f, 0.5f, {}},
    };
    for (const Step& s : steps)
    {
        AnimSet_SetTime(set, s.from);
        // Moving to the starting time can cross events too; those calls are not part of the step.
        g_calls.clear();
        AnimSet_SetTime(set, s.to);
        EXPECT_EQ(g_calls, s.calls) << s.from << " to " << s.to;
    }
    g_calls.clear();
    EXPECT_FALSE(AnimSet_SwitchClip(set, 0)); // already current
    EXPECT_TRUE(g_calls.empty());
    // Clip names are matched without regard to case.
    EXPECT_TRUE(AnimSet_SwitchClipByName(set, "LOWER"));
    // Leaving a clip sends a stop for each of its resolved events in file order, even for Beep,
    // which is not running at 0.5 s. Lower has no events, so no start follows.
    EXPECT_EQ(g_calls, (std::vector<Call>{{"Beep", kAnimStop, 0, 0}, {"Hum", kAnimStop, 0, 0}}));
    EXPECT_STREQ(AnimSet_GetCurrentClipName(set), "Lower");
    EXPECT_FALSE(AnimSet_SwitchClipByName(set, "Lower"));
    EXPECT_FALSE(AnimSet_PlayClipByName(set, "Missing"));
    AnimSet_Destroy(&set);
    EXPECT_EQ(set, nullptr);
}

TEST_F(AnimSetTest, SwitchingCrossFadesFromTheOldPose)
{
    WriteSet("Fade", kClips);
    Node* parent = Node_Create(nullptr);
    AnimSet* set = AnimSet_Load("Fade", "", parent, nullptr);
    ASSERT_NE(set, nullptr);
    // The current clip's node is the one attached to the parent; a switch detaches the old clip's
    // node and attaches the new one's.
    EXPECT_EQ(Node_GetParent(AnimSet_GetClipNode(set, 0)), parent);
    AnimSet_SetTime(set, 1.0f); // arm at 1
    ASSERT_TRUE(AnimSet_SwitchClip(set, 1));
    EXPECT_EQ(Node_GetParent(AnimSet_GetClipNode(set, 0)), nullptr);
    EXPECT_NEAR(ArmX(set), 1.0f, 1e-4f); // position 0 of the fade: the old pose
    // Each step poses at the fade's position so far, then moves it on.
    const float expected[] = {1.0f, 10.2f * 0.2f + 1.0f * 0.8f, 10.3f * 0.4f + 1.0f * 0.6f,
                              10.4f * 0.6f + 1.0f * 0.4f, 10.5f * 0.8f + 1.0f * 0.2f, 10.6f};
    // On the second step Lower is at 0.2 s, so its arm is at 10.2, and the fade stands at 0.1 of
    // 0.5 s, a weight of 0.2: 10.2 * 0.2 + 1.0 * 0.8 = 2.84. On the sixth the weight is 1 and the
    // arm is Lower's alone.
    for (float x : expected)
    {
        EXPECT_TRUE(AnimSet_Advance(set, 0.1f, kAnimEndStop));
        EXPECT_NEAR(ArmX(set), x, 1e-3f);
    }
    int32_t source;
    AnimSet_GetBlend(set, &source, nullptr);
    // A source of -1 means that no fade is running any more.
    EXPECT_EQ(source, -1);
    AnimSet_Destroy(&set);
}

TEST_F(AnimSetTest, NodesOfOneKeyBlendIntoTheNewClipsPose)
{
    // A flag keyed once at x 5 in one clip and at -5 in the other, beside the keyed arm.
    for (auto [name, x] : {std::pair<const char*, float>{"FlagOut", 5.0f}, {"FlagIn", -5.0f}})
        Write(name, 3,
              "PreviewFirstFrame 0\nPreviewLastFrame 90\nFramesPerSecond 30\n\nAddNullObject Flag\n" +
                  Motion("ObjectMotion", 1, Channel(0, {{x, 0}})) + "\nAddNullObject Arm\n" +
                  Motion("ObjectMotion", 1, Channel(0, {{0, 0}, {3, 3}})) + "\n");
    WriteSet("Flags", "clip Out FlagOut blend=0.5\nclip In FlagIn blend=0.5\n");
    AnimSet* set = AnimSet_Load("Flags", "", nullptr, nullptr);
    ASSERT_NE(set, nullptr);
    const auto flagX = [set] { return Scene_GetNode(AnimSet_GetCurrentScene(set), 0)->local.pos.x; };
    AnimSet_SetTime(set, 1.0f);
    ASSERT_TRUE(AnimSet_SwitchClip(set, 1));
    EXPECT_NEAR(flagX(), 5.0f, 1e-4f);
    // The fade's weights 0, 0.2 ... 0.8, then the clip's own pose for good.
    const float expected[] = {5, 3, 1, -1, -3, -5, -5, -5};
    // With weight 0.2 the flag is at 5 * 0.8 - 5 * 0.2 = 3. The repeated -5 at the end shows that
    // a node whose one key never changes still gets the clip's own pose once the fade is over.
    for (float x : expected)
    {
        AnimSet_Advance(set, 0.1f, kAnimEndStop);
        EXPECT_NEAR(flagX(), x, 1e-4f);
    }
    // A manual blend held half way stays half way.
    AnimSet_SetManualBlend(set, 1, 0, 0.5f);
    // Half of 5 and half of -5 is 0. Mixing the last result in again instead of the source pose
    // would drift, to -2.5 on the next frame, so several frames are checked.
    for (int frame = 0; frame < 4; ++frame)
    {
        AnimSet_Advance(set, 0.1f, kAnimEndStop);
        EXPECT_NEAR(flagX(), 0.0f, 1e-4f) << frame;
    }
    AnimSet_Destroy(&set);
}

TEST_F(AnimSetTest, SwitchingBeforeTheFirstTimePlaysTheNewClip)
{
    WriteSet("Early", kClips + "trigger Hum\nevent Raise Hum 1 0 3\nevent Lower Hum 1 0 3\n");
    Node* parent = Node_Create(nullptr);
    AnimSet* set = AnimSet_Load("Early", "", parent, Resolve);
    ASSERT_NE(set, nullptr);
    g_calls.clear();
    ASSERT_TRUE(AnimSet_SwitchClip(set, 1));
    EXPECT_STREQ(AnimSet_GetCurrentClipName(set), "Lower");
    EXPECT_EQ(Node_GetParent(AnimSet_GetClipNode(set, 0)), nullptr);
    EXPECT_EQ(Node_GetParent(AnimSet_GetClipNode(set, 1)), parent);
    int32_t source = -1;
    AnimSet_GetBlend(set, &source, nullptr);
    EXPECT_EQ(source, 0); // fading from Raise
    // Raise's hum stopped, Lower's started (once more at the first time).
    EXPECT_EQ(g_calls, (std::vector<Call>{{"Hum", kAnimStop, 0, 0}, {"Hum", kAnimStart, 0, 0}, {"Hum", kAnimStart, 0, 0}}));
    g_calls.clear();
    ASSERT_TRUE(AnimSet_SwitchClip(set, 0));
    // The set has had its first time by now, so the new clip's start comes once, not twice.
    EXPECT_EQ(g_calls, (std::vector<Call>{{"Hum", kAnimStop, 0, 0}, {"Hum", kAnimStart, 0, 0}}));
    EXPECT_EQ(Node_GetParent(AnimSet_GetClipNode(set, 1)), nullptr);
    AnimSet_Destroy(&set);
    Node_Destroy(&parent);
}

TEST_F(AnimSetTest, LoopingEventsFireOnEveryLoop)
{
    // An event from 0.125 to 1.5 s of a clip of 3 s; steps of sixteenths add
    // up exactly, so the crossings can be counted on the unwrapped clock.
    WriteSet("Loop", kClips + "trigger Beep\nevent Raise Beep 1 0.125 1.5\n");
    // Each step is shorter than the 1.375 s from start to stop and the 1.625 s from stop to the
    // next start, so no step can cross two events.
    for (float dt : {0.0625f, 0.1875f, 0.3125f, 0.4375f, 0.6875f, 1.0625f})
    {
        AnimSet* set = AnimSet_Load("Loop", "", nullptr, Resolve);
        ASSERT_NE(set, nullptr);
        // Gets the start-up call for the first time out of the way before counting.
        AnimSet_SetTime(set, 0.0f);
        g_calls.clear();
        std::vector<uint32_t> expected;
        double clock = 0;
        for (int step = 0; step < int(30.0f / dt); ++step, clock += dt)
        {
            // The expected calls come from a clock that never wraps: loop n starts at 3n. With
            // steps of 1.0625 the third one runs from 2.125 to 3.1875 and so crosses the start at
            // 3.125, in the second loop. Twelve loops cover 36 s, more than the 30 s stepped
            // through.
            AnimSet_Advance(set, dt, kAnimEndWrap);
            for (int loop = 0; loop < 12; ++loop)
                for (auto [at, state] : {std::pair<double, uint32_t>{0.125, kAnimStart}, {1.5, kAnimStop}})
                    if (clock < 3.0 * loop + at && 3.0 * loop + at <= clock + dt)
                        expected.push_back(state);
        }
        std::vector<uint32_t> states;
        for (const Call& call : g_calls)
            states.push_back(call.state);
        // Keeps two empty lists from passing as equal; thirty seconds hold ten loops of two
        // crossings.
        EXPECT_GE(expected.size(), 18u);
        EXPECT_EQ(states, expected) << "steps of " << dt;
        AnimSet_Destroy(&set);
    }
}

TEST_F(AnimSetTest, ClonedEventsKeepTheirNodeByIndex)
{
    // A null and an object both called Crate: both nodes are "Crate_00".
    Write("Crates", 3,
          "PreviewFirstFrame 0\nPreviewLastFrame 30\nFramesPerSecond 30\n\nAddNullObject Crate\n\n"
          "LoadObjectLayer 1 Crate.lwo\n");
    WriteSet("Crates", "clip Stack Crates flags=16\ntrigger Beep\nevent Stack Beep 0 0.5 0.6\nevent Stack Beep 1 0.5 0.6\n");
    AnimSet* set = AnimSet_Load("Crates", "", nullptr, Resolve);
    // Loading a set that is already loaded gives another instance of it, with its own scenes.
    AnimSet* clone = AnimSet_Load("Crates", "", nullptr, Resolve);
    ASSERT_TRUE(set && clone);
    for (AnimSet* s : {set, clone})
    {
        Scene* scene = AnimSet_GetClipScene(s, 0);
        char names[2][32];
        Node_GetName(Scene_GetNode(scene, 0), names[0], sizeof names[0]);
        Node_GetName(Scene_GetNode(scene, 1), names[1], sizeof names[1]);
        ASSERT_STREQ(names[0], "Crate_00");
        ASSERT_STREQ(names[1], "Crate_00");
        ASSERT_EQ(s->eventCount, 2u);
        // Event e was written for node e. As both nodes have the same name, finding the node by
        // name would give both events the same one.
        for (uint32_t e = 0; e < 2; ++e)
            EXPECT_EQ(s->events[e].node, Scene_GetNode(scene, e)) << (s == set ? "the set " : "the clone ") << e;
    }
    AnimSet_Destroy(&clone);
    AnimSet_Destroy(&set);
}

TEST_F(AnimSetTest, EndModesStopOrWrap)
{
    WriteSet("Ends", kClips);
    AnimSet* set = AnimSet_Load("Ends", "", nullptr, nullptr);
    ASSERT_NE(set, nullptr);
    AnimSet_SetTime(set, 2.5f);
    // 2.5 + 1.0 passes the end at 3: stopping clamps the time to 3 and returns false.
    EXPECT_FALSE(AnimSet_Advance(set, 1.0f, kAnimEndStop));
    EXPECT_FLOAT_EQ(AnimSet_GetClipTime(set), 3.0f);
    EXPECT_NEAR(ArmX(set), 3.0f, 1e-4f);
    AnimSet_SetTime(set, 2.5f);
    EXPECT_FALSE(AnimSet_Advance(set, 1.0f, kAnimEndWrap));
    // Wrapping carries the excess over, 3.5 - 3 = 0.5, and also returns false for the step that
    // met the end.
    EXPECT_NEAR(AnimSet_GetClipTime(set), 0.5f, 1e-5f);
    EXPECT_TRUE(AnimSet_Advance(set, 1.0f, kAnimEndWrap));
    EXPECT_FALSE(AnimSet_GetCurrentScene(set)->flags & kSceneLoop);
    // Holding ignores the step, so the time stays at 1.5.
    EXPECT_TRUE(AnimSet_Advance(set, 5.0f, kAnimEndHold));
    EXPECT_NEAR(AnimSet_GetClipTime(set), 1.5f, 1e-5f);
    AnimSet_Destroy(&set);
}

TEST_F(AnimSetTest, InstancesShareTheTriggersAndTheName)
{
    WriteSet("Pair", kClips + "trigger Beep\nevent Raise Beep 1 1 2\n");
    AnimSet* first = AnimSet_Load("Pair", "", nullptr, Resolve);
    AnimSet* second = AnimSet_Load("Pair", "", nullptr, Resolve);
    ASSERT_TRUE(first && second);
    // The trigger table is one for all instances, while each has its own scenes and its events
    // point into them.
    EXPECT_EQ(first->triggers, second->triggers);
    EXPECT_NE(AnimSet_GetClipScene(first, 0), AnimSet_GetClipScene(second, 0));
    ASSERT_EQ(second->eventCount, 1u);
    EXPECT_EQ(second->events[0].node, Scene_GetNode(AnimSet_GetClipScene(second, 0), 1));
    AnimSet_Destroy(&first);
    // The first instance is gone, but the table has to live on for the second and be shared with
    // the third.
    AnimSet* third = AnimSet_Load("Pair", "", nullptr, Resolve);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->triggers, second->triggers);
    AnimSet_Destroy(&second);
    AnimSet_Destroy(&third);
    EXPECT_EQ(AnimSet_Load("Pair", "Other", nullptr, Resolve), nullptr); // another name, no file
    EXPECT_EQ(Pool_GetCount(Scene_GetPool()), 0);
}

TEST_F(AnimSetTest, BadClipsAndEventsAreDropped)
{
    std::string bytes, error;
    // The scene of Gone does not exist, so its clip and event go and the later clips move down:
    // Raise from 1 to 0, Lower from 2 to 1. The event on node 99 goes as well, which leaves two
    // good ones.
    ASSERT_TRUE(AnimSetSource_CompileText("clip Gone NoSuchScene\n" + kClips +
                                              "trigger Beep\nevent Gone Beep 1 0 1\nevent Raise Beep 1 0 1\n"
                                              "event Lower Beep 99 0 1\nevent Lower Beep 0 1 2\n",
                                          &bytes, &error))
        << error;
    // An event of trigger 5, one of clip 9, one of node -1, then half an event.
    auto word = [&bytes](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    // An event is five words: clip, trigger, node, start and end. Each round spoils one of the
    // first three. The text compiler would refuse these, so they are appended as bytes.
    for (uint32_t bad : {0u, 1u, 2u})
    {
        word(bad == 1 ? 9 : 1);
        word(bad == 0 ? 5 : 0);
        word(bad == 2 ? 0xFFFFFFFFu : 1);
        word(0);
        word(0);
    }
    // A lone word at the end is an unfinished event; it is dropped and does not fail the load.
    word(1);
    const std::string file = CacheFile("Bad", "atf");
    test::WriteFile(file, bytes);
    AnimSet* set = AnimSet_Load("Bad", "", nullptr, Resolve);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(AnimSet_GetClipCount(set), 2u);
    EXPECT_STREQ(AnimSet_GetCurrentClipName(set), "Raise");
    ASSERT_EQ(set->eventCount, 2u);
    EXPECT_EQ(set->events[0].clip, 0u);
    EXPECT_EQ(set->events[1].clip, 1u);
    EXPECT_EQ(set->events[1].nodeIndex, 0u);
    AnimSet_Destroy(&set);

    // A clip table cut short gives no set.
    test::WriteFile(file, bytes.substr(0, 30));
    // Thirty bytes end inside the first clip's record. Unlike a cut-off event, this refuses the
    // whole set.
    EXPECT_EQ(AnimSet_Load("Bad", "", nullptr, Resolve), nullptr);
}

TEST(AnimSetSource, LinesThatCannotBeReadAreNamed)
{
    // What the engine would misread or refuse is refused here.
    const std::string longName(1024, 'n');
    const std::string events = "clip A s\ntrigger T\n";
    struct Case
    {
        std::string source;
        const char* error;
    } cases[] = {
        {"clip A s\nclip A s\n", "line 2: clip 'A' declared twice"},
        {"clip A s bounce\n", "line 1: unknown clip option 'bounce'"},
        {"event A T 0 0 1\n", "line 1: no clip 'A'"},
        {"clip A s\nevent A T 0 0 1\n", "line 2: no trigger 'T'"},
        {events + "event A T 0 1\n", "line 3: an event is: event CLIP TRIGGER NODE START END"},
        {"play\n", "line 1: cannot read 'play'"},
        {"clip A s flags=1e10\n", "line 1: 'flags=1e10': the scene flags are a whole number below 4294967296"},
        {"clip A s flags=4294967296\n", "line 1: 'flags=4294967296': the scene flags are a whole number below 4294967296"},
        {"clip A s flags=-1\n", "line 1: 'flags=-1': the scene flags are a whole number below 4294967296"},
        {"clip A s blend=nan\n", "line 1: 'blend=nan' is not a number"},
        {"clip A s number=inf\n", "line 1: 'number=inf' is not a number"},
        {"clip " + longName + " s\n", "line 1: a name of 1024 characters; at most 1023 are read"},
        {"clip A " + longName + "\n", "line 1: a name of 1024 characters; at most 1023 are read"},
        {"trigger " + longName + "\n", "line 1: a name of 1024 characters; at most 1023 are read"},
        {"clip A s\ntrigger &Sound_Horn#2\n", "line 2: '#' inside '&Sound_Horn#2': a comment begins a word"},
        {events + "event A T x 0 1\n", "line 3: node 'x' is not an index of the clip's scene"},
        {events + "event A T 1.7 0 1\n", "line 3: node '1.7' is not an index of the clip's scene"},
        {events + "event A T -1 0 1\n", "line 3: node '-1' is not an index of the clip's scene"},
        {events + "event A T 2147483648 0 1\n", "line 3: node '2147483648' is not an index of the clip's scene"},
        {events + "event A T 1 nan 1\n", "line 3: start 'nan' is not a time in seconds"},
        {events + "event A T 1 0 -inf\n", "line 3: end '-inf' is not a time in seconds"},
    };
    for (const Case& c : cases)
    {
        std::string bytes, error;
        EXPECT_FALSE(AnimSetSource_CompileText(c.source, &bytes, &error)) << c.source.substr(0, 40);
        // The message has to match exactly, with the line number and the offending word.
        EXPECT_EQ(error, c.error);
    }
    std::string bytes, error;
    ASSERT_TRUE(AnimSetSource_CompileText("# nothing\n\n", &bytes, &error));
    // An empty set is two zero counts, clips and triggers; events have no count and run to the end
    // of the file.
    EXPECT_EQ(bytes, std::string(8, '\0'));
    // The longest names, the largest flags and node, and comments after words.
    const std::string longest(1023, 'n');
    ASSERT_TRUE(AnimSetSource_CompileText("clip " + longest + " " + longest + " flags=4294967295 # a clip\n"
                                          "trigger T #a trigger\nevent " + longest + " T 2147483647 0.5 1e1\n",
                                          &bytes, &error))
        << error;
    // Copies the bytes out, as the text buffer may not be read through a uint32_t pointer.
    auto word = [&bytes](size_t at) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    // A name is a length word and its characters with a terminating zero, padded by one to four
    // bytes in all: 1023 characters take 4 + 1028 = 1032 bytes.
    const size_t text = 4 * (1024 / 4 + 1) + 4;
    EXPECT_EQ(word(4), 0xFFFFFFFFu);
    EXPECT_EQ(word(12), 1023u);
    // The event follows the clip count, the clip record and the trigger table: 4 + 8 + 2064 + 8 +
    // 4 + 8 = 2096.
    const size_t event = 4 + 8 + 2 * text + 8 + 4 + (4 + 4 * (2 / 4 + 1));
    ASSERT_EQ(bytes.size(), event + 20);
    // The node is the event's third word, at byte 8; the end time is the fifth, at byte 16.
    EXPECT_EQ(word(event + 8), 2147483647u);
    float end;
    std::memcpy(&end, bytes.data() + event + 16, 4);
    EXPECT_EQ(end, 10.0f);
}
} // namespace
