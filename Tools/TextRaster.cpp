/*
 * Wraps one FreeType library and one face. Open must succeed before the measures mean anything;
 * after that Advance and Draw load a character into the face's single glyph slot, and Width adds
 * up Advance. FreeType calls return nonzero on failure, hence the bare tests.
 */
#include "Tools/TextRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace
{
FT_Face Face(void* face)
{
    return static_cast<FT_Face>(face);
}
} // namespace

TextFace::~TextFace()
{
    // The face goes first: closing the library frees its faces too, which would leave face_
    // dangling.
    if (face_)
        FT_Done_Face(Face(face_));
    if (library_)
        FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool TextFace::Open(const std::string& path, int pixels)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library))
        return false;
    // Stored at once, so the destructor frees it even if a later step fails.
    library_ = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face))
        return false;
    face_ = face;
    if (pixels < 1 || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)))
        return false;
    // Metrics are in 64ths of a pixel; adding 63 rounds up, so 1100 gives 18. The descender is
    // negative below the baseline, hence the sign change.
    ascent_ = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    descent_ = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    return true;
}

int TextFace::Advance(int code) const
{
    if (!face_ || FT_Load_Char(Face(face_), static_cast<FT_ULong>(code), FT_LOAD_DEFAULT))
        return -1;
    return std::max(1, static_cast<int>((Face(face_)->glyph->advance.x + 32) >> 6));
}

// plot must not call Advance or Draw on this face, as that would replace the bitmap being walked.
bool TextFace::Draw(int code, const std::function<void(int x, int y, int coverage)>& plot) const
{
    if (!face_ || FT_Load_Char(Face(face_), static_cast<FT_ULong>(code), FT_LOAD_RENDER))
        return false;
    const FT_GlyphSlot glyph = Face(face_)->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row)
        for (unsigned col = 0; col < bitmap.width; ++col)
        {
            const int coverage = bitmap.buffer[static_cast<size_t>(row) * bitmap.pitch + col];
            if (coverage)
                plot(glyph->bitmap_left + static_cast<int>(col), static_cast<int>(row) - glyph->bitmap_top, coverage);
        }
    return true;
}

int TextFace::Width(const std::string& text) const
{
    int width = 0;
    for (unsigned char c : text)
        width += std::max(0, Advance(c));
    return width;
}
