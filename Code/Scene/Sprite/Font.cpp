/*
 * Loads fonts once for each path, measures text and draws it with one shared brush. Loaded fonts
 * live in a pool and are found again through a reference-counted name table; Font_Init creates
 * both and has to run before any load. The formatting calls write into a fixed buffer and end
 * either in Font_PrintAt, which hands a single line to Font_ShowText, or in Font_PrintfInBox,
 * which leaves line breaking to the toolkit. Positions run downwards from the top until the last
 * step, where they are subtracted from the screen height for the toolkit.
 */
#include "Scene/Sprite/Font.h"

#include "Engine/Base/Pool.h"
#include "Engine/Core/App.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/LocalText.h"
#include "Kits/Graphics/Core/RwRenderState.h"
#include "Kits/Graphics/Toolkit2D/Rt2d.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Sprite/FontRecord.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr float kScreenWidth = 640.0f;
constexpr float kScreenHeight = 480.0f;
// Doubles as the placeholder's width for each character, where, unlike the height, it is not
// scaled by the font's size.
constexpr float kPlaceholderHeight = 10.0f;
constexpr int kMaxPathParts = 16;

// The pool holds the font records and the cache finds them by path. A null pool also stands for
// "not initialised".
struct Fonts
{
    Rt2dBrush* brush;
    Pool* pool;
    Pool* cache;
    uint32_t screenWidth;
    uint32_t screenHeight;
};

Fonts g_fonts;

// The render-state call takes its value as a pointer, so the integer travels in the pointer itself
// and is not an address.
void* StateValue(intptr_t value)
{
    return reinterpret_cast<void*>(value);
}

// Null counts as a placeholder too, so callers that go on to read the font's fields must rule out
// null themselves.
bool IsPlaceholder(const Font* font)
{
    return !font || (font->flags & kFontPlaceholder) || !font->toolkitFont;
}

// All four corners get the same colour, which gives flat text. The brush is shared by all fonts,
// so this has to be done before each print.
void SetBrushColour(const Font* font)
{
    const RwRGBA c{font->colour[0], font->colour[1], font->colour[2], font->colour[3]};
    Rt2dBrushSetRGBA(g_fonts.brush, &c, &c, &c, &c);
}

// Used at shutdown, whatever references remain. The record itself is left to the pool's release.
int FreeOne(void* entry, void*)
{
    Font* font = static_cast<Font*>(entry);
    Rt2dFontDestroy(font->toolkitFont);
    font->toolkitFont = nullptr;
    return 0;
}

// Formats into the fixed text buffer, cut to fit.
void Format(char (&out)[kFontTextSize], const char* format, va_list args)
{
    // A null format or a formatting error gives an empty string, so callers can go on without a
    // check.
    if (!format || std::vsnprintf(out, sizeof out, format, args) < 0)
        out[0] = '\0';
}

// The width of text[start, end), measured in place.
float LineWidth(const Font* font, char* text, size_t start, size_t end)
{
    // The measuring call needs a terminated string, so a terminator is put at the end for a moment
    // and then taken back. The text must therefore be writable; an end at the text's own
    // terminator is fine.
    const char kept = text[end];
    text[end] = '\0';
    const float width = Font_GetTextWidth(font, text + start);
    text[end] = kept;
    return width;
}
} // namespace

void Font_Init(uint32_t screenWidth, uint32_t screenHeight)
{
    // Calling this again keeps the loaded fonts and just renews the screen size and the toolkit
    // settings.
    if (!g_fonts.pool)
    {
        g_fonts.brush = Rt2dBrushCreate();
        g_fonts.cache = NameTable_Create();
        g_fonts.pool = Pool_Create(sizeof(Font), 4);
    }
    g_fonts.screenWidth = screenWidth;
    g_fonts.screenHeight = screenHeight;
    Rt2dFontSetPath("");
    Rt2dDeviceSetMetric(0.0f, 0.0f, kScreenWidth, kScreenHeight);
}

void Font_Shutdown()
{
    if (!g_fonts.pool)
        return;
    Font_RecordPrints(0);
    Rt2dBrushDestroy(g_fonts.brush);
    NameTable_Destroy(g_fonts.cache);
    Pool_ForEach(g_fonts.pool, FreeOne, nullptr);
    Pool_Release(&g_fonts.pool);
    // With the cache pointer cleared, a late Font_Destroy only clears its caller's pointer and
    // does not touch the freed font.
    g_fonts = Fonts{};
}

Pool* Font_GetPool()
{
    return g_fonts.pool;
}

