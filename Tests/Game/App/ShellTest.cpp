#include "../ShellFixture.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/LocalText.h"
#include "Engine/Data/VariableList.h"
#include "Game/App/GameType.h"
#include "Game/Physics/GamePhysics.h"
#include "Game/Setup/Fonts.h"
#include "Game/Setup/ListSizes.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Graph/Node.h"
#include "Scene/Liquid/Liquid.h"
#include "Scene/Sprite/Font.h"
#include "Scene/Sprite/Sprite.h"

namespace
{
using test::StandIn;

class ShellTest : public test::ShellTest
{
protected:
    void SetUp() override
    {
        test::ShellTest::SetUp();
        StandIn::Current() = &frontEnd;
        // Registered before any StartShell, because the first frame already creates the front
        // end's process.
        Game_SetStateProcess(GAME_STATE_FRONT_END, StandIn::Create);
    }
    void TearDown() override
    {
        test::ShellTest::TearDown();
        StandIn::Current() = nullptr;
    }

    StandIn frontEnd;
};

// Needs no shell: names are hashed and the type table is used directly. "GAME_TYPE_ music game"
// loses its prefix, then its space and its case, and hashes as MUSICGAME.
TEST(GameTypes, ANameMatchesWithoutItsPrefixCaseOrSpaces)
{
    const uint32_t musicGame = Hash_String("MUSICGAME", 1, 1);
    const struct
    {
        const char* name;
        uint32_t hash;
    } cases[] = {
        {"GAME_TYPE_MUSICGAME", musicGame},          {"MUSICGAME", musicGame},
        {"music Game", musicGame},                   {"GAME_TYPE_ music game", musicGame},
        {"game_type_MUSICGAME", Hash_String("game_type_MUSICGAME", 1, 1)},
        {"GAME_TYPE_TRUCKMAIN", Hash_String("TRUCKMAIN", 1, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameType_HashName(c.name), c.hash) << c.name;
    EXPECT_NE(GameType_HashName("game_type_MUSICGAME"), musicGame); // the prefix only in capitals

    // The table is shared by the whole program, so it is emptied before the test and again after
    // it.
    GameType_Reset();
    GameType_Register(0, "GAME_TYPE_TRUCKMAIN", nullptr);
    GameType_Register(1, "GAME_TYPE_MUSICGAME", StandIn::Create);
    GameType_Register(2, "GAME_TYPE_OTHER", StandIn::Create);
    EXPECT_EQ(GameType_GetCreateFunction(1), &StandIn::Create);
    // The table holds types 0 and 1 only; registering type 2 leaves nothing behind, even with a
    // create function given.
    EXPECT_EQ(GameType_GetCreateFunction(2), nullptr);
    GameType_SetCurrentByName(GameType_HashName("music Game"));
    EXPECT_EQ(GameType_GetCurrent(), 1u);
    // An unknown name, a zero hash and a number past the table are each ignored, and type 1 stays
    // current.
    GameType_SetCurrentByName(Hash_String("UNKNOWN", 1, 1));
    EXPECT_EQ(GameType_GetCurrent(), 1u);
    GameType_SetCurrentByName(0);
    EXPECT_EQ(GameType_GetCurrent(), 1u);
    GameType_SetCurrent(2);
    EXPECT_EQ(GameType_GetCurrent(), 1u);
    // Type 0 can be made current although it was registered without a create function.
    GameType_SetCurrent(0);
    EXPECT_EQ(GameType_GetCurrent(), 0u);
    GameType_Reset();
}

TEST_F(ShellTest, TheSetUpStartsTheServicesAndTheFirstFrameLoadsTheGame)
{
    StartShell();
    // The application process is current before any frame, its set-up done.
    Process* app = Process_GetCurrent();
    ASSERT_NE(app, nullptr);
    // Init is still pending here: StartShell makes the process current, and the first frame runs
    // its init.
    EXPECT_EQ(app->init, &Game_Init);
    EXPECT_EQ(app->update, &Game_SelectProcess);
    EXPECT_EQ(app->parent, nullptr);
    EXPECT_EQ(KiInterface_IsInitialised(), 1);
    EXPECT_NE(Liquid_Find("Objects\\Samples\\&L_Pond.lwo", 0), nullptr);
    char text[64];
    EXPECT_STREQ(LocalText_Get("LS_STUNTNAME_3", 0, text, sizeof text), "Barrel Roll");

    FrontEndData* data = FrontEnd_GetData();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->mainViewport, nullptr);
    EXPECT_FLOAT_EQ(data->mainViewport->nearPlane, 0.5f);
    EXPECT_FLOAT_EQ(data->mainViewport->farPlane, 700.0f);
    EXPECT_EQ(data->mainViewport->clearColour.alpha, 0);
    EXPECT_EQ(Node_GetParent(data->cameraNode), data->sceneRoot);
    EXPECT_EQ(Node_GetParent(data->sceneRoot), nullptr);
    EXPECT_FLOAT_EQ(data->soundVolume, 0.5f);
    // The main loading picture is up for the game's first loads.
    EXPECT_EQ(data->loadingImageIndex, 0);
    EXPECT_NE(data->loadingImage, nullptr);
    for (int32_t i = 0; i < kGameFrames; ++i)
    {
        ASSERT_NE(Game_GetFrame(i), nullptr);
        EXPECT_EQ(Node_GetParent(Game_GetFrame(i)), nullptr);
    }
    EXPECT_NE(Game_GetFrame(0), Game_GetFrame(15));
    // Valid frame indices run from 0 to 15; one past either end gives null and not a neighbouring
    // frame.
    EXPECT_EQ(Game_GetFrame(16), nullptr);
    EXPECT_EQ(Game_GetFrame(-1), nullptr);
    ASSERT_NE(Game_GetDefaultFont(), nullptr);
    EXPECT_EQ(Game_GetDefaultFont()->flags, kFontPlaceholder);

    // The sample loading screen has an indicator in place of a bar, and one secondary font.
    EXPECT_NE(data->loadingFrame, nullptr);
    EXPECT_EQ(data->loadingBar, nullptr);
    ASSERT_NE(data->loadingIndicator, nullptr);
    float rgba[4];
    Sprite_GetColour(data->loadingIndicator, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
    // Four channels at 255 add up to 1020, so one sum checks for opaque white.
    EXPECT_EQ(rgba[0] + rgba[1] + rgba[2] + rgba[3], 4 * 255.0f);
    EXPECT_FLOAT_EQ(data->loadingBarSize[0], 200.0f);
    EXPECT_STREQ(data->loadingImageNames[0], "Textures\\Loading\\LoadingMain.png");
    EXPECT_STREQ(data->loadingImageNames[8], "Textures\\Loading\\Loading08.png");
    EXPECT_STREQ(data->loadingImageNames[kLoadingImageDemo], "");
    EXPECT_EQ(data->animatingFont, 0u);
    ASSERT_NE(Game_GetPrimaryFont(), nullptr);
    ASSERT_NE(Game_GetSecondaryFontByIndex(0), nullptr);
    // With one secondary font loaded, the other slots fall back to the first, so a caller gets a
    // font for each valid index. Index 4 is past the slots and gives null.
    for (uint32_t i = 1; i < kSecondaryFonts; ++i)
        EXPECT_EQ(Game_GetSecondaryFontByIndex(i), Game_GetSecondaryFontByIndex(0)) << i;
    EXPECT_EQ(Game_GetSecondaryFontByIndex(4), nullptr);
    EXPECT_EQ(Game_GetSecondaryFont(), Game_GetSecondaryFontByIndex(0));

    EXPECT_EQ(GameData_GetMaxVehicles(), 8u);
    EXPECT_EQ(Game_GetHumanPlayerCount(), 1u);
    EXPECT_EQ(GameMode_Get(), uint32_t{GAME_MODE_TIME_TRIAL});
    EXPECT_EQ(Game_GetLapCount(), kNoLapLimit) << "the time trial has no lap limit";
    // The lap count depends on the mode: the same call gives no limit in the time trial and 3 laps
    // in a single race.
    GameMode_Set(GAME_MODE_SINGLE_RACE);
    EXPECT_EQ(Game_GetLapCount(), 3u);
    EXPECT_EQ(Game_GetState(), uint32_t{GAME_STATE_FRONT_END});
    // The world belongs to the first frame's loading, not to the set-up; the same getter is
    // expected to succeed after Frames(1).
    EXPECT_EQ(Game_GetPhysicsWorld(), nullptr);

    Frames(1);
    // The game data, the world and the pads, and the front end pushed.
    EXPECT_EQ(frontEnd.created, 1);
    EXPECT_EQ(frontEnd.inits, 0); // it starts on the next frame
    EXPECT_EQ(GameData_GetEngineCount(), 1u);
    EXPECT_EQ(GameData_GetLevelCount(), 4u);
    EXPECT_EQ(GameData_GetVehiclePrice(7), 400);
    EXPECT_EQ(GameData_GetMaxPlayerLives(), 3);
    EXPECT_EQ(GameData_GetLevelUnlocking(), 1);
    EXPECT_EQ(GameData_GetUseRandomLoadScreens(), 0);
    EXPECT_EQ(GameData_GetStuntAward(7), 80);
    EXPECT_STREQ(GameData_GetStuntName(7), "Kiln Twister");
    EXPECT_FLOAT_EQ(GameData_GetSingleRaceMoneyAward(7), 10.0f);
    ASSERT_NE(GameData_GetVariables(), nullptr);
    EXPECT_EQ(GameData_GetVariables()->count, 2);
    EXPECT_EQ(Progress_GetLevelsUnlocked(), 1u);
    EXPECT_EQ(Progress_GetCupsUnlocked(0), 1u);
    EXPECT_EQ(Game_GetDifficulty(), 2u);
    EXPECT_EQ(Pads_GetPlayerDevice(0), Input_GetDevice(INPUT_KEYBOARD, 0));
    // Players 0 and 3 share the first keyboard, so one device can serve several players.
    EXPECT_EQ(Pads_GetPlayerDevice(3), Input_GetDevice(INPUT_KEYBOARD, 0));
    KhWorld* world = Game_GetPhysicsWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->userValue, 1u);
    EXPECT_EQ(world->rigidBodies->preallocated, 1024);
    EXPECT_EQ(world->synced->preallocated, 512);
    EXPECT_EQ(world->geometries->preallocated, 1024);
    EXPECT_EQ(world->vehicleCapacity, 16u);
    // The pick solver lives alongside the world: it is there after the first frame and after the
    // world is made again, and gone once the program ends.
    EXPECT_NE(KhPick_GetSolver(), nullptr);

    // Made again by the front end, the world keeps the physics layer's own user value.
    Game_RecreatePhysicsWorld();
    ASSERT_NE(Game_GetPhysicsWorld(), nullptr);
    EXPECT_EQ(Game_GetPhysicsWorld()->userValue, 3u);
    EXPECT_NE(KhPick_GetSolver(), nullptr);

    // The front end ends with state 4: the program ends, and with it the set-up's records.
    frontEnd.framesToRun = 1;
    // Set while the front end is pushed but not yet started, so its single frame is still to come.
    frontEnd.nextState = 4;
    // The first frame starts and ends the front end, the second lets the application process end,
    // and the third runs with no process left.
    Frames(3);
    EXPECT_EQ(frontEnd.inits, 1);
    EXPECT_EQ(Process_GetCurrent(), nullptr);
    EXPECT_EQ(App_GetQuit(), 1);
    EXPECT_EQ(FrontEnd_GetData(), nullptr);
    EXPECT_EQ(Game_GetPhysicsWorld(), nullptr);
    EXPECT_EQ(KhPick_GetSolver(), nullptr);
    EXPECT_EQ(Game_GetFrame(0), nullptr);
    EXPECT_EQ(Game_GetDefaultFont(), nullptr);
}

// What each game state pushes when the front end ends with it.
struct StateCase
{
    const char* name;
    uint32_t state;
    // Whether the test's game type gets a create function; it tells the two state 2 cases apart,
    // as without one the program ends.
    bool typeHasProcess;
    bool child; // a child runs after the front end
};

// GoogleTest finds this by argument lookup and prints the case's name in messages in place of its
// raw bytes.
void PrintTo(const StateCase& c, std::ostream* out)
{
    *out << c.name;
}

class GameStateTest : public ShellTest, public ::testing::WithParamInterface<StateCase>
{
protected:
    StandIn child;
};

TEST_P(GameStateTest, TheStateTheFrontEndLeavesChoosesTheNextChild)
{
    const StateCase& c = GetParam();
    // The end list holds one short card; its frames show on the clock.
    test::WriteFile("DATA/Configs/EndLogos.cfg", "Logos\\Thanks.bmp,0.5,TRUE,TRUE\n");
    int endLogoReadings = 0;
    bool frontEndDone = false;
    // Counts only between the front end's end and the release of its data, the span in which the
    // end logos play. Start-up readings are left out.
    clock_.onReading = [&](int) {
        if (frontEndDone && FrontEnd_GetData())
            ++endLogoReadings;
    };
    frontEnd.framesToRun = 2;
    frontEnd.nextState = c.state;
    // Runs while the first frame creates the front end, after Game_Init has registered its types.
    // Registering any earlier would let Game_Init replace the test's type.
    frontEnd.onCreate = [&] {
        // Test types in place of the ones Game_Init registered.
        GameType_Register(1, "GAME_TYPE_TEST", c.typeHasProcess ? StandIn::Create : nullptr);
        GameType_SetCurrent(1);
    };
    frontEnd.onEnd = [&] {
        frontEndDone = true;
        // From here the children are the second stand-in.
        StandIn::Current() = &child;
    };
    // Gives the main menu state a countable child too; the front end state was already given one
    // in SetUp.
    Game_SetStateProcess(GAME_STATE_MAIN_MENU, StandIn::Create);
    StartShell();
    Frames(3); // init and push; the front end's two frames
    ASSERT_TRUE(frontEndDone);
    // The front end's last frame only leaves the state behind; the child is made when the
    // application process runs again.
    EXPECT_EQ(child.created, 0);
    Frames(1); // the application process resumes
    EXPECT_EQ(child.created, c.child ? 1 : 0);
    // A new child is only pushed in this frame. Its init and first update both come in the next
    // one.
    EXPECT_EQ(child.inits, 0);
    if (c.child)
    {
        ASSERT_NE(Process_GetCurrent(), nullptr);
        Frames(1);
        EXPECT_EQ(child.inits, 1);
        EXPECT_EQ(child.updates, 1);
        EXPECT_NE(FrontEnd_GetData(), nullptr);
    }
    else
    {
        EXPECT_EQ(Process_GetCurrent(), nullptr);
        EXPECT_EQ(FrontEnd_GetData(), nullptr);
        // Only state 3 plays the end logos first: half a second on the clock.
        if (c.state == GAME_STATE_END)
            EXPECT_GE(endLogoReadings, 25);
        else
            EXPECT_LT(endLogoReadings, 5);
    }
    StandIn::Current() = &frontEnd;
}

// State 2 appears twice, with and without a create function. State 4 lies past the end state and
// closes the program without the end logos. At 20 ms a reading, the half-second card of state 3
// needs at least 0.5 / 0.02 = 25 readings.
INSTANTIATE_TEST_SUITE_P(States, GameStateTest,
                         ::testing::Values(StateCase{"FrontEnd", 0, true, true}, StateCase{"MainMenu", 1, true, true},
                                           StateCase{"GameType", 2, true, true},
                                           StateCase{"GameTypeWithoutProcess", 2, false, false},
                                           StateCase{"End", 3, true, false}, StateCase{"Beyond", 4, true, false}),
                         [](const ::testing::TestParamInfo<StateCase>& info) { return info.param.name; });

TEST_F(ShellTest, ThePromotionalDemoSetsUpATwoPlayerRace)
{
    // Three vehicles make the choice visible: slot 0 takes vehicle 0 (A) and slot 1 takes vehicle
    // 2 (C), so B is passed over.
    test::WriteConfigFile("Configs\\Vehicles.cfg", "Class1 {\n Vehicle0 = Configs\\Vehicles\\A.cfg\n"
                                               " Vehicle1 = Configs\\Vehicles\\B.cfg\n"
                                               " Vehicle2 = Configs\\Vehicles\\C.cfg\n}\n");
    App_SetCommandLine("-PromoDemo");
    StartShell();
    EXPECT_EQ(Game_IsPromoDemo(), 1u);
    // Called directly and not through Frames(1), which would also run the process choice and act
    // on the state. This way the race set-up is checked before anything is pushed.
    Game_Init(Process_GetCurrent());
    EXPECT_EQ(Game_GetState(), uint32_t{GAME_STATE_GAME_TYPE});
    EXPECT_STREQ(RaceSetup_GetLevel(0), "Configs\\Levels\\L01_Hell_01.cfg");
    // The entry after the last one used reads "NONE", for levels as for vehicles below.
    EXPECT_STREQ(RaceSetup_GetLevel(1), "NONE");
    EXPECT_STREQ(RaceSetup_GetVehicleConfig(0), "Configs\\Vehicles\\A.cfg");
    EXPECT_STREQ(RaceSetup_GetVehicleConfig(1), "Configs\\Vehicles\\C.cfg");
    EXPECT_STREQ(RaceSetup_GetVehicleConfig(2), "NONE");
    const FrontEndData* data = FrontEnd_GetData();
    // Both slots are human, and each has the controller of its own number.
    for (uint32_t slot = 0; slot < 2; ++slot)
    {
        EXPECT_EQ(RaceSetup_IsSlotComputer(slot), 0u);
        EXPECT_EQ(RaceSetup_GetAISkill(slot), uint32_t{kAISkillWhileAhead});
        EXPECT_EQ(data->computerFlag[slot], 0u);
        EXPECT_EQ(data->controllerOfSlot[slot], static_cast<int32_t>(slot));
        EXPECT_EQ(data->controllerIdle[slot], 0u);
    }
    EXPECT_EQ(data->chosenVehicle[0], 0u);
    EXPECT_EQ(data->chosenVehicle[1], 2u);
    EXPECT_EQ(GameData_GetMaxVehicles(), 2u);
    EXPECT_EQ(Game_GetRacerCount(), 2u);
    EXPECT_EQ(Game_GetLapCount(), 3u);
    EXPECT_EQ(Game_GetHumanPlayerCount(), 2u);
    EXPECT_EQ(Game_GetDifficulty(), 3u);
    EXPECT_EQ(GameMode_Get(), uint32_t{GAME_MODE_SINGLE_RACE});
    EXPECT_FLOAT_EQ(Game_GetTrackTime(), 90.0f);
    // The ahead settings are filled in for all eight slots, although only two racers take part.
    for (uint32_t slot = 0; slot < 8; ++slot)
    {
        EXPECT_FLOAT_EQ(RaceSetup_GetAIAheadSpeedScale(slot), 0.02f);
        EXPECT_FLOAT_EQ(RaceSetup_GetAIAheadRange(slot), 40.0f);
    }
    // Slot 8 is out of range and is answered with 10, not with the 40 set in the eight real slots.
    EXPECT_FLOAT_EQ(RaceSetup_GetAIAheadRange(8), 10.0f);
}

// The pools the shell's records live in, in use.
std::vector<int32_t> PoolCounts()
{
    // The order matters to the caller, which reads entry 0 as the node pool; the other entries are
    // only compared as a whole.
    return {Pool_GetCount(Node_GetPool()),        Pool_GetCount(Sprite_GetPool()),
            Pool_GetCount(Font_GetPool()),        Pool_GetCount(Camera_GetViewportPool()),
            Pool_GetCount(Config_GetFilePool()),  Pool_GetCount(Config_GetEntryPool()),
            Pool_GetCount(Sprite_GetCache()),     Pool_GetCount(KiInterface_GetFrontEndPool())};
}

TEST_F(ShellTest, TheShellRunsTwiceAndGivesBackWhatItTook)
{
    frontEnd.framesToRun = 3;
    for (int run = 0; run < 2; ++run)
    {
        // Taken anew for each run, because the engine is rebuilt in between and the second run has
        // its own starting counts.
        const std::vector<int32_t> before = PoolCounts();
        // The frame count starts over for each run, while created keeps adding up to the 2 checked
        // at the end.
        frontEnd.updates = 0;
        StartShell();
        // Shows that the start really took nodes, or equal counts at the end would prove nothing.
        EXPECT_GT(Pool_GetCount(Node_GetPool()), before[0]);
        // One frame for init and push, three for the front end and one for the application process
        // to end make five; the sixth runs with no process.
        Frames(6);
        EXPECT_EQ(Process_GetCurrent(), nullptr) << run;
        EXPECT_EQ(PoolCounts(), before) << run;
        // A new start of the program: the engine again from nothing.
        Engine_Shutdown();
        Input_ResetForTests();
        // Leaves the engine's modules up again, for the next StartShell and, after the second run,
        // for the tear-down.
        Engine_InitModules();
    }
    EXPECT_EQ(frontEnd.created, 2);
}
} // namespace
