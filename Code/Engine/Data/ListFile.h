// Plain-text lists read a line at a time: each line of at most 1,023
// characters split at "," into fields. The list sizes, the logo lists and the
// start-up movie list are all read this way.
#pragma once

#include <cstdint>

constexpr int kListLineSize = 1024; // with the terminator
constexpr int kListMaxFields = 512;
// Counts are preallocated whole, so a larger one is taken as this; pools grow
// past their preallocation when they must.
constexpr uint32_t kListMaxSize = 65536;

enum ListSource : int
{
    LIST_FROM_DATA = 0,    // through the engine's file functions: the data folder or the mounted archive
    LIST_FROM_WORKING = 1, // a file of the working folder itself
};

// Splits a line in place at each ","; a trailing line feed or carriage return
// is dropped first. Stores at most maxFields field pointers and returns how
// many it stored; an empty line has none.
int ListFile_SplitLine(char* line, char** fields, int maxFields);

typedef void (*ListLineFn)(char** fields, int count, void* data);

// Calls fn for each line of the file that has a field, split into at most
// maxFields fields (kListMaxFields at most). A longer line keeps its first
// 1,023 characters and the rest of it is skipped. 0 when the file cannot be
// opened, else 1.
int ListFile_Read(const char* name, int source, int maxFields, ListLineFn fn, void* data);

// Lines of a name and a count: a line whose first field equals one of the
// names (with its case) and whose second field is a whole decimal number from
// 1 to 2^31 - 1 sets that name's value, at most kListMaxSize. Other lines, and
// a missing file, leave the values as they are.
void ListFile_ReadSizes(const char* name, const char* const* names, uint32_t* values, int count);
