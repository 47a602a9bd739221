/*
 * Tests the save and load flow at two levels: slot files written and read directly, and the pages
 * that lead a player through scanning, saving and loading. The first fixture builds bare pages
 * from text and calls the registered callbacks itself, while the second loads the game's own flow
 * pages and presses their buttons. Both hand the serialiser the address of a buffer, so a
 * successful load shows up in the fixture's own array. Much of the timing follows from one rule: a
 * page of the flow holds for 2.5 seconds before its step or an unforced page change goes through.
 * The Run calls are chosen to fall just before or just after that moment.
 */
#include "Interface/KiSerialise.h"

#include "Engine/Base/Hash.h"
#include "Engine/Data/SaveDevice.h"
#include "Engine/Data/VariableList.h"
#include "Interface/KiCallback.h"
#include "Interface/KiElement.h"
#include "Interface/KiPage.h"
#include "InterfaceFixture.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace
{
// The flow's pages as sub pages over a menu; the scan, save and load pages
// run their steps every frame as the game's data does.
const char* const kPages = R"(
KiFrontEnd {
    Pages {
        Menu {
        }
        Serialisation_BootScan {
        }
        Serialisation_SelectCard {
            Callbacks {
                CallbackUpdate = KiSerialise_UpdateDrives
            }
        }
        Serialisation_ScanDrive {
            Callbacks {
                CallbackUpdate = KiSerialise_ScanDrive
            }
        }
        Serialisation_SelectFile {
        }
        Serialisation_SaveFile {
            Callbacks {
                CallbackUpdate = KiSerialise_SaveFile
            }
        }
        Serialisation_LoadFile {
            Callbacks {
                CallbackUpdate = KiSerialise_LoadFile
            }
        }
        Serialisation_NoCard {
        }
        Serialisation_NoFile {
        }
        Serialisation_NoSpace {
        }
        Serialisation_Unformatted {
        }
        Serialisation_UnformattedReadOnly {
        }
        Serialisation_CardRemoved {
        }
        Serialisation_SaveNoSpace {
        }
        Serialisation_AutosaveNoSpace {
        }
        Serialisation_LoadNoFile {
        }
        Serialisation_LoadWarning {
        }
        Serialisation_OverwriteWarning {
        }
        Serialisation_SaveFailed {
        }
        Serialisation_SaveSuccess {
        }
        Serialisation_LoadFailed {
        }
        Serialisation_LoadSuccess {
        }
        Serialisation_CardUnformatted {
        }
        Serialisation_CancelWarning {
        }
    }
})";

// With the 8 bytes of checksums in front, a slot file is 1032 bytes long.
constexpr uint32_t kDataSize = 1024;

// Builds the path a slot is expected at, apart from the serialiser's own code. Slot 3 gives the
// name FILE_03, then SaveGame/, the name's hash as eight hex digits, a dash, FILE_03 as the
// folder's ending and FILE_03 again as the file. The number is padded to two digits and no drive
// letter appears in the path.
std::string SlotPath(int slot)
{
    char name[24];
    std::snprintf(name, sizeof name, "FILE_%.2d", slot);
    char folder[96];
    std::snprintf(folder, sizeof folder, "SaveGame/%.8X-%s/%s", Hash_String(name, 0, 1), name, name);
    return folder;
}

