// The page walk: the program itself, started in a scratch copy of the built
// game, driven through its pages by a script of presses on the keyboard or a
// pad. At each stop the page's strings are among those drawn in that frame,
// their rectangles in the frame read back are not blank, and the music plays;
// frames go to PNG files.
#include "Game/ShellFixture.h"

#include "Engine/Sound/Music.h"
#include "Engine/Sound/Sound.h"
#include "Engine/Data/LocalText.h"
#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/Jukebox/Jukebox.h"
#include "FrontEnd/MemCard/MemCardUi.h"
#include "Platform/Audio/Audio.h"
#include "Platform/System/Input.h"
#include "Platform/System/Shell.h"
#include "Scene/Sprite/Font.h"
#include "Support/Png.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kMaxReadings = 5000; // the walk gives up after this many frames

// What the walk presses, on the keyboard or on a pad.
enum class Press
{
    Up,
    Down,
    Left,
    Right,
    Select,
    Back,
    Quit, // Escape, the keyboard's on both
};

// Each press as the input layer's key code, and as a generic pad's button
// (Cross, Triangle) or left stick axis and direction.
constexpr int kKeys[] = {200, 208, 203, 205, 28, 14, 1};
constexpr struct
{
    int button, axis, direction;
} kPadPresses[] = {{-1, test::PAD_LEFT_Y, -1}, {-1, test::PAD_LEFT_Y, 1}, {-1, test::PAD_LEFT_X, -1},
                   {-1, test::PAD_LEFT_X, 1},  {0, -1, 0},                {3, -1, 0},
                   {-1, -1, 0}};

// One stop: when ready has held for a few frames, check runs on that frame,
// its picture is kept when named, then the presses go in, one after another.
struct Stop
{
    std::string name;
    std::function<bool()> ready;
    std::function<void()> check;
    std::vector<Press> presses;
    std::string picture{};
    int settle = 10; // frames ready must hold
};

const FrontEndData* Data()
{
    return FrontEnd_GetData();
}

bool FrontEndRuns()
{
    const Process* current = Process_GetCurrent();
    return Data() && current && current->update == FrontEnd_Update && !current->init;
}

// The page shown whole: current, asked for and faded in.
bool OnPage(int32_t page)
{
    const FrontEndData* d = Data();
    return FrontEndRuns() && d->currentPage == page && d->requestedPage == page && d->pages[page].fade == 0.0f;
}

bool OnMessage(uint32_t message)
{
    const MemCardUiState* s = MemCardUi_GetState();
    return s && s->process && s->process == Process_GetCurrent() && s->messageId == message;
}

std::string Local(const char* key)
{
    char text[256];
    return LocalText_Get(key, 0, text, sizeof text) ? text : "";
}

bool MusicPlaying(const char* stream)
{
    const JukeboxTrack* t = Jukebox_GetCurrentTrack();
    const Sound* s = t && t->stream ? t->stream->sound : nullptr;
    return s && std::string(t->streamName) == stream && (AudioBuffer_GetStatus(s->buffer) & kAudioStatusPlaying) &&
           !(s->flags & kSoundPaused);
}

class PageWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::VirtualInput_Init();
        test::CopyGameFolder();
        for (const char* list : {"DATA/Configs/Logos.cfg", "DATA/Configs/EndLogos.cfg"})
            test::WriteFile(list, "");
        test::CurrentClock() = &clock_;
        Clock_SetSource(test::SteppingNow);
        clock_.onReading = [this](int reading) { OnReading(reading); };
        Opened() = &opened_;
        Shell_SetOpener([](const char* address) {
            Opened()->push_back(address);
            return 1;
        });
    }

    static std::vector<std::string>*& Opened()
    {
        static std::vector<std::string>* opened = nullptr;
        return opened;
    }

    void TearDown() override
    {
        ReleaseAll();
        Shell_SetOpener(nullptr);
        Opened() = nullptr;
        Font_RecordPrints(0);
        Clock_SetSource(nullptr);
        test::CurrentClock() = nullptr;
        KiInterface_Shutdown();
        App_SetCommandLine("");
        test::ResetGameGlobals();
    }

    // One run of the program over the stops; its exit code.
    int Walk(std::vector<Stop> stops, bool byPad)
    {
        if (byPad)
            pad_ = std::make_unique<test::VirtualPad>("Generic");
        stops_ = std::move(stops);
        next_ = 0;
        stable_ = 0;
        readings_ = 0;
        lock_.Set((dir_ / ("lock" + std::to_string(runs_++))).c_str());
        Font_RecordPrints(1); // the program's end turns it off
        const int code = WinMain(nullptr, nullptr, "-quiet", SW_SHOWNORMAL);
        Input_ResetForTests();
        pad_.reset();
        test::PumpMessages();
        EXPECT_EQ(next_, stops_.size()) << "the walk stopped before " << StopName();
        return code;
    }

    std::string StopName() const { return next_ < stops_.size() ? stops_[next_].name : "its end"; }

    // The strings drawn this frame.
    static std::vector<const FontPrint*> Prints()
    {
        std::vector<const FontPrint*> prints;
        for (uint32_t i = 0; i < Font_GetPrintCount(); ++i)
            prints.push_back(Font_GetPrint(i));
        return prints;
    }

    // The text was drawn this frame, and something shows inside its rectangle.
    void ExpectShown(const std::string& text)
    {
        ASSERT_FALSE(text.empty()) << StopName();
        const std::vector<const FontPrint*> prints = Prints();
        const auto found = std::find_if(prints.begin(), prints.end(),
                                        [&](const FontPrint* p) { return text == p->text; });
        ASSERT_NE(found, prints.end()) << "\"" << text << "\" at " << StopName();
        const FontPrint* p = *found;
        int lo = 255 * 3, hi = 0;
        const int x0 = std::max(0, int(p->x)), y0 = std::max(0, int(p->y));
        const int x1 = std::min(kWidth, int(p->x + p->width) + 1), y1 = std::min(kHeight, int(p->y + p->height) + 1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const RwRGBA& c = frame_[size_t(y) * kWidth + x];
                const int sum = c.red + c.green + c.blue;
                lo = std::min(lo, sum);
                hi = std::max(hi, sum);
            }
        EXPECT_GT(hi - lo, 60) << "\"" << text << "\" is blank at " << StopName();
    }

    void ExpectMusic(const char* stream = "Music\\00-09\\Track00")
    {
        EXPECT_TRUE(MusicPlaying(stream)) << stream << " at " << StopName();
    }

    void OnReading(int reading)
    {
        ++readings_;
        TakePresses(reading);
        if (readings_ == kMaxReadings)
        {
            const FrontEndData* d = Data();
            ADD_FAILURE() << "the walk ran out of frames at " << StopName() << " on page "
                          << (d ? d->currentPage : -1) << ", asked for " << (d ? d->requestedPage : -1)
                          << ", message " << (MemCardUi_GetState() ? MemCardUi_GetState()->messageId : 0);
            Message_PostQuit(0);
        }
        if (readings_ >= kMaxReadings)
            return;
        if (next_ >= stops_.size() || !presses_.empty() || !stops_[next_].ready())
        {
            stable_ = 0;
            return;
        }
        Stop& stop = stops_[next_];
        if (++stable_ < stop.settle)
            return;
        stable_ = 0;
        frame_.assign(size_t(kWidth) * kHeight, RwRGBA{});
        if (RwRaster* buffer = Camera_GetColourBuffer())
            RwRasterReadPixels(buffer, 0, 0, kWidth, kHeight, frame_.data());
        if (stop.check)
            stop.check();
        if (!stop.picture.empty())
            SavePicture(stop.picture);
        for (Press p : stop.presses)
            presses_.push_back(p);
        ++next_;
        pressAt_ = reading + 1;
    }

    // One press at a time: down for four frames, then up for four.
    void TakePresses(int reading)
    {
        if (held_ && reading >= releaseAt_)
        {
            Hold(heldPress_, false);
            held_ = false;
            pressAt_ = reading + 4;
        }
        if (held_ || presses_.empty() || reading < pressAt_)
            return;
        heldPress_ = presses_.front();
        presses_.pop_front();
        Hold(heldPress_, true);
        held_ = true;
        releaseAt_ = reading + 4;
    }

    void Hold(Press p, bool down)
    {
        const auto& onPad = kPadPresses[int(p)];
        if (!pad_ || (onPad.button < 0 && onPad.axis < 0))
            test::PushKey(Keyboard_ScancodeFromCode(kKeys[int(p)]), down);
        else if (onPad.button >= 0)
            pad_->SetButton(onPad.button, down);
        else
            pad_->SetAxis(onPad.axis, int16_t(down ? onPad.direction * 32767 : 0));
    }

    void ReleaseAll()
    {
        if (held_)
            Hold(heldPress_, false);
        held_ = false;
        presses_.clear();
        test::PumpMessages();
    }

    void SavePicture(const std::string& name)
    {
        std::vector<uint8_t> rgba;
        rgba.reserve(frame_.size() * 4);
        for (const RwRGBA& p : frame_)
            rgba.insert(rgba.end(), {p.red, p.green, p.blue, 255});
        const std::string path = std::string(KILN_WALK_LOOK_DIR) + (pad_ ? "/pad-" : "/") + name + ".png";
        EXPECT_TRUE(test::WritePng(path, kWidth, kHeight, rgba)) << path;
    }

    // Stops of the title, then the main page with its entries.
    Stop TitleStop()
    {
        return {"title", [] { return OnPage(FRONTEND_PAGE_TITLE); },
                [this] {
                    ExpectShown(Local("LS_FE_TITLE_INFO"));
                    ExpectMusic();
                },
                {Press::Select},
                "title"};
    }

    Stop MainStop(std::vector<Press> presses, const std::string& picture = "")
    {
        return {"main", [] { return OnPage(FRONTEND_PAGE_MAIN); },
                [this] {
                    for (const char* key : {"LS_FE_MAIN_PLAY", "LS_FE_MAIN_MUSIC", "LS_FE_MAIN_OPTIONS",
                                            "LS_FE_MAIN_CREDITS", "LS_FE_MAIN_QUIT"})
                        ExpectShown(Local(key));
                    ExpectMusic();
                },
                std::move(presses), picture};
    }

    // Escape on the main page, which pauses the music, and again on the quit page.
    void QuitFromMain(std::vector<Stop>* stops)
    {
        stops->push_back(MainStop({Press::Quit}));
        stops->push_back({"quit page", [] { return OnPage(FRONTEND_PAGE_QUIT_GAME); },
                          [] { EXPECT_FALSE(MusicPlaying("Music\\00-09\\Track00")); }, {Press::Quit}});
    }

    test::TempDir dir_;
    test::ScopedWorkingDir cwd_{dir_.Path()};
    test::ScopedEnv lock_{"KILN_INSTANCE_LOCK", nullptr};
    test::SteppingClock clock_;
    std::vector<Stop> stops_;
    size_t next_ = 0;
    int stable_ = 0;
    int readings_ = 0;
    int runs_ = 0;
    std::deque<Press> presses_;
    Press heldPress_ = Press::Up;
    bool held_ = false;
    int pressAt_ = 0;
    int releaseAt_ = 0;
    std::vector<RwRGBA> frame_;
    std::vector<std::string> opened_;
    std::unique_ptr<test::VirtualPad> pad_;

    // The walks, by keys or by pad.
    void TitleMainTheHybridPageAndOut(bool byPad);
    void ANewSaveKeepsTheMusicVolumeOfTheSoundPage(bool byPad);
};

