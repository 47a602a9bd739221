// Reading the front-end configuration into the pages, their items and the
// front end's settings.
#include "FrontEnd/FrontEndFixture.h"

#include "Engine/Data/LocalText.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Sprite/Sprite.h"

#include <string>

namespace
{
using FrontEndConfigTest = test::FrontEndTest;

// Page 5 is FrontEnd_Options and page 6 is FrontEnd_LoadSave. The first uses keys with extra
// letters on the end to show which ones match by their beginning; the second uses the plain keys
// and leaves out the rest, which shows the defaults.
TEST_F(FrontEndConfigTest, PageKeysAreKnownByTheirFirstLetters)
{
    WriteFrontEndConfig(R"(FrontEnd_Options {
    StaticTextAndMore = TRUE
    IndexWhatever = TRUE
    TitlePosition = 12, 34
    TitleUseXPosToo = TRUE
    TitleScaled = 2.5
    TitleTextKey = LS_FE_MAIN_PLAY
    infotext = LS_FE_MAIN_INFO
    TextColour = 10:20:30
    FadeEntry = TRUE
    HorizontalMenu = TRUE
    NoSceneAtAll = TRUE
    Overrides = TRUE
    userU32Var1 = 4000000000
    userStringVar = some|text
}
FrontEnd_LoadSave {
    StaticFocus = TRUE
    NoScene = TRUE
    Override = TRUE
}
FrontEnd_Credits {
}
)");
    StartFrontEnd();
    const FrontEndPage& a = data_->pages[5];
    EXPECT_EQ(a.id, 5);
    EXPECT_EQ(a.textFile.staticText, 1); // "StaticText..." is StaticText
    EXPECT_FLOAT_EQ(a.textFile.fixedAlpha, 1.0f);
    EXPECT_EQ(a.textFile.indexed, 1); // any key beginning "Index"
    // "StaticTextAndMore" begins with "Static" as well, yet it must set only the text flag. The
    // longer name therefore has to be tried before the shorter one.
    EXPECT_EQ(a.staticFocus, 0);
    EXPECT_FLOAT_EQ(a.titlePos[0], 12.0f);
    EXPECT_FLOAT_EQ(a.titlePos[1], 34.0f);
    EXPECT_EQ(a.titleUseXPos, 1);
    EXPECT_FLOAT_EQ(a.titleScale, 2.5f);
    EXPECT_EQ(a.titleText, LocalText_HashKey("LS_FE_MAIN_PLAY"));
    // The key was written "infotext", so key names match whatever their case.
    EXPECT_EQ(a.infoText, LocalText_HashKey("LS_FE_MAIN_INFO"));
    // Colour parts are kept as floats on the 0 to 255 scale of the file, not brought down to 0 to
    // 1.
    EXPECT_FLOAT_EQ(a.textColour[0], 10.0f);
    EXPECT_FLOAT_EQ(a.textColour[2], 30.0f);
    EXPECT_EQ(a.fadeEntry, 1);
    EXPECT_EQ(a.horizontal, 1);
    EXPECT_EQ(a.noScene, 0);        // seven letters compared as eight: "NoScene" must match whole
    EXPECT_EQ(a.overrideSelect, 1); // while "Override" is a beginning
    // The value is above 2147483647, the largest signed 32-bit number, so it survives only if it
    // is read as unsigned.
    EXPECT_EQ(a.userU32Var1, 4000000000u);
    // The bar does not split this value as it does a style list; the string is stored whole.
    EXPECT_STREQ(a.userStringVar, "some|text");

    const FrontEndPage& b = data_->pages[6];
    EXPECT_EQ(b.staticFocus, 1); // "Static..." but not "StaticText"
    EXPECT_EQ(b.textFile.staticText, 0);
    EXPECT_EQ(b.noScene, 1);
    EXPECT_EQ(b.overrideSelect, 1);
    // Nothing in this section gives a title scale, a colour or a user string, so these three are
    // the defaults.
    EXPECT_FLOAT_EQ(b.titleScale, 1.25f);
    EXPECT_FLOAT_EQ(b.textColour[1], 255.0f);
    EXPECT_EQ(b.userStringVar, nullptr);

    // A section without entries sets up no page.
    EXPECT_EQ(data_->pages[FRONTEND_PAGE_CREDITS].id, 0);
    // The main page has no section at all and ends up just like the empty one: an id of 0 marks a
    // page that was not set up.
    EXPECT_EQ(data_->pages[FRONTEND_PAGE_MAIN].id, 0);
}

