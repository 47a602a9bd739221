/*
 * Keeps saves as folders on the local disk while callers work with memory cards and drive letters.
 * SaveDevice_FolderName turns a save name into a folder name, and SaveDevice_CreateFolder hands
 * out a device path with a drive letter; the file operations cut that drive off again, so all
 * cards share one folder. A search goes the other way and accepts a folder when its name can be
 * rebuilt from the save name inside it. It runs from FindFirst through FindNext to FindClose. Test
 * overrides for free space and failures sit in shared state that SaveDevice_Init resets.
 */
#include "Engine/Data/SaveDevice.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/LocalText.h"
#include "Platform/System/Files.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
constexpr const char* kSaveRoot = "SaveGame";
constexpr size_t kDescriptionSize = 128;
constexpr size_t kHashDigits = 8;

char g_description[kDescriptionSize];
SaveDeviceFreeSpaceFn g_freeSpace = nullptr;
uint32_t g_failures = 0;

// The device path without its drive ("X:\").
const char* WithoutDrive(const char* devicePath)
{
    // "B:\SaveGame\X\" becomes "SaveGame\X\"; the letter itself is not looked at. A text under
    // three characters gives an empty one, so the pointer stays inside the string.
    return std::strlen(devicePath) >= 3 ? devicePath + 3 : "";
}

int FilePath(const char* devicePath, const char* fileName, char* out, size_t size)
{
    if (!devicePath || !fileName)
        return 0;
    const int length = std::snprintf(out, size, "%s%s", WithoutDrive(devicePath), fileName);
    // snprintf returns the length it needed, so a length equal to size already means the text was
    // cut.
    return length >= 0 && size_t(length) < size;
}

// "SaveGame\FOLDER" of a save name, with "\NAME" when file is set.
int SavePath(const char* name, int file, char* out, size_t size)
{
    char folder[kSaveDevicePathSize];
    // This refuses slashes in the name, so the name added as the file below cannot add folder
    // levels. The file keeps the name's own case, while the folder is upper-cased.
    if (!SaveDevice_FolderName(name, folder))
        return 0;
    const int length = file ? std::snprintf(out, size, "%s\\%s\\%s", kSaveRoot, folder, name)
                            : std::snprintf(out, size, "%s\\%s", kSaveRoot, folder);
    return length >= 0 && size_t(length) < size;
}

int IsEmptyFolder(const char* path)
{
    FsDir* dir = FsDir_Open(path);
    if (!dir)
        return 0;
    FsDirEntry entry;
    const int empty = !FsDir_Next(dir, &entry);
    FsDir_Close(dir);
    return empty;
}

// Walks "SaveGame" to the next save folder.
int NextSave(FsDir* dir, char* outName)
{
    FsDirEntry entry;
    while (FsDir_Next(dir, &entry))
    {
        if (SaveDevice_IsSaveFolder(&entry, outName))
            return 1;
    }
    return 0;
}
} // namespace

void SaveDevice_Init()
{
    g_description[0] = '\0';
    g_freeSpace = nullptr;
    g_failures = 0;
}

int SaveDevice_GetDriveLetters(char* out)
{
    for (int i = 0; i < kSaveDeviceCards; ++i)
        out[i] = static_cast<char>('A' + i);
    return kSaveDeviceCards;
}

int SaveDevice_GetCardName(char card, char* out, size_t size)
{
    LocalText_Get("LS_CardNamePC", 0, out, size);
    return 1;
}

