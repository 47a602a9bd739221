// The program itself on the built sample data: it starts into the title with
// the boot's memory-card screens over it, then the main page; Escape there
// leads to the quit page, and Escape on that ends it.
#include "Game/ShellFixture.h"

#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/MemCard/MemCardUi.h"
#include "Platform/System/Input.h"

#include <string>
#include <vector>

namespace
{
// The program with its own front end: the logo lists are empty.
class FrontEndProgramTest : public test::ProgramTest
{
protected:
    void SetUp() override
    {
        test::ProgramTest::SetUp();
        for (const char* list : {"DATA/Configs/Logos.cfg", "DATA/Configs/EndLogos.cfg"})
            test::WriteFile(list, "");
    }
};

bool IsOrange(uint32_t rgb)
{
    const uint32_t r = rgb >> 16, g = (rgb >> 8) & 255, b = rgb & 255;
    return r > 200 && g > 90 && g < 200 && b < 100;
}

TEST_F(FrontEndProgramTest, ItStartsIntoTheTitleAndTheMainPageAndEscapeLeavesByTheQuitPage)
{
    const int kReturn = Keyboard_ScancodeFromCode(28);
    const int kEscape = Keyboard_ScancodeFromCode(1);
    const int kLeft = Keyboard_ScancodeFromCode(203);
    std::vector<uint32_t> cardMessages; // the memory-card messages shown, in turn
    std::vector<int32_t> pages;         // each page the front end showed, in turn
    int onPage = 0;                     // readings on the page shown last
    int logo = 0;                       // orange pixels across the title's logo
    int key = -1, keyUpAt = 0;
    clock.onReading = [&](int reading) {
        const FrontEndData* data = FrontEnd_GetData();
        if (key >= 0 && reading >= keyUpAt)
        {
            test::PushKey(key, false);
            key = -1;
        }
        const Process* current = Process_GetCurrent();
        const MemCardUiState* cards = MemCardUi_GetState();
        if (cards && current && current == cards->process && !current->init)
        {
            // No save yet: Escape, then Yes to playing on without one.
            if (cardMessages.empty() || cardMessages.back() != cards->messageId)
                cardMessages.push_back(cards->messageId);
            if (key >= 0 || reading < keyUpAt + 6)
                return;
            key = cards->messageId != 108 ? kEscape : cards->cursor != 0 ? kLeft : kReturn;
            test::PushKey(key, true);
            keyUpAt = reading + 6;
            return;
        }
        if (!data || !current || current->update != FrontEnd_Update || current->init)
            return; // not the front end, or still starting
        const int32_t page = data->currentPage;
        if (pages.empty() || pages.back() != page)
        {
            pages.push_back(page);
            onPage = 0;
        }
        if (++onPage != 60 || data->pages[page].fade != 0.0f)
            return;
        if (page == FRONTEND_PAGE_TITLE)
        {
            for (int x = 100; x < 540; x += 2)
                logo += IsOrange(test::BufferPixel(x, 112)) ? 1 : 0;
            key = kReturn;
        }
        else if (page == FRONTEND_PAGE_MAIN || page == FRONTEND_PAGE_QUIT_GAME)
            key = kEscape;
        else
            return;
        test::PushKey(key, true);
        keyUpAt = reading + 6;
    };
    Run("-quiet");
    EXPECT_EQ(cardMessages, (std::vector<uint32_t>{76, 108}));
    EXPECT_EQ(pages, (std::vector<int32_t>{FRONTEND_PAGE_TITLE, FRONTEND_PAGE_MAIN, FRONTEND_PAGE_QUIT_GAME}));
    EXPECT_GT(logo, 40);
    EXPECT_EQ(App_GetQuit(), 1);
    EXPECT_EQ(FrontEnd_GetData(), nullptr);
}
} // namespace
