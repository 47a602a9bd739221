/*
 * Tests the triggers that animation events fire by name: sounds, particles, flares and rumbles.
 * Loading a name such as "&Rumble_5" parses it into a definition held by a set; firing a start or
 * a stop creates or removes an instance of it on a node, and a per-frame update derives the
 * instance's speed from how far the node moved. The first fixture checks parsing, instance state
 * and the link to animation sets, mostly by calling the trigger functions directly. The two later
 * fixtures run on a started engine and check emitted particles and drawn pixels.
 */
#include "Scene/Anim/AnimTrigger.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Core/Process.h"
#include "Engine/Data/Config.h"
#include "Engine/Sound/Sound.h"
#include "Engine/Sound/WaveBytes.h"
#include "Platform/Audio/Audio.h"
#include "Platform/System/Files.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/SceneFixture.h"
#include "SceneFiles.h"
#include "Support/Png.h"
#include "Tools/ConfigSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Starts the modules the triggers use, with a bare set and a single node. set_ is never loaded
// from a file; it just gives definitions an owner.
class AnimTriggerTest : public test::SceneFiles
{
protected:
    void SetUp() override
    {
        SceneFiles::SetUp();
        Config_Init();
        Process_Init();
        // Set before the sound module starts and reset after it has shut down.
        Audio_SetPulledByCaller(1);
        Sound_Init();
        QuadBatch_Init();
        Particle_Init();
        AnimSet_Init();
        AnimTrigger_Init();
        process_.Start();
        node_ = Node_Create(nullptr);
        // The suffix is deliberate: triggers know the node by the name without it, "Lamp".
        Node_SetName(node_, "Lamp_01");
    }
    void TearDown() override
    {
        // AnimSet did not load set_, so its definitions are dropped by hand, while the modules
        // they use are still running.
        AnimTrigger_DestroyForSet(&set_);
        AnimSet_Shutdown();
        AnimTrigger_Shutdown();
        Particle_Shutdown();
        QuadBatch_Shutdown();
        Sound_Shutdown();
        Audio_SetPulledByCaller(0);
        process_.End();
        SceneFiles::TearDown();
    }
    // The set's definition of the name, or none.
    AnimTrigger* Load(const char* name)
    {
        uint32_t data = 0;
        if (!AnimTrigger_LoadDefinition(&set_, name, &data))
            return nullptr;
        // The data a loaded trigger hands to its callback is the hash of its name, and the
        // definition is found again by it.
        EXPECT_EQ(data, Hash_String(name, 1, 1));
        return Entry(data);
    }
    // Looks through the definitions this set holds. Pool_ToArray allocates the array it returns,
    // so it is freed here; the definitions themselves stay in the pool.
    AnimTrigger* Entry(uint32_t hash)
    {
        Pool* list = static_cast<Pool*>(set_.triggerData);
        int32_t count = 0;
        void** entries = Pool_ToArray(list, &count);
        AnimTrigger* found = nullptr;
        for (int32_t i = 0; i < count; ++i)
            if (static_cast<AnimTriggerEntry*>(entries[i])->definition->nameHash == hash)
                found = static_cast<AnimTriggerEntry*>(entries[i])->definition;
        Mem_Free(entries);
        return found;
    }
    // The single instance of a definition, or null if there is none or more than one, so that
    // tests do not silently pick one of several.
    static AnimTriggerInstance* Only(AnimTrigger* def)
    {
        if (!def->instances || Pool_GetCount(def->instances) != 1)
            return nullptr;
        int32_t count = 0;
        void** all = Pool_ToArray(def->instances, &count);
        auto* instance = static_cast<AnimTriggerInstance*>(all[0]);
        Mem_Free(all);
        return instance;
    }
    void MoveTo(float x)
    {
        const Vector3d position{x, 0, 0};
        Node_SetPosition(node_, &position);
    }
    // The frame time has to be set before the update, which divides the distance moved by it.
    void Frame(AnimTriggerInstance* instance, float dt)
    {
        process_.SetFrameTime(dt);
        AnimTrigger_UpdateInstance(instance);
    }
    static void WriteWave(const std::string& path)
    {
        const test::Bytes bytes = test::WaveFileBytes(test::PcmFormat(1, 22050), test::Bytes(200, 0));
        test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    }

    AnimSet set_{};
    test::StayingProcess process_;
    Node* node_ = nullptr;
};

