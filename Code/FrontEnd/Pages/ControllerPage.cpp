// The controller page: a 3D pad in the pose of the player's binding preset
// turns the button of the focused item towards the viewer, and a fan of
// lines joins the item's text to that button.
#include "FrontEnd/Pages/Pages.h"

#include "Engine/Base/Maths.h"
#include "Engine/Base/Memory.h"
#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/Pages/ControllerPad.h"
#include "FrontEnd/Pages/PageScene.h"
#include "Game/Pads/Pads.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Batch/LineBatch.h"
#include "Scene/Graph/Node.h"
#include "Scene/Sprite/Font.h"

#include <algorithm>

namespace
{
constexpr int32_t kPage = FRONTEND_PAGE_CONTROLLER_OPTIONS;
constexpr uint32_t kLines = 500;

struct ControllerPageState
{
    Node* root;
    Node* buttons[kPadButtons];
    LineBatch* lines;
};

ControllerPageState* g_state = nullptr;
int32_t g_slot = 0;  // the player who opened the page
uint8_t g_preset = 0; // that player's binding preset at entry
Vector3d g_facing{0.0f, 0.0f, 1.0f}; // kept between visits

// Each preset shows its own pose, a third of the clip apart.
void ShowPreset()
{
    if (AnimSet* set = FrontEnd_GetScreenAnimSet(kPage, 0))
        AnimSet_SetTime(set, float(g_preset) / float(kPadPresets) * AnimSet_GetClipLength(set));
}

// The pad's facing moves towards the button's direction (its local position
// mirrored across the pad's face); a button at the pad's centre keeps it.
void TurnTowards(Node* button, float dt)
{
    Vector3d d;
    Node_GetLocalPosition(button, &d);
    d.x = -d.x;
    d.y = -d.y;
    if (Vec3_Normalize(&d) == 0.0f)
        return;
    const Vector3d ahead{0.0f, 0.0f, 1.0f};
    Vector3d target;
    Vec3_Lerp(&target, &ahead, &d, 0.6f);
    Vec3_Lerp(&g_facing, &g_facing, &target, dt * 5.0f);
    const Vector3d up{0.0f, 1.0f, 0.0f};
    if (Node* model = FrontEnd_GetScreenAnimNode(kPage, 0))
        Node_SetOrientation(model, &g_facing, &up);
}
} // namespace

void FrontEnd_ControllerOptions_Enter(float*)
{
    FrontEndData* data = FrontEnd_GetData();
    if (g_state || !data)
        return;
    g_state = static_cast<ControllerPageState*>(Mem_Calloc(sizeof(ControllerPageState), 16));
    if (!g_state)
        return;
    g_state->root = PageScene_Hang(kPage);
    PageScene_FollowCamera(g_state->root, data->cameraNode, 1);
    PageScene_Current(kPage, 0);
    ControllerPad_FindButtons(kPage, g_state->buttons);
    g_state->lines = LineBatch_Create(kLines, kLines);
    g_slot = std::clamp(data->lastInputSlot, 0, int32_t(kPadPlayers) - 1);
    g_preset = Pads_GetPreset(uint32_t(g_slot));
    ShowPreset();
    data->slotMasking = 0;
    data->inputLock = g_slot;
}

void FrontEnd_ControllerOptions_Exit(float*)
{
    if (g_state)
    {
        ControllerPad_Leave(kPage, &g_state->root, &g_state->lines);
        Mem_Free(g_state);
        g_state = nullptr;
    }
    Pads_ApplyPreset(uint32_t(g_slot), g_preset);
}

void FrontEnd_ControllerOptions_Update(float* frameTime)
{
    const FrontEndPage* page = FrontEnd_GetCurrentPage();
    AnimSet* set = FrontEnd_GetScreenAnimSet(kPage, 0);
    if (!g_state || !page || !set || page->selectedItem < 0 || page->selectedItem >= page->itemCount)
        return;
    const FrontEndItem& item = page->items[page->selectedItem];
    // The buttons' places are those of the clip's start.
    if (Scene* scene = AnimSet_GetClipScene(set, 0))
        Scene_SetTime(scene, 0.0f);
    if (Node* button = ControllerPad_Button(g_state->buttons, item.returnValue))
    {
        TurnTowards(button, frameTime ? *frameTime : 0.0f);
        const float start[4] = {255.0f, 255.0f, 255.0f, 64.0f};
        const FrontEndData* data = FrontEnd_GetData();
        ControllerPad_AddFan(g_state->lines, data->cameraNode, item.pos[0] + 25.0f, item.pos[1], button, kFanLines,
                             start, nullptr);
    }
    ShowPreset();
}

void FrontEnd_ControllerOptions_Render(float*)
{
    const FrontEndData* data = FrontEnd_GetData();
    if (!g_state || !data)
        return;
    // The pad's face (its +z side, where the buttons are) towards the viewer.
    PageScene_FollowCamera(g_state->root, data->cameraNode, 1);
    PageScene_Render(g_state->root, data->cameraNode, g_state->lines);
}

const LineBatch* FrontEnd_ControllerOptions_GetLines()
{
    return g_state ? g_state->lines : nullptr;
}

void FrontEnd_ControllerOptions_Render2(float*)
{
    const FrontEndData* data = FrontEnd_GetData();
    Font* font = data ? data->secondaryFonts[1] : nullptr;
    if (!font)
        return;
    char name[128];
    Pads_GetControllerName(uint32_t(g_slot), name, sizeof name);
    Font_SetSize(font, 0.65f);
    Font_SetColour(font, 255, 155, 100, 255);
    Font_PrintAt(font, 575.0f - Font_GetTextWidth(font, name), 375.0f + Font_GetHeight(font) * 0.5f, name, 0);
    Font_SetColour(font, 255, 255, 255, 255);
}
