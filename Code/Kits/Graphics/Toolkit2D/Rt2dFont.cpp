/*
 * Loads fonts into textures and measures, draws and wraps text with them. Rt2dFontRead parses the
 * metrics text, gathers one image for each page, turns the images into textures and last builds
 * the lookup from character code to glyph. Measuring and drawing both walk the text with
 * ForEachCode and Find and add up the same advances, so a measured width matches where the pen
 * ends. Rt2dFontFlow picks its line breaks with Width and hands each line to ShowLine, which sends
 * triangles to immediate-mode 2D. The vertex buffer is shared by every font, so two draws must not
 * run at the same time.
 */
#include "Kits/Graphics/Core/KitInternal.h"
#include "Kits/Graphics/Core/RwStream.h"
#include "Kits/Graphics/Image/RwImage.h"
#include "Kits/Graphics/Image/RwTexture.h"
#include "Kits/Graphics/Immediate/RwIm2D.h"
#include "Kits/Graphics/Toolkit2D/Rt2dInternal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

struct Rt2dFont
{
    kit::FontMetrics metrics;
    // Indexed by a glyph's page number. Entries start as null and stay so for unused pages, which
    // lets Rt2dFontDestroy take a half-built font.
    RwTexture* pages[kit::kMetricsMaxPages];
    // Sizes of the page images before any resampling, in the same pixels as the glyph rectangles.
    RwReal pageWidth[kit::kMetricsMaxPages];
    RwReal pageHeight[kit::kMetricsMaxPages];
    RwInt32 narrow[128]; // glyph index by code, -1 for none
    std::vector<std::pair<RwUInt32, RwInt32>> wide; // (code, glyph index), sorted
    RwReal pixelUnits; // the font's units in one pixel of its pages
    RwReal gap;
};

