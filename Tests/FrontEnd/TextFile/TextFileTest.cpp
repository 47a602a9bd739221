// Page text files: their reading, the timing of their slides, the slide that
// follows the focused item, and the images shown with a slide.
#include "FrontEnd/FrontEndFixture.h"

#include "FrontEnd/TextFile/FrontEndTextFile.h"
#include "Scene/Sprite/Sprite.h"

#include <string>

namespace
{
// How many users the shared picture has.
int32_t Users(Sprite* sprite)
{
    // The callback answers 1 for the cache entry whose resource is this very sprite, and that
    // entry's reference count is the result. A sprite with no entry in the cache has 0 users.
    auto* entry = static_cast<NameTableEntry*>(Pool_ForEach(
        Sprite_GetCache(), [](void* e, void* s) { return static_cast<NameTableEntry*>(e)->resource == s ? 1 : 0; },
        sprite));
    return entry ? entry->refCount : 0;
}

class TextFileTest : public test::FrontEndTest
{
protected:
    void SetUp() override
    {
        test::FrontEndTest::SetUp();
        data_ = FrontEnd_GetData();
    }
    void TearDown() override
    {
        // Freed before the base fixture is torn down, the reverse of the set-up order. This also
        // runs on a record that no test has loaded, and on one a test has already freed, so
        // freeing has to accept both.
        FrontEnd_FreeTextFile(&file_);
        test::FrontEndTest::TearDown();
    }

    // Every call writes to the same file name, so a later load in a test replaces the earlier
    // source as well as the contents of file_.
    void Load(const std::string& source)
    {
        test::WriteConfigFile("Test\\Slides.cfg", source);
        FrontEnd_LoadTextFile("Test\\Slides.cfg", &file_);
    }

    // The keys go in after the two times, each on its own line ending in a newline. An empty
    // string gives a section with its times and no items.
    static std::string Section(int n, const char* keys)
    {
        return "Section" + std::to_string(n) + " {\n DisplayTime = 2\n FadeTime = 0.5\n" + keys + "}\n";
    }

