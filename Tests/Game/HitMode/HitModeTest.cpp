// Hit-mode objects on the engine: hits refused and taken, knocks that hide
// and come back, hits passed on by name, clipping by the distance from the
// first camera, the restart cycle, touches of bodiless objects and the
// messages the vehicles act on. The objects play the sample signal's set
// (two one-second clips) from the built game data.
#include "../Vehicle/VehicleFixture.h"

#include "Engine/Base/Hash.h"
#include "Game/HitMode/HitMode.h"
#include "Scene/Graph/Node.h"

#include <memory>
#include <vector>

namespace test
{
namespace
{
// One pool update stands for 40 ms, so 25 updates make a second. Tests that wait for a time divide
// it by this step and drop the fraction: 4.9 s gives 122 updates, or 4.88 s.
constexpr float kDt = 0.04f;

// The hit-mode module keeps its viewer, queued messages and touchers outside any object, so the
// fixture sets that state up before a test and clears it after. Objects are emptied from the pool
// first, while the module state and the viewer node still exist.
class HitModeTest : public VehicleTest
{
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        HavokUtils_HitModeObject_RegisterCallbacks();
        // A plain root node plays the part of the first camera. Distance clipping measures from
        // it, so a test moves the camera by moving this node and syncing it.
        viewer = Node_Create(nullptr);
        HavokUtils_HitModeObject_SetViewer(viewer);
    }

    void TearDown() override
    {
        Objects_EmptyPool(pool);
        HavokUtils_HitModeObject_Clear();
        HavokUtils_HitModeObject_Free();
        Node_Destroy(&viewer);
        VehicleTest::TearDown();
    }

    // Shared values the test keeps for the object's life.
    ObjectSharedValues* Values()
    {
        // The vector may move its elements as it grows, but each struct stays where it was
        // allocated, so pointers handed out earlier remain valid. make_unique value-initialises
        // the struct, which lets a test set just the fields it is about.
        values.push_back(std::make_unique<ObjectSharedValues>());
        return values.back().get();
    }

    // A bodiless hit-mode object at the point playing the signal's set,
    // made as a level node (named nodeName under a parent of parentName) would.
    GameObject* Make(ObjectSharedValues* shared, Vector3d at = {0, 0, 0}, bool animated = true,
                     const char* parentName = nullptr)
    {
        // The parent and place nodes exist only while the object is created. The constructor
        // therefore has to read the position and the parent's name there and then, because both
        // are gone as a scene source once Make returns.
        Node* parent = Node_Create(nullptr);
        if (parentName)
            Node_SetName(parent, parentName);
        Node* place = Node_Create(parent);
        Node_SetPosition(place, &at);
        // The position was set locally; the sync brings the world transform up to date before the
        // constructor can look at it.
        Node_SyncWorld(place);
        // The current node is a global that object creation reads. It is set just before the
        // creation and cleared straight after, so a later object made without a place does not
        // pick up this one.
        ObjectDefs_SetCurrentNode(place);
        ObjectDef def{};
        def.node = Node_Create(Objects_GetRootNode());
        if (animated)
            def.animSet = AnimSet_Load("Scenes\\Anims\\Signal", "", def.node, nullptr);
        def.sharedValues = shared;
        def.callbacks.constructor = HavokUtils_HitModeObject_Constructor;
        def.callbacks.destructor = HavokUtils_HitModeObject_Destructor;
        def.callbacks.update = HavokUtils_HitModeObject_Update;
        GameObject* object = Object_Create(pool, &def);
        ObjectDefs_SetCurrentNode(nullptr);
        Node_Destroy(&parent);
        return object;
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Objects_UpdatePool(pool, kDt);
    }

    static uint32_t Flags(const GameObject* object)
    {
        return HavokUtils_HitModeObject_GetFlags(object);
    }

    static bool Active(const GameObject* object)
    {
        return (Flags(object) & kHitModeActive) != 0;
    }

    static bool NodeHidden(const GameObject* object)
    {
        // Reads the engine's own node flag instead of the module's, so a test can check that the
        // visible state follows the active state.
        return (object->node->flags & kNodeHidden) != 0;
    }

