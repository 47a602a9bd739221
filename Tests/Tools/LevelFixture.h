// The game's levels in a copy of the game folder, with the engine and the
// objects layer started: a level's configuration read, and its objects made
// from its map scene by stand-ins of the race's generic and ground types,
// which place each object where its node was.
#pragma once

#include "../Objects/ObjectsFixture.h"
#include "../Scene/SceneFixture.h"
#include "Engine/Data/Config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test
{
// The "TrackConfig" texts and values of a level file.
struct LevelConfig
{
    std::string map, root, shared, sky, grid;
    float fog[3] = {0, 0, 0};
    float fogStart = 0, nearClip = 0, farClip = 0;
};

inline bool ReadLevelConfig(const char* name, LevelConfig* out)
{
    ConfigEntry* config = Config_Load(name);
    if (!config)
        return false;
    Config_SetSection(config, "TrackConfig");
    char text[256];
    const struct
    {
        const char* key;
        std::string* value;
    } texts[] = {{"MapFilename", &out->map},     {"ConfigRoot", &out->root}, {"ConfigRootShared", &out->shared},
                 {"SkyDome", &out->sky},         {"GridCamera", &out->grid}};
    for (const auto& t : texts)
        if (Config_GetString(config, t.key, text, sizeof text))
            *t.value = text;
    Config_GetVector3(config, "FogColourRGB", out->fog);
    Config_GetFloat(config, "FogStart", &out->fogStart);
    Config_GetFloat(config, "NearClipDistance", &out->nearClip);
    Config_GetFloat(config, "FarClipDistance", &out->farClip);
    Config_Release(config);
    return true;
}

inline void PlaceAtNode(GameObject* object, void*, uintptr_t)
{
    ObjectDefs_PlaceAtCurrentNode(object);
}

class LevelTest : public GameFolderTest<SceneTest>
{
  protected:
    void SetUp() override
    {
        GameFolderTest::SetUp();
        for (const char* type : {"GenericObject", "Ground"})
            NamedCallbacks_Register((std::string(type) + "_Constructor").c_str(), &PlaceAtNode);
    }

    // The level's objects, made in the pool.
    void LoadObjects(const LevelConfig& level)
    {
        ObjectDefs_LoadSceneObjects(level.map.c_str(), level.root.c_str(), level.shared.c_str(), pool);
    }

    std::vector<GameObject*> Objects() const { return PoolObjects(pool); }
};
} // namespace test