// A name needs the ampersand, a known type word in any case and an underscore right after it. The
// rest is passed on untouched, commas and all.
TEST_F(AnimTriggerTest, NamesBeginWithATypeWord)
{
    struct Row
    {
        const char* name;
        int trigger;
        uint32_t type;
        const char* prefix;
    } rows[] = {
        {"&Sound_Horn", 1, kAnimTriggerSound, "Horn"},
        {"&sOUND_Horn,Large", 1, kAnimTriggerSound, "Horn,Large"},
        {"&Particle_Configs\\Sparks.cfg", 1, kAnimTriggerParticle, "Configs\\Sparks.cfg"},
        {"&FLARE_Glow,x,2", 1, kAnimTriggerFlare, "Glow,x,2"},
        {"&Rumble_5", 1, kAnimTriggerRumble, "5"},
        {"&Light_Lamp", 0, 0, nullptr},
        {"&Sounds_Horn", 0, 0, nullptr},
        {"Sound_Horn", 0, 0, nullptr},
        {"", 0, 0, nullptr},
    };
    for (const Row& row : rows)
    {
        uint32_t type = 99;
        const char* prefix = nullptr;
        EXPECT_EQ(AnimTrigger_ParseName(row.name, &type, &prefix), row.trigger) << row.name;
        // The outputs are compared just for accepted names.
        if (row.trigger)
        {
            EXPECT_EQ(type, row.type) << row.name;
            EXPECT_STREQ(prefix, row.prefix) << row.name;
        }
    }
    EXPECT_EQ(Load("&Light_Lamp"), nullptr);
    // A refused name must not leave a definition behind.
    EXPECT_EQ(Pool_GetCount(AnimTrigger_GetDefinitionPool()), 0);
}

// One, three or four numbers or words are accepted, two or five are not. A third value of up to 1
// is a share of 255, so 0.5 gives 127.5 and 1 gives 255, while 200 is taken as it is. The fourth
// is true for "yes" and "1".
TEST_F(AnimTriggerTest, RumbleTokens)
{
    struct Row
    {
        const char* name;
        bool made;
        float first, second, third;
        uint32_t long_, boolean;
    } rows[] = {
        {"&Rumble_5", true, 5, 0, 0, 0, 0},
        {"&Rumble_5,6", false, 0, 0, 0, 0, 0},
        {"&Rumble_5,6,0.5", true, 5, 6, 127.5f, 1, 0},
        {"&Rumble_5,6,1", true, 5, 6, 255, 1, 0},
        {"&Rumble_5,6,200,yes", true, 5, 6, 200, 1, 1},
        {"&Rumble_5,6,200,1", true, 5, 6, 200, 1, 1},
        {"&Rumble_5,6,200,no", true, 5, 6, 200, 1, 0},
        {"&Rumble_1,2,3,4,5", false, 0, 0, 0, 0, 0},
    };
    for (const Row& row : rows)
    {
        AnimTrigger* def = Load(row.name);
        ASSERT_EQ(def != nullptr, row.made) << row.name;
        if (!def)
            continue;
        EXPECT_EQ(def->type, kAnimTriggerRumble);
        EXPECT_FLOAT_EQ(def->rumbleFirst, row.first) << row.name;
        EXPECT_FLOAT_EQ(def->rumbleSecond, row.second) << row.name;
        EXPECT_FLOAT_EQ(def->rumbleThird, row.third) << row.name;
        EXPECT_EQ(def->rumbleLong, row.long_) << row.name;
        EXPECT_EQ(def->rumbleBool, row.boolean) << row.name;
    }
    // Eight rows, two of them refused, leave six definitions.
    EXPECT_EQ(Pool_GetCount(AnimTrigger_GetDefinitionPool()), 6);
}

TEST_F(AnimTriggerTest, TheCacheKeyHoldsTheWholeSetAddress)
{
    AnimTrigger* def = Load("&Rumble_5");
    ASSERT_NE(def, nullptr);
    char key[40];
    // Eight digits of hash, an underscore and sixteen digits of address. With a shortened address,
    // two sets could end up with the same key and share a definition by mistake.
    std::snprintf(key, sizeof key, "%.8x_%.16" PRIxPTR, def->nameHash, reinterpret_cast<uintptr_t>(&set_));
    EXPECT_EQ(NameTable_Find(AnimTrigger_GetCache(), key, nullptr), def);
    // Gives back the reference that the lookup above took.
    NameTable_Release(AnimTrigger_GetCache(), def);
}

