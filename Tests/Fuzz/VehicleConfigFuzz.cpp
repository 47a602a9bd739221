// Compiled configuration files of any bytes as a racer's vehicle
// configuration: every game-section reader of the vehicle record and the
// race camera's reader run on them around the sample kart, then its engine
// sounds and the camera for a few frames; the camera's frame stays finite.
#include "../Objects/Physics/Vehicle/VehicleModules.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Sound/Sound.h"
#include "Engine/Sound/SoundList.h"
#include "FuzzCache.h"
#include "FuzzKart.h"
#include "FuzzSupport.h"
#include "Game/Camera/RaceCameraInternal.h"
#include "Game/Data/GameData.h"
#include "Game/Vehicle/VehicleInternal.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Objects/Projectile/Projectile.h"
#include "Platform/Audio/Audio.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Node.h"
#include "Tools/ConfigSource.h"
#include "Tools/LwoText.h"
#include "Tools/LwoWrite.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr const char* kFuzz = "Configs\\Vehicles\\Fuzz.cfg";

bool Finite(Node* node)
{
    Matrix m;
    Node_GetWorldMatrix(node, &m);
    const float* f = &m.right.x;
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(f[i]))
            return false;
    return true;
}

struct Fixture
{
    KhWorld* world;
    Pool* pool;
    GameObject* racer;
    Node* frame;
    Node* target;
};

Fixture& Ready()
{
    static Fixture f{};
    if (f.racer)
        return f;
    const fuzz::KartWorld& kart = fuzz::StartKartWorld();
    f.world = kart.world;
    f.pool = kart.pool;
    f.racer = kart.racer;
    f.frame = Node_Create(nullptr);
    f.target = KhVehicle_GetVisualNode(kart.physics);
    return f;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture& f = Ready();
    const std::string path = fuzz::CacheFile(kFuzz, "cfb");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    fuzz::WriteInput(path.c_str(), data, size);
    ConfigEntry* config = Config_Load(kFuzz);
    if (!config)
        return 0;

    // A fresh record's state for every input, and a definition cache of its own.
    GameObject* racer = f.racer;
    Vehicle* v = VehicleOf(racer);
    ObjectDefs_Init();
    Game_SetDifficulty(static_cast<uint32_t>(size % 5));
    uint32_t group = Vehicle_ReadSoundConfig(config, size & 1);
    SoundList_FreeGroup(&group);
    Vehicle_ReadEngineSoundConfig(racer, config, 0, 1);
    Vehicle_ReadStuntConfig(racer, config);
    Vehicle_ReadDebrisConfig(racer, config);
    Vehicle_ReadShadowWakeConfig(racer, config);
    Vehicle_ReadAIData(racer, config);
    Vehicle_ReadTargeting(racer, config);
    Vehicle_LoadProjectiles(racer, kFuzz);

    RaceCamera* camera = RaceCamera_Create(0);
    if (!camera)
        std::abort();
    Vector3d fixed;
    RaceCamera_ReadConfig(camera, config, 1 + (size & 1), &fixed);
    camera->frameNode = f.frame;
    RaceCamera_SetTarget(camera, f.target);
    if (Config_GetSection(config) || Config_GetSubSection(config))
        std::abort(); // a reader left its prefixes behind

    // A few frames of every mode, and the engine running with its skid.
    Game_SetFrameTime(0.04f);
    Vehicle_StartEngineSounds(racer);
    v->speed = 20.0f;
    v->gear = 2;
    v->engineRpm = 4000.0f;
    const VehicleSoundFrame running{kRacePhaseRunning, 0, 0};
    RaceCamera_Reset(camera);
    for (uint32_t mode = 0; mode <= kRaceCameraAnimated; ++mode)
    {
        RaceCamera_SetMode(camera, mode);
        for (int frame = 0; frame < 3; ++frame)
        {
            RaceCamera_Update(camera, 0.04f);
            Vehicle_UpdateEngineSound(racer, &running);
            if (!Finite(f.frame))
                std::abort();
        }
    }
    RaceCamera_Destroy(&camera);
    Config_Release(config);

    // Back to the record as built.
    Vehicle_ReleaseSounds(racer);
    SoundList_FreeGroup(&v->soundGroup);
    QuadBatch_ReleaseTexture(&v->shadowTexture);
    QuadBatch_ReleaseTexture(&v->wakeTexture);
    ProjectileSet_Destroy(&v->projectileSet);
    for (GameObject*& debris : v->debrisObjects)
    {
        Object_Destroy(debris);
        debris = nullptr;
    }
    ObjectDefs_Shutdown();
    return 0;
}
