// The game's plain-text lists of any bytes: the logo list, the start-up movie
// list and the list sizes, each split into lines and fields.
#include "Engine/Data/FileSys.h"
#include "Engine/Data/ListFile.h"
#include "FuzzSupport.h"
#include "Game/App/Logos.h"
#include "Game/Setup/ListSizes.h"
#include "Game/Setup/StartupVideos.h"

#include <cstring>

namespace
{
// Feeds the same bytes to three plain-text list readers. The logo and movie lists are split into
// fields and handed to these callbacks line by line, while the list sizes are loaded over their
// defaults. A field count, image name or size outside its range aborts.
void CheckCard(char** fields, int count, void*)
{
    LogoCard card{};
    if (count < 1 || count > kListMaxFields)
        std::abort();
    if (Logos_ParseFields(fields, count, &card) && (!card.image[0] || std::strlen(card.image) >= kListLineSize))
        std::abort();
}

void CheckMovie(char** fields, int count, void*)
{
    if (count < 1 || count > 100)
        std::abort();
    // Both values of the last argument are tried, so each line goes through either choice.
    StartupVideos_ShouldPlay(fields, count, 1);
    StartupVideos_ShouldPlay(fields, count, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        fuzz::EnterWorkingFolder();
        // The folders must exist first, because WriteInput aborts when it cannot open its file.
        if (mkdir("DATA/Configs", 0777) != 0 || mkdir("Streams", 0777) != 0)
            std::abort();
        FileSys_Init();
        ready = true;
    }
    fuzz::WriteInput("DATA/Configs/Logos.cfg", data, size);
    fuzz::WriteInput("Streams/VideoPC.dat", data, size);
    fuzz::WriteInput("DATA/Configs/listSizes.cfg", data, size);
    ListFile_Read("Configs\\Logos.cfg", LIST_FROM_DATA, kListMaxFields, CheckCard, nullptr);
    ListFile_Read("Streams\\VideoPC.dat", LIST_FROM_WORKING, 100, CheckMovie, nullptr);
    uint32_t sizes[kGameListSizeCount];
    // The defaults go in first, so a size the file does not give still has a value for the range
    // check.
    GameData_SetDefaultListSizes(sizes);
    GameData_LoadListSizes(sizes);
    for (uint32_t value : sizes)
        if (value == 0 || value > kListMaxSize)
            std::abort();
    return 0;
}
