// The race process's record and its life: everything a race loads under the
// loading screen, and everything it frees at its end; the accessors the
// race's parts ask.
#include "Game/Race/TruckMainInternal.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Core/Process.h"
#include "Engine/Sound/Sound.h"
#include "FrontEnd/Jukebox/Jukebox.h"
#include "FrontEnd/Loading/LoadingScreen.h"
#include "Game/Camera/RaceCamera.h"
#include "Game/Data/GameData.h"
#include "Game/Data/Progress.h"
#include "Game/Effects/Effects.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Game/HitMode/HitMode.h"
#include "Game/LevelObjects/LevelObjects.h"
#include "Game/Physics/GamePhysics.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/Racers/Players.h"
#include "Game/Setup/Archive.h"
#include "Game/Setup/Startup.h"
#include "Game/Setup/Switches.h"
#include "Game/Track/Track.h"
#include "Game/Vehicle/Vehicle.h"
#include "Game/Waypoint/Waypoint.h"
#include "Game/WeaponsData/WeaponsData.h"
#include "Objects/AnimPath/AnimPath.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Projectile/Projectile.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"
#include "Scene/Mesh/Mesh.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Sprite/Sprite.h"

namespace
{
// The one race record. TruckMain_Init creates it and TruckMain_Shutdown frees it; in between, the
// frame, the drawing and the accessors below all share it. Outside that span it is null and every
// accessor answers with a neutral value, so callers need no check of their own for a running race.
TruckMainState* g_state;

constexpr const char* kRaceGroup = "TruckMain";
constexpr const char* kProjectileDefs = "configs\\projectiles\\projectileDefs.cfg";
constexpr const char* kBlankLogo = "FrontEnd\\Loading\\BlankLogo.bmp";

// The physics world's collision groups: 1 the level, 2 the racers, 4 and 5
// the level's moving objects, 6 the weapons, 7 and 8 the objects that
// collide with next to nothing.
struct GroupPair
{
    int8_t a, b;
    bool enable;
};
// The rows are applied from top to bottom. Groups 1 and 8 appear twice, off as {1, 8} and later on
// as {8, 1}, so the order of those two rows must be kept.
constexpr GroupPair kGroupPairs[] = {
    {1, 2, true},  {1, 4, true},  {1, 5, true},  {1, 8, false}, {2, 4, true},  {2, 2, true},  {2, 5, true},
    {2, 6, true},  {2, 8, false}, {4, 4, true},  {4, 5, true},  {4, 8, false}, {7, 1, false}, {7, 2, false},
    {7, 4, false}, {7, 5, false}, {7, 3, false}, {7, 7, false}, {7, 6, false}, {7, 8, false}, {8, 1, true},
    {8, 2, false}, {8, 4, false}, {8, 5, false}, {8, 3, false}, {8, 7, false}, {8, 6, false},
};

// A pair that is not in the table, such as 4 with 6, keeps whatever setting the world already has.
void SetCollisionGroups(KhWorld* world)
{
    for (const GroupPair& p : kGroupPairs)
    {
        if (p.enable)
            KhWorld_EnableGroupCollision(world, p.a, p.b);
        else
            KhWorld_DisableGroupCollision(world, p.a, p.b);
    }
}

uint32_t RaceIsOver()
{
    return TruckMain_IsRaceOver();
}

// What the race itself answers the vehicles: whether it is over, its views,
// the rescue of a stuck vehicle and the pool of the objects made during the
// race; the racers' list answers the rest.
void InstallRaceLinks(bool on)
{
    // Starts from a copy of the current links, so the entries that others have filled in survive
    // both the installing and the removal. A link added below needs its null for the off case too,
    // or it would outlive the race.
    RaceLinks links = *RaceLinks_Get();
    links.isRaceOver = on ? RaceIsOver : nullptr;
    links.viewCount = on ? Players_GetViewPlayerCount : nullptr;
    links.rescue = on ? Vehicle_Rescue : nullptr;
    links.levelObjects = on ? TruckMain_GetLevelObjects : nullptr;
    links.spawnedObjects = on ? TruckMain_GetSpawnedObjects : nullptr;
    RaceLinks_Set(&links);
}

void InstallVehicleHooks()
{
    // Zeroed first, so a hook that LevelObjects_FillRaceHooks does not set stays null.
    VehicleRaceHooks hooks{};
    LevelObjects_FillRaceHooks(&hooks);
    Vehicles_SetRaceHooks(&hooks);
}

// Player 0's camera is the main listener; each racer with a camera the next one.
void SetListeners()
{
    Sound_SetMainListener(Player_GetCamera(Players_Get(0)) ? Game_GetFrame(0) : nullptr);
    // Counts only racers with a camera, so the listener numbers have no gaps: cameras in slots 0
    // and 2 become listeners 0 and 1.
    uint32_t listener = 0;
    const bool currentStars = GameData_GetUseCurrentStars() != 0;
    for (uint32_t slot = 0; slot < kPlayerSlotCount; ++slot)
    {
        Player* player = Players_Get(slot);
        if (!player)
            continue;
        // Done before the camera test, so racers without a camera get the stars as their money
        // too.
        if (currentStars)
            Vehicle_SetMoney(Player_GetVehicle(player), Progress_GetStars());
        if (Player_GetCamera(player))
            Sound_SetListener(Game_GetFrame(static_cast<int32_t>(slot)), listener++);
    }
}

// In the start each view shows only its own start animation, not the ones
// in front of the other views' cameras.
void ShowOwnStartAnim(Viewport*, Node* cameraNode, void* view)
{
    // view is a number carried in the pointer, not an address, so it must not be dereferenced. The
    // callback stays installed for the whole race, and this test limits its work to the start
    // phase.
    if (TruckMain_GetPhase() == kTruckPhaseStart)
        Effects_ShowStartAnim(cameraNode, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(view)));
}