// A file that is missing reads as an empty vector, so a size check fails cleanly instead of
// stopping the test.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file and creates its folder if need be, so a test can plant a file of any
// length.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Puts the word together from the low byte up, whatever the machine's byte order: 78 56 34 12
// gives 0x12345678.
uint32_t Word(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Runs the flow on the bare pages above, with a known pattern in the save buffer. Tests read and
// set the serialiser's fields directly through s_.
class KiSerialiseTest : public test::InterfaceTest
{
protected:
    void SetUp() override
    {
        test::InterfaceTest::SetUp();
        fe_ = LoadFrontEnd(kPages);
        // Pages change within a frame or two, so only the flow's own timing counts.
        Variable_Parse(KiFrontEnd_GetVariableList(fe_), "transitionInTime", "0.0");
        // The times are set before the first tick, so that the first page already comes in without
        // a transition.
        Variable_Parse(KiFrontEnd_GetVariableList(fe_), "transitionOutTime", "0.0");
        KiFrontEnd_Tick(fe_, kFrame);
        s_ = KiInterface_GetSerialiser();
        ASSERT_NE(s_, nullptr);
        header_ = KiSerialise_CreateHeader();
        Fill(1);
        // Only the addresses count from here on: a later Fill changes what the next save writes,
        // and a load writes into data_.
        KiSerialise_SetSaveData(header_, data_, kDataSize);
    }

    void TearDown() override
    {
        KiFrontEnd_Destroy(&fe_);
        test::InterfaceTest::TearDown();
    }

    // Fills the buffer with a pattern that wraps at 256. With seed 1, byte 36 is 253 and byte 37
    // is 260 - 256 = 4. Two different seeds below 256 differ in each byte, so a buffer that was
    // only partly restored cannot pass for the saved one.
    void Fill(int seed)
    {
        for (uint32_t i = 0; i < kDataSize; ++i)
            data_[i] = uint8_t(i * 7 + seed);
    }

    // Calls a registered callback as configuration names it, "Name,arguments".
    void Call(const char* text, void* owner = nullptr)
    {
        // The lookup hands back the arguments as a list which the caller has to destroy after the
        // call.
        VariableList* args = nullptr;
        KiCallbackEntry* entry = KiCallback_FindText(text, &args);
        ASSERT_NE(entry, nullptr) << text;
        // Without an owner the current page stands in, as when a page runs its own callback. The
        // element tests pass an element instead.
        KiCallback_Call(entry, args, owner ? owner : KiFrontEnd_GetCurrentPage(fe_), fe_);
        VariableList_Destroy(&args);
    }

    // Ticks until at least the given time has been added up, so it may overshoot by up to one
    // step.
    void Run(float seconds, float dt = kFrame)
    {
        for (float t = 0.0f; t < seconds; t += dt)
            KiFrontEnd_Tick(fe_, dt);
    }

    // Compares page pointers against the known names. No current page, or one missing from kNames,
    // gives "?", which matches no expected name.
    std::string Current() const
    {
        KiPage* page = KiFrontEnd_GetCurrentPage(fe_);
        for (const char* name : kNames)
            if (page && page == KiFrontEnd_FindPageByName(fe_, name))
                return name;
        return "?";
    }

    // A finished slot scan of drive A in the given mode.
    void ScanIn(const char* mode)
    {
        // Setting the mode opens the flow's first page, and the short run lets that page become
        // current before a drive is selected.
        Call((std::string("KiSerialise_SetMode,") + mode).c_str());
        Run(0.1f);
        Call("KiSerialise_SelectDrive,A");
        // The hold of 2.5 s, eight slots at a quarter second each and 0.2 s to spare make 4.7 s,
        // enough for the page after the scan to be current.
        Run(2.5f + 8 * 0.25f + 0.2f);
    }

    void SaveSlot(int slot)
    {
        // An error left by an earlier step is cleared, so the slot starts from a known state.
        s_->error = 0;
        char name[24];
        std::snprintf(name, sizeof name, "FILE_%.2d", slot);
        // The 1 marks the write as an overwrite, which skips the check for free space even if the
        // slot is still empty.
        ASSERT_EQ(KiSerialise_WriteSlot('A', 1, name), 1);
    }

    // Has to name the same pages as kPages: a page added there but not here would be reported as
    // "?".
    static constexpr const char* kNames[] = {
        "Menu",
        "Serialisation_BootScan",
        "Serialisation_SelectCard",
        "Serialisation_ScanDrive",
        "Serialisation_SelectFile",
        "Serialisation_SaveFile",
        "Serialisation_LoadFile",
        "Serialisation_NoCard",
        "Serialisation_NoFile",
        "Serialisation_NoSpace",
        "Serialisation_Unformatted",
        "Serialisation_UnformattedReadOnly",
        "Serialisation_CardRemoved",
        "Serialisation_SaveNoSpace",
        "Serialisation_AutosaveNoSpace",
        "Serialisation_LoadNoFile",
        "Serialisation_LoadWarning",
        "Serialisation_OverwriteWarning",
        "Serialisation_SaveFailed",
        "Serialisation_SaveSuccess",
        "Serialisation_LoadFailed",
        "Serialisation_LoadSuccess",
        "Serialisation_CardUnformatted",
        "Serialisation_CancelWarning",
    };

    KiFrontEnd* fe_ = nullptr;
    // Fetched from the interface and not destroyed here.
    KiSerialise* s_ = nullptr;
    uint8_t* header_ = nullptr;
    uint8_t data_[kDataSize] = {};
};

TEST_F(KiSerialiseTest, StartsWithoutAModeAndRegistersItsCallbacks)
{
    EXPECT_EQ(s_->typeTag, KiInterface_GetSerialiseHash());
    EXPECT_EQ(s_->mode, KI_SERIALISE_NONE);
    // Configuration text names these callbacks, so a renamed or unregistered one would break the
    // pages without any compile error.
    for (const char* name : {"KiSerialise_SetMode", "KiSerialise_PerformBootScan", "KiSerialise_SetNewPage",
                             "KiSerialise_SetPageNoHistory", "KiSerialise_SelectDrive", "KiSerialise_UpdateDrives",
                             "KiSerialise_ScanDrive", "KiSerialise_UpdateDriveState", "KiSerialise_UpdateFileState",
                             "KiSerialise_Close", "KiSerialise_SelectFile", "KiSerialise_SaveFile",
                             "KiSerialise_LoadFile", "KiSerialise_RequestCancel"})
        EXPECT_NE(KiCallback_Find(name), nullptr) << name;
}

TEST_F(KiSerialiseTest, ASlotFileIsItsChecksumsThenTheDataInOneFolderForEveryDrive)
{
    ASSERT_EQ(KiSerialise_WriteSlot('A', 0, "FILE_03"), 1);
    EXPECT_EQ(s_->error, 0u);
    const std::vector<uint8_t> bytes = ReadBytes(SlotPath(3));
    ASSERT_EQ(bytes.size(), kDataSize + 8);
    // The second word is the hash of the data and the first is the hash of that second word. The
    // header can thus be checked by itself, without hashing the data.
    EXPECT_EQ(Word(&bytes[4]), Hash_Buffer(data_, kDataSize));
    EXPECT_EQ(Word(&bytes[0]), Hash_Buffer(&bytes[4], 4));
    EXPECT_EQ(std::memcmp(&bytes[8], data_, kDataSize), 0);
    // Writing also leaves the new checksums in the game's header buffer.
    EXPECT_EQ(std::memcmp(header_, bytes.data(), 8), 0);

    // Every drive letter names the same folder: written on A, read on H.
    const std::vector<uint8_t> saved(data_, data_ + kDataSize);
    // The buffer is changed first, so that the comparison after the load proves the bytes came
    // from the file.
    Fill(9);
    uint8_t probe[8] = {};
    ASSERT_EQ(KiSerialise_ReadSlot('H', "FILE_03", probe), 1);
    EXPECT_EQ(std::memcmp(probe, bytes.data(), 8), 0);
    ASSERT_EQ(KiSerialise_LoadSlot('H', "FILE_03"), 1);
    EXPECT_EQ(std::vector<uint8_t>(data_, data_ + kDataSize), saved);

    // Slot 4 was never written, which counts as a bad file. Z is refused as a drive even for a
    // slot that exists.
    EXPECT_EQ(KiSerialise_LoadSlot('A', "FILE_04"), 0);
    EXPECT_EQ(s_->error, uint32_t(KI_SERIALISE_BAD_FILE));
    EXPECT_EQ(KiSerialise_LoadSlot('Z', "FILE_03"), 0);
    EXPECT_EQ(s_->error, uint32_t(KI_SERIALISE_NO_DRIVE));
    EXPECT_EQ(KiSerialise_WriteSlot('Z', 0, "FILE_03"), 0);
    EXPECT_EQ(s_->error, uint32_t(KI_SERIALISE_NO_DRIVE));
}

// Each case plants a broken file, then checks that a full load fails and leaves both the data and
// the header untouched, while a probe may still accept the file.
TEST_F(KiSerialiseTest, ABadSlotFileNeverReachesTheGamesBuffer)
{
    ASSERT_EQ(KiSerialise_WriteSlot('A', 0, "FILE_01"), 1);
    const std::vector<uint8_t> good = ReadBytes(SlotPath(1));
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool headerPasses; // a probe reads only the header
    };
    // The cases start as copies of the good file and are spoiled below. The probe must refuse the
    // short and the long one although their first 8 bytes are intact, so it has to look at the
    // file's length too.
    std::vector<Case> cases = {
        {"short", std::vector<uint8_t>(good.begin(), good.end() - 1), false},
        {"one byte long", good, false},
        {"of another game", good, false},
        {"damaged data", good, true},
        {"empty", {}, false},
    };
    // One byte more than the expected 1032.
    cases[1].bytes.push_back(0);
    // Changes the first checksum, which then no longer matches the second.
    cases[2].bytes[0] ^= 0x55;
    // Byte 100 of the data, past the 8 bytes of header. The checksums still agree with each other,
    // so only a load that hashes the data can notice.
    cases[3].bytes[8 + 100] ^= 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteBytes(SlotPath(1), c.bytes);
        // The file holds the pattern of seed 1, so a load that copied before checking would show
        // up against seed 5.
        Fill(5);
        const std::vector<uint8_t> before(data_, data_ + kDataSize);
        // A marker value, which shows below that a failed load did not touch the header buffer.
        std::memset(header_, 0xEE, 8);
        EXPECT_EQ(KiSerialise_LoadSlot('A', "FILE_01"), 0);
        EXPECT_EQ(s_->error, uint32_t(KI_SERIALISE_BAD_FILE));
        EXPECT_EQ(std::vector<uint8_t>(data_, data_ + kDataSize), before);
        EXPECT_EQ(header_[0], 0xEE);
        uint8_t probe[8] = {};
        EXPECT_EQ(KiSerialise_ReadSlot('A', "FILE_01", probe), c.headerPasses ? 1 : 0);
    }
}

