/*
 * Checks the parts of the interface that need no page: lookups from names to indices, the hashes
 * used as record tags, the music stream and the quit request. The music tests share one current
 * stream, which opening, failing to open and destroying a front end all change.
 */
#include "Engine/Base/Hash.h"
#include "Engine/Sound/WaveBytes.h"
#include "Interface/KiFrontEnd.h"
#include "InterfaceFixture.h"

namespace
{
using InterfaceCoreTest = test::InterfaceTest;

// An empty name gives 0 where slot zero is unnamed, as for states and modes, but -1 for types,
// whose slot zero has a real name. The full name is required, so "Pressed" alone is not found, and
// null gives -1 in all three lookups.
TEST_F(InterfaceCoreTest, NameTablesIgnoreCaseAndKeepSlotZeroForTheEmptyName)
{
    struct Case
    {
        int32_t (*lookup)(const char*);
        const char* name;
        int32_t index;
    };
    const Case cases[] = {
        {KiElement_GetStateIndex, "KIELEMENT_STATE_PRESSED", 5},
        {KiElement_GetStateIndex, "Pressed", -1},
        {KiElement_GetStateIndex, "", 0},
        {KiElement_GetStateIndex, nullptr, -1},
        {KiElement_GetTypeIndex, "KiElement_Type_Action", 5},
        {KiElement_GetTypeIndex, "kielement_type_none", 0},
        {KiElement_GetTypeIndex, "KiElement_Type_Slider", -1},
        {KiElement_GetTypeIndex, "", -1},
        {KiElement_GetTypeIndex, nullptr, -1},
        {KiSerialise_GetModeIndex, "KiSerialise_Mode_InGame", 4},
        {KiSerialise_GetModeIndex, "", 0},
        {KiSerialise_GetModeIndex, nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lookup(c.name), c.index) << (c.name ? c.name : "(null)");
    EXPECT_STREQ(KiElement_GetStateName(4), "KiElement_State_Highlighted");
    // An index without a name gives an empty string, not null.
    EXPECT_STREQ(KiElement_GetStateName(8), "");
}

TEST_F(InterfaceCoreTest, TagsAreTheHashesOfTheRecordNames)
{
    EXPECT_EQ(KiInterface_GetPageHash(), Hash_String("LPKIPAGE", 1, 1));
    EXPECT_EQ(KiInterface_GetElementHash(), Hash_String("lpKiElement", 1, 1));
    EXPECT_EQ(KiInterface_GetInterfaceHash(), Hash_String("lpKiInterface", 1, 1));
    EXPECT_EQ(KiInterface_GetControllerHash(), Hash_String("lpKiController", 1, 1));
    EXPECT_EQ(KiInterface_GetSerialiseHash(), Hash_String("lpKiSerialise", 1, 1));
    EXPECT_TRUE(KiInterface_IsInitialised());
}

// Starting, pausing and stopping must be harmless while no stream is open. Reading the quit
// request does not clear it, so repeated reads still give 1.
TEST_F(InterfaceCoreTest, MusicWithoutASongDoesNothingAndTheQuitRequestStays)
{
    EXPECT_EQ(KiInterface_OpenMusic("NoSuchSong"), 0);
    EXPECT_EQ(KiInterface_GetMusicStream(), nullptr);
    KiInterface_StartMusic();
    KiInterface_PauseMusic(1);
    KiInterface_StopMusic();
    EXPECT_EQ(KiInterface_GetQuitRequest(), 0u);
    KiInterface_SetQuitRequest();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(KiInterface_GetQuitRequest(), 1u);
}
TEST_F(InterfaceCoreTest, OneSongAtATimeUntilAFrontEndGoes)
{
    // 2205 samples at 22050 a second make a song of 0.1 s.
    const test::Bytes song = test::WaveFileBytes(test::PcmFormat(1, 22050), test::Samples(std::vector<int16_t>(2205, 100)));
    test::WriteFile("Streams/First.wav", std::string(song.begin(), song.end()));
    test::WriteFile("Streams/Second.wav", std::string(song.begin(), song.end()));
    ASSERT_EQ(KiInterface_OpenMusic("First"), 1);
    MusicStream* first = KiInterface_GetMusicStream();
    ASSERT_NE(first, nullptr);
    KiInterface_StartMusic();
    KiInterface_PauseMusic(1);
    KiInterface_PauseMusic(0);
    ASSERT_EQ(KiInterface_OpenMusic("Second"), 1);
    // Only checked for being non-null, since the new stream could be given the address of the
    // closed one.
    EXPECT_NE(KiInterface_GetMusicStream(), nullptr);
    // A song that cannot be opened leaves none, the one before closed.
    EXPECT_EQ(KiInterface_OpenMusic("Missing"), 0);
    EXPECT_EQ(KiInterface_GetMusicStream(), nullptr);
    ASSERT_EQ(KiInterface_OpenMusic("First"), 1);
    KiFrontEnd* fe = KiFrontEnd_Create();
    KiFrontEnd_Destroy(&fe);
    // Destroying a front end closes the song, even one opened before that front end was created
    // and without its help.
    EXPECT_EQ(KiInterface_GetMusicStream(), nullptr);
}
} // namespace
