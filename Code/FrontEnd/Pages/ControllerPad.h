// What the two controller pages share: the pad model's button nodes and the
// fan of lines from an item's text to its button.
#pragma once

#include <cstdint>

struct LineBatch;
struct Node;

constexpr int32_t kPadButtons = 15;
constexpr uint32_t kFanLines = 17;

// The nodes "Item1" to "Item15" of the first clip of the page's first screen
// animation; none where missing.
void ControllerPad_FindButtons(int32_t pageId, Node* buttons[kPadButtons]);
// What a controller page's entry made, undone as it is left: the screen
// animations taken off the root, the root and the lines destroyed, the menu
// input open to every player again.
void ControllerPad_Leave(int32_t pageId, Node** root, LineBatch** lines);
// The button an item's ReturnValue names (1 to 15), or none.
Node* ControllerPad_Button(Node* const buttons[kPadButtons], int32_t returnValue);
// Lines 0 to count - 1 of the fan from points around (x, y) of the virtual
// screen, seen from the camera, to the button: from the start colour to the
// end colour, or with no end colour to yellow of the fan's own alphas (the
// middle line opaque).
void ControllerPad_AddFan(LineBatch* lines, Node* cameraNode, float x, float y, Node* button, uint32_t count,
                          const float startColour[4], const float* endColour);