    Node* viewer = nullptr;
    // The objects hold bare pointers into these structs. Members are destroyed after TearDown has
    // emptied the pool, so the values outlast the objects that use them.
    std::vector<std::unique_ptr<ObjectSharedValues>> values;
};

TEST_F(HitModeTest, AHitIsTakenOnlyAtTheMinimumSpeedWithAMatchingMaskWhileActive)
{
    struct Case
    {
        float speed;
        uint32_t mask;
        bool inactive;
        uint32_t taken;
    };
    // The first two rows pin the limit as inclusive: with a minimum of 15, a speed of 14.9 is
    // refused and 15.0 is taken. Masks are compared by bits: 2 & 2 is non-zero and passes, 4 & 2
    // is 0 and is refused even at speed 40.
    const Case cases[] = {
        {14.9f, 2, false, 0}, {15.0f, 2, false, 1}, {40.0f, 2, false, 1},
        {40.0f, 4, false, 0}, // S32Val0 = 2 wants bit 1
        {40.0f, 2, true, 0},  // BoolVal0: starts inactive
    };
    for (const Case& c : cases)
    {
        ObjectSharedValues* v = Values();
        // floats[0] is the minimum speed, signeds[0] the mask a hit must share a bit with, and bit
        // 0 of bools makes the object start inactive.
        v->floats[0] = 15.0f;
        v->signeds[0] = 2;
        v->bools = c.inactive ? 1u : 0u;
        GameObject* object = Make(v);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(HavokUtils_HitModeObject_Hit(object, c.speed, 0, c.mask), c.taken)
            << c.speed << " mask " << c.mask << (c.inactive ? " inactive" : "");
        Object_Destroy(object);
    }
    // No object means no hit, even at a speed above the limit used in the table.
    EXPECT_EQ(HavokUtils_HitModeObject_Hit(nullptr, 100.0f, 0, 0), 0u);
}

TEST_F(HitModeTest, AKnockHidesAtOnceAndTheReturnTimeBringsItBackFromClipZero)
{
    ObjectSharedValues* v = Values();
    v->bools = 1u << 10; // a hit knocks
    v->floats[8] = -5.0f; // returns after 5 s (its size counts)
    GameObject* object = Make(v);
    // Ten updates put the clip at about 0.4 s. The check at the end wants less than 0.2 s, so a
    // clip that merely resumed where it stopped would fail it.
    Frames(10); // part way into clip 0
    ASSERT_TRUE(Active(object));
    // Speed 0 and mask 0 are enough here because the shared values leave both the minimum speed
    // and the wanted mask at 0.
    ASSERT_EQ(HavokUtils_HitModeObject_Hit(object, 0.0f, 0, 0), 1u);
    EXPECT_FALSE(Active(object));
    EXPECT_TRUE(NodeHidden(object));
    EXPECT_EQ(HavokUtils_HitModeObject_Hit(object, 0.0f, 0, 0), 0u) << "a knocked object takes no hit";

    // 122 updates reach 4.88 s, still short of the return time. The four that follow reach 5.04 s,
    // just past it, which leaves the clip too little time to get to 0.2 s.
    Frames(static_cast<int>(4.9f / kDt));
    EXPECT_FALSE(Active(object)) << "still away before 5 s";
    Frames(4);
    ASSERT_TRUE(Active(object));
    EXPECT_FALSE(NodeHidden(object));
    EXPECT_EQ(object->animSet->currentClip, 0);
    EXPECT_LT(AnimSet_GetClipTime(object->animSet), 0.2f) << "replaying from the start";
}

TEST_F(HitModeTest, WithoutAReturnTimeAKnockedObjectStaysAway)
{
    ObjectSharedValues* v = Values();
    v->bools = 1u << 10;
    GameObject* object = Make(v);
    HavokUtils_HitModeObject_Hit(object, 0.0f, 0, 0);
    // 200 updates are 8 s. floats[8] stays 0 here, and 0 means no return, not a return at once.
    Frames(200);
    EXPECT_FALSE(Active(object));
    EXPECT_TRUE(NodeHidden(object));
}

// Two rounds of the same scene: without bit 2 the linked objects are knocked in the cycle after
// the hit, with it they wait until A's clip has ended.
TEST_F(HitModeTest, LinkedObjectsAreKnockedTheCycleAfterOrWhenTheClipEnds)
{
    for (const bool atEnd : {false, true})
    {
        ObjectSharedValues* a = Values();
        // strings[1] is the object's own name; strings[2] and strings[3] are the names it passes
        // its hits on to.
        std::snprintf(a->strings[1], kSharedStringSize, "A");
        std::snprintf(a->strings[2], kSharedStringSize, "B");
        std::snprintf(a->strings[3], kSharedStringSize, "C");
        a->bools = 1u << 1 | 1u << 11 | (atEnd ? 1u << 2 : 0u); // broadcast, a hit steps
        GameObject* objectA = Make(a);
        GameObject* linked[2];
        for (int i = 0; i < 2; ++i)
        {
            ObjectSharedValues* b = Values();
            std::snprintf(b->strings[1], kSharedStringSize, "%s", i == 0 ? "B" : "C");
            b->bools = 1u << 10;
            linked[i] = Make(b);
        }
        ObjectSharedValues* other = Values();
        std::snprintf(other->strings[1], kSharedStringSize, "D");
        other->bools = 1u << 10;
        // It is set up like the linked objects, with a hit that knocks, and differs by its name
        // alone. If it goes down, messages are reaching objects they do not name.
        GameObject* bystander = Make(other);

        Frames(1);
        ASSERT_EQ(HavokUtils_HitModeObject_Hit(objectA, 0.0f, 3, 0), 1u);
        // The hit queues a message and touches no other object directly, so B and C change when
        // the pool is next updated.
        EXPECT_TRUE(Active(linked[0]) && Active(linked[1])) << "nothing before the next cycle";
        Frames(1);
        if (!atEnd)
        {
            EXPECT_FALSE(Active(linked[0]));
            EXPECT_FALSE(Active(linked[1]));
        }
        else
        {
            EXPECT_TRUE(Active(linked[0]) && Active(linked[1])) << "the hit waits for the end of A's clip";
            // 1.1 s gives 27 updates, or 1.08 s. With the one before, 1.12 s have passed since the
            // hit, enough for the one-second clip to run out.
            Frames(static_cast<int>(1.1f / kDt)); // A's stepped clip runs out
            EXPECT_FALSE(Active(linked[0]));
            EXPECT_FALSE(Active(linked[1]));
        }
        EXPECT_TRUE(Active(bystander)) << "a name not linked is not knocked";
        EXPECT_EQ(HavokUtils_HitModeObject_GetMessageCount(), 0u) << "a message lives one cycle";
        // The next round uses the names A to D again, so objects left from this one would answer
        // its messages too.
        Objects_EmptyPool(pool);
    }
}

TEST_F(HitModeTest, ARepeatedMessageIsQueuedOnce)
{
    ObjectSharedValues* v = Values();
    Make(v);
    // A message counts as a repeat only if its name, its flag and both numbers match. The second
    // is dropped; the third differs in its last number and is kept, so two are queued. No update
    // runs before the count, since that would use the queue up.
    HavokUtils_HitModeObject_PostMessage(Hash_String("B", 1, 1), kHitModeKnocked, 1, 0);
    HavokUtils_HitModeObject_PostMessage(Hash_String("B", 1, 1), kHitModeKnocked, 1, 0);
    HavokUtils_HitModeObject_PostMessage(Hash_String("B", 1, 1), kHitModeKnocked, 1, 1);
    EXPECT_EQ(HavokUtils_HitModeObject_GetMessageCount(), 2u);
}

TEST_F(HitModeTest, DistanceClippingAnimatesNearTheFirstCameraAndFreezesFarAway)
{
    ObjectSharedValues* v = Values();
    // Bit 12 turns distance clipping on. The test shows that the reach lies somewhere between 15
    // and 60; the 20 below merely tells the two rounds apart.
    v->bools = 1u << 12;
    GameObject* object = Make(v, {0, 0, 0});
    for (const float distance : {15.0f, 60.0f})
    {
        const Vector3d at = {distance, 0.0f, 0.0f};
        Node_SetPosition(viewer, &at);
        Node_SyncWorld(viewer);
        // The clip is rewound each round so that the time read afterwards comes from these five
        // updates alone: about 0.2 s if the object animates, exactly 0 if it is frozen.
        AnimSet_PlayClip(object->animSet, 0);
        AnimSet_SetTime(object->animSet, 0.0f);
        Frames(5);
        const float time = AnimSet_GetClipTime(object->animSet);
        if (distance < 20.0f)
        {
            EXPECT_GT(time, 0.1f) << distance;
            EXPECT_FALSE(Flags(object) & kHitModeClipped);
            EXPECT_TRUE(Active(object));
        }
        else
        {
            EXPECT_EQ(time, 0.0f) << distance;
            EXPECT_TRUE(Flags(object) & kHitModeClipped);
            EXPECT_EQ(HavokUtils_HitModeObject_Hit(object, 0.0f, 0, 0), 0u) << "a clipped object takes no hit";
        }
    }
    const Vector3d back = {5.0f, 0.0f, 0.0f};
    Node_SetPosition(viewer, &back);
    Node_SyncWorld(viewer);
    // Clipping must not be a one-way change: the object was clipped at 60, and moving the viewer
    // back to 5 makes it active and visible without a hit or a restart.
    Frames(2);
    EXPECT_TRUE(Active(object)) << "back in reach it animates again";
    EXPECT_FALSE(NodeHidden(object));
}

TEST_F(HitModeTest, ARestartPutsEveryObjectBackAtRestWithinACycle)
{
    std::vector<GameObject*> objects;
    for (int i = 0; i < 3; ++i)
    {
        ObjectSharedValues* v = Values();
        v->bools = 1u << 10 | (i == 2 ? 1u : 0u); // the third starts inactive
        objects.push_back(Make(v, {static_cast<float>(i * 4), 0, 0}));
    }
    Frames(7);
    // The first object is knocked with no return time, so the restart is what brings it back. The
    // second is moved on to clip 1, which shows that an object still active is rewound as well.
    HavokUtils_HitModeObject_Hit(objects[0], 0.0f, 0, 0);
    AnimSet_PlayClip(objects[1]->animSet, 1);
    HavokUtils_HitModeObject_SetCycleFlags(1);
    Frames(3); // the cycle in which the bit is posted, then the cycle of the restart
    Frames(3);
    EXPECT_TRUE(Active(objects[0]));
    EXPECT_TRUE(Active(objects[1]));
    EXPECT_FALSE(Active(objects[2])) << "inactive as defined";
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(objects[i]->animSet->currentClip, 0) << i;
        EXPECT_FALSE(NodeHidden(objects[i])) << i;
    }
    // If the restart bit stayed set, the clip would be rewound again in each cycle and its time
    // could not grow over three updates.
    const float t = AnimSet_GetClipTime(objects[0]->animSet);
    Frames(3);
    EXPECT_GT(AnimSet_GetClipTime(objects[0]->animSet), t) << "no further restart";
}

