/*
 * These tests cover the quad batch in three stages: adding quads without a device, drawing them
 * through real views, and loading the textures they use. The first fixture checks slots, wrapping
 * and sort keys directly in the batch's arrays. The second renders white quads over black and
 * counts or samples the pixels that come out. Rendering leaves the queued quads in place, so a
 * test must reset the batch before it starts a new picture. The last fixture writes a small image
 * into a temporary folder and follows its reference count through shared loads and releases.
 */
#include "../SceneFixture.h"

#include "Engine/Base/Pool.h"
#include "Engine/Core/Process.h"
#include "Kits/Graphics/Image/RwTexture.h"
#include "Scene/Batch/QuadBatch.h"
#include "Support/Png.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace
{
using test::Near;
using test::SceneTest;

const uint8_t kOpaqueWhite[4] = {255, 255, 255, 255};
const float kUnit[2] = {1.0f, 1.0f};
// Far outside the picture of a camera at the origin looking along +z, so such quads fill slots
// without lighting a pixel.
const Vector3d kAside{-500.0f, 0.0f, 10.0f};

// The address is made up and must not be read. It serves only tests that compare keys and never
// render.
RwRaster* FakeRaster(uintptr_t address)
{
    return reinterpret_cast<RwRaster*>(address);
}

// The batch without a device: adds, wrapping and keys.
class QuadBatchAdds : public ::testing::Test
{
protected:
    void SetUp() override { QuadBatch_Init(); }
    void TearDown() override { QuadBatch_Shutdown(); }

    // Quads differ only in x, so the x found in a slot tells which add filled it.
    void AddAt(float x, BatchTexture* t = nullptr)
    {
        const Vector3d p{x, 0, 0};
        QuadBatch_AddBillboard(nullptr, t ? t : &texture, &p, kOpaqueWhite, 0.0f, kUnit);
    }

    BatchTexture texture{2, nullptr, FakeRaster(0x1000), 1, 1, 3};
};

TEST_F(QuadBatchAdds, TheThousandAndFirstQuadIsRefusedUnlessItWraps)
{
    QuadBatch* b = QuadBatch_Get();
    for (uint32_t i = 0; i < kQuadBatchSize; ++i)
        AddAt(static_cast<float>(i));
    EXPECT_EQ(b->count, kQuadBatchSize);
    // Without a wrap request a full batch drops the quad and leaves slot 0 as it was.
    AddAt(-1.0f);
    EXPECT_EQ(b->count, kQuadBatchSize);
    EXPECT_EQ(b->quads[0].position.x, 0.0f);

    // Wrapped adds overwrite the oldest slots in turn; each request serves one add.
    QuadBatch_SetWrap(1);
    AddAt(-1.0f);
    QuadBatch_SetWrap(1);
    AddAt(-2.0f);
    // No request precedes this add, so -3 is refused and slot 2 keeps its first value, 2.
    AddAt(-3.0f);
    EXPECT_EQ(b->quads[0].position.x, -1.0f);
    EXPECT_EQ(b->quads[1].position.x, -2.0f);
    EXPECT_EQ(b->quads[2].position.x, 2.0f);
    EXPECT_EQ(b->count, kQuadBatchSize);
    // The index names the next slot to overwrite, here the one after the two replaced.
    EXPECT_EQ(b->wrapIndex, 2u);
    // Each slot keeps its own four vertices when its quad is replaced: slot 1 has vertices 4 to 7,
    // so its indices stay within that range.
    EXPECT_EQ(b->quads[1].vertices, &b->vertices[4]);
    EXPECT_EQ(b->quads[1].indices[4], 7);

    // However many quads wrap between two resets, the index stays inside the batch.
    for (uint32_t i = 0; i < 2 * kQuadBatchSize + 5; ++i)
    {
        QuadBatch_SetWrap(1);
        AddAt(static_cast<float>(1000 + i));
        ASSERT_LT(b->wrapIndex, kQuadBatchSize);
    }
    // Starting at 2, another 2 * size + 5 wraps end at 2 + 5 = 7 after two full rounds. The last
    // one, i = 2 * size + 4, therefore sits in slot 6.
    EXPECT_EQ(b->wrapIndex, 7u);
    EXPECT_EQ(b->quads[6].position.x, 1000.0f + 2 * kQuadBatchSize + 4);

    QuadBatch_Reset();
    EXPECT_EQ(b->count, 0u);
    EXPECT_EQ(b->wrapIndex, 0u);
}

TEST_F(QuadBatchAdds, AWrapRequestOnABatchWithRoomIsDropped)
{
    QuadBatch* b = QuadBatch_Get();
    QuadBatch_SetWrap(1);
    // The quad is appended as usual. If the request stayed set, a later add to a full batch could
    // overwrite a quad without asking.
    AddAt(5.0f);
    EXPECT_EQ(b->count, 1u);
    EXPECT_EQ(b->flags & kQuadBatchWrap, 0u);
    EXPECT_EQ(b->wrapIndex, 0u);
    // A refused quad clears the request too.
    QuadBatch_SetWrap(1);
    const Vector3d p{0, 0, 0};
    QuadBatch_AddBillboard(nullptr, nullptr, &p, kOpaqueWhite, 0.0f, kUnit);
    EXPECT_EQ(b->flags & kQuadBatchWrap, 0u);
    EXPECT_EQ(b->count, 1u);
}

TEST_F(QuadBatchAdds, KeysTellApartTexturesCamerasAndModesByTheWholePointer)
{
    QuadBatch* b = QuadBatch_Get();
    // The two raster addresses share their low 32 bits and differ only above them, so a key made
    // from a shortened pointer would mix them up.
    BatchTexture low{2, nullptr, FakeRaster(0x100000010ull), 1, 1, 3};
    BatchTexture high{2, nullptr, FakeRaster(0x200000010ull), 1, 1, 3};
    BatchTexture additive{0, nullptr, FakeRaster(0x100000010ull), 1, 1, 3};
    BatchTexture same{2, nullptr, FakeRaster(0x100000010ull), 1, 1, 3};
    AddAt(0, &low);
    AddAt(0, &high);
    AddAt(0, &additive);
    AddAt(0, &same);
    const Vector3d p{0, 0, 0};
    // The camera pointers are also made up, and again differ only in the high half.
    QuadBatch_AddBillboard(reinterpret_cast<Node*>(0x300000040ull), &low, &p, kOpaqueWhite, 0.0f, kUnit);
    QuadBatch_AddBillboard(reinterpret_cast<Node*>(0x400000040ull), &low, &p, kOpaqueWhite, 0.0f, kUnit);
    // With 32-bit pointers both raster addresses shrink to the same value, so there is no
    // difference to find.
    if (sizeof(void*) == 8)
    {
        EXPECT_NE(b->quads[0].key, b->quads[1].key);
    }
    EXPECT_NE(b->quads[0].key, b->quads[2].key);
    // Two separate texture records with the same raster and blend mode give one key; the record's
    // own address plays no part.
    EXPECT_EQ(b->quads[0].key, b->quads[3].key);
    EXPECT_NE(b->quads[4].key, b->quads[5].key);
    // A quad bound to a camera is kept apart from an unbound one of the same texture.
    EXPECT_NE(b->quads[0].key, b->quads[4].key);
}

TEST_F(QuadBatchAdds, CornersColoursAndCoordinates)
{
    QuadBatch* b = QuadBatch_Get();
    const Vector3d p{1, 2, 3};
    const uint8_t colour[4] = {10, 20, 30, 40};
    const float size[2] = {4.0f, 2.0f};
    QuadBatch_AddBillboard(nullptr, &texture, &p, colour, 90.0f, size);
    const BatchQuad& q = b->quads[0];
    EXPECT_EQ(q.kind, kQuadBillboard);
    // The packed colour has alpha on top, then red, green and blue: 40, 10, 20, 30 are 28, 0A, 14,
    // 1E in hexadecimal.
    EXPECT_EQ(q.colour, 0x280A141Eu);
    EXPECT_EQ(q.vertices[3].colour, 0x280A141Eu);
    // Turned a quarter about the view axis, the width runs up the view.
    EXPECT_NEAR(q.corners[0].x, 1.0f, 1e-5f);
    // Billboard corners are offsets from the centre, as corners 0 and 3 are opposite about zero
    // and not about (1, 2). The half sizes 2 and 1 have changed places through the quarter turn.
    EXPECT_NEAR(q.corners[0].y, 2.0f, 1e-5f);
    EXPECT_NEAR(q.corners[3].x, -1.0f, 1e-5f);
    EXPECT_NEAR(q.corners[3].y, -2.0f, 1e-5f);
    // Texture coordinates stop a hundredth short of the edges, at 0.01 and 0.99.
    EXPECT_FLOAT_EQ(q.vertices[0].u, 0.01f);
    EXPECT_FLOAT_EQ(q.vertices[3].v, 0.99f);

    // An oriented quad lies in the plane of right and at, facing up.
    const Vector3d up{0, 1, 0}, at{0, 0, 1};
    const float rgba[4] = {1.0f, 0.5f, 0.0f, 0.999f};
    QuadBatch_AddOriented(nullptr, &texture, &p, &up, &at, rgba, size);
    const BatchQuad& o = b->quads[1];
    EXPECT_EQ(o.kind, kQuadOriented);
    // Floats are cut to bytes: 0.999 * 255 = 254.7 gives FE and 0.5 gives 7F.
    EXPECT_EQ(o.colour, 0xFEFF7F00u);
    for (const Vector3d& c : o.corners)
        EXPECT_FLOAT_EQ(c.y, 2.0f);
    // Oriented corners are full positions, not offsets: the height of 2 along z around the
    // centre's 3 gives 4 and 2.
    EXPECT_FLOAT_EQ(o.corners[0].z, 4.0f);
    EXPECT_FLOAT_EQ(o.corners[3].z, 2.0f);
    EXPECT_FLOAT_EQ(std::abs(o.corners[1].x - o.corners[0].x), 4.0f);
}

// Drawn frames: a white texture, a camera at the origin looking along +z.
class QuadBatchDraw : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        root = Node_Create(nullptr);
        cameraNode = Node_Create(root);
        otherCamera = Node_Create(root);
        // The far plane at 1000 lies well beyond the batch's own limit of 300, so clipping cannot
        // pass for that limit.
        viewport = Camera_CreateViewportScaled(0, 0, 1, 1, 0.1f, 1000.0f);
        ASSERT_NE(viewport, nullptr);
        // Black behind white quads lets the pixel counts look at red alone.
        viewport->clearColour = RwRGBA{0, 0, 0, 255};
        raster = RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
        RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
        // Four by four texels of four bytes make 64 bytes, all white and opaque.
        std::fill(pixels, pixels + 64, 255);
        RwRasterUnlock(raster);
        texture = BatchTexture{2, nullptr, raster, 4, 4, 3};
    }

    void TearDown() override
    {
        // The raster is released while the base fixture's scene is still up.
        RwRasterDestroy(raster);
        SceneTest::TearDown();
    }

    // Clearing and drawing must both lie between the opening and closing main update. The batch is
    // not reset here, so its quads appear again in the next call.
    void Render()
    {
        Camera_MainUpdate(1);
        Camera_Clear(viewport, 1, 1);
        Camera_RenderSceneNested(viewport, root, cameraNode);
        Camera_MainUpdate(0);
    }

    int CountLit(int atLeast = 200)
    {
        int lit = 0;
        for (const RwRGBA& p : Frame())
            lit += p.red >= atLeast ? 1 : 0;
        return lit;
    }

    void Halves(int* left, int* right)
    {
        *left = *right = 0;
        const std::vector<RwRGBA> frame = Frame();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (frame[static_cast<size_t>(y) * kWidth + x].red > 200)
                    ++(x < kWidth / 2 ? *left : *right);
    }

    // With a null filter the quad shows in the view of whichever camera draws.
    void Billboard(const Vector3d& p, float size, Node* filter = nullptr)
    {
        const float s[2] = {size, size};
        QuadBatch_AddBillboard(filter, &texture, &p, kOpaqueWhite, 0.0f, s);
    }

    Node* root = nullptr;
    Node* cameraNode = nullptr;
    Node* otherCamera = nullptr;
    Viewport* viewport = nullptr;
    RwRaster* raster = nullptr;
    BatchTexture texture{};
};