TEST_F(KiSerialiseTest, AnOverwriteThatFailsKeepsTheOldSave)
{
    ASSERT_EQ(KiSerialise_WriteSlot('A', 0, "FILE_02"), 1);
    const std::vector<uint8_t> old = ReadBytes(SlotPath(2));
    // The new file is written beside the old one; a folder in its way makes that fail.
    std::filesystem::create_directories(SlotPath(2) + ".tmp");
    // New contents, so that the old file, a half-done write and the later success can be told
    // apart.
    Fill(3);
    EXPECT_EQ(KiSerialise_WriteSlot('A', 1, "FILE_02"), 0);
    EXPECT_EQ(s_->error, uint32_t(KI_SERIALISE_BAD_FILE));
    EXPECT_EQ(ReadBytes(SlotPath(2)), old);
    // With the folder gone the same write succeeds, which shows that the failure left nothing
    // behind to block it.
    std::filesystem::remove(SlotPath(2) + ".tmp");
    EXPECT_EQ(KiSerialise_WriteSlot('A', 1, "FILE_02"), 1);
    EXPECT_NE(ReadBytes(SlotPath(2)), old);
}

TEST_F(KiSerialiseTest, PageChangesOfTheFlowHoldForTwoAndAHalfSecondsUnlessForced)
{
    Call("KiSerialise_SetMode,KiSerialise_Mode_Load");
    Run(0.1f);
    EXPECT_EQ(Current(), "Serialisation_SelectCard");
    EXPECT_TRUE(KiPage_GetFlags(KiFrontEnd_GetCurrentPage(fe_)) & KI_PAGE_SUB);
    EXPECT_EQ(KiPage_GetParent(KiFrontEnd_GetCurrentPage(fe_)), KiFrontEnd_FindPageByName(fe_, "Menu"));

    // Only about 0.1 s has passed since the card page opened, so the request is refused with 0.
    EXPECT_EQ(KiSerialise_SetNewPageInternal(fe_, "Serialisation_NoCard", 0, 0), 0);
    // Retried every frame, the request goes through once 2.5 s have passed.
    float waited = 0.1f;
    // The count starts at 0.1 because the Run above already used that much of the hold. The limit
    // of 5 s ends the loop if the request never goes through.
    while (!KiSerialise_SetNewPageInternal(fe_, "Serialisation_NoCard", 0, 0) && waited < 5.0f)
    {
        KiFrontEnd_Tick(fe_, kFrame);
        waited += kFrame;
    }
    // Two frames of slack cover the overshoot of the first Run and the step in which the hold
    // ends.
    EXPECT_NEAR(waited, 2.5f, 2 * kFrame);
    Run(0.05f);
    EXPECT_EQ(Current(), "Serialisation_NoCard");
    // Sub pages of the flow stay over the menu.
    EXPECT_EQ(KiPage_GetParent(KiFrontEnd_GetCurrentPage(fe_)), KiFrontEnd_FindPageByName(fe_, "Menu"));

    // Goes through although the NoCard page has been up for only about 0.05 s, so this callback
    // does not wait for the hold.
    Call("KiSerialise_SetPageNoHistory,Serialisation_CardRemoved");
    Run(0.05f);
    EXPECT_EQ(Current(), "Serialisation_CardRemoved");

    // Closing does not wait either. It returns to the menu and clears the mode.
    Call("KiSerialise_Close");
    Run(0.05f);
    EXPECT_EQ(Current(), "Menu");
    EXPECT_EQ(s_->mode, KI_SERIALISE_NONE);
}

