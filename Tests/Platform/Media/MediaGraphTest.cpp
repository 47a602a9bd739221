/*
 * Drives the MediaGraph calls end to end on short movies generated in a temporary directory. The
 * usual path is create, render one file, run, then alternate between asking for events and waiting
 * until the completion event arrives, and release. The first fixture supplies a real window and
 * measures playing time with the clock; the second builds on it, mixes the sound output by hand,
 * and so measures time in mixed samples. The last test has no window and freezes the clock, which
 * every graph shares, so it has to put the clock back.
 */
#include "Platform/Audio/Audio.h"
#include "Platform/Media/MediaGraph.h"
#include "Platform/System/Clock.h"
#include "Support/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Passes every message on to the default procedure, so the window adds no behaviour of its own to
// what the graph does with it.
intptr_t Plain(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return Window_DefaultProc(window, message, wParam, lParam);
}

class MediaGraphTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Window_RegisterClass("MovieWindow", Plain);
        // The style and the 320 by 240 client size are what the first test expects to find again
        // after the graph is released.
        window = Window_Create("MovieWindow", "movie", WS_POPUP | WS_CAPTION, 10, 20, 320, 240);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // The window goes before its class, the reverse of SetUp.
        Window_Destroy(window);
        Window_UnregisterClass("MovieWindow");
    }

    // Gives the SDL window behind the handle, so that flags can be read from SDL itself and not
    // through the Window calls.
    SDL_Window* Native() const { return static_cast<SDL_Window*>(Window_GetNativeHandle(window)); }

    // Runs the graph until it completes or the time is up; returns the milliseconds taken.
    static uint32_t PlayToEnd(MediaGraph* graph, uint32_t limitMs = 10000)
    {
        const uint32_t start = Clock_GetMs();
        int32_t code = 0;
        // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF0
        // to 0x10 it gives 32.
        while (Clock_GetMs() - start < limitMs)
        {
            // A result of 0 means an event was fetched. One with another code is dropped and the
            // loop goes on.
            if (MediaGraph_GetEvent(graph, &code, nullptr, nullptr) == 0 && code == MEDIA_EVENT_COMPLETE)
                break;
            MediaGraph_Wait(graph, 100);
        }
        // After a timeout code is still 0 or the last other event, so this fails. It is an EXPECT
        // because ASSERT can only be used in functions that return void.
        EXPECT_EQ(code, MEDIA_EVENT_COMPLETE);
        return Clock_GetMs() - start;
    }

    test::TempDir dir;
    HWND window = nullptr;
};

