// The controller tour: the pad of the player's slot turns to each button in
// turn, one a second, with a bright fan of lines from that item's text and
// faint ones from every other item's.
#include "FrontEnd/Pages/Pages.h"

#include "Engine/Base/Maths.h"
#include "Engine/Base/Memory.h"
#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/Pages/ControllerPad.h"
#include "FrontEnd/Pages/PageScene.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Batch/LineBatch.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"

#include <algorithm>

namespace
{
constexpr int32_t kPage = FRONTEND_PAGE_CONTROLLER_OPTIONS2;
constexpr float kHighlightTime = 1.0f;
constexpr float kFieldOfView = 0.55f;
// The slot picks a fifth of the clip: slot 3 shows the pose at 3 / 5 = 0.6 of its length, and
// slots above 4 share the last pose.
constexpr int32_t kPoses = 5; // one a controller slot, up to five
constexpr uint32_t kFaintLines = 4;

struct TourState
{
    Node* root;
    Node* camera;
    Node* buttons[kPadButtons];
    LineBatch* lines;
    // Index into the page's items. Enter does not set it or the timer, so both rely on the zeroed
    // allocation to begin at item 0.
    uint32_t highlighted;
    float timer;
};

// Non-null only between Enter and Exit; the other entry points test it before touching the page's
// nodes or lines.
TourState* g_state = nullptr;
} // namespace

void FrontEnd_ControllerOptions2_Enter(float*)
{
    FrontEndData* data = FrontEnd_GetData();
    const FrontEndPage* page = FrontEnd_GetCurrentPage();
    if (g_state || !data || !page)
        return;
    g_state = static_cast<TourState*>(Mem_Calloc(sizeof(TourState), 16));
    if (!g_state)
        return;
    g_state->root = PageScene_Hang(kPage);
    g_state->camera = Node_Create(g_state->root);
    // The vector at is a facing direction, not a point to look at: the camera stands about ten
    // units out on +z and looks back along -z at the pad.
    const Vector3d eye{0.084f, -0.0756f, 10.1257f}, at{0.0f, 0.0f, -1.0f}, up{0.0f, 1.0f, 0.0f};
    if (g_state->camera)
    {
        Node_SetPosition(g_state->camera, &eye);
        Node_SetOrientation(g_state->camera, &at, &up);
    }
    if (Node* model = FrontEnd_GetScreenAnimNode(kPage, 0))
    {
        const Vector3d place{0.0f, -0.6f, 0.5f};
        Node_SetWorldPosition(model, &place);
    }
    // Called for its effect, not its result: it starts the first clip when none is current, before
    // the buttons are looked up and the time is set.
    PageScene_Current(kPage, 0);
    ControllerPad_FindButtons(kPage, g_state->buttons);
    if (AnimSet* set = FrontEnd_GetScreenAnimSet(kPage, 0))
        AnimSet_SetTime(set, float(std::clamp(data->lastInputSlot, 0, kPoses - 1)) / float(kPoses) *
                                 AnimSet_GetClipLength(set));
    // Sized for a full fan per item, though only the highlighted one gets it. The max keeps a
    // negative count from wrapping to a huge unsigned size.
    g_state->lines = LineBatch_Create(0, uint32_t(std::max(page->itemCount, 0)) * kFanLines);
    data->slotMasking = 0;
    data->inputLock = -1;
}

void FrontEnd_ControllerOptions2_Exit(float*)
{
    if (g_state)
    {
        // The camera hangs under the root, so it goes first, while its parent still exists.
        Node_Destroy(&g_state->camera);
        ControllerPad_Leave(kPage, &g_state->root, &g_state->lines);
        Mem_Free(g_state);
        g_state = nullptr;
    }
}

void FrontEnd_ControllerOptions2_Update(float* frameTime)
{
    const FrontEndPage* page = FrontEnd_GetCurrentPage();
    // An empty page must stop here: the count is the divisor of the modulo below.
    if (!g_state || !page || page->itemCount <= 0)
        return;
    const float dt = frameTime ? *frameTime : 0.0f;
    g_state->timer += dt;
    if (g_state->timer > kHighlightTime)
    {
        // Subtracting keeps the remainder, so the pace does not drift: 0.98 + 0.05 gives 1.03, and
        // the next item starts at 0.03. A long frame still advances one item only; what is left
        // over counts on the next frames.
        g_state->timer -= kHighlightTime;
        g_state->highlighted = (g_state->highlighted + 1) % uint32_t(page->itemCount);
    }
    Node* model = FrontEnd_GetScreenAnimNode(kPage, 0);
    Node* button = ControllerPad_Button(g_state->buttons, page->items[g_state->highlighted].returnValue);
    if (!model || !button)
        return;
    Vector3d modelPos, buttonPos, d;
    Node_GetLocalPosition(model, &modelPos);
    Node_GetLocalPosition(button, &buttonPos);
    Vec3_Sub(&d, &modelPos, &buttonPos);
    if (Vec3_Normalize(&d) == 0.0f)
        return;
    const Vector3d ahead{0.0f, 0.0f, 1.0f}, up{0.0f, 1.0f, 0.0f};
    Vector3d forward, a, right, newUp;
    // Only 45% of the way to the button's direction, so the pad never turns its back: z stays at
    // 0.1 or more. A sideways d of (1, 0, 0) gives (0.45, 0, 0.55), a turn of about 39 degrees.
    Vec3_Lerp(&a, &ahead, &d, 0.45f);
    Node_GetOrientation(model, &forward, nullptr);
    // Eases from the present facing, about a sixth of the way in a frame of 1/60 s.
    Vec3_Lerp(&a, &forward, &a, dt * 10.0f);
    // Rebuilds an up vector square to the new facing, so the pad can tilt without rolling. The
    // operand order matters: swapping one product would turn the pad upside down.
    Vec3_Cross(&right, &up, &a);
    Vec3_Cross(&newUp, &a, &right);
    Node_SetOrientation(model, &a, &newUp);
}

// Draws first and refills the batch afterwards, so the first frame after entry shows the pad
// without lines.
void FrontEnd_ControllerOptions2_Render(float*)
{
    FrontEndData* data = FrontEnd_GetData();
    const FrontEndPage* page = FrontEnd_GetCurrentPage();
    if (!g_state || !data || !page || !data->mainViewport)
        return;
    Camera_SetFov(data->mainViewport, kFieldOfView);
    PageScene_Render(g_state->root, g_state->camera, g_state->lines);
    // Drawn by the next frame's pass.
    const float bright[4] = {255.0f, 255.0f, 255.0f, 64.0f};
    const float faint[4] = {155.0f, 150.0f, 130.0f, 100.0f};
    for (int32_t i = 0; i < page->itemCount; ++i)
    {
        const FrontEndItem& item = page->items[i];
        Node* button = ControllerPad_Button(g_state->buttons, item.returnValue);
        if (uint32_t(i) == g_state->highlighted)
            ControllerPad_AddFan(g_state->lines, g_state->camera, item.pos[0], item.pos[1], button, kFanLines, bright,
                                 nullptr);
        else
            ControllerPad_AddFan(g_state->lines, g_state->camera, item.pos[0], item.pos[1], button, kFaintLines,
                                 faint, faint);
    }
}

int32_t FrontEnd_ControllerOptions2_GetHighlighted()
{
    return g_state ? int32_t(g_state->highlighted) : -1;
}
