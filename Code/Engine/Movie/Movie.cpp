/*
 * Finds a movie file and plays it between showing and hiding the backdrop. Movie_Play relies on
 * Movie_FindStream, which leaves its output alone unless the file opens.
 */
#include "Engine/Movie/Movie.h"

#include "Engine/Core/App.h"
#include "Engine/Movie/MoviePlayer.h"
#include "Platform/System/Files.h"

#include <cstdio>

int Movie_FindStream(int fromParent, const char* name, const char* extension, char* out, size_t size)
{
    char path[1024];
    const int length =
        std::snprintf(path, sizeof path, "%sStreams\\%s.%s", fromParent ? "..\\" : "", name ? name : "", extension ? extension : "");
    if (length < 0 || size_t(length) >= sizeof path || !out || size_t(length) >= size)
        return 0;
    FsFile* file = FsFile_Open(path, "r");
    if (!file)
        return 0;
    FsFile_Close(file);
    std::snprintf(out, size, "%s", path);
    return 1;
}

int Movie_Play(const char* name, uint32_t, uint32_t)
{
    char file[512];
    std::snprintf(file, sizeof file, "Video\\%s", name ? name : "");
    char path[1024];
    // For "intro" this tries "Streams\Video\intro.mpg", then "..\Streams\Video\intro.mpg". The
    // second call runs only if the first fails.
    if (!Movie_FindStream(0, file, "mpg", path, sizeof path) && !Movie_FindStream(1, file, "mpg", path, sizeof path))
        return 0;
    App_ShowBackdrop();
    const AppRecord* record = App_GetRecord();
    PlayCutscene(path, record ? record->instance : nullptr);
    App_HideBackdrop();
    // Returned whatever PlayCutscene reports, even a failure.
    return 1;
}
