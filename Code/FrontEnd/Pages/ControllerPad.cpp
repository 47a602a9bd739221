/*
 * Links menu items to the buttons of a 3D controller model with fans of coloured lines. A page
 * finds the button nodes on entry, picks one by an item's return value and adds a fan from the
 * item's text to it. Each line starts at a screen point carried into the world by the camera and
 * ends at the node's world position. Leaving the page undoes its scene, its lines and its input
 * lock.
 */
#include "FrontEnd/Pages/ControllerPad.h"

#include "Engine/Core/App.h"
#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/Pages/PageScene.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Batch/LineBatch.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"

#include <cstdio>

namespace
{
// Around the line's start, one pixel then two out.
const float kFanOffsets[kFanLines][2] = {{0, 0},  {-1, 1}, {1, 1},  {1, -1}, {-1, -1}, {0, 1},
                                         {0, -1}, {-1, 0}, {1, 0},  {-2, 2}, {2, 2},   {2, -2},
                                         {-2, -2}, {0, 2}, {0, -2}, {-2, 0}, {2, 0}};

float FanAlpha(uint32_t k)
{
    // Follows the order of kFanOffsets: the middle, then entries 1 to 8 one unit out, then 9 to 16
    // two units out.
    return k == 0 ? 255.0f : k <= 8 ? 127.0f : 64.0f;
}

// The point of the virtual screen halfway along the camera's ray through it.
Vector3d ScreenPoint(Node* cameraNode, float x, float y)
{
    const FrontEndData* data = FrontEnd_GetData();
    // From 640 by 480 to the real size: on a 1280 by 960 window (320, 240) becomes (640, 480), and
    // a fan offset of 1 becomes 2 pixels.
    const RwV2d pixel{x * float(App_GetWidth()) / 640.0f, y * float(App_GetHeight()) / 480.0f};
    RwV3d start{}, end{};
    // Without a viewport both ends stay zero and the point is the origin.
    if (data && data->mainViewport)
        Camera_GetPixelRay(data->mainViewport, cameraNode, &start, &end, &pixel);
    return Vector3d{(start.x + end.x) * 0.5f, (start.y + end.y) * 0.5f, (start.z + end.z) * 0.5f};
}
} // namespace

void ControllerPad_FindButtons(int32_t pageId, Node* buttons[kPadButtons])
{
    AnimSet* set = FrontEnd_GetScreenAnimSet(pageId, 0);
    const Scene* scene = set ? AnimSet_GetClipScene(set, 0) : nullptr;
    for (int32_t n = 0; n < kPadButtons; ++n)
    {
        char name[16];
        std::snprintf(name, sizeof name, "Item%d", n + 1);
        // Each entry is written, with null where the scene or node is missing, so the array needs
        // no clearing first.
        buttons[n] = scene ? Scene_FindNodeIndexed(scene, name, 0) : nullptr;
    }
}

void ControllerPad_Leave(int32_t pageId, Node** root, LineBatch** lines)
{
    PageScene_Unhang(pageId, root);
    LineBatch_Destroy(*lines);
    *lines = nullptr;
    if (FrontEndData* data = FrontEnd_GetData())
        data->inputLock = -1;
}

Node* ControllerPad_Button(Node* const buttons[kPadButtons], int32_t returnValue)
{
    return returnValue >= 1 && returnValue <= kPadButtons ? buttons[returnValue - 1] : nullptr;
}

void ControllerPad_AddFan(LineBatch* lines, Node* cameraNode, float x, float y, Node* button, uint32_t count,
                          const float startColour[4], const float* endColour)
{
    // A null button, as ControllerPad_Button gives for a value outside 1 to 15, draws nothing.
    if (!lines || !button)
        return;
    Vector3d to;
    Node_GetWorldPosition(button, &to);
    // A count above 17 is cut to the table's size; 9 draws the middle line and the inner ring.
    for (uint32_t k = 0; k < count && k < kFanLines; ++k)
    {
        const Vector3d from = ScreenPoint(cameraNode, x + kFanOffsets[k][0], y + kFanOffsets[k][1]);
        // The fading alphas belong to the yellow alone; a given end colour is used unchanged for
        // the whole fan.
        const float yellow[4] = {255.0f, 230.0f, 0.0f, FanAlpha(k)};
        LineBatch_Add(lines, &from, &to, startColour, endColour ? endColour : yellow, 0);
    }
}
