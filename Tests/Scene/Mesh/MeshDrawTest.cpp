/*
 * Draws sample and generated meshes through the engine and checks either which atomics were drawn
 * or what colours reached the frame. Record, installed as an atomic's render callback, appends to
 * g_drawn in draw order; the frame tests render a small node tree and compare pixels with the
 * clear colour 10, 20, 30. The fixtures build on each other: recorded draws, then rendered frames,
 * then a loaded liquid configuration. The sorted queue, reduced level, frustum culling and current
 * liquid outlive a single call, so tests that change them depend on them being put back. Direct
 * camera draws sit between Camera_MainUpdate(1) and Camera_MainUpdate(0).
 */
#include "Scene/Mesh/Mesh.h"

#include "Engine/Base/Pool.h"
#include "Kits/Graphics/World/RpWorld.h"
#include "../Lwo/LwoBytes.h"
#include "MeshFixture.h"
#include "MeshStreamFiles.h"
#include "Scene/Liquid/Liquid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Filled by Record in draw order. It is global because the render callback receives nothing but
// the atomic; a test that draws several times must clear it before each pass or the counts add up.
std::vector<RpAtomic*> g_drawn;

// Takes the place of the real draw: the atomic is noted and returned, and nothing is rendered, so
// tests using it can check order and count but not pixels.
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
    // Puts the level reduction back to 0 and empties the sorted queue before the meshes are
    // destroyed, so no queued entry is left naming a destroyed mesh. Frustum culling is not reset
    // here; tests that turn it off turn it on again themselves.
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
    // With a field of view of 1 the switch depths in the table apply directly.
    Viewport view{};
    view.fov = 1.0f;
    Mesh_BeginPass(&view);
    struct Case
    {
        float depth;
        uint32_t reduced;
        Mesh* expected;
    };
    // Unreduced, level1 takes over between 3824 and 3825 and level2 between 6119 and 6120. With a
    // reduction of 1, depth 0 already gives level1 instead of the full mesh, and level2 waits for
    // twice the distance: 12238 still gives level1, 12240 gives level2.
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
    // Fetched once before the loop, so the alpha must be written into this same material in place;
    // a replaced material would leave the checks reading an old value.
    const RpMaterial* material = RpGeometryGetMaterial(RpAtomicGetGeometry(bush->data->atomic), 0);
    struct Case
    {
        float alpha;
        uint8_t materialAlpha;
        bool translucent, invisible;
    };
    // The expected byte is alpha times 255 with the fraction dropped: 0.5 gives 127.5 and so 127,
    // 0.01 gives 2.55 and so 2, and 1/256 gives 0.996 and so 0. Invisible follows the byte and not
    // the float, so 1/256 counts as invisible although it is above zero.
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
    // The last call passed 0.01, yet the mesh's own alpha field must still read 1: Mesh_SetAlpha
    // changes the material and the state bits, not this field.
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
    // Starts from an empty queue, so that exactly kMeshQueueSize entries fit before the first
    // refusal.
    Mesh_BeginPass(nullptr);
    // Bush entries get the even depths from 0 and glass entries 100 plus each odd number. For a
    // queue of 1280 that is bush from 0 to 1278 and glass from 101 to 1379, so the two overlap in
    // the middle and only the ends of the sorted order are certain to be one or the other.
    for (uint32_t i = 0; i < kMeshQueueSize; ++i)
        ASSERT_EQ(Mesh_QueueSorted((i % 2) ? glass : bush, node, (i % 2) ? 100.0f + float(i) : float(i)), 0);
    // A full queue answers 1 and drops the new entry: the count stays the same even though this
    // depth would have sorted first.
    EXPECT_EQ(Mesh_QueueSorted(glass, node, 1e6f), 1);
    EXPECT_EQ(Mesh_GetQueueCount(), kMeshQueueSize);
    Mesh_DrawSortedQueue();
    // The size must be asserted first, because front() and back() on an empty vector are
    // undefined.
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
    // Builds a throwaway tree with one mesh at the origin and an optional second one at z = -1,
    // which is nearer to the eye at z = -4. A null second mesh means a single node. The frame is
    // returned by value, so it stays valid after the tree is destroyed and two renders can be
    // compared.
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
    // Pixels are stored row by row, so the index is y times the width plus x. No bounds are
    // checked; callers pass coordinates inside the frame.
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
    // The centre lies on the box and the pixel at 2, 2 outside it. The plain render must show this
    // difference first, or the comparison with the glass would prove nothing.
    const RwRGBA centre = At(plain, kWidth / 2, kHeight / 2);
    EXPECT_FALSE(test::Near(centre, 10, 20, 30));

    // Additive glass in front brightens the box and leaves the clear colour outside it.
    const std::vector<RwRGBA> covered = Render(box, glass);
    const RwRGBA over = At(covered, kWidth / 2, kHeight / 2);
    // The channels are summed and equality is allowed, because a channel already at 255 cannot get
    // brighter.
    EXPECT_GE(over.red + over.green + over.blue, centre.red + centre.green + centre.blue);
    EXPECT_TRUE(test::Near(At(covered, 2, 2), 10, 20, 30));
}

