// Localised text: per-language text files of "KEY=text" lines, loaded at
// start-up. A key defined again adds a numbered variant; names in angle
// brackets defined on "<NAME>=value" lines (or by the game) are macros,
// replaced in the lines after them.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kLanguageCount = 17;
constexpr size_t kLocalTextSize = 1024;

void LocalText_Init();
void LocalText_Shutdown();
// Picks the language (with -1, from the first line of "folder\language.txt")
// and loads "folder\NAME_PC.txt", then "folder\NAME.txt", from the data folder.
void LocalText_LoadLanguage(const char* folder, int language);
void LocalText_LoadFile(const char* path);
// Copies the text of (key, variant) into the buffer, at most size - 1
// characters; a missing text copies the empty text. None without a key or buffer.
char* LocalText_Get(const char* key, int variant, char* buffer, size_t size);
char* LocalText_GetByHash(uint32_t keyHash, int variant, char* buffer, size_t size);
uint32_t LocalText_HashKey(const char* key);
int LocalText_Exists(const char* key, int variant);
int LocalText_CountVariants(uint32_t keyHash);
// Macro names are matched with their case.
void LocalText_DefineMacro(const char* name, const char* value);
// The text with every macro replaced, cut at 1,023 characters and at size - 1.
char* LocalText_ExpandMacros(char* out, size_t size, const char* text);
const char* LocalText_GetLanguageName(int index);