int SaveDevice_FolderName(const char* name, char* out)
{
    if (!name || !out || std::strpbrk(name, "\\/"))
        return 0;
    const int length = std::snprintf(out, kSaveDevicePathSize, "%.8x-%s", Hash_String(name, 0, 1), name);
    // The hash digits and the dash take nine characters, which leaves 250 for the name. A cut name
    // would lead to another folder, so the output is emptied instead.
    if (length < 0 || size_t(length) >= kSaveDevicePathSize)
    {
        out[0] = '\0';
        return 0;
    }
    for (char* p = out; *p; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return 1;
}

int SaveDevice_CreateFolder(char drive, const char* name, char* devicePath, const char* unused)
{
    char folder[kSaveDevicePathSize];
    char path[kSaveDevicePathSize];
    if (!SaveDevice_FolderName(name, folder))
        return 0;
    const int length = std::snprintf(path, sizeof path, "%c:\\%s\\%s\\", drive, kSaveRoot, folder);
    if (length < 0 || size_t(length) >= sizeof path)
        return 0;
    // The root comes first, as the save's folder is made inside it.
    if (!FsDir_Create(kSaveRoot) || !FsDir_Create(WithoutDrive(path)))
        return 0;
    // Written only once both folders exist, so a failed call leaves the caller's buffer as it was.
    if (devicePath)
        std::memcpy(devicePath, path, size_t(length) + 1);
    return 1;
}

intptr_t SaveDevice_FindFirst(char drive, char* outName)
{
    FsDir* dir = FsDir_Open(kSaveRoot);
    if (!dir)
        return -1;
    // The folder is closed here when it holds no save, so -1 needs no FindClose. A real handle
    // stays open even after FindNext returns 0.
    if (!NextSave(dir, outName))
    {
        FsDir_Close(dir);
        return -1;
    }
    return reinterpret_cast<intptr_t>(dir);
}

int SaveDevice_FindNext(intptr_t handle, char* outName)
{
    if (handle == -1 || handle == 0)
        return 0;
    return NextSave(reinterpret_cast<FsDir*>(handle), outName);
}

void SaveDevice_FindClose(intptr_t handle)
{
    if (handle != -1 && handle != 0)
        FsDir_Close(reinterpret_cast<FsDir*>(handle));
}

int SaveDevice_IsSaveFolder(const FsDirEntry* entry, char* outName)
{
    // With at least nine characters, the save name below starts at worst on the terminator. The
    // digits and the dash are not tested here; the comparison with the rebuilt name covers both.
    if (!entry || !entry->isDirectory || std::strlen(entry->name) <= kHashDigits)
        return 0;
    const char* name = entry->name + kHashDigits + 1;
    char rebuilt[kSaveDevicePathSize];
    if (!SaveDevice_FolderName(name, rebuilt) || strcasecmp(rebuilt, entry->name) != 0)
        return 0;
    if (outName)
        std::snprintf(outName, kSaveDevicePathSize, "%s", name);
    return 1;
}

int32_t SaveDevice_GetFileSize(const char* devicePath, const char* fileName)
{
    char path[kSaveDevicePathSize * 2];
    if (!FilePath(devicePath, fileName, path, sizeof path))
        return -1;
    FsFile* file = FsFile_Open(path, "rb");
    if (!file)
        return -1;
    const long size = FsFile_Seek(file, 0, SEEK_END) == 0 ? FsFile_Tell(file) : -1;
    FsFile_Close(file);
    // A size above INT32_MAX would not fit the result and is reported as -1, like a file that does
    // not open.
    return size >= 0 && size <= INT32_MAX ? int32_t(size) : -1;
}

int SaveDevice_WriteFile(const char* devicePath, const char* fileName, const void* data, uint32_t size)
{
    char path[kSaveDevicePathSize * 2];
    if (!FilePath(devicePath, fileName, path, sizeof path) || (!data && size))
        return 0;
    if (!(g_failures & kSaveDeviceFailWrite))
        return FsFile_WriteWhole(path, data, size);
    // The limit belongs to the file layer, not to this call, so it is lifted again before
    // returning; otherwise later writes would be cut too. A size of 100 stops at 50 bytes.
    FsFile_SetWriteLimit(size / 2);
    const int written = FsFile_WriteWhole(path, data, size);
    FsFile_SetWriteLimit(SIZE_MAX);
    return written;
}

int SaveDevice_ReadFile(const char* devicePath, const char* fileName, void* buffer, uint32_t size)
{
    char path[kSaveDevicePathSize * 2];
    if (!FilePath(devicePath, fileName, path, sizeof path))
        return 0;
    FsFile* file = FsFile_Open(path, "rb");
    if (!file)
        return 0;
    // A size of 0 succeeds when the file opens. A file longer than size also succeeds, with only
    // its first bytes read.
    const size_t read = size ? FsFile_Read(buffer, 1, size, file) : 0;
    FsFile_Close(file);
    return read == size;
}

int SaveDevice_FileExists(const char* path)
{
    uint32_t size = 0;
    void* block = File_LoadWhole(path, &size);
    Mem_Free(block);
    return block != nullptr;
}

int SaveDevice_DeleteSave(char drive, const char* name)
{
    char file[kSaveDevicePathSize * 2];
    char folder[kSaveDevicePathSize * 2];
    if (!SavePath(name, 1, file, sizeof file) || !SavePath(name, 0, folder, sizeof folder))
        return 0;
    // The file goes first, because the folder is removed only when nothing is left in it. Other
    // files keep the folder, and the call still succeeds.
    if ((g_failures & kSaveDeviceFailDelete) || !FsFile_Remove(file))
        return 0;
    return !IsEmptyFolder(folder) || FsDir_Remove(folder);
}

uint32_t SaveDevice_GetFreeSpace(char card)
{
    if (g_freeSpace)
        return g_freeSpace(card);
    const uint64_t bytes = FsDisk_GetFreeBytes(".");
    return bytes > UINT32_MAX ? UINT32_MAX : uint32_t(bytes);
}

int32_t SaveDevice_SizeInKb(uint32_t bytes)
{
    // 1,025 bytes give 1 + 1 = 2. Adding 1,023 before dividing would wrap for sizes near the
    // 32-bit limit.
    const uint32_t kb = bytes / 1024u + (bytes % 1024u ? 1u : 0u);
    return kb ? int32_t(kb) : 1;
}

void SaveDevice_SetDescription(const char* text)
{
    std::snprintf(g_description, sizeof g_description, "%s", text ? text : "");
}

void SaveDevice_SetFreeSpaceFn(SaveDeviceFreeSpaceFn fn)
{
    g_freeSpace = fn;
}

void SaveDevice_SetFailures(uint32_t operations)
{
    g_failures = operations;
}