TEST_F(KiSerialiseTest, TheSlotScanProbesOneSlotEveryQuarterSecondAfterTheHold)
{
    // All eight slots are filled, so each probe leaves a mark whose time can be taken.
    for (int slot = 1; slot <= 8; ++slot)
        SaveSlot(slot);
    Call("KiSerialise_SetMode,KiSerialise_Mode_Save");
    Run(0.1f);
    Call("KiSerialise_SelectDrive,A");
    // The clock is read right after the drive is selected, so the times found below count from the
    // start of the scan page.
    const float start = KiFrontEnd_GetClock(fe_);
    float found[8] = {};
    // Steps finer than a normal frame keep the tolerance small. At 0.01 s, 600 frames allow 6 s,
    // while the last slot is due at 4.25 s.
    const float dt = 0.01f;
    for (int frame = 0; frame < 600 && Current() != "Serialisation_SelectFile"; ++frame)
    {
        KiFrontEnd_Tick(fe_, dt);
        // Zero means not found yet, so only the first tick on which a slot shows as used is
        // recorded.
        for (int i = 0; i < 8; ++i)
            if (s_->slotUsed[i] && found[i] == 0.0f)
                found[i] = KiFrontEnd_GetClock(fe_) - start;
    }
    // Slot 1 is due at 2.5 s, slot 2 at 2.75 s and slot 8 at 2.5 + 7 * 0.25 = 4.25 s.
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(found[i], 2.5f + 0.25f * float(i), 2 * dt) << "slot " << i + 1;
    // The slot counter has moved past the last index, 7, once the scan is done.
    EXPECT_EQ(s_->slot, 8);
    EXPECT_EQ(s_->error, 0u);
    EXPECT_EQ(Current(), "Serialisation_SelectFile");
}

