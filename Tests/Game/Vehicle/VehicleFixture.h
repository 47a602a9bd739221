// The engine on a small offscreen window in a copy of the built game folder,
// with the game's start-up set-up (its scene frames, list sizes and physics
// world), the interface layer for controllers, an object pool for racers and
// the race's vehicle records; vehicle objects made as the race makes them,
// from an in-memory definition around a physics vehicle. Plays of the sound
// lists are recorded and the game's random source is seeded.
#pragma once

#include "../GameFixture.h"
#include "../../Objects/Physics/PhysicsFixture.h"
#include "../../Objects/Physics/Vehicle/KartFiles.h"
#include "RaceObjects.h"

#include "Engine/Base/Pool.h"
#include "Engine/Sound/Sound.h"
#include "Engine/Sound/SoundList.h"
#include "Game/Camera/RaceCamera.h"
#include "Game/Physics/GamePhysics.h"
#include "Game/Random/GameRandom.h"
#include "Game/Setup/Startup.h"
#include "Game/Vehicle/Vehicle.h"
#include "Game/Vehicle/VehicleInternal.h"
#include "Interface/KiController.h"
#include "Interface/KiInterface.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Objects/Physics/Vehicle/VehicleWrapper.h"
#include "Scene/SceneFixture.h"
#include "Engine/Sound/WaveBytes.h"

#include <filesystem>
#include <string>
#include <vector>

namespace test
{
inline const char* const kSampleKart = "Configs\\Vehicles\\Kart.cfg";

// The built game folder's DATA, without start-up logos.
inline void CopyGameData()
{
    std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA", "DATA", std::filesystem::copy_options::recursive);
    for (const char* list : {"DATA/Configs/Logos.cfg", "DATA/Configs/EndLogos.cfg"})
        WriteFile(list, "");
}

// The sample kart's source with blocks added to its "KHRaycastVehicle" group
// and after it, and one text replaced, compiled to where the name loads from.
inline void WriteKartVariant(const char* name, const std::string& blocks, const std::string& after = "",
                             const std::string& from = "", const std::string& to = "")
{
    std::string text = Replaced(KartSource("Configs/Vehicles/Kart.cfg"), from, to);
    text.insert(text.rfind('}'), blocks);
    WriteConfigFile(name, text + after);
}

// A second of a 24 kHz mono tone, as the karts' sounds are.
inline void WriteTestSound(const std::string& path, float hertz)
{
    std::vector<int16_t> samples(24000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(8000.0f * std::sin(6.2831853f * hertz * static_cast<float>(i) / 24000.0f));
    const Bytes bytes = WaveFileBytes(PcmFormat(1, 24000), Samples(samples));
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// A "SoundFX" block with every sound the vehicle plays: the looping ones of
// one tone, the others of another, three takes of each impact and voice
// (two of "takeover").
inline std::string TestSoundBlock(const std::string& tuning = "")
{
    WriteTestSound("DATA/Sounds/Test/Loop.wav", 200.0f);
    WriteTestSound("DATA/Sounds/Test/Shot.wav", 900.0f);
    std::string list, settings;
    for (const char* loop : {"idle", "engine", "engine2", "engine3", "skid", "scrape", "Horn"})
    {
        list += std::string(loop) + " = Sounds\\Test\\Loop.wav\n";
        settings += std::string(loop) + " {\nLooping = TRUE\n}\n";
    }
    for (const char* shot : {"hitland", "hittruck", "hitground"})
        for (int take = 0; take < 3; ++take)
            list += std::string(shot) + " = Sounds\\Test\\Shot.wav\n";
    list += "ignition = Sounds\\Test\\Shot.wav\nhit = Sounds\\Test\\Shot.wav\n";
    std::string voices;
    for (const char* voice : {"fall", "impact", "success", "takeover"})
        for (int take = 0; take < (std::string(voice) == "takeover" ? 2 : 3); ++take)
            voices += std::string(voice) + " = Sounds\\Test\\Shot.wav\n";
    return "SoundFX {\n" + tuning + "SOUNDS {\nSoundList {\n" + list + "}\nSoundSettings {\n" + settings +
           "}\n}\nHumanPlayerSounds {\nSoundList {\n" + voices + "}\n}\n}\n";
}

class VehicleTest : public SceneTest
{
protected:
    void SetUp() override
    {
        CopyGameData();
        SceneTest::SetUp();
        ResetGameGlobals();
        const RaceObjects objects = StartRaceObjects();
        world = objects.world;
        pool = objects.pool;
        GameRandom_Seed(24);
        SoundList_RecordPlays(1);
    }

    void TearDown() override
    {
        SoundList_RecordPlays(0);
        StopRaceObjects();
        Vehicles_SetGroundSpeedFn(nullptr);
        RaceCamera_FreeFixedPoints();
        ResetGameGlobals();
        SceneTest::TearDown();
    }

    // A vehicle object from the configuration, none when it does not build.
    GameObject* Racer(const char* config = kSampleKart, uint32_t computer = 0)
    {
        KhVehicle* k = KhVehicle_Create(world, config, Objects_GetRootNode(), KhPick_GetSolver(), computer);
        if (!k)
            return nullptr;
        GameObject* object = MakeVehicleObject(k, pool);
        if (object)
            VehicleOf(object)->isComputer = computer;
        return object;
    }

    // A flat ground of 200 m each way at height 0 that the wheels stand on.
    KhRigidBody* Ground()
    {
        GridModel grid(20, 200.0f, 0.0f);
        KhRigidBody* ground = KhRigidBody_CreateFromMesh(world, &grid.layer, 0.0f, 0, 1, 1, 1);
        const Vector3d origin = {0, 0, 0};
        KhWorld_AddRigidBody(world, ground, &origin, nullptr, nullptr);
        KhPick_AddRigidBody(ground);
        return ground;
    }

    // The chassis at the point, facing the heading (degrees from +z towards +x).
    static void Place(GameObject* racer, Vector3d at, float heading = 0.0f)
    {
        const float h = heading * kPi / 180.0f;
        const Vector3d forward = {std::sin(h), 0.0f, std::cos(h)};
        Object_SetPosition(racer, &at, &g_upAxis, &forward);
    }

    void Step(int frames, float dt = 0.04f)
    {
        for (int i = 0; i < frames; ++i)
            KhWorld_Step(world, dt);
    }

    // The sound-list plays recorded so far, of one name.
    static std::vector<SoundListPlay> Plays(const char* name)
    {
        std::vector<SoundListPlay> plays;
        const uint32_t hash = Hash_String(name, 1, 1);
        for (uint32_t i = 0; i < SoundList_GetPlayCount(); ++i)
            if (SoundList_GetPlay(i)->nameHash == hash)
                plays.push_back(*SoundList_GetPlay(i));
        return plays;
    }

    TempDir dir;
    ScopedWorkingDir cwd{dir.Path()};
    KhWorld* world = nullptr;
    Pool* pool = nullptr;
};
} // namespace test
