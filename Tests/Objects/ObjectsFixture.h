// A working folder with a data folder, the file layer, configuration, nodes,
// a physics world and an object manager with one pool, for each test; the
// sample projectiles over such a fixture; objects in a copy of the game folder.
#pragma once

#include "Engine/Base/Hash.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Projectile/Projectile.h"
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

// The objects of a pool, in its order.
inline std::vector<GameObject*> PoolObjects(Pool* pool)
{
    std::vector<GameObject*> all;
    Pool_ForEach(
        pool,
        [](void* entry, void* data) {
            static_cast<std::vector<GameObject*>*>(data)->push_back(static_cast<GameObject*>(entry));
            return 0;
        },
        &all);
    return all;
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

// An object of a box body, placed and added to the world.
inline GameObject* BoxObject(KhWorld* world, Pool* pool, Vector3d at, float half, float mass,
                             ObjectFn collision = nullptr)
{
    ObjectDef def{};
    const Vector3d size = {half, half, half};
    def.body = KhRigidBody_CreateBox(world, &size, mass);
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

    GameObject* BoxObject(Vector3d at, float half, float mass, ObjectFn collision = nullptr)
    {
        return test::BoxObject(world, pool, at, half, mass, collision);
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

// The sample projectile types and set over a fixture with a world and a pool,
// and a still box to fire them from.
template <class Base>
class ProjectileFixture : public Base
{
  protected:
    ProjectileSet* set = nullptr;
    GameObject* firer = nullptr;

    // After the base's set-up and once the projectile files are in place.
    void StartProjectiles()
    {
        ObjectCollision_RegisterListeners();
        Projectiles_Init();
        Projectile_Register();
        Projectiles_LoadTypes("configs\\projectiles\\projectileDefs.cfg");
        set = Projectiles_Load("Configs\\Projectiles\\SampleSet.cfg", nullptr);
        ASSERT_NE(set, nullptr);
        ProjectileSet_Reset(set);
        firer = BoxObject(this->world, this->pool, {0, 0, -2}, 0.5f, 0.0f);
    }

    void TearDown() override
    {
        ProjectileSet_Destroy(&set);
        Projectiles_Shutdown();
        Base::TearDown();
    }

    static uint32_t KeyHash(const char* text) { return Hash_String(text, 1, 1); }

    ProjectileEntry* Entry(const char* group, const char* entry)
    {
        return ProjectileGroup_FindEntry(ProjectileSet_FindGroup(set, KeyHash(group)), KeyHash(entry));
    }

    GameObject* Fire(ProjectileEntry* entry, Vector3d from = {0, 0, 0}, Vector3d direction = {0, 0, 1})
    {
        GameObject* object = Projectile_Prepare(entry, firer, set);
        if (object)
        {
            EXPECT_EQ(Projectile_Launch(object, &from, &direction, &g_upAxis, firer, firer->body), 1);
        }
        return object;
    }

    // Projectile frames with the world stepped after each.
    void Fly(float seconds, float frame = 0.02f)
    {
        for (float t = 0; t < seconds - 1e-4f; t += frame)
        {
            Projectiles_Update(frame);
            KhWorld_Step(this->world, frame);
        }
    }
};
#ifdef KILN_GAME_DIR
// Objects over a base fixture that starts the file layer, in a copy of the
// game folder's data.
template <class Base>
class GameFolderTest : public Base
{
  protected:
    TempDir dir;
    ScopedWorkingDir cwd{dir.Path()};
    KhWorld* world = nullptr;
    Pool* pool = nullptr;

    void SetUp() override
    {
        std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA", "DATA", std::filesystem::copy_options::recursive);
        Base::SetUp();
        StartObjects(&world, &pool);
    }

    void TearDown() override
    {
        StopObjects();
        Base::TearDown();
    }
};

// The file layer, configuration, nodes, scenes and animation sets, without a
// graphics context: only visuals without meshes load.
class DataLayersTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FileSys_Init();
        Cache_Init(6);
        Config_Init();
        Node_InitPool();
        Scene_Init();
        AnimSet_Init();
    }

    void TearDown() override
    {
        AnimSet_Shutdown();
        Scene_Shutdown();
        Node_DestroyAll();
        FileSys_Shutdown();
    }
};

// The objects, scenes and animation sets of a copy of the game folder's data.
class GameDataTest : public GameFolderTest<DataLayersTest>
{
};
#endif
} // namespace test