TEST_F(QuadBatchDraw, BillboardsFaceTheCameraWhereverItTurns)
{
    // A turned camera sees a billboard in front of it as an upright square.
    Node_SetRotation(cameraNode, &g_upAxis, 0.9f);
    Matrix world;
    Node_GetWorldMatrix(cameraNode, &world);
    // The camera stands at the origin, so its at row times 20 is a point straight ahead of it.
    const Vector3d ahead{world.at.x * 20, world.at.y * 20, world.at.z * 20};
    Billboard(ahead, 4.0f);
    Render();
    const std::vector<RwRGBA> frame = Frame();
    // The bounds start inside out, so the first lit pixel sets all four. The assertion below ends
    // the test before they are used if nothing was lit.
    int minX = kWidth, maxX = -1, minY = kHeight, maxY = -1, lit = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (frame[static_cast<size_t>(y) * kWidth + x].red > 200)
            {
                ++lit;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GT(lit, 50);
    // A filled rectangle centred in the view, as wide as it is high.
    EXPECT_EQ(lit, (maxX - minX + 1) * (maxY - minY + 1));
    EXPECT_NEAR((minX + maxX) / 2.0, kWidth / 2.0, 1.0);
    EXPECT_NEAR((minY + maxY) / 2.0, kHeight / 2.0, 1.0);
    EXPECT_NEAR(maxX - minX, maxY - minY, 1);

    // Behind the camera nothing is drawn.
    QuadBatch_Reset();
    const Vector3d behind{-ahead.x, -ahead.y, -ahead.z};
    Billboard(behind, 4.0f);
    Render();
    EXPECT_EQ(CountLit(), 0);
}

TEST_F(QuadBatchDraw, QuadsWrappedInBetweenTwoViewsAreDrawnOnce)
{
    // A full batch of quads far off to the side, then one view, then two wrapped quads in front.
    BatchTexture other{0, nullptr, raster, 4, 4, 3};
    // Textures alternate, so the first view has to sort two keys that are mixed through all the
    // slots.
    for (uint32_t i = 0; i < kQuadBatchSize; ++i)
        QuadBatch_AddBillboard(nullptr, i % 2 ? &texture : &other, &kAside, kOpaqueWhite, 0.0f, kUnit);
    Render();
    for (int i = 0; i < 2; ++i)
    {
        // Slot 0 held a quad of the other texture, so this add changes its key after the first
        // view has sorted the batch. An order kept from that view would no longer fit.
        QuadBatch_SetWrap(1);
        Billboard(Vector3d{0, 0, 10}, 2.0f);
    }
    Render();
    const QuadBatch* b = QuadBatch_Get();
    std::vector<int> seen(kQuadBatchSize, 0);
    for (uint32_t i = 0; i < b->count; ++i)
        ++seen[b->order[i]];
    // Each slot must appear once in the draw order; a slot listed twice would draw twice and push
    // another out.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(kQuadBatchSize));
    EXPECT_GT(CountLit(), 50);
}

TEST_F(QuadBatchDraw, QuadsFartherThanThreeHundredUnitsAreSkipped)
{
    // A quad at exactly 300 is still drawn. The size of 60 keeps it large enough to count at that
    // distance.
    Billboard(Vector3d{0, 0, 300.0f}, 60.0f);
    Render();
    EXPECT_GT(CountLit(), 50);
    QuadBatch_Reset();
    Billboard(Vector3d{0, 0, 300.1f}, 60.0f);
    Render();
    EXPECT_EQ(CountLit(), 0);
}

TEST_F(QuadBatchDraw, QuadsOfAnotherCameraAreDrawnOnlyInItsViews)
{
    Billboard(Vector3d{0, 0, 10}, 2.0f, otherCamera);
    Render();
    EXPECT_EQ(CountLit(), 0);
    Billboard(Vector3d{0, 0, 10}, 2.0f, cameraNode);
    // The other camera's quad is still queued, yet only the second one lights pixels.
    Render();
    const int mine = CountLit();
    EXPECT_GT(mine, 50);
    QuadBatch_Reset();
    Billboard(Vector3d{0, 0, 10}, 2.0f);
    Render();
    EXPECT_EQ(CountLit(), mine);
    // A disabled batch draws nothing.
    QuadBatch_SetEnabled(0);
    // The quad of the last picture is still in the batch, so the empty result comes from the
    // switch alone.
    Render();
    EXPECT_EQ(CountLit(), 0);
    QuadBatch_SetEnabled(1);
}

TEST_F(QuadBatchDraw, ANearQuadFadesWithinThreeQuartersOfItsHeight)
{
    // 1.0 high and 0.375 away: half the alpha, so half white over black.
    Billboard(Vector3d{0, 0, 0.375f}, 1.0f);
    Render();
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), 127, 127, 127) ||
                Near(Pixel(kWidth / 2, kHeight / 2), 128, 128, 128));
    // At 0.75 away it is drawn as given.
    QuadBatch_Reset();
    Billboard(Vector3d{0, 0, 0.75f}, 1.0f);
    Render();
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), 255, 255, 255));
}

