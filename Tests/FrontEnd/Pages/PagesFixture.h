// The sample front end started on its own configuration, with a page of the
// main menu's branches entered the way the player reaches it and keys held
// from frame to frame.
#pragma once

#include "FrontEnd/FrontEndFixture.h"

#include "FrontEnd/Pages/Pages.h"

#include <functional>

namespace test
{
class PagesTest : public FrontEndTest
{
protected:
    // The page left first, so that its exit frees what its entry made.
    void TearDown() override
    {
        if (data_ && process_)
        {
            FrontEnd_GotoPage(FRONTEND_PAGE_NONE, 0, 0);
            for (int i = 0; i < 60 && data_->currentPage != FRONTEND_PAGE_NONE; ++i)
                Step();
        }
        FrontEndTest::TearDown();
    }

    // The sample's front end on its main page.
    void StartAtMain()
    {
        StartFrontEnd();
        data_->titleSeen = 1;
        FrontEnd_GotoPage(FRONTEND_PAGE_MAIN, 0, 0);
        RunUntilIn(FRONTEND_PAGE_MAIN);
    }

    // A page entered from the current one, with history, its fade-in over.
    void Enter(int32_t page)
    {
        FrontEnd_GotoPage(page, 1, 0);
        RunUntilIn(page);
    }

    void RunUntilIn(int32_t page)
    {
        for (int i = 0; i < 120 && !(data_->currentPage == page && data_->pages[page].fade == 0.0f); ++i)
            Step();
        ASSERT_EQ(data_->currentPage, page);
        ASSERT_EQ(data_->pages[page].fade, 0.0f);
    }

    // Frames with the keys held throughout, as a player keeps them down.
    void HoldFor(std::initializer_list<uint32_t> codes, float seconds, const std::function<void()>& each = {})
    {
        for (float t = 0.0f; t < seconds - 1e-6f; t += kFrame)
        {
            for (uint32_t code : codes)
                Keyboard()->current[code] = Keyboard()->previous[code] = 1.0f;
            Step();
            if (each)
                each();
        }
    }

    // A key pressed for one frame.
    void Tap(uint32_t code)
    {
        PressKey(code);
        Step();
    }

    FrontEndPage& Current() { return data_->pages[data_->currentPage]; }
};
} // namespace test