TEST_F(KiSerialiseTest, AScanSkipsBadFilesAndChoosesItsPageByMode)
{
    SaveSlot(2);
    std::vector<uint8_t> longer = ReadBytes(SlotPath(2));
    // Slot 5 gets a valid save with one byte too many, so the scan has to refuse it on its length.
    longer.push_back(1);
    WriteBytes(SlotPath(5), longer);

    ScanIn("KiSerialise_Mode_Load");
    EXPECT_EQ(Current(), "Serialisation_SelectFile");
    // Only slot 2 counts, at index 1.
    const uint32_t used[8] = {0, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(s_->slotUsed, used, sizeof used), 0);
    EXPECT_EQ(s_->error, 0u) << "a failed probe leaves the error as it was";

    Call("KiSerialise_Close");
    Run(0.1f);
    // With no save left, the same scan in Load mode has no file to offer and ends on another page.
    std::filesystem::remove_all("SaveGame");
    ScanIn("KiSerialise_Mode_Load");
    EXPECT_EQ(Current(), "Serialisation_LoadNoFile");
}

TEST_F(KiSerialiseTest, SaveThenLoadThroughThePages)
{
    ScanIn("KiSerialise_Mode_Save");
    ASSERT_EQ(Current(), "Serialisation_SelectFile");
    // The argument counts slots from 1, while the remembered slot further down counts from 0, so 4
    // is kept as 3.
    Call("KiSerialise_SelectFile,4");
    Run(0.05f);
    EXPECT_EQ(Current(), "Serialisation_SaveFile");
    // Together with the 0.05 s before, this is about 2.45 s, just short of the hold. The next 0.2
    // s carry it past.
    Run(2.4f);
    EXPECT_FALSE(std::filesystem::exists(SlotPath(4))) << "nothing is written before the hold";
    Run(0.2f);
    EXPECT_EQ(Current(), "Serialisation_SaveSuccess");
    EXPECT_EQ(s_->remembered, 1u);
    EXPECT_EQ(s_->rememberedDrive, 'A');
    EXPECT_EQ(s_->rememberedSlot, 3);
    EXPECT_EQ(ReadBytes(SlotPath(4)).size(), kDataSize + 8);
    Call("KiSerialise_Close");
    Run(0.1f);

    const std::vector<uint8_t> saved(data_, data_ + kDataSize);
    // Overwrites the buffer with another pattern, so that only a real load can bring the saved one
    // back.
    Fill(77);
    ScanIn("KiSerialise_Mode_Load");
    Call("KiSerialise_SelectFile,4");
    Run(0.05f);
    EXPECT_EQ(Current(), "Serialisation_LoadWarning");
    // Stands in for the player accepting the warning. The run after it covers the hold of the load
    // page.
    Call("KiSerialise_SetNewPage,Serialisation_LoadFile");
    Run(2.6f);
    EXPECT_EQ(Current(), "Serialisation_LoadSuccess");
    EXPECT_EQ(std::vector<uint8_t>(data_, data_ + kDataSize), saved);

    // A used slot in Save mode asks before it overwrites.
    Call("KiSerialise_Close");
    Run(0.1f);
    // The scan is what finds slot 4 used, so it has to run again before the slot is selected.
    ScanIn("KiSerialise_Mode_Save");
    Call("KiSerialise_SelectFile,4");
    Run(0.05f);
    EXPECT_EQ(Current(), "Serialisation_OverwriteWarning");
}

