// kiln-fontgen: renders a TrueType font into a "METRICS1" bitmap font: a ".met"
// text, its image (white glyphs with coverage as alpha) and its mask (coverage
// as grey), named as the font reader expects them.
#include "Kits/Graphics/Image/RwImage.h"
#include "Tools/TextRaster.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
const char* const kUsage =
    "usage: kiln-fontgen FONT.ttf -o OUT.met [--pixels N] [--first C] [--last C]\n"
    "\n"
    "Renders the characters C (codes 32 to 126 by default) of a TrueType font at\n"
    "N pixels (24 by default) and writes a METRICS1 font: OUT.met, its image\n"
    "OUT.png and its mask mOUT.png beside it. Each glyph's rectangle in the image\n"
    "is its advance wide, or wider to hold all of its ink, and the font's line\n"
    "high: the line holds the ink of every glyph above and below the baseline.\n";

constexpr int kImageWidth = 512;
constexpr int kGap = 2; // empty pixels between cells, so filtering never reaches a neighbour

int Usage(FILE* out, int code)
{
    std::fputs(kUsage, out);
    return code;
}

// A rendered glyph: its coverage rows, where its ink lies from the pen (left
// and up), and its cell's width with the pen's place in it.
struct Glyph
{
    int code = 0;
    int width = 0;
    int rows = 0;
    int inkLeft = 0;
    int inkTop = 0;
    int origin = 0;
    int cellWidth = 0;
    std::vector<unsigned char> coverage;
};

struct Cell
{
    int code;
    int left;
    int top;
    int right;
    int bottom;
};

// A 32-bit image through the kit's PNG writer; grey images repeat the coverage in red, green and blue.
bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& coverage, bool grey)
{
    RwImage* image = RwImageCreate(width, height, 32);
    if (!image || !RwImageAllocatePixels(image))
    {
        RwImageDestroy(image);
        return false;
    }
    for (int y = 0; y < height; ++y)
    {
        RwUInt8* row = RwImageGetPixels(image) + static_cast<size_t>(y) * RwImageGetStride(image);
        for (int x = 0; x < width; ++x)
        {
            const unsigned char c = coverage[static_cast<size_t>(y) * width + x];
            RwUInt8* p = row + x * 4;
            p[0] = p[1] = p[2] = grey ? c : 255;
            p[3] = grey ? 255 : c;
        }
    }
    const bool written = RwImageWrite(image, path.c_str()) != nullptr;
    RwImageDestroy(image);
    return written;
}

int ParseInt(const char* text, int low, int high)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 0);
    return end != text && *end == '\0' && v >= low && v <= high ? static_cast<int>(v) : -1;
}
} // namespace