void InstallStartAnimViews()
{
    uint32_t count = 0;
    Player* const* list = Players_GetList(&count);
    uintptr_t view = 0;
    // Views are numbered in list order, skipping players without a viewport. RunStart numbers its
    // start animations the same way; if the two counts differed, a view would show another view's
    // animation.
    for (uint32_t i = 0; list && i < count; ++i)
        if (Viewport* viewport = Player_GetViewport(list[i]))
            Camera_SetPreRenderCallback(viewport, ShowOwnStartAnim, reinterpret_cast<void*>(view++));
}

void ParentFramesToObjects()
{
    for (int32_t i = 0; i < kGameFrames; ++i)
        if (Node* frame = Game_GetFrame(i))
            Node_SetParent(frame, Objects_GetRootNode());
}

void EmptyPool(Pool* pool)
{
    if (pool)
        Objects_EmptyPool(pool);
}
} // namespace

TruckMainState* TruckMain_State()
{
    return g_state;
}

// Can be null, so callers test it. The race borrows this world: shutdown strips its constraints
// but does not destroy it.
KhWorld* TruckMain_World()
{
    return Game_GetPhysicsWorld();
}

// Fills out in the order of the players' list, not by slot, and stops at capacity. Returns how
// many entries were written; an entry may be null, so callers test each one.
uint32_t TruckMain_Racers(GameObject* out[], uint32_t capacity)
{
    uint32_t count = 0;
    Player* const* list = Players_GetList(&count);
    uint32_t n = 0;
    for (; list && n < count && n < capacity; ++n)
        out[n] = Player_GetVehicle(list[n]);
    return n;
}

// Only wires the callbacks; nothing is loaded until TruckMain_Init runs.
Process* TruckMain_Create(uint32_t)
{
    Process* process = Process_Create();
    if (!process)
        return nullptr;
    Process_SetInit(process, TruckMain_Init);
    Process_SetUpdate(process, TruckMain_Update);
    Process_SetRender(process, TruckMain_Render);
    Process_SetShutdown(process, TruckMain_Shutdown);
    return process;
}

void TruckMain_Init(Process*)
{
    Game_MountWad(kRaceGroup, 0);
    Objects_CreateManager();
    ParentFramesToObjects();
    KhWorld* world = TruckMain_World();
    Objects_SetWorld(world);
    if (!Game_IsPromoDemo())
    {
        const uint32_t mode = GameMode_Get();
        LoadingScreen_Begin(mode == GAME_MODE_SINGLE_RACE || mode == GAME_MODE_CUP ? 4 : 3);
    }

    Mesh_SetDefaultFog(1);
    // The zeroed memory is the starting state: no end state, no quit request, clocks at 0.
    // RunCountdown relies on this, since it plays "startEngines" and settles the grid when
    // countdownClock is exactly 0.
    auto* state = static_cast<TruckMainState*>(Mem_Calloc(sizeof(TruckMainState), alignof(TruckMainState)));
    // Published before the loads below, so that code they call can already reach the pools and the
    // phase through the accessors.
    g_state = state;
    state->defaultFont = Game_GetDefaultFont();
    state->levelObjects = Objects_CreatePool();
    state->weaponObjects = Objects_CreatePool();
    state->spawnedObjects = Objects_CreatePool();
    state->phase = kTruckPhaseIntro;
    // Hashed once here; FollowInGameMenu compares the menu's choice with these two on each frame.
    state->replayLevelHash = Hash_String("replayLevel", 1, 1);
    state->quitToFrontendHash = Hash_String("quitToFrontend", 1, 1);
    state->lapCount = Game_GetLapCount();

    Game_SetPathDirection(1);
    NamedCallbacks_Init();
    ObjectDefs_Init();
    AnimPath_LoadSettings();
    HavokUtils_HitModeObject_RegisterCallbacks();
    HavokUtils_HitModeObject_ReadConfig();
    Projectiles_Init();
    LevelObjects_RegisterTypes();
    WeaponsData_Load();
    ObjectCollision_RegisterListeners();
    if (world)
        SetCollisionGroups(world);
    Projectiles_LoadTypes(kProjectileDefs);

    Players_Init();
    InstallRaceLinks(true);
    InstallVehicleHooks();
    Track_Init(state->levelObjects);
    Track_SetGroupHashFn(HavokUtils_HitModeObject_GetGroupHash);
    // The racers must exist before InstallStartAnimViews and SetListeners, which walk the players
    // for their viewports and cameras.
    state->humanCount = TruckMain_CreateRacers();
    TruckMain_LoadTrackConfig(state->levelIndex);
    Game_MountWad(kRaceGroup, 0);
    InstallStartAnimViews();

    TruckMain_AddRaceSounds();
    EffectsData_Load(state->spawnedObjects);
    SetListeners();

    const FrontEndData* data = FrontEnd_GetData();
    // Full volume if there is no front-end data.
    Sound_SetMasterVolume(data ? data->soundVolume : 1.0f);
    LoadingScreen_End();
    // TruckMain_Render draws the logo only with three humans, but a wad process loads it whatever
    // the count.
    if (state->humanCount == 3 || Game_IsWadProcess())
        state->blankLogo = Sprite_Load(kBlankLogo);
    Sound_Update(1.0f);
    Jukebox_SelectTrack(-1);
    Jukebox_Play();
}

