// Streamed media in the "Streams" folder of the working folder or of its parent.
#pragma once

#include <cstddef>
#include <cstdint>

// Tries "%sStreams\%s.%s" with the prefix "" (fromParent 0) or "..\" (1);
// when the file opens, writes the path into out and returns 1.
int Movie_FindStream(int fromParent, const char* name, const char* extension, char* out, size_t size);

// Plays "Streams\Video\<name>.mpg" of the working folder, else of its parent,
// behind the black backdrop, full screen to its end (or a skip key); 1 once it
// has played, 0 without playing when neither folder has it. The two flag words
// are the callers' and change nothing.
int Movie_Play(const char* name, uint32_t flags1, uint32_t flags2);
