// The sound options: volumes stepped in sixteenths while a direction is held,
// each slider following its own volume, going back undoing the change and
// Select keeping it with an autosave.
#include "PagesFixture.h"

#include "Engine/Core/Process.h"
#include "Engine/Sound/Sound.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Mesh/Mesh.h"

namespace
{
using test::kKeyBackspace;
using test::kKeyDown;
using test::kKeyLeft;
using test::kKeyReturn;
using test::kKeyRight;

class SoundOptionsPageTest : public test::PagesTest
{
protected:
    void EnterSoundPage(float music, float effects)
    {
        StartAtMain();
        // The volumes are set before the page is entered, because going back restores what they
        // were on entry.
        data_->musicVolume = music;
        data_->soundVolume = effects;
        Enter(FRONTEND_PAGE_OPTIONS);
        Enter(FRONTEND_PAGE_SOUND_OPTIONS);
        // Sounds started on the way here are dropped, so that the playing slots show just what the
        // page itself starts.
        Sound_ReleaseAllInstances();
    }

    // The slider knob of screen animation n.
    Mesh* Knob(int32_t n)
    {
        // Animation 0 is the music's slider and 1 the effects'. A missing set, scene or node gives
        // null, so a test asserts the knob before it reads its frame.
        AnimSet* set = FrontEnd_GetScreenAnimSet(FRONTEND_PAGE_SOUND_OPTIONS, n);
        const Scene* scene = set ? AnimSet_GetCurrentScene(set) : nullptr;
        Node* node = scene ? Scene_FindNodeIndexed(scene, n ? "&T_FX_slider" : "&T_Music_slider", 0) : nullptr;
        return node ? Node_GetMesh(node) : nullptr;
    }

    // The texture frame the mesh is fixed to, or -1 when it is not fixed, which matches neither
    // lit (0) nor dimmed (1). It hides the fixture's Frame() that reads the screen's pixels.
    static int32_t Frame(const Mesh* mesh)
    {
        return mesh->renderFlags & kMeshFixedTextureFrame ? int32_t(mesh->fixedTextureFrame) : -1;
    }