// The base count is 1 for a node that moves little and 3 along the path of one that moves further;
// the change lies above 0.5 and at most at 1 unit. Density multiplies it and the fraction is cut:
// 1 * 2.5 gives 2, 3 * 2 gives 6. A density between 0 and 1 leaves the base as it is but emits
// just when the chance is no greater: 0.5 does, 0.6 does not.
TEST_F(AnimTriggerTest, FountainCounts)
{
    struct Row
    {
        float distance, density, chance;
        uint32_t count;
    } rows[] = {
        {0.0f, 1.0f, 0.0f, 1}, // standing still: one a frame
        {0.3f, 1.0f, 0.0f, 1},
        {0.5f, 1.0f, 0.0f, 1},
        {1.0f, 1.0f, 0.0f, 3},
        {2.0f, 1.0f, 0.0f, 3}, // 2 units: three along the path
        {2.0f, 2.0f, 0.0f, 6},
        {0.0f, 2.5f, 0.0f, 2},
        {2.0f, 0.5f, 0.5f, 3}, // below 1: the chance of emitting at all
        {2.0f, 0.5f, 0.6f, 0},
        {0.0f, 0.0f, 0.0f, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AnimTrigger_ParticleCount(row.distance, row.density, row.chance), row.count)
            << row.distance << " " << row.density << " " << row.chance;
}

TEST_F(AnimTriggerTest, EngineVariantsLoopAndFollowTheSpeed)
{
    WriteWave("DATA/Sounds/Engine1.wav");
    WriteWave("DATA/Sounds/Engine2.wav");
    // <N> is replaced by numbers from 1, which finds the two files written above. The ranges are
    // speeds: volume rises from 0 to 10, pitch from 5 to 20. In 20000-8000 the second number is a
    // span, not an upper end.
    const char* name = "&Sound_Sounds\\Engine<N>.wav,Looping3D,0-10,5-20,20000-8000";
    AnimTrigger* def = Load(name);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->variantCount, 2u);
    EXPECT_EQ(def->flags, kAnimTriggerLooping | kAnimTriggerVolumeRange | kAnimTriggerPitchRange);
    EXPECT_FLOAT_EQ(def->volumeMax, 10.0f);
    EXPECT_FLOAT_EQ(def->pitchMin, 5.0f);
    EXPECT_FLOAT_EQ(def->frequencyBase, 20000.0f);
    EXPECT_FLOAT_EQ(def->frequencySpan, 8000.0f);
    // With no numbered file to be found there is no definition at all.
    EXPECT_EQ(Load("&Sound_Sounds\\Missing<N>.wav"), nullptr);

    AnimTrigger_Fire(&set_, name, node_, kAnimStart, 0, 0, def->nameHash);
    AnimTriggerInstance* instance = Only(def);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->looping, 1u);
    EXPECT_EQ(instance->source, node_);
    // The instance keeps the hash of the node's name without its "_01".
    EXPECT_EQ(instance->nodeHash, Hash_String("Lamp", 0, 1));
    Frame(instance, 0.1f);
    ASSERT_NE(instance->voice, nullptr);
    // Speed = distance / dt / 10: 1 unit in 0.1 s is speed 1, 3 units speed 3.
    struct Step
    {
        float x;
        float speed;
    } steps[] = {{1, 1}, {4, 3}, {24, 20}, {24, 0}};
    // The first frame stands still: the pitch eases halfway to its floor of 5 / 20.
    float x = 0, gain = 0, pitch = 0.125f;
    // The target is 5 / 20 = 0.25, and half of the way from 0 is 0.125.
    EXPECT_NEAR(instance->pitch, pitch, 1e-4f);
    for (const Step& s : steps)
    {
        MoveTo(s.x);
        x = s.x;
        Frame(instance, 0.1f);
        // Gain and pitch move half of the way to their target on each frame. At speed 1 the gain
        // goes from 0 to 0.05, then at speed 3 to 0.05 + (0.3 - 0.05) / 2 = 0.175; a speed of 20
        // counts as 10.
        gain += (std::min(s.speed, 10.0f) / 10.0f - gain) * 0.5f;
        // Speed is held between 5 and 20 first, so at speed 1 the target is still 0.25 and the
        // pitch goes from 0.125 to 0.1875.
        pitch += (std::min(std::max(s.speed, 5.0f), 20.0f) / 20.0f - pitch) * 0.5f;
        EXPECT_NEAR(instance->lastSpeed, s.speed, 1e-4f) << x;
        EXPECT_NEAR(instance->gain, gain, 1e-4f) << x;
        EXPECT_NEAR(instance->pitch, pitch, 1e-4f) << x;
    }
    // A frame of no time keeps the speed.
    MoveTo(100);
    Frame(instance, 0.0f);
    EXPECT_NEAR(instance->lastSpeed, 0.0f, 1e-6f);
    // The position is taken over even so; otherwise the next frame would see the whole jump as
    // speed.
    EXPECT_FLOAT_EQ(instance->previous.x, 100.0f);
    AnimTrigger_Fire(&set_, name, node_, kAnimStop, 0, 0, def->nameHash);
    EXPECT_EQ(Pool_GetCount(def->instances), 0);
}

