// Level objects made one at a time where a scene node would put them, with
// frames of their pool and the physics world, and collisions told to them.
#pragma once

#include "../RaceLevelFixture.h"

#include "Scene/Graph/Node.h"

namespace test
{
class LevelObjectsTest : public RaceLevelTest
{
protected:
    // The definition's object where a scene node at the point would put it.
    GameObject* Make(const char* definition, Vector3d at)
    {
        Node* node = Node_Create(nullptr);
        Node_SetPosition(node, &at);
        Node_SyncWorld(node);
        ObjectDefs_SetCurrentNode(node);
        GameObject* object = ObjectDef_CreateObject(definition, nullptr, pool);
        ObjectDefs_SetCurrentNode(nullptr);
        Node_Destroy(&node);
        return object;
    }

    // One race frame: the frame time published, the pool, the physics.
    void Frame(float dt)
    {
        Game_SetFrameTime(dt);
        Objects_UpdatePool(pool, dt);
        KhWorld_Step(world, dt);
    }

    // The collision of kind (1 a contact, 2 an overlap event with its code)
    // told to the object as the dispatch tells it.
    static void Touch(GameObject* object, GameObject* other, uint32_t kind, uint32_t code = 0, float speed = 0.0f)
    {
        ObjectCollisionContext c{};
        c.kind = kind;
        c.eventCode = code;
        c.impactSpeed = speed;
        c.normal = {0, 1, 0};
        ObjectCollision_SetContextForTests(&c);
        object->callbacks.collision(object, other, 0);
        ObjectCollision_SetContextForTests(nullptr);
    }

    static float Height(GameObject* object)
    {
        Vector3d p;
        Object_GetPosition(object, &p, nullptr, nullptr);
        return p.y;
    }
};
} // namespace test
