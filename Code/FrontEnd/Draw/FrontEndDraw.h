// What the front end draws of its current page, on the virtual 640 by 480
// screen: the 3D scene behind the menus and the camera that looks at it, the
// item images and texts with their animated styles, the page title, the info
// line, the info bar and the star count; and the item animation itself.
#pragma once

#include <cstdint>

struct FrontEndItem;

// Shows the page's own scene, else the background scene (none with NoScene),
// moves it on by the frame time and puts the main camera at the background
// scene's first camera.
void FrontEnd_UpdateBackgroundScene(float frameTime);

// An item's styled values at their Hi (focused) or Lo ends, 1 for a style not
// set; a phase of 0 gets a random start between 0 and 1 second.
void FrontEnd_ResetItem(FrontEndItem* item, int32_t focused);
// One step of the focused item's values towards their Hi ends, and of its
// bob target; FrontEnd_UpdateItemLo is the same for the other items.
void FrontEnd_UpdateItemHi(FrontEndItem* item, float dt);
void FrontEnd_UpdateItemLo(FrontEndItem* item, float dt);

// The current page's item images (dimmed and locked when disabled) and the
// focused item's secondary images.
void FrontEnd_RenderItemImages();
// The current page's item texts, title and info line, fading in over the
// first half second on the page.
void FrontEnd_RenderItemTexts();
// The info bar and, on pages 3 to 34, the star count.
void FrontEnd_RenderInfoBar();