TEST_F(AnimTriggerTest, EnablingRestartsFromTheCurrentPosition)
{
    AnimTrigger* def = Load("&Rumble_5");
    ASSERT_NE(def, nullptr);
    AnimTrigger_Fire(&set_, "&Rumble_5", node_, kAnimStop, 0, 0, def->nameHash); // nothing to stop
    EXPECT_EQ(Pool_GetCount(def->instances), 0);
    AnimTrigger_Fire(&set_, "&Rumble_5", node_, kAnimStart, 0, 0, def->nameHash);
    AnimTriggerInstance* instance = Only(def);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->startRequest, 1u);
    EXPECT_FLOAT_EQ(instance->rumbleFirst, 5.0f);
    MoveTo(2);
    Frame(instance, 0.1f);
    // The first frame after a start takes the node's position without measuring from the old one,
    // so the move to 2 gives no speed.
    EXPECT_FLOAT_EQ(instance->previous.x, 2.0f);
    EXPECT_FLOAT_EQ(instance->lastSpeed, 0.0f);
    EXPECT_FLOAT_EQ(instance->strength, 0.0f);

    // The node is named without its suffix and in any case.
    AnimTrigger_EnableByName(&set_, "lamp", 0);
    // Disabling also asks for a restart, which stays pending until a frame runs with the instance
    // enabled.
    EXPECT_EQ(instance->flags, kAnimTriggerDisabled | kAnimTriggerRestart);
    MoveTo(50);
    Frame(instance, 0.1f);
    // A disabled instance does not follow its node: it is still at 2 although the node is at 50.
    EXPECT_FLOAT_EQ(instance->previous.x, 2.0f);
    AnimTrigger_EnableByName(&set_, "Lamp", 1);
    EXPECT_EQ(instance->flags, kAnimTriggerRestart);
    Frame(instance, 0.1f);
    // The restart frame takes the new position and clears the flag. Without it the 48 units moved
    // meanwhile would come out as a burst of speed.
    EXPECT_FLOAT_EQ(instance->previous.x, 50.0f);
    EXPECT_FLOAT_EQ(instance->lastSpeed, 0.0f);
    EXPECT_EQ(instance->flags, 0u);
    MoveTo(51);
    Frame(instance, 0.1f);
    // 1 unit in 0.1 s, divided by 10, is 1.
    EXPECT_FLOAT_EQ(instance->lastSpeed, 1.0f);
}