TEST_F(KiSerialiseTest, ADamagedSlotLoadsAsFailedAndLeavesTheData)
{
    SaveSlot(1);
    ScanIn("KiSerialise_Mode_Load");
    // The file is damaged only after the scan has accepted it, and in its data, so the slot can
    // still be chosen and the fault comes to light in the load itself.
    std::vector<uint8_t> bytes = ReadBytes(SlotPath(1));
    bytes[8 + 5] ^= 0x80;
    WriteBytes(SlotPath(1), bytes);
    Fill(40);
    const std::vector<uint8_t> before(data_, data_ + kDataSize);
    Call("KiSerialise_SelectFile,1");
    // Asks for the load page at once, without a tick in which the warning page could come up.
    Call("KiSerialise_SetNewPage,Serialisation_LoadFile");
    Run(2.7f);
    EXPECT_EQ(Current(), "Serialisation_LoadFailed");
    EXPECT_EQ(s_->error, uint32_t(KI_SERIALISE_BAD_FILE));
    EXPECT_EQ(std::vector<uint8_t>(data_, data_ + kDataSize), before);
}

// Sets an error by hand and checks which page the save step and the load step move on to. The same
// error may lead to different pages: 8 ends on NoSpace when saving but on SelectCard when loading.
TEST_F(KiSerialiseTest, TheResultPageFollowsTheError)
{
    struct Case
    {
        uint32_t error;
        const char* save;
        const char* load;
    };
    const Case cases[] = {
        {1, "Serialisation_Unformatted", "Serialisation_CardUnformatted"},
        {4, "Serialisation_CardRemoved", "Serialisation_CardRemoved"},
        {8, "Serialisation_NoSpace", "Serialisation_SelectCard"},
        {16, "Serialisation_SaveFailed", "Serialisation_LoadFailed"},
        {2, "Serialisation_SelectCard", "Serialisation_SelectCard"},
    };
    for (const Case& c : cases)
        for (int save = 0; save < 2; ++save)
        {
            SCOPED_TRACE(std::to_string(c.error) + (save ? " save" : " load"));
            s_->mode = save ? KI_SERIALISE_SAVE : KI_SERIALISE_LOAD;
            // The last argument, 1, forces the change, so a case need not wait out the hold of the
            // page the previous one ended on.
            KiSerialise_SetNewPageInternal(fe_, save ? "Serialisation_SaveFile" : "Serialisation_LoadFile", 0, 1);
            // Set after the page change and before the next tick, so the page's step finds it when
            // the hold ends.
            s_->error = c.error;
            Run(2.6f);
            EXPECT_EQ(Current(), save ? c.save : c.load);
        }
}

uint32_t g_freeBytes = 0;

// Answers the serialiser's question about free space with whatever the test last put in
// g_freeBytes, the same for each drive letter.
uint32_t FreeBytes(char)
{
    return g_freeBytes;
}

TEST_F(KiSerialiseTest, ADriveWithoutRoomForANewFileSaysSo)
{
    KiSerialise_SetFreeSpaceFn(FreeBytes);
    // Room is counted in whole kilobytes, header included, so the limit is worked out from the
    // device's own size function and not from the bare 1032 bytes.
    const uint32_t needed = uint32_t(SaveDevice_SizeInKb(kDataSize + 8)) * 1024u;
    // One byte below the limit must fail and exactly the limit must pass, which pins the
    // comparison down.
    g_freeBytes = needed - 1;
    EXPECT_EQ(KiSerialise_WriteSlot('A', 0, "FILE_01"), 0);
    EXPECT_EQ(s_->error, uint32_t(KI_SERIALISE_NO_SPACE));
    EXPECT_FALSE(std::filesystem::exists(SlotPath(1)));
    g_freeBytes = needed;
    EXPECT_EQ(KiSerialise_WriteSlot('A', 0, "FILE_01"), 1);
    g_freeBytes = 0;
    EXPECT_EQ(KiSerialise_WriteSlot('A', 1, "FILE_01"), 1) << "an overwrite needs no room of its own";

    // A scan of a drive with no slot used and no room ends on the page of its mode.
    std::filesystem::remove_all("SaveGame");
    struct Case
    {
        const char* mode;
        uint32_t free;
        const char* page;
        uint32_t error;
    };
    // The lack of room matters only to modes that may write. Load with no free bytes reports no
    // error, just that there is no file.
    const Case cases[] = {
        {"KiSerialise_Mode_Save", needed - 1, "Serialisation_SaveNoSpace", KI_SERIALISE_NO_SPACE},
        {"KiSerialise_Mode_Boot", needed - 1, "Serialisation_AutosaveNoSpace", KI_SERIALISE_NO_SPACE},
        {"KiSerialise_Mode_InGame", needed - 1, "Serialisation_AutosaveNoSpace", KI_SERIALISE_NO_SPACE},
        {"KiSerialise_Mode_Load", 0, "Serialisation_LoadNoFile", KI_SERIALISE_OK},
        {"KiSerialise_Mode_Save", needed, "Serialisation_SelectFile", KI_SERIALISE_OK},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mode) + " with " + std::to_string(c.free));
        g_freeBytes = c.free;
        ScanIn(c.mode);
        EXPECT_EQ(Current(), c.page);
        EXPECT_EQ(s_->error, c.error);
        // Back to the menu, so the next case starts its scan from the beginning.
        Call("KiSerialise_Close");
        Run(0.1f);
    }
}