    // The boot's screens skipped, a save loaded through the Load screens so
    // that its card and slot are the autosave's.
    void RememberACard()
    {
        char slot[64];
        MemCardUi_GetSlotText(0, slot, sizeof slot);
        // The save has to exist on the card before the Load screens look for one.
        ASSERT_EQ(MemCardUi_WriteSave('A', slot, 0), 1);
        MemCardUi_RequestMode(MEMCARD_MODE_LOAD);
        Process* screens = MemCardUi_CreateProcess();
        ASSERT_NE(screens, nullptr);
        // The process is driven by hand here, so its init is called once and then cleared to mark
        // it as done.
        screens->init(screens);
        screens->init = nullptr;
        // Presses a key and runs frames until the wanted message is up, at most 200. The message
        // is tested before the first frame, so no frame runs when it is already showing. A failed
        // ASSERT leaves just this lambda, and the steps after it still run.
        const auto run = [&](uint32_t key, uint32_t until) {
            if (key)
                PressKey(key);
            for (int i = 0; i < 200 && MemCardUi_GetState()->messageId != until; ++i)
            {
                screens->update(screens, kFrame);
                // Cleared after the update so that the key counts as pressed for one frame and not
                // for the whole wait.
                ClearInput();
            }
            ASSERT_EQ(MemCardUi_GetState()->messageId, until);
        };
        run(kKeyReturn, 91);
        run(kKeyReturn, 89);
        run(kKeyLeft, 89);
        run(kKeyReturn, 92);
        run(0, 88);
        PressKey(kKeyReturn);
        // A null process means the screens are finished; nothing else ends them here, so
        // Process_End follows by hand.
        EXPECT_EQ(screens->update(screens, kFrame), nullptr);
        ClearInput();
        Process_End(screens);
        ASSERT_EQ(MemCardUi_GetState()->remembered, 1u);
    }
};

TEST_F(SoundOptionsPageTest, HoldingRightStepsTheMusicASixteenthATenthOfASecondUpToFull)
{
    // From 0.5 to 1 is eight sixteenths, about 0.8 seconds at a tenth each. The hold of 1.5
    // seconds leaves time at the top, where nothing more may move or click.
    EnterSoundPage(0.5f, 0.5f);
    std::vector<float> steps; // when the volume moved
    float t = 0.0f, last = data_->musicVolume;
    HoldFor({kKeyRight}, 1.5f, [&] {
        t += kFrame;
        const bool moved = data_->musicVolume != last;
        EXPECT_EQ(PlayingSlots(), moved ? std::vector<int32_t>{FRONTEND_SOUND_GENERIC} : std::vector<int32_t>{})
            << t; // a click for each step that changes the volume, none at the top
        // Released every frame, or a click still playing would be counted again in the next one.
        Sound_ReleaseAllInstances();
        if (moved)
            steps.push_back(t);
        last = data_->musicVolume;
    });
    EXPECT_EQ(data_->musicVolume, 1.0f);
    EXPECT_EQ(data_->soundVolume, 0.5f);
    // The gaps may be off by one frame, since a step can fall only on a frame.
    ASSERT_EQ(steps.size(), 8u);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_NEAR(steps[i] - steps[i - 1], 0.1f, kFrame + 1e-4f) << i;
}

TEST_F(SoundOptionsPageTest, TheEffectsStepDownToWholeSixteenthsAndTakeEffectAtOnce)
{
    EnterSoundPage(0.5f, 0.3f);
    Tap(kKeyDown);
    ASSERT_EQ(Current().selectedItem, 1);
    // A hold of one frame's length runs exactly one frame and so takes one step.
    HoldFor({kKeyLeft}, kFrame);
    // 0.3 less a sixteenth is 0.2375, or 3.8 sixteenths, cut down to 3, which is 0.1875. A float
    // holds sixteenths exactly, so equality is fair.
    EXPECT_EQ(data_->soundVolume, 0.1875f); // 0.2375 kept to sixteenths
    EXPECT_EQ(Sound_GetMasterVolume(), 0.1875f);
    // Three steps reach 0 and the rest of the hold must not go below it.
    HoldFor({kKeyLeft}, 1.5f);
    EXPECT_EQ(data_->soundVolume, 0.0f);
    EXPECT_EQ(data_->musicVolume, 0.5f);
}

TEST_F(SoundOptionsPageTest, EachSliderFollowsItsOwnVolumeAndShowsWhichIsChosen)
{
    // Two different volumes, so that sliders following each other's volume would be caught.
    EnterSoundPage(0.25f, 0.75f);
    for (int32_t n : {0, 1})
    {
        AnimSet* set = FrontEnd_GetScreenAnimSet(FRONTEND_PAGE_SOUND_OPTIONS, n);
        ASSERT_NE(set, nullptr);
        // The volume is the share of the clip played: 0.25 stands a quarter of the way in.
        EXPECT_NEAR(AnimSet_GetClipTime(set), AnimSet_GetClipLength(set) * (n ? 0.75f : 0.25f), 1e-4f) << n;
    }
    ASSERT_NE(Knob(0), nullptr);
    ASSERT_NE(Knob(1), nullptr);
    // Lit (frame 0) on the chosen volume, dimmed (1) on the other; both lit elsewhere.
    const int32_t frames[3][2] = {{0, 1}, {1, 0}, {0, 0}};
    for (int32_t item = 0; item < 3; ++item)
    {
        EXPECT_EQ(Current().selectedItem, item);
        EXPECT_EQ(Frame(Knob(0)), frames[item][0]) << item;
        EXPECT_EQ(Frame(Knob(1)), frames[item][1]) << item;
        Tap(kKeyDown);
        Step();
    }
}

TEST_F(SoundOptionsPageTest, TheSwitchGoesOnWithLeftAndItsEntriesShowIt)
{
    EnterSoundPage(0.5f, 0.5f);
    // Entry 2 is the switch; left and right act on it here and must leave the volumes alone.
    Current().selectedItem = 2;
    HoldFor({kKeyLeft}, 0.5f);
    EXPECT_EQ(data_->soundOptionsSwitch, 1u);
    EXPECT_GT(Current().items[3].fade, Current().items[4].fade); // "on" lit
    HoldFor({kKeyRight}, 0.5f);
    EXPECT_EQ(data_->soundOptionsSwitch, 0u);
    EXPECT_LT(Current().items[3].fade, Current().items[4].fade);
    EXPECT_EQ(data_->musicVolume, 0.5f);
}

TEST_F(SoundOptionsPageTest, GoingBackUndoesTheChangeAndSelectKeepsItWithAnAutosave)
{
    EnterSoundPage(0.5f, 0.5f);
    // An autosave needs a remembered card and slot, so without this the request at the end could
    // not be expected.
    RememberACard();
    HoldFor({kKeyRight}, 0.25f);
    ASSERT_GT(data_->musicVolume, 0.5f);
    Tap(kKeyBackspace);
    RunUntilIn(FRONTEND_PAGE_OPTIONS);
    EXPECT_EQ(data_->musicVolume, 0.5f);
    EXPECT_EQ(data_->soundVolume, 0.5f);
    // Undoing leaves nothing new to save, so no card screen may be asked for.
    EXPECT_EQ(MemCardUi_GetRequestedMode(), MEMCARD_MODE_NONE);

    Enter(FRONTEND_PAGE_SOUND_OPTIONS);
    Tap(kKeyDown);
    HoldFor({kKeyLeft}, 0.25f);
    // The effects' volume is changed this time, so that both volumes have been through the page.
    const float kept = data_->soundVolume;
    ASSERT_LT(kept, 0.5f);
    Tap(kKeyReturn);
    EXPECT_EQ(data_->currentPage, FRONTEND_PAGE_SOUND_OPTIONS);
    // The page stays current while it fades out. The wait is bounded so that a page that never
    // leaves fails the test and does not hang it.
    for (int i = 0; i < 60 && data_->currentPage == FRONTEND_PAGE_SOUND_OPTIONS; ++i)
        Step();
    EXPECT_EQ(data_->currentPage, FRONTEND_PAGE_OPTIONS); // one page back, however long the fade
    // The autosave is taken up in the frame after the page is left, and the process returned here
    // is the one to run next.
    const Process* next = Step();
    EXPECT_EQ(data_->soundVolume, kept);
    EXPECT_EQ(Sound_GetMasterVolume(), kept);
    EXPECT_EQ(MemCardUi_GetRequestedMode(), MEMCARD_MODE_IN_GAME);
    EXPECT_EQ(next, MemCardUi_CreateProcess()); // the front end pushes the autosave
}
} // namespace