TEST_F(AnimTriggerTest, SetEventsReachTheTriggers)
{
    Write("Raise", 3,
          "PreviewFirstFrame 0\nPreviewLastFrame 90\nFramesPerSecond 30\n\nAddNullObject Base\n\n"
          "AddNullObject Arm\nParentItem 10000000\n");
    WriteSet("Rumbles", "clip Raise Raise\ntrigger &Rumble_5,6,7\ntrigger &Nothing_1\n"
                        "event Raise &Rumble_5,6,7 1 1 2\nevent Raise &Nothing_1 1 1 2\n");
    // No resolver is given, so the callbacks come from the trigger module alone.
    AnimSet* set = AnimSet_Load("Rumbles", "", nullptr, nullptr);
    ASSERT_NE(set, nullptr);
    AnimSet* clone = AnimSet_Load("Rumbles", "", nullptr, nullptr);
    ASSERT_NE(clone, nullptr);
    // A type word nobody knows leaves the trigger without a callback, but the set still loads.
    EXPECT_EQ(set->triggers[1].callback, nullptr);
    // Both sets share one definition, yet each holds an entry for it in its own list.
    EXPECT_EQ(Pool_GetCount(AnimTrigger_GetDefinitionPool()), 1);
    EXPECT_EQ(Pool_GetCount(static_cast<Pool*>(clone->triggerData)), 1);

    // Crosses the start at 1 s but not the end at 2 s, so one instance is running.
    AnimSet_SetTime(clone, 1.5f);
    int32_t count = 0;
    void** defs = Pool_ToArray(AnimTrigger_GetDefinitionPool(), &count);
    auto* def = static_cast<AnimTrigger*>(defs[0]);
    Mem_Free(defs);
    ASSERT_NE(def->instances, nullptr);
    EXPECT_EQ(Pool_GetCount(def->instances), 1);
    AnimTrigger_UpdateSet(clone);
    AnimSet_SetTime(clone, 2.5f);
    // Passing the end at 2 s sends the stop, which removes the instance.
    EXPECT_EQ(Pool_GetCount(def->instances), 0);

    // A set that goes stops its nodes' instances of the definitions it shares.
    AnimSet_SetTime(clone, 0.5f);
    AnimSet_SetTime(clone, 1.5f);
    EXPECT_EQ(Pool_GetCount(def->instances), 1);
    AnimSet_Destroy(&clone);
    EXPECT_EQ(Pool_GetCount(def->instances), 0);
    EXPECT_EQ(Pool_GetCount(AnimTrigger_GetDefinitionPool()), 1); // the first set still holds it
    // Updating the remaining set must not touch anything of the one that is gone.
    AnimTrigger_UpdateSet(set);
    AnimSet_Destroy(&set);
    EXPECT_EQ(Pool_GetCount(AnimTrigger_GetDefinitionPool()), 0);
}

// The names the set asked its caller's resolver for.
std::vector<std::string> g_asked;

// Does nothing, but gives the asking resolver a callback to return.
void Ignore(AnimSet*, const char*, Node*, uint32_t, float, float, uint32_t) {}

AnimTriggerFn AskedFor(AnimSet*, const char* name, uint32_t*)
{
    g_asked.push_back(name);
    return Ignore;
}

// The instance of the set's definition of that name on one of the set's event nodes, or none.
AnimTriggerInstance* InstanceOf(AnimSet* set, const char* name)
{
    Pool* list = static_cast<Pool*>(set->triggerData);
    int32_t count = 0;
    void** entries = Pool_ToArray(list, &count);
    AnimTriggerInstance* found = nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        AnimTrigger* def = static_cast<AnimTriggerEntry*>(entries[i])->definition;
        if (def->nameHash != Hash_String(name, 1, 1) || !def->instances)
            continue;
        int32_t n = 0;
        void** instances = Pool_ToArray(def->instances, &n);
        for (int32_t k = 0; k < n; ++k)
            for (uint32_t e = 0; e < set->eventCount; ++e)
                if (static_cast<AnimTriggerInstance*>(instances[k])->node == set->events[e].node)
                    found = static_cast<AnimTriggerInstance*>(instances[k]);
        Mem_Free(instances);
    }
    Mem_Free(entries);
    return found;
}

TEST_F(AnimTriggerTest, SetsResolveTriggersFirstAndAdvanceTheirOwnInstances)
{
    // The arm moves from x 0 to 3 over three seconds.
    Write("Slide", 3,
          "PreviewFirstFrame 0\nPreviewLastFrame 90\nFramesPerSecond 30\n\nAddNullObject Base\n\nAddNullObject Arm\n"
          "ParentItem 10000000\n" +
              test::Motion("ObjectMotion", 1, test::Channel(0, {{0, 0}, {3, 3}})));
    WriteSet("Slide", "clip Slide Slide\ntrigger &Rumble_5\ntrigger Beep\n"
                      "event Slide &Rumble_5 1 1 2.5\nevent Slide Beep 1 0.5 1\n");
    // The list is global and may hold names from another test.
    g_asked.clear();
    AnimSet* set = AnimSet_Load("Slide", "", nullptr, AskedFor);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(g_asked, std::vector<std::string>{"Beep"}); // the trigger module knew the other
    EXPECT_EQ(set->triggers[0].callback, AnimTrigger_Fire);
    AnimSet* clone = AnimSet_Clone(set, nullptr);
    ASSERT_NE(clone, nullptr);

    // Sets the time the triggers divide by; the step given to AnimSet_Advance moves the clip. Both
    // are 0.1 here so that the speeds come out right.
    process_.SetFrameTime(0.1f);
    AnimSet_SetTime(set, 0.0f);
    AnimSet_SetTime(clone, 0.0f);
    // Fifteen steps bring the clip to 1.5 s, past the start at 1 s; the arm's x equals the time in
    // seconds.
    for (int step = 0; step < 15; ++step)
        AnimSet_Advance(set, 0.1f, kAnimEndStop);
    AnimTriggerInstance* instance = InstanceOf(set, "&Rumble_5");
    ASSERT_NE(instance, nullptr);
    EXPECT_NEAR(instance->previous.x, 1.5f, 1e-4f); // updated by each advance since the start
    EXPECT_NEAR(instance->lastSpeed, 0.1f, 1e-4f);  // 0.1 units in 0.1 s
    // The clone has not been advanced, so its own event has not started although it shares the
    // definition.
    EXPECT_EQ(InstanceOf(clone, "&Rumble_5"), nullptr);
    AnimSet_Advance(set, 0.5f, kAnimEndHold); // neither the scene nor the triggers move
    EXPECT_NEAR(instance->previous.x, 1.5f, 1e-4f);

    // The clone moves its own instance, not the set's.
    for (int step = 0; step < 12; ++step)
        AnimSet_Advance(clone, 0.1f, kAnimEndStop);
    AnimTriggerInstance* cloned = InstanceOf(clone, "&Rumble_5");
    ASSERT_NE(cloned, nullptr);
    // Twelve steps of 0.1 s put the clone's arm at 1.2, while the set's instance keeps its values.
    EXPECT_NEAR(cloned->previous.x, 1.2f, 1e-4f);
    EXPECT_NEAR(instance->previous.x, 1.5f, 1e-4f);
    EXPECT_NEAR(instance->lastSpeed, 0.1f, 1e-4f);
    AnimSet_Destroy(&clone);
    AnimSet_Destroy(&set);
}

