// "FrontEnd_Launch", where every game start ends: the loading picture fades
// in over the menus from 0.7 s, and at 1.7 s the page asks for page 0, whose
// change runs its exit: game state 2, and the front end ends.
#pragma once

void FrontEnd_Launch_Enter(float* unused);
void FrontEnd_Launch_Update(float* frameTime);
void FrontEnd_Launch_Render(float* unused);
void FrontEnd_Launch_Exit(float* unused);
