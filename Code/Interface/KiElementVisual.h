// The 3D visuals of element blocks: ".lws" scenes and ".anim" animation sets
// under a node of the block's own, drawn through a camera of the block's own
// into the element's bounds. For the element module's own source files.
#pragma once

#include <cstdint>

struct KiElement;
struct KiElementState;

// Loads a visual text naming a ".anim" set or a ".lws" scene (with its options)
// into the block; false for any other visual text.
bool KiVisual_Load(KiElementState* block, const char* text);
// For a block without a visual: an instance of the source's 3D visual, as far
// as the mask asks for it, under a node of its own. Returns the visual bits gained.
uint32_t KiVisual_Inherit(KiElementState* target, const KiElementState* source, uint32_t mask);
// The camera of a block with a 3D visual, near and far clip as configured.
void KiVisual_CreateCamera(KiElementState* block);
void KiVisual_Free(KiElementState* block);
// A state change from one block to another: the new visual goes on where the
// old one was (a scene) or by a frame of its own (an anim set).
void KiVisual_HandOver(const KiElementState* from, KiElementState* to, float frameTime);
// Moves an unpaused visual on by the frame time.
void KiVisual_Advance(KiElementState* block, float frameTime);
// Draws the 3D visual into the bounds (x, y, width, height on the 640 by 480
// screen) inside the open 2D pass, over a cleared depth buffer.
void KiVisual_Render(const KiElement* element, KiElementState* block, const float* bounds);
