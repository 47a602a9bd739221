// Interface configuration sources of any text: a front end of pages and
// elements and a controller's bindings, loaded, run for a few frames and freed.
#include "Engine/Core/App.h"
#include "Engine/Core/Process.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/LocalText.h"
#include "Engine/Input/Input.h"
#include "Engine/Sound/SoundList.h"
#include "FuzzSupport.h"
#include "Interface/KiController.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiInterface.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"
#include "Scene/Sprite/Splash.h"
#include "Tools/ConfigSource.h"

#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        fuzz::EnterWorkingFolder();
        App_InitGlobals();
        App_InitRecord();
        App_SetScreenSize(640, 480);
        FileSys_Init();
        Cache_Init(1);
        Config_Init();
        Process_Init();
        Input_Init();
        LocalText_Init();
        SoundList_Init();
        // Nodes, scenes and sets for 3D visuals (none of their files exist here).
        Node_InitPool();
        Scene_Init();
        AnimSet_Init();
        KiInterface_Init();
        Splash_SetSkipAll(1); // no logo list waits on a screen here
        ready = true;
    }
    std::vector<ConfigSourceEntry> entries;
    std::string error;
    if (!ConfigSource_Parse(std::string(reinterpret_cast<const char*>(data), size), &entries, &error))
        return 0;
    const char* name = "Configs\\Interface\\Fuzz.cfg";
    char path[64];
    Cache_PathForName(path, sizeof path, name, 0, "cfb");
    std::string file = std::string("DATA/") + path;
    for (char& c : file)
        c = c == '\\' ? '/' : c;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
    if (!ConfigSource_Write(entries, file.c_str()))
        return 0;

    KiController* controller = KiController_Create();
    KiController_BindDevices(controller, 0);
    KiController_Load(controller, name);
    KiFrontEnd* fe = KiFrontEnd_Create();
    KiFrontEnd_Load(fe, name);
    for (int i = 0; i < 8; ++i)
    {
        Process_Update(0.1f);
        KiFrontEnd_Tick(fe, 0.1f);
        KiFrontEnd_Render(fe);
    }
    KiFrontEnd_Destroy(&fe);
    KiController_Destroy(&controller);
    return 0;
}