TEST_F(QuadBatchDraw, AQuadNearOneViewsCameraIsFadedInThatViewOnly)
{
    // Split screen: the left view's camera is 0.375 from the quad, the right one's 2 behind it.
    Viewport* left = Camera_CreateViewportScaled(0, 0, 0.5f, 1, 0.1f, 1000.0f);
    Viewport* right = Camera_CreateViewportScaled(0.5f, 0, 0.5f, 1, 0.1f, 1000.0f);
    ASSERT_TRUE(left && right);
    left->clearColour = right->clearColour = RwRGBA{0, 0, 0, 255};
    const Vector3d back{0, 0, -2};
    Node_SetPosition(otherCamera, &back);
    // One quad is queued once and serves all four views below, so a fade written back into it
    // would show in a later view.
    Billboard(Vector3d{0, 0, 0.375f}, 1.0f);
    // Both rectangles are cleared before either view is drawn, then the views run in the order
    // given.
    const auto render = [&](Viewport* first, Node* firstEye, Viewport* second, Node* secondEye) {
        Camera_MainUpdate(1);
        Viewport* both[2] = {left, right};
        Camera_ClearViewports(both, 2, 1, 1);
        Camera_RenderSceneNested(first, root, firstEye);
        Camera_RenderSceneNested(second, root, secondEye);
        Camera_MainUpdate(0);
    };
    const auto half = [](const RwRGBA& p) { return Near(p, 127, 127, 127) || Near(p, 128, 128, 128); };
    // Either view drawn first: the near one fades, the far one stays as given.
    render(left, cameraNode, right, otherCamera);
    // The samples are the centres of the two halves. The right camera is 2.375 from the quad, well
    // past the fading distance of 0.75.
    EXPECT_TRUE(half(Pixel(kWidth / 4, kHeight / 2)));
    EXPECT_TRUE(Near(Pixel(3 * kWidth / 4, kHeight / 2), 255, 255, 255)) << "the far view after the near one";
    render(right, otherCamera, left, cameraNode);
    EXPECT_TRUE(half(Pixel(kWidth / 4, kHeight / 2)));
    EXPECT_TRUE(Near(Pixel(3 * kWidth / 4, kHeight / 2), 255, 255, 255));
    Camera_Destroy(&left);
    Camera_Destroy(&right);
}