// Three items share one page: the first gives nearly every key, the second overruns the style list
// and names an unknown sound, and the third names an unknown page. Unknown names must leave
// defaults behind and not stop the rest of the item from being read.
TEST_F(FrontEndConfigTest, ItemsTakeTheirStylesLinksSoundsAndPictures)
{
    // One Fade, thirteen Dull and one Disabled make fifteen names. Only the last would set the
    // disabled flag, so that flag tells whether the fifteenth was read.
    std::string fifteen = "Fade";
    for (int i = 1; i < 14; ++i)
        fifteen += "|Dull";
    fifteen += "|Disabled";
    WriteFrontEndConfig(R"(FrontEnd_Options {
    Item0 {
        Style = Fade | Ignore|NoSuchStyle
        Link = MemCardUIMode_Save
        Sound = FrontEnd_Sound_MoveFocus
        SoundHi = frontend_sound_back
        Pos = 100, 200
        Text = LS_FE_MAIN_QUIT
        Image = FrontEnd\GFX\Lock.png
        ImagePos = 5, 6
        SecondaryImage3 = FrontEnd\GFX\Star.png
        SecondaryPos3 = 7, 8
        UserData15 = last
        ScaleLo = 0.5
        ScaleHi = 2
    }
    Item1 {
        Style = )" + fifteen + R"(
        Link = FrontEnd_Credits
        ReturnValue = 9
        Sound = FrontEnd_Sound_NoSuchSound
    }
    Item2 {
        Style = Disabled|Scale
        Link = NoSuchPage
    }
}
)");
    StartFrontEnd();
    const FrontEndPage& page = data_->pages[5];
    ASSERT_EQ(page.itemCount, 3);
    const FrontEndItem& a = page.items[0];
    // Blanks around the bars are allowed, and the unknown third name adds no bit.
    EXPECT_EQ(a.style, kItemStyleFade | kItemStyleIgnore);
    // A link naming a memory-card mode sets the mode instead of a page, so the page link keeps its
    // "none" value of -1.
    EXPECT_EQ(a.link, -1);
    EXPECT_EQ(a.memCardMode, MEMCARD_MODE_SAVE);
    EXPECT_EQ(a.sound, FRONTEND_SOUND_MOVE_FOCUS);
    EXPECT_EQ(a.soundHi, FRONTEND_SOUND_BACK);
    EXPECT_EQ(a.returnValue, -1);
    EXPECT_FLOAT_EQ(a.pos[1], 200.0f);
    EXPECT_EQ(a.text, LocalText_HashKey("LS_FE_MAIN_QUIT"));
    ASSERT_NE(a.imageSprite, nullptr);
    EXPECT_FLOAT_EQ(a.imagePos[0], 5.0f);
    // The number in the key is the index in the array: SecondaryImage3 fills slot 3 and leaves
    // slot 2 empty, and UserData15 likewise goes to slot 15.
    EXPECT_NE(a.secondarySprite[3], nullptr);
    EXPECT_EQ(a.secondarySprite[2], nullptr);
    EXPECT_FLOAT_EQ(a.secondaryPos[3][1], 8.0f);
    EXPECT_STREQ(a.userData[15], "last");
    EXPECT_EQ(a.userData[0], nullptr);
    // Loaded unfocused: the styled values at their Lo ends, the others 1.
    EXPECT_FLOAT_EQ(a.scale, 1.0f);
    EXPECT_FLOAT_EQ(a.fade, 0.0f);

    const FrontEndItem& b = page.items[1];
    EXPECT_EQ(b.style, kItemStyleFade | kItemStyleDull); // the fifteenth style is past the list's end
    EXPECT_EQ(b.disabled, 0);
    // The credits page has no section in this configuration. Page names are resolved all the same,
    // so a link can point to a page that was not set up.
    EXPECT_EQ(b.link, FRONTEND_PAGE_CREDITS);
    EXPECT_EQ(b.returnValue, 9);
    EXPECT_EQ(b.sound, 0);

    const FrontEndItem& c = page.items[2];
    EXPECT_EQ(c.style, kItemStyleDisabled | kItemStyleScale);
    EXPECT_EQ(c.disabled, 1);
    EXPECT_EQ(c.link, -1);
    EXPECT_EQ(c.memCardMode, 0);
    // Here Scale is among the styles and no ScaleLo is given, so the unfocused scale is 0.
    EXPECT_FLOAT_EQ(c.scale, 0.0f);
}