TEST_F(KiSerialiseTest, ASizeWhoseFileCannotBeWrittenHandsOverNothing)
{
    // With 8 bytes of header added this size exceeds 32 bits: 0xFFFFFFFC + 8 wraps round to 4. The
    // serialiser must refuse the buffer altogether, and a later write then fails as having no
    // data.
    KiSerialise_SetSaveData(header_, data_, 0xFFFFFFFCu);
    EXPECT_EQ(s_->data, nullptr);
    EXPECT_EQ(s_->dataSize, 0u);
    EXPECT_EQ(KiSerialise_WriteSlot('A', 1, "FILE_01"), 0);
    EXPECT_EQ(s_->error, uint32_t(KI_SERIALISE_BAD_FILE));
}

TEST_F(KiSerialiseTest, ASaveBeforeTheGameGaveItsDataFails)
{
    // Takes back the buffer that SetUp handed over. The scan and the choice of a slot still work
    // without it, and only the save step fails.
    KiSerialise_SetSaveData(nullptr, nullptr, 0);
    ScanIn("KiSerialise_Mode_Save");
    Call("KiSerialise_SelectFile,1");
    Run(2.7f);
    EXPECT_EQ(Current(), "Serialisation_SaveFailed");
    EXPECT_EQ(s_->error, uint32_t(KI_SERIALISE_BAD_FILE));
    EXPECT_FALSE(std::filesystem::exists(SlotPath(1)));
}

TEST_F(KiSerialiseTest, BootScanAndCancel)
{
    Call("KiSerialise_SetMode,KiSerialise_Mode_Boot");
    Run(0.1f);
    EXPECT_EQ(Current(), "Serialisation_BootScan");
    // Waits out the hold, since the boot scan ends in a page change that would otherwise be
    // refused.
    Run(2.5f);
    Call("KiSerialise_PerformBootScan");
    Run(0.05f);
    EXPECT_EQ(Current(), "Serialisation_NoFile");

    // With one save present, the same boot scan leads to the card page instead of NoFile.
    SaveSlot(1);
    Run(2.5f);
    Call("KiSerialise_PerformBootScan");
    Run(0.05f);
    EXPECT_EQ(Current(), "Serialisation_SelectCard");
    EXPECT_EQ(s_->rescanRequest, 0u) << "the card page's drive update took the request";

    s_->remembered = 1;
    // Comes about 0.05 s after the card page opened and still goes through, so a cancel does not
    // wait for the hold. It also forgets the remembered slot.
    Call("KiSerialise_RequestCancel");
    Run(0.05f);
    EXPECT_EQ(Current(), "Serialisation_CancelWarning");
    EXPECT_EQ(s_->remembered, 0u);
}

TEST_F(KiSerialiseTest, DriveAndFileStatesOfElements)
{
    KiPage* page = KiFrontEnd_FindPageByName(fe_, "Serialisation_SelectFile");
    KiElement* element = KiElement_Create(page, "Slot");
    ASSERT_NE(element, nullptr);
    element->type = KI_TYPE_PUSH_BUTTON;
    // Has to come before the drive callbacks, which rely on the list of drives it gathers.
    KiSerialise_ScanDrives();
    // Starts from the opposite state, so that the change for the present drive C can be seen. Q is
    // not among the drives and makes the element inactive again.
    KiElement_SetState(element, KI_STATE_INACTIVE);
    Call("KiSerialise_UpdateDriveState,C", element);
    EXPECT_EQ(KiElement_GetState(element), uint32_t(KI_STATE_UNHIGHLIGHTED));
    Call("KiSerialise_UpdateDriveState,Q", element);
    EXPECT_EQ(KiElement_GetState(element), uint32_t(KI_STATE_INACTIVE));

    // Index 2 is slot 3: the callback for slot 2 leaves the element alone and the one for slot 3
    // makes it Custom.
    s_->slotUsed[2] = 1;
    KiElement_SetState(element, KI_STATE_UNHIGHLIGHTED);
    Call("KiSerialise_UpdateFileState,2", element);
    EXPECT_EQ(KiElement_GetState(element), uint32_t(KI_STATE_UNHIGHLIGHTED));
    Call("KiSerialise_UpdateFileState,3", element);
    EXPECT_EQ(KiElement_GetState(element), uint32_t(KI_STATE_CUSTOM));
    // A highlighted element keeps its state even when its slot is used, so the player's focus
    // stays visible.
    KiElement_SetState(element, KI_STATE_HIGHLIGHTED);
    Call("KiSerialise_UpdateFileState,3", element);
    EXPECT_EQ(KiElement_GetState(element), uint32_t(KI_STATE_HIGHLIGHTED));
    // A page is no element: nothing happens.
    Call("KiSerialise_UpdateFileState,3", page);
    // Slot 9 lies past the eight slots. The call only has to return, and no state is checked after
    // it.
    Call("KiSerialise_UpdateFileState,9", element);
}
} // namespace

