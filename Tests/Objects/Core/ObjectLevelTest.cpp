// The sample level's objects, made from the nodes of its scene in a copy of
// the game folder: crates cloned from one prototype, a composite barrier on a
// hinge, a lantern on a pin and a ferry on its route.
#include "../../Scene/SceneFixture.h"
#include "../ObjectsFixture.h"
#include "../SampleLevel.h"
#include "Engine/Base/Pool.h"
#include "Objects/AnimPath/AnimPath.h"
#include "Objects/Core/ConstraintObject.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class ObjectLevelTest : public test::GameFolderTest<test::SceneTest>
{
protected:
    void SetUp() override
    {
        GameFolderTest::SetUp();
        test::RegisterSampleLevelTypes();
    }
    void TearDown() override
    {
        Objects_DestroyAll();
        AnimPath_Shutdown();
        GameFolderTest::TearDown();
    }
};

TEST_F(ObjectLevelTest, TheSampleLevelsNodesBecomeItsObjects)
{
    ObjectDefs_LoadSceneObjects("Scenes\\Levels\\SampleLevel.lws", "Configs\\Objects", nullptr, pool);
    EXPECT_EQ(Pool_GetCount(pool), 8);
    EXPECT_EQ(ObjectDefs_GetCurrentNode(), nullptr);
    EXPECT_EQ(Pool_GetCount(Scene_GetPool()), 1); // the level scene is gone; the ferry's route stays

    GameObject* crate = ObjectDef_Find("Configs\\Objects\\Crate.cfg");
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(crate->mesh, nullptr);
    // Three crates from one file read, each where its node was.
    std::vector<float> crates;
    int hinges = 0, pins = 0;
    for (GameObject* object : test::PoolObjects(pool))
    {
        Vector3d at;
        Object_GetPosition(object, &at, nullptr, nullptr);
        if (std::string(object->name) == "Crate")
            crates.push_back(at.x);
        hinges += Hinge_IsType(object);
        pins += Point2Point_IsType(object);
    }
    std::sort(crates.begin(), crates.end());
    EXPECT_EQ(crates, (std::vector<float>{4.0f, 6.0f, 8.0f}));
    EXPECT_EQ(hinges, 1);
    EXPECT_EQ(pins, 1);
    Vector3d p;

    GameObject* barrier = ObjectDef_Find("Configs\\Objects\\Barrier.cfg");
    ASSERT_NE(barrier, nullptr);
    ASSERT_NE(barrier->body, nullptr);
    EXPECT_EQ(KhRigidBody_GetPrimitiveCount(barrier->body), 2u); // one part a layer
    EXPECT_NE(ObjectDef_Find("Configs\\Objects\\BarrierHinge.cfg")->typeData, nullptr); // a constraint on the barrier
    EXPECT_NE(ObjectDef_Find("Configs\\Objects\\LanternPin.cfg")->typeData, nullptr);

    GameObject* ferry = ObjectDef_Find("Configs\\Objects\\Ferry.cfg");
    ASSERT_TRUE(AnimPath_IsAnimPath(ferry));
    Object_GetPosition(ferry, &p, nullptr, nullptr);
    EXPECT_NEAR(p.z, 20.0f, 1e-4f);

    // A frame of the level, then its pools go.
    Objects_UpdatePool(pool, 0.02f);
    KhWorld_Step(world, 0.02f);
    Objects_DestroyPool(pool);
    EXPECT_EQ(Pool_GetCount(Scene_GetPool()), 0);
}
} // namespace
