// Files and folders under the game's Windows-style names. A name may use "\"
// or "/" and any case: it is tried as it stands, and else each part is matched
// without case against what its folder holds. A part that does not exist yet
// (a file or folder being made) keeps the case it was given; the parts before
// it take the case they have on disk. Every open in the program comes here.
#pragma once

#include <cstddef>
#include <cstdint>

// The on-disk path of a name. Returns 1 when it names something that exists, 0
// when not (out still gets the path a new file of that name would have) or
// when the path does not fit in out (out is then empty).
int FsPath_Resolve(const char* name, char* out, size_t outSize);

struct FsFile;

// The C run-time's modes ("r", "rb", "w", "a+", ...). A mode without "b" is
// text mode: reads drop the CR of each CRLF. Folders never open as files.
FsFile* FsFile_Open(const char* name, const char* mode);
int FsFile_Close(FsFile* file);
size_t FsFile_Read(void* buffer, size_t size, size_t count, FsFile* file);
size_t FsFile_Write(const void* buffer, size_t size, size_t count, FsFile* file);
// One line with its line feed, at most size - 1 characters; none at the end.
char* FsFile_GetString(char* buffer, int size, FsFile* file);
int FsFile_PutString(const char* text, FsFile* file);
int FsFile_Eof(FsFile* file);
// origin: SEEK_SET, SEEK_CUR or SEEK_END; 0 on success.
int FsFile_Seek(FsFile* file, long offset, int origin);
int FsFile_Flush(FsFile* file);
long FsFile_Tell(FsFile* file);

// 1 for an existing file (not a folder).
int FsFile_Exists(const char* name);
// Last-write time in nanoseconds; 0 when the file cannot be found.
int FsFile_GetModifiedTime(const char* name, int64_t* nanoseconds);
// Writes the bytes to a temporary file beside the target, flushes it to disk
// and renames it over the target, so the old file stays whole until the new
// one is complete. 1 when every byte was written.
int FsFile_WriteWhole(const char* name, const void* data, size_t size);
// For tests: whole-file writes stop after that many bytes, as on a disk that
// fills up (SIZE_MAX, the start value: no limit).
void FsFile_SetWriteLimit(size_t bytes);
// Removes a file (not a folder). 1 when it was removed.
int FsFile_Remove(const char* name);

// Makes one folder; its parent must exist. An existing folder is success.
int FsDir_Create(const char* name);
// Removes an empty folder. 1 when it was removed.
int FsDir_Remove(const char* name);

struct FsDir;

struct FsDirEntry
{
    char name[256];
    int isDirectory;
};

// A listing of a folder's entries, "." and ".." left out.
FsDir* FsDir_Open(const char* name);
int FsDir_Next(FsDir* dir, FsDirEntry* entry);
void FsDir_Close(FsDir* dir);

// Free bytes for an unprivileged writer on the drive that holds the path.
uint64_t FsDisk_GetFreeBytes(const char* name);