int Font_MakeLanguagePath(const char* path, char* out, size_t outSize, int language)
{
    const char* name = LocalText_GetLanguageName(language);
    if (!path || !out || outSize == 0 || !name)
        return 0;
    const char* slash = std::strrchr(path, '\\');
    // Counts the backslash as well: for "Dir\File.met" it is 4, so "Dir\" is printed before the
    // language name. Without a backslash it is 0 and the language folder comes first.
    const size_t dirLength = slash ? static_cast<size_t>(slash - path) + 1 : 0;
    const int written = std::snprintf(out, outSize, "%.*s%s\\%s", static_cast<int>(dirLength), path, name,
                                      path + dirLength);
    if (written < 0 || static_cast<size_t>(written) >= outSize)
    {
        // Emptied so that a caller who ignores the result does not open a path cut short.
        out[0] = '\0';
        return 0;
    }
    return 1;
}

// A language copy that is missing, or whose path does not fit, falls through to the plain path
// without an error.
Font* Font_Load(const char* path)
{
    const int language = System_GetLanguage();
    if (path && language != 0)
    {
        char localised[kFontNameSize];
        if (Font_MakeLanguagePath(path, localised, sizeof localised, language))
            if (Font* font = Font_LoadFile(localised))
                return font;
    }
    return Font_LoadFile(path);
}

Font* Font_LoadFile(const char* path)
{
    // A blank path would find the placeholder, which only the null path asks for.
    if (!g_fonts.pool || (path && !NameTable_IsName(path)))
        return nullptr;
    // Everyone who loads this path gets the same record, so a size, colour or spacing set by one
    // holder shows for the others too.
    if (Font* shared = static_cast<Font*>(NameTable_Find(g_fonts.cache, path, nullptr)))
        return shared;
    Font* font = static_cast<Font*>(Pool_Alloc(g_fonts.pool));
    if (!font)
        return nullptr;
    *font = Font{};
    font->size = 1.0f;
    font->lineSpacing = 1.0f;
    std::memset(font->colour, 255, sizeof font->colour);
    // Stored under the null name, so later loads without a path share this placeholder.
    if (!path)
    {
        font->flags = kFontPlaceholder;
        NameTable_Add(g_fonts.cache, nullptr, font, 0);
        return font;
    }

    // The folder goes to the toolkit as its font path, the file part up to ".met" is the font's name.
    const std::string text(path);
    // "Fonts\Big.met" splits into the folder "Fonts\" and the font name "Big". The search for
    // ".met" is case-sensitive, so "Big.MET" would stay whole.
    const size_t slash = text.rfind('\\');
    const std::string dir = slash == std::string::npos ? "" : text.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? text : text.substr(slash + 1);
    // Counts the folders plus the file, so "Fonts\" makes 2. Above the limit the toolkit is not
    // asked, and the load fails like that of an unreadable font.
    size_t parts = 1;
    for (char c : dir)
        parts += c == '\\' ? 1 : 0;
    const size_t met = file.find(".met");
    if (met != std::string::npos)
        file.erase(met);
    if (parts <= kMaxPathParts)
    {
        // The font path is a setting of the whole toolkit, so it is set right before the read that
        // depends on it.
        Rt2dFontSetPath(File_ResolvePath(dir.c_str()));
        font->toolkitFont = Rt2dFontRead(file.c_str());
    }
    // Nothing has entered the cache yet, so the record just goes back to the pool and a later load
    // tries the file again.
    if (!font->toolkitFont)
    {
        Pool_Free(g_fonts.pool, font);
        return nullptr;
    }
    std::snprintf(font->name, sizeof font->name, "%s", path);
    font->flags = kFontLoaded;
    NameTable_Add(g_fonts.cache, path, font, 0);
    return font;
}

Font* Font_AddRef(Font* font)
{
    if (font && g_fonts.cache)
        NameTable_AddRef(g_fonts.cache, font);
    return font;
}

void Font_Destroy(Font** font)
{
    if (!font || !*font)
        return;
    // The toolkit font and the record are freed only when the name table reports that the last
    // reference is gone.
    if (g_fonts.cache && NameTable_Release(g_fonts.cache, *font))
    {
        Rt2dFontDestroy((*font)->toolkitFont);
        Pool_Free(g_fonts.pool, *font);
    }
    *font = nullptr;
}

