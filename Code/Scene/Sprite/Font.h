// Fonts and text: ".met" fonts shared by path, printed and measured on the
// virtual 640 by 480 screen (origin top left, y down) through the kit's 2D
// toolkit. Printing draws only while a camera update is open.
#pragma once

#include <cstddef>
#include <cstdint>

struct Pool;
struct Rt2dFont;

constexpr size_t kFontNameSize = 264;
constexpr size_t kFontTextSize = 1024; // formatted and wrapped texts are cut to 1,023 characters

enum : uint8_t
{
    kFontLoaded = 1,      // a toolkit font is loaded
    kFontPlaceholder = 2, // no file: measures 10 a character at height 10, draws nothing
};

enum FontJustify : int
{
    kFontLeft = 0,
    kFontCentre = 1,
    kFontRight = 2,
};

struct Font
{
    uint8_t flags;
    char name[kFontNameSize]; // the path it was loaded from
    Rt2dFont* toolkitFont;
    float size;
    uint8_t colour[4]; // red, green, blue, alpha
    float lineSpacing;
};

// Also sets the toolkit's font path to empty and its metric to the virtual screen.
void Font_Init(uint32_t screenWidth, uint32_t screenHeight);
void Font_Shutdown();
// The language's copy of the font first (for a language other than 0), then the path.
Font* Font_Load(const char* path);
// Shared by path; none when the toolkit cannot read it, or the path is blank.
// No path: the placeholder.
Font* Font_LoadFile(const char* path);
// "Dir\File.met" becomes "Dir\LANGUAGE\File.met"; false when it does not fit.
int Font_MakeLanguagePath(const char* path, char* out, size_t outSize, int language);
Font* Font_AddRef(Font* font);
// Drops a reference; the last frees the font. Clears *font.
void Font_Destroy(Font** font);
Pool* Font_GetPool();

// size × screen width / 640 (and once more by the start-up width / 640 when
// the screen has changed from it and is not 640 wide).
void Font_SetSize(Font* font, float size);
void Font_SetLineSpacing(Font* font, float spacing);
void Font_SetColour(Font* font, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
void Font_SetAlpha(Font* font, float alpha);
void Font_SetCharSpacing(Font* font, float spacing);
float Font_GetHeight(const Font* font);
float Font_GetTextWidth(const Font* font, const char* text);

// relative: a negative x counts from the right edge, a negative y from the bottom.
void Font_PrintAt(Font* font, float x, float y, const char* text, int relative);
void Font_Printf(Font* font, float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));
void Font_PrintfCentred(Font* font, float y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Font_PrintfWrapped(Font* font, float x, float y, float width, float maxHeight, int centre, const char* format,
                        ...) __attribute__((format(printf, 7, 8)));
// Greedy word wrap at spaces, after hyphens and at the two characters "\n";
// a maximum height of 0 prints every line.
void Font_PrintWrapped(Font* font, float x, float y, float width, float maxHeight, int centre, const char* text);
// The toolkit flows the text into the box; draws with whatever states are set.
void Font_PrintfInBox(Font* font, float x, float y, float w, float h, int justify, const char* format, ...)
    __attribute__((format(printf, 7, 8)));
void Font_PrintfRightInBox(Font* font, float x, float y, float w, float h, int unused, const char* format, ...)
    __attribute__((format(printf, 7, 8)));
// One line at a toolkit anchor (y up from the bottom), when a camera update is open.
void Font_ShowText(Font* font, float anchorX, float anchorY, const char* text, float height);

// A record of the strings drawn, for tests; off unless one turns it on. Each
// entry is a line or a box of text as drawn, its rectangle on the virtual
// screen (top left, y down).
struct FontPrint
{
    char text[kFontTextSize];
    float x, y, width, height;
};
// Turning it on or off empties it.
void Font_RecordPrints(int on);
// Empties it; the engine's frame calls it as the frame begins, so after a
// frame it holds that frame's strings in the order drawn.
void Font_NewFrame();
uint32_t Font_GetPrintCount();
// Print i below the count, or none.
const FontPrint* Font_GetPrint(uint32_t i);
