/*
 * Adds sound files to the list as named entries, singly or from a configuration, and finds, plays
 * and frees them. An entry is reached by the hash of its name, its group and its variant, which
 * counts entries of the same name from zero. A group variable holding 0 receives a new number on
 * the first add, and later adds through it join that group. Playing a looping entry returns an
 * instance that the caller must release, while a plain entry returns null and its instance is left
 * to the sound system. The tests read the module's pools and buffers to see the effect.
 */
#include "Engine/Base/Hash.h"
#include "Engine/Data/Config.h"
#include "Engine/Sound/SoundInternal.h"
#include "Engine/Sound/SoundList.h"
#include "Platform/System/Files.h"
#include "SoundFixture.h"
#include "Tools/ConfigSource.h"

namespace
{

class SoundListTest : public test::SoundFixture
{
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        // The cache and the configuration system come up before the list, since LoadVehicle needs
        // both to find its compiled file.
        Cache_Init(6);
        Config_Init();
        SoundList_Init();
        Write("DATA/Sounds/Horn.wav", CountingWave(2000));
        Write("DATA/Sounds/Skid.wav", CountingWave(1000));
    }

    void TearDown() override
    {
        // The configuration goes first, while the systems it was loaded with are still up. It is
        // null in tests that did not call LoadVehicle.
        if (config_)
            Config_Release(config_);
        Sound_Shutdown();
        SoundList_Shutdown();
        SoundFixture::TearDown();
    }

    // A vehicle's configuration with its sounds under "Vehicle::Audio".
    ConfigEntry* LoadVehicle()
    {
        const char* source = R"(
            Vehicle {
                Audio {
                    SoundList {
                        Horn = Sounds\Horn.wav
                        Skid = Sounds\Skid.wav
                        Silent =
                        Missing = Sounds\Missing.wav
                    }
                    SoundSettings {
                        Skid {
                            Looping = TRUE
                        }
                        Horn {
                            Looping = FALSE
                        }
                    }
                }
            })";
        std::vector<ConfigSourceEntry> entries;
        std::string error;
        // EXPECT is used because the fatal ASSERT macros work just in functions that return void.
        EXPECT_TRUE(ConfigSource_Parse(source, &entries, &error)) << error;
        char cache[64];
        // The parsed entries are written where the cache expects the compiled form of Vehicle.cfg.
        // Config_Load can then be given the source name although no such source file is written.
        Cache_PathForName(cache, sizeof cache, "Configs\\Vehicle.cfg", 0, "cfb");
        char path[256];
        FsPath_Resolve((std::string("DATA\\") + cache).c_str(), path, sizeof path);
        EXPECT_TRUE(ConfigSource_Write(entries, path));
        config_ = Config_Load("Configs\\Vehicle.cfg");
        // With this sub-section set, a test can name the list's section as plain "Audio".
        if (config_)
            Config_SetSubSection(config_, "Vehicle");
        return config_;
    }

    // Counts the entries of every group together.
    static int32_t Entries()
    {
        return Pool_GetCount(SoundList_GetPool());
    }

    // Must hash with the same settings as the list itself, as the results are compared with what
    // SoundList_Add returns and used for look-ups.
    static uint32_t Hash(const char* name)
    {
        return Hash_String(name, 1, 1);
    }

    ConfigEntry* config_ = nullptr;
};

