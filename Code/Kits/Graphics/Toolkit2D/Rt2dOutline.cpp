/*
 * Turns the outline glyphs of a font into one white image whose alpha is the coverage.
 * RasteriseOutlines first gives the glyphs their cells, writing page and rectangle back into the
 * metrics, then lets Fill add coverage into a float plane, and last rounds that plane to bytes.
 * The layout must come first, because Fill reads the rectangles and the plane's height follows
 * from the last row. A null result leaves the rectangles already changed.
 */
#include "Kits/Graphics/Image/RwImage.h"
#include "Kits/Graphics/Toolkit2D/Rt2dInternal.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr RwInt32 kAtlasWidth = 1024;
constexpr RwInt32 kGap = 2;
constexpr int kSubRows = 4; // samples a pixel row; spans are exact across

// Even-odd fill of the glyph's contours (y up, 0 to 1 the font's height) into
// its rectangle of the alpha plane.
void Fill(const kit::MetricsGlyph& g, std::vector<float>& alpha, RwInt32 stride)
{
    const RwInt32 w = g.right - g.left, h = g.bottom - g.top;
    const float px = static_cast<float>(kit::kOutlinePixels);
    std::vector<float> crossings;
    for (RwInt32 row = 0; row < h; ++row)
        for (int k = 0; k < kSubRows; ++k)
        {
            // Samples sit at the centres of quarter rows, and y is flipped because contours go up
            // while rows go down. Row 0 with k 0 gives 1 - 0.125 / px.
            const float y = 1.0f - (static_cast<float>(row) + (k + 0.5f) / kSubRows) / px;
            crossings.clear();
            for (const std::vector<kit::MetricsPoint>& contour : g.contours)
                for (size_t i = 0; i < contour.size(); ++i)
                {
                    const kit::MetricsPoint& a = contour[i];
                    const kit::MetricsPoint& b = contour[(i + 1) % contour.size()];
                    // The half-open test counts a vertex on the sample line for one side only, so
                    // a closed contour yields an even number of crossings. It also skips level
                    // edges, which keeps the division below from having a zero divisor.
                    if ((a.y <= y) == (b.y <= y))
                        continue;
                    crossings.push_back((a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) * px);
                }
            std::sort(crossings.begin(), crossings.end());
            float* line = &alpha[static_cast<size_t>(g.top + row) * stride + g.left];
            for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            {
                const float x0 = std::max(crossings[i], 0.0f);
                const float x1 = std::min(crossings[i + 1], static_cast<float>(w));
                for (RwInt32 x = static_cast<RwInt32>(x0); x < w && static_cast<float>(x) < x1; ++x)
                {
                    // A span from 2.25 to 4.5 adds 0.75, 1 and 0.5 to pixels 2, 3 and 4, each
                    // divided by the four sub-rows.
                    const float covered = std::min(x1, x + 1.0f) - std::max(x0, static_cast<float>(x));
                    line[x] += covered / kSubRows;
                }
            }
        }
}
} // namespace

namespace kit
{
RwImage* RasteriseOutlines(FontMetrics* metrics)
{
    // Lay the cells out in rows; each is the glyph's advance wide and the font's height high.
    RwInt32 x = kGap, y = kGap;
    const RwInt32 height = kOutlinePixels;
    for (MetricsGlyph& g : metrics->glyphs)
    {
        const float advance = std::isfinite(g.advance) ? g.advance * kOutlinePixels : 0.0f;
        // At most 1020 pixels, so the widest cell and its two gaps just fill a row of 1024. An
        // advance that is zero, negative or not finite still gets one pixel.
        const RwInt32 w = static_cast<RwInt32>(std::clamp(std::ceil(advance), 1.0f, kAtlasWidth - 2.0f * kGap));
        if (x + w + kGap > kAtlasWidth)
        {
            x = kGap;
            y += height + kGap;
        }
        g.page = 0;
        g.left = x;
        g.top = y;
        g.right = x + w;
        g.bottom = y + height;
        x += w + kGap;
    }
    const RwInt32 atlasHeight = y + height + kGap;
    if (metrics->glyphs.empty() || atlasHeight > kMetricsMaxImageSide)
        return nullptr;
    std::vector<float> alpha(static_cast<size_t>(kAtlasWidth) * atlasHeight, 0.0f);
    for (const MetricsGlyph& g : metrics->glyphs)
        Fill(g, alpha, kAtlasWidth);

    RwImage* image = RwImageCreate(kAtlasWidth, atlasHeight, 32);
    if (!image || !RwImageAllocatePixels(image))
    {
        RwImageDestroy(image);
        return nullptr;
    }
    for (RwInt32 row = 0; row < atlasHeight; ++row)
    {
        RwUInt8* out = RwImageGetPixels(image) + static_cast<size_t>(row) * RwImageGetStride(image);
        for (RwInt32 col = 0; col < kAtlasWidth; ++col)
        {
            const float a = std::clamp(alpha[static_cast<size_t>(row) * kAtlasWidth + col], 0.0f, 1.0f);
            out[col * 4 + 0] = out[col * 4 + 1] = out[col * 4 + 2] = 255;
            // Adding a half rounds to nearest: a coverage of 0.5 becomes 128.
            out[col * 4 + 3] = static_cast<RwUInt8>(a * 255.0f + 0.5f);
        }
    }
    return image;
}
} // namespace kit
