/*
 * Reads comma-separated text lists a line at a time and hands each line's fields to a callback. A
 * small reader hides which of two file interfaces the list comes from, and the file is closed
 * through the one that opened it. Size lists run through the same loop, with a callback that
 * matches the first field against the caller's names and stores the parsed count.
 */
#include "Engine/Data/ListFile.h"

#include "Engine/Base/Strings.h"
#include "Engine/Data/FileSys.h"
#include "Platform/System/Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{
// One reader over either kind of file.
struct ListReader
{
    void* file;
    int source;

    char* GetString(char* buffer, int size) const
    {
        return source == LIST_FROM_WORKING ? FsFile_GetString(buffer, size, static_cast<FsFile*>(file))
                                           : File_GetString(buffer, size, file);
    }
};

bool EndsLine(const char* text)
{
    const size_t length = std::strlen(text);
    return length > 0 && text[length - 1] == '\n';
}

// The next line, cut to the buffer; the rest of a longer line is read and dropped.
char* NextLine(const ListReader& reader, char* line)
{
    if (!reader.GetString(line, kListLineSize))
        return nullptr;
    // No line feed means a cut line or the file's last one; for the last, the first read below
    // finds nothing and the loop ends.
    if (!EndsLine(line))
    {
        char rest[kListLineSize];
        while (reader.GetString(rest, kListLineSize) && !EndsLine(rest))
        {
        }
    }
    return line;
}

struct SizesRequest
{
    const char* const* names;
    uint32_t* values;
    int count;
};

void ApplySize(char** fields, int count, void* data)
{
    if (count < 2)
        return;
    const auto* request = static_cast<const SizesRequest*>(data);
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(fields[1], &end, 10);
    // "40" passes; "40x", "0" and an empty field are refused. 70000 passes but is stored as 65536.
    if (end == fields[1] || *end != '\0' || errno == ERANGE || value <= 0 || value > 0x7FFFFFFFLL)
        return;
    // The search goes on after a match, so a name listed twice gets the value in both places; a
    // later line overrides an earlier one.
    for (int i = 0; i < request->count; ++i)
        if (std::strcmp(fields[0], request->names[i]) == 0)
            request->values[i] = value < kListMaxSize ? static_cast<uint32_t>(value) : kListMaxSize;
}
} // namespace

int ListFile_SplitLine(char* line, char** fields, int maxFields)
{
    if (!line || maxFields <= 0)
        return 0;
    line[std::strcspn(line, "\r\n")] = '\0';
    const int found = String_Tokenise(line, fields, maxFields, ",", 0);
    return found < maxFields ? found : maxFields;
}

int ListFile_Read(const char* name, int source, int maxFields, ListLineFn fn, void* data)
{
    if (maxFields > kListMaxFields)
        maxFields = kListMaxFields;
    ListReader reader{source == LIST_FROM_WORKING ? static_cast<void*>(FsFile_Open(name, "r")) : File_Open(name, "r"),
                      source};
    if (!reader.file)
        return 0;
    char line[kListLineSize];
    // These point into line, which the next read overwrites: a callback must copy what it keeps.
    char* fields[kListMaxFields];
    while (NextLine(reader, line))
    {
        const int count = ListFile_SplitLine(line, fields, maxFields);
        if (count > 0 && fn)
            fn(fields, count, data);
    }
    if (source == LIST_FROM_WORKING)
        FsFile_Close(static_cast<FsFile*>(reader.file));
    else
        File_Close(reader.file);
    return 1;
}

void ListFile_ReadSizes(const char* name, const char* const* names, uint32_t* values, int count)
{
    SizesRequest request{names, values, count};
    ListFile_Read(name, LIST_FROM_DATA, 2, ApplySize, &request);
}
