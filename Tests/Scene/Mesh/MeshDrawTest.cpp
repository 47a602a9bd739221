#include "Scene/Mesh/Mesh.h"

#include "../LiquidSurfaceFixture.h"
#include "Engine/Pool.h"
#include "MeshFixture.h"
#include "Kits/Graphics/RpWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<RpAtomic*> g_drawn;

RpAtomic* Record(RpAtomic* atomic)
{
    g_drawn.push_back(atomic);
    return atomic;
}

class MeshDrawTest : public test::MeshFixture
{
protected:
    void SetUp() override
    {
        MeshFixture::SetUp();
        g_drawn.clear();
    }
    void TearDown() override
    {
        Mesh_SetReducedLod(0);
        Mesh_BeginPass(nullptr);
        Mesh_DestroyAll();
        SceneTest::TearDown();
    }
};

TEST_F(MeshDrawTest, LevelsAreChosenBySwitchValueAndReduction)
{
    Mesh* rock = Mesh_Load("Objects\\Samples\\Rock", 0);
    ASSERT_NE(rock, nullptr);
    Mesh* level1 = rock->nextLevel;
    ASSERT_NE(level1, nullptr);
    Mesh* level2 = level1->nextLevel;
    ASSERT_NE(level2, nullptr);
    Viewport view{};
    view.fov = 1.0f;
    Mesh_BeginPass(&view);
    struct Case
    {
        float depth;
        uint32_t reduced;
        Mesh* expected;
    };
    const Case cases[] = {
        {0.0f, 0, rock},       {3824.0f, 0, rock},         {3825.0f, 0, level1},
        {6119.0f, 0, level1},  {6120.0f, 0, level2},       {1e9f, 0, level2},
        {0.0f, 1, level1},     {2.0f * 6119.0f, 1, level1}, {2.0f * 6120.0f, 1, level2},
    };
    for (const Case& c : cases)
    {
        Mesh_SetReducedLod(c.reduced);
        EXPECT_EQ(Mesh_SelectLod(rock, c.depth, 1), c.expected) << c.depth << " reduced " << c.reduced;
    }
}

TEST_F(MeshDrawTest, AlphaSetsTranslucentAndInvisibleBits)
{
    Mesh* bush = Mesh_Load("Objects\\Samples\\T_Bush", 0);
    ASSERT_NE(bush, nullptr);
    const RpMaterial* material = RpGeometryGetMaterial(RpAtomicGetGeometry(bush->data->atomic), 0);
    struct Case
    {
        float alpha;
        uint8_t materialAlpha;
        bool translucent, invisible;
    };
    const Case cases[] = {{1.0f, 255, false, false},
                          {0.5f, 127, true, false},
                          {1.0f / 256.0f, 0, true, true},
                          {0.01f, 2, true, false}};
    for (const Case& c : cases)
    {
        Mesh_SetAlpha(bush, c.alpha);
        EXPECT_EQ(RpMaterialGetColor(material)->alpha, c.materialAlpha) << c.alpha;
        EXPECT_EQ((bush->state & kMeshTranslucent) != 0, c.translucent) << c.alpha;
        EXPECT_EQ((bush->state & kMeshInvisible) != 0, c.invisible) << c.alpha;
    }
    EXPECT_FLOAT_EQ(bush->alpha, 1.0f);
}

