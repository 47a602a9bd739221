// A jukebox track's text file of any bytes, read as the jukebox reads it:
// through the plain file system in text mode, three lines kept to 127
// characters each without their line ends.
#include "Engine/Data/FileSys.h"
#include "FrontEnd/Jukebox/Jukebox.h"
#include "FuzzSupport.h"
#include "Kits/Graphics/Core/RwStream.h"

#include <cstring>

namespace
{
char* Gets(char* buffer, int size, void* file)
{
    return FileSys_GetStandardFileFunctions()->rwfgets(buffer, size, file);
}

void CheckLine(const char* line)
{
    const size_t length = strnlen(line, kJukeboxTextSize);
    if (length >= kJukeboxTextSize)
        std::abort(); // not terminated inside its buffer
    if (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        fuzz::EnterWorkingFolder();
        if (mkdir("Streams", 0777) != 0)
            std::abort();
        FileSys_Init();
        ready = true;
    }
    fuzz::WriteInput("Streams/Track.txt", data, size);
    const RwFileFunctions* files = FileSys_GetStandardFileFunctions();
    void* file = files->rwfopen("Streams\\Track.txt", "rt");
    if (!file)
        std::abort();
    JukeboxTrackText text;
    std::memset(&text, 0x5A, sizeof text);
    Jukebox_ReadTrackText(Gets, file, &text);
    files->rwfclose(file);
    CheckLine(text.id);
    CheckLine(text.artist);
    CheckLine(text.title);
    return 0;
}
