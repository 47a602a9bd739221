// The music game's process: set-up of the players' views and the level, the
// frame (the song's position, the end of the song, the highways, the screens
// and the pause menu with its results), the drawing of every view and the
// release of everything the level loaded.
#include "MusicGame/Main/MusicMainInternal.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Core/Process.h"
#include "Engine/Sound/Music.h"
#include "Engine/Sound/Sound.h"
#include "Engine/Sound/SoundList.h"
#include "FrontEnd/InGameMenu/InGameMenu.h"
#include "FrontEnd/Input/FrontEndInput.h"
#include "FrontEnd/Loading/LoadingScreen.h"
#include "Game/App/GameProcess.h"
#include "Game/Data/GameData.h"
#include "Interface/KiFrontEnd.h"
#include "Kits/Graphics/Core/RwCore.h"
#include "MusicGame/Player/MusicPlayer.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Mesh/Mesh.h"

#include <algorithm>

namespace
{
constexpr float kNearClip = 0.1f;
constexpr float kFarClip = 350.0f;
constexpr int32_t kFinishMarginMs = 50;

// Set by MusicMain_Init and null again after MusicMain_Shutdown, so code that may run outside that
// span tests it first.
MusicMainState* g_state;

uint32_t PageHash(const char* name)
{
    return Hash_String(name, 1, 1);
}

// With more than one player the first two views share the screen, top and
// bottom; any further player, and a lone one, has all of it.
Viewport* CreateView(uint32_t player, uint32_t players)
{
    // Player 1 of 2 gets y 0.5 and height 0.5; player 2 of 3 keeps y 0 and height 1.
    float y = 0.0f, height = 1.0f;
    if (players > 1 && player < 2)
    {
        y = player == 0 ? 0.0f : 0.5f;
        height = 0.5f;
    }
    return Camera_CreateViewportScaled(0.0f, y, 1.0f, height, kNearClip, kFarClip);
}

// Making the screens active also holds the song, through FollowSong.
void ShowScreen(MusicMainState* state, const char* page)
{
    KiFrontEnd_SetActive(state->screens, 1);
    KiFrontEnd_SetActivePage(state->screens, KiFrontEnd_FindPageByName(state->screens, page), 0, 0);
}

// The song plays only while neither the pause menu nor the screens are up;
// it is over 50 ms before its end (a song of unknown length never is).
void FollowSong(MusicMainState* state)
{
    if (InGameMenu_IsActive(state->pauseMenu) || KiFrontEnd_IsActive(state->screens))
    {
        // Nothing here resumes the song: MusicMain_Update does that when the pause menu closes,
        // and MusicMain_StartLevel plays a new one.
        Music_Pause(state->song, 1);
        return;
    }
    if (!state->song)
        return;
    const int32_t position = Music_GetPositionMs(state->song);
    // A failed reading leaves the last good position in place, so the highways do not jump.
    if (position < 0 || state->songLength < 0)
        return;
    state->songPosition = position;
    // Widened to 64 bits so that adding the margin cannot overflow. With a length of 180000 ms,
    // position 179950 is not yet the end and 179951 is.
    if (int64_t(state->songLength) < int64_t(position) + kFinishMarginMs)
        state->flags |= kMusicSongFinished;
}

void ShowResults(MusicMainState* state)
{
    for (uint32_t i = 0; i < state->playerCount; ++i)
    {
        KiFrontEnd* hud = state->players[i].hud;
        KiFrontEnd_SwitchPage(hud, KiFrontEnd_FindPage(hud, state->resultsHudPage), 0, 0);
    }
    // Keeps MusicMain_Update from showing the results again each frame; MusicMain_StartLevel
    // clears it for a replay.
    state->flags |= kMusicResultsShown;
    ShowScreen(state, "results");
}

void OpenPauseMenu(MusicMainState* state)
{
    // The page is selected before the menu is made active, so it opens on its main page even if it
    // was left on another.
    InGameMenu_SelectByName(state->pauseMenu, "pauseMenuMain", 1);
    InGameMenu_SetActive(state->pauseMenu, 1, 1);
}

void FreeLevelAssets()
{
    // Sounds and the listener go before the scenes, because the sound module reads its positions
    // from scene nodes.
    Sound_ReleaseAllInstances();
    Sound_SetMainListener(nullptr);
    AnimSet_DestroyAll();
    Scene_DestroyAll();
    Mesh_DestroyAll();
    SoundList_Clear();
    QuadBatch_Clear();
    // The kit's free lists and arena are emptied last, once the assets have given their blocks
    // back.
    RwFreeListPurgeAllFreeLists();
    RwResourcesEmptyArena();
}
} // namespace

// Returns a reference, so a caller can replace the pointer itself; MusicMain_GetState gives
// read-only access.
MusicMainState*& MusicMain_State()
{
    return g_state;
}

const MusicMainState* MusicMain_GetState()
{
    return g_state;
}

Process* MusicMain_Create(uint32_t)
{
    Process* process = Process_Create();
    if (!process)
        return nullptr;
    Process_SetInit(process, MusicMain_Init);
    Process_SetUpdate(process, MusicMain_Update);
    Process_SetRender(process, MusicMain_Render);
    Process_SetShutdown(process, MusicMain_Shutdown);
    return process;
}

