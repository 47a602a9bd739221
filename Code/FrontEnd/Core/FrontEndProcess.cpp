// The front end's process: its start (archive, shared assets, configuration,
// start page, page loads, sounds), its frame (memory-card screens, quit
// rules, the page's update, the page change, the generic navigation), its
// drawing and its end.
#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/Config/FrontEndConfig.h"
#include "FrontEnd/Core/FrontEndInternal.h"
#include "FrontEnd/Draw/FrontEndDraw.h"
#include "FrontEnd/Input/FrontEndInput.h"
#include "FrontEnd/Jukebox/Jukebox.h"
#include "FrontEnd/Loading/LoadingScreen.h"
#include "FrontEnd/MemCard/MemCardUi.h"
#include "FrontEnd/TextFile/FrontEndTextFile.h"
#include "Engine/Core/Process.h"
#include "Engine/Input/Input.h"
#include "Engine/Sound/Sound.h"
#include "Engine/Sound/SoundList.h"
#include "Game/App/GameProcess.h"
#include "Game/App/GameType.h"
#include "Game/Data/GameData.h"
#include "Game/Physics/GamePhysics.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Setup/Archive.h"
#include "Game/Setup/Switches.h"
#include "Kits/Graphics/Core/RwCore.h"
#include "Platform/Window/Window.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Mesh/Mesh.h"
#include "Scene/Sprite/Font.h"
#include "Scene/Sprite/Sprite.h"

#include <algorithm>
#include <cstring>

namespace
{
// Runs the front end as one process whose callbacks share the FrontEndData record. Init flushes
// old assets and reads the configuration before it picks the start page and calls the page loads,
// since both work on what the reading filled. Each update first names the process itself as the
// next one; the later steps may replace that with a child or with none, and the last writer
// decides what is returned. Rendering draws in layers from the 3D scene up to the white fade.
// Shutdown goes backwards, with the page unloads ahead of the freeing of the configuration they
// may still use.
constexpr float kMaxFrameTime = 0.05f;
constexpr uint32_t kKeyEscape = 1;

// True only in the frame the key goes down, so the press that opens the quit page from the main
// page does not also end the game there while the key is held.
bool EscapePressed()
{
    return Input_JustPressed(Input_GetDevice(INPUT_KEYBOARD, 0), kKeyEscape) != 0;
}

// Current and requested page are set to the same id, so the start page appears without a page
// change and without its enter callback. The title shows at the first start only; titleSeen then
// sends later starts to the main page, and the demo sets it beforehand to skip the title at once.
void ChooseStartPage(FrontEndData* data)
{
    if (GameData_IsDemo())
        data->titleSeen = 1;
    const int32_t start = data->titleSeen ? FRONTEND_PAGE_MAIN : FRONTEND_PAGE_TITLE;
    data->currentPage = start;
    FrontEnd_GotoPage(start, 0, 0);
    data->titleSeen = 1;
    // Here current and requested page differ, so the first updates run a real change from the main
    // page to the podium, with its fades and enter callback.
    if (RaceSetup_GetShowPodium() == 1)
    {
        data->currentPage = FRONTEND_PAGE_MAIN;
        FrontEnd_GotoPage(FRONTEND_PAGE_PODIUM, 0, 0);
    }
}

// Each page's load callback, with the page current while it runs.
void LoadPages(FrontEndData* data)
{
    // The callbacks find their record through the current page, so the start page chosen before
    // must be kept and put back afterwards.
    const int32_t current = data->currentPage;
    for (int32_t id = 0; id < kFrontEndPageCount; ++id)
    {
        data->currentPage = id;
        FrontEnd_CallPage(id, kPageLoad, nullptr);
    }
    data->currentPage = current;
}

// The demo's last loading picture stays up until a player presses Select.
void ShowDemoEndScreen(FrontEndData* data)
{
    if (!GameData_IsDemo() || data->loadingImageIndex != kLoadingImageDemo)
        return;
    // This loop blocks inside init, where the main loop does not run. It therefore has to present
    // the picture, dispatch window messages and update the input itself; without the input update
    // no press would ever be seen.
    while (!FrontEnd_IsSelectPressed(kAllSlots))
    {
        if (data->mainViewport)
            Camera_Clear(data->mainViewport, 1, 1);
        Camera_MainUpdate(1);
        LoadingScreen_Draw(0, 1.0f, 1);
        if (Font* font = data->secondaryFonts[1])
        {
            const char* prompt = "PRESS ENTER TO CONTINUE";
            Font_SetColour(font, 255, 255, 255, 255);
            Font_SetSize(font, 0.65f);
            // Centres the prompt on x = 320: a text 300 wide starts at 320 - 150 = 170. The size
            // is set first because the width depends on it.
            Font_PrintAt(font, 320.0f - 0.5f * Font_GetTextWidth(font, prompt), 433.0f, prompt, 0);
        }
        Camera_MainUpdate(0);
        Camera_Present();
        MSG message{};
        if (Message_Peek(&message))
        {
            // The window's end is the main loop's to see.
            if (message.message == WM_QUIT)
            {
                Message_PostQuit(static_cast<int>(message.wParam));
                return;
            }
            Message_Dispatch(&message);
        }
        Input_Update(0.0f);
    }
}

// The memory-card screens run as a child over the front end; the music waits for them.
void UpdateMemoryCard(FrontEndData* data)
{
    const bool demo = GameData_IsDemo() != 0;
    // With no screens wanted, the music starts once and the flag drops. Init sets the flag too, so
    // this is also what starts the music in the first update.
    if ((!MemCardUi_CreateProcess() || demo) && data->musicResume)
    {
        Jukebox_Play();
        data->musicResume = 0;
    }
    if (demo || Game_IsWadProcess() || Game_IsTestProcess())
        return;
    Process* screens = MemCardUi_CreateProcess();
    if (screens && data->currentPage != FRONTEND_PAGE_LAUNCH && data->requestedPage != FRONTEND_PAGE_LAUNCH)
    {
        // The flag set here makes a later update start the music again, once no screens are wanted
        // any more.
        Jukebox_Pause();
        data->nextProcess = screens;
        data->musicResume = 1;
    }
}

// Escape on the main page leaves for the quit page when it has items, else
// ends the game; on the quit page it ends the game.
void ApplyQuitRules(FrontEndData* data)
{
    // Runs after the memory-card step, so ending the game here overrides a child process chosen in
    // the same frame.
    const int32_t page = data->currentPage;
    if ((page != FRONTEND_PAGE_MAIN && page != FRONTEND_PAGE_QUIT_GAME) || !EscapePressed())
        return;
    if (page == FRONTEND_PAGE_MAIN)
        Jukebox_Pause();
    if (page == FRONTEND_PAGE_MAIN && data->pages[FRONTEND_PAGE_QUIT_GAME].itemCount > 0)
    {
        // The main page goes on the history, so going back from the quit page returns to it.
        FrontEnd_GotoPage(FRONTEND_PAGE_QUIT_GAME, 1, 0);
        return;
    }
    Game_SetState(GAME_STATE_END);
    data->nextProcess = nullptr;
}

// The screen brightens to white as the page's fade rises.
void DrawFade(const FrontEndData* data, float fade)
{
    if (fade <= 0.0f || !data->fadeSprite)
        return;
    // The blend adds this level to the picture: a fade of 0.5 adds 127.5 to each channel, and 1 or
    // more adds 255, which is full white.
    const float level = std::min(fade, 1.0f) * 255.0f;
    Sprite_SetBlendMode(data->fadeSprite, kSpriteBlendAdditive);
    Sprite_SetColour(data->fadeSprite, level, level, level, level);
    Sprite_Render(data->fadeSprite, 0, nullptr, 0);
}
} // namespace

