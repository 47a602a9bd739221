// Compiled configuration files of any bytes read both as "Configs\Weather.cfg"
// and as a level with a "Weather" section: the types and the mist read, then
// a few frames of weather round a camera over a short waypoint path; every
// number read stays finite and every name bounded.
#include "../Objects/Physics/Vehicle/VehicleModules.h"
#include "Engine/Data/Config.h"
#include "FuzzCache.h"
#include "FuzzSupport.h"
#include "Game/Waypoint/Waypoint.h"
#include "Game/Weather/WeatherInternal.h"
#include "Platform/Audio/Audio.h"
#include "Engine/Sound/Sound.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Graph/Node.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace
{
// Stores each input in the cache under two names, as the weather configuration and as a level,
// before the weather is created and the mist read. Ready does the setup once and returns a camera
// node shared by all inputs, while the waypoints, weather and particles are made anew or cleared
// for each. The input's size also decides which types are enabled and which one is set at the end.
// A failed check aborts, which the fuzzer reports as a crash.
void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void CheckFinite(const float* values, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        Check(std::isfinite(values[i]));
}

// Tests a selection of the type's numbers, then its counts, which may equal their limits but not
// pass them.
void CheckType(const WeatherType* t)
{
    const float numbers[] = {t->birthFactor,       t->generatorSize,       t->generatorHeight,
                             t->particleLife,      t->windSpeedChange,     t->randomSpeed,
                             t->spriteSize[0],     t->spriteSize[1],       t->hitRadius,
                             t->overlayColour[0],  t->overlayColour[3],    t->windForceExtents.x,
                             t->constantForce.y,   t->randomForceExtents.z};
    CheckFinite(numbers, sizeof numbers / sizeof numbers[0]);
    Check(t->trailCount <= kWeatherTrail);
    Check(t->lightningSoundCount <= kWeatherLightningSounds);
    Check(t->overlayBlend <= 2);
}

void Write(const char* name, const uint8_t* data, size_t size)
{
    // The cache path may lie in folders that do not exist yet, so they are made before the write.
    const std::string path = fuzz::CacheFile(name, "cfb");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    fuzz::WriteInput(path.c_str(), data, size);
}

Node* Ready()
{
    // The camera doubles as the ready mark: it is created last, after the systems it is used with
    // have been started.
    static Node* camera = nullptr;
    if (camera)
        return camera;
    fuzz::EnterWorkingFolder();
    test::VehicleModules_Start();
    Audio_SetPulledByCaller(1);
    Sound_Init();
    Particle_Init();
    camera = Node_Create(nullptr);
    return camera;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Node* camera = Ready();
    Write("Configs\\Weather.cfg", data, size);
    Write("Configs\\Levels\\Fuzz.cfg", data, size);
    Waypoint_FreeAll();
    const Vector3d forward = {0, 0, 1}, up = {0, 1, 0};
    // The points zigzag in x and z: (0, 0), (10, 5), (20, 0), (30, 5), with orders 0 to 3.
    for (int i = 0; i < 4; ++i)
    {
        const Vector3d at = {float(i) * 10.0f, 0.0f, float(i % 2) * 5.0f};
        Waypoint_Add(&at, &forward, &up, float(i), 0, "__Waypoint");
    }
    Waypoint_Prepare();

    Weather* w = Weather_Create();
    Check(w != nullptr);
    for (const WeatherType* t : w->types)
        if (t)
            CheckType(t);
    // The search covers only the name's own buffer, so a name that fills it without a terminator
    // fails.
    for (const char* name : w->names)
        Check(std::memchr(name, 0, kWeatherNameSize) != nullptr);
    if (ConfigEntry* level = Config_Load("Configs\\Levels\\Fuzz.cfg"))
    {
        Weather_ReadMist(w, level);
        // Weather_ReadMist must leave no section or subsection set on the entry it was given.
        Check(!Config_GetSection(level) && !Config_GetSubSection(level));
        Config_Release(level);
    }
    Check(std::isfinite(w->mistDensity) && w->mistDensity >= 0.0f);
    // Bit n of the size enables type n: a size of 5 turns on types 0 and 2 and turns the rest off.
    for (int32_t type = 0; type < static_cast<int32_t>(kWeatherTypes); ++type)
        Weather_SetTypeEnabled(w, type, (size >> type) & 1);
    const Vector3d ground = {0, 0, 0};
    // The first weather update gets a time step of 0, the next three 0.04, so the wind must stay
    // finite even when no time passes.
    for (int frame = 0; frame < 4; ++frame)
    {
        Weather_Update(w, camera, &ground, frame ? 0.04f : 0.0f);
        Particle_UpdateAll(0.04f);
        Check(w->liveDrops <= kWeatherDrops);
        Check(std::isfinite(w->wind.x) && std::isfinite(w->wind.y) && std::isfinite(w->wind.z));
    }
    // The type set here may be one that the loop above disabled; one more update runs after the
    // change.
    Weather_SetType(w, static_cast<int32_t>(size % kWeatherTypes), 0.0f);
    Weather_Update(w, camera, &ground, 0.04f);
    Weather_Destroy(&w);
    Particle_DestroyAll();
    return 0;
}
