// The quit page: Select on any entry ends the program, opening first the
// web address of that entry's variant of the localised text, when it is one,
// through the desktop's opener and never a shell.
#include "PagesFixture.h"

#include "Engine/Data/LocalText.h"
#include "Support/OpenedAddresses.h"

namespace
{
using test::kKeyDown;
using test::kKeyReturn;

class QuitPageTest : public test::PagesTest
{
protected:
    // The quit page's addresses: the languages' texts replaced by these.
    static void Addresses(const std::string& lines)
    {
        LocalText_Shutdown();
        LocalText_Init();
        LocalText_DefineMacro("<NL>", "\n");
        test::WriteFile("DATA/language/Quit.txt", lines);
        LocalText_LoadFile("language\\Quit.txt");
    }

    // Select on the quit page's entry; what the front end's update returned.
    Process* Quit(int32_t item)
    {
        Game_SetState(GAME_STATE_FRONT_END);
        Enter(FRONTEND_PAGE_QUIT_GAME);
        Current().selectedItem = item;
        PressKey(kKeyReturn);
        Process* next = FrontEnd_Update(process_, kFrame);
        ClearInput();
        return next;
    }

    test::OpenedAddresses opened_;
};

TEST_F(QuitPageTest, OnlyAWebAddressIsOpenedAndTheGameEndsEitherWay)
{
    StartAtMain();
    const struct
    {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://example.org/kiln-karts", true},
        {"http://example.org/news?a=1&b=2", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-x", false},
        {"https://example.org/a b", false},
        {"https://example.org/<NL>rm -rf", false},
        {"calc.exe", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.address);
        Addresses(std::string("LS_FRONTEND_QUIT_WEBURL=") + c.address + "\n");
        opened_.Clear();
        EXPECT_EQ(Quit(0), nullptr);
        EXPECT_EQ(Game_GetState(), uint32_t(GAME_STATE_END));
        EXPECT_EQ(opened_.Get(), c.opened ? std::vector<std::string>{c.address} : std::vector<std::string>{});
        data_->nextProcess = process_;
    }
}

TEST_F(QuitPageTest, EachEntryOpensItsOwnVariantAndOneWithoutQuitsAnyway)
{
    StartAtMain();
    Addresses("LS_FRONTEND_QUIT_WEBURL=https://example.org/first\nLS_FRONTEND_QUIT_WEBURL=https://example.org/second\n");
    EXPECT_EQ(Quit(1), nullptr);
    EXPECT_EQ(opened_.Get(), std::vector<std::string>{"https://example.org/second"});

    data_->nextProcess = process_;
    Addresses("LS_FRONTEND_QUIT_WEBURL=https://example.org/first\n");
    opened_.Clear();
    EXPECT_EQ(Quit(1), nullptr);
    EXPECT_TRUE(opened_.Get().empty());
    EXPECT_EQ(Game_GetState(), uint32_t(GAME_STATE_END));

    // Moving between the entries quits nothing.
    data_->nextProcess = process_;
    Game_SetState(GAME_STATE_FRONT_END);
    Tap(kKeyDown);
    EXPECT_EQ(Step(), process_);
    EXPECT_EQ(Game_GetState(), uint32_t(GAME_STATE_FRONT_END));
}
} // namespace
