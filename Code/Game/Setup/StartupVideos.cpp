/*
 * Plays the movies named in a list file, one line at a time, each line filtered by its
 * video-standard mark before it is played.
 */
#include "Game/Setup/StartupVideos.h"

#include "Engine/Base/Strings.h"
#include "Engine/Core/App.h"
#include "Engine/Data/ListFile.h"
#include "Engine/Input/Input.h"
#include "Engine/Movie/Movie.h"

#include <strings.h>

namespace
{
constexpr int kMaxItems = 100;

void PlayLine(char** fields, int count, void*)
{
    // The flag is optional: a line with only a name plays with 0.
    if (StartupVideos_ShouldPlay(fields, count, App_IsPAL()))
        Movie_Play(fields[0], count > 1 ? static_cast<uint32_t>(String_ParseBool(fields[1])) : 0u, 0u);
}
} // namespace

int StartupVideos_ShouldPlay(char** fields, int count, int pal)
{
    if (count < 1)
        return 0;
    if (count < 3)
        return 1;
    // Only the first three letters count, so "pal60" matches.
    if (strncasecmp(fields[2], "PAL", 3) == 0)
        return pal ? 1 : 0;
    if (strncasecmp(fields[2], "NTSC", 4) == 0)
        return pal ? 0 : 1;
    return 1;
}

void Game_PlayStartupVideos()
{
    Input_SetPadCount(2);
    ListFile_Read("Streams\\VideoPC.dat", LIST_FROM_WORKING, kMaxItems, PlayLine, nullptr);
}
