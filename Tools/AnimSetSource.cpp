/*
 * Turns the text of an animation set into its binary form in two passes. The first reads the
 * source line by line into lists of clips, triggers and events, replacing the names in events by
 * list positions, and stops at the first bad line. The second writes the lists out in order as
 * 32-bit words and padded texts. Nothing is handed back or written to disk until the whole source
 * has been accepted.
 */
#include "Tools/AnimSetSource.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
// loadFlags comes from flags=N, while clipFlags collects the nofade and lights bits; the file
// stores them as separate words.
struct Clip
{
    std::string name, scene;
    uint32_t loadFlags = 0, clipFlags = 0;
    float number = 0, blend = 0;
};

// clip and trigger are positions in the declared lists, not names.
struct Event
{
    uint32_t clip, trigger;
    int32_t node;
    float start, end;
};

// Writes the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void Word(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(v >> (8 * i) & 0xFF);
}

void Float(std::string& out, float f)
{
    // Copies the bit pattern, so the value is stored exactly and not converted to an integer.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Word(out, bits);
}

// The length, then the characters zero-filled to 4 * ((n + 1) / 4 + 1) bytes.
void Text(std::string& out, const std::string& text)
{
    // The stored length leaves out the padding. Two characters fill 4 bytes, three fill 8 and an
    // empty text takes 4, so at least two zeros always follow the text.
    const uint32_t n = static_cast<uint32_t>(text.size());
    Word(out, n);
    out += text;
    out.append(4 * ((n + 1) / 4 + 1) - n, '\0');
}

int Find(const std::vector<std::string>& names, const std::string& name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return -1;
}

// The engine reads counted texts of at most this many characters.
constexpr size_t kMaxName = 1023;

// A finite number.
bool Number(const std::string& text, float* out)
{
    // The end pointer must reach the terminator, which refuses "1.5x"; the finite test refuses
    // "nan", "inf" and values too large for a float.
    char* end = nullptr;
    *out = std::strtof(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(*out);
}

// Decimal digits only, at most the given value.
bool Whole(const std::string& text, uint64_t most, uint64_t* out)
{
    // Ten digits are enough for 4294967295 and keep stoull within its range, so it cannot throw.
    // Signs are refused as non-digits.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *out = std::stoull(text);
    return *out <= most;
}

// The line's words; a comment begins at a '#' that begins a word.
bool Words(const std::string& line, std::vector<std::string>* words, std::string* why)
{
    // Extraction splits at any whitespace, so the carriage return of a CRLF line disappears here.
    std::istringstream fields(line);
    for (std::string word; fields >> word;)
    {
        if (word[0] == '#')
            break;
        // A word such as "a#b" is an error rather than being cut short at the '#'.
        if (word.find('#') != std::string::npos)
        {
            *why = "'#' inside '" + word + "': a comment begins a word";
            return false;
        }
        if (word.size() > kMaxName)
        {
            *why = "a name of " + std::to_string(word.size()) + " characters; at most " + std::to_string(kMaxName) +
                   " are read";
            return false;
        }
        words->push_back(word);
    }
    return true;
}
} // namespace

