// Making and destroying racers: a player from its vehicle configuration,
// with its vehicle object, its configuration blocks read into the vehicle
// record and, for a view, its race camera; and the race setup's racers.
#include "Game/Racers/PlayersInternal.h"

#include "Engine/Base/Memory.h"
#include "Engine/Core/EngineFlags.h"
#include "Engine/Data/Config.h"
#include "Engine/Sound/SoundList.h"
#include "Game/Camera/RaceCamera.h"
#include "Game/Data/GameData.h"
#include "Game/HitMode/HitMode.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Setup/Archive.h"
#include "Game/Setup/Switches.h"
#include "Game/Vehicle/Vehicle.h"
#include "Game/Weather/Weather.h"
#include "Objects/AnimPath/AnimPath.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"
#include "Scene/Sprite/Sprite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
constexpr uint32_t kPathSize = 260;
constexpr uint32_t kFlagViewportEffects = 1;
constexpr uint32_t kFlagBloom = 16;
constexpr uint32_t kFlagReflections = 32;

Sprite* BlackSprite()
{
    Sprite* sprite = Sprite_Create();
    // Alpha 255 makes it fully opaque, so a view using it starts black until something fades it.
    if (sprite)
        Sprite_SetColour(sprite, 0, 0, 0, 255);
    return sprite;
}

// Turns the style bits into a number. The search runs from style 3 down, so the highest bit wins:
// flags 8 and 32 together give 3. The bit for style 0 needs no test, as 0 is also the answer when
// no style bit is set.
uint32_t ControlStyle(uint32_t flags)
{
    for (uint32_t style = 3; style > 0; --style)
        if (flags & (kPlayerControlStyle0 << style))
            return style;
    return 0;
}

uint32_t RenderEffects()
{
    // The viewport effects flag governs the other two, and any human count but one turns both
    // effects off.
    if (!EngineFlags_IsEnabled(kFlagViewportEffects) || Players_GetHumanCount() != 1)
        return 0;
    uint32_t effects = 0;
    if (EngineFlags_IsEnabled(kFlagBloom))
        effects |= kPlayerBloom;
    if (EngineFlags_IsEnabled(kFlagReflections))
        effects |= kPlayerReflections;
    return effects;
}

// The projectiles are loaded by the configuration's name while the others read the open entry, so
// the caller must keep the entry until this returns.
void ReadVehicleBlocks(GameObject* vehicle, ConfigEntry* config, const char* name)
{
    Vehicle_ReadDebrisConfig(vehicle, config);
    Vehicle_ReadShadowWakeConfig(vehicle, config);
    Vehicle_ReadStuntConfig(vehicle, config);
    Vehicle_ReadAIData(vehicle, config);
    Vehicle_ReadTargeting(vehicle, config);
    Vehicle_LoadProjectiles(vehicle, name);
    Vehicle_ReadWeapons(vehicle, config);
}

// Needs the player's slot and vehicle already set, as the camera and its node are made from them.
void MakeView(PlayerList* list, Player* player, ConfigEntry* config)
{
    player->camera = RaceCamera_Create(static_cast<int32_t>(player->slot));
    player->cameraNode = Node_Create(KhVehicle_GetVisualNode(Vehicle_GetPhysicsVehicle(player->vehicle)));
    if (player->camera)
    {
        RaceCamera_SetTarget(player->camera, player->cameraNode);
        RaceCamera_ReadConfig(player->camera, config, Players_GetHumanCount(), &player->fixedOffset);
    }
    player->flyOverBlend = 1.0f;
    player->flyOver = 1;
    player->overlayFade = 1;
    // Counted even if the camera could not be made. Player_Destroy takes one off for every player
    // with the view flag, so the two stay in step.
    ++list->viewPlayerCount;
    player->weather = Weather_Create();
}

// The computer variant of a configuration: "AI\" before its file name.
bool ComputerVariant(const char* config, char* out, size_t size)
{
    // Only a backslash separates folders here. For "cars\big.cfg" it is at index 4, so folder is 5
    // and the result is "cars\AI\big.cfg"; a bare "big.cfg" becomes "AI\big.cfg".
    const char* name = std::strrchr(config, '\\');
    const size_t folder = name ? static_cast<size_t>(name - config + 1) : 0;
    const int written = std::snprintf(out, size, "%.*sAI\\%s", static_cast<int>(folder), config, config + folder);
    // A path that did not fit is refused, since the cut name could be that of a different file.
    if (written < 0 || static_cast<size_t>(written) >= size)
        return false;
    // Loaded only to learn whether it can be; Player_Create loads it again. After the release the
    // pointer is compared with null and no longer followed.
    ConfigEntry* variant = Config_Load(out);
    Config_Release(variant);
    return variant != nullptr;
}
} // namespace

