// kiln-imagegen: writes a small picture whose four corners are given colours.
#include "Kits/Graphics/Image/RwImage.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
const char* const kUsage =
    "usage: kiln-imagegen SOURCE -o FILE\n"
    "\n"
    "Writes a 32-bit picture (.png or .bmp by FILE's extension) from two lines:\n"
    "  size WIDTH HEIGHT           1 to 4096 pixels each way\n"
    "  corners TL TR BL BR         r,g,b,a colours of the corner pixels\n"
    "  round                       fades the alpha out towards a circle's edge\n"
    "Pixels between the corners blend across and down; '#' starts a comment.\n";

struct Picture
{
    int width = 0, height = 0;
    int corners[4][4] = {};
    bool haveCorners = false;
    bool round = false;
};

bool ReadColour(const std::string& text, int out[4])
{
    char tail = 0;
    return std::sscanf(text.c_str(), "%d,%d,%d,%d%c", &out[0], &out[1], &out[2], &out[3], &tail) == 4 &&
           out[0] >= 0 && out[0] <= 255 && out[1] >= 0 && out[1] <= 255 && out[2] >= 0 && out[2] <= 255 &&
           out[3] >= 0 && out[3] <= 255;
}

bool Read(const std::string& source, Picture* picture)
{
    std::ifstream in(source);
    if (!in)
    {
        std::fprintf(stderr, "kiln-imagegen: cannot read %s\n", source.c_str());
        return false;
    }
    std::string text;
    for (int line = 1; std::getline(in, text); ++line)
    {
        std::istringstream words(text.substr(0, text.find('#')));
        std::string verb;
        if (!(words >> verb))
            continue;
        bool ok = false;
        if (verb == "size")
            ok = words >> picture->width >> picture->height && picture->width >= 1 && picture->width <= 4096 &&
                 picture->height >= 1 && picture->height <= 4096;
        else if (verb == "corners")
        {
            std::string colour;
            ok = true;
            for (auto& corner : picture->corners)
                ok = ok && words >> colour && ReadColour(colour, corner);
            picture->haveCorners = ok;
        }
        else if (verb == "round")
            ok = picture->round = true;
        std::string extra;
        if (!ok || words >> extra)
        {
            std::fprintf(stderr, "kiln-imagegen: %s:%d: expected 'size W H', 'corners TL TR BL BR' or 'round'\n",
                         source.c_str(), line);
            return false;
        }
    }
    if (!picture->width || !picture->haveCorners)
    {
        std::fprintf(stderr, "kiln-imagegen: %s needs a size and its corners\n", source.c_str());
        return false;
    }
    return true;
}

// The corner pixels hold their colours exactly; the rest blend between them.
void Fill(const Picture& picture, RwUInt8* pixels)
{
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            const float u = picture.width > 1 ? float(x) / (picture.width - 1) : 0.0f;
            const float v = picture.height > 1 ? float(y) / (picture.height - 1) : 0.0f;
            RwUInt8* out = pixels + (size_t(y) * picture.width + x) * 4;
            for (int c = 0; c < 4; ++c)
            {
                const float top = picture.corners[0][c] + (picture.corners[1][c] - picture.corners[0][c]) * u;
                const float bottom = picture.corners[2][c] + (picture.corners[3][c] - picture.corners[2][c]) * u;
                out[c] = static_cast<RwUInt8>(top + (bottom - top) * v + 0.5f);
            }
            if (picture.round)
            {
                // Full inside 0.4 of the radius, nothing at the edge and beyond.
                const float dx = 2 * u - 1, dy = 2 * v - 1;
                const float r = std::sqrt(dx * dx + dy * dy);
                const float t = r <= 0.4f ? 1.0f : r >= 1.0f ? 0.0f : (1.0f - r) / 0.6f;
                out[3] = static_cast<RwUInt8>(out[3] * t * t * (3 - 2 * t) + 0.5f);
            }
        }
}
} // namespace

int main(int argc, char** argv)
{
    std::string source, output;
    bool usage = false;
    for (int i = 1; i < argc; ++i)
    {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "-o") && i + 1 < argc)
            output = argv[++i];
        else if (source.empty())
            source = argv[i];
        else
            usage = true;
    }
    if (usage || source.empty() || output.empty())
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    Picture picture;
    if (!Read(source, &picture))
        return 1;
    RwEngineInit(nullptr, 0, 0);
    RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite);
    RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite);
    RwImage* image = RwImageCreate(picture.width, picture.height, 32);
    int result = 0;
    if (!image || !RwImageAllocatePixels(image))
        result = 1;
    else
        Fill(picture, RwImageGetPixels(image));
    if (!result && !RwImageWrite(image, output.c_str()))
    {
        std::fprintf(stderr, "kiln-imagegen: cannot write %s\n", output.c_str());
        result = 1;
    }
    if (image)
        RwImageDestroy(image);
    RwEngineTerm();
    return result;
}
