// The objects of a level, made from its model: the road with its start line,
// kerbs, verges, walls, terrain, the floor of an infield, the plane that
// catches falls, the gantry, ramps and water patches, the sky domes, and the
// outline and blip of the HUD's map. Lit surfaces carry their shading in a
// colour map ("shade"), so they read the same with or without lights.
#pragma once

#include "Tools/Bitmap.h"
#include "Tools/LwoWrite.h"
#include "Tools/TrackModel.h"

#include <cstdint>
#include <string>
#include <vector>

struct TrackObject
{
    // What the level's definition of it makes: a ground (of the kind), a
    // fixed prop, or nothing (no definition: skies and the map's parts).
    enum class Role
    {
        Ground,
        Fixed,
        None,
    };
    std::string name; // the file Levels\LEVEL\NAME.lwo and the definition NAME.cfg
    LwoDesc object;
    Role role = Role::None;
    uint32_t groundKind = 0;
    bool drawn = true;     // has a visual model
    bool physical = true;  // has a collision model
    bool concave = true;   // its collision is its triangles, else their hull
    bool phantom = false;
    bool placed = false;   // made about its own origin and placed by a node
    float friction = 1;
};

// The level's objects and the bitmaps they name.
void TrackMesh_Build(const TrackModel& model, std::vector<TrackObject>* objects, std::vector<BitmapDesc>* bitmaps);
// The sun's direction, towards it, from the description.
LwoVec3 TrackMesh_Sun(const TrackDesc& desc);