// Copes with a missing record or world, and keeps g_state set until the end so that the accessors
// still answer while the racers and objects are torn down.
void TruckMain_Shutdown(Process*)
{
    TruckMainState* state = g_state;
    KhWorld* world = TruckMain_World();
    Jukebox_Pause();
    Sound_ReleaseAllInstances();
    QuadBatch_Reset();
    Particle_DestroyAll();
    // Constraints go first, while the bodies they join still exist; the racers and the pools'
    // objects are freed after this.
    if (world)
        KhWorld_RemoveAllConstraints(world);
    Players_Shutdown();
    EffectsData_Free();
    WeaponsData_Free();
    if (state)
    {
        // The pools are emptied one by one before Objects_DestroyAll takes down the rest of the
        // object system.
        EmptyPool(state->levelObjects);
        EmptyPool(state->weaponObjects);
        EmptyPool(state->spawnedObjects);
    }
    Projectiles_FreeTypes();
    Projectiles_Shutdown();
    AnimPath_Shutdown();
    HavokUtils_HitModeObject_Clear();
    HavokUtils_HitModeObject_Free();
    // Unhooked before the track shuts down, because the hit-mode data behind this function has
    // just been freed.
    Track_SetGroupHashFn(nullptr);
    Track_Shutdown();
    Vehicles_SetRaceHooks(nullptr);
    // Comes after the players and pools are gone, so the race's links still answer during their
    // teardown.
    InstallRaceLinks(false);
    Objects_DestroyAll();
    ObjectDefs_Shutdown();
    NamedCallbacks_Shutdown();
    Waypoint_FreeAll();
    RaceCamera_FreeFixedPoints();
    Sound_PauseAll(1);
    QuadBatch_Clear();
    // Still null if TruckMain_Init did not load the logo.
    if (state)
        Sprite_Destroy(&state->blankLogo);
    Mesh_SetDefaultFog(0);
    Mem_Free(state);
    g_state = nullptr;
    LoadingScreen_Begin(1);
}

Pool* TruckMain_GetLevelObjects()
{
    return g_state ? g_state->levelObjects : nullptr;
}

Pool* TruckMain_GetWeaponObjects()
{
    return g_state ? g_state->weaponObjects : nullptr;
}

Pool* TruckMain_GetSpawnedObjects()
{
    return g_state ? g_state->spawnedObjects : nullptr;
}

// Outside a race this reads as the intro, the same phase a new record starts in.
uint32_t TruckMain_GetPhase()
{
    return g_state ? g_state->phase : kTruckPhaseIntro;
}

uint32_t TruckMain_GetEndState()
{
    return g_state ? g_state->endState : kTruckEndNone;
}

uint32_t TruckMain_IsRaceOver()
{
    return g_state && g_state->endState != kTruckEndNone;
}

// Level 0 is a valid index, so -1 marks the absence of a race.
int32_t TruckMain_GetLevelIndex()
{
    return g_state ? static_cast<int32_t>(g_state->levelIndex) : -1;
}

uint32_t TruckMain_GetHumanCount()
{
    return g_state ? g_state->humanCount : 0;
}

float TruckMain_GetCountdownClock()
{
    return g_state ? g_state->countdownClock : 0.0f;
}

float TruckMain_GetRaceClock()
{
    return g_state ? g_state->raceClock : 0.0f;
}

uint32_t TruckMain_GetRestartKeepsAward()
{
    return g_state ? g_state->restartKeepsAward : 0;
}

void TruckMain_SetRestartKeepsAward(uint32_t on)
{
    if (g_state)
        g_state->restartKeepsAward = on;
}

// Only raises a flag in the record. The end state does not change here, so TruckMain_GetEndState
// gives the same answer right after the call.
void TruckMain_AcknowledgeResults()
{
    if (g_state)
        g_state->resultsAcknowledged = 1;
}

// The screens belong to the track, not to the record; the test on g_state makes the answer null
// outside a race without asking the track.
InGameMenu* TruckMain_GetInGameMenu()
{
    return g_state ? Track_GetMissionScreens() : nullptr;
}
