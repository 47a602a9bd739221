// Notes files of any bytes, read as the music game reads them, with a
// minimum sustain from the first byte; every note is one of the lines after
// the count, on a string, in time order.
#include "MusicGame/Notes/MusicNotes.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int32_t minSustain = size ? int32_t(data[0]) * 4 : 0;
    MusicNote* notes = nullptr;
    const uint32_t count = MusicNotes_Parse(reinterpret_cast<const char*>(data), size, minSustain, &notes);
    if ((count == 0) != (notes == nullptr) || count > size)
        std::abort();
    for (uint32_t i = 0; i < count; ++i)
    {
        const MusicNote& n = notes[i];
        if (n.string < 0 || n.string >= kMusicStrings || n.flags != 0 || n.duration < 0 ||
            (n.duration && n.duration < minSustain) || (i && n.time < notes[i - 1].time))
            std::abort();
    }
    MusicNotes_Free(&notes);
    return 0;
}
