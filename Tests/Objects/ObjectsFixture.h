// A working folder with a data folder, the file layer, configuration, nodes,
// a physics world and an object manager with one pool, for each test.
#pragma once

#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"
#include "Support/TestSupport.h"
#include "Tools/ConfigSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test
{
// Compiles a configuration source to where the engine loads it by name.
inline void WriteConfigFile(const char* name, const std::string& source)
{
    char path[64];
    Cache_PathForName(path, sizeof path, name, 0, "cfb");
    std::string file = std::string("DATA/") + path;
    for (char& c : file)
        c = c == '\\' ? '/' : c;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::vector<ConfigSourceEntry> entries;
    std::string error;
    ASSERT_TRUE(ConfigSource_Parse(source, &entries, &error)) << error;
    ASSERT_TRUE(ConfigSource_Write(entries, file.c_str()));
}

// A definition file whose Description section holds the lines.
inline void WriteDefinitionFile(const char* name, const std::string& lines)
{
    WriteConfigFile(name, "Object {\nDescription {\n" + lines + "}\n}\n");
}

// A physics world and an object manager with one pool; the callback registry
// and the definition cache.
inline void StartObjects(KhWorld** world, Pool** pool)
{
    KhPhysics_Init();
    KhPick_Create();
    const uint32_t sizes[kKhSizeCount] = {256, 256, 256, 4};
    *world = KhWorld_Create(sizes);
    NamedCallbacks_Init();
    ObjectDefs_Init();
    Objects_CreateManager();
    Objects_SetWorld(*world);
    *pool = Objects_CreatePool();
}

inline void StopObjects()
{
    Objects_DestroyAll();
    ObjectDefs_Shutdown();
    NamedCallbacks_Shutdown();
    KhPhysics_Shutdown();
}

class ObjectsTest : public ::testing::Test
{
  protected:
    TempDir dir;
    ScopedWorkingDir cwd{dir.Path()};
    KhWorld* world = nullptr;
    Pool* pool = nullptr;

    void SetUp() override
    {
        std::filesystem::create_directory("DATA");
        FileSys_Init();
        Cache_Init(1);
        Config_Init();
        Node_InitPool();
        StartObjects(&world, &pool);
    }

    void TearDown() override
    {
        StopObjects();
        Node_DestroyAll();
        FileSys_Shutdown();
    }

    static void WriteConfig(const char* name, const std::string& source) { WriteConfigFile(name, source); }
    static void WriteDefinition(const char* name, const std::string& lines) { WriteDefinitionFile(name, lines); }

    // A box body made ready for a definition record.
    KhRigidBody* BoxBody(float half, float mass)
    {
        const Vector3d size = {half, half, half};
        return KhRigidBody_CreateBox(world, &size, mass);
    }

    // An object of a ready-made box, placed and added to the world.
    GameObject* BoxObject(Vector3d at, float half, float mass, ObjectFn collision = nullptr)
    {
        ObjectDef def{};
        def.body = BoxBody(half, mass);
        def.mass = mass;
        def.friction = 1.0f;
        def.active = 1;
        def.parent = Objects_GetRootNode();
        def.callbacks.collision = collision;
        GameObject* object = Object_Create(pool, &def);
        Object_SetPosition(object, &at, nullptr, nullptr);
        Object_Sync(object, kSyncAll);
        KhRigidBody_EnableCollisionEvents(world, object->body);
        return object;
    }

    void Run(float seconds, float frame = 0.02f)
    {
        for (float t = 0; t < seconds; t += frame)
        {
            Objects_UpdatePool(pool, frame);
            KhWorld_Step(world, frame);
        }
    }
};
#ifdef KILN_GAME_DIR
// The objects, scenes and animation sets of a copy of the game folder's data,
// without a graphics context: only visuals without meshes load.
class GameDataTest : public ::testing::Test
{
  protected:
    TempDir dir;
    ScopedWorkingDir cwd{dir.Path()};
    KhWorld* world = nullptr;
    Pool* pool = nullptr;

    void SetUp() override
    {
        std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA", "DATA", std::filesystem::copy_options::recursive);
        FileSys_Init();
        Cache_Init(6);
        Config_Init();
        Node_InitPool();
        Scene_Init();
        AnimSet_Init();
        StartObjects(&world, &pool);
    }

    void TearDown() override
    {
        StopObjects();
        AnimSet_Shutdown();
        Scene_Shutdown();
        Node_DestroyAll();
        FileSys_Shutdown();
    }
};
#endif
} // namespace test