TEST_F(MediaGraphTest, PlaysPictureAndSoundInRealTimeAndGivesTheWindowBack)
{
    const std::string movie = dir / "movie.mpg";
    ASSERT_TRUE(test::MakeMovie(movie, 0.8, true, true));
    // Read before the graph exists, as the reference for the comparison after its release.
    const uint32_t flagsBefore = SDL_GetWindowFlags(Native());

    MediaGraph* graph = nullptr;
    ASSERT_EQ(MediaGraph_Create(window, &graph), 0);
    ASSERT_EQ(MediaGraph_RenderFile(graph, movie.c_str()), 0);
    // These window calls succeed because the movie has a picture; with sound alone they give
    // MEDIA_E_NOINTERFACE.
    EXPECT_EQ(MediaGraph_SetMessageDrain(graph, nullptr), 0);
    EXPECT_EQ(MediaGraph_SetWindowStyle(graph, WS_POPUP), 0);
    EXPECT_EQ(MediaGraph_SetTopMost(graph, 1), 0);
    EXPECT_EQ(MediaGraph_SetLeft(graph, 0), 0);
    // A width of zero is refused, and the refusal does not keep the next valid width from being
    // accepted.
    EXPECT_EQ(MediaGraph_SetWidth(graph, 0), MEDIA_E_FAIL);
    EXPECT_EQ(MediaGraph_SetWidth(graph, 400), 0);
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int fullscreen = -1;
    EXPECT_EQ(MediaGraph_GetFullScreenMode(graph, &fullscreen), 0);
    EXPECT_EQ(fullscreen, 0);
    EXPECT_EQ(MediaGraph_SetFullScreenMode(graph, 1), 0);
    EXPECT_EQ(MediaGraph_GetFullScreenMode(graph, &fullscreen), 0);
    EXPECT_EQ(fullscreen, 1);
    // Pausing is allowed before the first Run, and Run then starts from the paused state.
    EXPECT_EQ(MediaGraph_Pause(graph), 0);
    EXPECT_EQ(MediaGraph_Run(graph), 0);

    const uint32_t taken = PlayToEnd(graph);
    // Never faster than the movie; a loaded machine may be slower and drop
    // late pictures, so only the lower bound of time is checked.
    EXPECT_GE(taken, 700u);
    int32_t frames = 0;
    EXPECT_EQ(MediaGraph_GetFramesDrawn(graph, &frames), 0);
    EXPECT_GE(frames, 1);
    // 0.8 s at 25 pictures a second is 20 pictures; the bound leaves room for one more.
    EXPECT_LE(frames, 21);
    // PlayToEnd has already taken the completion, and it must not be reported twice.
    EXPECT_EQ(MediaGraph_GetEvent(graph, nullptr, nullptr, nullptr), MEDIA_E_NOEVENT);

    // The window is given back by the release, so the checks below must come after it.
    MediaGraph_Release(graph);
    // Only the flags that the graph's settings touch are compared; others, such as input focus,
    // can change for reasons outside the test.
    EXPECT_EQ(SDL_GetWindowFlags(Native()) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS |
                                               SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SHOWN),
              flagsBefore & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                             SDL_WINDOW_SHOWN));
    int width = 0, height = 0;
    Window_GetClientSize(window, &width, &height);
    // The width of 400 and the bare WS_POPUP style set above must both be gone.
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_EQ(Window_GetStyle(window), WS_POPUP | WS_CAPTION);
}

TEST_F(MediaGraphTest, StopEndsPlayingWithoutACompletion)
{
    const std::string movie = dir / "movie.mpg";
    // Two seconds of pictures without sound, so that the stop after a short wait falls well before
    // the end.
    ASSERT_TRUE(test::MakeMovie(movie, 2.0, true, false));
    MediaGraph* graph = nullptr;
    ASSERT_EQ(MediaGraph_Create(window, &graph), 0);
    ASSERT_EQ(MediaGraph_RenderFile(graph, movie.c_str()), 0);
    ASSERT_EQ(MediaGraph_Run(graph), 0);
    MediaGraph_Wait(graph, 200);
    EXPECT_EQ(MediaGraph_Stop(graph), 0);
    int32_t frames = 0;
    // Counted once after the stop and again after another wait: equal counts show that no picture
    // is drawn once Stop has returned.
    MediaGraph_GetFramesDrawn(graph, &frames);
    MediaGraph_Wait(graph, 200);
    int32_t later = 0;
    MediaGraph_GetFramesDrawn(graph, &later);
    EXPECT_GE(frames, 1);
    EXPECT_EQ(later, frames);
    EXPECT_EQ(MediaGraph_GetEvent(graph, nullptr, nullptr, nullptr), MEDIA_E_NOEVENT);
    MediaGraph_Release(graph);
}

