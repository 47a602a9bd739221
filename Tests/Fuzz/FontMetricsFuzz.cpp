#include "Kits/Graphics/Toolkit2D/Rt2dMetrics.h"

#include <cstddef>
#include <cstdint>

namespace
{
// Every page is a small grid of three cells in each of two rows.
bool GridPage(const kit::MetricsPage&, void*, kit::MetricsImage* out)
{
    const int width = 24, height = 20;
    out->width = width;
    out->height = height;
    out->rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    for (int y : {0, 10})
        for (int x : {0, 7, 14, 21, 22})
            out->rgba[(static_cast<size_t>(y) * width + x) * 4] = 255;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    kit::FontMetrics metrics;
    kit::ReadFontMetrics(reinterpret_cast<const char*>(bytes), size, GridPage, nullptr, &metrics);
    return 0;
}