int main(int argc, char** argv)
{
    const char* fontPath = nullptr;
    const char* output = nullptr;
    int pixels = 24, first = 32, last = 126;
    for (int i = 1; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))
            return Usage(stdout, 0);
        if (!std::strcmp(argv[i], "-o") && hasValue)
            output = argv[++i];
        else if (!std::strcmp(argv[i], "--pixels") && hasValue)
            pixels = ParseInt(argv[++i], 4, 256);
        else if (!std::strcmp(argv[i], "--first") && hasValue)
            first = ParseInt(argv[++i], 32, 127);
        else if (!std::strcmp(argv[i], "--last") && hasValue)
            last = ParseInt(argv[++i], 32, 127);
        else if (argv[i][0] != '-' && !fontPath)
            fontPath = argv[i];
        else
            return Usage(stderr, 2);
    }
    // Codes stay below 128, so every text of the font is read a byte a character.
    if (!fontPath || !output || pixels < 0 || first < 0 || last < first)
        return Usage(stderr, 2);

    TextFace face;
    if (!face.Open(fontPath, pixels))
    {
        std::fprintf(stderr, "kiln-fontgen: cannot read the font %s\n", fontPath);
        return 1;
    }
    // Render every glyph once; a cell spans the glyph's advance and all of its
    // ink, and the line all of the font's ink above and below the baseline.
    std::vector<Glyph> glyphs;
    int ascent = face.Ascent();
    int descent = face.Descent();
    for (int code = first; code <= last; ++code)
    {
        const int advance = face.Advance(code);
        if (advance < 0)
            continue;
        struct Ink
        {
            int x, y, value;
        };
        std::vector<Ink> ink;
        face.Draw(code, [&](int gx, int gy, int value) { ink.push_back({gx, gy, value}); });
        Glyph g;
        g.code = code;
        if (!ink.empty())
        {
            int left = ink[0].x, right = ink[0].x, top = ink[0].y, bottom = ink[0].y;
            for (const Ink& i : ink)
            {
                left = std::min(left, i.x);
                right = std::max(right, i.x);
                top = std::min(top, i.y);
                bottom = std::max(bottom, i.y);
            }
            g.width = right - left + 1;
            g.rows = bottom - top + 1;
            g.inkLeft = left;
            g.inkTop = -top;
            g.coverage.assign(static_cast<size_t>(g.width) * g.rows, 0);
            for (const Ink& i : ink)
                g.coverage[static_cast<size_t>(i.y - top) * g.width + (i.x - left)] = static_cast<unsigned char>(i.value);
        }
        const bool inked = g.width > 0 && g.rows > 0;
        g.origin = inked ? std::max(0, -g.inkLeft) : 0;
        g.cellWidth = inked ? std::max(advance, g.inkLeft + g.width) + g.origin : advance;
        if (inked)
        {
            ascent = std::max(ascent, g.inkTop);
            descent = std::max(descent, g.rows - g.inkTop);
        }
        glyphs.push_back(std::move(g));
    }
    const int lineHeight = ascent + descent;

    // Place the cells row by row, then draw each glyph's coverage into its cell.
    std::vector<Cell> cells;
    std::vector<const Glyph*> placed; // the glyph of each cell
    int x = kGap, y = kGap;
    for (const Glyph& g : glyphs)
    {
        if (g.cellWidth + 2 * kGap > kImageWidth)
            continue; // wider than the image
        if (x + g.cellWidth + kGap > kImageWidth)
        {
            x = kGap;
            y += lineHeight + kGap;
        }
        cells.push_back(Cell{g.code, x, y, x + g.cellWidth, y + lineHeight});
        placed.push_back(&g);
        x += g.cellWidth + kGap;
    }
    int height = 1;
    while (height < y + lineHeight + kGap)
        height *= 2;
    std::vector<unsigned char> coverage(static_cast<size_t>(kImageWidth) * height, 0);
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const Cell& c = cells[i];
        const Glyph& g = *placed[i];
        const int ox = c.left + g.origin + g.inkLeft;
        const int oy = c.top + ascent - g.inkTop;
        for (int row = 0; row < g.rows; ++row)
            for (int col = 0; col < g.width; ++col)
                coverage[static_cast<size_t>(oy + row) * kImageWidth + ox + col] =
                    g.coverage[static_cast<size_t>(row) * g.width + col];
    }

    const std::filesystem::path met(output);
    const std::string stem = met.stem().string();
    const std::string imageName = stem + ".png";
    const std::filesystem::path dir = met.parent_path();
    if (!dir.empty())
        std::filesystem::create_directories(dir);
    RwEngineInit(nullptr, 0, 0);
    RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite);
    const bool written = WritePng((dir / imageName).string(), kImageWidth, height, coverage, false) &&
                         WritePng((dir / ("m" + imageName)).string(), kImageWidth, height, coverage, true);
    RwEngineTerm();
    if (!written)
    {
        std::fprintf(stderr, "kiln-fontgen: cannot write the images beside %s\n", output);
        return 1;
    }
    FILE* text = std::fopen(output, "w");
    if (!text)
    {
        std::fprintf(stderr, "kiln-fontgen: cannot write %s\n", output);
        return 1;
    }
    std::fprintf(text, "METRICS1\n%s\n%d\n", imageName.c_str(), ascent);
    for (const Cell& c : cells)
        std::fprintf(text, "%d %d %d %d %d\n", c.code, c.left, c.top, c.right, c.bottom);
    return std::fclose(text) == 0 ? 0 : 1;
}
