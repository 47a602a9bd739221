// The scenes of a level: its map, whose nodes the race turns into objects and
// markers (sixteen grid positions in two staggered columns behind the line,
// a ring of waypoints from the line on, fixed camera points outside the
// track), the fly-over of the grid, and the HUD's map of the track.
#pragma once

#include "Tools/LwsWrite.h"
#include "Tools/TrackMesh.h"

#include <string>
#include <vector>

// The level's map scene, for the level (or a variant) and the direction; false
// with "LINE: what" when a node cannot be placed.
bool TrackNodes_Map(const TrackModel& model, const std::vector<TrackObject>& objects, const std::string& level,
                    bool reverse, LwsScene* out, std::string* error);
// One camera flying in over the grid and settling behind it.
LwsScene TrackNodes_FlyOver(const TrackModel& model, bool reverse);
// The outline seen from straight above with sixteen blips, "Blip_00" to
// "Blip_15", parked out of sight.
LwsScene TrackNodes_HudMap(const TrackModel& model);
// The waypoint's node name: order and width, then brake distance, corner and
// straight factors where the line slows the kart.
std::string TrackNodes_WaypointName(uint32_t order, float width, float brake, float corner, float straight);
