// Tiny generated textures written as uncompressed 24-bit BMP files.
#pragma once

#include <cstdint>
#include <string>

enum class BitmapPattern
{
    Solid,    // the first colour
    Checker,  // squares of eight pixels in the two colours
    Gradient, // the first colour at the top to the second at the bottom
    Stripes,  // four-pixel stripes across, the two colours
    Noise,    // a mottle between the two colours that tiles across and down
};

struct BitmapDesc
{
    std::string name; // file name, beside the object
    uint32_t width;
    uint32_t height;
    BitmapPattern pattern;
    uint8_t first[3];  // red, green, blue
    uint8_t second[3];
};

// Each pixel's red, green and blue; rows top to bottom.
void Bitmap_Pixel(const BitmapDesc& bitmap, uint32_t x, uint32_t y, uint8_t rgb[3]);
std::string Bitmap_Bytes(const BitmapDesc& bitmap);
bool Bitmap_Parse(const std::string& pattern, BitmapPattern* out);
