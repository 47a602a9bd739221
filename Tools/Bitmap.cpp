#include "Tools/Bitmap.h"

#include <cstring>

namespace
{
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
    case BitmapPattern::Checker: colour = ((x / 8 + y / 8) & 1) ? bitmap.second : bitmap.first; break;
    case BitmapPattern::Stripes: colour = ((y / 4) & 1) ? bitmap.second : bitmap.first; break;
    case BitmapPattern::Gradient:
    {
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
            s += char(rgb[2]);
            s += char(rgb[1]);
            s += char(rgb[0]);
        }
        s.append(stride - bitmap.width * 3, '\0');
    }
    return s;
}

bool Bitmap_Parse(const std::string& pattern, BitmapPattern* out)
{
    static const struct
    {
        const char* name;
        BitmapPattern pattern;
    } kPatterns[] = {{"solid", BitmapPattern::Solid},
                     {"checker", BitmapPattern::Checker},
                     {"gradient", BitmapPattern::Gradient},
                     {"stripes", BitmapPattern::Stripes}};
    for (const auto& p : kPatterns)
        if (pattern == p.name)
        {
            *out = p.pattern;
            return true;
        }
    return false;
}
