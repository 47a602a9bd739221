// The game's shell started on the built game data, with the memory-card
// screens pushed by a stand-in front end as the real one pushes them, a
// clock the frames move on by 20 ms each, keys pressed for whole frames and
// a log of the messages shown and how long each was.
#pragma once

#include "Game/ShellFixture.h"

#include "Engine/Data/SaveDevice.h"
#include "FrontEnd/MemCard/MemCardUi.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Input.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace test
{
// Engine key codes of the keyboard's menu bindings.
enum MenuKey : int
{
    KEY_SELECT = 28, // Return
    KEY_BACK = 1,    // Escape
    KEY_UP = 200,
    KEY_DOWN = 208,
    KEY_LEFT = 203,
    KEY_RIGHT = 205,
    KEY_ACTION6 = 157, // right Ctrl
};

struct Shown
{
    uint32_t message;
    float seconds; // the frame times it was shown for, as the screens take them
};

class MemCardShellTest : public ShellTest
{
protected:
    static uint32_t& Now()
    {
        static uint32_t now = 0;
        return now;
    }
    static uint32_t Reading() { return Now(); }

    // The front end's part: while a memory-card mode is requested the
    // screens run as its child; it draws a dark red backdrop.
    static Process* CreateHost(uint32_t)
    {
        Process* process = Process_Create();
        Process_SetUpdate(process, [](Process* p, float) -> Process* {
            Process* screens = MemCardUi_CreateProcess();
            return screens ? screens : p;
        });
        Process_SetRender(process, [](Process*) {
            if (const FrontEndData* data = FrontEnd_GetData())
            {
                data->mainViewport->clearColour = RwRGBA{96, 16, 16, 255};
                Camera_Clear(data->mainViewport, 1, 1);
            }
        });
        return process;
    }

    void SetUp() override
    {
        ShellTest::SetUp();
        Now() = 1000;
        Clock_SetSource(Reading);
        Game_SetStateProcess(GAME_STATE_FRONT_END, CreateHost);
    }

    void TearDown() override
    {
        for (int key : held_)
            PushKey(Keyboard_ScancodeFromCode(key), false);
        PumpMessages();
        SaveDevice_Init();
        ShellTest::TearDown();
    }

    const MemCardUiState& State() const { return *MemCardUi_GetState(); }

    // The shell up, its first frames run, the boot screens on top.
    void StartWithScreens()
    {
        StartShell();
        Frame();
        Frame();
        ASSERT_NE(MemCardUi_GetState(), nullptr);
    }

    // On top of the stack, their first message set.
    bool ScreensUp() const
    {
        const MemCardUiState* s = MemCardUi_GetState();
        return s && s->process && Process_GetCurrent() == s->process && !s->process->init;
    }

    // A frame's time counts to the message shown as it began.
    void Frame()
    {
        Now() += 20;
        PumpMessages();
        const bool wasUp = ScreensUp();
        Engine_Update();
        const MemCardUiState* s = MemCardUi_GetState();
        if (wasUp && !log_.empty())
            log_.back().seconds += std::min(Process_GetFrameTime(), 0.2f);
        if (s && ScreensUp() && (log_.empty() || log_.back().message != s->messageId))
            log_.push_back({s->messageId, 0.0f});
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    void Hold(int key, bool down)
    {
        PushKey(Keyboard_ScancodeFromCode(key), down);
        if (down)
            held_.push_back(key);
        else
            held_.erase(std::remove(held_.begin(), held_.end(), key), held_.end());
    }

    // Down for one frame, up for the next.
    void Press(int key)
    {
        Hold(key, true);
        Frame();
        Hold(key, false);
        Frame();
    }

    // Frames until the condition holds, at most the given number; whether it held.
    bool RunUntil(const std::function<bool()>& done, int frames = 400)
    {
        for (int i = 0; i < frames && !done(); ++i)
            Frame();
        return done();
    }

    bool RunUntilMessage(uint32_t message, int frames = 400)
    {
        return RunUntil([&] { return ScreensUp() && State().messageId == message; }, frames);
    }

    // The messages shown, in order, without repeats.
    std::vector<uint32_t> Messages() const
    {
        std::vector<uint32_t> ids;
        for (const Shown& shown : log_)
            ids.push_back(shown.message);
        return ids;
    }

    // How long the last showing of a message lasted.
    float ShownFor(uint32_t message) const
    {
        for (auto it = log_.rbegin(); it != log_.rend(); ++it)
            if (it->message == message)
                return it->seconds;
        return -1.0f;
    }

    std::vector<Shown> log_;
    std::vector<int> held_;
};
} // namespace test
