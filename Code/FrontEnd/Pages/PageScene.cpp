/*
 * Lends a page's screen-animation nodes to a temporary root, poses that root from a camera and
 * draws the tree as an extra pass on the main viewport. The page owns the root between
 * PageScene_Hang and PageScene_Unhang and passes it to each call; nothing is remembered here.
 */
#include "FrontEnd/Pages/PageScene.h"

#include "Engine/Base/Maths.h"
#include "FrontEnd/Core/FrontEnd.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Batch/LineBatch.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"

namespace
{
int32_t ScreenAnimCount(int32_t pageId)
{
    const FrontEndPage* page = FrontEnd_GetPage(pageId);
    return page ? page->screenAnimCount : 0;
}

void FlushLines(Viewport*, Node*, void* lines)
{
    LineBatch_Flush(static_cast<LineBatch*>(lines));
}
} // namespace

Node* PageScene_Hang(int32_t pageId)
{
    Node* root = Node_Create(nullptr);
    for (int32_t n = 0; root && n < ScreenAnimCount(pageId); ++n)
        if (Node* node = FrontEnd_GetScreenAnimNode(pageId, n))
            Node_SetParent(node, root);
    return root;
}

void PageScene_FollowCamera(Node* root, Node* cameraNode, int towardCamera)
{
    if (!root || !cameraNode)
        return;
    Vector3d eye, view;
    Node_GetWorldPosition(cameraNode, &eye);
    Node_GetWorldOrientation(cameraNode, &view, nullptr);
    // Only the camera's yaw is kept, so the tree stays upright when the camera pitches: a view of
    // (0.6, -0.8, 0) gives (1, 0, 0). A camera looking straight up or down has no yaw and falls
    // back to +z.
    Vector3d heading{view.x, 0.0f, view.z};
    if (Vec3_Normalize(&heading) == 0.0f)
        heading = Vector3d{0.0f, 0.0f, 1.0f};
    if (towardCamera)
        Vec3_Scale(&heading, &heading, -1.0f);
    const Vector3d up{0.0f, 1.0f, 0.0f};
    Node_SetOrientation(root, &heading, &up);
    Node_SetPosition(root, &eye);
}

void PageScene_Unhang(int32_t pageId, Node** root)
{
    // The nodes come off before the root is destroyed, because they belong to the page's
    // animations and outlive it.
    for (int32_t n = 0; n < ScreenAnimCount(pageId); ++n)
        if (Node* node = FrontEnd_GetScreenAnimNode(pageId, n))
            Node_SetParent(node, nullptr);
    Node_Destroy(root);
}

Scene* PageScene_Current(int32_t pageId, int32_t n)
{
    AnimSet* set = FrontEnd_GetScreenAnimSet(pageId, n);
    if (!set)
        return nullptr;
    if (!AnimSet_GetCurrentScene(set))
        AnimSet_PlayClip(set, 0);
    return AnimSet_GetCurrentScene(set);
}

void PageScene_Render(Node* root, Node* cameraNode, LineBatch* lines)
{
    const FrontEndData* data = FrontEnd_GetData();
    if (!data || !data->mainViewport || !root)
        return;
    Camera_Clear(data->mainViewport, 0, 1);
    if (lines)
        Camera_SetPostRenderCallback(data->mainViewport, FlushLines, lines);
    Camera_RenderSceneNested(data->mainViewport, root, cameraNode);
    // Cleared at once, so the viewport keeps no pointer to a batch the page may destroy.
    if (lines)
        Camera_SetPostRenderCallback(data->mainViewport, nullptr, nullptr);
}