// Each case writes its own Settings section and runs one whole start and stop.
TEST_F(FrontEndConfigTest, SettingsAndTheirDefaults)
{
    // Demo mode needs the permission and both times. The first case lacks the game time, so demo
    // mode is off though the timeout of 30 is still read; the third lacks the permission, and its
    // timeout stays 0 in spite of the 30 in the file.
    const struct
    {
        const char* settings;
        int32_t demo;
        float timeout;
        int32_t starPosGiven;
        uint32_t justify;
        float scale;
    } cases[] = {
        {"AllowDemoMode = TRUE\n Attract_Timeout_PC = 30\n", 0, 30.0f, 0, 0, 1.0f},
        {"AllowDemoMode = TRUE\n Attract_Timeout_PC = 30\n Attract_GameTime_PC = 60\n"
         " StarCountPos = 1, 2\n StarCountJustify = 2\n StarCountScale = 0.5\n",
         1, 30.0f, 1, 2, 0.5f},
        {"Attract_Timeout_PC = 30\n Attract_GameTime_PC = 60\n", 0, 0.0f, 0, 0, 1.0f},
    };
    // The third case gives no star settings and comes straight after one that does. It passes only
    // if a new start puts the defaults back instead of keeping the earlier values.
    for (const auto& c : cases)
    {
        WriteFrontEndConfig(std::string("Settings {\n ") + c.settings + "}\n");
        StartFrontEnd();
        EXPECT_EQ(data_->allowDemoMode, c.demo) << c.settings;
        EXPECT_FLOAT_EQ(data_->attractTimeout, c.timeout) << c.settings;
        EXPECT_EQ(data_->starCountPosGiven, c.starPosGiven) << c.settings;
        EXPECT_EQ(data_->starCountJustify, c.justify) << c.settings;
        EXPECT_FLOAT_EQ(data_->starCountScale, c.scale) << c.settings;
        EXPECT_EQ(data_->lapSelectionHiGiven, 0) << c.settings;
        EXPECT_EQ(data_->infoBar, nullptr) << c.settings;
        StopFrontEnd();
    }
}

TEST_F(FrontEndConfigTest, ScreenAnimationsCountWhetherOrNotTheyLoad)
{
    // Number 1 has only a PC key and names a set that does not exist, number 3 is left out, and
    // number 4 is valid but lies behind the gap.
    WriteFrontEndConfig(R"(FrontEnd_Options {
    ScreenAnim0 = Scenes\Anims\Projectile
    ScreenAnim0Pos = 1, 2, 3
    ScreenAnim1_PC = Scenes\Anims\NoSuchSet
    ScreenAnim2 = Scenes\Anims\Projectile
    ScreenAnim2Pos = 7, 8, 9
    ScreenAnim2Pos_PC = 4, 5, 6
    ScreenAnim4 = Scenes\Anims\Projectile
}
)");
    // The type "anim" ends the set's name: the sample's "Scenes\Anims\ProjectileANIM".
    StartFrontEnd();
    const FrontEndPage& page = data_->pages[5];
    ASSERT_EQ(page.screenAnimCount, 3); // the list ends at the first number with neither key
    ASSERT_NE(FrontEnd_GetScreenAnimSet(5, 0), nullptr);
    // The set that failed to load keeps its place with a null set and node, so number 2 can still
    // be reached as 2.
    EXPECT_EQ(FrontEnd_GetScreenAnimSet(5, 1), nullptr);
    EXPECT_EQ(FrontEnd_GetScreenAnimNode(5, 1), nullptr);
    ASSERT_NE(FrontEnd_GetScreenAnimNode(5, 2), nullptr);
    // Index 3 equals the count, page 42 has no animations in this configuration and -1 lies below
    // the first index. All of them must give null, so callers can ask without checking first.
    EXPECT_EQ(FrontEnd_GetScreenAnimSet(5, 3), nullptr);
    EXPECT_EQ(FrontEnd_GetScreenAnimSet(42, 0), nullptr);
    EXPECT_EQ(FrontEnd_GetScreenAnimNode(5, -1), nullptr);
    Vector3d at{};
    Node_GetLocalPosition(FrontEnd_GetScreenAnimNode(5, 0), &at);
    EXPECT_FLOAT_EQ(at.z, 3.0f);
    Node_GetLocalPosition(FrontEnd_GetScreenAnimNode(5, 2), &at);
    EXPECT_FLOAT_EQ(at.x, 4.0f); // the PC position first
}

TEST_F(FrontEndConfigTest, WithoutTheFileOnlyTheFadePictureIsMadeAndTheFrontEndRuns)
{
    // The sample's configuration is there by default, so it has to be removed before the start
    // reads it.
    std::filesystem::remove(fuzz::CacheFile("Configs\\FrontEnd\\FrontEnd.cfg", "cfb"));
    StartFrontEnd();
    EXPECT_NE(data_->fadeSprite, nullptr);
    EXPECT_EQ(data_->backgroundScene, nullptr);
    EXPECT_EQ(data_->starGraphic, nullptr);
    for (const FrontEndPage& page : data_->pages)
    {
        EXPECT_EQ(page.id, 0);
        EXPECT_EQ(page.itemCount, 0);
    }
    // The opening page and the step from title to main do not depend on the pages having been set
    // up.
    EXPECT_EQ(data_->currentPage, FRONTEND_PAGE_TITLE);
    PressKey(test::kKeyReturn);
    Run(0.5f);
    EXPECT_EQ(data_->currentPage, FRONTEND_PAGE_MAIN);
    // The fade picture is kept from one start to the next.
    Sprite* fade = data_->fadeSprite;
    StopFrontEnd();
    StartFrontEnd();
    EXPECT_EQ(data_->fadeSprite, fade);
}