TEST_F(MeshDrawTest, BlendedQueueHoldsTwelveHundredEightyAndDrawsFarToNear)
{
    Mesh* glass = Mesh_Load("Objects\\Samples\\&AW_Glass", kMeshLoadNoShare);
    Mesh* bush = Mesh_Load("Objects\\Samples\\T_Bush", kMeshLoadNoShare);
    ASSERT_NE(glass, nullptr);
    ASSERT_NE(bush, nullptr);
    RpAtomicSetRenderCallBack(glass->data->atomic, Record);
    RpAtomicSetRenderCallBack(bush->data->atomic, Record);
    Node* node = Node_Create(nullptr);
    ASSERT_NE(node, nullptr);
    Mesh_BeginPass(nullptr);
    for (uint32_t i = 0; i < kMeshQueueSize; ++i)
        ASSERT_EQ(Mesh_QueueSorted((i % 2) ? glass : bush, node, (i % 2) ? 100.0f + float(i) : float(i)), 0);
    EXPECT_EQ(Mesh_QueueSorted(glass, node, 1e6f), 1);
    EXPECT_EQ(Mesh_GetQueueCount(), kMeshQueueSize);
    Mesh_DrawSortedQueue();
    ASSERT_EQ(g_drawn.size(), kMeshQueueSize);
    // Every glass entry is farther than every bush entry but the nearest few.
    EXPECT_EQ(g_drawn.front(), glass->data->atomic);
    EXPECT_EQ(g_drawn.back(), bush->data->atomic);
    Mesh_BeginPass(nullptr);
    EXPECT_EQ(Mesh_GetQueueCount(), 0u);
    Node_Destroy(&node);
}
} // namespace

namespace
{
// A mesh at the origin seen from (0, 1.5, -4) in one full viewport.
class MeshFrameTest : public MeshDrawTest
{
protected:
    std::vector<RwRGBA> Render(Mesh* under, Mesh* over)
    {
        Node* root = Node_Create(nullptr);
        Node* a = Node_Create(root);
        Node_SetMesh(a, under);
        if (over)
        {
            Node* b = Node_Create(root);
            const Vector3d front{0, 0, -1};
            Node_SetPosition(b, &front);
            Node_SetMesh(b, over);
        }
        std::vector<RwRGBA> frame = RenderFromEye(root);
        Node_SetMesh(a, nullptr);
        Node_Destroy(&root);
        return frame;
    }
    RwRGBA At(const std::vector<RwRGBA>& frame, int x, int y) { return frame[size_t(y) * width_ + x]; }
};

TEST_F(MeshFrameTest, TexturedBoxDrawsAndGlassBlendsOverIt)
{
    Mesh* box = Mesh_Load("Objects\\Samples\\TexturedBox", 0);
    Mesh* glass = Mesh_Load("Objects\\Samples\\&AW_Glass", 0);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(glass, nullptr);
    const std::vector<RwRGBA> plain = Render(box, nullptr);
    EXPECT_TRUE(test::Near(At(plain, 2, 2), 10, 20, 30));
    const RwRGBA centre = At(plain, kWidth / 2, kHeight / 2);
    EXPECT_FALSE(test::Near(centre, 10, 20, 30));

    // Additive glass in front brightens the box and leaves the clear colour outside it.
    const std::vector<RwRGBA> covered = Render(box, glass);
    const RwRGBA over = At(covered, kWidth / 2, kHeight / 2);
    EXPECT_GE(over.red + over.green + over.blue, centre.red + centre.green + centre.blue);
    EXPECT_TRUE(test::Near(At(covered, 2, 2), 10, 20, 30));
}

TEST_F(MeshFrameTest, LiquidWavesMoveThePondBetweenFrames)
{
    Mesh* pond = Mesh_Load("Objects\\Samples\\Pond", 0);
    ASSERT_NE(pond, nullptr);
    Liquid* liquid = Liquid_Create();
    liquid->depth = -1.0f;
    Liquid_AddWave(liquid, nullptr, 4.0f, 0.6f, 1.5f, 0);
    test::LiquidSurfaceOf of(pond, liquid, 0.0f);

    const auto changed = [&](const std::vector<RwRGBA>& a, const std::vector<RwRGBA>& b) {
        int count = 0;
        for (size_t i = 0; i < a.size(); ++i)
            count += !test::Near(a[i], b[i].red, b[i].green, b[i].blue);
        return count;
    };
    Liquid_UpdateSurface(pond, nullptr, 16.0f);
    const std::vector<RwRGBA> first = Render(pond, nullptr);
    EXPECT_GT(changed(first, std::vector<RwRGBA>(first.size(), RwRGBA{10, 20, 30, 255})), 0) << "the pond is seen";
    EXPECT_EQ(changed(first, Render(pond, nullptr)), 0) << "the clock stands still";
    for (int i = 0; i < 10; ++i)
        Liquid_AdvanceTime(0.04f);
    Liquid_UpdateSurface(pond, nullptr, 16.0f);
    EXPECT_GT(changed(first, Render(pond, nullptr)), 50) << "the waves have moved on";

    pond->data->liquidSurface = nullptr;
    Liquid_Destroy(&liquid);
}
} // namespace