TEST_F(HitModeTest, TouchersNearABodilessObjectAreToldOfTheTouch)
{
    ObjectSharedValues* round = Values();
    round->floats[7] = 2.0f; // touch radius
    GameObject* post = Make(round, {0, 0, 0}, false);
    ObjectSharedValues* boxed = Values();
    // The z size is negative on purpose: the gate case below stands at z 0.5 and must count as
    // inside, so the size is taken without its sign.
    boxed->vectors[0] = {1.0f, 4.0f, -1.0f};
    GameObject* gate = Make(boxed, {20, 0, 0}, false);

    // The collision callback is a lambda without captures, which can reach static storage but not
    // the test's locals. Being static, the list would carry over if the test ran again in the same
    // process, hence the clear.
    static std::vector<GameObject*> touched;
    touched.clear();
    ObjectDef def{};
    def.callbacks.collision = [](GameObject*, void* other, uintptr_t) {
        touched.push_back(static_cast<GameObject*>(other));
    };
    GameObject* toucher = Object_Create(pool, &def);
    HavokUtils_HitModeObject_AddToucher(toucher);
    // Adding the same object twice keeps one entry; a second entry would tell it of each touch
    // twice.
    HavokUtils_HitModeObject_AddToucher(toucher);
    EXPECT_EQ(HavokUtils_HitModeObject_GetToucherCount(), 1u);

    struct Case
    {
        Vector3d at;
        GameObject* expected;
    };
    // Each limit is tried from both sides. The post has radius 2, so 1.9 touches and 2.1 does not.
    // The gate at x 20 reaches 1 along x and 4 along y: 3.5 up is inside, 21.1 along x is outside.
    const Case cases[] = {
        {{1.9f, 0, 0}, post}, {{2.1f, 0, 0}, nullptr}, {{20.0f, 3.5f, 0.5f}, gate}, {{21.1f, 0, 0}, nullptr},
    };
    for (const Case& c : cases)
    {
        touched.clear();
        Node_SetPosition(toucher->node, &c.at);
        Node_SyncWorld(toucher->node);
        Objects_UpdatePool(pool, kDt);
        if (c.expected)
            EXPECT_EQ(touched, std::vector<GameObject*>{c.expected}) << c.at.x << "," << c.at.y;
        else
            EXPECT_TRUE(touched.empty()) << c.at.x << "," << c.at.y;
    }
}

