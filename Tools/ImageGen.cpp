// kiln-imagegen: draws a picture from a short description: a size and four
// corner colours blended across it (square, faded to a round edge or as a
// round glow), then rectangles, circles, lines and text painted over in order.
#include "Kits/Graphics/Image/RwImage.h"
#include "Tools/TextRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The limits quoted here live in the code below: the 4096 size in Read, the 0.4 in RoundEdge and
// the default font folder in main. Change the text together with them.
const char* const kUsage =
    "usage: kiln-imagegen SOURCE -o FILE [--font-dir DIR]\n"
    "\n"
    "Writes a 32-bit picture from a description, one command a line:\n"
    "  size WIDTH HEIGHT                 1 to 4096 pixels each way (needed)\n"
    "  corners TL TR BL BR               r,g,b,a colours of the corner pixels (needed);\n"
    "                                    the pixels between blend across and down\n"
    "  round                             alpha fades out towards a circle's edge\n"
    "                                    (full inside 0.4 of the radius); the\n"
    "                                    colour stays\n"
    "  glow                              a round glow: colour and alpha fade from\n"
    "                                    the centre to nothing at the rim\n"
    "  format png|bmp                    the file's format; else FILE's extension says\n"
    "  mask NAME.bmp                     a BMP picture's mask beside FILE: grey from its\n"
    "                                    alpha (black clear, white solid); the picture\n"
    "                                    itself is then written opaque\n"
    "  rect X Y W H COLOUR               a filled rectangle\n"
    "  circle X Y RADIUS COLOUR          a filled circle round X, Y\n"
    "  line X0 Y0 X1 Y1 WIDTH COLOUR     a line with round ends\n"
    "  text ALIGN X Y PIXELS COLOUR FONT \"TEXT\"\n"
    "                                    one line of text, its top at Y and its left,\n"
    "                                    centre or right (ALIGN) at X, in the TrueType\n"
    "                                    font FONT (a path, or a file of DIR)\n"
    "Shapes and text paint over what is there, in order, with smooth edges.\n"
    "Numbers may have fractions; '#' outside quotes starts a comment. DIR is\n"
    "$KILN_FONT_DIR, else /usr/share/fonts/truetype/dejavu.\n";

// Red, green, blue and alpha from 0 to 255, held as floats so that blending loses nothing to
// rounding before WriteImage.
struct Colour
{
    float c[4];
};

enum class Kind
{
    Rect,
    Circle,
    Line,
    Text,
};

struct Shape
{
    Kind kind;
    // The meaning depends on kind. Rect holds x, y, width, height; Circle x, y, radius; Line x0,
    // y0, x1, y1, width; Text x, y, pixel size. Slots a kind does not use stay zero.
    float v[5];
    Colour colour;
    int align = 0; // text: -1 left, 0 centre, 1 right
    std::string font;
    std::string text;
};

struct Picture
{
    // Zero means that no size line has been read; Read tests for it after the last line.
    int width = 0, height = 0;
    // Top left, top right, bottom left, bottom right: FillGradient indexes them in this order.
    Colour corners[4] = {};
    bool haveCorners = false;
    bool round = false; // alpha faded to a circle
    bool glow = false;  // colour and alpha faded from the centre
    std::string format; // "png", "bmp" or empty
    std::string mask;   // the mask picture's file name, or empty
    // File order is paint order, so a later shape covers an earlier one.
    std::vector<Shape> shapes;
};

bool ReadColour(const std::string& text, Colour* out)
{
    int v[4];
    // Catches anything after the fourth number: "1,2,3,4x" converts five items and "1,2,3" only
    // three, and both fail the test for exactly four.
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4)
        return false;
    // Channels before a bad one are already stored in out, so a caller must drop the colour when
    // this returns false.
    for (int i = 0; i < 4; ++i)
    {
        if (v[i] < 0 || v[i] > 255)
            return false;
        out->c[i] = static_cast<float>(v[i]);
    }
    return true;
}

// A file name beside the picture ending in ".bmp".
bool IsMaskName(const std::string& name)
{
    // Four characters or fewer leave no name before the extension, and a separator could lead to
    // another folder, so both are refused. Case is ignored in the extension: "Sky.BMP" passes.
    const size_t n = name.size();
    if (n <= 4 || name.find_first_of("/\\") != std::string::npos)
        return false;
    std::string tail = name.substr(n - 4);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".bmp";
}