Player* Player_Create(const char* config, KhVehicle* physics, uint32_t slot, uint32_t flags)
{
    PlayerList* list = Players_GetListRecord();
    // These tests come before any allocation, so a refusal here has nothing to undo.
    if (!list || list->count >= kPlayerSlotCount || slot >= kPlayerSlotCount || list->players[slot] || !config)
        return nullptr;
    ConfigEntry* entry = Config_Load(config);
    if (!entry)
        return nullptr;
    auto* player = static_cast<Player*>(Mem_Calloc(sizeof(Player), alignof(Player)));
    if (!player)
    {
        Config_Release(entry);
        return nullptr;
    }
    player->slot = slot;
    player->lives = GameData_GetMaxPlayerLives();
    const uint32_t view = flags & kPlayerView ? 1 : 0;
    // Read before the vehicle exists, so until the vehicle takes the group over below, the failure
    // path has to free it by hand.
    uint32_t sounds = Vehicle_ReadSoundConfig(entry, view);
    player->vehicle = Vehicle_Create(player, config, physics, list->pool, flags & kPlayerComputer);
    if (!player->vehicle)
    {
        SoundList_FreeGroup(&sounds);
        Mem_Free(player);
        Config_Release(entry);
        return nullptr;
    }
    // From here on no step gives up, so the player enters the list now. A sprite or node that
    // cannot be made does not stop the creation.
    list->players[slot] = player;
    Players_RebuildOrder();
    Vehicle_ReadEngineSoundConfig(player->vehicle, entry, sounds, view);
    KhVehicle* built = Vehicle_GetPhysicsVehicle(player->vehicle);
    if (Game_IsPromoDemo())
    {
        char name[32];
        // Slots count from 0 and the shown names from 1: slot 0 is "Player 1".
        std::snprintf(name, sizeof name, "Player %u", slot + 1);
        KhVehicle_SetName(built, name);
        KhVehicle_SetShortName(built, name);
    }
    HavokUtils_HitModeObject_AddToucher(player->vehicle);
    player->targetNode = Node_Create(player->vehicle->node);
    player->effects = RenderEffects();
    Vehicle_SetPlayer(player->vehicle, player);
    player->controlStyle = ControlStyle(flags);
    player->computer = flags & kPlayerComputer ? 1 : 0;
    player->flags = flags;
    ReadVehicleBlocks(player->vehicle, entry, config);
    if (GameData_GetDamageFlash() && (player->damageFlash = Sprite_Create()) != nullptr)
        Sprite_SetBlendMode(player->damageFlash, kSpriteBlendSubtractive);
    player->overlay = BlackSprite();
    player->overlay2 = BlackSprite();
    if (view)
        MakeView(list, player, entry);
    // Released only now because the engine sounds, the vehicle blocks and the view all read from
    // it.
    Config_Release(entry);
    return player;
}

void Player_Destroy(Player* player)
{
    PlayerList* list = Players_GetListRecord();
    if (!player || !list)
        return;
    for (Sprite*& sprite : player->viewSprites)
        Sprite_Destroy(&sprite);
    Sprite_Destroy(&player->composite);
    Sprite_Destroy(&player->damageFlash);
    Sprite_Destroy(&player->overlay);
    Sprite_Destroy(&player->overlay2);
    Weather_Destroy(&player->weather);
    // This node was made on the vehicle's node and the camera targets cameraNode, so both nodes
    // and the camera go before the vehicle.
    Node_Destroy(&player->targetNode);
    Camera_Destroy(&player->viewport);
    RaceCamera_Destroy(&player->camera);
    Node_Destroy(&player->cameraNode);
    Object_Destroy(player->vehicle);
    // Tests the flag and not the camera, because a view is counted even without a camera.
    if (player->flags & kPlayerView)
        --list->viewPlayerCount;
    // Clears the slot only if it still holds this player, so another racer there is not dropped
    // from the list.
    if (player->slot < kPlayerSlotCount && list->players[player->slot] == player)
        list->players[player->slot] = nullptr;
    Mem_Free(player);
    // Runs after the slot is cleared, so the freed player also leaves the order, and the count and
    // turns are corrected.
    Players_RebuildOrder();
}

uint32_t TruckMain_CreateRacers()
{
    uint32_t humans = 0;
    const uint32_t racers = std::min(Game_GetRacerCount(), kPlayerSlotCount);
    for (uint32_t slot = 0; slot < racers; ++slot)
    {
        const uint32_t computer = RaceSetup_IsSlotComputer(slot) ? 1 : 0;
        // Counted from the setup, before the racer is made.
        humans += 1 - computer;
        const char* config = RaceSetup_GetVehicleConfig(slot);
        // Comes before the configuration is looked for, so that the archive holding it is open for
        // both the plain file and its computer variant.
        Game_MountWadOfFile(config);
        // Declared outside the if because config may point into it until Player_Create has
        // returned.
        char variant[kPathSize];
        if (computer && ComputerVariant(config, variant, sizeof variant))
            config = variant;
        Player* player = Player_Create(config, nullptr, slot, computer ? kPlayerComputer : kPlayerView);
        // Only human racers become animation path targets, under their slot number.
        if (player && !computer)
            AnimPath_SetTarget(slot, player->vehicle);
    }
    Game_MountWad("TruckMain", 0);
    Game_SetViewportCount(humans);
    return humans;
}
