// The main menu's pages of settings and extras, as the page table calls
// them: the game set-up pages (game type, the options menu, the kart set-up
// mirror, the taxi limits), the sound options with their two sliders, the
// quit page, the controller pages with their pad model and the information
// pages of the extras gallery.
#pragma once

#include <cstdint>

struct LineBatch;

// "FrontEnd_PlayGame": the game type chosen there sets the game mode on exit.
void FrontEnd_PlayGame_Enter(float* frameTime);
void FrontEnd_PlayGame_Exit(float* frameTime);
// "FrontEnd_Options" (and the update of "FrontEnd_PlayGame"): the text
// section of the focused item.
void FrontEnd_Options_Enter(float* frameTime);
void FrontEnd_Options_Update(float* frameTime);
// "FrontEnd_VehicleSetup": the focus stays on the chosen game type.
void FrontEnd_VehicleSetup_Update(float* frameTime);
// "FrontEnd_TimeGame" and "FrontEnd_MoneyGame": the taxi limit of the item.
void FrontEnd_TimeGame_Exit(float* frameTime);
void FrontEnd_MoneyGame_Exit(float* frameTime);

// "FrontEnd_SoundOptions": Left and Right step the music and effects volumes.
void FrontEnd_SoundOptions_Enter(float* frameTime);
void FrontEnd_SoundOptions_Exit(float* frameTime);
void FrontEnd_SoundOptions_Update(float* frameTime);
void FrontEnd_SoundOptions_Render(float* frameTime);

// "FrontEnd_QuitGame": Select opens the item's web address and quits.
void FrontEnd_QuitGame_Update(float* frameTime);

// "FrontEnd_ControllerOptions": the pad turns its focused button to the viewer.
void FrontEnd_ControllerOptions_Enter(float* frameTime);
void FrontEnd_ControllerOptions_Exit(float* frameTime);
void FrontEnd_ControllerOptions_Update(float* frameTime);
void FrontEnd_ControllerOptions_Render(float* frameTime);
void FrontEnd_ControllerOptions_Render2(float* frameTime);
// The lines the page has added since its last drawing; none off the page.
const LineBatch* FrontEnd_ControllerOptions_GetLines();
// "FrontEnd_ControllerOptions2": a tour of every button, one a second.
void FrontEnd_ControllerOptions2_Enter(float* frameTime);
void FrontEnd_ControllerOptions2_Exit(float* frameTime);
void FrontEnd_ControllerOptions2_Update(float* frameTime);
void FrontEnd_ControllerOptions2_Render(float* frameTime);
// The entry the tour shows now; -1 off the page.
int32_t FrontEnd_ControllerOptions2_GetHighlighted();

// "Information_Main" and "Information_Sub1" to "Sub9": items unlock by stars
// and may play a movie.
void Information_Enter(float* frameTime);
void Information_Update(float* frameTime);
void Information_Render2(float* frameTime);