TEST_F(MeshFrameTest, ABuildSendsItsVerticesOnceAndAFadeSendsOnlyTheColour)
{
    // The upload counter keeps running across tests, so only differences from a value read
    // beforehand mean anything.
    const unsigned long loaded = RpAtomicGetDrawCounts()->vertexUploads;
    Mesh* bush = Mesh_Load("Objects\\Samples\\T_Bush", kMeshLoadNoShare);
    ASSERT_NE(bush, nullptr);
    EXPECT_EQ(RpAtomicGetDrawCounts()->vertexUploads, loaded + 1);
    // Fading out frame by frame: each frame is nearer the clear colour, and
    // the vertices are never sent again.
    Node* root = Node_Create(nullptr);
    Node* node = Node_Create(root);
    Node_SetMesh(node, bush);
    // Read again after the mesh is attached to the node, so the final check covers just the five
    // faded frames.
    const unsigned long drawn = RpAtomicGetDrawCounts()->vertexUploads;
    // Negative marks that there is no earlier frame, since a real distance is never below zero;
    // the first frame only sets the value for the next comparison.
    long previous = -1;
    for (const float alpha : {1.0f, 0.8f, 0.5f, 0.25f, 0.05f})
    {
        // The fade is set on the node, not the mesh, and must reach the drawn colour without the
        // vertex data being sent again.
        Node_SetAlpha(node, alpha);
        long away = 0; // from the clear colour, over the frame
        for (const RwRGBA& p : RenderFromEye(root))
            away += std::abs(p.red - 10) + std::abs(p.green - 20) + std::abs(p.blue - 30);
        if (previous >= 0)
        {
            EXPECT_LT(away, previous) << alpha;
        }
        previous = away;
    }
    EXPECT_EQ(RpAtomicGetDrawCounts()->vertexUploads, drawn);
    Node_SetMesh(node, nullptr);
    Node_Destroy(&root);
    Mesh_Destroy(&bush);
}

