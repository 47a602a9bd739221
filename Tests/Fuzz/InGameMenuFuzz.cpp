// Compiled configuration files of any bytes as an in-game menu: loaded with
// the pause page's callbacks registered, every page opened and driven with
// presses for a few frames, drawn and freed.
#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/LocalText.h"
#include "Engine/Input/Input.h"
#include "Engine/Sound/SoundList.h"
#include "FrontEnd/InGameMenu/InGameMenu.h"
#include "FuzzCache.h"
#include "FuzzSupport.h"
#include "Game/Data/GameData.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Game/Pads/Pads.h"
#include "Objects/Core/NamedCallbacks.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

// The same bytes serve twice: first as the compiled menu file, then as the source of the key
// presses. Set-up runs once per process, while the file is written, loaded and freed anew for each
// input. A menu that fails to load ends the run early, before any page is touched.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        fuzz::EnterWorkingFolder();
        fuzz::StartConfigFiles();
        Input_Init();
        SoundList_Init();
        NamedCallbacks_Init();
        InGameMenu_RegisterCallbacks();
        FrontEndData_Create()->inputLock = -1;
        Pads_SetPlayerDevice(0, Input_GetDevice(INPUT_KEYBOARD, 0));
        ready = true;
    }
    // The bytes go to the path CacheFile gives for this name, and InGameMenu_Load is given the
    // name itself, so both must use the same string.
    const char* name = "Configs\\Fuzz\\Menu.cfg";
    const std::string path = fuzz::CacheFile(name, "cfb");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    fuzz::WriteInput(path.c_str(), data, size);

    InGameMenu* menu = InGameMenu_Load(name);
    if (!menu)
        return 0;
    InputDevice* keys = Pads_GetPlayerDevice(0);
    for (uint32_t page = 0; page < menu->pageCount && page < 8; ++page)
    {
        InGameMenu_SelectIndex(menu, page, 1);
        InGameMenu_SetActive(menu, 1, page & 1);
        for (uint32_t frame = 0; frame < 12; ++frame)
        {
            if (keys)
            {
                // With both states cleared, the key set below is down now and was up the frame
                // before, even when two frames choose the same key.
                std::memset(keys->current, 0, sizeof keys->current);
                std::memset(keys->previous, 0, sizeof keys->previous);
                // Page 1, frame 3 of a 10-byte input reads data[15 % 10], byte 5. The size test
                // also keeps the modulo from dividing by zero.
                const uint8_t byte = size ? data[(page * 12 + frame) % size] : 0;
                keys->current[Pads_GetBinding(0, byte % PAD_ACTION_11)] = 1.0f;
            }
            Game_SetFrameTime(0.04f);
            InGameMenu_Update(menu);
            InGameMenu_Render(menu);
            // Eight pages of twelve frames give at most 96 presses, so the history may hold no
            // more than one entry per press.
            if (menu->currentPage >= menu->pageCount || menu->historyCount > 12 * 8)
                std::abort();
        }
    }
    InGameMenu_Free(&menu);
    if (menu)
        std::abort();
    return 0;
}
