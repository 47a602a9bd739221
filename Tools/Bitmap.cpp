/*
 * Turns a bitmap description into the bytes of a BMP image held in memory. Bitmap_Bytes lays down
 * the headers and then asks Bitmap_Pixel for the colour at each position; Bitmap_Pixel turns to
 * the lattice helpers for the noise pattern alone. No state is kept between calls, so a pixel
 * depends on just the description and its position. Bitmap_Parse turns a pattern's word into the
 * enum value a description holds.
 */
#include "Tools/Bitmap.h"

#include <algorithm>
#include <cstring>

namespace
{
// 0..1 from a lattice point, the same for every run.
float LatticeValue(uint32_t x, uint32_t y, uint32_t octave)
{
    // The products and sums are meant to wrap at 32 bits. The 16 bits kept at the end, divided by
    // 65535, can reach both 0 and 1.
    uint32_t h = x * 374761393u + y * 668265263u + octave * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Value noise of three octaves whose lattices wrap at the bitmap's edges.
float Mottle(const BitmapDesc& bitmap, uint32_t x, uint32_t y)
{
    float sum = 0, weight = 0, amplitude = 1;
    for (uint32_t octave = 0, cell = 16; octave < 3; ++octave, cell /= 2, amplitude *= 0.5f)
    {
        // At least two cells each way, so a small bitmap still varies.
        const uint32_t cellsX = std::max(2u, bitmap.width / cell), cellsY = std::max(2u, bitmap.height / cell);
        // The pixel's place counted in cells: at width 64 the octaves have 4, 8 and 16 cells, so x
        // = 24 lands at 1.5, 3 and 6. x must be below the width for x0 to stay inside the lattice.
        const float fx = float(x) * cellsX / bitmap.width, fy = float(y) * cellsY / bitmap.height;
        const uint32_t x0 = uint32_t(fx), y0 = uint32_t(fy);
        const float tx = fx - x0, ty = fy - y0;
        const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
        // The last cell takes its far corners from column or row 0, which is what lets opposite
        // edges meet.
        const uint32_t x1 = (x0 + 1) % cellsX, y1 = (y0 + 1) % cellsY;
        const float top = LatticeValue(x0, y0, octave) + (LatticeValue(x1, y0, octave) - LatticeValue(x0, y0, octave)) * sx;
        const float bottom =
            LatticeValue(x0, y1, octave) + (LatticeValue(x1, y1, octave) - LatticeValue(x0, y1, octave)) * sx;
        sum += (top + (bottom - top) * sy) * amplitude;
        weight += amplitude;
    }
    // Octaves gather about the middle: spread them over the two colours.
    const float t = 0.5f + (sum / weight - 0.5f) * 2.0f;
    // An average of 0.6 has become 0.7 here; averages below 0.25 or above 0.75 leave the range and
    // are cut to an end colour.
    return t < 0 ? 0 : t > 1 ? 1 : t;
}

void Put16(std::string& s, uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
} // namespace

void Bitmap_Pixel(const BitmapDesc& bitmap, uint32_t x, uint32_t y, uint8_t rgb[3])
{
    const uint8_t* colour = bitmap.first;
    switch (bitmap.pattern)
    {
    case BitmapPattern::Solid: break;
    // Pixel (8, 0) gives 1 + 0, odd, so the second colour; (8, 8) gives 2 and the first again.
    case BitmapPattern::Checker: colour = ((x / 8 + y / 8) & 1) ? bitmap.second : bitmap.first; break;
    case BitmapPattern::Stripes: colour = ((y / 4) & 1) ? bitmap.second : bitmap.first; break;
    case BitmapPattern::Noise:
    {
        const float t = Mottle(bitmap, x, y);
        // t stays within 0..1, so each sum lies between 0.5 and 255.5 and fits a byte once its
        // fraction is dropped.
        for (int c = 0; c < 3; ++c)
            rgb[c] = uint8_t(bitmap.first[c] + (bitmap.second[c] - bitmap.first[c]) * t + 0.5f);
        return;
    }
    case BitmapPattern::Gradient:
    {
        // Dividing by the height less one lets the last row reach the second colour exactly; a
        // single row would divide by zero, so it takes 1.
        const uint32_t span = bitmap.height > 1 ? bitmap.height - 1 : 1;
        for (int c = 0; c < 3; ++c)
            rgb[c] = uint8_t((bitmap.first[c] * (span - y) + bitmap.second[c] * y) / span);
        return;
    }
    }
    std::memcpy(rgb, colour, 3);
}

std::string Bitmap_Bytes(const BitmapDesc& bitmap)
{
    // BMP rows fill whole 4-byte words: a width of 5 needs 15 bytes and takes 16.
    const uint32_t stride = (bitmap.width * 3 + 3) & ~3u;
    const uint32_t pixels = stride * bitmap.height;
    std::string s;
    s += "BM";
    Put32(s, 54 + pixels);
    Put32(s, 0);
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, bitmap.width);
    Put32(s, bitmap.height); // positive: rows stored bottom to top
    Put16(s, 1);
    Put16(s, 24);
    Put32(s, 0);
    Put32(s, pixels);
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, 0);
    Put32(s, 0);
    for (uint32_t row = 0; row < bitmap.height; ++row)
    {
        const uint32_t y = bitmap.height - 1 - row;
        for (uint32_t x = 0; x < bitmap.width; ++x)
        {
            uint8_t rgb[3];
            Bitmap_Pixel(bitmap, x, y, rgb);
            // The format stores blue first, the reverse of the rgb array.
            s += char(rgb[2]);
            s += char(rgb[1]);
            s += char(rgb[0]);
        }
        s.append(stride - bitmap.width * 3, '\0');
    }
    return s;
}

// Matches the whole word, case included; an unknown word leaves *out untouched.
bool Bitmap_Parse(const std::string& pattern, BitmapPattern* out)
{
    static const struct
    {
        const char* name;
        BitmapPattern pattern;
    } kPatterns[] = {{"solid", BitmapPattern::Solid},
                     {"checker", BitmapPattern::Checker},
                     {"gradient", BitmapPattern::Gradient},
                     {"stripes", BitmapPattern::Stripes},
                     {"noise", BitmapPattern::Noise}};
    for (const auto& p : kPatterns)
        if (pattern == p.name)
        {
            *out = p.pattern;
            return true;
        }
    return false;
}
