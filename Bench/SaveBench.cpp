// The memory-card screens' file work on the sample game's texts, in a
// working folder of its own: what a save, a slot check and the boot's
// per-frame look for saves cost.
#include "BenchFolder.h"

#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/LocalText.h"
#include "Engine/Data/SaveDevice.h"
#include "FrontEnd/MemCard/MemCardUi.h"
#include "Game/Data/Progress.h"
#include "Game/FrontEndData/FrontEndData.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
// The modules the screens use, the sample game's English texts loaded.
class SaveBenchSetup
{
public:
    SaveBenchSetup()
    {
        std::filesystem::create_directories("DATA");
        std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA/language", "DATA/language",
                              std::filesystem::copy_options::recursive);
        FileSys_Init();
        Cache_Init(1);
        Config_Init();
        LocalText_Init();
        LocalText_LoadLanguage("language", -1);
        SaveDevice_Init();
        FrontEndData_Create();
        Progress_Reset();
        Progress_SetStars(1234);
        MemCardUi_Init();
    }
    ~SaveBenchSetup()
    {
        MemCardUi_Shutdown();
        FrontEndData_Free();
        LocalText_Shutdown();
        FileSys_Shutdown();
    }

    static std::string SlotText(int slot)
    {
        char text[256];
        MemCardUi_GetSlotText(uint32_t(slot - 1), text, sizeof text);
        return text;
    }

private:
    bench::ScopedWorkingFolder folder_;
};

// A save written over the last one and read back whole, its progress restored.
void BM_SaveWriteRead(benchmark::State& state)
{
    SaveBenchSetup setup;
    const std::string slot = SaveBenchSetup::SlotText(1);
    MemCardUi_WriteSave('A', slot.c_str(), 0);
    for (auto _ : state)
    {
        if (!MemCardUi_WriteSave('A', slot.c_str(), 1) || !MemCardUi_ReadSave('A', slot.c_str()))
            state.SkipWithError("the save did not go round");
    }
}
BENCHMARK(BM_SaveWriteRead)->Unit(benchmark::kMicrosecond);

// What the boot's first message repeats every frame: a look at every slot of
// the eight cards, here in a "SaveGame" of 16 saves made under other slot
// names (another language's), so no card holds one of its own.
void BM_MemCardBootCheck(benchmark::State& state)
{
    SaveBenchSetup setup;
    for (int i = 0; i < 16; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "Partie %d", i + 1);
        MemCardUi_WriteSave(char('A' + i % 8), name, 0);
    }
    MemCardUi_BootCheck();
    if (MemCardUi_GetState()->messageId != 76)
        state.SkipWithError("a save of the game's own slot names was found");
    for (auto _ : state)
        MemCardUi_BootCheck();
}
BENCHMARK(BM_MemCardBootCheck)->Unit(benchmark::kMicrosecond);

// The slot check of a full card: the eight saves' headers read and checked.
void BM_SlotCheck(benchmark::State& state)
{
    SaveBenchSetup setup;
    std::string slots[8];
    for (int i = 0; i < 8; ++i)
    {
        slots[i] = SaveBenchSetup::SlotText(i + 1);
        MemCardUi_WriteSave('C', slots[i].c_str(), 0);
    }
    SaveHeader header;
    for (auto _ : state)
        for (const std::string& slot : slots)
            if (!MemCardUi_ReadSaveHeader('C', slot.c_str(), &header))
                state.SkipWithError("a header was refused");
}
BENCHMARK(BM_SlotCheck)->Unit(benchmark::kMicrosecond);
} // namespace
