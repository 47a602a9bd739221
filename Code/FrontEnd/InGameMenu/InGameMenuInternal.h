// What the in-game menu's files share.
#pragma once

#include "FrontEnd/InGameMenu/InGameMenu.h"

// A sound of the menu's list by name ("moveFocus", "back", "select"), at full volume.
void InGameMenu_PlaySound(const InGameMenu* menu, const char* name);
