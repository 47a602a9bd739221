// The launch page: the loading picture it chooses at 0.7 s and fades in over
// white, and the hand-over to the game type at 1.7 s.
#include "FrontEnd/FrontEndFixture.h"

#include "FrontEnd/Loading/LoadingScreen.h"
#include "Game/Data/GameData.h"

namespace
{
class LaunchPageTest : public test::FrontEndTest
{
protected:
    // From the main page to the launch page, stepped until the launch page is current.
    void Launch()
    {
        FrontEnd_GotoPage(FRONTEND_PAGE_LAUNCH, 0, 0);
        for (int i = 0; i < 200 && data_->currentPage != FRONTEND_PAGE_LAUNCH; ++i)
            Step(kStep);
        ASSERT_EQ(data_->currentPage, FRONTEND_PAGE_LAUNCH);
    }

    static constexpr float kStep = 1.0f / 64.0f;
};

TEST_F(LaunchPageTest, ThePictureOfTheOneHumansKartComesAtSevenTenthsAndTheGameAtOnePointSeven)
{
    StartFrontEnd();
    data_->titleSeen = 1;
    Game_SetHumanPlayerCount(1);
    data_->chosenVehicle[0] = 3;
    Launch();
    Game_SetState(GAME_STATE_FRONT_END);
    float t = 0.0f;
    float chosenAt = -1.0f;
    Process* next = process_;
    int white = 0;        // frames with the picture's foot still white
    float fullAt = -1.0f; // when the picture is fully in
    while (next == process_ && t < 3.0f)
    {
        next = Step(kStep);
        t += kStep;
        if (chosenAt < 0.0f && data_->loadingImageIndex == 4)
            chosenAt = t;
        const RwRGBA p = Pixel(20, 470); // the picture's green foot, about (110, 198, 90)
        white += p.red > 250 && p.green > 250 && p.blue > 250;
        if (fullAt < 0.0f && p.red < 114 && p.green > 150)
            fullAt = t;
    }
    EXPECT_NEAR(chosenAt, 0.7f, kStep + 1e-4f);
    EXPECT_STREQ(data_->loadingImageNames[4], "Textures\\Loading\\Loading04.png");
    EXPECT_NEAR(t, 1.7f, kStep + 1e-4f);
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(Game_GetState(), uint32_t{GAME_STATE_GAME_TYPE});
    EXPECT_EQ(data_->currentPage, FRONTEND_PAGE_NONE);
    // White until the picture starts at 0.7 s, then the picture in over a quarter of a second.
    EXPECT_NEAR(white, int(0.7f / kStep), 1);
    EXPECT_NEAR(fullAt, 0.95f, 2 * kStep);
}

TEST_F(LaunchPageTest, MoreHumansShowTheMainPictureAndRandomPicturesAreTheFirstThree)
{
    StartFrontEnd();
    data_->chosenVehicle[0] = 5;
    const struct
    {
        uint32_t humans;
        bool random;
        int low, high;
    } cases[] = {{1, false, 6, 6}, {2, false, 0, 0}, {1, true, 1, 3}, {3, true, 1, 3}};
    for (const auto& c : cases)
    {
        test::WriteConfigFile("Configs\\GameData.cfg",
                              std::string("GameData {\n Misc {\n  UseRandomLoadScreens = ") +
                                  (c.random ? "1" : "0") + "\n }\n}\n");
        GameData_Load();
        Game_SetHumanPlayerCount(c.humans);
        LoadingScreen_Select(-1, 1);
        Show(FRONTEND_PAGE_MAIN);
        Launch();
        Run(0.75f, kStep);
        SCOPED_TRACE(testing::Message() << c.humans << " humans, random " << c.random);
        EXPECT_GE(data_->loadingImageIndex, c.low);
        EXPECT_LE(data_->loadingImageIndex, c.high);
    }
}
} // namespace
