/*
 * Checks lights through the kit light behind them: its type and flags, its colour, its place in
 * the world and finally the pixels it lights. The fixture makes a root node for the lights and the
 * camera to hang from. Enabling a light is what puts it into the world, and the kit light takes
 * its position from the node when a view is rendered. The last test therefore moves the lamp
 * between frames and reads the centre pixel each time.
 */
#include "../SceneFixture.h"

#include "Engine/Base/Pool.h"
#include "Kits/Graphics/World/RpWorld.h"
#include "Scene/Graph/Light.h"

#include <cmath>
#include <functional>

namespace
{
using test::SceneTest;

class LightTest : public SceneTest
{
protected:
    void SetUp() override
    {
        // The base has to start first, since creating a node needs the node pool.
        SceneTest::SetUp();
        root = Node_Create(nullptr);
    }

    Node* root = nullptr;
};

TEST_F(LightTest, CreationChecksTheTypeAndStartsOff)
{
    const int32_t before = Pool_GetCount(Light_GetPool());
    EXPECT_EQ(Light_Create(root, 5), nullptr);
    // A refused type leaves the pool count as it was.
    EXPECT_EQ(Pool_GetCount(Light_GetPool()), before);
    // Indexed by the light type, so the order here has to follow the numbering of the types from 0
    // up to kLightDirectional.
    const RwInt32 kitTypes[] = {rpLIGHTAMBIENT, rpLIGHTPOINT, rpLIGHTSPOT, rpLIGHTSPOTSOFT, rpLIGHTDIRECTIONAL};
    for (uint32_t type = 0; type <= kLightDirectional; ++type)
    {
        Light* light = Light_Create(root, type);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(RpLightGetType(light->light), kitTypes[type]);
        EXPECT_EQ(RpLightGetFlags(light->light), 0u);
        EXPECT_EQ(light->on, 0u);
        EXPECT_FLOAT_EQ(Light_GetRadius(light), 10.0f);
        // The default cone angle is a quarter of pi, 45 degrees in radians.
        EXPECT_FLOAT_EQ(Light_GetConeAngle(light), 0.7853982f);
        EXPECT_EQ(Node_GetParent(light->node), root);
        Light_Destroy(light);
    }
    EXPECT_EQ(Pool_GetCount(Light_GetPool()), before);
}

TEST_F(LightTest, EnablingJoinsTheWorldOnceAndColoursCombine)
{
    Light* light = Light_Create(root, kLightPoint);
    RpWorld* world = Camera_GetWorld();
    const RwInt32 before = RpWorldGetNumLights(world);
    Light_Enable(light, 1);
    // The second call must not add the light again, or the count below would be two higher instead
    // of one.
    Light_Enable(light, 1);
    EXPECT_EQ(RpWorldGetNumLights(world), before + 1);
    EXPECT_EQ(RpLightGetFlags(light->light), uint32_t(rpLIGHTLIGHTATOMICS));

    Light_SetColour(light, 255, 128, 0);
    Light_SetIntensity(light, 0.5f);
    // The kit colour is channel / 255 * intensity * factor: red is 1 * 0.5 * 2 = 1, and with the
    // factor back at 1 it falls to 0.5.
    Light_SetIntensityFactor(light, 2.0f);
    const RwRGBAReal* kit = RpLightGetColor(light->light);
    EXPECT_FLOAT_EQ(kit->red, 1.0f);
    EXPECT_FLOAT_EQ(kit->green, 128 / 255.0f);
    Light_SetIntensityFactor(light, 1.0f);
    EXPECT_FLOAT_EQ(RpLightGetColor(light->light)->red, 0.5f);
    Light_SetColour(light, 255, 128, 0); // the colour alone drops the intensity
    EXPECT_FLOAT_EQ(RpLightGetColor(light->light)->red, 1.0f);

    Light_SetRadius(light, 3.0f);
    Light* copy = Light_Clone(light, root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->on, 1u);
    EXPECT_FLOAT_EQ(Light_GetRadius(copy), 3.0f);
    // The stored intensity is still 0.5, although Light_SetColour has just left it out of the kit
    // colour.
    EXPECT_FLOAT_EQ(copy->intensity, 0.5f);
    // The copy of an enabled light joins the world by itself, with no call to Light_Enable.
    EXPECT_EQ(RpWorldGetNumLights(world), before + 2);
    Light_Destroy(copy);
    Light_Enable(light, 0);
    EXPECT_EQ(RpWorldGetNumLights(world), before);
    Light_Destroy(light);
}

// Lets a capturing lambda serve as a plain callback. The data must point to a live
// std::function<void()>; the address of a bare lambda would be read as the wrong type.
void RunDraw(Viewport*, Node*, void* data)
{
    (*static_cast<std::function<void()>*>(data))();
}

TEST_F(LightTest, LitGeometryIsLitFromTheNodeAsOfTheLastView)
{
    Node* cameraNode = Node_Create(root);
    Viewport* viewport = Camera_CreateViewportScaled(0, 0, 1, 1, 0.5f, 100.0f);
    viewport->clearColour = RwRGBA{0, 0, 0, 255};

    // A white square at depth 10 facing the camera, in the world.
    RpMaterial* white = RpMaterialCreate();
    RpGeometry* g = RpGeometryCreate(4, 2, rpGEOMETRYNORMALS | rpGEOMETRYLIGHT);
    RwV3d* v = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(g, 0));
    RwV3d* n = RpMorphTargetGetVertexNormals(RpGeometryGetMorphTarget(g, 0));
    const RwV3d corners[4] = {{-20, 20, 10}, {20, 20, 10}, {20, -20, 10}, {-20, -20, 10}};
    for (int i = 0; i < 4; ++i)
    {
        v[i] = corners[i];
        // The normals point back along z, towards the camera at the origin and the lamp behind it.
        n[i] = RwV3d{0, 0, -1};
    }
    RpTriangle* t = RpGeometryGetTriangles(g);
    RpGeometryTriangleSetVertexIndices(g, &t[0], 0, 1, 2);
    RpGeometryTriangleSetVertexIndices(g, &t[1], 0, 2, 3);
    RpGeometryTriangleSetMaterial(g, &t[0], white);
    RpGeometryTriangleSetMaterial(g, &t[1], white);
    ASSERT_TRUE(RpGeometryUnlock(g));
    // The triangles hold their own references to the material, so this gives up just the local
    // one. The geometry is handed to the atomic in the same way.
    RpMaterialDestroy(white);
    RpAtomic* atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, g, 0);
    RpGeometryDestroy(g);
    RpWorldAddAtomic(Camera_GetWorld(), atomic);

    Light* lamp = Light_Create(root, kLightPoint);
    Light_Enable(lamp, 1);
    Light_SetRadius(lamp, 100.0f);
    {
        const Vector3d at{0, 0, -30};
        Node_SetPosition(lamp->node, &at);
    }

    std::function<void()> draw = [atomic] {
        // With culling off, the winding of the two triangles does not matter.
        RwRenderStateSet(rwRENDERSTATECULLMODE, test::StateValue(rwCULLMODECULLNONE));
        RpAtomicRender(atomic);
    };
    auto frame = [&] {
        Camera_SetPreRenderCallback(viewport, RunDraw, &draw);
        Camera_MainUpdate(1);
        Camera_Clear(viewport, 1, 1);
        Camera_RenderSceneNested(viewport, root, cameraNode);
        Camera_MainUpdate(0);
        // The centre lies on the diagonal that the two triangles share. The four corners are
        // equally lit, so interpolating between them gives the same value there.
        return Pixel(kWidth / 2, kHeight / 2);
    };
    // Lit per corner: each corner is sqrt(20² + 20² + 40²) from the lamp of radius 100,
    // 40 of it along the normal.
    const float d = std::sqrt(2400.0f);
    // In numbers, d is about 48.99, so the falloff is 0.510 and the cosine 0.816; 255 * 0.510 *
    // 0.816 is about 106.
    const int lit = int(255 * (1 - d / 100) * (40 / d) + 0.5f);
    EXPECT_TRUE(test::Near(frame(), lit, lit, lit));
    {
        // From z = -200 the corners are about 212 away, well past the radius of 100, so the next
        // frame is black.
        const Vector3d away{0, 0, -200};
        Node_SetPosition(lamp->node, &away);
    }
    RwRGBA before = Pixel(kWidth / 2, kHeight / 2);
    EXPECT_TRUE(test::Near(before, lit, lit, lit)); // the kit light moves only with the next view
    EXPECT_TRUE(test::Near(frame(), 0, 0, 0));
    Light_Enable(lamp, 0);
    {
        // Back within range, so that a black pixel can come only from the lamp being off.
        const Vector3d at{0, 0, -30};
        Node_SetPosition(lamp->node, &at);
    }
    EXPECT_TRUE(test::Near(frame(), 0, 0, 0)); // off: out of the world

    Light_Destroy(lamp);
    RpAtomicDestroy(atomic);
    Camera_Destroy(&viewport);
}
} // namespace
