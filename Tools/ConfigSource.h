// The readable form of configuration files and its compiled "cfb" records.
//   Key = value        the rest of the line up to a "#" comment, trimmed;
//                      "a value in double quotes" keeps its spaces and "#"
//   Name {  ...  }     a block; its own entry has the value "{"
//   # comment          blank lines and comments are ignored
// Keys may repeat; entries keep their order, depth first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ConfigSourceEntry
{
    std::string key;
    std::string value;
    uint32_t depth;
};

// False on a malformed line, with "LINE: what" in error.
bool ConfigSource_Parse(const std::string& text, std::vector<ConfigSourceEntry>* entries, std::string* error);
// Writes the records (key text, key hash, value text, depth) through a kit stream.
bool ConfigSource_Write(const std::vector<ConfigSourceEntry>& entries, const char* path);
// Where the records of compiled bytes stop fitting them ("record N (at byte
// B) is cut short: ..."); empty when every record is whole.
std::string ConfigSource_CheckRecords(const uint8_t* bytes, size_t size);
// Parses the source file and writes the compiled one.
bool ConfigSource_Compile(const char* sourcePath, const char* outputPath, std::string* error);