namespace
{
constexpr RwInt32 kNoGlyph = -1;

std::vector<RwIm2DVertex> g_vertices; // reused by every draw

// The whole file through the kit's file table; false when it is missing or too big.
bool ReadText(const std::string& path, std::string* out)
{
    RwFileFunctions* files = RwOsGetFileInterface();
    void* file = files->rwfopen(path.c_str(), "rb");
    if (!file)
        return false;
    out->clear();
    char block[4096];
    bool ok = true;
    for (;;)
    {
        const size_t got = files->rwfread(block, 1, sizeof block, file);
        out->append(block, got);
        // Checked after each block, so a file that is too big costs at most one block beyond the
        // limit.
        if (out->size() > kit::kMetricsMaxBytes)
        {
            ok = false;
            break;
        }
        if (got < sizeof block)
            break;
    }
    files->rwfclose(file);
    return ok;
}

// The folder is put straight in front of both names, so it needs its own separator. The caller
// owns the image.
RwImage* ReadPageImage(const kit::MetricsPage& page)
{
    const std::string& dir = kit::Rt2dPath();
    return RwImageReadMaskedImage((dir + page.image).c_str(), (dir + page.mask).c_str());
}

// Owns the images while a font is being read and frees them on every way out of Rt2dFontRead.
// Their order is the page order, which the texture loop there relies on.
struct PageImages
{
    std::vector<RwImage*> images;
    ~PageImages()
    {
        for (RwImage* image : images)
            RwImageDestroy(image);
    }
};

// Grid fonts are read from their pages' pixels.
bool ReadGridPage(const kit::MetricsPage& page, void* data, kit::MetricsImage* out)
{
    RwImage* image = ReadPageImage(page);
    if (!image)
        return false;
    // Handed over before the size check, so a refused image is freed as well. Rt2dFontRead later
    // makes the page's texture from this same image.
    static_cast<PageImages*>(data)->images.push_back(image);
    out->width = RwImageGetWidth(image);
    out->height = RwImageGetHeight(image);
    if (out->width > kit::kMetricsMaxImageSide || out->height > kit::kMetricsMaxImageSide)
        return false;
    out->rgba.resize(static_cast<size_t>(out->width) * out->height * 4);
    for (RwInt32 y = 0; y < out->height; ++y)
        for (RwInt32 x = 0; x < out->width; ++x)
        {
            const RwRGBA p = RwImageGetPixel(image, x, y);
            RwUInt8* to = &out->rgba[(static_cast<size_t>(y) * out->width + x) * 4];
            to[0] = p.red;
            to[1] = p.green;
            to[2] = p.blue;
            to[3] = p.alpha;
        }
    return true;
}

// A clamped, linearly filtered texture of the image, brought within the largest texture size.
RwTexture* MakeTexture(RwImage* image)
{
    RwInt32 width, height, depth, format;
    if (!RwImageFindRasterFormat(image, rwRASTERTYPETEXTURE, &width, &height, &depth, &format))
        return nullptr;
    // Stays the caller's own image when the size already suits a texture; only a resampled copy is
    // destroyed below.
    RwImage* fitted = image;
    if (width != RwImageGetWidth(image) || height != RwImageGetHeight(image))
        fitted = RwImageCreateResample(image, width, height);
    RwRaster* raster = fitted ? RwRasterCreate(width, height, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888) : nullptr;
    const bool filled = raster && RwRasterSetFromImage(raster, fitted);
    if (fitted != image)
        RwImageDestroy(fitted);
    RwTexture* texture = filled ? RwTextureCreate(raster) : nullptr;
    if (!texture)
    {
        RwRasterDestroy(raster);
        return nullptr;
    }
    RwTextureSetFilterMode(texture, rwFILTERLINEAR);
    RwTextureSetAddressing(texture, rwTEXTUREADDRESSCLAMP);
    return texture;
}

// Rectangles of a METRICS1 font come from its text and may reach past the image. Only the far
// edges need a test, as the parser has already refused negative or reversed ones.
bool GlyphsFit(const kit::FontMetrics& m, RwInt32 page, RwInt32 width, RwInt32 height)
{
    for (const kit::MetricsGlyph& g : m.glyphs)
        if (g.page == page && (g.right > width || g.bottom > height))
            return false;
    return true;
}

// A narrow font is looked up by direct index. In a wide font every glyph goes into the sorted
// list, codes below 128 included, because Find looks in only one of the two.
void Index(Rt2dFont* font)
{
    std::fill(std::begin(font->narrow), std::end(font->narrow), kNoGlyph);
    const std::vector<kit::MetricsGlyph>& glyphs = font->metrics.glyphs;
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        const RwInt32 index = static_cast<RwInt32>(i);
        if (!font->metrics.wide && glyphs[i].code < 128)
            font->narrow[glyphs[i].code] = index;
        else
            font->wide.emplace_back(glyphs[i].code, index);
    }
    // A later line for a code replaces an earlier one.
    std::stable_sort(font->wide.begin(), font->wide.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Running over the reversed list keeps the last entry of each code and packs the survivors at
    // the back. Sorted entries (65, 0), (65, 7), (66, 3) leave (65, 7), (66, 3) at the end, and
    // the erase drops the one slot before them.
    auto last = std::unique(font->wide.rbegin(), font->wide.rend(),
                            [](const auto& a, const auto& b) { return a.first == b.first; });
    font->wide.erase(font->wide.begin(), last.base());
}

// Null for a code the font lacks; such a character is then neither drawn nor given any width. The
// pointer is into the font's glyph list, which must not change while it is held.
const kit::MetricsGlyph* Find(const Rt2dFont* font, RwUInt32 code)
{
    RwInt32 index = kNoGlyph;
    if (!font->metrics.wide)
        index = code < 128 ? font->narrow[code] : kNoGlyph;
    else
    {
        auto it = std::lower_bound(font->wide.begin(), font->wide.end(), code,
                                   [](const auto& entry, RwUInt32 c) { return entry.first < c; });
        if (it != font->wide.end() && it->first == code)
            index = it->second;
    }
    return index == kNoGlyph ? nullptr : &font->metrics.glyphs[static_cast<size_t>(index)];
}

// The characters of a text: bytes, or two bytes (low first) for wide fonts.
template <typename Fn>
void ForEachCode(const Rt2dFont* font, const RwChar* text, size_t length, Fn fn)
{
    // Read as unsigned so that bytes of 128 and more do not turn into negative codes.
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    if (!font->metrics.wide)
    {
        for (size_t i = 0; i < length; ++i)
            fn(static_cast<RwUInt32>(s[i]));
        return;
    }
    // The bytes 0x41 0x01 give code 0x141. An odd byte at the end is left out.
    for (size_t i = 0; i + 1 < length; i += 2)
        fn(static_cast<RwUInt32>(s[i] | s[i + 1] << 8));
}

// Adds the advances in font units, then scales once. Advances of 10 and 12 with a gap of 1 make 24
// units; in a font 16 high drawn at height 32 that is 48. The gap after the last glyph counts too.
RwReal Width(const Rt2dFont* font, const RwChar* text, size_t length, RwReal height)
{
    RwReal units = 0.0f;
    ForEachCode(font, text, length, [&](RwUInt32 code) {
        if (const kit::MetricsGlyph* g = Find(font, code))
            units += g->advance + font->gap;
    });
    return units * height / font->metrics.height;
}

// Alpha goes in the top byte, then red, green and blue: opaque (255, 128, 0) becomes 0xFFFF8000.
RwUInt32 Pack(const RwRGBA& c)
{
    return static_cast<RwUInt32>(c.alpha) << 24 | static_cast<RwUInt32>(c.red) << 16 |
           static_cast<RwUInt32>(c.green) << 8 | c.blue;
}

// The brush's colour at a point of the line's box (s across, t down, 0..1).
RwUInt32 BrushColour(const Rt2dBrush* brush, RwReal s, RwReal t)
{
    if (!brush)
        return 0xFFFFFFFFu;
    const RwRGBA* c = brush->corners;
    // Mixes along the top and bottom edges first, then between them. The 0.5 rounds to nearest:
    // halfway from 0 to 255 gives 128. The clamp is needed because a glyph can reach past the
    // line's box, for example with a negative gap, and would wrap round in a byte.
    auto mix = [&](RwUInt8 tl, RwUInt8 tr, RwUInt8 bl, RwUInt8 br) {
        const RwReal top = tl + (tr - tl) * s, bottom = bl + (br - bl) * s;
        return static_cast<RwUInt8>(std::clamp(top + (bottom - top) * t + 0.5f, 0.0f, 255.0f));
    };
    return Pack(RwRGBA{mix(c[0].red, c[1].red, c[2].red, c[3].red), mix(c[0].green, c[1].green, c[2].green, c[3].green),
                       mix(c[0].blue, c[1].blue, c[2].blue, c[3].blue),
                       mix(c[0].alpha, c[1].alpha, c[2].alpha, c[3].alpha)});
}

// One line at the anchor (top left, metric units); the anchor moves to its end.
void ShowLine(Rt2dFont* font, const RwChar* text, size_t length, RwReal height, RwV2d* anchor, const Rt2dBrush* brush)
{
    const RwReal scale = height / font->metrics.height;
    const RwReal lineWidth = Width(font, text, length, height);
    kit::MetricMapping map;
    // A width above zero is also required because the brush position below is divided by it.
    const bool canDraw = kit::Rt2dMapping(&map) && lineWidth > 0.0f;
    const RwReal startX = anchor->x;
    // Moves on even when nothing can be drawn, so a caller chaining pieces of text gets the same
    // positions with or without a camera.
    anchor->x += lineWidth;
    if (!canDraw)
        return;
    // Text is never culled, whichever way the 3D views cull; the caller's states come back after it.
    RwRaster* previous = nullptr;
    RwInt32 cull = rwCULLMODECULLNONE;
    RwRenderStateGet(rwRENDERSTATETEXTURERASTER, &previous);
    RwRenderStateGet(rwRENDERSTATECULLMODE, &cull);
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(static_cast<intptr_t>(rwCULLMODECULLNONE)));
    const RwReal z = RwIm2DGetFarScreenZ();
    // A draw uses a single texture, so each page gets its own pass over the text. The pen starts
    // again each time and steps over glyphs of other pages, which keeps the positions the same in
    // every pass.
    for (RwInt32 page = 0; page < static_cast<RwInt32>(font->metrics.pages.size()); ++page)
    {
        g_vertices.clear();
        RwReal pen = 0.0f;
        ForEachCode(font, text, length, [&](RwUInt32 code) {
            const kit::MetricsGlyph* g = Find(font, code);
            if (!g)
                return;
            const RwReal advance = (g->advance + font->gap) * scale;
            // A glyph with an empty rectangle, such as a space may have, adds no triangles but
            // still moves the pen.
            if (g->page == page && g->right > g->left && g->bottom > g->top)
            {
                // From page pixels to font units to metric units. An outline glyph 32 pixels wide
                // is 32 / 64 = 0.5 units, so 10 wide at height 20.
                const RwReal w = static_cast<RwReal>(g->right - g->left) * font->pixelUnits * scale;
                const RwReal h = static_cast<RwReal>(g->bottom - g->top) * font->pixelUnits * scale;
                const RwReal x0 = startX + pen, y0 = anchor->y;
                // Fractions of the page, so they stay right when the texture was resampled to
                // another size.
                const RwReal u0 = g->left / font->pageWidth[page], u1 = g->right / font->pageWidth[page];
                const RwReal v0 = g->top / font->pageHeight[page], v1 = g->bottom / font->pageHeight[page];
                // Measured against the whole line, so the brush's corner colours spread over the
                // line and do not start anew at each glyph.
                const RwReal s0 = pen / lineWidth, s1 = (pen + w) / lineWidth, t1 = h / height;
                auto corner = [&](RwReal dx, RwReal dy, RwReal u, RwReal v, RwReal s, RwReal t) {
                    RwIm2DVertex vertex{};
                    vertex.x = (x0 + dx) * map.scaleX + map.offsetX;
                    // dy runs down from the top of the line while metric y grows upwards, hence
                    // the subtraction.
                    vertex.y = (y0 - dy) * map.scaleY + map.offsetY;
                    vertex.z = z;
                    vertex.recipCameraZ = 1.0f;
                    vertex.colour = BrushColour(brush, s, t);
                    vertex.u = u;
                    vertex.v = v;
                    return vertex;
                };
                const RwIm2DVertex tl = corner(0, 0, u0, v0, s0, 0), tr = corner(w, 0, u1, v0, s1, 0);
                const RwIm2DVertex bl = corner(0, h, u0, v1, s0, t1), br = corner(w, h, u1, v1, s1, t1);
                // Two triangles sharing the edge from top right to bottom left, six vertices a
                // glyph.
                g_vertices.insert(g_vertices.end(), {tl, tr, bl, tr, br, bl});
            }
            pen += advance;
        });
        if (g_vertices.empty())
            continue;
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, RwTextureGetRaster(font->pages[page]));
        RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, g_vertices.data(), static_cast<RwInt32>(g_vertices.size()));
    }
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, previous);
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(static_cast<intptr_t>(cull)));
}