TEST_F(MediaGraphTest, FilesItCannotPlay)
{
    // A playable file, so the playlists below name something that exists and their refusal cannot
    // come from a missing target.
    const std::string good = dir / "good.mpg";
    ASSERT_TRUE(test::MakeMovie(good, 0.5, true, true));
    std::ifstream in(good, std::ios::binary);
    // The extra parentheses round the first argument keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto write = [&](const std::string& name, const std::string& content) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is used.
        std::ofstream(dir / name, std::ios::binary) << content;
        return dir / name;
    };
    struct Case
    {
        std::string path;
        int32_t result;
    } cases[] = {
        {dir / "missing.mpg", MEDIA_E_FILENOTFOUND},
        {write("empty.mpg", ""), MEDIA_E_CANNOTRENDER},
        {write("noise.mpg", std::string(4096, '\x5a')), MEDIA_E_CANNOTRENDER},
        {write("header.mpg", bytes.substr(0, 14)), MEDIA_E_CANNOTRENDER},
        // A playlist may not send the reader to the network or to other files.
        {write("list.mpg", "#EXTM3U\n#EXTINF:1,\nhttp://127.0.0.1:9/x.mpg\n#EXTINF:1,\n" + good + "\n"),
         MEDIA_E_CANNOTRENDER},
        {write("concat.mpg", "ffconcat version 1.0\nfile '" + good + "'\n"), MEDIA_E_CANNOTRENDER},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own graph, so no state is carried over from the file before.
        MediaGraph* graph = nullptr;
        ASSERT_EQ(MediaGraph_Create(window, &graph), 0);
        EXPECT_EQ(MediaGraph_RenderFile(graph, c.path.c_str()), c.result) << c.path;
        // A graph whose file was refused has nothing to play, so Run must report the wrong state.
        EXPECT_EQ(MediaGraph_Run(graph), MEDIA_E_WRONGSTATE) << c.path;
        MediaGraph_Release(graph);
    }
}

TEST_F(MediaGraphTest, CutFilesPlayWhatTheyHold)
{
    const std::string good = dir / "good.mpg";
    ASSERT_TRUE(test::MakeMovie(good, 0.6, true, true));
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string damaged = bytes.substr(0, bytes.size() / 2);
    // The first 2048 bytes stay whole so the file can still be recognised. After that every 97th
    // byte is changed; XOR with a nonzero value alters each one it touches, 0x00 becoming 0x55 for
    // example.
    for (size_t i = 2048; i < damaged.size(); i += 97)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x55);
    const std::string path = dir / "cut.mpg";
    std::ofstream(path, std::ios::binary) << damaged;

    MediaGraph* graph = nullptr;
    ASSERT_EQ(MediaGraph_Create(window, &graph), 0);
    ASSERT_EQ(MediaGraph_RenderFile(graph, path.c_str()), 0);
    ASSERT_EQ(MediaGraph_Run(graph), 0);
    // PlayToEnd also checks for the completion, so damaged data must neither stall the graph nor
    // end it without the event.
    EXPECT_LT(PlayToEnd(graph), 3000u);
    MediaGraph_Release(graph);
}

TEST_F(MediaGraphTest, SoundAloneHasNoVideoWindow)
{
    const std::string movie = dir / "sound.mpg";
    ASSERT_TRUE(test::MakeMovie(movie, 0.3, false, true));
    MediaGraph* graph = nullptr;
    ASSERT_EQ(MediaGraph_Create(window, &graph), 0);
    ASSERT_EQ(MediaGraph_RenderFile(graph, movie.c_str()), 0);
    // There is no picture, hence no video window to configure, even though the graph was created
    // with a window.
    EXPECT_EQ(MediaGraph_SetMessageDrain(graph, window), MEDIA_E_NOINTERFACE);
    int fullscreen = 0;
    EXPECT_EQ(MediaGraph_GetFullScreenMode(graph, &fullscreen), MEDIA_E_NOINTERFACE);
    ASSERT_EQ(MediaGraph_Run(graph), 0);
    PlayToEnd(graph);
    MediaGraph_Release(graph);
}

// The test pulls the sound output itself, so the movie's sound is all it holds.
class MediaGraphSoundTest : public MediaGraphTest
{
protected:
    void SetUp() override
    {
        MediaGraphTest::SetUp();
        // Chosen before the output is opened, and reset in TearDown only after it is closed.
        Audio_SetPulledByCaller(1);
        ASSERT_EQ(Audio_Open(-1), 1);
    }
    void TearDown() override
    {
        Audio_Close();
        Audio_SetPulledByCaller(0);
        MediaGraphTest::TearDown();
    }

    struct Played
    {
        std::vector<int16_t> left;        // the mixed output's left channel
        std::vector<double> pictureTimes; // output seconds at which each picture was drawn
        // Stays false when the limit is reached before the completion event.
        bool completed = false;
    };

