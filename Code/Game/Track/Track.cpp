// The level's state between its load and the race's end, and the reading of
// a level file's "TrackConfig" section.
#include "Game/Track/TrackInternal.h"

#include "Engine/Data/Config.h"
#include "FrontEnd/InGameMenu/InGameMenu.h"
#include "Game/Camera/RaceCamera.h"
#include "Game/Data/GameData.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Racers/Players.h"
#include "Game/Setup/Archive.h"
#include "Game/Setup/Switches.h"
#include "Game/Waypoint/Waypoint.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"
#include "Scene/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr uint32_t kPathSize = 260;

TrackState g_track;

// Names gathered from the level file before its contents are loaded; zeroed at the start, so an
// absent key leaves an empty string and its load is skipped.
struct LevelFiles
{
    char map[kPathSize];
    char root[kPathSize];
    char shared[kPathSize];
    char sky[kPathSize];
    char grid[kPathSize];
    char missionScreens[kPathSize];
};

// The key's text into out; out keeps what it held without the key.
void ReadText(ConfigEntry* config, const char* key, char* out)
{
    char text[kPathSize];
    if (Config_GetString(config, key, text, sizeof text))
        std::snprintf(out, kPathSize, "%s", text);
}

// A number of the level file; a value that is no finite number counts as
// absent, so it cannot reach the world, the views or the clocks.
int ReadNumber(const ConfigEntry* config, const char* key, float* out)
{
    float value = 0.0f;
    if (!Config_GetFloat(config, key, &value) || !std::isfinite(value))
        return 0;
    *out = value;
    return 1;
}

// "TrackTime" or, by difficulty 1..3, "TrackTime0".."TrackTime2".
template <typename T, typename Reader>
bool ReadByDifficulty(ConfigEntry* config, const char* key, T* out, Reader read)
{
    if (read(config, key, out))
        return true;
    const uint32_t difficulty = Game_GetDifficulty();
    // Difficulty 2 reads "TrackTime1". The check comes before the subtraction, which would wrap 0
    // to a huge number.
    if (difficulty < 1 || difficulty > 3)
        return false;
    char numbered[32];
    std::snprintf(numbered, sizeof numbered, "%s%u", key, difficulty - 1);
    return read(config, numbered, out);
}

void ReadRules(ConfigEntry* config)
{
    uint32_t laps = 0;
    // A level without "numLaps" gets the race's starting count saved by Track_Init, not the
    // previous level's laps.
    Game_SetLapCount(Config_GetUInt(config, "numLaps", &laps) ? laps : g_track.initialLaps);
    // The promo demo keeps the track time and stunt target it already has.
    if (!Game_IsPromoDemo())
    {
        float seconds = 0.0f;
        if (ReadByDifficulty(config, "TrackTime", &seconds, ReadNumber))
            Game_SetTrackTime(seconds);
        int32_t target = 0;
        // A negative target becomes 0; cast directly it would turn into a huge unsigned one.
        if (ReadByDifficulty(config, "StuntTarget", &target, Config_GetInt))
            Game_SetStuntTarget(static_cast<uint32_t>(std::max(target, 0)));
    }
    Game_SetGatherRequired(0);
    for (uint32_t kind = 0; kind < 3; ++kind)
        Game_SetGatherOptional(kind, 0);
    float gravity = 0.0f;
    // Without the key, or without a physics world, gravity stays as it was.
    if (ReadNumber(config, "Gravity", &gravity) && Objects_GetWorld())
    {
        const Vector3d down = {0.0f, gravity, 0.0f};
        KhWorld_SetGravity(Objects_GetWorld(), &down);
    }
}

void ReadClipDistances(ConfigEntry* config)
{
    // The clip distances are written only when the key holds a finite number, so a level lacking
    // one keeps the last level's distance. With two views, "FarClipDistance2" overrides
    // "FarClipDistance".
    ReadNumber(config, "NearClipDistance", &g_track.nearClip);
    ReadNumber(config, "FarClipDistance", &g_track.farClip);
    // Cleared at each reading, unlike the distance itself, so the flag speaks for this level file
    // alone.
    g_track.farClipForViews = 0;
    char key[32];
    std::snprintf(key, sizeof key, "FarClipDistance%u", Players_GetViewPlayerCount());
    if (ReadNumber(config, key, &g_track.farClip))
        g_track.farClipForViews = 1;
}

void ReadFog(ConfigEntry* config)
{
    float rgb[3];
    g_track.fogColour = 0;
    // Adding the three tests them at once: an infinity or NaN in any of them makes the sum
    // non-finite.
    if (Config_GetVector3(config, "FogColourRGB", rgb) && std::isfinite(rgb[0] + rgb[1] + rgb[2]))
    {
        uint32_t colour = 0xFF000000u;
        // Clamped before the cast, because converting a negative float to unsigned is undefined.
        // 255, 128, 0 gives 0xFF0080FF.
        for (int i = 0; i < 3; ++i)
            colour |= (static_cast<uint32_t>(std::clamp(rgb[i], 0.0f, 255.0f)) & 0xFFu) << (8 * i);
        g_track.fogColour = colour;
    }
    g_track.fogStart = kTrackDefaultFogStart;
    ReadNumber(config, "FogStart", &g_track.fogStart);
}

void LoadSkyDome(const char* name)
{
    if (!name[0])
        return;
    g_track.skyDome = Mesh_Load(name, 0);
    // The node is made only once the mesh exists, so a failed load leaves no empty node behind.
    if (!g_track.skyDome)
        return;
    g_track.skyDomeNode = Node_Create(nullptr);
    Mesh_SetRenderFlags(g_track.skyDome, kMeshFog, 0);
    Node_SetMesh(g_track.skyDomeNode, g_track.skyDome);
}

