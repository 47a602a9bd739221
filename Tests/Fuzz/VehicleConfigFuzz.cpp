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
constexpr const char* kKart = "Configs\\Vehicles\\Kart.cfg";
constexpr const char* kFuzz = "Configs\\Vehicles\\Fuzz.cfg";

std::string SampleSource(const std::string& relative)
{
    std::ifstream in(std::string(KILN_DATA_SOURCE_DIR) + "/DATA/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Put(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    fuzz::WriteInput(path.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The sample kart's configuration, scene and objects, and a looping tone
// that configurations may name ("Sounds\Tone.wav").
void WriteSampleKart()
{
    std::vector<ConfigSourceEntry> entries;
    std::string error;
    if (!ConfigSource_Parse(SampleSource("Configs/Vehicles/Kart.cfg"), &entries, &error))
        std::abort();
    const std::string config = fuzz::CacheFile(kKart, "cfb");
    std::filesystem::create_directories(std::filesystem::path(config).parent_path());
    if (!ConfigSource_Write(entries, config.c_str()))
        std::abort();
    Put("DATA/Scenes/Vehicles/Kart.lws", SampleSource("Scenes/Vehicles/Kart.lws"));
    for (const char* name : {"KartChassis", "KartWheel"})
    {
        LwoSource source;
        if (!LwoText_Parse(SampleSource(std::string("Objects/Vehicles/") + name + ".lwd"), &source, &error))
            std::abort();
        std::filesystem::create_directories("DATA/Objects/Vehicles");
        if (!LwoWrite_File(source.object, std::string("DATA/Objects/Vehicles/") + name + ".lwo", &error))
            std::abort();
    }
    std::string tone = "RIFF....WAVEfmt ";
    const uint32_t format[4] = {16, 1 | 1 << 16, 24000, 48000};
    tone.append(reinterpret_cast<const char*>(format), sizeof format);
    const uint16_t align[2] = {2, 16};
    tone.append(reinterpret_cast<const char*>(align), sizeof align);
    std::string samples;
    for (int i = 0; i < 2400; ++i)
    {
        const int16_t s = static_cast<int16_t>(4000.0 * std::sin(i * 2 * 3.14159265 / 120.0));
        samples.append(reinterpret_cast<const char*>(&s), 2);
    }
    const uint32_t dataSize = static_cast<uint32_t>(samples.size());
    tone += "data";
    tone.append(reinterpret_cast<const char*>(&dataSize), 4);
    tone += samples;
    const uint32_t riffSize = static_cast<uint32_t>(tone.size() - 8);
    tone.replace(4, 4, reinterpret_cast<const char*>(&riffSize), 4);
    Put("DATA/Sounds/Tone.wav", tone);
}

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
    fuzz::EnterWorkingFolder();
    test::VehicleModules_Start();
    AnimSet_Init();
    Audio_SetPulledByCaller(1);
    Sound_Init();
    SoundList_Init();
    WriteSampleKart();
    KhPhysics_Init();
    const uint32_t sizes[kKhSizeCount] = {64, 64, 64, 4};
    f.world = KhWorld_Create(sizes);
    KhPick_Create();
    NamedCallbacks_Init();
    Objects_CreateManager();
    Objects_SetWorld(f.world);
    f.pool = Objects_CreatePool();
    Projectiles_Init();
    Vehicles_Init();
    KhVehicle* k = KhVehicle_Create(f.world, kKart, Objects_GetRootNode(), KhPick_GetSolver(), 0);
    if (!k)
        std::abort();
    ObjectDef def{};
    def.node = KhVehicle_GetRootNode(k);
    def.body = KhVehicle_GetChassis(k);
    def.mass = KhRigidBody_GetMass(def.body);
    def.active = 1;
    def.constructorArg = reinterpret_cast<uintptr_t>(k);
    def.callbacks.constructor = Vehicle_Constructor;
    def.callbacks.destructor = Vehicle_Destructor;
    f.racer = Object_Create(f.pool, &def);
    f.frame = Node_Create(nullptr);
    f.target = KhVehicle_GetVisualNode(k);
    if (!f.racer)
        std::abort();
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