bool EndsWord(RwChar c)
{
    return c == ' ' || c == '\n';
}
} // namespace

Rt2dFont* Rt2dFontRead(const RwChar* name)
{
    if (!name || !*name)
        return nullptr;
    std::string text;
    if (!ReadText(kit::Rt2dPath() + name + ".met", &text))
        return nullptr;
    // The braces matter: they zero the texture pointers that Rt2dFontDestroy tests, and the gap.
    Rt2dFont* font = new Rt2dFont{};
    PageImages images;
    // For METRICS2 the callback fills images during this call, since the glyph cells are found in
    // the pixels. The other variants get their images below.
    if (!kit::ReadFontMetrics(text.data(), text.size(), ReadGridPage, &images, &font->metrics))
    {
        delete font;
        return nullptr;
    }
    kit::FontMetrics& m = font->metrics;
    font->pixelUnits = m.variant == 3 ? 1.0f / kit::kOutlinePixels : 1.0f;
    if (m.variant == 3)
    {
        // Has to come before the checks below, as it is what gives outline glyphs their
        // rectangles.
        RwImage* atlas = kit::RasteriseOutlines(&m);
        if (atlas)
            images.images.push_back(atlas);
    }
    else if (m.variant == 1)
    {
        for (const kit::MetricsPage& page : m.pages)
            if (RwImage* image = ReadPageImage(page))
                images.images.push_back(image);
    }
    const size_t pages = m.variant == 3 ? 1 : m.pages.size();
    // An image that could not be read or made was not added, so the count shows the failure.
    bool ok = images.images.size() == pages;
    for (size_t p = 0; ok && p < pages; ++p)
    {
        RwImage* image = images.images[p];
        const RwInt32 page = static_cast<RwInt32>(p);
        font->pageWidth[p] = static_cast<RwReal>(RwImageGetWidth(image));
        font->pageHeight[p] = static_cast<RwReal>(RwImageGetHeight(image));
        // The rectangles are checked before a texture is spent on the page. The first failure ends
        // the loop, leaving the later pointers null.
        ok = GlyphsFit(m, page, RwImageGetWidth(image), RwImageGetHeight(image)) &&
             (font->pages[p] = MakeTexture(image)) != nullptr;
    }
    // Outline metrics name no page images, yet ShowLine loops over this list; one empty entry
    // stands for the atlas.
    if (m.variant == 3 && ok)
        m.pages.assign(1, kit::MetricsPage{});
    if (!ok)
    {
        Rt2dFontDestroy(font);
        return nullptr;
    }
    // Stores positions in the glyph list, so it follows every step that could change that list.
    Index(font);
    return font;
}

