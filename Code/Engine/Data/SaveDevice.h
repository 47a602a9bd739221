// Save storage: the memory-card operations of the save screens on the folder
// "SaveGame" of the working folder. A card holds save folders named
// "XXXXXXXX-NAME" from the save name's hash and its upper-cased text.
#pragma once

#include <cstddef>
#include <cstdint>

struct FsDirEntry;

// Every text the device writes (folder names, device paths, save names) fits
// in this many bytes with its terminator; longer save names are refused.
constexpr size_t kSaveDevicePathSize = 260;
constexpr int kSaveDeviceCards = 8;

// Also puts the test sources below back to the real ones.
void SaveDevice_Init();
// "ABCDEFGH" without a terminator; returns 8.
int SaveDevice_GetDriveLetters(char* out);
// The localised "LS_CardNamePC", the same for every card.
int SaveDevice_GetCardName(char card, char* out, size_t size);
// 0 when the name holds "\" or "/" or does not fit.
int SaveDevice_FolderName(const char* name, char* out);
// Makes "SaveGame" and the save's folder in it (either may exist) and writes
// the device path "X:\SaveGame\XXXXXXXX-NAME\". 0 on any other failure.
int SaveDevice_CreateFolder(char drive, const char* name, char* devicePath, const char* unused);
// A search handle on the first save folder (its save name in outName), or -1.
intptr_t SaveDevice_FindFirst(char drive, char* outName);
int SaveDevice_FindNext(intptr_t handle, char* outName);
void SaveDevice_FindClose(intptr_t handle);
// 1 when the entry is a folder whose name rebuilds from its own save name.
int SaveDevice_IsSaveFolder(const FsDirEntry* entry, char* outName);
// File operations on the device path without its drive ("%s%s" of the rest and the file).
int32_t SaveDevice_GetFileSize(const char* devicePath, const char* fileName);
// The new file replaces the old one only once it is whole.
int SaveDevice_WriteFile(const char* devicePath, const char* fileName, const void* data, uint32_t size);
int SaveDevice_ReadFile(const char* devicePath, const char* fileName, void* buffer, uint32_t size);
// 1 when the engine's file functions read the whole file.
int SaveDevice_FileExists(const char* path);
// Removes the save's file (the save name inside its folder) and then the
// folder when that is left empty. 0 when either removal fails.
int SaveDevice_DeleteSave(char drive, const char* name);
// Free bytes of the working folder's drive for the user, the largest 32-bit
// value when more.
uint32_t SaveDevice_GetFreeSpace(char card);
// Kilobytes rounded up, at least 1.
int32_t SaveDevice_SizeInKb(uint32_t bytes);
void SaveDevice_SetDescription(const char* text);

// For tests: the free bytes come from fn (none: the drive's own).
typedef uint32_t (*SaveDeviceFreeSpaceFn)(char card);
void SaveDevice_SetFreeSpaceFn(SaveDeviceFreeSpaceFn fn);
// For tests: the operations named fail as on a real device: a write stops
// halfway, as on a disk that fills up; a delete removes nothing.
enum : uint32_t
{
    kSaveDeviceFailWrite = 1,
    kSaveDeviceFailDelete = 2,
};
void SaveDevice_SetFailures(uint32_t operations);

// Stands in for any operation that has nothing to do here (formatting a
// card): returns 1. Converts to a function pointer of any arguments.
template <typename... Args>
int Stub_ReturnTrue(Args...)
{
    return 1;
}
