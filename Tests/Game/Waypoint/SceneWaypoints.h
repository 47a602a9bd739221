// The waypoint path read from a scene's "__Waypoint<order>..." nodes as the
// track loader reads them, for the tests and the benchmarks.
#pragma once

#include "Game/Waypoint/Waypoint.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"

#include <cstdlib>
#include <string>

namespace test
{
inline std::string NodeName(const Node* node)
{
    char name[256] = {};
    Node_GetName(node, name, sizeof name);
    return name;
}

// Every waypoint node of the scene (under the group node of that name when
// one is given) added to the path, which is then prepared; the count added,
// 0 when the scene does not load.
inline uint32_t AddSceneWaypoints(const char* sceneName, const char* group = nullptr)
{
    Scene* scene = Scene_Load(sceneName, nullptr, kSceneNoMeshes);
    if (!scene)
        return 0;
    uint32_t added = 0;
    for (uint32_t i = 0; i < scene->itemCount; ++i)
    {
        Node* node = Scene_GetNode(scene, i);
        const std::string name = NodeName(node);
        if (name.rfind("__Waypoint", 0) != 0)
            continue;
        if (group && (!Node_GetParent(node) || NodeName(Node_GetParent(node)).rfind(group, 0) != 0))
            continue;
        Vector3d at, forward, up;
        Node_GetWorldPosition(node, &at);
        Node_GetWorldOrientation(node, &forward, &up);
        Waypoint_Add(&at, &forward, &up, std::strtof(name.c_str() + 10, nullptr), 0, name.c_str());
        ++added;
    }
    Scene_Destroy(&scene);
    Waypoint_Prepare();
    return added;
}
} // namespace test