void Font_SetSize(Font* font, float size)
{
    if (!font)
        return;
    const float width = static_cast<float>(App_GetWidth());
    // Started at 1280 wide and still so, size 1 becomes 2. If the screen is now 800 wide, it
    // becomes 1.25 and then, by the start-up factor of 2, 2.5. At 640 wide it stays 1.
    font->size = size * width / kScreenWidth;
    if (width != static_cast<float>(g_fonts.screenWidth) && width != kScreenWidth)
        font->size *= static_cast<float>(g_fonts.screenWidth) / kScreenWidth;
}

void Font_SetLineSpacing(Font* font, float spacing)
{
    if (font)
        font->lineSpacing = spacing;
}

void Font_SetColour(Font* font, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    if (!font)
        return;
    font->colour[0] = red;
    font->colour[1] = green;
    font->colour[2] = blue;
    font->colour[3] = alpha;
}

void Font_SetAlpha(Font* font, float alpha)
{
    // The value has to lie between 0 and 1, as nothing clamps it. The fraction is cut, so 0.5
    // gives 127.
    if (font)
        font->colour[3] = static_cast<uint8_t>(static_cast<int32_t>(alpha * 255.0f));
}

void Font_SetCharSpacing(Font* font, float spacing)
{
    // The spacing is kept in the toolkit font, so it applies to everyone sharing the font.
    if (!IsPlaceholder(font))
        Rt2dFontSetIntergapSpacing(font->toolkitFont, spacing);
}

float Font_GetHeight(const Font* font)
{
    if (!font)
        return 0.0f;
    const float height = IsPlaceholder(font) ? kPlaceholderHeight : Rt2dFontGetHeight(font->toolkitFont);
    return height * font->size;
}

float Font_GetTextWidth(const Font* font, const char* text)
{
    if (!font || !text)
        return 0.0f;
    if (IsPlaceholder(font))
        return kPlaceholderHeight * static_cast<float>(std::strlen(text));
    // The scaled height is passed along, so the width follows the font's size.
    return Rt2dFontGetStringWidth(font->toolkitFont, text, Font_GetHeight(font));
}

void Font_ShowText(Font* font, float anchorX, float anchorY, const char* text, float height)
{
    if (!Camera_IsUpdating() || IsPlaceholder(font) || !text)
        return;
    // Sets up blended text over the finished picture, with no depth test, depth writes, culling or
    // fog. These states are not put back afterwards, so later drawing has to set its own.
    Camera_SetRenderState(rwRENDERSTATEVERTEXALPHAENABLE, StateValue(1));
    Camera_SetRenderState(rwRENDERSTATESRCBLEND, StateValue(rwBLENDSRCALPHA));
    Camera_SetRenderState(rwRENDERSTATEDESTBLEND, StateValue(rwBLENDINVSRCALPHA));
    Camera_SetRenderState(rwRENDERSTATEZWRITEENABLE, StateValue(0));
    Camera_SetRenderState(rwRENDERSTATEZTESTENABLE, StateValue(0));
    Camera_SetRenderState(rwRENDERSTATETEXTUREFILTER, StateValue(rwFILTERLINEAR));
    Camera_SetRenderState(rwRENDERSTATECULLMODE, StateValue(rwCULLMODECULLNONE));
    Camera_SetRenderState(rwRENDERSTATEFOGENABLE, StateValue(0));
    Camera_SetRenderState(rwRENDERSTATETEXTURERASTER, nullptr);
    RwV2d anchor{anchorX, anchorY};
    // The colour is whatever the brush last received; Font_PrintAt sets it, but a direct caller
    // has to see to it separately.
    Rt2dFontShow(font->toolkitFont, text, height, &anchor, g_fonts.brush);
}

void Font_PrintAt(Font* font, float x, float y, const char* text, int relative)
{
    if (!font || !text)
        return;
    // An x of -20 becomes 620 and a y of -30 becomes 450. Zero still means the left or top edge.
    if (relative)
    {
        if (x < 0.0f)
            x += kScreenWidth;
        if (y < 0.0f)
            y += kScreenHeight;
    }
    if (g_fonts.brush)
        SetBrushColour(font);
    // The conditions match those under which Font_ShowText draws, so the record holds no line that
    // was skipped.
    if (Camera_IsUpdating() && !IsPlaceholder(font))
        FontRecord_Add(text, x, y, Font_GetTextWidth(font, text), Font_GetHeight(font));
    // The anchor is measured from the bottom, so a y of 450 becomes 30.
    Font_ShowText(font, x, kScreenHeight - y, text, Font_GetHeight(font));
}

void Font_Printf(Font* font, float x, float y, const char* format, ...)
{
    char text[kFontTextSize];
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    // Edge-relative placement is always on here, so a negative coordinate cannot be used to start
    // text off the screen.
    Font_PrintAt(font, x, y, text, 1);
}

