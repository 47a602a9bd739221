/*
 * Cuts source text into numbered statements and hands out their words one by one, checking them on
 * the way. SoundText_Lines builds the SoundLines; a reader then takes values in the order they
 * stand, with Word, Number or Count, and closes with End. Count rests on Number and Number on
 * Word, so the innermost check that fails leaves its reason in the line, where SoundText_Error
 * finds it.
 */
#include "Tools/SoundText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

bool SoundLine::Word(std::string* out)
{
    if (!More())
        return Fail("\"" + words_[0] + "\" needs more values");
    *out = words_[at_++];
    return true;
}

bool SoundLine::Number(double* out, double minimum, double maximum)
{
    std::string w;
    if (!Word(&w))
        return false;
    if (!SoundText_Number(w, minimum, maximum, out))
        return Fail("\"" + w + "\" is not a number from " + SoundText_Format(minimum) + " to " +
                    SoundText_Format(maximum));
    return true;
}

bool SoundLine::Count(uint32_t* out, uint32_t minimum, uint32_t maximum)
{
    double v = 0;
    if (!Number(&v, minimum, maximum))
        return false;
    // Number has already stepped past the word, so the message looks one back. "1e3" passes as
    // 1000, "2.5" is refused.
    if (v != std::floor(v))
        return Fail("\"" + words_[at_ - 1] + "\" is not a whole number");
    *out = uint32_t(v);
    return true;
}

bool SoundLine::End()
{
    return !More() || Fail("unexpected \"" + words_[at_] + "\"");
}

bool SoundLine::Fail(const std::string& why)
{
    why_ = why;
    return false;
}

std::vector<SoundLine> SoundText_Lines(const std::string& text)
{
    std::vector<SoundLine> lines;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
    {
        // A comment starts with a "#" that begins a word, so F#3 is a note.
        for (size_t at = line.find('#'); at != std::string::npos; at = line.find('#', at + 1))
            if (at == 0 || std::isspace(static_cast<unsigned char>(line[at - 1])))
            {
                line.resize(at);
                break;
            }
        std::istringstream split(line);
        std::vector<std::string> words;
        for (std::string w; split >> w;)
            words.push_back(w);
        // Blank lines still advance the number, so errors match the text as an editor shows it.
        // Skipping empty statements is what lets Verb and Word use words_[0] unchecked.
        if (!words.empty())
            lines.emplace_back(number, std::move(words));
    }
    return lines;
}

std::string SoundText_Error(const SoundLine& line)
{
    return std::to_string(line.Number()) + ": " + line.Why();
}

bool SoundText_Number(const std::string& text, double minimum, double maximum, double* out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use: "12x" leaves end at "x" and is refused.
    // "1e999" overflows to infinity and fails isfinite.
    if (*end != '\0' || !std::isfinite(v) || v < minimum || v > maximum)
        return false;
    *out = v;
    return true;
}

bool SoundText_IsName(const std::string& text)
{
    if (text.empty() || text.size() > 40)
        return false;
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

std::string SoundText_Format(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
