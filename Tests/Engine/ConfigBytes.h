// Builds compiled configuration files for the tests: records of key, key
// hash, value and depth, each text in zero-filled words.
#pragma once

#include "Engine/Hash.h"
#include "WaveBytes.h"

#include <string>
#include <vector>

namespace test
{
struct ConfigRecord
{
    std::string key;
    std::string value;
    uint32_t depth;
};

inline void PutText(Bytes& out, const std::string& text)
{
    Put32(out, static_cast<uint32_t>(text.size()));
    Bytes field(4 * ((text.size() + 1) / 4 + 1), 0);
    std::copy(text.begin(), text.end(), field.begin());
    out.insert(out.end(), field.begin(), field.end());
}

inline Bytes CompiledConfig(const std::vector<ConfigRecord>& records)
{
    Bytes out;
    for (const ConfigRecord& r : records)
    {
        PutText(out, r.key);
        Put32(out, Hash_String(r.key.c_str(), 1, 1));
        PutText(out, r.value);
        Put32(out, r.depth);
    }
    return out;
}
} // namespace test