// A square of side 2 at the origin facing either way, as LWOB or LWO2 triangles.
std::string Square(bool lwob, const test::Be& surfaceChunks)
{
    const test::Be points = test::Points({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0});
    // The last two triangles repeat the first two with the corners reversed, so the square is
    // visible whichever winding is culled.
    const std::initializer_list<std::initializer_list<uint32_t>> triangles = {{0, 1, 2}, {0, 2, 3}, {2, 1, 0}, {3, 2, 0}};
    test::Be c;
    if (lwob)
    {
        test::Be pols;
        for (auto corners : triangles)
        {
            pols.U16(3);
            for (uint32_t i : corners)
                pols.U16(i);
            // LWOB polygons number their surfaces from 1, so 1 means "Plain", the first name in
            // SRFS. The LWO2 branch points at the same name with tag 0, as its tags count from 0.
            pols.U16(1);
        }
        c.Chunk("PNTS", points).Chunk("SRFS", test::Tags({"Plain"})).Chunk("POLS", pols);
    }
    else
        c.Chunk("TAGS", test::Tags({"Plain"}))
            .Chunk("LAYR", test::Layer(0))
            .Chunk("PNTS", points)
            .Chunk("POLS", test::Faces(triangles))
            .Chunk("PTAG", test::SurfaceTags({{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    // The surface chunks go in last and unchanged; an empty buffer adds nothing and gives an
    // object whose surface is named but never described.
    return test::Form(lwob ? "LWOB" : "LWO2", c.Raw(surfaceChunks.Str()));
}

// Older objects (whose colour's fourth byte is padding) and surfaces that no
// "SURF" chunk describes draw opaque, over what is behind them.
TEST_F(MeshFrameTest, SurfacesWithoutATransparencyDrawOpaque)
{
    test::Be lwobWhite;
    // The fourth colour byte is 0 on purpose: read as an alpha it would make the square vanish,
    // and the centre would show the clear colour instead of white.
    lwobWhite.Chunk("SURF", test::Be().Text("Plain").Sub("COLR", test::Be().U8(255).U8(255).U8(255).U8(0)));
    const struct
    {
        const char* name;
        std::string bytes;
        int red, green, blue;
    } cases[] = {
        {"OldWhite", Square(true, lwobWhite), 255, 255, 255},
        {"Untold", Square(false, test::Be()), 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        test::WriteFile(std::string("DATA/Objects/") + c.name + ".lwo", c.bytes);
        Mesh* mesh = Mesh_Load((std::string("Objects\\") + c.name).c_str(), 0);
        ASSERT_NE(mesh, nullptr) << c.name;
        const std::vector<RwRGBA> frame = Render(mesh, nullptr);
        EXPECT_TRUE(test::Near(At(frame, kWidth / 2, kHeight / 2), c.red, c.green, c.blue)) << c.name;
        EXPECT_TRUE(test::Near(At(frame, 2, 2), 10, 20, 30)) << c.name;
    }
}

TEST_F(MeshFrameTest, AStreamMeshDrawsWithItsVertexColours)
{
    kittest::GeometryDesc d;
    d.format = 0x08; // prelit only
    d.positions = {-3, -3, 0, 3, -3, 0, 0, 3, 0};
    // The value has the same bytes read from either end, so it is opaque red whether red or alpha
    // comes first.
    d.preLit = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
    // Four numbers per triangle: three corners, then a 0. The second triangle swaps two corners to
    // face the other way.
    d.triangles = {0, 1, 2, 0, 0, 2, 1, 0}; // both windings
    d.normals = false;
    // The material is white, so the red expected at the centre can only come from the vertex
    // colours.
    d.materials = {kittest::MaterialChunk(255, 255, 255, 255)};
    test::Write(test::CacheFile("Objects\\Samples\\Streamed", "dff"),
                kittest::AtomicChunk(kittest::GeometryChunk(d)).Str());
    Mesh* mesh = Mesh_Load("Objects\\Samples\\Streamed", 0);
    ASSERT_NE(mesh, nullptr);
    const std::vector<RwRGBA> frame = Render(mesh, nullptr);
    EXPECT_TRUE(test::Near(At(frame, kWidth / 2, kHeight / 2), 255, 0, 0));
    EXPECT_TRUE(test::Near(At(frame, 2, 2), 10, 20, 30));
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
    // Behind the eye, a mesh is dropped with culling on and kept with it off. At depth 150, past
    // the far clip of 100, it is dropped even with culling off, so the far limit is a separate
    // test. The mesh at x = 60 is outside the view at aspect 0.75 and must be kept at -0.75.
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
        // The same atomic is drawn in several cases, so the list must be emptied for the size to
        // describe this case alone.
        g_drawn.clear();
        Camera_MainUpdate(1);
        Camera_RenderSceneNested(view, root, eye);
        Camera_MainUpdate(0);
        EXPECT_EQ(g_drawn.size(), c.drawn ? 1u : 0u) << c.at.x << " " << c.at.z << " culling " << c.culling;
        Node_SetMesh(node, nullptr);
        Node_Destroy(&root);
        Node_Destroy(&eye);
    }
    // The TearDown above does not reset this switch, so it is turned on again for later tests.
    Mesh_SetFrustumCulling(1);
}
} // namespace

namespace
{
int32_t State(RwRenderState state)
{
    // Starts at -1, which no case expects, so a query that writes nothing shows up as a failure.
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
    // The additive case also carries the alpha blend flag and must still give 2, 2 and not 5, 6,
    // so additive wins when both are set. The no-depth-write case shows that the flags act
    // independently: writing stops while testing stays on and blending stays off.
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
    // Flags of 0 bring back the states of the first case, so the last case's disabled depth writes
    // do not carry over into later drawing.
    Mesh_ApplyRenderFlags(0);
    Camera_MainUpdate(0);
}
} // namespace

namespace
{
// One pass of the tree from an eye at the origin looking along z.
void DrawPass(Viewport* view, Node* root)
{
    Node* eye = Node_Create(nullptr);
    Camera_MainUpdate(1);
    Camera_RenderSceneNested(view, root, eye);
    Camera_MainUpdate(0);
    Node_Destroy(&eye);
}

// A mesh whose sphere is centred on its origin with radius 6 is drawn while
// depth - 2 r^2 stays below far^2 = 49: at z = 11 the two are equal.
TEST_F(MeshDrawTest, FarSquareBoundaryDropsMeshesAtIt)
{
    Mesh* box = Mesh_Load("Objects\\Samples\\TexturedBox", 0);
    Mesh* bush = Mesh_Load("Objects\\Samples\\T_Bush", 0);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(bush, nullptr);
    const RwSphere sphere{{0, 0, 0}, 6.0f};
    // One opaque and one blended mesh, both forced to the same sphere, so both kinds of draw must
    // keep the same boundary whatever the real size of the model.
    for (Mesh* mesh : {box, bush})
    {
        RpMorphTargetSetBoundingSphere(RpGeometryGetMorphTarget(RpAtomicGetGeometry(mesh->data->atomic), 0), &sphere);
        RpAtomicSetRenderCallBack(mesh->data->atomic, Record);
    }
    const struct
    {
        float z;
        bool drawn;
    } cases[] = {{10.99f, true}, {11.0f, false}, {11.01f, false}};
    Viewport* view = Camera_CreateViewportScaled(0, 0, 1, 1, 0.5f, 7.0f);
    // With culling off, the far distance alone decides whether a mesh is drawn.
    Mesh_SetFrustumCulling(0);
    for (Mesh* mesh : {box, bush})
        for (const auto& c : cases)
        {
            Node* root = Node_Create(nullptr);
            Node* node = Node_Create(root);
            const Vector3d at{0, 0, c.z};
            Node_SetPosition(node, &at);
            Node_SetMesh(node, mesh);
            g_drawn.clear();
            DrawPass(view, root);
            EXPECT_EQ(g_drawn.size(), c.drawn ? 1u : 0u) << (mesh == box ? "opaque" : "blended") << " at " << c.z;
            Node_SetMesh(node, nullptr);
            Node_Destroy(&root);
        }
    Mesh_SetFrustumCulling(1);
}

// Settings and queues of one engine run do not reach the next: the level of
// detail is full again, a mesh behind the eye is culled, the queues are empty.
TEST_F(MeshDrawTest, RestartingTheEngineRestoresThePassSettings)
{
    Mesh* glass = Mesh_Load("Objects\\Samples\\&AW_Glass", 0);
    ASSERT_NE(glass, nullptr);
    Node* eye = Node_Create(nullptr);
    // Changes the queue, camera node, level and culling away from what the checks after the
    // restart expect. A check would otherwise pass without anything having been restored.
    Mesh_BeginPass(nullptr);
    ASSERT_EQ(Mesh_QueueSorted(glass, eye, 1.0f), 0);
    Mesh_SetCameraNode(eye);
    Mesh_SetReducedLod(1);
    Mesh_SetFrustumCulling(0);
    Node_Destroy(&eye);
    Engine_Shutdown();
    Engine_InitModules();

    EXPECT_EQ(Mesh_GetQueueCount(), 0u);
    EXPECT_EQ(Mesh_GetOpaqueCount(), 0u);
    Mesh* rock = Mesh_Load("Objects\\Samples\\Rock", 0);
    ASSERT_NE(rock, nullptr);
    // At depth 0 a reduction of 1 would select the next level, so getting the full mesh back shows
    // that the reduction is 0 again.
    EXPECT_EQ(Mesh_SelectLod(rock, 0.0f, 1), rock);
    Mesh* box = Mesh_Load("Objects\\Samples\\TexturedBox", 0);
    ASSERT_NE(box, nullptr);
    RpAtomicSetRenderCallBack(box->data->atomic, Record);
    Node* root = Node_Create(nullptr);
    Node* node = Node_Create(root);
    const Vector3d behind{0, 0, -10};
    Node_SetPosition(node, &behind);
    Node_SetMesh(node, box);
    Viewport* view = Camera_CreateViewportScaled(0, 0, 1, 1, 0.5f, 100.0f);
    g_drawn.clear();
    DrawPass(view, root);
    // A mesh behind the eye is dropped only while culling is on, so an empty list shows that the
    // switch is back at 1.
    EXPECT_TRUE(g_drawn.empty());
    Node_SetMesh(node, nullptr);
    Node_Destroy(&root);
}

// Interleaved meshes of two programs and two textures draw in three runs.
TEST_F(MeshDrawTest, OpaqueDrawsAreGroupedByProgramAndTexture)
{
    Mesh* box = Mesh_Load("Objects\\Samples\\TexturedBox", 0);
    Mesh* floor = Mesh_Load("Objects\\Samples\\Floor", 0);
    Mesh* painted = Mesh_Load("Objects\\Samples\\Painted", 0);
    ASSERT_TRUE(box && floor && painted);
    Node* root = Node_Create(nullptr);
    std::vector<Node*> nodes;
    for (int i = 0; i < 9; ++i)
    {
        // Cycles box, painted, floor at depths 10 to 18, so drawing in tree order or by depth
        // would give nine runs. Painted sits between the two meshes that should end up side by
        // side.
        Mesh* mesh = i % 3 == 0 ? box : i % 3 == 1 ? painted : floor;
        RpAtomicSetRenderCallBack(mesh->data->atomic, Record);
        Node* node = Node_Create(root);
        const Vector3d at{float(i % 3) - 1.0f, 0, 10.0f + float(i)};
        Node_SetPosition(node, &at);
        Node_SetMesh(node, mesh);
        nodes.push_back(node);
    }
    Viewport* view = Camera_CreateViewportScaled(0, 0, 1, 1, 0.5f, 100.0f);
    DrawPass(view, root);
    ASSERT_EQ(g_drawn.size(), 9u);
    int runs = 1;
    // A run ends wherever the atomic differs from the one before. With three different atomics,
    // three runs is the least possible and means each mesh was drawn in one block.
    for (size_t i = 1; i < g_drawn.size(); ++i)
        runs += g_drawn[i] != g_drawn[i - 1];
    EXPECT_EQ(runs, 3);
    // The two textured meshes share a program: their runs are next to each other.
    EXPECT_TRUE(g_drawn.front() == painted->data->atomic || g_drawn.back() == painted->data->atomic);
    EXPECT_EQ(Mesh_GetOpaqueCount(), 0u);
    for (Node* node : nodes)
        Node_SetMesh(node, nullptr);
    Node_Destroy(&root);
}
} // namespace

namespace
{
class MeshLiquidTest : public MeshFrameTest
{
protected:
    // The engine must be up before the configuration is loaded, and the liquid can be looked up
    // only after that. A failed assertion here skips the test body but TearDown still runs, which
    // is why TearDown does not use the liquid member.
    void SetUp() override
    {
        MeshFrameTest::SetUp();
        CopySampleConfig("Configs\\Liquid.cfg");
        ASSERT_EQ(Liquid_Load("Configs\\Liquid.cfg"), 2u); // the pond and Circuit01's ford
        liquid = Liquid_Find("Objects\\Samples\\&L_Pond.lwo", 0);
        ASSERT_NE(liquid, nullptr);
    }
    void TearDown() override
    {
        // A test may have made the pond's liquid current, so it is cleared before the base
        // TearDown takes the scene apart.
        Liquid_SetCurrent(nullptr);
        MeshFrameTest::TearDown();
    }
    Liquid* liquid = nullptr; // the sample pond's, from its configuration
};

TEST_F(MeshLiquidTest, LiquidWavesMoveThePondBetweenFrames)
{
    Mesh* pond = Mesh_Load("Objects\\Samples\\&L_Pond", 0);
    ASSERT_NE(pond, nullptr);
    // Counts the pixels that differ beyond the tolerance of Near. Both frames must have the same
    // size, as the second is indexed by the length of the first.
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
    // Ten steps of 0.04 move the liquid clock on by 0.4; rendering alone must not move it, as the
    // check before this shows.
    for (int i = 0; i < 10; ++i)
        Liquid_AdvanceTime(0.04f);
    Liquid_UpdateSurface(pond, nullptr, 16.0f);
    EXPECT_GT(changed(first, Render(pond, nullptr)), 50) << "the waves have moved on";
}

TEST_F(MeshLiquidTest, ALoadedLiquidMeshFindsItsLiquidAndMovesAsItDraws)
{
    Mesh* pond = Mesh_Load("Objects\\Samples\\&L_Pond.lwo", 0);
    ASSERT_NE(pond, nullptr);
    EXPECT_EQ(pond->renderFlags & kMeshLiquid, kMeshLiquid);
    EXPECT_EQ(pond->data->liquid, liquid);
    const LiquidSurface* surface = pond->data->liquidSurface;
    ASSERT_NE(surface, nullptr);
    RpGeometry* geometry = RpAtomicGetGeometry(pond->data->atomic);
    EXPECT_EQ(surface->liquid, liquid);
    EXPECT_EQ(surface->geometry, geometry);
    EXPECT_EQ(surface->triangleCount, uint32_t(RpGeometryGetNumTriangles(geometry)));
    const RwInt32 vertexCount = RpGeometryGetNumVertices(geometry);
    // Before the first draw the vertices still stand at their base heights.
    for (RwInt32 v = 0; v < vertexCount; ++v)
        ASSERT_EQ(surface->baseHeights[v], surface->vertices[v].y) << v;
    // Copied before drawing, so the later checks use the heights as loaded and not whatever the
    // surface holds by then.
    const std::vector<float> bases(surface->baseHeights, surface->baseHeights + vertexCount);

    // Drawing moves the vertices onto the waves; they stand while the clock does.
    const std::vector<RwRGBA> first = Render(pond, nullptr);
    // Liquid_Sample takes no liquid and works on the current one, so the pond's has to be selected
    // first.
    Liquid_SetCurrent(liquid);
    // Every 37th vertex is checked. Render puts the pond's node at the origin, so mesh x and z
    // serve as world coordinates, and the expected height is the wave height plus the vertex's own
    // base height.
    for (RwInt32 v = 0; v < vertexCount; v += 37)
    {
        float height = 0.0f;
        Vector3d world{surface->vertices[v].x, 0, surface->vertices[v].z};
        Liquid_Sample(world.x, world.z, &height, nullptr);
        EXPECT_NEAR(surface->vertices[v].y, height + bases[size_t(v)], 1e-4f) << v;
    }
    const float before = surface->vertices[0].y;
    Render(pond, nullptr);
    EXPECT_EQ(surface->vertices[0].y, before);
    for (int i = 0; i < 10; ++i)
        Liquid_AdvanceTime(0.04f);
    const std::vector<RwRGBA> later = Render(pond, nullptr);
    EXPECT_NE(surface->vertices[0].y, before);
    int changed = 0;
    for (size_t i = 0; i < first.size(); ++i)
        changed += !test::Near(first[i], later[i].red, later[i].green, later[i].blue);
    EXPECT_GT(changed, 50) << "the waves have moved on";

    // A second user shares the surface; the last one frees it.
    Mesh* again = Mesh_Load("Objects\\Samples\\&L_Pond", 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->data->liquidSurface, surface);
    Mesh_Destroy(&pond);
    Mesh_Destroy(&again);
}

TEST_F(MeshLiquidTest, ALiquidMeshWithoutItsLiquidStandsStill)
{
    // The pond again, under a name no liquid is configured for.
    std::filesystem::copy_file("DATA/Objects/Samples/&L_Pond.lwo", "DATA/Objects/Samples/&L_Lake.lwo");
    Mesh* lake = Mesh_Load("Objects\\Samples\\&L_Lake", 0);
    ASSERT_NE(lake, nullptr);
    // The surface is still built when no liquid matches; only the link to the liquid is null, and
    // drawing must then leave the vertices alone.
    ASSERT_NE(lake->data->liquidSurface, nullptr);
    EXPECT_EQ(lake->data->liquid, nullptr);
    const float before = lake->data->liquidSurface->vertices[0].y;
    for (int i = 0; i < 10; ++i)
        Liquid_AdvanceTime(0.04f);
    Render(lake, nullptr);
    EXPECT_EQ(lake->data->liquidSurface->vertices[0].y, before);
}
} // namespace

namespace
{
// A box drawn close in, the viewports cleared, then the box farther back: it
// shows only where the depth of the first draw was cleared.
TEST_F(MeshFrameTest, ViewportClearsResetTheDepthOfTiledAndLooseViewports)
{
    Mesh* box = Mesh_Load("Objects\\Samples\\TexturedBox", 0);
    ASSERT_NE(box, nullptr);
    Viewport* all = Camera_CreateViewportScaled(0, 0, 1, 1, 0.5f, 100.0f);
    Viewport* quarters[4];
    const RwRGBA colours[4] = {{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}, {200, 200, 0, 255}};
    for (int i = 0; i < 4; ++i)
    {
        // i % 2 picks the column and i / 2 the row: quarter 1 starts at 0.5, 0 and quarter 2 at 0,
        // 0.5. Together the four cover the screen without overlapping.
        quarters[i] = Camera_CreateViewportScaled(0.5f * float(i % 2), 0.5f * float(i / 2), 0.5f, 0.5f, 0.5f, 100.0f);
        quarters[i]->clearColour = colours[i];
    }
    Node* root = Node_Create(nullptr);
    Node* node = Node_Create(root);
    Node_SetMesh(node, box);
    Node* eye = Node_Create(nullptr);
    const auto drawAt = [&](float z) {
        const Vector3d at{0, 0, z};
        Node_SetPosition(node, &at);
        Camera_RenderSceneNested(all, root, eye);
    };
    // These two overlap, since the first quarter lies inside the whole view, so this clear cannot
    // be treated as a set of separate tiles.
    Viewport* loose[2] = {all, quarters[0]};
    const struct
    {
        const char* what;
        Viewport* const* viewports;
        uint32_t count;
    } cases[] = {{"four quarters", quarters, 4}, {"a whole view and a quarter", loose, 2}};
    for (const auto& c : cases)
    {
        Camera_MainUpdate(1);
        Camera_ClearViewports(&all, 1, 1, 1);
        drawAt(2.0f);
        Camera_ClearViewports(c.viewports, c.count, 1, 1);
        // Read after the clear and before the far box is drawn. The centre must change between
        // this frame and the next, which happens only if the depth left by the box at 2 no longer
        // hides the one at 4.
        const std::vector<RwRGBA> cleared = Frame();
        drawAt(4.0f);
        Camera_MainUpdate(0);
        const std::vector<RwRGBA> frame = Frame();
        const RwRGBA under = At(cleared, kWidth / 2, kHeight / 2);
        EXPECT_FALSE(test::Near(At(frame, kWidth / 2, kHeight / 2), under.red, under.green, under.blue))
            << c.what << ": the far box is drawn";
        // Only the four quarters give each corner its own colour; in the other case three corners
        // belong to the whole view. Pixels one step in from the edges are used, which the box does
        // not reach.
        if (c.count == 4)
            for (int i = 0; i < 4; ++i)
            {
                const RwRGBA corner = At(frame, i % 2 ? kWidth - 2 : 1, i / 2 ? kHeight - 2 : 1);
                EXPECT_TRUE(test::Near(corner, colours[i].red, colours[i].green, colours[i].blue)) << i;
            }
    }
    Node_SetMesh(node, nullptr);
    Node_Destroy(&root);
    Node_Destroy(&eye);
}
} // namespace