TEST_F(HitModeTest, AHitTellsTheVehicleTheObjectsGroupNameAndValues)
{
    ObjectSharedValues* token = Values();
    // strings[0] is the group and strings[1] the name, and the message carries them as hashes.
    // floats[1] and floats[2] arrive as its values[0] and values[1], one index lower.
    std::snprintf(token->strings[0], kSharedStringSize, "Pickup");
    std::snprintf(token->strings[1], kSharedStringSize, "UnlockToken");
    token->floats[1] = 5.0f;
    ObjectSharedValues* weather = Values();
    std::snprintf(weather->strings[0], kSharedStringSize, "WeatherChange");
    weather->floats[1] = 2.0f;
    weather->floats[2] = 1.5f;
    GameObject* objects[] = {Make(token), Make(weather)};
    const struct
    {
        const char* group;
        const char* name;
        // The weather object has no name, and the message then reports a name hash of 0.
        float values[2];
    } expected[] = {{"Pickup", "UnlockToken", {5.0f, 0.0f}}, {"WeatherChange", nullptr, {2.0f, 1.5f}}};
    for (int i = 0; i < 2; ++i)
    {
        VehicleHitMessage message{};
        ASSERT_EQ(HavokUtils_HitModeObject_VehicleHit(objects[i], 0.0f, 0, 0, &message), 1u);
        EXPECT_EQ(message.groupHash, Hash_String(expected[i].group, 1, 1));
        EXPECT_EQ(message.nameHash, expected[i].name ? Hash_String(expected[i].name, 1, 1) : 0u);
        EXPECT_EQ(message.values[0], expected[i].values[0]);
        EXPECT_EQ(message.values[1], expected[i].values[1]);
    }
}

