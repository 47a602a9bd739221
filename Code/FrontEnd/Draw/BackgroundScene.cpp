// The 3D scene behind the menus and the main camera that looks at it.
#include "FrontEnd/Draw/FrontEndDraw.h"

#include "Game/FrontEndData/FrontEndData.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"

namespace
{
// Both pointers are cleared together, since Attach judges by the scene alone whether its work is
// already done.
void Detach(FrontEndData* data)
{
    if (data->attachedNode && Node_GetParent(data->attachedNode))
        Node_SetParent(data->attachedNode, nullptr);
    data->attachedNode = nullptr;
    data->attachedScene = nullptr;
}

void Attach(FrontEndData* data, Node* node, Scene* scene)
{
    // This runs every frame, so an unchanged scene returns early and keeps its place under
    // sceneRoot.
    if (scene == data->attachedScene)
        return;
    // The old node must go before attachedNode is overwritten, or it would stay under sceneRoot.
    Detach(data);
    Node_SetParent(node, data->sceneRoot);
    data->attachedNode = node;
    data->attachedScene = scene;
}

// The background scene's first camera places the main camera; a page's own
// scene never does.
void PlaceCamera(FrontEndData* data)
{
    if (!data->backgroundScene || !data->cameraNode)
        return;
    float fov = 0.0f;
    // The call also fills in fov, used below for the main viewport.
    Node* camera = Scene_GetCameraNode(data->backgroundScene, 0, &fov);
    if (!camera)
        return;
    Vector3d position{};
    Vector3d at{};
    Vector3d up{};
    Node_GetLocalPosition(camera, &position);
    Node_GetOrientation(camera, &at, &up);
    Node_SetOrientation(data->cameraNode, &at, &up);
    Node_SetPosition(data->cameraNode, &position);
    if (data->mainViewport)
        Camera_SetFov(data->mainViewport, fov);
}
} // namespace

void FrontEnd_UpdateBackgroundScene(float frameTime)
{
    FrontEndData* data = FrontEnd_GetData();
    if (!data || data->currentPage < 0 || data->currentPage >= kFrontEndPageCount)
        return;
    const FrontEndPage& page = data->pages[data->currentPage];
    if (page.noScene == 1)
        Detach(data);
    else if (page.scene && page.sceneNode)
        Attach(data, page.sceneNode, page.scene);
    else if (data->backgroundScene && data->backgroundNode)
        Attach(data, data->backgroundNode, data->backgroundScene);
    // With nothing attached, the main camera keeps its last placement.
    if (!data->attachedNode || !data->attachedScene)
        return;
    // Time runs on from the scene's own clock, which attaching does not reset, so a scene shown
    // again carries on from where it was.
    Scene_SetTime(data->attachedScene, Scene_GetTime(data->attachedScene) + frameTime);
    PlaceCamera(data);
}
