// Full-screen splash images with fades, as the logo lists show them.
#pragma once

// Shows the image for displayTime seconds (at least 0.25): a 0.25 s fade-in
// from black and, with fadeOut, a 0.25 s fade-out ending on a black frame.
// A skippable splash ends on Return or a pad's face button; Escape also skips
// every later skippable splash.
void Splash_Show(const char* imageName, float displayTime, int fadeOut, int skippable);
void Splash_SetSkipAll(int flag);
int Splash_GetSkipAll();