// Process callbacks get no user data here, so what they see is kept in a global.
struct RenderSeen
{
    int frames;
    uint32_t quadsInRender;
};
RenderSeen g_seen;
BatchTexture* g_renderTexture = nullptr;

// Returning the process keeps it; null ends it. It stays through two rendered frames and leaves at
// the third update, before another render.
Process* StayTwice(Process* p, float)
{
    return g_seen.frames < 2 ? p : nullptr;
}

void RenderOneQuad(Process*)
{
    const Vector3d p{0, 0, 10};
    QuadBatch_AddBillboard(nullptr, g_renderTexture, &p, kOpaqueWhite, 0.0f, kUnit);
    // Counted after the add, so 1 means that the batch was empty when this render began.
    g_seen.quadsInRender = QuadBatch_Get()->count;
    ++g_seen.frames;
}

TEST_F(QuadBatchDraw, TheBatchIsEmptiedAfterEveryProcessRender)
{
    g_seen = RenderSeen{};
    g_renderTexture = &texture;
    Process* p = Process_Create();
    Process_SetUpdate(p, StayTwice);
    Process_SetRender(p, RenderOneQuad);
    EXPECT_EQ(Process_Update(0.0f), 1);
    EXPECT_EQ(g_seen.quadsInRender, 1u);
    EXPECT_EQ(QuadBatch_Get()->count, 0u);
    EXPECT_EQ(Process_Update(0.0f), 1);
    EXPECT_EQ(g_seen.quadsInRender, 1u); // the first frame's quad did not stay
    EXPECT_EQ(Process_Update(0.0f), 0);
    // The texture belongs to the fixture, so the global must not keep its address past the test.
    g_renderTexture = nullptr;
}

