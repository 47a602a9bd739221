// The program itself on the built sample data, walked by keys or a pad as
// a player would: the title, the main page, the song list, Cascade's level start,
// play, the pause menu's music volume, the song's end, the results, quit and
// back to the front end. Sound is pulled a reading's share at a time, so the
// song keeps to the stepping clock; the song is cut to its first seconds; the
// screens are written for a look.
#include "Game/ShellFixture.h"

#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/InGameMenu/InGameMenu.h"
#include "FrontEnd/MemCard/MemCardUi.h"
#include "MusicGame/Main/MusicMain.h"
#include "Platform/Audio/Audio.h"
#include "Platform/System/Input.h"
#include "Support/Png.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint32_t kMixPerReading = 44100 / 50; // the clock's 20 ms
constexpr uint32_t kSongSeconds = 14;             // of the sample song, for a walk of some seconds

// Keeps the first seconds of a PCM wave of the sample's kind (one data chunk
// after a 44-byte header).
void CutSong(const std::string& path, uint32_t seconds)
{
    std::string bytes = test::ReadFile(path);
    ASSERT_GT(bytes.size(), 44u);
    ASSERT_EQ(bytes.compare(36, 4, "data"), 0);
    uint32_t rate = 0, size = 0;
    uint16_t block = 0;
    std::memcpy(&rate, &bytes[24], 4);
    std::memcpy(&block, &bytes[32], 2);
    size = std::min<uint32_t>(uint32_t(bytes.size() - 44), seconds * rate * block);
    bytes.resize(44 + size);
    const uint32_t riff = size + 36;
    std::memcpy(&bytes[4], &riff, 4);
    std::memcpy(&bytes[40], &size, 4);
    test::WriteFile(path, bytes);
}

// What a step presses: on the keyboard, or on the pad (the end's Escape is
// the keyboard's on both).
enum Press
{
    kSelect,
    kPause,
    kUp,
    kDown,
    kLeft,
    kQuit,
};

// The keyboard's code of each press; a generic pad's button (Cross, Start)
// or stick axis and direction.
constexpr int kKeys[] = {28, 1, 200, 208, 203, 1};
constexpr struct
{
    int button, axis, direction;
} kPadPresses[] = {{0, -1, 0}, {8, -1, 0}, {-1, 1, -1}, {-1, 1, 1}, {-1, 0, -1}, {-1, -1, 0}};

// One step of the walk: once it is ready, the key is pressed and let go; a
// step with an end is pressed again until its end holds.
struct Step
{
    const char* name;
    std::function<bool()> ready;
    Press press;
    std::function<bool()> done = nullptr;
};

class MusicWalkTest : public test::ProgramTest
{
protected:
    void SetUp() override
    {
        Audio_SetPulledByCaller(1);
        test::ProgramTest::SetUp();
        for (const char* list : {"DATA/Configs/Logos.cfg", "DATA/Configs/EndLogos.cfg"})
            test::WriteFile(list, "");
        std::filesystem::create_directories(KILN_FRONTEND_LOOK_DIR);
        CutSong("Streams/Songs/Cascade.wav", kSongSeconds);
    }
    void TearDown() override
    {
        test::ProgramTest::TearDown();
        Audio_SetPulledByCaller(0);
    }

    // Runs the program through the steps, one at a time, each at least a
    // settling time after the last press was let go, on the keyboard or the
    // pad; onReading also runs at every reading. The steps taken.
    size_t Walk(const std::vector<Step>& steps, bool byPad, const std::function<void()>& onReading)
    {
        std::unique_ptr<test::VirtualPad> pad;
        if (byPad)
            pad = std::make_unique<test::VirtualPad>("Generic");
        const auto push = [&](Press press, bool down) {
            const auto& onPad = kPadPresses[press];
            if (!pad || (onPad.button < 0 && onPad.axis < 0))
                test::PushKey(Keyboard_ScancodeFromCode(kKeys[press]), down);
            else if (onPad.button >= 0)
                pad->SetButton(onPad.button, down);
            else
                pad->SetAxis(onPad.axis, int16_t(down ? onPad.direction * 32767 : 0));
        };
        size_t next = 0;
        int upAt = -1, readyAt = 0;
        bool pressed = false;
        Press press = kSelect;
        std::vector<int16_t> mix(2 * kMixPerReading);
        clock.onReading = [&](int reading) {
            Audio_Mix(mix.data(), kMixPerReading);
            onReading();
            if (pressed && reading >= upAt)
            {
                push(press, false);
                pressed = false;
                readyAt = reading + 12;
            }
            if (pressed || reading < readyAt || next == steps.size())
                return;
            const Step& step = steps[next];
            if (step.done && step.done())
            {
                ++next;
                return;
            }
            if (!step.ready())
                return;
            press = step.press;
            next += step.done ? 0 : 1;
            push(press, true);
            pressed = true;
            upAt = reading + 4;
        };
        Run("-quiet");
        clock.onReading = nullptr;
        return next;
    }

