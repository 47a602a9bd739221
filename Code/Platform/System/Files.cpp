/*
 * Opens, reads, writes and lists files whose names may differ from the disk in case and
 * separators. Functions that take a name first pass it through Resolve, which tries it as it
 * stands and then walks it part by part against the folder listings cached in g_listings. Calls
 * that create or remove something then use Forget to drop a listing that has become stale. Open
 * files carry a text flag, and the CR of a CRLF is dropped while reading, not by the stream. The
 * cache and the write limit are plain globals without a lock.
 */
#include "Platform/System/Files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

struct FsFile
{
    FILE* stream;
    bool text;
};

struct FsDir
{
    DIR* dir;
    // The resolved folder, kept so that FsDir_Next can stat an entry by its full path.
    std::string path;
};

namespace
{
// Only FsFile_WriteWhole obeys this limit; FsFile_Write goes straight to the stream.
size_t g_writeLimit = SIZE_MAX;

// What each folder held when it was last listed. A name missing from a listing
// lists the folder again, so files made since are found.
std::unordered_map<std::string, std::vector<std::string>> g_listings;

// The result refers into the cache. It survives other folders being added, but listing this folder
// again or forgetting it invalidates the names, so callers copy what they need at once.
const std::vector<std::string>& ListFolder(const std::string& folder)
{
    // The entry is made even when opendir fails, so a folder that cannot be read counts as an
    // empty one.
    std::vector<std::string>& names = g_listings[folder];
    names.clear();
    if (DIR* dir = opendir(folder.empty() ? "." : folder.c_str()))
    {
        while (const dirent* entry = readdir(dir))
        {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        }
        closedir(dir);
    }
    return names;
}

bool PathExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The exact name wins over one that differs only in case.
const std::string* FindNoCase(const std::vector<std::string>& names, const std::string& part)
{
    for (const std::string& name : names)
    {
        if (name == part)
            return &name;
    }
    for (const std::string& name : names)
    {
        if (strcasecmp(name.c_str(), part.c_str()) == 0)
            return &name;
    }
    return nullptr;
}

// The name of a part as its folder holds it, or none. A cached name is checked
// on disk, so removed files and another working folder list again.
const std::string* FindInFolder(const std::string& folder, const std::string& part)
{
    auto cached = g_listings.find(folder);
    if (cached != g_listings.end())
    {
        const std::string* name = FindNoCase(cached->second, part);
        if (name && PathExists(Join(folder, *name)))
            return name;
    }
    return FindNoCase(ListFolder(folder), part);
}

// Takes a path without a trailing slash and drops the listing of its parent: "data/a.txt" erases
// "data", and a bare "a.txt" erases the empty key that stands for the working folder.
void Forget(const std::string& path)
{
    const size_t slash = path.rfind('/');
    g_listings.erase(slash == std::string::npos ? std::string() : path.substr(0, slash));
}

// "\" becomes "/" and runs of separators become one.
std::string Normalise(const char* name)
{
    std::string path;
    for (const char* p = name; *p; ++p)
    {
        const char c = *p == '\\' ? '/' : *p;
        if (c == '/' && !path.empty() && path.back() == '/')
            continue;
        path += c;
    }
    return path;
}

// Gives the on-disk spelling even when the result is false, because callers that create files need
// it. If the disk holds "data/maps", then "Data\Maps\New.txt" becomes "data/maps/New.txt" and the
// result is false.
bool Resolve(const char* name, std::string* out)
{
    const std::string path = Normalise(name ? name : "");
    if (path.empty())
    {
        out->clear();
        return false;
    }
    if (PathExists(path))
    {
        *out = path;
        return true;
    }
    std::string resolved = path[0] == '/' ? "/" : "";
    bool found = true;
    // An absolute path starts at 1, past the slash already in resolved; a relative one starts at
    // 0.
    size_t start = resolved.size();
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        // At this point resolved is empty or ends in a slash. The slash is cut to match the cache
        // keys ("data/" gives "data"), except for the root, which would otherwise turn into the
        // working folder.
        const std::string folder = resolved.empty() || resolved == "/" ? resolved : resolved.substr(0, resolved.size() - 1);
        std::string real = part;
        // Listings leave out "." and "..", so these are copied without a lookup. After the first
        // miss nothing below can exist, and the remaining parts keep the spelling they were given.
        if (found && part != "." && part != "..")
        {
            if (const std::string* name = FindInFolder(folder, part))
                real = *name;
            else
                found = false;
        }
        resolved += real;
        if (end < path.size())
            resolved += '/';
    }
    *out = resolved;
    return found;
}

bool IsDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

