// The font module's record of drawn strings, inside the module.
#pragma once

void FontRecord_Add(const char* text, float x, float y, float width, float height);