TEST_F(HitModeTest, TheOwnNameJoinsTheParentNodesNameWithoutItsNumbering)
{
    struct Case
    {
        const char* own;
        const char* parent;
        const char* expected;
    };
    // A parent name is joined only if it starts with an underscore, after its trailing number is
    // cut. "_North_01" becomes "_North" and gives "Gate_North"; "North01" adds nothing; "_01" is
    // all number and adds nothing. With no own name, the parent's part stands alone.
    const Case cases[] = {
        {"Gate", "_North_01", "Gate_North"}, {"Gate", "North01", "Gate"}, {"Gate", "_01", "Gate"},
        {"", "_Barrier_02", "_Barrier"},
    };
    for (const Case& c : cases)
    {
        ObjectSharedValues* v = Values();
        std::snprintf(v->strings[1], kSharedStringSize, "%s", c.own);
        GameObject* object = Make(v, {0, 0, 0}, false, c.parent);
        EXPECT_EQ(HavokUtils_HitModeObject_GetNameHash(object), Hash_String(c.expected, 1, 1)) << c.parent;
    }
    // A long own name and parent name join without a fixed buffer.
    ObjectSharedValues* v = Values();
    // The own name fills its field up to the terminator, and the parent's name is 604 characters
    // long. The hash must come from the whole joined text, so a cut anywhere would change it.
    std::string own(kSharedStringSize - 1, 'A');
    std::snprintf(v->strings[1], kSharedStringSize, "%s", own.c_str());
    GameObject* object = Make(v, {0, 0, 0}, false, ("_" + std::string(600, 'B') + "_01").c_str());
    EXPECT_EQ(HavokUtils_HitModeObject_GetNameHash(object),
              Hash_String((own + "_" + std::string(600, 'B')).c_str(), 1, 1));
}
} // namespace
} // namespace test
