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
    "is its advance wide and the font's line high.\n";

constexpr int kImageWidth = 512;
constexpr int kGap = 2; // empty pixels between cells, so filtering never reaches a neighbour

int Usage(FILE* out, int code)
{
    std::fputs(kUsage, out);
    return code;
}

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
    const int ascent = face.Ascent();
    const int lineHeight = ascent + face.Descent();

    // Place the cells row by row, then draw each glyph's coverage into its cell.
    std::vector<Cell> cells;
    int x = kGap, y = kGap;
    for (int code = first; code <= last; ++code)
    {
        const int advance = face.Advance(code);
        if (advance < 0)
            continue;
        if (x + advance + kGap > kImageWidth)
        {
            x = kGap;
            y += lineHeight + kGap;
        }
        cells.push_back(Cell{code, x, y, x + advance, y + lineHeight});
        x += advance + kGap;
    }
    int height = 1;
    while (height < y + lineHeight + kGap)
        height *= 2;
    std::vector<unsigned char> coverage(static_cast<size_t>(kImageWidth) * height, 0);
    for (const Cell& c : cells)
        face.Draw(c.code, [&](int gx, int gy, int value) {
            const int px = c.left + gx, py = c.top + ascent + gy;
            if (px < c.left - 1 || px > c.right || py < c.top || py >= c.bottom)
                return;
            unsigned char& out = coverage[static_cast<size_t>(py) * kImageWidth + px];
            out = std::max(out, static_cast<unsigned char>(value));
        });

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
