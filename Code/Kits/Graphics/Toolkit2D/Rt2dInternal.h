// State shared by the 2D toolkit's sources.
#pragma once

#include "Kits/Graphics/Toolkit2D/Rt2d.h"
#include "Kits/Graphics/Toolkit2D/Rt2dMetrics.h"

struct RwImage;

struct Rt2dBrush
{
    RwRGBA corners[4]; // top left, top right, bottom left, bottom right
};

namespace kit
{
// Metric coordinates to pixels of the camera's raster: px = x * scaleX +
// offsetX, py = y * scaleY + offsetY. False without a camera to draw into.
struct MetricMapping
{
    RwReal scaleX;
    RwReal offsetX;
    RwReal scaleY;
    RwReal offsetY;
};
bool Rt2dMapping(MetricMapping* out);
const std::string& Rt2dPath();

// Pixels of the outline glyphs' images to the font's height of 1.
constexpr RwInt32 kOutlinePixels = 64;

// Draws outline glyphs into one image, white with coverage as alpha, and
// gives each glyph its rectangle there; none when there is nothing to draw.
RwImage* RasteriseOutlines(FontMetrics* metrics);
} // namespace kit