TEST_F(SoundListTest, LoadMakesAGroupOfNamedEntries)
{
    ConfigEntry* config = LoadVehicle();
    ASSERT_NE(config, nullptr);
    uint32_t group = 0;
    SoundList_Load(config, "Audio", &group);
    // The first group is number 2, and 0 in the variable means that there is none yet.
    EXPECT_EQ(group, 2u);
    EXPECT_EQ(Entries(), 2); // the empty and the missing file add nothing
    // Loading moves to other sub-sections as it reads and must put back the one it found.
    EXPECT_STREQ(Config_GetSubSection(config), "Vehicle");

    SoundListEntry* horn = SoundList_Find(Hash("horn"), group, 0); // names ignore case and white space
    ASSERT_NE(horn, nullptr);
    EXPECT_EQ(horn->flags, 0u);
    EXPECT_EQ(horn->group, group);
    EXPECT_EQ(SoundList_Find(Hash(" H o r n "), group, 0), horn);
    SoundListEntry* skid = SoundList_Find(Hash("Skid"), group, 0);
    ASSERT_NE(skid, nullptr);
    EXPECT_EQ(skid->flags, uint32_t(kSoundListLooping));
    EXPECT_EQ(SoundList_Find(Hash("Silent"), group, 0), nullptr);
    EXPECT_EQ(SoundList_Find(Hash("Horn"), 0, 0), nullptr);
    // One entry of the name exists, so variant 0 is the last one.
    EXPECT_EQ(SoundList_Find(Hash("Horn"), group, 1), nullptr);

    // Another load through the same address adds to the group: second variants
    // that share the loaded sounds of the first.
    SoundList_Load(config, "Audio", &group);
    // The variable already holds 2, so no new number is taken. Two more entries make four, and
    // Horn now has variants 0 and 1.
    EXPECT_EQ(group, 2u);
    EXPECT_EQ(Entries(), 4);
    EXPECT_EQ(SoundList_CountVariants(Hash("Horn"), group), 2u);
    SoundListEntry* again = SoundList_Find(Hash("Horn"), group, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->sound, horn->sound);

    // A new group the next time; the looping entry loads its own copy of a file
    // that a plain entry of another list also names.
    uint32_t other = 0;
    EXPECT_EQ(SoundList_Add("Sounds\\Skid.wav", "Plain", 0, &other), Hash("Plain"));
    EXPECT_EQ(other, 3u);
    EXPECT_NE(SoundList_Find(Hash("Plain"), other, 0)->sound, skid->sound);
}

TEST_F(SoundListTest, SubSectionIsPutBackEmptyWhenThereWasNone)
{
    ConfigEntry* config = LoadVehicle();
    ASSERT_NE(config, nullptr);
    // Without a sub-section the section has to be named in full, and the load must leave null
    // behind, not an empty or partial name.
    Config_SetSubSection(config, nullptr);
    uint32_t group = 0;
    SoundList_Load(config, "Vehicle::Audio", &group);
    EXPECT_EQ(Entries(), 2);
    EXPECT_EQ(Config_GetSubSection(config), nullptr);
}

TEST_F(SoundListTest, EntriesWithoutAGroupAreGroupZero)
{
    EXPECT_EQ(SoundList_Add("Sounds\\Horn.wav", "Horn", 0, nullptr), Hash("Horn"));
    EXPECT_EQ(SoundList_Add("Sounds\\Horn.wav", "Horn", 0, nullptr), Hash("Horn"));
    EXPECT_EQ(SoundList_CountVariants(Hash("Horn"), 0), 2u);
    // A file that cannot be loaded gives 0 in place of a hash and adds no entry, which the count
    // of entries further down relies on.
    EXPECT_EQ(SoundList_Add("Sounds\\Missing.wav", "Gone", 0, nullptr), 0u);
    // A look-up in group 0 finds nothing even though two such entries exist; counting and freeing
    // do reach them.
    EXPECT_EQ(SoundList_FindByName("Horn", 0), nullptr);

    uint32_t none = 0;
    // A variable holding 0 frees the entries of group zero, while a null pointer is accepted and
    // changes nothing.
    SoundList_FreeGroup(&none);
    EXPECT_EQ(Entries(), 0);
    SoundList_FreeGroup(nullptr);
}

TEST_F(SoundListTest, FreeGroupLeavesOtherGroupsAndHeldInstances)
{
    uint32_t a = 0, b = 0;
    SoundList_Add("Sounds\\Skid.wav", "Skid", kSoundListLooping, &a);
    SoundList_Add("Sounds\\Horn.wav", "Horn", 0, &b);
    Sound* skid = SoundList_PlayByName("Skid", a, 0, 1.0f, 0, 0.0f, nullptr);
    ASSERT_NE(skid, nullptr);

    SoundList_FreeGroup(&a);
    // The variable is reset to 0, so adding through it again would begin a new group.
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(Entries(), 1);
    EXPECT_NE(SoundList_Find(Hash("Horn"), b, 0), nullptr);
    // The looping instance is its own voice and plays on.
    RunFrames(3);
    EXPECT_NE(AudioBuffer_GetStatus(skid->buffer), 0u);
    Sound_Release(&skid);
}

