// Objects whose visual is a LightWave scene or an animation set: loaded by
// name, cloned with their own instance, timed, advanced unless frozen by
// distance, and released with their objects.
#include "../ObjectsFixture.h"

#include "Engine/Base/Pool.h"

namespace
{
class ObjectVisualTest : public test::GameDataTest
{
  protected:
    GameObject* Make(const char* model, uint32_t flags, uint32_t clipping = 0)
    {
        ObjectDef def{};
        def.visualModel = model;
        def.visualFlags = flags;
        def.parent = Objects_GetRootNode();
        def.clipping = clipping;
        for (float& d : def.clipDistanceSq)
            d = 1.0f; // nearer than the missing viewpoints: always clipped
        return Object_Create(pool, &def);
    }

    static int32_t Scenes() { return Pool_GetCount(Scene_GetPool()); }

    static Vector3d RouteAt(const GameObject* object)
    {
        Vector3d p;
        Node_GetLocalPosition(Scene_FindNodeIndexed(object->scene, "Route", 0), &p);
        return p;
    }
};

TEST_F(ObjectVisualTest, AScenesVisualIsAnInstanceUnderItsOwnNode)
{
    GameObject* ferry = Make("Scenes\\Routes\\FerryRoute.lws", kSceneLoop);
    ASSERT_NE(ferry, nullptr);
    ASSERT_NE(ferry->scene, nullptr);
    ASSERT_NE(ferry->sceneNode, nullptr);
    EXPECT_EQ(Node_GetParent(ferry->sceneNode), ferry->node);
    EXPECT_EQ(Node_GetParent(Scene_FindNodeIndexed(ferry->scene, "Route", 0)), ferry->sceneNode);
    EXPECT_FLOAT_EQ(Scene_GetLength(ferry->scene), 8.0f);

    GameObject* copy = Object_Clone(nullptr, ferry, 0, Objects_GetRootNode(), nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->scene, nullptr);
    EXPECT_NE(copy->scene, ferry->scene);
    EXPECT_EQ(Node_GetParent(copy->sceneNode), copy->node);
    EXPECT_EQ(Scenes(), 2);

    Object_SetAnimTime(ferry, 2.0f);
    EXPECT_NEAR(RouteAt(ferry).x, 20.0f, 1e-3f);
    EXPECT_NEAR(RouteAt(copy).x, 0.0f, 1e-3f); // each instance keeps its own time
    EXPECT_EQ(Object_AdvanceAnim(ferry, 5.9f), 0);
    EXPECT_EQ(Object_AdvanceAnim(ferry, 0.2f), 1); // the end, wrapped by the looping scene
    EXPECT_NEAR(Scene_GetTime(ferry->scene), 0.1f, 1e-4f);

    Object_Destroy(copy);
    EXPECT_EQ(Scenes(), 1);
    Object_Destroy(ferry);
    EXPECT_EQ(Scenes(), 0);
}

TEST_F(ObjectVisualTest, AnAnimationSetVisualPlaysItsClipsAndIsCloned)
{
    GameObject* rocket = Make("Scenes\\Anims\\Projectile", 0);
    ASSERT_NE(rocket, nullptr);
    ASSERT_NE(rocket->animSet, nullptr);
    EXPECT_EQ(rocket->scene, nullptr);
    EXPECT_EQ(AnimSet_GetClipCount(rocket->animSet), 5u);
    Object_SetAnimTime(rocket, 0.0f); // the first time starts the set on its first clip
    EXPECT_STREQ(AnimSet_GetCurrentClipName(rocket->animSet), "fired");
    ASSERT_TRUE(AnimSet_PlayClipByName(rocket->animSet, "hittarget"));
    Object_SetAnimTime(rocket, 0.0f);
    EXPECT_EQ(Object_AdvanceAnim(rocket, 0.3f), 0);
    EXPECT_EQ(Object_AdvanceAnim(rocket, 0.3f), 1); // half a second long

    GameObject* copy = Object_Clone(nullptr, rocket, 0, Objects_GetRootNode(), nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->animSet, nullptr);
    EXPECT_NE(copy->animSet, rocket->animSet);
    const int32_t withCopy = Scenes();
    Object_Destroy(copy);
    EXPECT_EQ(Scenes(), withCopy - 5); // one scene instance per clip
    Object_Destroy(rocket);
    EXPECT_EQ(Scenes(), 0);
}

TEST_F(ObjectVisualTest, AnimationsFrozenByDistanceDoNotAdvance)
{
    GameObject* ferry = Make("Scenes\\Routes\\FerryRoute.lws", kSceneLoop, 1);
    ASSERT_NE(ferry, nullptr);
    const float dt = 0.5f;
    Object_Update(ferry, &dt);
    EXPECT_TRUE(Object_GetClipFlags(ferry) & kClipAnim);
    EXPECT_EQ(Object_AdvanceAnim(ferry, 10.0f), 0);
    EXPECT_FLOAT_EQ(Scene_GetTime(ferry->scene), 0.0f);

    GameObject* none = Make("NOVISUAL", 0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(Object_AdvanceAnim(none, 1.0f), 0);
    Object_SetAnimTime(none, 1.0f); // nothing to time
    EXPECT_EQ(Make("Scenes\\Routes\\Missing.lws", 0)->sceneNode, nullptr);
}
} // namespace
