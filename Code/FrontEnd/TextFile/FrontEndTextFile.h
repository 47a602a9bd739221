// Page text files: configuration files of sections "Section0", "Section1",
// ... each a slide of up to 32 positioned texts and images ("Item%d" as
// "x, y, size" with "Item%dText", "Item%dImage", "Item%dBox", "Item%dColour",
// "Item%dAlpha", "Item%dFont", "Item%dSpacing"). A slide fades in and out
// and gives way to the next by itself, or stays (static), or follows the
// page's focused item (indexed).
#pragma once

#include <cstddef>
#include <cstdint>

struct FrontEndTextFile;
struct FrontEndTextSection;

// Replaces the record with the file's sections; with no file the record is
// left empty. Texts beginning "LS" are localisation keys.
void FrontEnd_LoadTextFile(const char* fileName, FrontEndTextFile* textFile);
void FrontEnd_FreeTextFile(FrontEndTextFile* textFile);
// Times the slides: section alpha and the change to the next section.
void FrontEnd_TextFile_Update(FrontEndTextFile* textFile, float dt);
// The current section's texts (with their shadows) and images.
void FrontEnd_TextFile_Render(FrontEndTextFile* textFile, int32_t textPass, int32_t imagePass);
// Makes a section current (clamped to those there are; nothing without
// sections) and shows its images.
void FrontEnd_TextFile_SetSection(FrontEndTextFile* textFile, int32_t index);
// None out of range.
FrontEndTextSection* FrontEnd_TextFile_GetSection(FrontEndTextFile* textFile, int32_t index);
// Every section's time and alpha back to 0, as a page entered starts its slides.
void FrontEnd_TextFile_Restart(FrontEndTextFile* textFile);
// A value beginning "LS" is replaced by its localised text; any other is copied as it is.
void FrontEnd_GetDisplayText(char* target, size_t size, const char* value);
