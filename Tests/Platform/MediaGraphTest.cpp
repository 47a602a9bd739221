/*
 * Checks MediaGraph playback against the wall clock, using small movies generated for each test.
 * The fixture creates a window and PlayToEnd fetches events and waits in turn until the movie
 * completes, so a test only has to create, render and run a graph first and release it afterwards.
 * Other tests cover a stop halfway, files that must be refused, damaged files and sound without
 * pictures. The last one does without the fixture and replaces the clock for its run, then
 * restores it.
 */
#include "Platform/Clock.h"
#include "Platform/MediaGraph.h"
#include "Support/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Leaves all messages to the default handling, so what happens to the window comes from the graph
// or from the test.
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
        // The first test compares the window with this style and client size once the graph has
        // let go of it.
        window = Window_Create("MovieWindow", "movie", WS_POPUP | WS_CAPTION, 10, 20, 320, 240);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // Destroyed first, since the window still belongs to the class that is unregistered next.
        Window_Destroy(window);
        Window_UnregisterClass("MovieWindow");
    }

    SDL_Window* Native() const { return static_cast<SDL_Window*>(Window_GetNativeHandle(window)); }

    // Runs the graph until it completes or the time is up; returns the milliseconds taken.
    static uint32_t PlayToEnd(MediaGraph* graph, uint32_t limitMs = 10000)
    {
        const uint32_t start = Clock_GetMs();
        int32_t code = 0;
        // Subtracting unsigned values keeps the elapsed time right even if the counter wraps
        // during the movie.
        while (Clock_GetMs() - start < limitMs)
        {
            // Events other than the completion are fetched and ignored.
            if (MediaGraph_GetEvent(graph, &code, nullptr, nullptr) == 0 && code == MEDIA_EVENT_COMPLETE)
                break;
            MediaGraph_Wait(graph, 100);
        }
        // Running into the limit leaves code without the completion value, so a timeout shows up
        // as a failure here and callers need no check of their own.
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
    // Taken before the graph can touch the window.
    const uint32_t flagsBefore = SDL_GetWindowFlags(Native());

    MediaGraph* graph = nullptr;
    ASSERT_EQ(MediaGraph_Create(window, &graph), 0);
    ASSERT_EQ(MediaGraph_RenderFile(graph, movie.c_str()), 0);
    EXPECT_EQ(MediaGraph_SetMessageDrain(graph, nullptr), 0);
    EXPECT_EQ(MediaGraph_SetWindowStyle(graph, WS_POPUP), 0);
    EXPECT_EQ(MediaGraph_SetTopMost(graph, 1), 0);
    EXPECT_EQ(MediaGraph_SetLeft(graph, 0), 0);
    // Zero is not a valid width; the call fails and the following one with 400 still works.
    EXPECT_EQ(MediaGraph_SetWidth(graph, 0), MEDIA_E_FAIL);
    EXPECT_EQ(MediaGraph_SetWidth(graph, 400), 0);
    // The -1 makes sure that the 0 read next comes from the graph.
    int fullscreen = -1;
    EXPECT_EQ(MediaGraph_GetFullScreenMode(graph, &fullscreen), 0);
    EXPECT_EQ(fullscreen, 0);
    EXPECT_EQ(MediaGraph_SetFullScreenMode(graph, 1), 0);
    EXPECT_EQ(MediaGraph_GetFullScreenMode(graph, &fullscreen), 0);
    EXPECT_EQ(fullscreen, 1);
    EXPECT_EQ(MediaGraph_Pause(graph), 0);
    EXPECT_EQ(MediaGraph_Run(graph), 0);

    const uint32_t taken = PlayToEnd(graph);
    // The movie lasts 0.8 s, so finishing in under 700 ms would mean it ran faster than real time.
    EXPECT_GE(taken, 700u);
    // The upper bound catches a graph that plays on but falls far behind, which the 10 s limit of
    // PlayToEnd would let through.
    EXPECT_LT(taken, 3000u);
    int32_t frames = 0;
    EXPECT_EQ(MediaGraph_GetFramesDrawn(graph, &frames), 0);
    // At 25 pictures a second 0.8 s holds 20, so up to five may be dropped as late and the test
    // still passes.
    EXPECT_GE(frames, 15);
    EXPECT_LE(frames, 21);
    // The single completion was fetched in PlayToEnd, so the queue is now empty.
    EXPECT_EQ(MediaGraph_GetEvent(graph, nullptr, nullptr, nullptr), MEDIA_E_NOEVENT);

    // Release restores the window; comparing any earlier would see the full screen state set
    // above.
    MediaGraph_Release(graph);
    // The mask keeps flags such as focus, which the desktop can change at any time, out of the
    // comparison.
    EXPECT_EQ(SDL_GetWindowFlags(Native()) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS |
                                               SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SHOWN),
              flagsBefore & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                             SDL_WINDOW_SHOWN));
    int width = 0, height = 0;
    Window_GetClientSize(window, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    // Proves that WS_POPUP alone, set through the graph, did not outlast it.
    EXPECT_EQ(Window_GetStyle(window), WS_POPUP | WS_CAPTION);
}

