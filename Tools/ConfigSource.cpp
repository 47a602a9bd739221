/*
 * Compiles configuration text into binary records and can check such records for a cut end.
 * ConfigSource_Compile reads the source, has ConfigSource_Parse turn its lines into a flat list of
 * entries, and passes that to ConfigSource_Write. Nesting survives only as each entry's depth, so
 * the order of the list matters. ConfigSource_CheckRecords walks the same record layout as the
 * writer, and the two must change together.
 */
#include "Tools/ConfigSource.h"

#include "Engine/Base/Hash.h"
#include "Engine/Data/FileSys.h"
#include "Kits/Graphics/Core/RwStream.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace
{
// The carriage return is here so that lines ending in CR LF parse like the others; getline has
// already taken the line feed.
const char* const kSpace = " \t\r";

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string::npos)
        return std::string();
    // Some character isn't a space at this point, so the search from the end is sure to find one.
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The line up to its comment, trimmed.
std::string Uncommented(const std::string& line)
{
    return Trim(line.substr(0, line.find('#')));
}

// Only a quote at the very start makes a quoted value: "a # b" in quotes stays whole, while a bare
// a # b becomes a. There are no escapes, so the next quote closes the value.
bool ParseValue(const std::string& rest, std::string* value, std::string* why)
{
    const std::string text = Trim(rest);
    if (text.empty() || text[0] != '"')
    {
        *value = Uncommented(text);
        return true;
    }
    const size_t close = text.find('"', 1);
    if (close == std::string::npos)
    {
        *why = "the quoted value is not closed";
        return false;
    }
    // A comment may follow the closing quote; anything else is refused.
    if (!Uncommented(text.substr(close + 1)).empty())
    {
        *why = "text after the quoted value";
        return false;
    }
    *value = text.substr(1, close - 1);
    return true;
}
} // namespace

bool ConfigSource_Parse(const std::string& text, std::vector<ConfigSourceEntry>* entries, std::string* error)
{
    std::istringstream lines(text);
    std::string line;
    uint32_t depth = 0;
    int number = 0;
    std::string why;
    while (std::getline(lines, line))
    {
        ++number;
        const std::string bare = Uncommented(line);
        if (bare.empty())
            continue;
        const size_t equals = line.find('=');
        // With no '#' the find gives npos, which is greater than any position. In "Name { # x = 1"
        // the '#' comes first, so the line goes on to the block tests.
        if (equals != std::string::npos && line.find('#') > equals)
        {
            ConfigSourceEntry entry{Trim(line.substr(0, equals)), std::string(), depth};
            if (entry.key.empty())
                why = "a value without a key";
            else if (entry.key.find('"') != std::string::npos)
                why = "a quoted key (the engine finds keys by their bare text)";
            else if (ParseValue(line.substr(equals + 1), &entry.value, &why))
                entries->push_back(entry);
        }
        else if (bare == "}")
        {
            if (depth == 0)
                why = "\"}\" without a block";
            else
                --depth;
        }
        else if (bare.back() == '{' && bare.find('"') != std::string::npos)
        {
            why = "a quoted block name (the engine finds keys by their bare text)";
        }
        else if (bare.back() == '{' && !Trim(bare.substr(0, bare.size() - 1)).empty())
        {
            // The block's own entry takes the depth outside it and its contents one more: "A {" at
            // depth 0 puts "B = 1" at depth 1. A lone "{" has no name and ends in the error below.
            entries->push_back(ConfigSourceEntry{Trim(bare.substr(0, bare.size() - 1)), "{", depth});
            ++depth;
        }
        else
        {
            why = "expected \"Key = value\", \"Name {\" or \"}\"";
        }
        // Every branch reports through why, so this one test ends the parse at the first bad line.
        // Entries from earlier lines stay in the list.
        if (!why.empty())
        {
            *error = std::to_string(number) + ": " + why;
            return false;
        }
    }
    if (depth != 0)
    {
        *error = std::to_string(number) + ": a block is not closed";
        return false;
    }
    return true;
}

bool ConfigSource_Write(const std::vector<ConfigSourceEntry>& entries, const char* path)
{
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, path);
    if (!stream)
        return false;
    bool written = true;
    for (const ConfigSourceEntry& entry : entries)
    {
        const uint32_t hash = Hash_String(entry.key.c_str(), 1, 1);
        // Each record is key, hash, value, depth. After one failed write the && chain skips the
        // rest, so nothing follows a broken record.
        written = written && Stream_WriteString(stream, entry.key.c_str(), uint32_t(entry.key.size())) &&
                  Stream_WriteU32s(stream, &hash, 1) &&
                  Stream_WriteString(stream, entry.value.c_str(), uint32_t(entry.value.size())) &&
                  Stream_WriteU32s(stream, &entry.depth, 1);
    }
    // Stream_Close comes first in the test so that the stream is closed even after a failed write.
    return Stream_Close(stream) && written;
}

bool ConfigSource_Compile(const char* sourcePath, const char* outputPath, std::string* error)
{
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in)
    {
        *error = std::string("cannot read ") + sourcePath;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<ConfigSourceEntry> entries;
    std::string why;
    // The whole source is parsed before the output is opened, so a malformed source leaves an
    // existing compiled file as it was.
    if (!ConfigSource_Parse(text.str(), &entries, &why))
    {
        *error = std::string(sourcePath) + ":" + why;
        return false;
    }
    if (!ConfigSource_Write(entries, outputPath))
    {
        *error = std::string("cannot write ") + outputPath;
        return false;
    }
    return true;
}

std::string ConfigSource_CheckRecords(const uint8_t* bytes, size_t size)
{
    uint64_t at = 0;
    auto word = [&](uint32_t* value) {
        // at never passes size, so the subtraction cannot wrap. Comparing what is left also avoids
        // adding a damaged, huge length to the position.
        if (size - at < 4)
            return false;
        std::memcpy(value, bytes + at, 4);
        at += 4;
        return true;
    };
    auto text = [&](uint32_t length) {
        const uint64_t field = Stream_PaddedLength(length);
        if (size - at < field)
            return false;
        at += field;
        return true;
    };
    for (uint32_t record = 1; at < size; ++record)
    {
        // Kept because at moves on while the fields are tried. A file of 2 bytes fails on its
        // first word and is reported as record 1 at byte 0, ending at byte 2.
        const uint64_t start = at;
        uint32_t length = 0, hash = 0, depth = 0;
        // The fields are read in the order they were written, and the first that doesn't fit stops
        // the chain. The hash and depth are read just to step over them; their values aren't
        // checked.
        if (!word(&length) || !text(length) || !word(&hash) || !word(&length) || !text(length) || !word(&depth))
            return "record " + std::to_string(record) + " (at byte " + std::to_string(start) +
                   ") is cut short: the file ends at byte " + std::to_string(size);
    }
    return std::string();
}