TEST_F(QuadBatchDraw, AMirroredViewDrawsTheSameQuadsWoundTheOtherWay)
{
    const Vector3d up{0, 0, -1}, at{0, 1, 0};
    const float white[4] = {1, 1, 1, 1};
    const float size[2] = {3.0f, 3.0f};
    const Vector3d p{2, 0, 10};
    // With up towards the camera and at along y, the quad stands upright facing the view. Its x
    // runs from 0.5 to 3.5, wholly in the right half.
    QuadBatch_AddOriented(nullptr, &texture, &p, &up, &at, white, size);
    Render();
    int left = 0, right = 0;
    Halves(&left, &right);
    EXPECT_GT(right, 50);
    EXPECT_EQ(left, 0);

    Camera_SetAspect(viewport, -4, 3);
    Render();
    const QuadBatch* b = QuadBatch_Get();
    // Mirroring turns the winding round on screen, so the quad's indices are sent in reverse and
    // its last index comes first.
    EXPECT_EQ(b->runIndices[0], b->quads[0].indices[5]);
    Halves(&left, &right);
    EXPECT_GT(left, 50);
    EXPECT_EQ(right, 0);
}
} // namespace

namespace
{
// Batch textures read from a working folder's data.
class QuadBatchTextures : public test::SceneTest
{
protected:
    QuadBatchTextures()
    {
        std::filesystem::create_directories(dir / "DATA/Textures");
        test::WritePng(dir / "DATA/Textures/Spark.png", 8, 4, std::vector<uint8_t>(8 * 4 * 4, 200));
    }