    FrontEndTextFile file_{};
};

TEST_F(TextFileTest, SlidesFadeInHoldFadeOutAndGiveWayInTurn)
{
    Load(Section(0, " Item0 = 1, 2, 1\n") + Section(1, "") + Section(2, ""));
    ASSERT_EQ(file_.sectionCount, 3);
    EXPECT_EQ(file_.loaded, 1);
    EXPECT_FLOAT_EQ(file_.overallAlpha, 1.0f);
    // Each section fades in over 0.5 s, holds in full, fades out over its last
    // 0.5 s and gives way to the next once its 2 s are past, back to the first.
    const float dt = 1.0f / 64.0f;
    // With 2 s shown and 0.5 s fades, 0.25 s gives 0.25 / 0.5 = 0.5, 1 s gives 1, and 1.75 s gives
    // 0.25 / 0.5 = 0.5 again.
    auto expected = [](float t) { return t < 0.5f ? t / 0.5f : t > 1.5f ? (2.0f - t) / 0.5f : 1.0f; };
    int32_t shown = 0;
    float local = 0.0f;
    int changes = 0;
    // A step of 1/64 s adds up exactly in a float. At step 128 the section stands at exactly 2 s
    // and still shows; step 129 takes it past. Three sections use 387 steps, and the 40 left over
    // end 0.625 s into the first section again, hence three changes.
    for (int step = 0; step < 3 * 129 + 40; ++step)
    {
        FrontEnd_TextFile_Update(&file_, dt);
        local += dt;
        if (file_.currentSection != shown)
        {
            EXPECT_FLOAT_EQ(local, 2.0f + dt) << step;
            EXPECT_EQ(file_.currentSection, (shown + 1) % 3) << step;
            shown = file_.currentSection;
            // The new section starts from zero: the dt by which the old one overran is not carried
            // over. Its alpha is first compared on the next step.
            local = 0.0f;
            ++changes;
            continue;
        }
        EXPECT_NEAR(file_.sections[shown].alpha, expected(local), 1e-4f) << "section " << shown << " at " << local;
    }
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(shown, 0);
}

TEST_F(TextFileTest, OneSlideKeepsShowingAndASlideWithoutFadesShowsInFull)
{
    Load(Section(0, ""));
    // Four updates of 0.25 s reach 1 s, between the two fades. The 0.75 s after them gives 1.75 s,
    // half way through the fade out.
    for (float t = 0.0f; t < 1.0f; t += 0.25f)
        FrontEnd_TextFile_Update(&file_, 0.25f);
    EXPECT_FLOAT_EQ(file_.sections[0].alpha, 1.0f);
    FrontEnd_TextFile_Update(&file_, 0.75f);
    EXPECT_FLOAT_EQ(file_.sections[0].alpha, 0.5f);
    FrontEnd_TextFile_Update(&file_, 0.5f); // past its 2 s: itself again
    EXPECT_EQ(file_.currentSection, 0);
    FrontEnd_TextFile_Update(&file_, 0.1f);
    // The restart dropped the 0.25 s of overrun: 0.1 / 0.5 is 0.2, where a carried remainder would
    // have given 0.35 / 0.5 = 0.7.
    EXPECT_NEAR(file_.sections[0].alpha, 0.2f, 1e-5f);

    Load("Section0 {\n DisplayTime = 3\n}\n");
    // Without a FadeTime there is no ramp, so even the first 0.1 s shows at full alpha.
    FrontEnd_TextFile_Update(&file_, 0.1f);
    EXPECT_FLOAT_EQ(file_.sections[0].alpha, 1.0f);
}

TEST_F(TextFileTest, OnlyThreeNumbersMakeAnItemAndTheItemsAfterKeepTheirPlaces)
{
    // Item0 has two numbers and Item1 four, so both are refused along with their texts. Their
    // slots still count, which keeps Item2 at index 2 and makes the count 4.
    Load(Section(0, " Item0 = 10, 20\n Item0Text = two\n Item1 = 1, 2, 3, 4\n Item1Text = four\n"
                    " Item2 = 30, 40, 0.5\n Item2Text = three\n Item2Colour = 10, 20, 30\n Item2Alpha = 400\n"
                    " Item2Font = 2\n Item2Spacing = 1.5\n Item2Box = 50, 60\n Item3 = a, b, c\n Item3Text = words\n"));
    const FrontEndTextSection& s = file_.sections[0];
    ASSERT_EQ(s.itemCount, 4);
    EXPECT_EQ(s.items[0].text, nullptr);
    EXPECT_EQ(s.items[1].text, nullptr);
    const FrontEndTextItem& item = s.items[2];
    EXPECT_STREQ(item.text, "three");
    EXPECT_FLOAT_EQ(item.x, 30.0f);
    EXPECT_FLOAT_EQ(item.textSize, 0.5f);
    EXPECT_EQ(item.colour[1], 20);
    EXPECT_EQ(item.colour[3], 255); // an alpha beyond a byte stops at its top
    EXPECT_EQ(item.font, 2);
    EXPECT_FLOAT_EQ(item.lineSpacing, 1.5f);
    EXPECT_FLOAT_EQ(item.boxHeight, 60.0f);
    // Three parts that are not numbers read as 0.
    EXPECT_STREQ(s.items[3].text, "words");
    EXPECT_FLOAT_EQ(s.items[3].x, 0.0f);
}

TEST_F(TextFileTest, AtMostThirtyTwoItemsASectionAndTheFontFollowsSecondary)
{
    std::string keys = " Secondary = TRUE\n";
    // Forty items are written so that the last eight fall beyond the limit and have to be dropped
    // rather than stored past the array.
    for (int i = 0; i < 40; ++i)
        keys += " Item" + std::to_string(i) + " = 1, 2, 3\n";
    Load(Section(0, keys.c_str()));
    EXPECT_EQ(file_.sections[0].itemCount, kTextFileItems);
    // No item names a font here, so the 2 comes from Secondary alone. Index 31 is the last slot,
    // which shows that the setting reaches all the way to the end.
    EXPECT_EQ(file_.sections[0].items[31].font, 2);
    EXPECT_EQ(file_.sections[0].secondary, 1);
}

TEST_F(TextFileTest, ASectionIsClampedToThoseThereAreAndNothingHappensWithout)
{
    Load(Section(0, "") + Section(1, "") + Section(2, ""));
    // The cases run in order on one file, each starting from the section the last one left. Asking
    // for -1 stops at 0 and asking for 99 stops at 2, the last of three.
    const struct
    {
        int32_t asked, shown;
    } cases[] = {{-1, 0}, {1, 1}, {2, 2}, {99, 2}, {0, 0}};
    for (const auto& c : cases)
    {
        FrontEnd_TextFile_SetSection(&file_, c.asked);
        EXPECT_EQ(file_.currentSection, c.shown) << c.asked;
    }
    // Unlike setting a section, getting one does not clamp: with three sections, index 3 is
    // already out of range and gives null.
    EXPECT_EQ(FrontEnd_TextFile_GetSection(&file_, 3), nullptr);
    EXPECT_EQ(FrontEnd_TextFile_GetSection(&file_, -1), nullptr);
    EXPECT_EQ(FrontEnd_TextFile_GetSection(&file_, 1), &file_.sections[1]);

    // No file: the record is empty, and nothing it is asked does anything.
    FrontEnd_LoadTextFile("Test\\NoSuchFile.cfg", &file_);
    EXPECT_EQ(file_.sectionCount, 0);
    EXPECT_EQ(file_.loaded, 0);
    FrontEnd_TextFile_SetSection(&file_, -1);
    FrontEnd_TextFile_Update(&file_, 0.5f);
    EXPECT_EQ(file_.currentSection, 0);
}

TEST_F(TextFileTest, AnIndexedFileShowsTheSlideOfTheFocusedItem)
{
    WriteFrontEndConfig(R"(FrontEnd_Options {
    TextFile = Test\Slides.cfg
    IndexedText = TRUE
    Item0 {
    }
    Item1 {
    }
    Item2 {
    }
}
)");
    // Written before the front end starts, because the page's configuration names this file.
    test::WriteConfigFile("Test\\Slides.cfg", Section(0, "") + Section(1, ""));
    StartFrontEnd();
    FrontEnd_GotoPage(FRONTEND_PAGE_OPTIONS, 0, 0);
    Step();
    FrontEndPage& page = data_->pages[FRONTEND_PAGE_OPTIONS];
    // Focus 1 comes first because the file already starts at section 0, where a missing change
    // would go unnoticed. Focus 2 has no section of its own among the two and stays at the last,
    // 1.
    for (int32_t focus : {1, 2, 0})
    {
        page.selectedItem = focus;
        Step();
        EXPECT_EQ(page.textFile.currentSection, focus < 2 ? focus : 1) << focus;
        EXPECT_EQ(page.textFile.sections[page.textFile.currentSection].alpha, 0.0f); // the fixed alpha
    }
}