RwBool Rt2dFontDestroy(Rt2dFont* font)
{
    if (!font)
        return FALSE;
    for (RwTexture* page : font->pages)
        if (page)
            RwTextureDestroy(page);
    delete font;
    return TRUE;
}

RwReal Rt2dFontGetHeight(const Rt2dFont* font)
{
    return font ? font->metrics.height : 0.0f;
}

// Takes effect in both measuring and drawing from the next call on. A null font is handed back as
// null.
Rt2dFont* Rt2dFontSetIntergapSpacing(Rt2dFont* font, RwReal gap)
{
    if (font)
        font->gap = gap;
    return font;
}

RwReal Rt2dFontGetStringWidth(const Rt2dFont* font, const RwChar* string, RwReal height)
{
    if (!font || !string)
        return 0.0f;
    return Width(font, string, std::strlen(string), height);
}

Rt2dFont* Rt2dFontShow(Rt2dFont* font, const RwChar* string, RwReal height, RwV2d* anchor, Rt2dBrush* brush)
{
    // The negated test also refuses a NaN height.
    if (!font || !string || !anchor || !(height > 0.0f))
        return nullptr;
    ShowLine(font, string, std::strlen(string), height, anchor, brush);
    return font;
}

Rt2dFont* Rt2dFontFlow(Rt2dFont* font, const RwChar* string, RwReal height, const Rt2dBBox* box,
                       Rt2dJustificationType format, Rt2dBrush* brush)
{
    if (!font || !string || !box || !(height > 0.0f))
        return nullptr;
    const size_t length = std::strlen(string);
    const size_t step = font->metrics.wide ? 2 : 1;
    size_t start = 0;
    RwReal top = box->y;
    // The small tolerance keeps rounding from costing the last line of a box that is an exact
    // number of lines high. A box with y = 1 and h = 1 at height 0.25 takes lines with tops at 1,
    // 0.75, 0.5 and 0.25.
    while (start < length && top - height >= box->y - box->h - 1e-4f)
    {
        // Greedy: the longest run of whole words that fits; a word wider than the box stands alone.
        size_t end = start, fit = start;
        // Each round tries the line with one more word and the spaces before it. A line that
        // begins at a newline takes no words and stays blank.
        while (end < length && string[end] != '\n')
        {
            size_t next = end;
            while (next < length && string[next] == ' ')
                next += step;
            while (next < length && !EndsWord(string[next]))
                next += step;
            // Steps of two bytes can pass the end of a text with an odd length.
            next = std::min(next, length);
            // The first word is taken without measuring; otherwise a word wider than the box would
            // never be used up and the loop would not end.
            if (fit > start && Width(font, string + start, next - start, height) > box->w)
                break;
            fit = end = next;
        }
        const RwReal width = Width(font, string + start, fit - start, height);
        RwV2d anchor{box->x, top};
        // For a word wider than the box the difference is negative, so centred text sticks out on
        // both sides and right-justified text on the left.
        if (format == rt2dJUSTIFYCENTER)
            anchor.x += (box->w - width) * 0.5f;
        else if (format == rt2dJUSTIFYRIGHT)
            anchor.x += box->w - width;
        ShowLine(font, string + start, fit - start, height, &anchor, brush);
        top -= height;
        start = fit;
        // Spaces at the break are dropped so that the next line starts with its word: "aa bb cc"
        // broken after "bb" goes on at "cc".
        while (start < length && string[start] == ' ')
            start += step;
        if (start < length && string[start] == '\n')
            ++start;
    }
    return font;
}
