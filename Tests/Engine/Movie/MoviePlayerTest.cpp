/*
 * Plays small generated movies through PlayCutscene and Movie_Play in a real window, then checks
 * the result, the time taken, the text on stderr and the state left behind. The fixture builds the
 * window that the player finds through App_GetWindow, so the application record must be set up
 * before the window is stored in it. PlayCutscene gives 0 for a movie that reached its end, 1 for
 * one ended by a key and a negative value for a failure. A skip outlives the movie it ended, so
 * the fixture clears it after each test.
 */
#include "Engine/Core/App.h"
#include "Engine/Movie/Movie.h"
#include "Engine/Movie/MoviePlayer.h"
#include "Platform/Audio/Audio.h"
#include "Platform/Media/MediaGraph.h"
#include "Platform/System/Clock.h"
#include "Support/TestSupport.h"
#include "Support/VirtualInput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
const char* const kCaption = "PlayCutscene Error: ";

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The game's window, as the movie player finds it after the start.
class MoviePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        App_InitGlobals();
        App_InitRecord();
        // A fatal failure in SetUp makes the test framework leave out the test body, so no movie
        // is played without a window.
        ASSERT_TRUE(App_RegisterClass(nullptr));
        App_GetRecord()->window = App_CreateWindow(nullptr);
        ASSERT_NE(App_GetWindow(), nullptr);
        Window_Show(App_GetWindow(), SW_SHOW);
    }
    // The window has to go before its class can be unregistered, and the pump comes after both so
    // that it also takes the message the window posts as it closes.
    void TearDown() override
    {
        App_DestroyWindow();
        App_UnregisterClass();
        test::PumpMessages(); // the quit message the window left
        MoviePlayer_ForgetKeyAbort();
    }

    // Plays the movie; returns its result and the milliseconds it took.
    int32_t Play(const std::string& path, uint32_t* taken = nullptr)
    {
        const uint32_t start = Clock_GetMs();
        const int32_t result = PlayCutscene(path.c_str(), nullptr);
        if (taken)
            *taken = Clock_GetMs() - start;
        return result;
    }

    test::TempDir dir;
};