TEST_F(TextFileTest, ImagesOfADeferringSectionLoadWhenShownAndGoWhenItIsLeft)
{
    WriteSolidPng("Test/Slide.png", 4, 4, 10, 200, 10);
    // Both sections name the same picture, so its reference count tells who holds it. Only section
    // 0 defers; the second image of section 1 names a file that does not exist.
    Load("Section0 {\n DisplayTime = 1\n DeferLoad = TRUE\n Item0 = 1, 2, 1\n Item0Image = Test\\Slide.png\n}\n"
         "Section1 {\n DisplayTime = 1\n Item0 = 1, 2, 1\n Item0Image = Test\\Slide.png\n"
         " Item1 = 1, 2, 1\n Item1Image = Test\\NoSuchPicture.png\n}\n");
    EXPECT_EQ(file_.sections[0].items[0].sprite, nullptr); // deferred
    Sprite* kept = file_.sections[1].items[0].sprite;
    ASSERT_NE(kept, nullptr);
    // The baseline is taken while section 0 has loaded nothing, so one further use shows as
    // exactly one more.
    const int32_t users = Users(kept);
    FrontEnd_TextFile_Update(&file_, 0.1f);
    ASSERT_NE(file_.shown[0], nullptr); // loaded for the slide: one more user of the shared picture
    EXPECT_EQ(Users(kept), users + 1);
    FrontEnd_TextFile_Update(&file_, 1.0f); // on to section 1
    EXPECT_EQ(file_.currentSection, 1);
    EXPECT_EQ(file_.shown[0], kept);
    EXPECT_EQ(file_.shown[1], nullptr);
    // The count does not climb to users + 2: the use held for section 0 is given back as the image
    // of section 1 takes its place. The missing picture leaves its slot null.
    EXPECT_EQ(Users(kept), users + 1);
    FrontEnd_FreeTextFile(&file_);
    EXPECT_EQ(file_.shown[0], nullptr);
}

TEST_F(TextFileTest, DisplayTextsBeginningLSAreLocalised)
{
    // Only the upper-case prefix marks a key. An unknown key gives an empty text, not the key
    // itself, while the lower-case spelling passes through unchanged.
    const struct
    {
        const char* value;
        const char* shown;
    } cases[] = {{"LS_FE_MAIN_QUIT", "Quit"}, {"Plain words", "Plain words"}, {"LS_NO_SUCH_KEY", ""},
                 {"ls_fe_main_quit", "ls_fe_main_quit"}, {"", ""}};
    for (const auto& c : cases)
    {
        // Starting from "?" shows that an empty result was really written.
        char text[64] = "?";
        FrontEnd_GetDisplayText(text, sizeof text, c.value);
        EXPECT_STREQ(text, c.shown) << c.value;
    }
    // Five bytes hold four characters and the terminator, so the text is cut to "A lo".
    char small[5];
    FrontEnd_GetDisplayText(small, sizeof small, "A longer text");
    EXPECT_STREQ(small, "A lo");
}
} // namespace