// Gives nullptr when no process can be made; the callbacks are only attached here, and the real
// start happens in FrontEnd_Init.
Process* FrontEnd_Create(uint32_t)
{
    Process* process = Process_Create();
    if (!process)
        return nullptr;
    Process_SetInit(process, FrontEnd_Init);
    Process_SetUpdate(process, FrontEnd_Update);
    Process_SetRender(process, FrontEnd_Render);
    Process_SetShutdown(process, FrontEnd_Shutdown);
    return process;
}

void FrontEnd_Init(Process*)
{
    FrontEndData* data = FrontEnd_GetData();
    Game_MountWad("FrontEnd", 0);
    GameType_SetCurrent(0);
    // Must come before the configuration is read, because it would destroy the scenes and
    // animations the reading makes.
    FrontEnd_FlushSharedAssets();
    Mesh_SetDefaultFog(0);
    // Without the shared record the loading screen still has to end; the first update then returns
    // nullptr and the process is over.
    if (!data)
    {
        LoadingScreen_End();
        return;
    }
    std::strcpy(data->graphicsFolder, "GFX");
    FrontEnd_ReadConfig();
    data->history[0] = -1;
    // Needs the items from the configuration, since asking for a page also puts the focus on its
    // first usable item.
    ChooseStartPage(data);
    LoadPages(data);
    Sound_SetMasterVolume(data->soundVolume);
    FrontEnd_LoadSounds();
    data->musicResume = 1;
    data->slotMasking = 0;
    data->inputLock = -1;
    ShowDemoEndScreen(data);
    Jukebox_SelectTrack(0);
    LoadingScreen_End();
}