// Takes exactly n words and leaves the stream just after them, so the caller can go on with the
// colour.
bool ReadNumbers(std::istringstream& words, float* out, int n)
{
    for (int i = 0; i < n; ++i)
    {
        std::string word;
        if (!(words >> word))
            return false;
        char* end = nullptr;
        out[i] = std::strtof(word.c_str(), &end);
        // The whole word must be a number, so "12px" fails at the p. The limit of a million also
        // keeps the later casts from float to int in ForBox and PaintText within range.
        if (end == word.c_str() || *end || !std::isfinite(out[i]) || std::fabs(out[i]) > 1e6f)
            return false;
    }
    return true;
}

// The text of a line before a '#' that is outside double quotes.
std::string StripComment(const std::string& line)
{
    // Each double quote flips this; there is no escape for one. In a line ending with "No 1 #
    // best" # note, only the part from the second # is cut.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == '#' && !quoted)
            return line.substr(0, i);
    }
    return line;
}

bool ReadText(std::istringstream& words, Shape* shape)
{
    std::string align, colour;
    if (!(words >> align))
        return false;
    // An unknown word also gets 0 here, which is why the next test must reject it before the value
    // is used.
    shape->align = align == "left" ? -1 : align == "right" ? 1 : 0;
    if (align != "left" && align != "centre" && align != "right")
        return false;
    if (!ReadNumbers(words, shape->v, 3) || shape->v[2] < 1 || shape->v[2] > 512 || !(words >> colour) ||
        !ReadColour(colour, &shape->colour) || !(words >> shape->font))
        return false;
    // The rest of the line is taken raw, not word by word, so that spaces inside the quotes
    // survive.
    std::string rest;
    std::getline(words, rest);
    const size_t open = rest.find('"');
    const size_t close = rest.rfind('"');
    // Only blanks may stand outside the quotes. A carriage return is allowed after the closing
    // one, so files with CRLF line ends can be read. The last quote on the line closes the text,
    // so quotes between the two belong to it.
    if (open == std::string::npos || close == open || rest.find_first_not_of(" \t") != open ||
        rest.find_first_not_of(" \t\r", close + 1) != std::string::npos)
        return false;
    shape->text = rest.substr(open + 1, close - open - 1);
    return true;
}

// A shape joins the picture only once its numbers and colour have been read, so a failed line adds
// nothing.
bool ReadShape(const std::string& verb, std::istringstream& words, Picture* picture)
{
    Shape shape{};
    std::string colour;
    if (verb == "rect")
        shape.kind = Kind::Rect;
    else if (verb == "circle")
        shape.kind = Kind::Circle;
    else if (verb == "line")
        shape.kind = Kind::Line;
    else if (verb == "text")
    {
        // Text leaves early because its line has another layout: the alignment comes first, and a
        // font and quoted string follow the colour.
        shape.kind = Kind::Text;
        if (!ReadText(words, &shape))
            return false;
        picture->shapes.push_back(shape);
        return true;
    }
    else
        return false;
    const int numbers = shape.kind == Kind::Rect ? 4 : shape.kind == Kind::Circle ? 3 : 5;
    if (!ReadNumbers(words, shape.v, numbers) || !(words >> colour) || !ReadColour(colour, &shape.colour))
        return false;
    picture->shapes.push_back(shape);
    return true;
}

// Stops at the first bad line and names it on stderr. A repeated size or corners line replaces the
// earlier one, while shapes add up.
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
        // The comment goes before the line is split, so a blank or comment-only line has no verb
        // and is skipped, yet still counts in the line number.
        std::istringstream words(StripComment(text));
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
            // Once one colour fails, ok stops the others from being read, and haveCorners stays
            // false.
            for (Colour& corner : picture->corners)
                ok = ok && words >> colour && ReadColour(colour, &corner);
            picture->haveCorners = ok;
        }
        else if (verb == "round")
            ok = picture->round = true;
        else if (verb == "glow")
            ok = picture->glow = true;
        else if (verb == "format")
            ok = words >> picture->format && (picture->format == "png" || picture->format == "bmp");
        else if (verb == "mask")
            ok = words >> picture->mask && IsMaskName(picture->mask);
        else
            ok = ReadShape(verb, words, picture);
        std::string extra;
        // A leftover word fails the line too: "size 64 64 32" is refused. ReadText has already
        // consumed its whole line, so a text command leaves nothing here.
        if (!ok || words >> extra)
        {
            std::fprintf(stderr, "kiln-imagegen: %s:%d: cannot read '%s' (see --help)\n", source.c_str(), line,
                         verb.c_str());
            return false;
        }
    }
    // Testing the width is enough: a size line sets both sides within range or has already ended
    // the reading.
    if (!picture->width || !picture->haveCorners)
    {
        std::fprintf(stderr, "kiln-imagegen: %s needs a size and its corners\n", source.c_str());
        return false;
    }
    return true;
}

