// The controller pages: the pad turning the focused entry's button to the
// viewer, the fan of lines to it, the pose of the player's preset, and the
// tour's one-a-second steps.
#include "PagesFixture.h"

#include "FrontEnd/Pages/ControllerPad.h"
#include "Game/Pads/Pads.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Batch/LineBatch.h"

#include <cmath>

namespace
{
using test::kKeyBackspace;
using test::kKeyDown;

// The angle in radians between two directions of any length but zero. They come by value, so
// normalising them here leaves the caller's vectors as they were.
float Angle(Vector3d a, Vector3d b)
{
    Vec3_Normalize(&a);
    Vec3_Normalize(&b);
    // Rounding can carry the product of two unit vectors just past 1, where acos gives NaN and the
    // comparisons in the tests would fail for no real error.
    return std::acos(std::clamp(Vec3_Dot(&a, &b), -1.0f, 1.0f));
}

// Alpha goes in the top byte, then red, green and blue: Packed(255, 230, 0, 255) is 0xFFFFE600.
// Components must lie in 0 to 255, or they run into the neighbouring byte.
Colour Packed(float r, float g, float b, float a)
{
    return Colour(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
}

class ControllerPagesTest : public test::PagesTest
{
protected:
    // The page is reached through the options so that going back from it has a page to return to.
    void EnterPage(int32_t page)
    {
        StartAtMain();
        Enter(FRONTEND_PAGE_OPTIONS);
        Enter(page);
    }

    // Looks the buttons up afresh on each call, so the page must have been entered first. The
    // tests pass the returnValue of a list entry as n.
    Node* Button(int32_t page, int32_t n)
    {
        Node* buttons[kPadButtons];
        ControllerPad_FindButtons(page, buttons);
        return ControllerPad_Button(buttons, n);
    }

    static Vector3d Facing(Node* node)
    {
        Vector3d at;
        Node_GetOrientation(node, &at, nullptr);
        return at;
    }

    // The way the pad turns for a button: its place mirrored across the face,
    // part way from straight ahead.
    static Vector3d Target(Node* button)
    {
        // A button at (1, 0, 0) becomes (-1, 0, 0), and six tenths of the way there from (0, 0, 1)
        // is (-0.6, 0, 0.4). That is not unit length, which is enough for Angle. The local
        // position is read because it does not change as the pad turns.
        Vector3d d, ahead{0, 0, 1}, target;
        Node_GetLocalPosition(button, &d);
        d.x = -d.x;
        d.y = -d.y;
        Vec3_Normalize(&d);
        Vec3_Lerp(&target, &ahead, &d, 0.6f);
        return target;
    }
};

TEST_F(ControllerPagesTest, TheFocusedButtonTurnsToTheViewerWithAFanOfSeventeenLines)
{
    EnterPage(FRONTEND_PAGE_CONTROLLER_OPTIONS);
    Node* pad = FrontEnd_GetScreenAnimNode(FRONTEND_PAGE_CONTROLLER_OPTIONS, 0);
    ASSERT_NE(pad, nullptr);
    Tap(kKeyDown);
    Tap(kKeyDown);
    ASSERT_EQ(Current().items[Current().selectedItem].returnValue, 3);
    Node* button = Button(FRONTEND_PAGE_CONTROLLER_OPTIONS, 3);
    ASSERT_NE(button, nullptr);
    const float before = Angle(Facing(pad), Target(button));
    // The pad has to start well off the target, or the share of the angle left after the turn
    // would prove nothing.
    EXPECT_GT(before, 0.1f);
    Run(0.6f);
    EXPECT_LT(Angle(Facing(pad), Target(button)), 0.06f * before);

    // One update's lines: from around the entry's text to the button, the middle one opaque.
    FrontEnd_Update(process_, kFrame);
    const LineBatch* lines = FrontEnd_ControllerOptions_GetLines();
    ASSERT_NE(lines, nullptr);
    // A line takes two vertices, its start at 2k and its end at 2k + 1. The count is exact after
    // many updates, so the batch holds one update's lines and does not gather them.
    ASSERT_EQ(lines->overlayCount, 2 * kFanLines);
    Vector3d end;
    Node_GetWorldPosition(button, &end);
    for (uint32_t k = 0; k < kFanLines; ++k)
    {
        const RwIm3DVertex& from = lines->overlayVertices[2 * k];
        const RwIm3DVertex& to = lines->overlayVertices[2 * k + 1];
        EXPECT_EQ(from.colour, Packed(255, 255, 255, 64)) << k;
        EXPECT_EQ(to.colour, Packed(255, 230, 0, k == 0 ? 255 : k <= 8 ? 127 : 64)) << k;
        EXPECT_NEAR(to.position.x, end.x, 1e-4f) << k;
        EXPECT_NEAR(to.position.z, end.z, 1e-4f) << k;
    }
    Draw();

    // An entry naming no button turns nothing and draws no line.
    Current().items[Current().selectedItem].returnValue = 0;
    const Vector3d held = Facing(pad);
    FrontEnd_Update(process_, kFrame);
    // The lines of the update before must be gone too, so the batch is emptied even when there is
    // nothing to add.
    EXPECT_EQ(FrontEnd_ControllerOptions_GetLines()->overlayCount, 0u);
    EXPECT_LT(Angle(Facing(pad), held), 1e-5f);
}

TEST_F(ControllerPagesTest, AButtonAtThePadsCentreLeavesItsFacing)
{
    EnterPage(FRONTEND_PAGE_CONTROLLER_OPTIONS);
    Node* pad = FrontEnd_GetScreenAnimNode(FRONTEND_PAGE_CONTROLLER_OPTIONS, 0);
    Node* button = Button(FRONTEND_PAGE_CONTROLLER_OPTIONS, 1);
    ASSERT_NE(button, nullptr);
    const Vector3d centre{0.0f, 0.0f, 0.0f};
    // At the centre the button gives no direction, and normalising a zero vector could divide by
    // zero and spoil the pad's orientation for good.
    Node_SetPosition(button, &centre);
    const Vector3d held = Facing(pad);
    Run(0.3f);
    const Vector3d now = Facing(pad);
    // Tested by component so that a NaN is reported as such and not just as a wrong angle.
    EXPECT_FALSE(std::isnan(now.x) || std::isnan(now.y) || std::isnan(now.z));
    EXPECT_LT(Angle(now, held), 1e-5f);
}

TEST_F(ControllerPagesTest, ThePadTakesThePresetsPoseAndTheInputIsTheOpenersUntilItLeaves)
{
    StartAtMain();
    Enter(FRONTEND_PAGE_OPTIONS);
    std::vector<float> poses;
    for (const uint8_t preset : {0, 1, 2})
    {
        Pads_ApplyPreset(0, preset);
        // Set before the page is entered, since the lock checked after entry must name this slot.
        data_->lastInputSlot = 0;
        Enter(FRONTEND_PAGE_CONTROLLER_OPTIONS);
        EXPECT_EQ(data_->inputLock, 0);
        AnimSet* set = FrontEnd_GetScreenAnimSet(FRONTEND_PAGE_CONTROLLER_OPTIONS, 0);
        ASSERT_NE(set, nullptr);
        // The preset picks a third of the clip: 0 stands at its start, 1 at a third of its length
        // and 2 at two thirds.
        EXPECT_NEAR(AnimSet_GetClipTime(set), AnimSet_GetClipLength(set) * preset / 3.0f, 1e-4f);
        poses.push_back(AnimSet_GetClipTime(set));
        Tap(kKeyBackspace);
        RunUntilIn(FRONTEND_PAGE_OPTIONS);
        // Leaving the page gives the input back to all slots, and the preset survives the visit.
        EXPECT_EQ(data_->inputLock, -1);
        EXPECT_EQ(Pads_GetPreset(0), preset);
    }
    // A clip of no length would pass the check in the loop with all times at 0; rising poses rule
    // that out.
    EXPECT_LT(poses[0], poses[1]);
    EXPECT_LT(poses[1], poses[2]);
}

TEST_F(ControllerPagesTest, TheTourMovesOnEverySecondAndStartsAgainAfterTheLast)
{
    EnterPage(FRONTEND_PAGE_CONTROLLER_OPTIONS2);
    const int32_t count = Current().itemCount;
    ASSERT_EQ(count, 15);
    EXPECT_EQ(FrontEnd_ControllerOptions2_GetHighlighted(), 0);
    std::vector<int32_t> seen{0};
    // Fifteen and a half seconds of frames: the half second lets the fifteenth change happen
    // despite rounding in the summed frame times, yet ends before a sixteenth.
    for (int frame = 0; frame < int((count + 0.5f) / kFrame); ++frame)
    {
        Step();
        // Only changes are recorded, so an entry held for many frames appears once.
        if (FrontEnd_ControllerOptions2_GetHighlighted() != seen.back())
            seen.push_back(FrontEnd_ControllerOptions2_GetHighlighted());
    }
    // For 15 entries this is 0 to 14 and then 0 again, sixteen values in all.
    std::vector<int32_t> expected;
    for (int32_t i = 0; i <= count; ++i)
        expected.push_back(i % count);
    EXPECT_EQ(seen, expected);
    Tap(kKeyBackspace);
    RunUntilIn(FRONTEND_PAGE_OPTIONS);
    EXPECT_EQ(FrontEnd_ControllerOptions2_GetHighlighted(), -1);
}

class WideControllerPageTest : public ControllerPagesTest
{
protected:
    // Set in the constructor because googletest runs it before SetUp, so the size is in place for
    // whatever the set-up opens.
    WideControllerPageTest()
    {
        windowWidth_ = 1280;
        windowHeight_ = 960;
    }
};

TEST_F(WideControllerPageTest, InAWindowTwiceTheSizeTheLinesStillStartAtTheTexts)
{
    EnterPage(FRONTEND_PAGE_CONTROLLER_OPTIONS);
    FrontEnd_Update(process_, kFrame);
    const LineBatch* lines = FrontEnd_ControllerOptions_GetLines();
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->overlayCount, 2 * kFanLines);
    const FrontEndItem& item = Current().items[Current().selectedItem];
    // The middle line starts on the camera's ray through the text's point
    // scaled to the window, not through the point itself.
    const auto offRay = [&](float px, float py) {
        // The distance of the middle line's start from the camera's ray through a pixel: the
        // length of ray x toP over the length of the ray. With ray (0, 0, 2) and toP (1, 0, 1) the
        // cross product is (0, 2, 0), so the distance is 2 / 2 = 1.
        RwV3d start, end;
        const RwV2d pixel{px, py};
        Camera_GetPixelRay(data_->mainViewport, data_->cameraNode, &start, &end, &pixel);
        const Vector3d p{lines->overlayVertices[0].position.x, lines->overlayVertices[0].position.y,
                         lines->overlayVertices[0].position.z};
        Vector3d ray{end.x - start.x, end.y - start.y, end.z - start.z}, toP{p.x - start.x, p.y - start.y, p.z - start.z},
            cross;
        Vec3_Cross(&cross, &ray, &toP);
        return std::sqrt(Vec3_LengthSq(&cross) / Vec3_LengthSq(&ray));
    };
    // The text's point lies 25 units right of the entry's position, and both coordinates double
    // with the window: an entry at x = 100 starts its line at pixel 250.
    EXPECT_LT(offRay(2.0f * (item.pos[0] + 25.0f), 2.0f * item.pos[1]), 1e-3f);
    // The unscaled point has to miss clearly, so that lines ignoring the window's size cannot
    // pass.
    EXPECT_GT(offRay(item.pos[0] + 25.0f, item.pos[1]), 0.05f);
}
} // namespace
