/*
 * Checks the window layer by pushing SDL events into SDL's queue and reading back the Win32-style
 * messages they turn into. The fixture creates a window whose class procedure, Record, logs each
 * message in g_received and passes it on to the default procedure. Tests look from two sides:
 * Drain returns what it took from the queue, while g_received shows what reached the procedure,
 * including messages that were never queued. The log is global, so setup clears it for each test.
 */
#include "Platform/Window/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
std::vector<MSG> g_received;

// Passing the message on matters: the default procedure is what turns WM_CLOSE into the window's
// destruction in the close test.
intptr_t Record(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    g_received.push_back(MSG{window, message, wParam, lParam});
    return Window_DefaultProc(window, message, wParam, lParam);
}

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_received.clear();
        Window_RegisterClass("TestClass", Record);
        window = Window_Create("TestClass", "test", WS_POPUP | WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT, 320, 200);
        ASSERT_NE(window, nullptr);
        Drain();
        // Creating the window may itself produce messages; they are drained and forgotten here so
        // that tests can count from zero.
        g_received.clear();
    }
    void TearDown() override
    {
        Window_Destroy(window);
        Window_UnregisterClass("TestClass");
    }

    // Dispatches what is waiting; returns the messages taken, in order.
    std::vector<MSG> Drain()
    {
        std::vector<MSG> taken;
        MSG m{};
        while (Message_Peek(&m))
        {
            taken.push_back(m);
            Message_Dispatch(&m);
        }
        return taken;
    }

    void PushWindowEvent(uint8_t event)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(Window_GetNativeHandle(window)));
        e.window.event = event;
        SDL_PushEvent(&e);
    }

    HWND window = nullptr;
};

TEST_F(WindowTest, ClientSizeAndClassLookup)
{
    int width = 0, height = 0;
    Window_GetClientSize(window, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_EQ(Window_Create("NoSuchClass", "x", WS_POPUP, 0, 0, 10, 10), nullptr);
    // A class name that is already registered is refused with 0.
    EXPECT_EQ(Window_RegisterClass("TestClass", Record), 0);
}

TEST_F(WindowTest, FocusBecomesActivationMessages)
{
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    const std::vector<MSG> taken = Drain();
    // Each focus change gives two messages, one for the window and one for the application, so two
    // events make four.
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[0].message, WM_ACTIVATE);
    EXPECT_EQ(taken[0].wParam, WA_INACTIVE);
    EXPECT_EQ(taken[1].message, WM_ACTIVATEAPP);
    EXPECT_EQ(taken[1].wParam, 0u);
    EXPECT_EQ(taken[2].message, WM_ACTIVATE);
    EXPECT_EQ(taken[2].wParam, WA_ACTIVE);
    EXPECT_EQ(taken[3].message, WM_ACTIVATEAPP);
    EXPECT_EQ(taken[3].wParam, 1u);
    EXPECT_EQ(taken[0].hwnd, window);
}

TEST_F(WindowTest, MouseButtonsAndKeys)
{
    const uint32_t id = SDL_GetWindowID(static_cast<SDL_Window*>(Window_GetNativeHandle(window)));
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 12;
    e.button.y = 34;
    SDL_PushEvent(&e);
    // The same event is reused, so window and position stay as they were; only the type and the
    // button change.
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&e);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = id;
    key.key.keysym.scancode = SDL_SCANCODE_F4;
    // Left Alt held down is what makes the key a WM_SYSKEYDOWN instead of a WM_KEYDOWN.
    key.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&key);

    const std::vector<MSG> taken = Drain();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].message, WM_LBUTTONDOWN);
    // The position is packed with y in the upper 16 bits and x in the lower: 34 * 65536 + 12 =
    // 2228236.
    EXPECT_EQ(taken[0].lParam, (34 << 16) | 12);
    EXPECT_EQ(taken[1].message, WM_RBUTTONUP);
    EXPECT_EQ(taken[2].message, WM_SYSKEYDOWN);
}