TEST_F(AnimTriggerTest, ASetGoneBeforeItsFirstTimeStopsTheInstancesItStarted)
{
    Write("Still", 3, "PreviewFirstFrame 0\nPreviewLastFrame 90\nFramesPerSecond 30\n\nAddNullObject Arm\n");
    WriteSet("Shakes", "clip Wait Still\nclip Shake Still\ntrigger &Rumble_5\n"
                       "event Shake &Rumble_5 0 0 3\n");
    AnimSet* set = AnimSet_Load("Shakes", "", nullptr, nullptr);
    AnimSet* clone = AnimSet_Load("Shakes", "", nullptr, nullptr);
    ASSERT_TRUE(set && clone);
    // Entering the clip starts its event at 0 s, so an instance exists before any time has been
    // set.
    ASSERT_TRUE(AnimSet_SwitchClip(set, 1)); // before the set's first time
    EXPECT_STREQ(AnimSet_GetCurrentClipName(set), "Shake");
    AnimTriggerInstance* instance = InstanceOf(set, "&Rumble_5");
    ASSERT_NE(instance, nullptr);
    // Kept before the set goes, because the instance is removed with it. The definition can still
    // be read afterwards, as the clone holds it too.
    AnimTrigger* def = instance->definition;
    AnimSet_Destroy(&set);
    EXPECT_EQ(Pool_GetCount(def->instances), 0);
    // The clone goes on with the definition and its own instance.
    process_.SetFrameTime(0.1f);
    ASSERT_TRUE(AnimSet_SwitchClip(clone, 1));
    AnimSet_Advance(clone, 0.1f, kAnimEndStop);
    EXPECT_EQ(Pool_GetCount(def->instances), 1);
    AnimSet_Destroy(&clone);
    EXPECT_EQ(Pool_GetCount(AnimTrigger_GetDefinitionPool()), 0);
}
} // namespace

