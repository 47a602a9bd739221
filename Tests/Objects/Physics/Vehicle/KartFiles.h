// The sample kart's sources in a test's data folder: its configuration,
// compiled with one text replaced where the game loads it from, and its scene.
#pragma once

#include "Engine/Data/FileSys.h"
#include "Platform/System/Files.h"
#include "Support/TestSupport.h"
#include "Tools/ConfigSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test
{
inline const char* const kKartConfig = "Configs\\Vehicles\\Kart.cfg";

// A file of the sample data's sources, below Data/DATA.
inline std::string KartSource(const std::string& relative)
{
    return ReadFile(std::string(KILN_DATA_SOURCE_DIR) + "/DATA/" + relative);
}

// The text with its first "from" replaced by "to"; an empty "from" keeps it.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return text;
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The sample configuration with one text replaced, compiled to where it loads from.
inline void WriteKartConfig(const std::string& from = "", const std::string& to = "")
{
    std::vector<ConfigSourceEntry> entries;
    std::string error;
    ASSERT_TRUE(ConfigSource_Parse(Replaced(KartSource("Configs/Vehicles/Kart.cfg"), from, to), &entries, &error))
        << error;
    char cache[64];
    Cache_PathForName(cache, sizeof cache, kKartConfig, 0, "cfb");
    char path[256];
    FsPath_Resolve((std::string("DATA\\") + cache).c_str(), path, sizeof path);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(ConfigSource_Write(entries, path));
}

// The sample kart's scene with one text replaced, as DATA/Scenes/Vehicles/NAME.lws.
inline void WriteKartScene(const std::string& name, const std::string& from = "", const std::string& to = "")
{
    WriteFile("DATA/Scenes/Vehicles/" + name + ".lws", Replaced(KartSource("Scenes/Vehicles/Kart.lws"), from, to));
}
} // namespace test