// Float pixels, four channels each, painted over and turned to bytes at the end.
struct Canvas
{
    int width, height;
    std::vector<float> pixels;

    // Does no bounds check; Paint makes its own first. Rows are contiguous, so At(0, y) also
    // serves WriteImage as the start of a whole row.
    float* At(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }

    // The colour over the pixel, covering the given share of it.
    void Paint(int x, int y, const Colour& colour, float coverage)
    {
        // Lets callers paint past the edges, as glyphs hanging over the side of the picture do.
        if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0.0f)
            return;
        // Coverage above 1 is cut here, so the circle and line painters can pass plain distances.
        // With alpha 255 and coverage 0.25, a channel of 200 over 100 becomes 125.
        const float a = colour.c[3] / 255.0f * std::min(coverage, 1.0f);
        float* p = At(x, y);
        for (int c = 0; c < 3; ++c)
            p[c] = colour.c[c] * a + p[c] * (1.0f - a);
        // Alpha builds up towards 255: a share of 0.5 over clear gives 127.5, and a second one
        // 191.25.
        p[3] = 255.0f * a + p[3] * (1.0f - a);
    }
};

// Of a round glow at a pixel: 1 at the centre, falling to 0 at the rim.
float Glow(const Picture& picture, int x, int y)
{
    // Maps the pixel's centre to -1..1, each axis by its own size, so a picture that is not square
    // gets an elliptical glow. In a width of 4, x = 0 gives -0.75 and x = 3 gives 0.75.
    const float dx = (x + 0.5f) / picture.width * 2.0f - 1.0f;
    const float dy = (y + 0.5f) / picture.height * 2.0f - 1.0f;
    // The corners lie further than 1 from the centre; without the floor at 0, the square below
    // would make them brighten again.
    const float rest = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
    return rest * rest;
}

// Of a round picture's alpha at (u, v) across it: full inside 0.4 of the
// radius, nothing at the edge and beyond, smooth between.
float RoundEdge(float u, float v)
{
    const float dx = 2 * u - 1, dy = 2 * v - 1;
    const float r = std::sqrt(dx * dx + dy * dy);
    // At r = 0.7 t is 0.5 and the result 0.5; at r = 0.85 t is 0.25 and the result about 0.16. The
    // cubic levels off at both ends, so no ring shows where the fade starts or stops.
    const float t = r <= 0.4f ? 1.0f : r >= 1.0f ? 0.0f : (1.0f - r) / 0.6f;
    return t * t * (3 - 2 * t);
}

// The corner pixels hold their colours exactly; the rest blend between them.
// A round glow scales every channel by its fall-off.
void FillGradient(const Picture& picture, Canvas* canvas)
{
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            // Dividing by the width less one puts the last column at exactly 1: five columns give
            // 0, 0.25, 0.5, 0.75 and 1. A single column would divide by zero, so it takes the left
            // corners.
            const float u = picture.width > 1 ? float(x) / (picture.width - 1) : 0.0f;
            const float v = picture.height > 1 ? float(y) / (picture.height - 1) : 0.0f;
            float* out = canvas->At(x, y);
            const float glow = picture.glow ? Glow(picture, x, y) : 1.0f;
            for (int c = 0; c < 4; ++c)
            {
                const float top = picture.corners[0].c[c] + (picture.corners[1].c[c] - picture.corners[0].c[c]) * u;
                const float bottom =
                    picture.corners[2].c[c] + (picture.corners[3].c[c] - picture.corners[2].c[c]) * u;
                out[c] = (top + (bottom - top) * v) * glow;
            }
            // Applied after the glow, so with both set the alpha carries both factors and the
            // colour only the glow.
            if (picture.round)
                out[3] *= RoundEdge(u, v);
        }
}

