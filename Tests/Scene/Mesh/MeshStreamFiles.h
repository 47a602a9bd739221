// Mesh streams and their side files written into the data cache for the tests.
#pragma once

#include "../../Kits/Graphics/World/StreamBytes.h"
#include "Engine/Data/FileSys.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace test
{
// The cache file of a cache name, as a path of this system.
inline std::string CacheFile(const char* cacheName, const char* extension)
{
    char path[260];
    Cache_PathForName(path, sizeof path, cacheName, 0, "%s", extension);
    std::string file = std::string("DATA/") + path;
    std::replace(file.begin(), file.end(), '\\', '/');
    return file;
}

inline void Write(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A triangle stream with the given number of materials, the triangle using the first.
inline std::string Stream(uint32_t materials = 1, uint8_t red = 10)
{
    kittest::GeometryDesc d = kittest::Triangle();
    d.materialIndices.assign(materials, -1);
    d.materials.clear();
    for (uint32_t i = 0; i < materials; ++i)
        d.materials.push_back(kittest::MaterialChunk(red, 20, 30, 255));
    return kittest::AtomicChunk(kittest::GeometryChunk(d)).Str();
}
} // namespace test