bool AnimSetSource_CompileText(const std::string& text, std::string* bytes, std::string* error)
{
    std::vector<Clip> clips;
    std::vector<std::string> clipNames, triggers;
    std::vector<Event> events;
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines are counted too, so the number matches what an editor shows.
    for (int number = 1; std::getline(lines, line); ++number)
    {
        auto fail = [&](const std::string& why) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        std::vector<std::string> f;
        std::string why;
        if (!Words(line, &f, &why))
            return fail(why);
        if (f.empty())
            continue;
        // A clip line without a scene fails this test and ends in the "cannot read" branch.
        if (f[0] == "clip" && f.size() >= 3)
        {
            Clip clip;
            clip.name = f[1];
            clip.scene = f[2];
            for (size_t i = 3; i < f.size(); ++i)
            {
                const std::string& o = f[i];
                const size_t equals = o.find('=');
                // Without an '=' the key is the whole word, which is why the branches below also
                // check equals: a bare "flags" is an unknown option.
                const std::string key = o.substr(0, equals), value = equals == std::string::npos ? "" : o.substr(equals + 1);
                uint64_t flags = 0;
                if (o == "nofade")
                    clip.clipFlags |= 1;
                else if (o == "lights")
                    clip.clipFlags |= 2;
                else if (key == "flags" && equals != std::string::npos)
                {
                    if (!Whole(value, 0xFFFFFFFFu, &flags))
                        return fail("'" + o + "': the scene flags are a whole number below 4294967296");
                    clip.loadFlags = static_cast<uint32_t>(flags);
                }
                else if ((key == "number" || key == "blend") && equals != std::string::npos)
                {
                    if (!Number(value, key == "number" ? &clip.number : &clip.blend))
                        return fail("'" + o + "' is not a number");
                }
                else
                    return fail("unknown clip option '" + o + "'");
            }
            if (Find(clipNames, clip.name) >= 0)
                return fail("clip '" + clip.name + "' declared twice");
            // Grows together with clips, so a position found in one is valid in the other.
            clipNames.push_back(clip.name);
            clips.push_back(clip);
        }
        else if (f[0] == "trigger" && f.size() == 2)
            triggers.push_back(f[1]);
        else if (f[0] == "event")
        {
            if (f.size() != 6)
                return fail("an event is: event CLIP TRIGGER NODE START END");
            Event e{};
            // Only names from earlier lines are found, so declarations must come before their
            // events.
            const int clip = Find(clipNames, f[1]);
            const int trigger = Find(triggers, f[2]);
            uint64_t node = 0;
            if (clip < 0)
                return fail("no clip '" + f[1] + "'");
            if (trigger < 0)
                return fail("no trigger '" + f[2] + "'");
            // The limit is the largest value the signed node field can hold.
            if (!Whole(f[3], 0x7FFFFFFF, &node))
                return fail("node '" + f[3] + "' is not an index of the clip's scene");
            if (!Number(f[4], &e.start))
                return fail("start '" + f[4] + "' is not a time in seconds");
            if (!Number(f[5], &e.end))
                return fail("end '" + f[5] + "' is not a time in seconds");
            e.clip = static_cast<uint32_t>(clip);
            e.trigger = static_cast<uint32_t>(trigger);
            e.node = static_cast<int32_t>(node);
            events.push_back(e);
        }
        else
            return fail("cannot read '" + line + "'");
    }
    // Clips and triggers are each preceded by their count; events follow without one, at 20 bytes
    // each. A source with no statements gives two zero words.
    std::string out;
    Word(out, static_cast<uint32_t>(clips.size()));
    for (const Clip& c : clips)
    {
        Word(out, c.loadFlags);
        Word(out, c.clipFlags);
        // The scene goes before the name, the reverse of the source line.
        Text(out, c.scene);
        Text(out, c.name);
        Float(out, c.number);
        Float(out, c.blend);
    }
    Word(out, static_cast<uint32_t>(triggers.size()));
    for (const std::string& t : triggers)
        Text(out, t);
    for (const Event& e : events)
    {
        Word(out, e.clip);
        Word(out, e.trigger);
        Word(out, static_cast<uint32_t>(e.node));
        Float(out, e.start);
        Float(out, e.end);
    }
    *bytes = out;
    return true;
}

bool AnimSetSource_Compile(const char* source, const char* output, std::string* error)
{
    std::ifstream in(source, std::ios::binary);
    if (!in)
    {
        *error = std::string("cannot read ") + source;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string bytes;
    if (!AnimSetSource_CompileText(text.str(), &bytes, error))
    {
        *error = std::string(source) + ", " + *error;
        return false;
    }
    // Opened only after compiling succeeded, because opening truncates: a bad source leaves an
    // earlier output as it was.
    std::ofstream out(output, std::ios::binary);
    // The flush brings out errors of buffered bytes, which the destructor would drop silently. A
    // failed open is caught here as well, since the write then fails.
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
    {
        *error = std::string("cannot write ") + output;
        return false;
    }
    return true;
}
