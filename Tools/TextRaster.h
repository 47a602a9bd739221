// Glyphs of a TrueType font rendered with FreeType at a pixel size, as
// coverage values, for the tools that draw text into pictures and fonts.
#pragma once

#include <functional>
#include <string>

class TextFace
{
public:
    TextFace() = default;
    ~TextFace();
    TextFace(const TextFace&) = delete;
    TextFace& operator=(const TextFace&) = delete;

    // False when the font cannot be read at that size.
    bool Open(const std::string& path, int pixels);
    // Above and below the baseline, in whole pixels.
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    // The pen's advance for the character, at least 1; -1 without a glyph.
    int Advance(int code) const;
    // Calls plot(x, y, coverage 0..255) for each pixel of the character's
    // glyph, x and y counted from the pen on the baseline (y down).
    bool Draw(int code, const std::function<void(int x, int y, int coverage)>& plot) const;
    // The text's advances added up (characters without a glyph count 0).
    int Width(const std::string& text) const;

private:
    void* library_ = nullptr;
    void* face_ = nullptr;
    int ascent_ = 0;
    int descent_ = 0;
};
