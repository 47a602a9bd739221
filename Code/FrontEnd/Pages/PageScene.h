// What the pages with 3D screen animations share: the page's animation nodes
// hung under a root of the page's own while it is current, and that tree
// drawn over the front end's scene.
#pragma once

#include <cstdint>

struct LineBatch;
struct Node;
struct Scene;

// A new root with every screen-animation node of the page under it.
Node* PageScene_Hang(int32_t pageId);
// Puts the root at the camera, turned with the camera's heading: its +z
// ahead of the camera, or with towardCamera its +z back towards it (what the
// tree shows towards +z is then seen from the front). What hangs under the
// root keeps its place on the screen while the camera moves.
void PageScene_FollowCamera(Node* root, Node* cameraNode, int towardCamera);
// The nodes taken off the root again, the root destroyed.
void PageScene_Unhang(int32_t pageId, Node** root);
// The current scene of screen animation n, its first clip started when none
// plays yet; none without that animation.
Scene* PageScene_Current(int32_t pageId, int32_t n);
// The tree over the front end's scene: the main viewport's depth cleared, the
// tree drawn with the camera, and the lines of the batch (when there is one)
// after everything else of the pass.
void PageScene_Render(Node* root, Node* cameraNode, LineBatch* lines);
