// The readable description of a LightWave object, one statement a line, "#"
// starting a comment:
//   bitmap NAME WIDTH HEIGHT PATTERN R G B [R G B]   a texture written beside the object
//                                                    (solid, checker, gradient, stripes, noise)
//   clip FILE                                        a still image
//   sequence PREFIX DIGITS FIRST LAST SUFFIX         numbered images PREFIX001SUFFIX ...
//   surface NAME                                     a surface; the lines below set it:
//     colour R G B | diffuse F | luminosity F | specular F | transparency F | reflection F
//     smoothing DEGREES | double-sided | vertex-colours MAP | environment CLIP
//     texture CHANNEL CLIP uv MAP                    an image mapped by a UV map
//     planar CHANNEL CLIP x|y|z size X Y Z centre X Y Z
//   layer NUMBER [NAME]                              geometry below goes to this layer
//   point X Y Z | uv MAP U V | rgb MAP R G B [A]     a point, then values of the last point
//   weight MAP W                                     (a bone's weight map)
//   tri A B C SURFACE                                points of the layer, counting from 0
//   box SX SY SZ SURFACE [uv MAP]                    generated shapes (Tools/LwoShapes.h)
//   grid SX SZ CELLS SURFACE [uv MAP]
//   track TRIANGLES WIDTH SURFACE [uv MAP]
//   wheel RADIUS WIDTH SIDES SURFACE [uv MAP]
//   cone RADIUS HEIGHT SIDES SURFACE [uv MAP]
//   sky RADIUS RINGS SEGMENTS SURFACE [uv MAP]
// After a shape's surface, in any order: "uv MAP"; "turn x|y|z DEGREES", which
// turns it about that axis through the origin (y 90 turns +z to +x, x 90 +y to
// +z, z 90 +x to +y); "at X Y Z", which then moves it there.
// Clips are named by their file name (a sequence by its prefix); surfaces must
// be described before geometry names them.
#pragma once

#include "Tools/Bitmap.h"
#include "Tools/LwoWrite.h"

#include <string>
#include <vector>

struct LwoSource
{
    LwoDesc object;
    std::vector<BitmapDesc> bitmaps;
};

// False on a malformed line, with "LINE: what" in error.
bool LwoText_Parse(const std::string& text, LwoSource* out, std::string* error);
