/*
 * Builds a stream's path and reports it only if the file there can be opened for reading.
 */
#include "Engine/Movie.h"

#include "Platform/Files.h"

#include <cstdio>

int Movie_FindStream(int fromParent, const char* name, const char* extension, char* out, size_t size)
{
    char path[1024];
    const int length =
        std::snprintf(path, sizeof path, "%sStreams\\%s.%s", fromParent ? "..\\" : "", name ? name : "", extension ? extension : "");
    // A length equal to size is refused too, as the terminator needs a byte.
    if (length < 0 || size_t(length) >= sizeof path || !out || size_t(length) >= size)
        return 0;
    FsFile* file = FsFile_Open(path, "r");
    if (!file)
        return 0;
    FsFile_Close(file);
    std::snprintf(out, size, "%s", path);
    return 1;
}
