// kiln-splashgen: draws the start-up logo picture.
#include "Kits/Graphics/Image/RwImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const char* const kUsage =
    "usage: kiln-splashgen -o FILE [--width N] [--height N]\n"
    "\n"
    "Draws the start-up logo picture: a kiln's glowing arch on a dark ground,\n"
    "640 by 480 unless given, as a .bmp or .png file by FILE's extension.\n";

// An S-shaped step from 0 at edge0 to 1 at edge1, which must differ. A quarter of the way gives
// 0.0625 * 2.5, about 0.16.
float Smooth(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Clamps first, since Shade's added lights can pass 1, then rounds to nearest: 0.5 gives 128.
RwUInt8 Byte(float value)
{
    return static_cast<RwUInt8>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// One pixel at (x, y) in 0..1 across and down.
void Shade(float x, float y, float aspect, RwUInt8* out)
{
    // A dark ground warming towards the floor.
    float r = 0.05f + 0.10f * y, g = 0.04f + 0.04f * y, b = 0.06f;
    // The arch: a half-disc on a rectangle, centred, its mouth glowing.
    const float cx = (x - 0.5f) * aspect;
    // Measured in picture heights, as cx is after the aspect scaling, so the arch stays round at
    // any width. At 480 high, half is about 82 pixels.
    const float top = 0.38f, bottom = 0.78f, half = 0.17f;
    float inside;
    // Above top the distance runs from the disc's centre, below it from the vertical axis. At y =
    // top both equal |cx|, so the outline has no step.
    if (y < top)
        inside = 1.0f - Smooth(half - 0.01f, half + 0.01f, std::hypot(cx, y - top));
    else
        inside = (1.0f - Smooth(half - 0.01f, half + 0.01f, std::fabs(cx))) * (1.0f - Smooth(bottom - 0.01f, bottom, y));
    // Heat is 1 at the middle of the mouth's foot and 0 from 0.45 away. The 0.8 stretches it
    // upwards, so it fades out near the crown: 0.57 * 0.8 = 0.456.
    const float heat = 1.0f - std::clamp(std::hypot(cx, (y - bottom) * 0.8f) / 0.45f, 0.0f, 1.0f);
    const float glow = inside * (0.35f + 0.65f * heat);
    r += glow * 1.0f;
    // Higher powers of heat for green and blue make the cooler parts redder: full heat adds 1, 0.8
    // and 0.1, no heat 0.35, 0.0875 and 0.
    g += glow * (0.25f + 0.55f * heat * heat);
    b += glow * 0.10f * heat * heat * heat;
    // A soft halo round the arch and a brick rim.
    const float rim = std::fabs(y < top ? std::hypot(cx, y - top) - (half + 0.03f) : std::fabs(cx) - (half + 0.03f));
    const float brick = (1.0f - Smooth(0.0f, 0.02f, rim)) * (y < bottom ? 1.0f : 0.0f);
    r += brick * 0.35f;
    g += brick * 0.12f;
    b += brick * 0.06f;
    // Weighted by what lies outside the mouth, so the halo does not brighten the glow a second
    // time.
    const float halo = 0.25f * heat * (1.0f - inside);
    r += halo;
    g += halo * 0.35f;
    // The floor line.
    const float floor = 1.0f - Smooth(0.0f, 0.006f, std::fabs(y - bottom - 0.01f));
    r += floor * 0.5f;
    g += floor * 0.3f;
    b += floor * 0.1f;
    out[0] = Byte(r);
    out[1] = Byte(g);
    out[2] = Byte(b);
    out[3] = 255;
}

// Takes the whole text or nothing: "64x" stops at "x", and an empty text reads as 0, below the
// minimum. out is untouched on failure.
bool ReadSize(const char* text, int* out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end || value < 1 || value > 4096)
        return false;
    *out = static_cast<int>(value);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")))
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string output;
    int width = 640, height = 480;
    bool ok = true;
    // An option that comes last without its value falls through to the final else and is refused
    // like an unknown one.
    for (int i = 1; i < argc && ok; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (arg == "--width" && i + 1 < argc)
            ok = ReadSize(argv[++i], &width);
        else if (arg == "--height" && i + 1 < argc)
            ok = ReadSize(argv[++i], &height);
        else
            ok = false;
    }
    if (!ok || output.empty())
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The engine must be up and both formats registered before RwImageWrite can match the output's
    // extension.
    RwEngineInit(nullptr, 0, 0);
    RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite);
    RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite);
    RwImage* image = RwImageCreate(width, height, 32);
    int result = 0;
    // A failure sets result rather than returning, so drawing and writing are skipped but the
    // clean-up below still runs.
    if (!image || !RwImageAllocatePixels(image))
        result = 1;
    for (int y = 0; y < height && !result; ++y)
        for (int x = 0; x < width; ++x)
            Shade((x + 0.5f) / width, (y + 0.5f) / height, static_cast<float>(width) / height,
                  RwImageGetPixels(image) + (static_cast<size_t>(y) * width + x) * 4);
    if (!result && !RwImageWrite(image, output.c_str()))
    {
        std::fprintf(stderr, "kiln-splashgen: cannot write %s\n", output.c_str());
        result = 1;
    }
    RwImageDestroy(image);
    RwEngineTerm();
    return result;
}