TEST_F(SoundListTest, LoopingEntryPlaysInstancesUntilReleased)
{
    uint32_t group = 0;
    SoundList_Add("Sounds\\Skid.wav", "Skid", kSoundListLooping, &group);
    // Each play of a looping entry makes a separate instance with its own volume, frequency and
    // pan. A frequency of 0 keeps the file's rate, as the second one shows.
    Sound* first = SoundList_Play(Hash("Skid"), group, 0, 0.5f, 22050, -1.0f, nullptr);
    Sound* second = SoundList_Play(Hash("Skid"), group, 0, 1.0f, 0, 0.0f, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(AudioBuffer_GetVolume(first->buffer), -586);
    EXPECT_EQ(AudioBuffer_GetFrequency(first->buffer), 22050u);
    EXPECT_EQ(AudioBuffer_GetPan(first->buffer), -9980);
    EXPECT_EQ(AudioBuffer_GetFrequency(second->buffer), 44100u);
    // That is 3675 output samples. The first instance runs at half speed and uses about 1837 of
    // its own, so both have passed the end at least once.
    RunFrames(5); // far past the 1,000 frames of the file
    EXPECT_NE(AudioBuffer_GetStatus(first->buffer), 0u);
    EXPECT_NE(AudioBuffer_GetStatus(second->buffer), 0u);
    Sound_Release(&first);
    Sound_Release(&second);
}

TEST_F(SoundListTest, PlainEntryKeepsFrequencyAndPanOnItsLoadedSound)
{
    uint32_t group = 0;
    SoundList_Add("Sounds\\Horn.wav", "Horn", 0, &group);
    SoundListEntry* horn = SoundList_Find(Hash("Horn"), group, 0);
    // Nothing is returned for a plain entry, so the test takes the instance from the head of the
    // module's playing list.
    EXPECT_EQ(SoundList_PlayEntry(horn, 0.5f, 11025, 1.0f, nullptr), nullptr);
    Sound* played = Sound_GetModule().playing;
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(AudioBuffer_GetVolume(played->buffer), -586);
    EXPECT_EQ(AudioBuffer_GetFrequency(played->buffer), 11025u);
    EXPECT_EQ(AudioBuffer_GetPan(played->buffer), 9980);

    // Zero frequency and pan leave what the earlier play set.
    EXPECT_EQ(SoundList_PlayByName("Horn", group, 0, 1.0f, 0, 0.0f, nullptr), nullptr);
    played = Sound_GetModule().playing;
    // Volume belongs to the single play and is set each time, even to full, unlike frequency and
    // pan.
    EXPECT_EQ(AudioBuffer_GetVolume(played->buffer), 0);
    EXPECT_EQ(AudioBuffer_GetFrequency(played->buffer), 11025u);
    EXPECT_EQ(AudioBuffer_GetPan(played->buffer), 9980);
}

TEST_F(SoundListTest, UnknownNamesGroupsAndVariantsPlayNothing)
{
    uint32_t group = 0;
    SoundList_Add("Sounds\\Horn.wav", "Horn", kSoundListLooping, &group);
    // Taken after the add, so the loaded sound is included and an unchanged count proves that no
    // failed play left a voice behind.
    const int32_t voices = Pool_GetCount(Sound_GetModule().voices);
    EXPECT_EQ(SoundList_PlayByName("Hooter", group, 0, 1.0f, 0, 0.0f, nullptr), nullptr);
    EXPECT_EQ(SoundList_PlayByName("Horn", group + 1, 0, 1.0f, 0, 0.0f, nullptr), nullptr);
    EXPECT_EQ(SoundList_PlayByName("Horn", group, 1, 1.0f, 0, 0.0f, nullptr), nullptr);
    // SoundList_Add returns 0 on failure, so playing that result must do nothing.
    EXPECT_EQ(SoundList_Play(0, group, 0, 1.0f, 0, 0.0f, nullptr), nullptr);
    EXPECT_EQ(SoundList_PlayEntry(nullptr, 1.0f, 0, 0.0f, nullptr), nullptr);
    EXPECT_EQ(Pool_GetCount(Sound_GetModule().voices), voices);
}

TEST_F(SoundListTest, ClearStartsTheGroupsAgain)
{
    uint32_t a = 0, b = 0;
    SoundList_Add("Sounds\\Horn.wav", "Horn", 0, &a);
    SoundList_Add("Sounds\\Horn.wav", "Horn", 0, &b);
    EXPECT_EQ(b, 3u);
    SoundList_PlayByName("Horn", a, 0, 1.0f, 0, 0.0f, nullptr);
    // Clearing frees the loaded sounds and their instances and starts the numbering over. It
    // cannot reach the callers' variables: a still holds 2, the number that c is given next.
    SoundList_Clear();
    EXPECT_EQ(Entries(), 0);
    EXPECT_EQ(Pool_GetCount(Sound_GetModule().voices), 0); // the playing instance went too
    uint32_t c = 0;
    SoundList_Add("Sounds\\Horn.wav", "Horn", 0, &c);
    EXPECT_EQ(c, 2u);
}
TEST_F(SoundListTest, RecordHoldsEachPlayOnlyWhileOn)
{
    uint32_t group = 0;
    SoundList_Add("Sounds\\Horn.wav", "Horn", 0, &group);
    SoundList_Add("Sounds\\Skid.wav", "Skid", kSoundListLooping, &group);
    // The second Horn becomes variant 1, so asking for variant 2 below finds no entry and must
    // leave no record.
    SoundList_Add("Sounds\\Horn.wav", "Horn", 0, &group);
    SoundList_PlayByName("Horn", group, 0, 1.0f, 0, 0.0f, nullptr);
    EXPECT_EQ(SoundList_GetPlayCount(), 0u);

    SoundList_RecordPlays(1);
    Sound* skid = SoundList_PlayByName("Skid", group, 0, 0.25f, 30600, 0.0f, nullptr);
    SoundList_PlayByName("Horn", group, 1, 0.5f, 0, 1.0f, nullptr);
    SoundList_PlayByName("Hooter", group, 0, 1.0f, 0, 0.0f, nullptr); // not in the group: no play
    SoundList_PlayByName("Horn", group, 2, 1.0f, 0, 0.0f, nullptr);
    // Two of the four calls found an entry. Plays are kept in the order they were made, and an
    // index past the last gives null.
    ASSERT_EQ(SoundList_GetPlayCount(), 2u);
    const SoundListPlay* first = SoundList_GetPlay(0);
    EXPECT_EQ(first->nameHash, Hash("Skid"));
    EXPECT_EQ(first->group, group);
    EXPECT_EQ(first->variant, 0u);
    // 0.25 and 0.5 are exact in binary floating point, so they can be compared without a
    // tolerance.
    EXPECT_EQ(first->volume, 0.25f);
    EXPECT_EQ(first->frequency, 30600u);
    const SoundListPlay* second = SoundList_GetPlay(1);
    EXPECT_EQ(second->nameHash, Hash("Horn"));
    EXPECT_EQ(second->variant, 1u);
    EXPECT_EQ(second->volume, 0.5f);
    EXPECT_EQ(SoundList_GetPlay(2), nullptr);
    Sound_Release(&skid);

    // Turning it on again starts an empty record; off empties and stops it.
    SoundList_RecordPlays(1);
    EXPECT_EQ(SoundList_GetPlayCount(), 0u);
    SoundList_PlayByName("Horn", group, 0, 1.0f, 0, 0.0f, nullptr);
    EXPECT_EQ(SoundList_GetPlayCount(), 1u);
    SoundList_RecordPlays(0);
    SoundList_PlayByName("Horn", group, 0, 1.0f, 0, 0.0f, nullptr);
    EXPECT_EQ(SoundList_GetPlayCount(), 0u);

    // The shut-down leaves it off.
    SoundList_RecordPlays(1);
    // The list is shut down with recording on and started again. A play after that must not be
    // recorded until recording is asked for anew.
    SoundList_Shutdown();
    SoundList_Init();
    SoundList_Add("Sounds\\Horn.wav", "Horn", 0, &group);
    SoundList_PlayByName("Horn", group, 0, 1.0f, 0, 0.0f, nullptr);
    EXPECT_EQ(SoundList_GetPlayCount(), 0u);
}
} // namespace