void Font_PrintfCentred(Font* font, float y, const char* format, ...)
{
    char text[kFontTextSize];
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    // Placement is absolute, because text wider than the screen gives a negative x: a width of 700
    // starts at -30, which must not be taken as 30 from the right edge.
    Font_PrintAt(font, kScreenWidth * 0.5f - Font_GetTextWidth(font, text) * 0.5f, y, text, 0);
}

void Font_PrintfWrapped(Font* font, float x, float y, float width, float maxHeight, int centre, const char* format,
                        ...)
{
    char text[kFontTextSize];
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    Font_PrintWrapped(font, x, y, width, maxHeight, centre, text);
}

void Font_PrintWrapped(Font* font, float x, float y, float width, float maxHeight, int centre, const char* text)
{
    if (!font || !text)
        return;
    char t[kFontTextSize];
    // The text is copied because measuring and printing both write terminators into it.
    const size_t length = strnlen(text, kFontTextSize - 1);
    std::memcpy(t, text, length);
    t[length] = '\0';
    const float step = Font_GetHeight(font) * font->lineSpacing;
    size_t start = 0;
    for (int line = 0;; ++line)
    {
        // Candidates: before a space, after a hyphen, at a forced break, at the end.
        size_t end = start, next = start;
        bool found = false, done = false;
        // Keeps the last candidate that fits and stops at the first that does not. At 10 a
        // character and a width of 80, "one two-three" accepts "one" and "one two-" and rejects
        // the whole, so the next line starts at "three".
        for (size_t p = start;; ++p)
        {
            const bool atEnd = p >= length;
            // Looking one character ahead is within bounds, since the last character is followed
            // by the terminator.
            const bool forced = !atEnd && t[p] == '\\' && t[p + 1] == 'n';
            if (!atEnd && !forced && t[p] != ' ' && t[p] != '-')
                continue;
            // A hyphen stays on its line, whereas a space or a forced break is dropped from both
            // lines.
            const size_t candidateEnd = !atEnd && t[p] == '-' ? p + 1 : p;
            const size_t candidateNext = atEnd ? p : forced ? p + 2 : p + 1;
            if (LineWidth(font, t, start, candidateEnd) <= width)
            {
                end = candidateEnd;
                next = candidateNext;
                found = true;
                // A forced break ends the line even if more would fit, and the end of the text
                // ends the whole loop.
                if (atEnd || forced)
                {
                    done = atEnd;
                    break;
                }
                continue;
            }
            // Taking the word whole also guarantees progress; with next left at start the outer
            // loop would never finish.
            if (!found)
            {
                end = candidateEnd; // an over-wide word stands alone
                next = candidateNext;
                done = atEnd;
            }
            break;
        }
        const float offset = static_cast<float>(line) * step;
        // Tests where the line begins, not where it ends: with a step of 10 and a maximum of 20,
        // three lines are printed, at 0, 10 and 20.
        if (maxHeight != 0.0f && offset > maxHeight)
            return;
        const char kept = t[end];
        t[end] = '\0';
        const float px = centre ? x + (width - Font_GetTextWidth(font, t + start)) * 0.5f : x;
        Font_PrintAt(font, px, y + offset, t + start, 0);
        // After a hyphen this character is the first of the next line, so it has to be restored
        // before going on.
        t[end] = kept;
        if (done || next >= length)
            return;
        start = next;
    }
}

void Font_PrintfInBox(Font* font, float x, float y, float w, float h, int justify, const char* format, ...)
{
    if (IsPlaceholder(font) || !g_fonts.brush)
        return;
    char text[kFontTextSize];
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    SetBrushColour(font);
    if (Camera_IsUpdating())
        FontRecord_Add(text, x, y, w, h);
    const Rt2dBBox box{x, kScreenHeight - y, w, h};
    // The justification is cast straight through, so the values of FontJustify have to agree with
    // the toolkit's.
    Rt2dFontFlow(font->toolkitFont, text, Font_GetHeight(font), &box, static_cast<Rt2dJustificationType>(justify),
                 g_fonts.brush);
}

void Font_PrintfRightInBox(Font* font, float x, float y, float w, float h, int, const char* format, ...)
{
    if (IsPlaceholder(font))
        return;
    char text[kFontTextSize];
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    // The finished text goes through "%s" so that a percent sign in it is not read as a format a
    // second time.
    Font_PrintfInBox(font, x, y, w, h, kFontRight, "%s", text);
}