TEST_F(MoviePlayerTest, PlaysToTheEndAndGivesTheWindowBack)
{
    const std::string movie = dir / "intro.mpg";
    ASSERT_TRUE(test::MakeMovie(movie, 0.6, true, true));
    testing::internal::CaptureStderr();
    uint32_t taken = 0;
    EXPECT_EQ(Play(movie, &taken), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The movie lasts 600 ms. The lower bound shows that it ran in real time, and the wide upper
    // one leaves room for starting and taking down the player.
    EXPECT_GE(taken, 500u);
    EXPECT_LT(taken, 3000u);

    int width = 0, height = 0;
    Window_GetClientSize(App_GetWindow(), &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(Window_GetStyle(App_GetWindow()), WS_POPUP | WS_CAPTION);
    // The player sets a message drain on the window while it plays; one left behind would still
    // point to a player that has gone.
    EXPECT_EQ(Window_GetMessageDrain(App_GetWindow()), nullptr);
    // Everything was taken down, so a second movie plays the same way.
    EXPECT_EQ(Play(movie), 0);
}

// A movie before the sound system starts opens the sound output for itself.
TEST_F(MoviePlayerTest, TheSoundOutputIsLeftAsItWasFound)
{
    const std::string movie = dir / "intro.mpg";
    ASSERT_TRUE(test::MakeMovie(movie, 0.3, true, true));
    EXPECT_EQ(Play(movie), 0);
    EXPECT_EQ(Audio_IsOpen(), 0);

    // With the caller pulling the mixer, the output is opened before the movie. The player must
    // find it open and leave it so, and the movie must end although this test never mixes a block.
    Audio_SetPulledByCaller(1);
    ASSERT_EQ(Audio_Open(-1), 1);
    EXPECT_EQ(Play(movie), 0);
    EXPECT_EQ(Audio_IsOpen(), 1);
    Audio_Close();
    Audio_SetPulledByCaller(0);
}

TEST_F(MoviePlayerTest, AFullScreenWindowStaysAsItIs)
{
    const std::string movie = dir / "intro.mpg";
    ASSERT_TRUE(test::MakeMovie(movie, 0.3, true, false));
    ASSERT_EQ(Window_SetFullscreen(App_GetWindow(), 1, 640, 480, 0), 1);
    EXPECT_EQ(Play(movie), 0);
    // Had the player switched modes itself, it would have switched back to a window.
    MediaGraph* graph = nullptr;
    // A new graph on the same window reports the mode the window is in once the movie is over.
    ASSERT_EQ(MediaGraph_Create(App_GetWindow(), &graph), 0);
    ASSERT_EQ(MediaGraph_RenderFile(graph, movie.c_str()), 0);
    int fullscreen = 0;
    EXPECT_EQ(MediaGraph_GetFullScreenMode(graph, &fullscreen), 0);
    EXPECT_EQ(fullscreen, 1);
    MediaGraph_Release(graph);
}

TEST_F(MoviePlayerTest, ReturnEscapeOrSpaceEndIt)
{
    const std::string movie = dir / "long.mpg";
    ASSERT_TRUE(test::MakeMovie(movie, 3.0, true, true));
    HWND window = App_GetWindow();

    // Another key changes nothing; this comes first, as a skip is remembered.
    test::PushKeyPress("A", false, window);
    uint32_t taken = 0;
    EXPECT_EQ(Play(movie, &taken), 0);
    EXPECT_GE(taken, 2800u);

    for (const char* key : {"Return", "Escape", "Space"})
    {
        // The key press is queued before the movie starts, so it is already waiting when the
        // player first looks at its messages.
        test::PushKeyPress(key, false, window);
        EXPECT_EQ(Play(movie, &taken), 1) << key;
        EXPECT_LT(taken, 2500u) << key; // well before the 3 s end, even on a loaded machine
    }
}

TEST_F(MoviePlayerTest, MoviesThatCannotPlayShowOneMessageAndReturn)
{
    const std::string noise = dir / "noise.mpg";
    std::ofstream(noise, std::ios::binary) << std::string(3000, '\x11');
    const std::string sound = dir / "sound.mpg";
    ASSERT_TRUE(test::MakeMovie(sound, 0.3, false, true));
    // Each text carries the HRESULT of its cause: file not found, no way to render the data, and
    // no such interface for a file that has sound but no picture.
    struct Case
    {
        std::string path;
        std::string text;
    } cases[] = {
        {dir / "missing.mpg", "Failed(0x80070002) in RenderFile(" + dir / "missing.mpg" + ")!\r\n"},
        {noise, "Failed(0x80040218) in RenderFile(" + noise + ")!\r\n"},
        {sound, "Failed(0x80004002) to set message drain for " + sound +
                    ".\r\n\r\nThis sample is designed to play videos, but the file selected has no video "
                    "component.\n"},
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStderr();
        EXPECT_LT(Play(c.path), 0) << c.path;
        const std::string err = testing::internal::GetCapturedStderr();
        // One caption means one message, so a failure at an early step must not be reported again
        // by a later one.
        EXPECT_EQ(Count(err, kCaption), 1u) << err;
        EXPECT_NE(err.find(kCaption + c.text), std::string::npos) << err;
    }
}

// The file does not exist, so its name ends up in the error message. The percent signs must come
// out unchanged, which fails if the name is ever used as a printf format.
TEST_F(MoviePlayerTest, AMovieNameIsNotAFormat)
{
    const std::string odd = dir / "%s%n%x.mpg";
    testing::internal::CaptureStderr();
    EXPECT_LT(Play(odd), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("in RenderFile(" + odd + ")!"), std::string::npos);
}
// Movies by name: "Streams\Video" of the working folder, then of its parent.
TEST_F(MoviePlayerTest, PlayFindsTheMovieByNameInEitherStreamsFolder)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    // The folder and file names differ in case from what is asked for, so "Intro" must match
    // intro.mpg and "outro" must match Outro.mpg, the latter in the parent folder.
    std::filesystem::create_directories(dir / "work/streams/video");
    std::filesystem::create_directories(dir / "Streams/Video");
    ASSERT_TRUE(test::MakeMovie(dir / "work/streams/video/intro.mpg", 0.6, true, false));
    ASSERT_TRUE(test::MakeMovie(dir / "Streams/Video/Outro.mpg", 0.6, true, false));
    std::filesystem::current_path(dir / "work");

    struct Case
    {
        const char* name;
        bool plays;
    } cases[] = {{"Intro", true}, {"outro", true}, {"missing", false}};
    for (const Case& c : cases)
    {
        testing::internal::CaptureStderr();
        const uint32_t start = Clock_GetMs();
        // Movie_Play reports success as 1, unlike PlayCutscene with its 0, and a name that is not
        // found gives 0 with nothing written to stderr.
        EXPECT_EQ(Movie_Play(c.name, 1, 0), c.plays ? 1 : 0) << c.name;
        const uint32_t taken = Clock_GetMs() - start;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
        if (c.plays)
        {
            EXPECT_GE(taken, 500u) << c.name; // played in real time
        }
        EXPECT_EQ(App_GetBackdrop(), nullptr) << c.name;
    }
    // The working folder belongs to the whole process, and it must be moved out of the temporary
    // folder before that is deleted.
    std::filesystem::current_path(previous);
}
} // namespace