// Runs on the sample's own configuration, as no other is written first. Changes to the sample's
// pages or to the order of the main page's items have to be followed here.
TEST_F(FrontEndConfigTest, TheSampleSetsUpItsPagesWithTheirPicturesAndScene)
{
    StartFrontEnd();
    // A page that was set up carries its own index as its id, so comparing the two tells it from
    // one left at 0.
    for (int32_t id : std::initializer_list<int32_t>{
             FRONTEND_PAGE_LAUNCH, FRONTEND_PAGE_TITLE, FRONTEND_PAGE_MAIN, FRONTEND_PAGE_PLAY_GAME, FRONTEND_PAGE_OPTIONS,
          FRONTEND_PAGE_CREDITS, FRONTEND_PAGE_CONTROLLER_OPTIONS, FRONTEND_PAGE_CONTROLLER_OPTIONS2,
          FRONTEND_PAGE_SOUND_OPTIONS, FRONTEND_PAGE_VEHICLE_SETUP, FRONTEND_PAGE_INFORMATION_MAIN,
          int32_t(FRONTEND_PAGE_INFORMATION_MAIN + 1), FRONTEND_PAGE_TIME_GAME, FRONTEND_PAGE_MONEY_GAME,
          FRONTEND_PAGE_QUIT_GAME, FRONTEND_PAGE_HYBRID1})
        EXPECT_EQ(data_->pages[id].id, id) << FrontEnd_GetPageName(id);
    EXPECT_EQ(data_->pages[FRONTEND_PAGE_ENGINE].id, 0); // still to come
    ASSERT_NE(data_->backgroundScene, nullptr);
    EXPECT_NE(Scene_GetCameraNode(data_->backgroundScene, 0, nullptr), nullptr);
    for (Sprite* sprite :
         {data_->infoBar, data_->starGraphic, data_->lockGraphic, data_->unknownGraphic, data_->reverseGraphic})
        EXPECT_NE(sprite, nullptr);
    EXPECT_EQ(data_->infoBar->blendMode, kSpriteBlendSubtractive);
    EXPECT_EQ(data_->totalTrackCount, 4);
    EXPECT_EQ(data_->lapSelectionTagGiven, 1);
    EXPECT_EQ(data_->lapSelectionTagColour[0], 255);

    // The main page: the logo and the panel, then seven entries each with its icon.
    const FrontEndPage& main = data_->pages[FRONTEND_PAGE_MAIN];
    // Two pictures and seven pairs of entry and icon: 2 + 7 * 2 = 16. The links checked further
    // down therefore sit at every second index, from 2.
    ASSERT_EQ(main.itemCount, 16);
    int entries = 0, locked = 0;
    for (int32_t i = 0; i < main.itemCount; ++i)
    {
        const FrontEndItem& item = main.items[i];
        // Items the focus passes over serve only as pictures here, so each needs a sprite but no
        // link or text.
        if (item.style & kItemStyleIgnore)
        {
            EXPECT_NE(item.imageSprite, nullptr) << i;
            continue;
        }
        ++entries;
        locked += item.disabled;
        // An entry that can be focused must lead somewhere, either to a page or to a memory-card
        // mode; with neither, selecting it would do nothing.
        EXPECT_TRUE(item.link >= 0 || item.memCardMode) << i;
        char text[64];
        EXPECT_STRNE(LocalText_GetByHash(item.text, 0, text, sizeof text), "") << i;
    }
    EXPECT_EQ(entries, 7);
    EXPECT_EQ(locked, 0);
    EXPECT_EQ(main.items[2].link, FRONTEND_PAGE_PLAY_GAME);
    EXPECT_EQ(main.items[4].link, FRONTEND_PAGE_HYBRID1);
    EXPECT_EQ(main.items[6].link, FRONTEND_PAGE_OPTIONS);
    EXPECT_EQ(main.items[8].memCardMode, MEMCARD_MODE_LOAD);
    EXPECT_EQ(main.items[10].memCardMode, MEMCARD_MODE_SAVE);
    EXPECT_EQ(main.items[12].link, FRONTEND_PAGE_CREDITS);
    EXPECT_GE(data_->pages[FRONTEND_PAGE_CREDITS].textFile.sectionCount, 3);
    // A configuration file and the name of a section, held in one string with a bar between them.
    EXPECT_STREQ(data_->pages[FRONTEND_PAGE_HYBRID1].userStringVar, "Configs\\Interface\\FrontEndHybrid.cfg|SongList");
}
} // namespace