void LoadGridCamera(const char* name)
{
    if (!name[0])
        return;
    g_track.gridCameraRoot = Node_Create(nullptr);
    g_track.gridCamera = Scene_Load(name, g_track.gridCameraRoot, kSceneNoMeshes);
    if (g_track.gridCamera)
        Scene_SetTime(g_track.gridCamera, 0.0f);
}

GameObject* CreateHook(Node* sceneNode, const char* baseName)
{
    // A consumed node is answered with the marker object instead of null; null lets the node's
    // definition load.
    return TruckMain_FilterLevelObject(sceneNode, baseName) ? ObjectDefs_NodeConsumed() : nullptr;
}

void GiveRacersTheLevelView()
{
    PlayersLevelView view{};
    view.nearClip = Track_GetNearClip();
    view.farClip = Track_GetFarClip();
    view.farClipForViews = g_track.farClipForViews;
    view.gridCamera = g_track.gridCamera;
    view.gridCameraNode = Track_GetGridCameraNode();
    Players_SetLevelView(&view);
}
} // namespace

TrackState& Track_State()
{
    return g_track;
}

void Track_Init(Pool* levelObjects)
{
    // Frees what the old state still points to, which the assignment below would otherwise lose.
    Track_Shutdown();
    // Carried across the wipe, so a hash function registered earlier survives.
    const TrackGroupHashFn groupHash = g_track.groupHash;
    g_track = TrackState{};
    g_track.groupHash = groupHash;
    g_track.levelObjects = levelObjects;
    g_track.initialLaps = Game_GetLapCount();
    g_track.fogStart = kTrackDefaultFogStart;
}

void Track_Unload()
{
    // The node goes before the mesh it shows, and the fly-over scene before the root it was loaded
    // under.
    Node_Destroy(&g_track.skyDomeNode);
    Mesh_Destroy(&g_track.skyDome);
    Scene_Destroy(&g_track.gridCamera);
    Node_Destroy(&g_track.gridCameraRoot);
}

void Track_Shutdown()
{
    Track_Unload();
    Track_FreeRespawnPoints();
    RaceCamera_FreeFixedPoints();
    ObjectDefs_SetCreateHook(nullptr);
    InGameMenu_Free(&g_track.missionScreens);
    g_track.levelObjects = nullptr;
}

void TruckMain_LoadTrackConfig(uint32_t levelIndex)
{
    const char* level = RaceSetup_GetLevel(levelIndex);
    // The level's archive group is mounted first, since the level file may lie inside it.
    Game_MountWadOfFile(level);
    ConfigEntry* config = Config_Load(level);
    // In place before the map is loaded, because it turns marker nodes into grid places, waypoints
    // and camera points.
    ObjectDefs_SetCreateHook(CreateHook);
    LevelFiles files{};
    if (config)
    {
        Config_SetSection(config, "TrackConfig");
        ReadText(config, "MapFilename", files.map);
        ReadText(config, "ConfigRoot", files.root);
        ReadText(config, "ConfigRootShared", files.shared);
        ReadText(config, "SkyDome", files.sky);
        ReadText(config, "GridCamera", files.grid);
        ReadClipDistances(config);
        ReadRules(config);
        ReadText(config, "MissionScreens", files.missionScreens);
    }
    // Freed even when the new level names none, so the old level's screens do not stay.
    InGameMenu_Free(&g_track.missionScreens);
    if (files.missionScreens[0])
        g_track.missionScreens = InGameMenu_Load(files.missionScreens);

    // The markers of the previous level go with it.
    Waypoint_Reset();
    RaceCamera_FreeFixedPoints();
    g_track.fixedCameraCount = 0;
    if (files.map[0])
        ObjectDefs_LoadSceneObjects(files.map, files.root, files.shared, g_track.levelObjects);
    // Both work on what the map load has just placed, so they follow it.
    Waypoint_Prepare();
    Track_CollectRespawnPoints();

    // Drops the previous sky dome and fly-over before their pointers are overwritten.
    Track_Unload();
    LoadSkyDome(files.sky);
    LoadGridCamera(files.grid);

    // Without a level file the racers still take their grid places and views.
    GiveRacersTheLevelView();
    // Needs the grid places the map load made, so it cannot move above it.
    Players_ResetToStart(nullptr, nullptr);
    if (config)
    {
        ReadFog(config);
        Config_Release(config);
    }
    Track_ApplyFog();
}

void Track_ApplyFog()
{
    Players_ApplyFog(g_track.fogColour, g_track.fogStart);
}

uint32_t Track_GetFogColour()
{
    return g_track.fogColour;
}

float Track_GetFogStart()
{
    return g_track.fogStart;
}

float Track_GetNearClip()
{
    return g_track.nearClip > 0.0f ? g_track.nearClip : kViewDefaultNearClip;
}

float Track_GetFarClip()
{
    return g_track.farClip > 0.0f ? g_track.farClip : kViewDefaultFarClip;
}

uint32_t Track_IsFarClipForViews()
{
    return g_track.farClipForViews;
}

InGameMenu* Track_GetMissionScreens()
{
    return g_track.missionScreens;
}

Node* Track_GetSkyDomeNode()
{
    return g_track.skyDomeNode;
}

Scene* Track_GetGridCamera()
{
    return g_track.gridCamera;
}

Node* Track_GetGridCameraNode()
{
    // Scene_GetCameraNode takes a place for the field of view; the value is dropped here.
    float fov = 0.0f;
    return g_track.gridCamera ? Scene_GetCameraNode(g_track.gridCamera, 0, &fov) : nullptr;
}