Process* FrontEnd_Update(Process* process, float frameTime)
{
    FrontEndData* data = FrontEnd_GetData();
    if (!data)
        return nullptr;
    data->nextProcess = process;
    // A long frame counts as 0.05 s at most: after a stall of 0.2 s the pages and fades move on by
    // 0.05 s, not by the whole gap.
    float dt = std::min(frameTime, kMaxFrameTime);
    UpdateMemoryCard(data);
    ApplyQuitRules(data);
    FrontEndPage* page = &data->pages[data->currentPage];
    page->timeInPage += dt;
    // The callback gets the address of dt, so a value it writes there also reaches the transition
    // and the navigation below.
    FrontEnd_CallPage(data->currentPage, kPageUpdate, &dt);
    FrontEnd_StepTransition(data, dt);
    // The transition may have changed the current page, so the page is looked up again from here
    // on instead of through the pointer taken above.
    if (data->currentPage != FRONTEND_PAGE_NONE)
    {
        if (data->mainViewport)
            data->mainViewport->clearColour = RwRGBA{0, 0, 0, 64};
        FrontEnd_CheckCheats(dt);
        FrontEnd_UpdatePage(data, dt);
        FrontEnd_TextFile_Update(&data->pages[data->currentPage].textFile, dt);
    }
    return data->nextProcess;
}

void FrontEnd_Render(Process* process)
{
    FrontEndData* data = FrontEnd_GetData();
    if (!data)
        return;
    // Unlike in the update, this time is not clamped; it drives the background scene and the
    // render2 callback.
    float frameTime = process ? process->frameTime : Process_GetFrameTime();
    FrontEnd_UpdateBackgroundScene(frameTime);
    if (data->mainViewport)
    {
        Camera_Clear(data->mainViewport, 1, 1);
        Camera_RenderSceneNested(data->mainViewport, data->sceneRoot, data->cameraNode);
    }
    const int32_t id = data->currentPage;
    if (id == FRONTEND_PAGE_NONE)
        return;
    FrontEndPage* page = &data->pages[id];
    FrontEnd_CallPage(id, kPageRender, nullptr);
    // The text file is drawn in two passes with different flags, one beneath the item images and
    // one over the item texts.
    FrontEnd_TextFile_Render(&page->textFile, 0, 1);
    FrontEnd_RenderItemImages();
    if (id != FRONTEND_PAGE_LAUNCH)
        FrontEnd_RenderInfoBar();
    FrontEnd_RenderItemTexts();
    FrontEnd_TextFile_Render(&page->textFile, 1, 0);
    FrontEnd_CallPage(id, kPageRender2, &frameTime);
    DrawFade(data, page->fade);
}

void FrontEnd_Shutdown(Process*)
{
    FrontEndData* data = FrontEnd_GetData();
    if (data)
    {
        FrontEnd_FreeSounds();
        // The attached scene and node are let go before the configuration's scenes are freed, so
        // neither pointer outlives its target.
        data->attachedNode = nullptr;
        data->attachedScene = nullptr;
        for (int32_t id = 0; id < kFrontEndPageCount; ++id)
            FrontEnd_CallPage(id, kPageUnload, nullptr);
        FrontEnd_FreeConfig();
    }
    FrontEnd_FlushSharedAssets();
}

// Takes effect when called during FrontEnd_Update, for instance from a page's update callback. A
// call before it would lose the empty next process, as each update starts by writing its own
// process there.
void FrontEnd_LeaveToGame()
{
    Game_SetState(GAME_STATE_GAME_TYPE);
    if (FrontEndData* data = FrontEnd_GetData())
        data->nextProcess = nullptr;
}

FrontEndPage* FrontEnd_GetCurrentPage()
{
    FrontEndData* data = FrontEnd_GetData();
    return data ? FrontEnd_GetPage(data->currentPage) : nullptr;
}

// The one range check for page ids: 0 to 41 give a record, -1 and 42 give nullptr, and the other
// getters rely on it.
FrontEndPage* FrontEnd_GetPage(int32_t pageId)
{
    FrontEndData* data = FrontEnd_GetData();
    return data && pageId >= 0 && pageId < kFrontEndPageCount ? &data->pages[pageId] : nullptr;
}

// The index is checked against the animations the page really has: with a count of 2, only 0 and 1
// are read. A valid entry can still hold an empty handle when its animation was missing.
AnimSet* FrontEnd_GetScreenAnimSet(int32_t pageId, int32_t index)
{
    const FrontEndPage* page = FrontEnd_GetPage(pageId);
    return page && index >= 0 && index < page->screenAnimCount ? page->screenAnims[index].set : nullptr;
}

Node* FrontEnd_GetScreenAnimNode(int32_t pageId, int32_t index)
{
    const FrontEndPage* page = FrontEnd_GetPage(pageId);
    return page && index >= 0 && index < page->screenAnimCount ? page->screenAnims[index].node : nullptr;
}

// Called at both ends of the front end's life, so every pointer into these assets is dead
// afterwards. The free lists and the arena come after the destroy calls, so that memory released
// by those can be given back too.
void FrontEnd_FlushSharedAssets()
{
    AnimSet_DestroyAll();
    Scene_DestroyAll();
    Mesh_DestroyAll();
    SoundList_Clear();
    QuadBatch_Clear();
    RwFreeListPurgeAllFreeLists();
    RwResourcesEmptyArena();
    Game_RecreatePhysicsWorld();
}