// Overlap of [a0, a1] with the pixel span [p, p + 1].
float Overlap(float a0, float a1, int p)
{
    // For [1.25, 3.5], pixel 1 gets 0.75, pixel 2 gets 1 and pixel 3 gets 0.5. A span that misses
    // the pixel comes out negative and is raised to 0.
    return std::max(0.0f, std::min(a1, float(p + 1)) - std::max(a0, float(p)));
}

// Projects the point onto the line through (v[0], v[1]) and (v[2], v[3]). Clamping t to the
// segment measures from the nearer end beyond it, which gives lines their round ends; a segment of
// no length acts as a dot.
float SegmentDistance(float px, float py, const float* v)
{
    const float dx = v[2] - v[0], dy = v[3] - v[1];
    const float length2 = dx * dx + dy * dy;
    float t = length2 > 0.0f ? ((px - v[0]) * dx + (py - v[1]) * dy) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(px - (v[0] + t * dx), py - (v[1] + t * dy));
}

// Pixels whose centres lie within reach of the box, clipped to the canvas.
template <typename F>
void ForBox(const Canvas& canvas, float x0, float y0, float x1, float y1, F f)
{
    // The extra pixel on each side leaves room for soft edges, which reach half a pixel outside
    // the shape. For a box wholly off the canvas the ranges come out empty and f is not called.
    const int left = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    const int top = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int right = std::min(canvas.width - 1, static_cast<int>(std::ceil(x1)) + 1);
    const int bottom = std::min(canvas.height - 1, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            f(x, y, x + 0.5f, y + 0.5f);
}

bool PaintText(const Shape& shape, const std::string& fontDir, Canvas* canvas)
{
    // A name with a slash is used as a path as it stands; any other is looked up in fontDir.
    const std::string path = shape.font.find('/') == std::string::npos ? fontDir + "/" + shape.font : shape.font;
    TextFace face;
    if (!face.Open(path, static_cast<int>(shape.v[2])))
    {
        std::fprintf(stderr, "kiln-imagegen: cannot read the font %s\n", path.c_str());
        return false;
    }
    const int width = face.Width(shape.text);
    // Centred text 101 pixels wide at X = 200 starts at 150, since the half width is cut to 50.
    int pen = static_cast<int>(std::lround(shape.v[0])) - (shape.align < 0 ? 0 : shape.align == 0 ? width / 2 : width);
    // Y is the top of the line while glyph rows are counted from the baseline, hence the ascent.
    const int baseline = static_cast<int>(std::lround(shape.v[1])) + face.Ascent();
    // Unsigned, so that bytes above 127 do not turn into negative character codes.
    for (unsigned char c : shape.text)
    {
        face.Draw(c, [&](int gx, int gy, int coverage) {
            canvas->Paint(pen + gx, baseline + gy, shape.colour, coverage / 255.0f);
        });
        // A negative advance must not pull the pen back over the text already drawn.
        pen += std::max(0, face.Advance(c));
    }
    return true;
}

// Only text can fail, when its font does not open; the other kinds return true even if nothing
// lands on the canvas.
bool PaintShape(const Shape& s, const std::string& fontDir, Canvas* canvas)
{
    const float* v = s.v;
    switch (s.kind)
    {
    case Kind::Rect:
        // The product of the two overlaps is the exact area of the pixel inside the rectangle:
        // half covered across and half down gives 0.25.
        ForBox(*canvas, v[0], v[1], v[0] + v[2], v[1] + v[3], [&](int x, int y, float, float) {
            canvas->Paint(x, y, s.colour, Overlap(v[0], v[0] + v[2], x) * Overlap(v[1], v[1] + v[3], y));
        });
        return true;
    case Kind::Circle:
        // The edge is one pixel soft. For radius 10, a pixel centre 9.5 away is fully covered, one
        // at 10 gets half and one at 10.5 nothing.
        ForBox(*canvas, v[0] - v[2], v[1] - v[2], v[0] + v[2], v[1] + v[2], [&](int x, int y, float cx, float cy) {
            canvas->Paint(x, y, s.colour, v[2] - std::hypot(cx - v[0], cy - v[1]) + 0.5f);
        });
        return true;
    case Kind::Line:
    {
        // Half the width, used as the radius of a circle swept along the segment; the edge is
        // softened as for Circle.
        const float reach = v[4] / 2.0f;
        ForBox(*canvas, std::min(v[0], v[2]) - reach, std::min(v[1], v[3]) - reach, std::max(v[0], v[2]) + reach,
               std::max(v[1], v[3]) + reach, [&](int x, int y, float cx, float cy) {
                   canvas->Paint(x, y, s.colour, reach - SegmentDistance(cx, cy, v) + 0.5f);
               });
        return true;
    }
    case Kind::Text:
        return PaintText(s, fontDir, canvas);
    }
    return false;
}

// Lower case, so that OUT.PNG agrees with "format png"; a path without a dot gives an empty
// string.
std::string Extension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}
enum class Layer
{
    Picture, // as painted
    Opaque,  // the colours, alpha full
    Mask,    // grey from the alpha, alpha full
};

