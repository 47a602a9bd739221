// Scene lights need the started engine: its kit world holds them.
#include "Scene/Anim/Scene.h"

#include "../SceneFixture.h"
#include "Engine/Base/Pool.h"
#include "Scene/Graph/Light.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// Turns the light items of a scene text into engine lights and checks their kind, intensity, cone
// and range. A test writes the text into a temporary working folder, loads it and calls
// Scene_CreateLights, which fills the scene's lights array in the order of the light items, with
// null where an item gives no light. Scene_SetTime then drives the intensities that have an
// envelope, and Scene_Destroy takes the lights away with their scene.
class SceneLightsTest : public test::SceneTest
{
protected:
    test::TempDir dir;
    // Declared after dir because it is built from dir's path; members are destroyed in reverse, so
    // this one ends while the folder object still exists.
    test::ScopedWorkingDir cwd{dir.Path()};
};

TEST_F(SceneLightsTest, LightItemsBecomeLightsDrivenByTheirEnvelope)
{
    // The null comes first, so light n is item n + 1: the spot is lights[2] but items[3].
    test::WriteFile("DATA/lit.lws",
                    "LWSC\n3\n\nPreviewFirstFrame 0\nPreviewLastFrame 60\nFramesPerSecond 30\n\n"
                    "AddNullObject Post\n\n"
                    "AddLight\nLightColor 1 1 0.5\nLightIntensity 0.8\nLightType 0\n\n"
                    "AddLight\nLightColor 1 0 1\nLightIntensity 1\nLightType 1\n\n"
                    "AddLight\nLightColor 1 1 1\nLightIntensity 1\nLightIntensity (envelope)\n{ Envelope\n  2\n  Key 0 0 0\n"
                    "  Key 1 2 0\n  Behaviors 1 1\n}\nLightType 2\nLightConeAngle 45\nLightRange 20\n\n"
                    "AddLight\nLightColor 1 1 1\nLightIntensity 1\nLightType 7\n\n"
                    "AddLight\nLightColor 1 1 1\nLightIntensity (envelope)\n{ Envelope\n  2\n  Key 0.2 0 0\n"
                    "  Key 0.6 2 0\n  Behaviors 1 1\n}\nLightType 1\n\n");
    Scene* scene = Scene_Load("lit", nullptr, 0);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->lights, nullptr); // the user makes them
    Scene_CreateLights(scene);
    ASSERT_NE(scene->lights, nullptr);
    Light* sun = scene->lights[0];
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->type, kLightDirectional);
    EXPECT_EQ(sun->on, 1u);
    EXPECT_FLOAT_EQ(sun->intensity, 0.8f);
    EXPECT_EQ(scene->lights[1], nullptr); // a zero component
    EXPECT_EQ(scene->lights[3], nullptr); // no engine kind
    Light* pulse = scene->lights[4];      // its intensity is only an envelope
    ASSERT_NE(pulse, nullptr);
    // The envelope starts at 0.2, and 0.2 times 5 is 1.
    EXPECT_FLOAT_EQ(pulse->intensity, 1.0f);
    Light* spot = scene->lights[2];
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->type, kLightSoftSpot);
    EXPECT_NEAR(Light_GetConeAngle(spot), 3.14159265f / 4.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Light_GetRadius(spot), 20.0f);
    Scene_SetTime(scene, 1.0f);
    EXPECT_FLOAT_EQ(spot->intensity, 2.5f); // half way up the envelope, times 5
    EXPECT_FLOAT_EQ(pulse->intensity, 2.0f);

    // Loaded while the first scene has its lights, the copy gets its own without a call to
    // Scene_CreateLights.
    Scene* copy = Scene_Load("lit", nullptr, 0);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->lights, nullptr);
    EXPECT_EQ(copy->lights[1], nullptr);
    ASSERT_NE(copy->lights[2], nullptr);
    EXPECT_EQ(Node_GetParent(copy->lights[2]->node), Scene_GetNode(copy, copy->items[3].node));
    Scene_EnableLights(scene, 0);
    EXPECT_EQ(sun->on, 0u);
    EXPECT_EQ(copy->lights[0]->on, 1u);
    // Three of the five items gave lights (0, 2 and 4), so destroying one scene takes three from
    // the pool and leaves the copy's.
    const int32_t before = Pool_GetCount(Light_GetPool());
    Scene_Destroy(&scene);
    EXPECT_EQ(Pool_GetCount(Light_GetPool()), before - 3);
    Scene_Destroy(&copy);
}

TEST_F(SceneLightsTest, ALightWave9LightKeepsItsColourPastTheBlankLine)
{
    // The blank line after the motion does not end the item: colour, intensity and type follow it
    // and must still reach this light.
    test::WriteFile("DATA/lit9.lws",
                    "LWSC\n5\n\nPreviewFirstFrame 0\nPreviewLastFrame 60\nFramesPerSecond 30\n\n"
                    "AddLight 20000000\nLightName Sun\nShowLight 0 -1 0.9 0.3 0.9\nLightMotion\nNumChannels 1\n"
                    "Channel 0\n{ Envelope\n  1\n  Key 0 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n\nIKInitialState 0\n\n"
                    "LightColor 1 1 0.5\nLightIntensity 0.8\nLightType 0\n\n");
    Scene* scene = Scene_Load("lit9", nullptr, 0);
    ASSERT_NE(scene, nullptr);
    Scene_CreateLights(scene);
    ASSERT_NE(scene->lights, nullptr);
    Light* sun = scene->lights[0];
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->type, kLightDirectional);
    EXPECT_FLOAT_EQ(sun->intensity, 0.8f);
    Scene_Destroy(&scene);
}
} // namespace
