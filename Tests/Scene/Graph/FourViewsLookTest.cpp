// Draws a node tree in four viewports and writes the frame as a PNG for a look
// (the file named by KILN_LOOK_PNG, else four-views.png in the working folder).
#include "../SceneFixture.h"
#include "Scene/Batch/LineBatch.h"
#include "Support/Png.h"

#include <cstdlib>
#include <string>

namespace
{
using test::SceneTest;

// Reaches DrawTree as an untyped pointer, so it has to outlive the rendering of the four views.
struct Scene
{
    Node* root;
    LineBatch* lines;
};

// Each level of the tree has its own colour.
Colour LevelColour(const Node* node)
{
    static const Colour kColours[] = {0xFFFFFFFFu, 0xFFFF4040u, 0xFF40FF40u, 0xFFFFD040u, 0xFF40D0FFu};
    int level = 0;
    // The root counts as 0 and the arms run from level 1 to 5. The outermost nodes wrap round, 5 %
    // 5 = 0, and share the root's white.
    for (const Node* n = node->parent; n; n = n->parent)
        ++level;
    return kColours[level % 5];
}

struct DrawContext
{
    Node* camera;
    LineBatch* lines;
};

// A triangle at the node facing the camera, and a line to its parent.
void DrawNode(Node* node, void* data)
{
    const DrawContext* c = static_cast<const DrawContext*>(data);
    Matrix view;
    Node_GetWorldMatrix(c->camera, &view);
    Vector3d p;
    Node_GetWorldPosition(node, &p);
    const float s = 0.25f;
    // Maps x and y onto the camera's right and up rows around the node, so the triangle stays
    // parallel to the view plane from whichever side it is seen. With s at 0.25, at(0, 1) lies a
    // quarter unit above the node as the camera sees it.
    const auto at = [&](float x, float y) {
        return Vector3d{p.x + (view.right.x * x + view.up.x * y) * s, p.y + (view.right.y * x + view.up.y * y) * s,
                        p.z + (view.right.z * x + view.up.z * y) * s};
    };
    test::DrawTriangle(at(0, 1), at(1, -1), at(-1, -1), LevelColour(node));
    if (node->parent)
    {
        Vector3d q;
        Node_GetWorldPosition(node->parent, &q);
        const float white[4] = {230, 230, 230, 255};
        LineBatch_Add(c->lines, &q, &p, white, white, kLineDepthTested);
    }
}

void DrawTree(Viewport*, Node* cameraNode, void* data)
{
    Scene* scene = static_cast<Scene*>(data);
    test::PlainStates();
    // The camera node differs from view to view while the line batch is shared, so the context is
    // built afresh in each call.
    DrawContext context{cameraNode, scene->lines};
    Node_ForAll(scene->root, DrawNode, &context);
    // The world axes on top of everything.
    const Vector3d o{0, 0, 0}, x{3, 0, 0}, y{0, 3, 0}, z{0, 0, 3};
    const float red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255}, blue[4] = {0, 128, 255, 255};
    LineBatch_Add(scene->lines, &o, &x, red, red, 0);
    LineBatch_Add(scene->lines, &o, &y, green, green, 0);
    LineBatch_Add(scene->lines, &o, &z, blue, blue, 0);
    // Flushed inside the callback, so the lines are drawn with the camera of the view being
    // rendered. One view adds 33 lines: 30 from a node to its parent and 3 axes.
    LineBatch_Flush(scene->lines);
}

// Six arms of four nodes around a hub; each arm turns as it goes out.
Node* BuildTree()
{
    Node* root = Node_Create(nullptr);
    for (int arm = 0; arm < 6; ++arm)
    {
        Node* n = Node_Create(root);
        // Spaces the arms 60 degrees apart; arm 2, for example, starts at 120 degrees.
        Node_SetRotation(n, &g_upAxis, arm * kTwoPi / 6);
        const Vector3d tilt{1, 0, 0};
        // The last argument, 1, turns in the node's own space, so the tilt follows the arm's
        // heading rather than one axis shared by the six arms.
        Node_Rotate(n, &tilt, 0.3f, 1);
        for (int i = 0; i < 4; ++i)
        {
            Node* next = Node_Create(n);
            const Vector3d out{0, 0.4f, 1.6f};
            Node_SetPosition(next, &out);
            // The turn is inherited by the nodes further out, so the turns add up: four of 0.35
            // make 1.4 radians at the tip, which bends the arm into a curve.
            Node_Rotate(next, &g_upAxis, 0.35f, 1);
            n = next;
        }
    }
    return root;
}