bool WriteImage(Canvas& canvas, Layer layer, const std::string& path)
{
    RwImage* image = RwImageCreate(canvas.width, canvas.height, 32);
    bool ok = image && RwImageAllocatePixels(image);
    for (int y = 0; ok && y < canvas.height; ++y)
    {
        RwUInt8* row = RwImageGetPixels(image) + static_cast<size_t>(y) * RwImageGetStride(image);
        const float* in = canvas.At(0, y);
        for (int x = 0; x < canvas.width; ++x)
            for (int c = 0; c < 4; ++c)
            {
                float v = in[x * 4 + c];
                // The canvas keeps its alpha whichever layer is written, so one canvas can serve
                // both the opaque picture and its mask.
                if (layer == Layer::Mask)
                    v = c == 3 ? 255.0f : in[x * 4 + 3];
                else if (layer == Layer::Opaque && c == 3)
                    v = 255.0f;
                // The half rounds to nearest. Clamping has to come first: 255 plus the half still
                // truncates to 255, while a larger value would not fit a byte.
                row[x * 4 + c] = static_cast<RwUInt8>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
            }
    }
    if (ok && !RwImageWrite(image, path.c_str()))
    {
        std::fprintf(stderr, "kiln-imagegen: cannot write %s\n", path.c_str());
        ok = false;
    }
    // The image may exist even though its pixels could not be allocated, so it is released on
    // failure as well.
    if (image)
        RwImageDestroy(image);
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    std::string source, output;
    const char* dirFromEnvironment = std::getenv("KILN_FONT_DIR");
    // The --font-dir option overrides the environment variable, which overrides the built-in
    // folder.
    std::string fontDir = dirFromEnvironment ? dirFromEnvironment : "/usr/share/fonts/truetype/dejavu";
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
        else if (!std::strcmp(argv[i], "--font-dir") && i + 1 < argc)
            fontDir = argv[++i];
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
    // Compared before any painting, so a mismatch with the format line costs no work and leaves no
    // file.
    const std::string extension = Extension(output);
    if (!picture.format.empty() && extension != picture.format)
    {
        std::fprintf(stderr, "kiln-imagegen: %s asks for %s, but %s is not a .%s file\n", source.c_str(),
                     picture.format.c_str(), output.c_str(), picture.format.c_str());
        return 1;
    }
    // Starts zeroed. At the largest size, 4096 by 4096, this is 256 MiB of floats.
    Canvas canvas{picture.width, picture.height,
                  std::vector<float>(static_cast<size_t>(picture.width) * picture.height * 4)};
    FillGradient(picture, &canvas);
    for (const Shape& shape : picture.shapes)
        if (!PaintShape(shape, fontDir, &canvas))
            return 1;

    if (!picture.mask.empty() && extension != "bmp")
    {
        std::fprintf(stderr, "kiln-imagegen: %s has a mask, but %s is not a .bmp file\n", source.c_str(),
                     output.c_str());
        return 1;
    }

    // The engine is started and both formats registered before the first write, and it is shut
    // down only after the last one.
    RwEngineInit(nullptr, 0, 0);
    RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite);
    RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite);
    const bool masked = !picture.mask.empty();
    // With a mask the picture is written opaque, as its alpha goes to the second file; that file
    // is tried only if this one succeeded.
    int result = WriteImage(canvas, masked ? Layer::Opaque : Layer::Picture, output) ? 0 : 1;
    if (!result && masked)
    {
        // The slash is kept in the folder part: "out/sky.bmp" with mask "msky.bmp" gives
        // "out/msky.bmp".
        const size_t slash = output.find_last_of('/');
        const std::string beside = slash == std::string::npos ? picture.mask : output.substr(0, slash + 1) + picture.mask;
        result = WriteImage(canvas, Layer::Mask, beside) ? 0 : 1;
    }
    RwEngineTerm();
    return result;
}