    // dir must be declared before cwd, because members are built in this order and cwd reads its
    // path.
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};
};

TEST_F(QuadBatchTextures, TexturesAreSharedByImageAndBlendMode)
{
    BatchTexture* first = QuadBatch_LoadTexture("Textures\\Spark.png", "", 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->blendMode, 2);
    EXPECT_EQ(first->cullMode, 3);
    EXPECT_FLOAT_EQ(first->width, 8.0f);
    EXPECT_FLOAT_EQ(first->height, 4.0f);
    EXPECT_EQ(RwTextureGetRefCount(first->texture), 1);

    // The name differs only in case, and still finds the image already loaded.
    BatchTexture* second = QuadBatch_LoadTexture("textures\\SPARK.png", nullptr, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first); // a copy
    EXPECT_EQ(second->texture, first->texture);
    EXPECT_EQ(RwTextureGetRefCount(first->texture), 2);

    BatchTexture* additive = QuadBatch_LoadTexture("Textures\\Spark.png", "", 0);
    ASSERT_NE(additive, nullptr);
    // Another blend mode gets its own texture even for the same file, which makes three records in
    // the pool.
    EXPECT_NE(additive->texture, first->texture);
    EXPECT_EQ(Pool_GetCount(QuadBatch_GetTexturePool()), 3);

    // Quads of one image and mode share a key; another mode draws apart.
    const Vector3d p{0, 0, 5};
    const float size[2] = {1, 1};
    QuadBatch_AddBillboard(nullptr, first, &p, kOpaqueWhite, 0, size);
    QuadBatch_AddBillboard(nullptr, second, &p, kOpaqueWhite, 0, size);
    QuadBatch_AddBillboard(nullptr, additive, &p, kOpaqueWhite, 0, size);
    const QuadBatch* b = QuadBatch_Get();
    EXPECT_EQ(b->quads[0].key, b->quads[1].key);
    EXPECT_NE(b->quads[0].key, b->quads[2].key);
    // Drops the quads before the textures they were added with are released.
    QuadBatch_Reset();

    // The copy outlives the registered record; a load after both are gone reads again.
    RwTexture* kit = first->texture;
    QuadBatch_ReleaseTexture(&first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(RwTextureGetRefCount(kit), 1);
    BatchTexture* third = QuadBatch_LoadTexture("Textures\\Spark.png", "", 2);
    ASSERT_NE(third, nullptr);
    // second still holds the old image, so its address cannot have been reused. The load gets a
    // new one all the same: sharing ends when the registered record goes.
    EXPECT_NE(third->texture, kit);
    QuadBatch_ReleaseTexture(&second);
    QuadBatch_ReleaseTexture(&third);
    QuadBatch_ReleaseTexture(&additive);
    // The pointer is already null, and the second release does nothing.
    QuadBatch_ReleaseTexture(&additive);
    EXPECT_EQ(Pool_GetCount(QuadBatch_GetTexturePool()), 0);

    EXPECT_EQ(QuadBatch_LoadTexture("Textures\\Missing.png", "", 2), nullptr);
    // A failed load leaves no record behind in the pool.
    EXPECT_EQ(Pool_GetCount(QuadBatch_GetTexturePool()), 0);
    // A texture left loaded goes with the batch at shut-down.
    EXPECT_NE(QuadBatch_LoadTexture("Textures\\Spark.png", "", 5), nullptr);
}
} // namespace
