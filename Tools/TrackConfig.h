// The configuration sources of a level: the definitions of its own objects
// (grounds and fixed props, under Configs\Levels\LEVEL) and, for the level and
// each variant, the four level files a level page names: the day, night,
// reverse and night-reverse "TrackConfig"s (Configs\Levels\NAME.cfg,
// NAME_Night.cfg, NAME_Reverse.cfg, NAME_NightReverse.cfg), the day one again
// under each alias.
#pragma once

#include "Tools/TrackMesh.h"

#include <string>
#include <vector>

struct TrackConfigFile
{
    std::string name;   // the name the game loads it by
    std::string source; // for kiln-cfgc
};

std::vector<TrackConfigFile> TrackConfig_Files(const TrackDesc& desc, const std::vector<TrackObject>& objects);
// The names of a level's scenes: "Levels\NAME\Map.lws", "MapReverse.lws",
// "Grid.lws" and "GridReverse.lws"; its HUD map "Levels\NAME\HudMap.lws".
std::string TrackConfig_MapName(const std::string& level, bool reverse);
std::string TrackConfig_GridName(const std::string& level, bool reverse);
std::string TrackConfig_HudMapName(const std::string& level);