    // Plays the movie, mixing 10 ms of output after each pass of the graph.
    static Played PlayPulled(MediaGraph* graph, double limitSeconds)
    {
        // 10 ms of output, 441 frames at 44100 Hz. The block holds two interleaved samples for
        // each frame.
        constexpr uint32_t kBlock = kAudioOutputRate / 100;
        Played played;
        int16_t block[kBlock * 2];
        int32_t drawn = 0;
        // The samples mixed so far serve as the clock, so the limit is in seconds of output and
        // does not depend on the machine's speed.
        while (played.left.size() < limitSeconds * kAudioOutputRate)
        {
            MediaGraph_Wait(graph, 0);
            int32_t frames = 0;
            MediaGraph_GetFramesDrawn(graph, &frames);
            // Adds one entry for each newly drawn picture. Pictures drawn in the same pass share a
            // time, that of the output mixed before this pass.
            for (; drawn < frames; ++drawn)
                played.pictureTimes.push_back(static_cast<double>(played.left.size()) / kAudioOutputRate);
            int32_t code = 0;
            if (MediaGraph_GetEvent(graph, &code, nullptr, nullptr) == 0 && code == MEDIA_EVENT_COMPLETE)
            {
                played.completed = true;
                break;
            }
            Audio_Mix(block, kBlock);
            for (uint32_t i = 0; i < kBlock; ++i)
                played.left.push_back(block[2 * i]);
        }
        return played;
    }
};

// The usual muxing stores the sound behind the pictures it goes with.
TEST_F(MediaGraphSoundTest, SoundPlaysThroughTheMixerWithoutGapsAndInStepWithThePictures)
{
    const std::string movie = dir / "movie.mpg";
    constexpr double kSeconds = 2.0;
    ASSERT_TRUE(test::MakeMovie(movie, kSeconds, true, true));
    MediaGraph* graph = nullptr;
    ASSERT_EQ(MediaGraph_Create(window, &graph), 0);
    ASSERT_EQ(MediaGraph_RenderFile(graph, movie.c_str()), 0);
    ASSERT_EQ(MediaGraph_Run(graph), 0);
    // The limit is three times the movie's length, so a graph that never completes still ends the
    // loop.
    const Played played = PlayPulled(graph, 3 * kSeconds);
    MediaGraph_Release(graph);
    EXPECT_TRUE(played.completed);

    // The tone is loud in every 10 ms from its start to its end.
    constexpr int16_t kLoud = 2000;
    // The sample is promoted to int before abs, so -32768 gives 32768 and does not overflow.
    const auto loud = [](int16_t v) { return std::abs(v) > kLoud; };
    const auto first = std::find_if(played.left.begin(), played.left.end(), loud);
    const auto last = std::find_if(played.left.rbegin(), played.left.rend(), loud);
    ASSERT_NE(first, played.left.end());
    const size_t begin = static_cast<size_t>(first - played.left.begin());
    // The reverse offset counts the samples after the last loud one, so end lies one past it: with
    // 1000 samples and the last loud one at 989, the offset is 10 and end is 990.
    const size_t end = played.left.size() - static_cast<size_t>(last - played.left.rbegin());
    EXPECT_LT(begin, kAudioOutputRate / 20u);
    EXPECT_NEAR(static_cast<double>(end - begin) / kAudioOutputRate, kSeconds, 0.05);
    constexpr size_t kWindow = kAudioOutputRate / 100;
    size_t quiet = 0;
    // A window of 10 ms spans more than four cycles of 440 Hz, so one without a loud sample is a
    // gap and not a zero crossing. A last partial window is left out.
    for (size_t at = begin; at + kWindow <= end; at += kWindow)
        if (std::none_of(played.left.begin() + at, played.left.begin() + at + kWindow, loud))
            ++quiet;
    EXPECT_EQ(quiet, 0u);
    // Nor does it jump where one decoded part joins the next: a 440 Hz tone
    // moves by at most 2 pi 440 / 44100 of its peak from one sample to the next.
    int peak = 0, jump = 0;
    for (size_t at = begin; at + 1 < end; ++at)
    {
        peak = std::max(peak, std::abs(static_cast<int>(played.left[at])));
        jump = std::max(jump, std::abs(played.left[at + 1] - played.left[at]));
    }
    // The steepest step of the tone is about 0.063 of its peak, near 1/16; 1/12 leaves some room.
    // With a peak of 8000 a clean step is about 500 and the limit 666.
    EXPECT_LT(jump, peak / 12) << "peak " << peak;
    // The movie ends with its sound.
    EXPECT_NEAR(static_cast<double>(played.left.size()) / kAudioOutputRate, static_cast<double>(end) / kAudioOutputRate,
                0.05);

    // Every picture is drawn when the sound reaches its time.
    ASSERT_GE(played.pictureTimes.size(), 45u);
    // Picture 25 is due at 1.0 s of output. The tolerance is one and a half picture intervals of
    // 0.04 s, and the times themselves come in steps of 10 ms.
    for (size_t i = 0; i < played.pictureTimes.size(); ++i)
        EXPECT_NEAR(played.pictureTimes[i], static_cast<double>(i) / 25.0, 0.06) << "picture " << i;
}