namespace
{
// A fountain of a white texture in a working folder's data, on the started engine.
class AnimTriggerFountain : public test::SceneTest
{
protected:
    // The texture is written in the constructor, which runs before SetUp loads anything: 4 by 4
    // pixels of four bytes, all 255.
    AnimTriggerFountain()
    {
        std::filesystem::create_directories(dir / "DATA/Textures");
        test::WritePng(dir / "DATA/Textures/Spark.png", 4, 4, std::vector<uint8_t>(4 * 4 * 4, 255));
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        std::vector<ConfigSourceEntry> entries;
        std::string error;
        // The fountain: blend type 2, one particle a frame when still, moving straight up so that
        // a particle's x stays where it was emitted.
        ASSERT_TRUE(ConfigSource_Parse("ParticleFountain {\n Image = Textures\\Spark.png\n AlphaType = 2\n"
                                       " Density = 1\n InitialSize = 0.5|0.5\n Lifespan = 1|1\n"
                                       " InitialVelocity = 0,1,0|0,1,0\n"
                                       " InitialColour = 255:255:255:255|255:255:255:255\n}\n",
                                       &entries, &error))
            << error;
        char cache[64], path[256];
        // The configuration is written in compiled form, under the cache name derived from
        // "Configs\Spark.cfg", which is the name the trigger asks for.
        Cache_PathForName(cache, sizeof cache, "Configs\\Spark.cfg", 0, "cfb");
        FsPath_Resolve((std::string("DATA\\") + cache).c_str(), path, sizeof path);
        ASSERT_TRUE(ConfigSource_Write(entries, path));
        process_.Start();
        node_ = Node_Create(nullptr);
        Node_SetName(node_, "Spout");
    }
    void TearDown() override
    {
        AnimTrigger_DestroyForSet(&set_);
        process_.End();
        SceneTest::TearDown();
    }
    void Frame(AnimTriggerInstance* instance, float x)
    {
        const Vector3d position{x, 0, 0};
        Node_SetPosition(node_, &position);
        process_.SetFrameTime(0.1f);
        AnimTrigger_UpdateInstance(instance);
    }
    // Sorted, so that the tests do not depend on the order of the pool.
    std::vector<float> ParticleXs()
    {
        std::vector<float> xs;
        int32_t count = 0;
        void** all = Pool_ToArray(Particle_GetPool(), &count);
        for (int32_t i = 0; i < count; ++i)
            xs.push_back(static_cast<Particle*>(all[i])->position.x);
        Mem_Free(all);
        std::sort(xs.begin(), xs.end());
        return xs;
    }

    // The order matters: the working folder is built from dir's path, and members go in reverse,
    // so the folder is left before dir is destroyed.
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};
    AnimSet set_{};
    test::StayingProcess process_;
    Node* node_ = nullptr;
};

