// Compiled configuration files of any bytes as the front end's configuration
// (whose pages name the same bytes as their text file) and as a page text
// file, read, run for a few frames and freed.
#include "Engine/Core/App.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/LocalText.h"
#include "FrontEnd/Config/FrontEndConfig.h"
#include "FrontEnd/TextFile/FrontEndTextFile.h"
#include "FuzzCache.h"
#include "FuzzSupport.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"

#include <cstring>
#include <filesystem>

namespace
{
void Check(bool holds)
{
    if (!holds)
        std::abort();
}

// A text file's slides stay within their sections and items whatever is asked of them.
void RunTextFile(FrontEndTextFile* file)
{
    Check(file->sectionCount >= 0 && file->sectionCount <= 256);
    Check(file->sectionCount == 0 || file->sections);
    for (float dt : {0.1f, 5.0f, 0.0f, -1.0f})
    {
        FrontEnd_TextFile_Update(file, dt);
        Check(file->sectionCount == 0 || (file->currentSection >= 0 && file->currentSection < file->sectionCount));
    }
    for (int32_t index : {-1, 1 << 30, 1})
        FrontEnd_TextFile_SetSection(file, index);
    for (int32_t s = 0; s < file->sectionCount; ++s)
    {
        const FrontEndTextSection& section = file->sections[s];
        Check(section.itemCount >= 0 && section.itemCount <= kTextFileItems);
        Check(section.alpha >= 0.0f || s != file->currentSection);
    }
}

void CheckPage(const FrontEndPage& page)
{
    Check(page.itemCount >= 0 && (page.itemCount == 0 || page.items));
    Check(page.screenAnimCount >= 0 && (page.screenAnimCount == 0 || page.screenAnims));
    for (int32_t i = 0; i < page.itemCount; ++i)
    {
        const FrontEndItem& item = page.items[i];
        Check(item.style < (1u << kItemStyleCount));
        Check(item.link >= -1 && item.link < kFrontEndPageCount);
        Check(item.sound >= 0 && item.sound < kFrontEndSoundSlots);
        Check(item.soundHi >= 0 && item.soundHi < kFrontEndSoundSlots);
        Check(item.memCardMode >= 0 && item.memCardMode < 5);
        Check(item.disabled == ((item.style >> 13) & 1));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        fuzz::EnterWorkingFolder();
        App_InitGlobals();
        App_InitRecord();
        App_SetScreenSize(640, 480);
        fuzz::StartConfigFiles();
        // Nodes, scenes and sets for the pages' scenes and animations (none of their files exist here).
        Node_InitPool();
        Scene_Init();
        AnimSet_Init();
        ready = true;
    }
    for (const char* name : {"Configs\\FrontEnd\\FrontEnd.cfg", "Configs\\FrontEnd\\Text.cfg"})
    {
        const std::string path = fuzz::CacheFile(name, "cfb");
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        fuzz::WriteInput(path.c_str(), data, size);
    }
    FrontEndData* front = FrontEndData_Create();
    FrontEnd_ReadConfig();
    for (FrontEndPage& page : front->pages)
    {
        CheckPage(page);
        front->currentPage = page.id;
        RunTextFile(&page.textFile);
    }
    FrontEnd_FreeConfig();
    for (const FrontEndPage& page : front->pages)
        Check(page.items == nullptr && page.textFile.sections == nullptr);

    FrontEndTextFile file{};
    FrontEnd_LoadTextFile("Configs\\FrontEnd\\Text.cfg", &file);
    RunTextFile(&file);
    FrontEnd_FreeTextFile(&file);
    FrontEndData_Free();
    return 0;
}
