/*
 * Drives a line-based reader: Read splits the text and calls the derived class's Line for each
 * statement, and Line pulls its values through the checked helpers here. A helper that fails
 * records why and returns false, which Line passes back so that Read can stop and add the line
 * number.
 */
#include "Tools/ToolText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

bool ToolWords::Read(const std::string& text, std::string* error)
{
    std::istringstream lines(text);
    std::string line;
    for (line_ = 1; std::getline(lines, line); ++line_)
    {
        // Unlike SoundText_Lines, this cuts at a "#" inside a word too: "a#b" becomes "a".
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;)
            words.push_back(w);
        if (words.empty())
            continue;
        // Must come before Line, since the helpers read from words_ and at_.
        Start(words);
        if (!Line(words))
        {
            if (error)
                *error = std::to_string(line_) + ": " + why_;
            return false;
        }
    }
    return true;
}

bool ToolWords::End()
{
    return !More() || Fail("unexpected \"" + words_[at_] + "\"");
}

bool ToolWords::Word(std::string* out)
{
    if (!More())
        return Fail("\"" + words_[0] + "\" needs more values");
    *out = words_[at_++];
    return true;
}

bool ToolWords::Number(float* out, float atMost)
{
    std::string w;
    if (!Word(&w))
        return false;
    char* end = nullptr;
    const float v = std::strtof(w.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v))
        return Fail("\"" + w + "\" is not a number");
    if (std::fabs(v) > atMost)
    {
        char most[32];
        std::snprintf(most, sizeof most, "%g", double(atMost));
        return Fail("\"" + w + "\" is not a number up to " + most);
    }
    *out = v;
    return true;
}

bool ToolWords::Count(uint32_t* out, uint32_t maximum)
{
    std::string w;
    if (!Word(&w))
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(w.c_str(), &end, 10);
    // strtoul accepts a minus sign and wraps the value round, so the sign is looked for
    // separately.
    if (*end != '\0' || w[0] == '-' || v > maximum)
        return Fail("\"" + w + "\" is not a whole number up to " + std::to_string(maximum));
    *out = uint32_t(v);
    return true;
}

bool ToolWords::Keyword(const char* keyword)
{
    std::string w;
    // If no word is left, Word's own reason stands and the comparison is skipped.
    return Word(&w) && (w == keyword || Fail("expected \"" + std::string(keyword) + "\", not \"" + w + "\""));
}