int FsPath_Resolve(const char* name, char* out, size_t outSize)
{
    std::string path;
    const bool exists = Resolve(name, &path);
    if (!out || outSize == 0)
        return 0;
    // Equality fails too, since the terminator needs a byte: a path of 10 characters needs an
    // outSize of 11.
    if (path.size() >= outSize)
    {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return exists;
}

FsFile* FsFile_Open(const char* name, const char* mode)
{
    if (!mode)
        return nullptr;
    std::string path;
    const bool exists = Resolve(name, &path);
    if (path.empty())
        return nullptr;
    // fopen can succeed on a folder in read mode, so folders are turned away beforehand.
    if (exists && IsDirectory(path))
        return nullptr;
    std::string cMode;
    bool text = true;
    // Both "b" and "t" are taken out, so "rt" opens as "r" with text set and "rb" as "r" without
    // it. Nothing is translated on writing: a line feed stays a single byte in either mode.
    for (const char* m = mode; *m; ++m)
    {
        if (*m == 'b')
            text = false;
        else if (*m != 't')
            cMode += *m;
    }
    FILE* stream = std::fopen(path.c_str(), cMode.c_str());
    if (!stream)
        return nullptr;
    // The open has just created the file, so the cached listing of its folder lacks it.
    if (!exists)
        Forget(path);
    return new FsFile{stream, text};
}

int FsFile_Close(FsFile* file)
{
    if (!file)
        return EOF;
    // The handle is freed even when fclose reports an error, so it must not be used again after
    // any result.
    const int result = std::fclose(file->stream);
    delete file;
    return result;
}

size_t FsFile_Read(void* buffer, size_t size, size_t count, FsFile* file)
{
    if (!file || size == 0 || count == 0)
        return 0;
    // Keeps size * count below from overflowing; fewer items than asked for are then read.
    if (count > SIZE_MAX / size)
        count = SIZE_MAX / size;
    // The program reads files from one thread at a time: no stream locks.
    if (!file->text)
        return fread_unlocked(buffer, size, count, file->stream);

    // Text mode: keep reading until the request is met or the file ends, so
    // dropped CRs do not shorten the result.
    char* out = static_cast<char*>(buffer);
    const size_t wanted = size * count;
    size_t have = 0;
    while (have < wanted)
    {
        // Each pass reads what is still missing and closes the gaps in place. With 4 bytes wanted
        // from "a\r\nbc", the first pass reads "a\r\nb" and keeps "a\nb", and the second reads the
        // one byte "c".
        const size_t got = fread_unlocked(out + have, 1, wanted - have, file->stream);
        if (got == 0)
            break;
        size_t kept = have;
        for (size_t i = have; i < have + got; ++i)
        {
            if (out[i] == '\r')
            {
                if (i + 1 < have + got)
                {
                    if (out[i + 1] == '\n')
                        continue;
                }
                else
                {
                    // A CR at the end of the chunk has its partner still in the stream. If a line
                    // feed follows, it takes the CR's place; any other byte is pushed back and the
                    // CR is kept.
                    const int next = std::fgetc(file->stream);
                    if (next == '\n')
                    {
                        out[kept++] = '\n';
                        continue;
                    }
                    if (next != EOF)
                        std::ungetc(next, file->stream);
                }
            }
            out[kept++] = out[i];
        }
        have = kept;
    }
    // Counts whole items only; bytes of a last partial item are in the buffer and consumed from
    // the stream, but not reported.
    return have / size;
}

size_t FsFile_Write(const void* buffer, size_t size, size_t count, FsFile* file)
{
    if (!file)
        return 0;
    return std::fwrite(buffer, size, count, file->stream);
}

char* FsFile_GetString(char* buffer, int size, FsFile* file)
{
    if (!file || !buffer || size <= 0)
        return nullptr;
    if (!std::fgets(buffer, size, file->stream))
        return nullptr;
    if (file->text)
    {
        const size_t length = std::strlen(buffer);
        if (length >= 2 && buffer[length - 2] == '\r' && buffer[length - 1] == '\n')
        {
            buffer[length - 2] = '\n';
            buffer[length - 1] = '\0';
        }
        else if (length >= 1 && buffer[length - 1] == '\r')
        {
            // The line filled the buffer just before its line feed.
            const int next = std::fgetc(file->stream);
            // With size 4 and the line "ab\r\n", fgets returns "ab\r"; the line feed fetched here
            // makes it "ab\n", so the next call does not see an empty line.
            if (next == '\n')
                buffer[length - 1] = '\n';
            else if (next != EOF)
                std::ungetc(next, file->stream);
        }
    }
    return buffer;
}

int FsFile_PutString(const char* text, FsFile* file)
{
    if (!file || !text)
        return EOF;
    return std::fputs(text, file->stream);
}

int FsFile_Eof(FsFile* file)
{
    // A null file counts as ended, which lets loops that read until the end stop.
    return file ? std::feof(file->stream) : 1;
}

int FsFile_Seek(FsFile* file, long offset, int origin)
{
    return file ? std::fseek(file->stream, offset, origin) : -1;
}

int FsFile_Flush(FsFile* file)
{
    return file ? std::fflush(file->stream) : EOF;
}

long FsFile_Tell(FsFile* file)
{
    // Positions count bytes on disk, so after a text read that dropped CRs this has moved further
    // than the number of characters returned.
    return file ? std::ftell(file->stream) : -1;
}

int FsFile_Exists(const char* name)
{
    std::string path;
    if (!Resolve(name, &path))
        return 0;
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int FsFile_GetModifiedTime(const char* name, int64_t* nanoseconds)
{
    std::string path;
    struct stat info;
    if (!Resolve(name, &path) || stat(path.c_str(), &info) != 0)
        return 0;
    if (nanoseconds)
        *nanoseconds = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return 1;
}

int FsFile_WriteWhole(const char* name, const void* data, size_t size)
{
    std::string path;
    // The result is not needed, as the file may be new. For an existing file the path has its
    // on-disk case, so the rename replaces it and does not add a second spelling.
    Resolve(name, &path);
    if (path.empty() || IsDirectory(path))
        return 0;
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return 0;
    const char* bytes = static_cast<const char*>(data);
    // With a limit of 10 and 25 bytes to write, the loop stops at 10, written differs from size,
    // and the call fails with the old file untouched.
    const size_t room = std::min(size, g_writeLimit);
    size_t written = 0;
    while (written < room)
    {
        const ssize_t n = write(fd, bytes + written, room - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    const bool complete = written == size && fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is closed on failure as well. The
    // rename is tried only after everything before it succeeded.
    if (close(fd) != 0 || !complete || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        unlink(temporary.c_str());
        return 0;
    }
    Forget(path);
    return 1;
}

void FsFile_SetWriteLimit(size_t bytes)
{
    g_writeLimit = bytes;
}

int FsFile_Remove(const char* name)
{
    std::string path;
    if (!Resolve(name, &path) || IsDirectory(path) || unlink(path.c_str()) != 0)
        return 0;
    Forget(path);
    return 1;
}

int FsDir_Create(const char* name)
{
    std::string path;
    if (Resolve(name, &path))
        return IsDirectory(path);
    if (path.empty())
        return 0;
    // Without this, Forget would take "saves/" for an entry inside "saves" and leave the parent's
    // listing stale.
    if (path.back() == '/')
        path.pop_back();
    // The folder may have appeared since Resolve looked, and that still counts as success.
    if (mkdir(path.c_str(), 0777) != 0)
        return IsDirectory(path);
    Forget(path);
    return 1;
}

int FsDir_Remove(const char* name)
{
    std::string path;
    if (!Resolve(name, &path) || !IsDirectory(path))
        return 0;
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (rmdir(path.c_str()) != 0)
        return 0;
    Forget(path);
    return 1;
}

FsDir* FsDir_Open(const char* name)
{
    std::string path;
    if (!Resolve(name, &path))
        return nullptr;
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return nullptr;
    return new FsDir{dir, path};
}

int FsDir_Next(FsDir* dir, FsDirEntry* entry)
{
    if (!dir || !entry)
        return 0;
    while (const dirent* next = readdir(dir->dir))
    {
        if (std::strcmp(next->d_name, ".") == 0 || std::strcmp(next->d_name, "..") == 0)
            continue;
        // Names that do not fit with their terminator are skipped, not cut, which is what makes
        // the strcpy below fit.
        if (std::strlen(next->d_name) >= sizeof entry->name)
            continue;
        std::strcpy(entry->name, next->d_name);
        // stat follows symbolic links, so a link to a folder is reported as a folder.
        entry->isDirectory = IsDirectory(dir->path + "/" + next->d_name);
        return 1;
    }
    return 0;
}

void FsDir_Close(FsDir* dir)
{
    if (!dir)
        return;
    closedir(dir->dir);
    delete dir;
}

uint64_t FsDisk_GetFreeBytes(const char* name)
{
    std::string path;
    Resolve(name, &path);
    struct statvfs info;
    // An empty name asks about the working folder. A path that does not exist makes statvfs fail,
    // so 0 can mean a failure as well as a full disk.
    if (statvfs(path.empty() ? "." : path.c_str(), &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}
