// What the front-end core's sources share among themselves.
#pragma once

#include "FrontEnd/Core/FrontEnd.h"

#include <cstdint>

enum FrontEndPageSlot : uint32_t
{
    kPageLoad,
    kPageUnload,
    kPageEnter,
    kPageExit,
    kPageUpdate,
    kPageRender,
    kPageRender2,
};

// Calls the slot of the page when it has one.
void FrontEnd_CallPage(int32_t pageId, FrontEndPageSlot slot, float* frameTime);
// The wave file of a sound slot; none for 0 and out of range.
const char* FrontEnd_GetSoundFile(int32_t index);
// One step of the change from the current to the requested page, fades included.
void FrontEnd_StepTransition(FrontEndData* data, float dt);
// The generic navigation of the current page: focus, Select and Back, and
// the items' animation.
void FrontEnd_UpdatePage(FrontEndData* data, float dt);
