// The cache files of the fuzz targets that read the engine's cache.
#pragma once

#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/LocalText.h"

#include <string>

namespace fuzz
{
// Where the engine's cache keeps the file of that name and extension, below
// the working folder (the cache must have been started).
inline std::string CacheFile(const char* name, const char* extension)
{
    char cache[256];
    Cache_PathForName(cache, sizeof cache, name, 0, "%s", extension);
    std::string path = std::string("DATA/") + cache;
    for (char& c : path)
        c = c == '\\' ? '/' : c;
    return path;
}

// The files, their cache, configuration and texts, started once.
inline void StartConfigFiles()
{
    FileSys_Init();
    Cache_Init(1);
    Config_Init();
    LocalText_Init();
}
} // namespace fuzz