TEST_F(MediaGraphTest, StopEndsPlayingWithoutACompletion)
{
    const std::string movie = dir / "movie.mpg";
    ASSERT_TRUE(test::MakeMovie(movie, 2.0, true, false));
    MediaGraph* graph = nullptr;
    ASSERT_EQ(MediaGraph_Create(window, &graph), 0);
    ASSERT_EQ(MediaGraph_RenderFile(graph, movie.c_str()), 0);
    ASSERT_EQ(MediaGraph_Run(graph), 0);
    // Long enough for at least one picture, yet only a tenth of the 2 s movie, so the end cannot
    // have been reached.
    MediaGraph_Wait(graph, 200);
    EXPECT_EQ(MediaGraph_Stop(graph), 0);
    int32_t frames = 0;
    MediaGraph_GetFramesDrawn(graph, &frames);
    MediaGraph_Wait(graph, 200);
    int32_t later = 0;
    MediaGraph_GetFramesDrawn(graph, &later);
    EXPECT_GE(frames, 1);
    // The count must not move during the second wait, which shows that Stop holds at once and not
    // at some later picture.
    EXPECT_EQ(later, frames);
    EXPECT_EQ(MediaGraph_GetEvent(graph, nullptr, nullptr, nullptr), MEDIA_E_NOEVENT);
    MediaGraph_Release(graph);
}

TEST_F(MediaGraphTest, FilesItCannotPlay)
{
    // Serves as the source of the cut header and as the target that both playlists point to.
    const std::string good = dir / "good.mpg";
    ASSERT_TRUE(test::MakeMovie(good, 0.5, true, true));
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto write = [&](const std::string& name, const std::string& content) {
        // The stream is a temporary, closed and flushed when the statement ends, before the graph
        // opens the file.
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
        // A new graph for each file keeps one refusal from affecting the next case.
        MediaGraph* graph = nullptr;
        ASSERT_EQ(MediaGraph_Create(window, &graph), 0);
        EXPECT_EQ(MediaGraph_RenderFile(graph, c.path.c_str()), c.result) << c.path;
        // Without a rendered file there is nothing to run.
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
    // Leaves the start intact for recognition and then flips bits in every 97th byte, so errors
    // are spread over the whole rest of the file.
    for (size_t i = 2048; i < damaged.size(); i += 97)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x55);
    const std::string path = dir / "cut.mpg";
    std::ofstream(path, std::ios::binary) << damaged;

    MediaGraph* graph = nullptr;
    ASSERT_EQ(MediaGraph_Create(window, &graph), 0);
    ASSERT_EQ(MediaGraph_RenderFile(graph, path.c_str()), 0);
    ASSERT_EQ(MediaGraph_Run(graph), 0);
    // Half of a 0.6 s movie must finish soon: errors may cost pictures or sound but must not make
    // the graph hang.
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
    // The window passed at creation does not matter here; the call depends on the file having a
    // picture.
    EXPECT_EQ(MediaGraph_SetMessageDrain(graph, window), MEDIA_E_NOINTERFACE);
    int fullscreen = 0;
    EXPECT_EQ(MediaGraph_GetFullScreenMode(graph, &fullscreen), MEDIA_E_NOINTERFACE);
    ASSERT_EQ(MediaGraph_Run(graph), 0);
    PlayToEnd(graph);
    MediaGraph_Release(graph);
}

// A clock that stands still, for the test below.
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
    // The first render succeeded, so the graph is no longer in a state to accept a file.
    EXPECT_EQ(MediaGraph_RenderFile(graph, movie.c_str()), MEDIA_E_WRONGSTATE);
    // With the clock standing still, only a graph that waits for no picture gets to the end.
    Clock_SetSource(FrozenClock);
    ASSERT_EQ(MediaGraph_Run(graph), 0);
    int32_t code = 0;
    // Counts up to 50 waits of 100 instead of measuring time, since elapsed time stays zero on the
    // frozen clock.
    for (int wait = 0; wait < 50 && MediaGraph_GetEvent(graph, &code, nullptr, nullptr) != 0; ++wait)
        MediaGraph_Wait(graph, 100);
    // Restored before the test ends, because the source applies to all users of the clock.
    Clock_SetSource(nullptr);
    EXPECT_EQ(code, MEDIA_EVENT_COMPLETE);
    int32_t frames = -1;
    MediaGraph_GetFramesDrawn(graph, &frames);
    // Pictures are decoded but none is drawn without a window; the -1 above shows that the 0 was
    // really reported.
    EXPECT_EQ(frames, 0);
    MediaGraph_Release(graph);
}
} // namespace