// Uses PlayToEnd in place of PlayPulled, so Audio_Mix is never called. The completion must still
// come within 5000 ms for a movie of 0.6 s.
TEST_F(MediaGraphSoundTest, AMixerThatStopsPullingDoesNotHoldTheMovieForever)
{
    const std::string movie = dir / "movie.mpg";
    ASSERT_TRUE(test::MakeMovie(movie, 0.6, true, true));
    MediaGraph* graph = nullptr;
    ASSERT_EQ(MediaGraph_Create(window, &graph), 0);
    ASSERT_EQ(MediaGraph_RenderFile(graph, movie.c_str()), 0);
    ASSERT_EQ(MediaGraph_Run(graph), 0);
    // Nothing mixes: the sound never moves on, yet the pictures are drawn.
    PlayToEnd(graph, 5000);
    int32_t frames = 0;
    MediaGraph_GetFramesDrawn(graph, &frames);
    EXPECT_GE(frames, 1);
    MediaGraph_Release(graph);
}

// Returns the same time on each call, so no time ever seems to pass.
uint32_t FrozenClock()
{
    return 1000;
}

TEST(MediaGraph, WithoutAWindowItDecodesAsFastAsItCan)
{
    test::TempDir dir;
    const std::string movie = dir / "movie.mpg";
    ASSERT_TRUE(test::MakeMovie(movie, 2.0, true, true));
    MediaGraph* graph = nullptr;
    ASSERT_EQ(MediaGraph_Create(nullptr, &graph), 0);
    ASSERT_EQ(MediaGraph_RenderFile(graph, movie.c_str()), 0);
    // A graph takes one file; a second render is refused and leaves the first ready to run.
    EXPECT_EQ(MediaGraph_RenderFile(graph, movie.c_str()), MEDIA_E_WRONGSTATE);
    // With the clock standing still, only a graph that waits for no picture gets to the end.
    Clock_SetSource(FrozenClock);
    ASSERT_EQ(MediaGraph_Run(graph), 0);
    int32_t code = 0;
    // Bounded by a count of waits, because a time limit as in PlayToEnd would never run out on a
    // frozen clock.
    for (int wait = 0; wait < 50 && MediaGraph_GetEvent(graph, &code, nullptr, nullptr) != 0; ++wait)
        MediaGraph_Wait(graph, 100);
    // The source is not tied to this graph, so the normal clock must be back before other tests
    // measure time.
    Clock_SetSource(nullptr);
    EXPECT_EQ(code, MEDIA_EVENT_COMPLETE);
    // Starts at -1 so that 0 proves the count was written: without a window no picture counts as
    // drawn.
    int32_t frames = -1;
    MediaGraph_GetFramesDrawn(graph, &frames);
    EXPECT_EQ(frames, 0);
    MediaGraph_Release(graph);
}
} // namespace
