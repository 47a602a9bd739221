// The sample kart as a racer's vehicle object in a physics world of its own,
// made once in the fuzz working folder with the modules it needs: files,
// configuration, scenes, sound and the objects.
#pragma once

#include "../Objects/Physics/Vehicle/VehicleModules.h"
#include "FuzzCache.h"
#include "FuzzSupport.h"
#include "Engine/Sound/Sound.h"
#include "Engine/Sound/SoundList.h"
#include "Game/Vehicle/Vehicle.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Objects/Projectile/Projectile.h"
#include "Platform/Audio/Audio.h"
#include "Scene/Anim/AnimSet.h"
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

namespace fuzz
{
// Builds one kart, ready to drive, from the sample sources. The text sources are converted to the
// forms the engine loads and written to the working folder; then the modules, the physics world
// and the object pool are started, and the physics vehicle is wrapped in a game object. The result
// is a single static record shared by all callers, and any failure on the way aborts.
inline constexpr const char* kKart = "Configs\\Vehicles\\Kart.cfg";

// Read in binary so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string, not an error.
inline std::string SampleSource(const std::string& relative)
{
    std::ifstream in(std::string(KILN_DATA_SOURCE_DIR) + "/DATA/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The parent folders are made first, since opening a file for writing does not create them.
inline void Put(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteInput(path.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The sample kart's configuration, scene and objects, and a looping tone
// that configurations may name ("Sounds\Tone.wav").
inline void WriteSampleKart()
{
    std::vector<ConfigSourceEntry> entries;
    std::string error;
    if (!ConfigSource_Parse(SampleSource("Configs/Vehicles/Kart.cfg"), &entries, &error))
        std::abort();
    // The compiled form goes where the cache looks for this name, so the cache must be running
    // before this is called.
    const std::string config = CacheFile(kKart, "cfb");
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
    // The fmt chunk: 16 bytes long, then PCM and one channel packed as two 16-bit halves, 24000
    // samples a second, and 48000 bytes a second at two bytes a sample.
    const uint32_t format[4] = {16, 1 | 1 << 16, 24000, 48000};
    tone.append(reinterpret_cast<const char*>(format), sizeof format);
    const uint16_t align[2] = {2, 16};
    tone.append(reinterpret_cast<const char*>(align), sizeof align);
    std::string samples;
    // A period is 120 samples, or 200 Hz at this rate. 2400 samples hold exactly 20 periods, so
    // the tone loops without a jump.
    for (int i = 0; i < 2400; ++i)
    {
        const int16_t s = static_cast<int16_t>(4000.0 * std::sin(i * 2 * 3.14159265 / 120.0));
        samples.append(reinterpret_cast<const char*>(&s), 2);
    }
    const uint32_t dataSize = static_cast<uint32_t>(samples.size());
    tone += "data";
    tone.append(reinterpret_cast<const char*>(&dataSize), 4);
    tone += samples;
    // The size leaves out the first 8 bytes: 44 of header and 4800 of samples make 4836. It
    // replaces the four dots, which only kept the place until the length was known.
    const uint32_t riffSize = static_cast<uint32_t>(tone.size() - 8);
    tone.replace(4, 4, reinterpret_cast<const char*>(&riffSize), 4);
    Put("DATA/Sounds/Tone.wav", tone);
}

struct KartWorld
{
    KhWorld* world;
    Pool* pool;
    GameObject* racer;
    KhVehicle* physics;
};

inline KartWorld& StartKartWorld()
{
    // The racer is set last, so a non-null one means that everything before it was made, and later
    // calls return at once.
    static KartWorld f{};
    if (f.racer)
        return f;
    EnterWorkingFolder();
    test::VehicleModules_Start();
    AnimSet_Init();
    Audio_SetPulledByCaller(1);
    Sound_Init();
    SoundList_Init();
    // The files have to be in place before KhVehicle_Create below reads the kart by its
    // configuration name.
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
    f.physics = KhVehicle_Create(f.world, kKart, Objects_GetRootNode(), KhPick_GetSolver(), 0);
    if (!f.physics)
        std::abort();
    ObjectDef def{};
    def.node = KhVehicle_GetRootNode(f.physics);
    def.body = KhVehicle_GetChassis(f.physics);
    def.mass = KhRigidBody_GetMass(def.body);
    def.active = 1;
    // The object constructor receives the physics vehicle through this integer argument; node,
    // body and mass are taken from the same vehicle.
    def.constructorArg = reinterpret_cast<uintptr_t>(f.physics);
    def.callbacks.constructor = Vehicle_Constructor;
    def.callbacks.destructor = Vehicle_Destructor;
    f.racer = Object_Create(f.pool, &def);
    if (!f.racer)
        std::abort();
    return f;
}
} // namespace fuzz
