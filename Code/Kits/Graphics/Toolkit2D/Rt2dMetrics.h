// The 2D toolkit's font-metrics reader: the ".met" text of the variants
// "METRICS1" (glyph rectangles), "METRICS2" (a grid of cells in the image)
// and "METRICS3" (outline glyphs). Kit-private; the kit's tests and fuzz
// targets include it.
#pragma once

#include "Kits/Graphics/Core/RwCore.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kit
{
constexpr size_t kMetricsMaxBytes = 1 << 20;
constexpr size_t kMetricsMaxGlyphs = 4096;
constexpr int kMetricsMaxPages = 4;
constexpr int kMetricsMaxImageSide = 8192;

// The pixels of a page image, rows top down, four bytes a pixel.
struct MetricsImage
{
    RwInt32 width = 0;
    RwInt32 height = 0;
    std::vector<RwUInt8> rgba;
};

struct MetricsPoint
{
    RwReal x;
    RwReal y;
};

struct MetricsGlyph
{
    RwUInt32 code;
    RwInt32 page;
    // In the page image's pixels; outline glyphs have none.
    RwInt32 left;
    RwInt32 top;
    RwInt32 right;
    RwInt32 bottom;
    RwReal advance; // in the font's units, at the font's height
    // Outline glyphs: closed contours of straight segments, curves flattened.
    std::vector<std::vector<MetricsPoint>> contours;
};

struct MetricsPage
{
    std::string image;
    std::string mask;
    RwInt32 baseline = 0;
};

struct FontMetrics
{
    int variant = 0; // 1, 2 or 3
    std::vector<MetricsPage> pages;
    std::vector<MetricsGlyph> glyphs;
    RwReal height = 0.0f;   // in the font's units: pixels, or 1 for outlines
    RwReal baseline = 0.0f; // share of the height above the baseline
    bool wide = false;      // a code of 128 or more: texts are two bytes a character
};

// Reads a page image for the grid of "METRICS2" (image and mask names as in
// the file); false when there is none.
typedef bool (*MetricsPageReader)(const MetricsPage& page, void* data, MetricsImage* out);

// False for text that is not a font of one of the three variants, or that
// goes past the limits above.
bool ReadFontMetrics(const char* text, size_t length, MetricsPageReader readPage, void* data, FontMetrics* out);
} // namespace kit
