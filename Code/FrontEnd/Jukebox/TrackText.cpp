#include "FrontEnd/Jukebox/Jukebox.h"

#include <cstring>

namespace
{
// One line into out, at most its size - 1 characters; the rest of a longer
// line is read and dropped. False at the end of the file.
bool ReadLine(JukeboxGetsFn gets, void* file, char* out, int size)
{
    out[0] = '\0';
    if (!gets(out, size, file))
    {
        out[0] = '\0';
        return false;
    }
    size_t length = std::strlen(out);
    if (length == size_t(size - 1) && out[length - 1] != '\n')
    {
        char rest[kJukeboxTextSize];
        while (gets(rest, int(sizeof rest), file))
        {
            const size_t n = std::strlen(rest);
            if (n < sizeof rest - 1 || rest[n - 1] == '\n')
                break;
        }
    }
    // Only a line end is dropped, never a last letter.
    while (length > 0 && (out[length - 1] == '\n' || out[length - 1] == '\r'))
        out[--length] = '\0';
    return true;
}
} // namespace

void Jukebox_ReadTrackText(JukeboxGetsFn gets, void* file, JukeboxTrackText* text)
{
    std::memset(text, 0, sizeof *text);
    if (ReadLine(gets, file, text->id, int(sizeof text->id)) &&
        ReadLine(gets, file, text->artist, int(sizeof text->artist)))
        ReadLine(gets, file, text->title, int(sizeof text->title));
}