TEST_F(AnimTriggerFountain, StillEmitsOneAFrameAndMovingThreeAlongThePath)
{
    uint32_t hash = 0;
    ASSERT_NE(AnimTrigger_LoadDefinition(&set_, "&Particle_Configs\\Spark.cfg", &hash), nullptr);
    // A missing configuration gives no definition and leaves hash as it was; it is used for firing
    // below.
    EXPECT_EQ(AnimTrigger_LoadDefinition(&set_, "&Particle_Configs\\Missing.cfg", &hash), nullptr);
    int32_t count = 0;
    void** defs = Pool_ToArray(AnimTrigger_GetDefinitionPool(), &count);
    ASSERT_EQ(count, 1);
    auto* def = static_cast<AnimTrigger*>(defs[0]);
    Mem_Free(defs);
    ASSERT_NE(def->particleTexture, nullptr);
    EXPECT_EQ(def->particleTexture->blendMode, 2);
    EXPECT_FLOAT_EQ(def->velocityMax.y, 1.0f);
    EXPECT_EQ(def->colourMin[3], 255);
    EXPECT_EQ(def->hasSpeedRange, 0u);
    def->emission = 1.0f; // neither a speed range nor bursts: the strength stays as it is

    AnimTrigger_Fire(nullptr, nullptr, node_, kAnimStart, 0, 0, hash); // no set: nothing
    AnimTrigger_Fire(&set_, "&Particle_Configs\\Spark.cfg", node_, kAnimStart, 0, 0, hash);
    ASSERT_EQ(Pool_GetCount(def->instances), 1);
    int32_t n = 0;
    void** instances = Pool_ToArray(def->instances, &n);
    auto* instance = static_cast<AnimTriggerInstance*>(instances[0]);
    Mem_Free(instances);
    Frame(instance, 0.0f);
    Frame(instance, 0.0f);
    // Each of the two still frames emitted one particle at the node.
    EXPECT_EQ(ParticleXs(), (std::vector<float>{0.0f, 0.0f}));
    // Clears the particles of the still frames so that those of the moving one can be counted
    // alone.
    Particle_DestroyAll();
    Frame(instance, 2.0f);
    const std::vector<float> xs = ParticleXs();
    ASSERT_EQ(xs.size(), 3u);
    // Three particles over 2 units are spaced 2/3 apart. The end of the path is included and its
    // beginning is not, so the place where the last frame ended does not get a second one.
    EXPECT_NEAR(xs[0], 2.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(xs[1], 4.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(xs[2], 2.0f, 1e-4f);
}
} // namespace

namespace
{
// A flare of an orange texture at a node in front of the eye, drawn through the quad batch.
class AnimTriggerFlare : public test::SceneTest
{
protected:
    AnimTriggerFlare()
    {
        std::filesystem::create_directories(dir / "DATA/Textures");
        std::vector<uint8_t> orange;
        for (int i = 0; i < 4 * 4; ++i)
            orange.insert(orange.end(), {255, 160, 40, 255});
        // Three different channel values, so that a swapped channel would show in the drawn
        // colour.
        test::WritePng(dir / "DATA/Textures/Glow.png", 4, 4, orange);
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        process_.Start();
        root_ = Node_Create(nullptr);
        node_ = Node_Create(root_);
        Node_SetName(node_, "Lamp_00");
        eye_ = Node_Create(nullptr);
        // The eye stands 5 units behind the origin and looks along +z, so the node at the origin
        // is in the middle of the view.
        const Vector3d from{0, 0, -5}, at{0, 0, 1}, up{0, 1, 0};
        Node_SetPosition(eye_, &from);
        Node_SetOrientation(eye_, &at, &up);
        view_ = Camera_CreateViewportScaled(0, 0, 1, 1, 0.5f, 100.0f);
        view_->clearColour = RwRGBA{10, 20, 30, 255};
    }
    void TearDown() override
    {
        // The flare's instances refer to the node, so they go before the nodes do.
        AnimTrigger_DestroyForSet(&set_);
        Node_Destroy(&eye_);
        Node_Destroy(&root_);
        process_.End();
        SceneTest::TearDown();
    }
    // The triggers' frame, then the view drawn with the quad batch.
    std::vector<RwRGBA> Render()
    {
        process_.SetFrameTime(0.04f);
        // Updates the triggers before drawing, so that the flare is drawn where the node is now.
        AnimTrigger_UpdateSet(&set_);
        return DrawView(view_, root_, eye_);
    }
    // Pixels are stored row by row from the first.
    RwRGBA At(const std::vector<RwRGBA>& frame, int x, int y) { return frame[size_t(y) * width_ + x]; }
    // An additive flare's texture over the clear colour.
    static bool Lit(const RwRGBA& p) { return test::Near(p, 255, 180, 70); }
    static bool Clear(const RwRGBA& p) { return test::Near(p, 10, 20, 30); }

    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};
    AnimSet set_{};
    test::StayingProcess process_;
    Node* root_ = nullptr;
    Node* node_ = nullptr;
    Node* eye_ = nullptr;
    Viewport* view_ = nullptr;
};

TEST_F(AnimTriggerFlare, AStartedFlareShinesAtItsNodeUntilStopped)
{
    const char* name = "&Flare_Textures\\Glow.png,x,2";
    uint32_t hash = 0;
    ASSERT_NE(AnimTrigger_LoadDefinition(&set_, name, &hash), nullptr);
    const int cx = kWidth / 2, cy = kHeight / 2;
    // Loading the definition draws nothing; it takes a start.
    EXPECT_TRUE(Clear(At(Render(), cx, cy))) << "nothing before the start";

    AnimTrigger_Fire(&set_, name, node_, kAnimStart, 0, 0, hash);
    const std::vector<RwRGBA> lit = Render();
    // Additive blending adds the texture to the background: 255 + 10 is held at 255, 160 + 20 =
    // 180 and 40 + 30 = 70.
    EXPECT_TRUE(Lit(At(lit, cx, cy)));
    EXPECT_TRUE(Clear(At(lit, 2, 2))) << "a flare two units wide, five ahead";

    // The flare follows its node aside (the world's +x is on the screen's right).
    const Vector3d aside{2.0f, 0, 0};
    Node_SetPosition(node_, &aside);
    const std::vector<RwRGBA> moved = Render();
    // Checks the opposite side as well, so a mirrored picture would fail.
    EXPECT_TRUE(Clear(At(moved, cx - kWidth / 4, cy)));
    // Two units wide around x 2, the flare reaches from 1 to 3 and no longer covers the centre.
    EXPECT_TRUE(Clear(At(moved, cx - 2, cy)));
    EXPECT_TRUE(Lit(At(moved, cx + kWidth * 3 / 8, cy)));

    AnimTrigger_Fire(&set_, name, node_, kAnimStop, 0, 0, hash);
    // Looks where the flare was last seen, not at the centre, which was already clear.
    EXPECT_TRUE(Clear(At(Render(), cx + kWidth * 3 / 8, cy))) << "a stopped flare is gone";
}
} // namespace