namespace
{
// The game's own flow pages, pressed through as a player would.
class KiSerialiseDataTest : public test::InterfaceTest
{
protected:
    void SetUp() override
    {
        gameData_ = KILN_GAME_DIR;
        InterfaceTest::SetUp();
        fe_ = KiFrontEnd_Create();
        ASSERT_EQ(KiFrontEnd_Load(fe_, "Configs\\Interface\\Serialisation.cfg"), 1);
        // One tick makes the first page current, which the test relies on from its first line.
        KiFrontEnd_Tick(fe_, kFrame);
        KiSerialise_SetSaveData(KiSerialise_CreateHeader(), data_, sizeof data_);
        // Filling the buffer after handing it over works because the serialiser was given its
        // address.
        for (size_t i = 0; i < sizeof data_; ++i)
            data_[i] = uint8_t(i * 3);
    }

    void TearDown() override
    {
        KiFrontEnd_Destroy(&fe_);
        InterfaceTest::TearDown();
    }

    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kFrame)
            KiFrontEnd_Tick(fe_, kFrame);
    }

    bool On(const char* name) const
    {
        return KiFrontEnd_GetCurrentPage(fe_) == KiFrontEnd_FindPageByName(fe_, name);
    }

    // Looks the button up on the current page and fires its press directly, without a controller.
    // The half second afterwards lets the page change finish and counts towards the next page's
    // hold.
    void Press(const char* name)
    {
        KiElement* e = KiPage_FindElement(KiFrontEnd_GetCurrentPage(fe_), Hash_String(name, 1, 1));
        ASSERT_NE(e, nullptr) << name;
        KiElement_FireEvent(e, KI_EVENT_PRESS_IN);
        Run(0.5f);
    }

    KiFrontEnd* fe_ = nullptr;
    uint8_t data_[1024] = {};
};

TEST_F(KiSerialiseDataTest, SaveIntoASlotAndLoadItBack)
{
    ASSERT_TRUE(On("SaveMenu"));
    Press("Save");
    ASSERT_TRUE(On("Serialisation_SelectCard"));
    Run(2.5f);
    Press("DriveA");
    ASSERT_TRUE(On("Serialisation_ScanDrive"));
    // With the half second inside Press this makes 5.5 s, more than the 2.5 s hold and the eight
    // quarter seconds of the scan.
    Run(5.0f);
    ASSERT_TRUE(On("Serialisation_SelectFile"));
    Press("Slot3");
    ASSERT_TRUE(On("Serialisation_SaveFile"));
    // Half a second of the save page's hold has already passed inside Press, so the total of 3 s
    // is past the 2.5 s.
    Run(2.5f);
    ASSERT_TRUE(On("Serialisation_SaveSuccess"));
    Press("Ok");
    EXPECT_TRUE(On("SaveMenu"));
    EXPECT_EQ(ReadBytes(SlotPath(3)).size(), sizeof data_ + 8);

    const std::vector<uint8_t> saved(data_, data_ + sizeof data_);
    // Cleared so that the comparison at the end can only pass if the load filled the buffer again.
    std::memset(data_, 0, sizeof data_);
    Press("Load");
    Run(2.5f);
    Press("DriveA");
    Run(5.0f);
    ASSERT_TRUE(On("Serialisation_SelectFile"));
    // The used slot shows as Custom, the empty ones do not.
    KiPage* page = KiFrontEnd_GetCurrentPage(fe_);
    EXPECT_EQ(KiElement_GetState(KiPage_FindElement(page, Hash_String("Slot3", 1, 1))), uint32_t(KI_STATE_CUSTOM));
    EXPECT_NE(KiElement_GetState(KiPage_FindElement(page, Hash_String("Slot4", 1, 1))), uint32_t(KI_STATE_CUSTOM));
    Press("Slot3");
    ASSERT_TRUE(On("Serialisation_LoadWarning"));
    // The warning page has a hold as well, so Yes is pressed only after it has run out.
    Run(2.5f);
    Press("Yes");
    Run(2.5f);
    ASSERT_TRUE(On("Serialisation_LoadSuccess"));
    EXPECT_EQ(std::vector<uint8_t>(data_, data_ + sizeof data_), saved);
}
} // namespace
