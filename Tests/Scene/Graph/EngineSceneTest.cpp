/*
 * Runs whole frames through Engine_Update and checks what they do to the camera, the node names
 * and the quit state. The process callbacks are plain functions, so they report through the
 * globals below and find their node there. The last test checks what already exists when the test
 * body begins, then runs a frame with no process.
 */
#include "../SceneFixture.h"

#include "Engine/Core/Process.h"
#include "Kits/Graphics/Core/RwFrame.h"

namespace
{
using test::SceneTest;

int g_renders = 0;
int g_updatingInRender = 0;
Node* g_named = nullptr;

Process* Stay(Process* p, float)
{
    // Returning the process itself keeps it running, so its render still comes in the same frame.
    return p;
}

Process* End(Process*, float)
{
    return nullptr;
}

void Render(Process*)
{
    ++g_renders;
    g_updatingInRender = Camera_IsUpdating() && RwCameraGetCurrentCamera() == Camera_GetMainCamera();
}

TEST_F(SceneTest, ProcessRendersRunInsideTheMainCameraUpdate)
{
    Process* p = Process_Create();
    Process_SetUpdate(p, Stay);
    Process_SetRender(p, Render);
    Engine_Update();
    EXPECT_EQ(g_renders, 1);
    EXPECT_EQ(g_updatingInRender, 1);
    EXPECT_FALSE(Camera_IsUpdating());
    EXPECT_EQ(RwCameraGetCurrentCamera(), nullptr);
}

TEST_F(SceneTest, AnEndingProcessCompactsTheNodeNames)
{
    g_named = Node_Create(nullptr);
    Node_SetName(g_named, "First");
    Node_SetName(g_named, "Second"); // the first copy stays in the buffer
    // "Second" was stored straight after "First", whose five letters and terminator take bytes 0
    // to 5, so it starts at 6.
    EXPECT_EQ(g_named->nameOffset, sizeof "First");
    Process* p = Process_Create();
    Process_SetUpdate(p, End);
    Engine_Update();
    // Compaction has dropped the unused "First", which moves the live name from 6 to 0.
    EXPECT_EQ(g_named->nameOffset, 0u);
    char name[8];
    Node_GetName(g_named, name, sizeof name);
    EXPECT_STREQ(name, "Second");
}

TEST_F(SceneTest, StartUpMakesTheRootFrameBuffersAndWorld)
{
    ASSERT_NE(Engine_GetRootFrame(), nullptr);
    ASSERT_NE(Node_GetPool(), nullptr);
    ASSERT_NE(Camera_GetViewportPool(), nullptr);
    ASSERT_NE(Camera_GetWorld(), nullptr);
    EXPECT_EQ(RwRasterGetWidth(Camera_GetColourBuffer()), kWidth);
    EXPECT_EQ(RwRasterGetHeight(Camera_GetDepthBuffer()), kHeight);
    EXPECT_EQ(RwRasterGetType(Camera_GetDepthBuffer()), rwRASTERTYPEZBUFFER);
    EXPECT_EQ(RwCameraGetRaster(Camera_GetMainCamera()), Camera_GetColourBuffer());
    // A frame with no process left presents nothing and ends the loop.
    Engine_Update();
    EXPECT_EQ(App_GetQuit(), 1);
}
} // namespace