TEST_F(WindowTest, CloseDestroysTheWindowThroughTheDefaultProcedure)
{
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Drain();
    // One event, two messages: the default handling of WM_CLOSE destroys the window, which brings
    // WM_DESTROY to the procedure.
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[0].message, WM_CLOSE);
    EXPECT_EQ(g_received[1].message, WM_DESTROY);
    EXPECT_EQ(Window_IsWindow(window), 0);
    EXPECT_EQ(Window_Destroy(window), 0); // a stale handle is refused
}

TEST_F(WindowTest, WaitReturnsWhenAnotherThreadPosts)
{
    MSG m{};
    // The queue has to be empty, or the wait below would find a message already there and prove
    // nothing.
    EXPECT_EQ(Message_Peek(&m), 0);
    std::thread poster([this] {
        // The delay gives the main thread time to be waiting before the message is posted.
        SDL_Delay(50);
        Message_Post(window, WM_HOTKEY, 7, 0);
    });
    Message_Wait();
    ASSERT_EQ(Message_Peek(&m), 1);
    EXPECT_EQ(m.message, WM_HOTKEY);
    EXPECT_EQ(m.wParam, 7u);
    poster.join();

    Message_PostQuit(3);
    ASSERT_EQ(Message_Peek(&m), 1);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
}
TEST_F(WindowTest, DrainTakesKeysAndMouseButOnlyThose)
{
    HWND drain = Window_Create("TestClass", "drain", 0, 0, 0, 1, 1);
    ASSERT_NE(drain, nullptr);
    Window_SetMessageDrain(window, drain);
    EXPECT_EQ(Window_GetMessageDrain(window), drain);
    const uint32_t id = SDL_GetWindowID(static_cast<SDL_Window*>(Window_GetNativeHandle(window)));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = id;
    key.key.keysym.scancode = SDL_SCANCODE_SPACE;
    SDL_PushEvent(&key);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.windowID = id;
    button.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&button);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);

    // The drain's messages come out alone; the window's own stay queued.
    MSG m{};
    ASSERT_EQ(Message_PeekWindow(&m, drain), 1);
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wParam, KEY_SPACE);
    ASSERT_EQ(Message_PeekWindow(&m, drain), 1);
    EXPECT_EQ(m.message, WM_LBUTTONDOWN);
    // Nothing more for the drain: the focus change stays with the window it happened to.
    EXPECT_EQ(Message_PeekWindow(&m, drain), 0);
    const std::vector<MSG> rest = Drain();
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].message, WM_ACTIVATE);
    EXPECT_EQ(rest[0].hwnd, window);

    // A destroyed drain stops draining.
    Window_Destroy(drain);
    EXPECT_EQ(Window_GetMessageDrain(window), nullptr);
    SDL_PushEvent(&key);
    const std::vector<MSG> own = Drain();
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].hwnd, window);
}

TEST_F(WindowTest, UpdateErasesOnlyAfterShowing)
{
    auto erases = [] {
        size_t count = 0;
        for (const MSG& m : g_received)
            count += m.message == WM_ERASEBKGND;
        return count;
    };
    Window_Update(window);
    EXPECT_EQ(erases(), 0u); // never shown
    Window_Show(window, SW_SHOW);
    Window_Update(window);
    Window_Update(window);
    // The first update after showing uses up the pending erase, so the second one sends none.
    EXPECT_EQ(erases(), 1u);
    EXPECT_EQ(g_received.back().wParam, reinterpret_cast<uintptr_t>(window));
    Window_FillBlack(window);

    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    Drain();
    Window_Update(window);
    // Being exposed makes the window need erasing once more, so the count goes from 1 to 2.
    EXPECT_EQ(erases(), 2u);
}

TEST_F(WindowTest, WaitTimeoutSeesOnlyNewMessages)
{
    Message_PostQuit(0); // already waiting: not new
    const uint32_t before = SDL_GetTicks();
    EXPECT_EQ(Message_WaitTimeout(60), 0);
    // The limit is 10 ms below the 60 asked for, to leave room for timer granularity.
    EXPECT_GE(SDL_GetTicks() - before, 50u);
    // Posted after the wait above ended, so it is new to the next wait even though the quit is
    // still queued.
    Message_Post(window, WM_HOTKEY, 1, 0);
    EXPECT_EQ(Message_WaitTimeout(1000), 1);
}
} // namespace
