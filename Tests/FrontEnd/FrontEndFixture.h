// The front end on the started engine and game, over a copy of the built
// game data: the application process's set-up and first frame done, then the
// front end created and started, driven frame by frame with a frame time the
// test chooses, its input set by hand on the input devices.
#pragma once

#include "Game/ShellFixture.h"

#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/Input/FrontEndInput.h"
#include "FrontEnd/MemCard/MemCardUi.h"
#include "Engine/Sound/SoundInternal.h"
#include "Fuzz/FuzzCache.h"
#include "Platform/Audio/Audio.h"
#include "Support/Png.h"

#include <cstring>
#include <string>
#include <vector>

namespace test
{
// Keyboard codes as the input layer delivers them.
enum : uint32_t
{
    kKeyEscape = 1,
    kKeyBackspace = 14,
    kKeyReturn = 28,
    kKeyUp = 200,
    kKeyLeft = 203,
    kKeyRight = 205,
    kKeyDown = 208,
};

class FrontEndTest : public ShellTest
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override
    {
        width_ = windowWidth_;
        height_ = windowHeight_;
        ShellTest::SetUp();
        if (commandLine_)
            App_SetCommandLine(commandLine_);
        StartShell();
        app_ = Process_GetCurrent();
        Game_Init(app_);
        // Without the boot's memory-card screens, which would be pushed first.
        MemCardUi_RequestMode(MEMCARD_MODE_NONE);
    }

    void TearDown() override
    {
        StopFrontEnd();
        FrontEnd_RestorePageTable();
        FrontEnd_ResetCheats();
        MemCardUi_RequestMode(MEMCARD_MODE_NONE);
        ShellTest::TearDown();
    }

    void StartFrontEnd()
    {
        process_ = FrontEnd_Create(0);
        ASSERT_NE(process_, nullptr);
        FrontEnd_Init(process_);
        data_ = FrontEnd_GetData();
    }

    void StopFrontEnd()
    {
        if (!process_)
            return;
        FrontEnd_Shutdown(process_);
        process_ = nullptr;
    }

    // Makes a page current at once, its fade 0.
    void Show(int32_t page)
    {
        data_->currentPage = data_->requestedPage = page;
        data_->pages[page].fade = 0.0f;
    }

    // One front-end frame: its update, then its render as the process stack runs it.
    Process* Step(float dt = kFrame)
    {
        Process* next = FrontEnd_Update(process_, dt);
        Draw(dt);
        ClearInput();
        return next;
    }

    void Draw(float dt = kFrame)
    {
        process_->frameTime = dt;
        Camera_MainUpdate(1);
        FrontEnd_Render(process_);
        Camera_MainUpdate(0);
    }

    // Steps until the time has passed; the frames it took.
    int Run(float seconds, float dt = kFrame)
    {
        int frames = 0;
        for (float t = 0.0f; t < seconds - 1e-6f; t += dt, ++frames)
            Step(dt);
        return frames;
    }

    // The front end's configuration from a source, in place of the sample's.
    static void WriteFrontEndConfig(const std::string& source)
    {
        WriteConfigFile("Configs\\FrontEnd\\FrontEnd.cfg", source);
    }

    static InputDevice* Keyboard() { return Input_GetDevice(INPUT_KEYBOARD, 0); }

    // A press seen by the next update: down now, up the frame before.
    static void Press(InputDevice* device, uint32_t code)
    {
        device->current[code] = 1.0f;
        device->previous[code] = 0.0f;
    }
    static void PressKey(uint32_t code) { Press(Keyboard(), code); }

    // Every device as though nothing were touched, this frame or the last.
    static void ClearInput()
    {
        for (uint32_t type : {uint32_t(INPUT_KEYBOARD), uint32_t(INPUT_MOUSE), uint32_t(INPUT_PAD)})
            for (uint32_t i = 0; i < Input_GetDeviceCount(type); ++i)
                if (InputDevice* d = Input_GetDevice(type, i))
                {
                    std::memset(d->current, 0, sizeof d->current);
                    std::memset(d->previous, 0, sizeof d->previous);
                }
    }

    // Presses the key player slot 0 has for a menu action.
    static void PressAction(uint32_t action) { PressKey(Pads_GetBinding(0, action)); }

    // The loaded sounds whose instances are playing now, by slot, in the order
    // they started. An instance shares its loaded sound's samples.
    std::vector<int32_t> PlayingSlots() const
    {
        std::vector<int32_t> slots;
        for (const Sound* s = Sound_GetModule().playing; s; s = s->next)
            for (int32_t i = 1; i < kFrontEndSoundSlots; ++i)
                if (data_->sounds[i] && Samples(s->buffer) == Samples(data_->sounds[i]->buffer))
                    slots.insert(slots.begin(), i); // the list holds the newest first
        return slots;
    }

    static void* Samples(AudioBuffer* buffer)
    {
        void *first = nullptr, *second = nullptr;
        uint32_t firstBytes = 0, secondBytes = 0;
        if (!AudioBuffer_Lock(buffer, 0, 1, &first, &firstBytes, &second, &secondBytes))
            return nullptr;
        AudioBuffer_Unlock(buffer);
        return first;
    }

    // A picture of one colour, at a path below the data folder.
    static void WriteSolidPng(const std::string& path, int width, int height, uint8_t r, uint8_t g, uint8_t b)
    {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < width * height; ++i)
            rgba.insert(rgba.end(), {r, g, b, 255});
        std::filesystem::create_directories(std::filesystem::path("DATA/" + path).parent_path());
        ASSERT_TRUE(WritePng("DATA/" + path, width, height, rgba));
    }

    // The shared colour buffer as a PNG in the test folder of the build.
    void SaveFrame(const std::string& name)
    {
        const std::vector<RwRGBA> frame = Frame();
        std::vector<uint8_t> rgba;
        rgba.reserve(frame.size() * 4);
        for (const RwRGBA& p : frame)
            rgba.insert(rgba.end(), {p.red, p.green, p.blue, 255});
        EXPECT_TRUE(WritePng(std::string(KILN_FRONTEND_LOOK_DIR) + "/" + name + ".png", width_, height_, rgba));
    }

    Process* app_ = nullptr;
    Process* process_ = nullptr;
    FrontEndData* data_ = nullptr;
    const char* commandLine_ = nullptr; // the program's switches, when a derived fixture gives some
    int windowWidth_ = 640; // a derived fixture may choose another window
    int windowHeight_ = 480;
};
} // namespace test