Node* LookingAt(Node* parent, const Vector3d& from, const Vector3d& target)
{
    Node* camera = Node_Create(parent);
    Vector3d at;
    // The direction runs from the camera to the target and is not of unit length;
    // Node_SetOrientation normalises it.
    Vec3_Sub(&at, &target, &from);
    Node_SetPosition(camera, &from);
    Node_SetOrientation(camera, &at, &g_upAxis);
    return camera;
}

class LookTest : public SceneTest
{
protected:
    // The constructor runs before SetUp, so the larger size is in place when the fixture starts.
    LookTest()
    {
        width_ = 640;
        height_ = 480;
    }
};

TEST_F(LookTest, NodeTreeInFourViewportsWritesAPicture)
{
    Scene scene{BuildTree(), LineBatch_Create(256, 16)};
    Node* cameras = Node_Create(nullptr);
    const Vector3d centre{0, 0.5f, 0};
    // The third camera looks almost straight down. Its x of 0.1 keeps the view direction from
    // being parallel to the up axis, which would leave the right row undefined.
    Node* views[4] = {LookingAt(cameras, Vector3d{0, 3, -11}, centre), LookingAt(cameras, Vector3d{11, 4, 0}, centre),
                      LookingAt(cameras, Vector3d{0.1f, 13, 0}, centre), LookingAt(cameras, Vector3d{0, 3, -11}, centre)};
    const RwRGBA clears[4] = {{20, 30, 60, 255}, {60, 20, 30, 255}, {20, 60, 30, 255}, {50, 50, 50, 255}};
    Viewport* viewports[4];
    for (int i = 0; i < 4; ++i)
    {
        // i % 2 picks the column and i / 2 the row, so viewport 3 starts at (0.5, 0.5) and covers
        // the last quarter.
        viewports[i] = Camera_CreateViewportScaled(0.5f * (i % 2), 0.5f * (i / 2), 0.5f, 0.5f, 0.5f, 40.0f);
        viewports[i]->clearColour = clears[i];
        Camera_SetPreRenderCallback(viewports[i], DrawTree, &scene);
    }
    // The last view is the first one mirrored, with a grey fog.
    Camera_SetAspect(viewports[3], -4, 3);
    Camera_SetFog(viewports[3], 1, 0xFF505050u, 8.0f, 1.0f);

    // The clears and the four views have to lie between this call and its counterpart with 0, and
    // the frame is presented after that.
    Camera_MainUpdate(1);
    for (int i = 0; i < 4; ++i)
    {
        Camera_Clear(viewports[i], 1, 1);
        Camera_RenderSceneNested(viewports[i], scene.root, views[i]);
    }
    Camera_MainUpdate(0);
    Camera_Present();

    const std::vector<RwRGBA> frame = Frame();
    std::vector<uint8_t> rgba;
    // Alpha is written as 255 whatever the frame holds, so the picture is opaque and can be
    // compared byte for byte after it is read back.
    for (const RwRGBA& p : frame)
        rgba.insert(rgba.end(), {p.red, p.green, p.blue, 255});
    const char* named = std::getenv("KILN_LOOK_PNG");
    // A variable that is set but empty counts as not set.
    const std::string path = named && *named ? named : "four-views.png";
    ASSERT_TRUE(test::WritePng(path, width_, height_, rgba));
    int w = 0, h = 0;
    std::vector<uint8_t> back;
    ASSERT_TRUE(test::ReadPng(path, &w, &h, &back));
    EXPECT_EQ(w, width_);
    EXPECT_EQ(h, height_);
    EXPECT_EQ(back, rgba);

    // Every quarter shows its clear colour at a corner and the tree inside.
    for (int i = 0; i < 4; ++i)
    {
        // The same column and row split as for the viewports, now in pixels: i = 3 gives (320,
        // 240).
        const int x0 = width_ / 2 * (i % 2), y0 = height_ / 2 * (i / 2);
        EXPECT_TRUE(test::Near(Pixel(x0, y0), clears[i].red, clears[i].green, clears[i].blue)) << i;
        int drawn = 0;
        for (int y = y0; y < y0 + height_ / 2; ++y)
            for (int x = x0; x < x0 + width_ / 2; ++x)
            {
                const RwRGBA& p = frame[static_cast<size_t>(y) * width_ + x];
                // Adds one for a pixel that differs from the clear colour. A quarter has 320 * 240
                // = 76800 pixels, so more than 2000 means that the tree covers a visible part of
                // it.
                drawn += !test::Near(p, clears[i].red, clears[i].green, clears[i].blue);
            }
        EXPECT_GT(drawn, 2000) << i;
    }
    for (Viewport*& vp : viewports)
        Camera_Destroy(&vp);
    LineBatch_Destroy(scene.lines);
}
} // namespace