void PageWalkTest::TitleMainTheHybridPageAndOut(bool byPad)
{
    bool midFade = false;
    std::vector<Stop> stops;
    // The front end's start, under the loading screen.
    stops.push_back({"loading", [] {
                         const Process* current = Process_GetCurrent();
                         return Data() && current && current->update == FrontEnd_Update && current->init;
                     },
                     nullptr, {}, "loading"});
    stops.back().settle = 3;
    stops.push_back({"boot message", [] { return OnMessage(76); }, [this] { ExpectShown("Autosave"); }, {Press::Back},
                     "boot-message"});
    stops.push_back({"without saves?", [] { return OnMessage(108); }, nullptr, {Press::Left, Press::Select}});
    stops.push_back(TitleStop());
    stops.push_back({"main fading in",
                     [] {
                         const FrontEndData* d = Data();
                         return FrontEndRuns() && d->currentPage == FRONTEND_PAGE_MAIN &&
                                d->pages[FRONTEND_PAGE_MAIN].fade > 0.2f && d->pages[FRONTEND_PAGE_MAIN].fade < 1.0f;
                     },
                     [&] { midFade = true; }, {}, "main-fade"});
    stops.back().settle = 1;
    // Each entry in turn: Select, then back to the main page, where the
    // focus stays, and down to the next.
    stops.push_back(MainStop({Press::Select}, "main"));
    const int32_t entries[] = {FRONTEND_PAGE_PLAY_GAME, FRONTEND_PAGE_HYBRID1, FRONTEND_PAGE_OPTIONS};
    for (int32_t page : entries)
    {
        stops.push_back({"entry " + std::to_string(page), [page] { return OnPage(page); },
                         [this, page] {
                             ExpectMusic();
                             if (page != FRONTEND_PAGE_HYBRID1)
                                 return;
                             ExpectShown("Music Game");
                             ExpectShown("The Ember Pistons");
                             ExpectShown("Sunrise Grid");
                         },
                         {Press::Back}, page == FRONTEND_PAGE_HYBRID1 ? "hybrid" : ""});
        stops.push_back(MainStop({Press::Down, Press::Select}));
    }
    stops.pop_back();
    QuitFromMain(&stops);
    EXPECT_EQ(Walk(std::move(stops), byPad), 0);
    EXPECT_TRUE(midFade);
    EXPECT_EQ(Game_GetState(), GAME_STATE_END);
    EXPECT_EQ(App_GetQuit(), 1);
    EXPECT_TRUE(opened_.empty()); // Escape quits without opening an address
}