    void WalkThroughASong(bool byPad);

    static void SaveScreen(const std::string& name)
    {
        std::vector<RwRGBA> pixels(size_t(kWidth) * kHeight);
        if (!RwRasterReadPixels(Camera_GetColourBuffer(), 0, 0, kWidth, kHeight, pixels.data()))
            return;
        std::vector<uint8_t> rgba;
        for (const RwRGBA& p : pixels)
            rgba.insert(rgba.end(), {p.red, p.green, p.blue, 255});
        test::WritePng(std::string(KILN_FRONTEND_LOOK_DIR) + "/" + name + ".png", kWidth, kHeight, rgba);
    }
};

// The front end's page while it runs and has settled on it, else -1.
int32_t ShownPage()
{
    const FrontEndData* data = FrontEnd_GetData();
    const Process* current = Process_GetCurrent();
    if (!data || !current || current->update != FrontEnd_Update || current->init)
        return -1;
    return data->pages[data->currentPage].fade == 0.0f ? data->currentPage : -1;
}

// The boot's memory-card screens while they run, else none.
const MemCardUiState* BootCards()
{
    const Process* current = Process_GetCurrent();
    const MemCardUiState* cards = MemCardUi_GetState();
    return cards && current && current == cards->process && !current->init ? cards : nullptr;
}

const MusicMainState* Music()
{
    const Process* current = Process_GetCurrent();
    return current && current->update == MusicMain_Update && !current->init ? MusicMain_GetState() : nullptr;
}

InGameMenuPage* PausePage()
{
    const MusicMainState* s = Music();
    return s && InGameMenu_IsActive(s->pauseMenu) ? InGameMenu_GetCurrentPage(s->pauseMenu) : nullptr;
}

// The pause menu open with its cursor on the item of that name.
bool PauseCursorOn(const char* item)
{
    InGameMenuPage* page = PausePage();
    return page && page->cursor == InGameMenu_FindItemIndex(page, item);
}

