/*
 * Times one input update with a keyboard, a mouse and six virtual pads present. A global object
 * creates the pads before main and keeps them until the program ends; the benchmark then starts
 * the input module and checks the device counts before it times anything.
 */
#include "Engine/Core/App.h"
#include "Engine/Input/Input.h"
#include "Support/VirtualInput.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Attached before main, so that whichever benchmark starts the input devices
// first finds all six.
struct SixPads
{
    SixPads()
    {
        test::VirtualInput_Init();
        for (int i = 0; i < 6; ++i)
        {
            pads.push_back(std::make_unique<test::VirtualPad>("Pad " + std::to_string(i)));
            pads.back()->SetButton(i, true);
            // Gives each pad its own state, with button i held and the axis going from -20000 for
            // pad 0 to 20000 for pad 5, inside the range of int16_t.
            pads.back()->SetAxis(0, static_cast<int16_t>(-20000 + 8000 * i));
            pads.back()->SetHat(0, test::HAT_LEFT);
        }
        test::PumpMessages();
    }
    std::vector<std::unique_ptr<test::VirtualPad>> pads;
};
SixPads g_pads;

void BM_InputUpdate(benchmark::State& state)
{
    App_InitGlobals();
    App_InitRecord();
    Input_Init();
    if (Input_GetDeviceCount(INPUT_PAD) != 6 || Input_GetDeviceCount(INPUT_KEYBOARD) != 1 ||
        Input_GetDeviceCount(INPUT_MOUSE) != 1)
    {
        state.SkipWithError("expected a keyboard, a mouse and six pads");
        return;
    }
    for (auto _ : state)
        Input_Update(0.016f);
    benchmark::DoNotOptimize(Input_GetValue(Input_GetDevice(INPUT_PAD, 5), PAD_X_AXIS));
}
BENCHMARK(BM_InputUpdate);
} // namespace
