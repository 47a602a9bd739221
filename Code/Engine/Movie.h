// Streamed media in the "Streams" folder of the working folder or of its parent.
#pragma once

#include <cstddef>

// Tries "%sStreams\%s.%s" with the prefix "" (fromParent 0) or "..\" (1);
// when the file opens, writes the path into out and returns 1.
int Movie_FindStream(int fromParent, const char* name, const char* extension, char* out, size_t size);

// Plays "Streams\Video\<name>.mpg" of the working folder, else of its parent,
// behind the black backdrop; nothing happens when neither has it.
void Movie_Play(const char* name);
