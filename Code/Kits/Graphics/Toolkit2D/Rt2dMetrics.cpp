/*
 * Parses the three kinds of font metrics text into one glyph list with a height, a baseline and
 * advances. The first line picks the parser: rectangles listed in the text, cells found in page
 * images, or outlines made of points. Each parser pulls lines in order from one shared reader, so
 * the order of its calls is the file's layout. A malformed line, a count over its limit or a font
 * without a usable height fails the whole read, and the result is then reset.
 */
#include "Kits/Graphics/Toolkit2D/Rt2dMetrics.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kit
{
namespace
{
constexpr size_t kMaxLine = 1024;
constexpr size_t kMaxName = 255;
// Straight pieces that each curve of an outline is cut into.
constexpr int kCurveSteps = 8;
// Pixels left out on each side of a grid cell, the separator line among them.
constexpr int kGridInset = 2;
// Limit for a single glyph, counted after curves are cut up.
constexpr size_t kMaxOutlinePoints = 1 << 16;

// Lines of the text, without their CR and LF.
class Lines
{
public:
    Lines(const char* text, size_t length) : text_(text), length_(length) {}

    // False at the end of the text or for a line that is too long.
    bool Next(std::string* line)
    {
        if (pos_ >= length_)
            return false;
        size_t end = pos_;
        while (end < length_ && text_[end] != '\n')
            ++end;
        if (end - pos_ > kMaxLine)
        {
            // Jumping to the end makes every later call fail too. As that looks like a normal end
            // of text, the parsers ask TooLong after their loops.
            pos_ = length_;
            tooLong_ = true;
            return false;
        }
        line->assign(text_ + pos_, end - pos_);
        while (!line->empty() && (line->back() == '\r'))
            line->pop_back();
        // Steps over the newline. For a last line without one this lands beyond the length, which
        // the test at the top allows for.
        pos_ = end + 1;
        return true;
    }

    bool TooLong() const { return tooLong_; }

private:
    const char* text_;
    size_t length_;
    size_t pos_ = 0;
    bool tooLong_ = false;
};

bool IsBlank(const std::string& line)
{
    for (char c : line)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

// Whitespace-separated words.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word must be a number within low to high. Base 0 takes decimal, hex and octal, so
// "65", "0x41" and "0101" are the same code.
bool ToInt(const std::string& word, long low, long high, RwInt32* out)
{
    const char* s = word.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would look
    // like a new one.
    errno = 0;
    const long v = std::strtol(s, &end, 0);
    if (end == s || *end != '\0' || errno || v < low || v > high)
        return false;
    *out = static_cast<RwInt32>(v);
    return true;
}

bool ToReal(const std::string& word, RwReal* out)
{
    const char* s = word.c_str();
    char* end = nullptr;
    const float v = std::strtof(s, &end);
    // Also refuses infinity, NaN and overflow, which strtof accepts or returns as a huge value.
    if (end == s || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 1e6f)
        return false;
    *out = v;
    return true;
}

// "image mask"; one name gives the mask "m" and the image's name.
bool ReadPageNames(const std::string& line, MetricsPage* page)
{
    const std::vector<std::string> words = Words(line);
    if (words.empty() || words.size() > 2 || words[0].size() > kMaxName ||
        (words.size() == 2 && words[1].size() > kMaxName))
        return false;
    page->image = words[0];
    page->mask = words.size() == 2 ? words[1] : "m" + words[0];
    return true;
}

bool ReadBaseline(Lines& lines, MetricsPage* page)
{
    std::string line;
    if (!lines.Next(&line))
        return false;
    const std::vector<std::string> words = Words(line);
    return words.size() == 1 && ToInt(words[0], 0, kMetricsMaxImageSide, &page->baseline);
}

// The next UTF-8 character at pos, or 0 when the bytes are not one.
RwUInt32 DecodeUtf8(const std::string& s, size_t* pos)
{
    const unsigned char c = static_cast<unsigned char>(s[*pos]);
    // The number of bytes that follow, from the lead byte's top bits; -1 for a byte that cannot
    // begin a character.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // On failure the position goes to the end of the line, so a caller that carries on does not
    // meet the same bad byte again.
    if (extra < 0 || *pos + static_cast<size_t>(extra) >= s.size())
    {
        *pos = s.size();
        return 0;
    }
    // Keeps the lead byte's own bits: five, four or three for one, two or three bytes following.
    // C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    RwUInt32 code = extra ? c & (0x3F >> extra) : c;
    for (int i = 1; i <= extra; ++i)
    {
        const unsigned char k = static_cast<unsigned char>(s[*pos + i]);
        if ((k >> 6) != 2)
        {
            *pos = s.size();
            return 0;
        }
        code = code << 6 | (k & 0x3F);
    }
    *pos += static_cast<size_t>(extra) + 1;
    return code;
}

bool AddGlyph(FontMetrics* out, const MetricsGlyph& glyph)
{
    // Wide texts hold a code in two bytes, so a larger one could not be written in them.
    if (out->glyphs.size() >= kMetricsMaxGlyphs || glyph.code > 0xFFFF)
        return false;
    // A single such glyph makes the whole font wide, which changes how every text for it is read.
    if (glyph.code >= 128)
        out->wide = true;
    out->glyphs.push_back(glyph);
    return true;
}

// Expects a line of names, a baseline line, then a line per glyph: code, left, top, right, bottom.
// The last glyph's rectangle sets the font's height.
bool ReadMetrics1(Lines& lines, FontMetrics* out)
{
    std::string line;
    MetricsPage page;
    if (!lines.Next(&line) || !ReadPageNames(line, &page) || !ReadBaseline(lines, &page))
        return false;
    out->pages.push_back(page);
    RwInt32 lastHeight = -1;
    while (lines.Next(&line))
    {
        if (IsBlank(line))
            continue;
        const std::vector<std::string> words = Words(line);
        RwInt32 v[5];
        if (words.size() != 5)
            return false;
        for (int i = 0; i < 5; ++i)
            if (!ToInt(words[static_cast<size_t>(i)], 0, i == 0 ? 0xFFFF : kMetricsMaxImageSide, &v[i]))
                return false;
        if (v[3] < v[1] || v[4] < v[2])
            return false;
        MetricsGlyph g{};
        g.code = static_cast<RwUInt32>(v[0]);
        g.left = v[1];
        g.top = v[2];
        g.right = v[3];
        g.bottom = v[4];
        if (!AddGlyph(out, g))
            return false;
        lastHeight = v[4] - v[2];
    }
    // The height starts at -1, so this also catches a font without glyphs, and it guards the
    // division below.
    if (lines.TooLong() || lastHeight <= 0)
        return false;
    out->height = static_cast<RwReal>(lastHeight);
    for (MetricsGlyph& g : out->glyphs)
        g.advance = static_cast<RwReal>(g.right - g.left);
    // Kept as a fraction of the height: 12 in a font 16 high is 0.75.
    out->baseline = static_cast<RwReal>(page.baseline) / out->height;
    return true;
}

bool IsSeparator(const MetricsImage& image, RwInt32 x, RwInt32 y, const RwUInt8* sep)
{
    return std::memcmp(&image.rgba[(static_cast<size_t>(y) * image.width + x) * 4], sep, 4) == 0;
}

// Characters for the cells, taken from the lines as they are needed.
class CellText
{
public:
    explicit CellText(Lines& lines) : lines_(lines) {}

    bool Next(RwUInt32* code)
    {
        // A loop, not a single test, because empty lines hold no characters and are passed over.
        while (pos_ >= line_.size())
        {
            if (!lines_.Next(&line_))
                return false;
            pos_ = 0;
        }
        *code = DecodeUtf8(line_, &pos_);
        return *code != 0;
    }

    // A page's unused characters end with its line.
    void EndPage() { pos_ = line_.size(); }

private:
    Lines& lines_;
    std::string line_;
    size_t pos_ = 0;
};

bool ReadGridPage(const MetricsImage& image, RwInt32 page, CellText& text, FontMetrics* out, RwInt32* rowHeight)
{
    // The page's top left pixel defines the separator colour, alpha included.
    const RwUInt8* sep = image.rgba.data();
    RwInt32 top = 0;
    while (top < image.height - 1)
    {
        RwInt32 next = top + 1;
        // Column 0 marks where rows begin. A last row without a closing separator runs to the
        // bottom of the image.
        while (next < image.height && !IsSeparator(image, 0, next, sep))
            ++next;
        const RwInt32 height = next - top;
        if (height <= 2 * kGridInset)
            break;
        // The first row of the first page that has one sets the height for the whole font.
        if (*rowHeight < 0)
            *rowHeight = height;
        RwInt32 left = 0;
        for (RwInt32 x = 1; x < image.width; ++x)
        {
            if (!IsSeparator(image, x, top, sep))
                continue;
            if (x == left + 1)
                break; // two separator columns side by side end the row
            RwUInt32 code = 0;
            // The width is tested first so that a cell too narrow for a glyph does not use up a
            // character. Once the characters run out, the remaining cells are passed over.
            if (x - left > 2 * kGridInset && text.Next(&code))
            {
                MetricsGlyph g{};
                g.code = code;
                g.page = page;
                // Separators at x = 0 and x = 20 give left 2 and right 18, a glyph 16 wide.
                g.left = left + kGridInset;
                g.top = top + kGridInset;
                g.right = x - kGridInset;
                g.bottom = next - kGridInset;
                if (!AddGlyph(out, g))
                    return false;
            }
            left = x;
        }
        top = next;
    }
    text.EndPage();
    return true;
}

// The page loop and the cells draw on the same lines: after a page's names and baseline,
// ReadGridPage takes as many character lines as its cells need, and the next line begins another
// page.
bool ReadMetrics2(Lines& lines, MetricsPageReader readPage, void* data, FontMetrics* out)
{
    CellText text(lines);
    RwInt32 rowHeight = -1;
    std::string line;
    while (static_cast<int>(out->pages.size()) < kMetricsMaxPages && lines.Next(&line))
    {
        if (IsBlank(line))
            continue;
        MetricsPage page;
        if (!ReadPageNames(line, &page) || !ReadBaseline(lines, &page))
            return false;
        MetricsImage image;
        // The exact size is required because IsSeparator indexes the pixels without checks of its
        // own.
        if (!readPage || !readPage(page, data, &image) || image.width < 1 || image.height < 1 ||
            image.width > kMetricsMaxImageSide || image.height > kMetricsMaxImageSide ||
            image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
            return false;
        const RwInt32 index = static_cast<RwInt32>(out->pages.size());
        out->pages.push_back(page);
        if (!ReadGridPage(image, index, text, out, &rowHeight))
            return false;
    }
    // The row height is still -1 when no page had a row tall enough.
    if (lines.TooLong() || out->pages.empty() || rowHeight <= 2)
        return false;
    out->height = static_cast<RwReal>(rowHeight - 2);
    for (MetricsGlyph& g : out->glyphs)
        g.advance = static_cast<RwReal>(g.right - g.left);
    out->baseline = static_cast<RwReal>(out->pages[0].baseline) / out->height;
    return true;
}

bool ReadPoints(const std::vector<std::string>& words, size_t count, MetricsPoint* points)
{
    // The command word and two numbers a point, so a curveto line has seven words.
    if (words.size() != 1 + count * 2)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!ToReal(words[1 + i * 2], &points[i].x) || !ToReal(words[2 + i * 2], &points[i].y))
            return false;
    return true;
}

// One glyph from "begin" to "end"; the advance is the x of the last point given.
bool ReadOutline(Lines& lines, MetricsGlyph* g)
{
    std::string line;
    if (!lines.Next(&line) || Words(line) != std::vector<std::string>{"begin"})
        return false;
    std::vector<MetricsPoint>* contour = nullptr;
    MetricsPoint last{0.0f, 0.0f};
    size_t points = 0;
    while (lines.Next(&line))
    {
        const std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        const std::string& command = words[0];
        MetricsPoint p[3];
        if (command == "end" && words.size() == 1)
        {
            // A glyph without ink can set its advance with a lone moveto; with no points at all
            // the advance is 0.
            g->advance = last.x;
            return true;
        }
        if (command == "closepath" && words.size() == 1)
        {
            // A lineto or curveto after this fails until a moveto opens a new contour.
            contour = nullptr;
            continue;
        }
        if (command == "moveto" && ReadPoints(words, 1, p))
        {
            g->contours.emplace_back();
            // Taken anew for each contour, since growing the list can move the earlier ones.
            contour = &g->contours.back();
            contour->push_back(p[0]);
        }
        else if (command == "lineto" && ReadPoints(words, 1, p) && contour)
            contour->push_back(p[0]);
        else if (command == "curveto" && ReadPoints(words, 3, p) && contour)
        {
            // A copy, because the pushes below can move the contour's storage.
            const MetricsPoint a = contour->back();
            // Samples the cubic Bezier. It begins at 1 as the start point is already in the
            // contour, and at 8 t is 1, which gives the curve's end.
            for (int i = 1; i <= kCurveSteps; ++i)
            {
                const float t = static_cast<float>(i) / kCurveSteps, s = 1.0f - t;
                contour->push_back(MetricsPoint{
                    s * s * s * a.x + 3 * s * s * t * p[0].x + 3 * s * t * t * p[1].x + t * t * t * p[2].x,
                    s * s * s * a.y + 3 * s * s * t * p[0].y + 3 * s * t * t * p[1].y + t * t * t * p[2].y});
            }
            // Makes the curve's end the last point, from which the advance is taken.
            p[0] = p[2];
        }
        else
            return false;
        last = p[0];
        points += command == "curveto" ? kCurveSteps : 1;
        if (points > kMaxOutlinePoints)
            return false;
    }
    return false;
}

bool ReadMetrics3(Lines& lines, FontMetrics* out)
{
    std::string line;
    // The line after METRICS3 is read and not used.
    if (!lines.Next(&line))
        return false;
    while (lines.Next(&line))
    {
        if (IsBlank(line))
            continue;
        // The glyph's character is the line's second.
        size_t pos = 0;
        // The first character is skipped, so a line reading 'A' in quotes names the glyph A.
        if (DecodeUtf8(line, &pos) == 0 || pos >= line.size())
            return false;
        MetricsGlyph g{};
        g.code = DecodeUtf8(line, &pos);
        // Outlines belong to no page until they are drawn into an image.
        g.page = -1;
        if (g.code == 0 || !ReadOutline(lines, &g) || !AddGlyph(out, g))
            return false;
    }
    if (lines.TooLong() || out->glyphs.empty())
        return false;
    out->height = 1.0f;
    out->baseline = 0.0f;
    return true;
}
} // namespace

bool ReadFontMetrics(const char* text, size_t length, MetricsPageReader readPage, void* data, FontMetrics* out)
{
    *out = FontMetrics{};
    // A zero byte is refused because the number parsing works on C strings, where it would hide
    // the rest of a word.
    if (!text || length == 0 || length > kMetricsMaxBytes || std::memchr(text, '\0', length))
        return false;
    Lines lines(text, length);
    std::string first;
    if (!lines.Next(&first))
        return false;
    const std::vector<std::string> words = Words(first);
    bool ok = false;
    if (words.size() == 1 && words[0] == "METRICS1")
        ok = ReadMetrics1(lines, out);
    else if (words.size() == 1 && words[0] == "METRICS2")
        ok = ReadMetrics2(lines, readPage, data, out);
    else if (words.size() == 1 && words[0] == "METRICS3")
        ok = ReadMetrics3(lines, out);
    // The variant is the digit that ends the first word: "METRICS3" gives 3.
    out->variant = ok ? words[0].back() - '0' : 0;
    // Drops glyphs and pages gathered before the failure, so callers do not see half a font.
    if (!ok)
        *out = FontMetrics{};
    return ok;
}
} // namespace kit