namespace
{
// Boxes ahead of, behind and beside the eye, and beyond the far clip, through
// one viewport; the drawn atomics are recorded.
TEST_F(MeshDrawTest, FrustumAndFarClipDropMeshes)
{
    struct Case
    {
        Vector3d at;
        uint32_t culling;
        float aspect; // negative mirrors the view
        bool drawn;
    };
    const Case cases[] = {
        {{0, 0, 10}, 1, 0.75f, true},   {{0, 0, -10}, 1, 0.75f, false}, {{0, 0, -10}, 0, 0.75f, true},
        {{60, 0, 10}, 1, 0.75f, false}, {{60, 0, 10}, 1, -0.75f, true}, {{0, 0, 150}, 0, 0.75f, false},
    };
    Mesh* box = Mesh_Load("Objects\\Samples\\TexturedBox", 0);
    ASSERT_NE(box, nullptr);
    RpAtomicSetRenderCallBack(box->data->atomic, Record);
    Viewport* view = Camera_CreateViewportScaled(0, 0, 1, 1, 0.5f, 100.0f);
    for (const Case& c : cases)
    {
        Node* root = Node_Create(nullptr);
        Node* node = Node_Create(root);
        Node_SetPosition(node, &c.at);
        Node_SetMesh(node, box);
        Node* eye = Node_Create(nullptr);
        view->aspect = c.aspect;
        Mesh_SetFrustumCulling(c.culling);
        g_drawn.clear();
        Camera_MainUpdate(1);
        Camera_RenderSceneNested(view, root, eye);
        Camera_MainUpdate(0);
        EXPECT_EQ(g_drawn.size(), c.drawn ? 1u : 0u) << c.at.x << " " << c.at.z << " culling " << c.culling;
        Node_SetMesh(node, nullptr);
        Node_Destroy(&root);
        Node_Destroy(&eye);
    }
    Mesh_SetFrustumCulling(1);
}
} // namespace

namespace
{
int32_t State(RwRenderState state)
{
    int32_t value = -1;
    RwRenderStateGet(state, &value);
    return value;
}

TEST_F(MeshDrawTest, RenderFlagsSetBlendDepthAndFogStates)
{
    struct Case
    {
        uint32_t flags;
        int32_t blend, source, destination, depthTest, depthWrite, fog;
    };
    const Case cases[] = {
        {0, 0, 5, 6, 1, 1, 0},
        {kMeshAdditive | kMeshAlphaBlend, 1, 2, 2, 1, 1, 0},
        {kMeshSubtractive | kMeshFog, 1, 1, 4, 1, 1, 1},
        {kMeshAlphaBlend | kMeshNoDepthTest, 1, 5, 6, 0, 1, 0},
        {kMeshNoDepthWrite | kMeshFog, 0, 5, 6, 1, 0, 1},
    };
    Camera_MainUpdate(1);
    for (const Case& c : cases)
    {
        EXPECT_EQ(Mesh_ApplyRenderFlags(c.flags), 1);
        EXPECT_EQ(State(rwRENDERSTATEVERTEXALPHAENABLE), c.blend) << c.flags;
        EXPECT_EQ(State(rwRENDERSTATESRCBLEND), c.source) << c.flags;
        EXPECT_EQ(State(rwRENDERSTATEDESTBLEND), c.destination) << c.flags;
        EXPECT_EQ(State(rwRENDERSTATEZTESTENABLE), c.depthTest) << c.flags;
        EXPECT_EQ(State(rwRENDERSTATEZWRITEENABLE), c.depthWrite) << c.flags;
        EXPECT_EQ(State(rwRENDERSTATEFOGENABLE), c.fog) << c.flags;
    }
    Mesh_ApplyRenderFlags(0);
    Camera_MainUpdate(0);
}
} // namespace