void MusicWalkTest::WalkThroughASong(bool byPad)
{
    int settled = 0; // readings on the same front-end page, or with the same music flags
    int32_t lastPage = -1;
    uint32_t lastFlags = ~0u;
    int32_t pausedAt = -1, resumedFrom = -1;
    float musicVolume = -1.0f, musicLowered = -1.0f;
    bool finishedWhilePaused = false;
    std::vector<int32_t> pages;
    std::vector<std::string> shots;
    auto shoot = [&](const char* name) {
        SaveScreen(std::string(byPad ? "walk-pad-" : "walk-") + name);
        shots.push_back(name);
    };
    auto onPage = [&](int32_t page) { return ShownPage() == page && settled > 40; };
    auto mainItem = [] {
        const FrontEndPage& main = FrontEnd_GetData()->pages[FRONTEND_PAGE_MAIN];
        return main.selectedItem >= 0 && main.items[main.selectedItem].link == FRONTEND_PAGE_HYBRID1;
    };
    const auto music = [] { return Music(); };
    const int32_t kTen = 10000;

    // No save yet: Escape, then Yes to playing on without one.
    const auto onMessage = [](uint32_t id) { return BootCards() && BootCards()->messageId == id; };
    const std::vector<Step> steps = {
        {"no save", [&] { return BootCards() != nullptr; }, kQuit, [&] { return onMessage(108); }},
        {"to yes", [&] { return onMessage(108); }, kLeft, [&] { return onMessage(108) && BootCards()->cursor == 0; }},
        {"yes", [&] { return true; }, kSelect},
        {"title", [&] { return onPage(FRONTEND_PAGE_TITLE); }, kSelect},
        {"main to music", [&] { return onPage(FRONTEND_PAGE_MAIN); }, kDown,
         [&] { return onPage(FRONTEND_PAGE_MAIN) && mainItem(); }},
        {"music", [&] { return true; }, kSelect},
        {"song list", [&] { return onPage(FRONTEND_PAGE_HYBRID1); }, kSelect},
        {"level start",
         [&] {
             const MusicMainState* s = music();
             if (!s || s->flags || settled < 60)
                 return false;
             shoot("level-start");
             return true;
         },
         kSelect},
        {"pause",
         [&] {
             const MusicMainState* s = music();
             if (!s || !(s->flags & kMusicLevelStarted) || s->songPosition < kTen)
                 return false;
             shoot("highway");
             pausedAt = s->songPosition;
             return true;
         },
         kPause},
        {"to music volume", [&] { return PausePage() != nullptr; }, kDown,
         [&] { return PauseCursorOn("musicVolumeSelection"); }},
        {"music down",
         [&] {
             shoot("pause");
             musicVolume = FrontEnd_GetData()->musicVolume;
             return true;
         },
         kLeft},
        {"to continue",
         [&] {
             if (musicLowered < 0.0f)
                 musicLowered = FrontEnd_GetData()->musicVolume;
             return PausePage() != nullptr;
         },
         kUp, [&] { return PauseCursorOn("Continue"); }},
        {"continue",
         [&] {
             resumedFrom = music()->songPosition;
             return true;
         },
         kSelect},
        {"results",
         [&] {
             const MusicMainState* s = music();
             if (!s || !(s->flags & kMusicResultsShown) || settled < 60)
                 return false;
             shoot("results");
             return true;
         },
         kPause},
        {"to quit", [&] { return PausePage() != nullptr; }, kDown, [&] { return PauseCursorOn("Quit"); }},
        {"quit", [&] { return true; }, kSelect},
        {"back on the main page", [&] { return onPage(FRONTEND_PAGE_MAIN); }, kQuit},
        {"quit page", [&] { return ShownPage() == FRONTEND_PAGE_QUIT_GAME && settled > 40; }, kQuit},
    };
    const size_t taken = Walk(steps, byPad, [&] {
        const int32_t page = ShownPage();
        if (page != lastPage)
        {
            lastPage = page;
            settled = 0;
            if (page >= 0 && (pages.empty() || pages.back() != page))
                pages.push_back(page);
        }
        else
            ++settled;
        if (const MusicMainState* s = Music())
        {
            if (s->flags != lastFlags)
            {
                lastFlags = s->flags;
                settled = 0;
            }
            finishedWhilePaused |= PausePage() && (s->flags & kMusicSongFinished) && !(s->flags & kMusicResultsShown);
        }
    });

    // The quit page, when it has no choices, is passed by the main page's Escape.
    EXPECT_GE(taken, steps.size() - 1) << "stopped before " << (taken < steps.size() ? steps[taken].name : "");
    EXPECT_EQ(App_GetQuit(), 1);
    // The song stood still under the menu and went on from there.
    EXPECT_GE(pausedAt, kTen);
    EXPECT_GE(resumedFrom, pausedAt);
    EXPECT_LT(resumedFrom, pausedAt + 200);
    EXPECT_FALSE(finishedWhilePaused);
    EXPECT_GT(musicVolume, 0.0f);
    EXPECT_LT(musicLowered, musicVolume);
    EXPECT_GE(musicLowered, 0.0f);
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(pages[0], FRONTEND_PAGE_TITLE);
    EXPECT_EQ(pages[1], FRONTEND_PAGE_MAIN);
    EXPECT_EQ(pages[2], FRONTEND_PAGE_HYBRID1);
    EXPECT_EQ(std::count(pages.begin(), pages.end(), FRONTEND_PAGE_MAIN), 2);
    EXPECT_EQ(shots.size(), 4u);
}

TEST_F(MusicWalkTest, ByKeysFromTheTitleThroughASongAndBackToTheFrontEnd)
{
    WalkThroughASong(false);
}

TEST_F(MusicWalkTest, ByPadFromTheTitleThroughASongAndBackToTheFrontEnd)
{
    WalkThroughASong(true);
}
} // namespace
