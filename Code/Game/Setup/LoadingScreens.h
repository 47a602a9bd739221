// The loading screen's pictures and layout from "Configs\FrontEnd\Load.cfg",
// section "Images" (the frame, the bar or its indicator, their places and
// sizes on the 640 by 480 screen, and the twelve picture names) and section
// "Fonts" ("AnimatingFont", on when absent), into the shared front-end
// record; picture 0 becomes the loading screen's.
#pragma once

void GameData_LoadLoadingScreens();
// Releases the frame, bar and indicator sprites and the loading screen's picture.
void GameData_FreeLoadingScreens();