// A first start makes a save in slot 1 of card A; the sound page raises the
// music two sixteenths and keeps it with an autosave; a second start loads
// that save and the music keeps its volume.
void PageWalkTest::ANewSaveKeepsTheMusicVolumeOfTheSoundPage(bool byPad)
{
    const float start = 0.5f, raised = 0.625f;
    // A save keeps a volume to 1/255.
    auto volumeIs = [](float v) {
        return [v] {
            EXPECT_NEAR(Jukebox_GetVolume(), v, 1.0f / 255.0f);
            const JukeboxTrack* t = Jukebox_GetCurrentTrack();
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->stream->sound->volume, Jukebox_GetVolume());
        };
    };
    std::vector<Stop> first;
    first.push_back({"boot message", [] { return OnMessage(76); }, nullptr, {Press::Select}});
    first.push_back({"cards", [] { return OnMessage(81); }, nullptr, {Press::Select}});
    first.push_back({"slots", [] { return OnMessage(82); }, nullptr, {Press::Select}, "slot-grid"});
    first.push_back({"saved", [] { return OnMessage(106); }, nullptr, {Press::Select}});
    first.push_back(TitleStop());
    first.push_back(MainStop({Press::Down, Press::Down, Press::Select}));
    first.push_back({"options", [] { return OnPage(FRONTEND_PAGE_OPTIONS); },
                     [this] { ExpectShown(Local("LS_FE_OPTIONS_SOUND")); }, {Press::Select}});
    first.push_back({"sound page", [] { return OnPage(FRONTEND_PAGE_SOUND_OPTIONS); },
                     [&] {
                         ExpectShown("Music");
                         volumeIs(start)();
                         ExpectMusic();
                     },
                     {Press::Right, Press::Right, Press::Select}, "sound-page"});
    first.push_back({"autosaved", [] { return OnMessage(106); }, volumeIs(raised), {Press::Select}});
    first.push_back({"back on the options", [] { return OnPage(FRONTEND_PAGE_OPTIONS); },
                     [&] {
                         volumeIs(raised)();
                         ExpectMusic();
                     },
                     {Press::Back}});
    QuitFromMain(&first);
    EXPECT_EQ(Walk(std::move(first), byPad), 0);
    EXPECT_EQ(Game_GetState(), GAME_STATE_END);
    test::ResetGameGlobals();

    std::vector<Stop> second;
    second.push_back({"cards", [] { return OnMessage(81); }, nullptr, {Press::Select}});
    second.push_back({"slots", [] { return OnMessage(82); }, nullptr, {Press::Select}});
    second.push_back({"loaded", [] { return OnMessage(88); }, nullptr, {Press::Select}});
    Stop title = TitleStop();
    title.check = [&, check = title.check] {
        check();
        volumeIs(raised)();
    };
    second.push_back(title);
    QuitFromMain(&second);
    EXPECT_EQ(Walk(std::move(second), byPad), 0);
    EXPECT_EQ(Game_GetState(), GAME_STATE_END);
}
TEST_F(PageWalkTest, ByKeysTitleMainTheHybridPageAndOut)
{
    TitleMainTheHybridPageAndOut(false);
}

TEST_F(PageWalkTest, ByPadTitleMainTheHybridPageAndOut)
{
    TitleMainTheHybridPageAndOut(true);
}

TEST_F(PageWalkTest, ByKeysANewSaveKeepsTheMusicVolumeOfTheSoundPage)
{
    ANewSaveKeepsTheMusicVolumeOfTheSoundPage(false);
}

TEST_F(PageWalkTest, ByPadANewSaveKeepsTheMusicVolumeOfTheSoundPage)
{
    ANewSaveKeepsTheMusicVolumeOfTheSoundPage(true);
}
} // namespace