void MusicMain_Init(Process*)
{
    NamedCallbacks_Init();
    InGameMenu_RegisterCallbacks();
    // The block comes zeroed, so the song, screens, menu and flags start out empty and only other
    // values are set below.
    auto* state = static_cast<MusicMainState*>(Mem_Calloc(sizeof(MusicMainState), 8));
    // Published before the level loads, so that code reached during loading can find the state
    // through MusicMain_State.
    g_state = state;
    state->nearClip = kNearClip;
    state->farClip = kFarClip;
    state->songLength = -1;
    state->playerCount = Game_GetHumanPlayerCount();
    if (state->playerCount)
        state->players = static_cast<MusicPlayer*>(Mem_Calloc(state->playerCount * sizeof(MusicPlayer), 8));
    for (uint32_t i = 0; i < state->playerCount; ++i)
    {
        MusicPlayer_Init(&state->players[i], i);
        state->players[i].camera = CreateView(i, state->playerCount);
    }
    Sound_SetDefaultRange(40.0f);
    Sound_SetRangeScale(1.0f);
    MusicMain_LoadLevelConfig(state);
    // The level waits on this screen: the song and the HUDs start only when its callback calls
    // MusicMain_StartLevel.
    ShowScreen(state, "levelStartScreen");
    // The hashes are needed by MusicMain_StartLevel and ShowResults, neither of which runs before
    // this set-up has ended.
    state->levelHudPage = PageHash("levelHud");
    state->resultsHudPage = PageHash("resultsHud");
    state->resultsPage = PageHash("results");
}

Process* MusicMain_Update(Process* process, float frameTime)
{
    MusicMainState* state = g_state;
    // After a long stall the game moves on by the maximum step at most, not by the whole delay.
    frameTime = std::min(frameTime, kMusicMaxFrameTime);
    Game_SetFrameTime(frameTime);
    if (!state)
        return process;
    FollowSong(state);
    // True only while the finished flag is set and the shown flag is not, so the results come up
    // once per run.
    if ((state->flags & (kMusicSongFinished | kMusicResultsShown)) == kMusicSongFinished)
        ShowResults(state);

    // Under the pause menu the highways move on but take no input.
    const bool paused = InGameMenu_IsActive(state->pauseMenu);
    for (uint32_t i = 0; i < state->playerCount; ++i)
        MusicMain_UpdatePlayer(&state->players[i], state->songPosition, frameTime, !paused);
    KiFrontEnd_Tick(state->screens, frameTime);

    // Uses the pause state from before the players' update, so a start press under an open menu
    // does not open it again.
    if ((state->flags & kMusicLevelStarted) && !paused &&
        (FrontEnd_IsStartPressed(kAllSlots) || FrontEnd_IsPadDisconnected(kAllSlots)))
        OpenPauseMenu(state);

    // Read after OpenPauseMenu may have run, so a menu that closes in the update below is noticed
    // whatever result it gives, and the song resumes. If the screens are still up, FollowSong
    // pauses it again next frame.
    const bool wasOpen = InGameMenu_IsActive(state->pauseMenu);
    const uint32_t result = InGameMenu_Update(state->pauseMenu);
    if (InGameMenu_IsName("replayLevel", result))
        MusicMain_StartLevel(state);
    else if (InGameMenu_IsName("quitToFrontend", result))
    {
        // The next state is chosen before null is returned in place of this process.
        Game_SetState(GAME_STATE_FRONT_END);
        return nullptr;
    }
    else if (InGameMenu_IsName("continueLevel", result) || (wasOpen && !InGameMenu_IsActive(state->pauseMenu)))
        Music_Pause(state->song, 0);
    return process;
}

void MusicMain_Render(Process*)
{
    MusicMainState* state = g_state;
    if (!state)
        return;
    for (uint32_t i = 0; i < state->playerCount; ++i)
    {
        MusicPlayer& player = state->players[i];
        // A player without a view is skipped entirely, HUD included.
        if (!player.camera)
            continue;
        Camera_Clear(player.camera, 1, 1);
        float fieldOfView = 0.0f;
        // The view follows the camera of the level animation's current clip, which also supplies
        // the field of view.
        Node* cameraNode = player.levelAnim ? AnimSet_GetClipCamera(player.levelAnim,
                                                                    AnimSet_GetCurrentClipName(player.levelAnim), 0,
                                                                    &fieldOfView)
                                            : nullptr;
        // With no clip camera the view is still cleared and keeps its HUD; only the scene is left
        // out.
        if (cameraNode)
        {
            Camera_SetFov(player.camera, fieldOfView);
            // Batching is on just for the scene, so the HUD, screens and menu are drawn with it
            // off.
            QuadBatch_SetEnabled(1);
            Camera_RenderScene(player.camera, player.root, cameraNode, 1);
            QuadBatch_SetEnabled(0);
        }
        KiFrontEnd_Render(player.hud);
    }
    // Drawn after all views so that they lie over them, with the pause menu on top of the screens.
    KiFrontEnd_Render(state->screens);
    InGameMenu_Render(state->pauseMenu);
}

void MusicMain_Shutdown(Process*)
{
    MusicMainState* state = g_state;
    Sound_PauseAll(1);
    if (state)
    {
        Music_Release(state->song);
        state->song = nullptr;
        // Each player is destroyed before the array that holds them is freed.
        for (uint32_t i = 0; i < state->playerCount; ++i)
            MusicPlayer_Destroy(&state->players[i]);
        Mem_Free(state->players);
        KiFrontEnd_Destroy(&state->screens);
        InGameMenu_Free(&state->pauseMenu);
    }
    // Comes after the players, screens and menu, which may still use these assets, and runs even
    // when there is no state.
    FreeLevelAssets();
    NamedCallbacks_Shutdown();
    Mem_Free(state);
    // Cleared so that MusicMain_State and MusicMain_GetState do not hand out the freed block.
    g_state = nullptr;
    LoadingScreen_Begin(0);
}
