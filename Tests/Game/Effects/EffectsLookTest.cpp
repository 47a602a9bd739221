// Frames of the race's effects drawn and read back: sparks with their
// streaks, a kart under turbo with its flames, smoke, lights and shadow,
// heavy rain's subtractive overlay and its lightning, the mist and the start
// animation.
#include "../Vehicle/VehicleObjectFixture.h"

#include "Game/Effects/EffectsInternal.h"
#include "Game/Weather/WeatherInternal.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Camera.h"
#include "Support/Png.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace test
{
namespace
{
// Renders real frames and judges them by counting pixels or comparing channel sums with a
// reference shot. The thresholds are loose because particle effects vary from run to run.
class EffectsLookTest : public VehicleObjectTest
{
protected:
    using Draw = std::function<void()>;

    void SetUp() override
    {
        VehicleObjectTest::SetUp();
        EffectsData_Load(Objects_CreatePool());
        eye = Game_GetFrame(0);
        Look({0, 2, -8}, {0, 0, 1});
        view = Camera_CreateViewportScaled(0, 0, 1, 1, 0.3f, 700.0f);
        ASSERT_NE(view, nullptr);
        // The callback gets the address of the member, not a copy, so Shot can swap the drawing by
        // assigning to it without registering again. The fixture must therefore outlive the view,
        // which TearDown destroys.
        Camera_SetPostRenderCallback(view, [](Viewport*, Node*, void* data) { (*static_cast<Draw*>(data))(); },
                                     &after);
    }

    void TearDown() override
    {
        Camera_Destroy(&view);
        Particle_DestroyAll();
        EffectsData_Free();
        VehicleObjectTest::TearDown();
    }

    // Moves the eye that later shots are taken from. The direction is handed on as given, and some
    // tests pass one that is not of unit length.
    void Look(Vector3d at, Vector3d forward)
    {
        Node_SetWorldPosition(eye, &at);
        Node_SetWorldOrientation(eye, &forward, &g_upAxis);
    }

    // The scene under the objects' root and the quad batch, then what the test draws over it.
    std::vector<RwRGBA> Shot(RwRGBA background, Draw over = [] {})
    {
        view->clearColour = background;
        // Stored before DrawView because the callback runs during it. The default draws nothing,
        // so a plain shot also drops the overlay of the shot before.
        after = std::move(over);
        return DrawView(view, Objects_GetRootNode(), eye);
    }

    // Pixels of a colour's kind: red above green above blue, all bright.
    static int Count(const std::vector<RwRGBA>& frame, const std::function<bool(const RwRGBA&)>& kind)
    {
        return static_cast<int>(std::count_if(frame.begin(), frame.end(), kind));
    }

    Draw after = [] {};
    // Borrowed from the game's frame for view 0; the fixture moves it but does not destroy it.
    Node* eye = nullptr;
    Viewport* view = nullptr;
};

// Picks out fire colours: (200, 150, 90) passes. A grey fails for having no gap between red and
// blue, and the bluish sky (150, 150, 160) fails because its green is below its blue.
bool Warm(const RwRGBA& p)
{
    return p.red > 120 && p.red >= p.green && p.green >= p.blue && p.red - p.blue > 30;
}

TEST_F(EffectsLookTest, SparksGlowAndLayWarmStreaks)
{
    const RwRGBA black = {0, 0, 0, 255};
    // Proves that the empty scene has no warm pixels, so the later counts come from the effects
    // alone.
    EXPECT_EQ(Count(Shot(black), Warm), 0);
    const Vector3d hit = {0, 2, -5};
    // The number of sparks per hit is random, so several hits make it very likely that there is
    // something to see.
    for (int i = 0; i < 6; ++i)
        Effects_SpawnSparks(nullptr, &hit);
    ASSERT_GT(Particle_GetCount(), 0);
    Particle_UpdateAll(0.02f);
    const int sparks = Count(Shot(black), Warm);
    EXPECT_GT(sparks, 20);
    // The streaks alone, the particles gone.
    Particle_DestroyAll();
    // Streaks are kept in the effects record and survive the particles. This call puts their lines
    // into the batch that Effects_RenderStreaks draws, and a step of zero does not age them.
    Effects_UpdateStreaks(0.0f);
    const int streaks = Count(Shot(black, [] { Effects_RenderStreaks(); }), Warm);
    EXPECT_GT(streaks, 5);
}

TEST_F(EffectsLookTest, AKartUnderTurboShowsFlamesSmokeLightsAndItsShadow)
{
    Ground();
    GameObject* racer = Create(1);
    ASSERT_NE(racer, nullptr);
    Place(racer, {0, 0.5f, 0}, 180.0f); // facing the camera
    Step(25);
    Vehicle_CheckGround(racer, 1);
    ConfigEntry* config = Config_Load(kKart);
    Vehicle_ReadShadowWakeConfig(racer, config);
    Config_Release(config);
    Vehicle* v = VehicleOf(racer);
    Look({-3, 2.5f, 6}, {0.45f, -0.25f, -1});
    const RwRGBA sky = {150, 150, 160, 255};
    // The reference for both comparisons below. It is taken with the same camera and sky before
    // turbo is on, so frames can be compared pixel by pixel.
    const std::vector<RwRGBA> plain = Shot(sky);
    v->turboTime = 5.0f;
    v->damage = 5.0f;
    v->braking = 1;
    // Twelve steps of 0.04 make 0.48 seconds, time for flames and smoke to build up.
    for (int frame = 0; frame < 12; ++frame)
    {
        Vehicle_UpdateWheelEffects(racer, 0.04f);
        Particle_UpdateAll(0.04f);
    }
    EXPECT_GT(Vehicle_GetEffectParticleCount(racer, kVehicleEffectExhaustFlame), 0);
    EXPECT_GT(Vehicle_GetEffectParticleCount(racer, kVehicleEffectHeavySmoke), 0);
    Vehicle_UpdateLights(racer);
    Particle_UpdateAll(0.0f);
    const std::vector<RwRGBA> lit = Shot(sky);
    // A pixel counts as brighter when its channel sum rises by more than 45: bare sky sums to 460
    // and must pass 505. A flame pixel must be warm now and not have been warm before.
    int brighter = 0, flame = 0;
    for (size_t i = 0; i < lit.size(); ++i)
    {
        const int before = plain[i].red + plain[i].green + plain[i].blue;
        const int now = lit[i].red + lit[i].green + lit[i].blue;
        brighter += now > before + 45 ? 1 : 0;
        flame += Warm(lit[i]) && !Warm(plain[i]) ? 1 : 0;
    }
    EXPECT_GT(brighter, 200) << "no smoke or lights";
    EXPECT_GT(flame, 10) << "no flames";

    // The shadow alone darkens the ground under the kart.
    Particle_DestroyAll();
    ASSERT_EQ(v->groundFound, 1u);
    Vehicle_UpdateWater(racer, 0.04f);
    // The one quad in the batch after Vehicle_UpdateWater is the shadow; flames and smoke were
    // destroyed above so that they cannot hide the darkening.
    ASSERT_EQ(QuadBatch_Get()->count, 1u);
    const std::vector<RwRGBA> shaded = Shot(sky);
    // Setting KILN_LOOK_PNG to a file name saves this frame for viewing by eye; the checks are the
    // same either way.
    if (const char* look = std::getenv("KILN_LOOK_PNG"); look && *look)
    {
        std::vector<uint8_t> rgba;
        for (const RwRGBA& p : shaded)
            rgba.insert(rgba.end(), {p.red, p.green, p.blue, 255});
        WritePng(look, width_, height_, rgba);
    }
    int darker = 0;
    // The margin of 30 on the channel sum ignores slight differences: a sky pixel of 460 must fall
    // below 430 to count.
    for (size_t i = 0; i < shaded.size(); ++i)
        darker += shaded[i].red + shaded[i].green + shaded[i].blue + 30 <
                          plain[i].red + plain[i].green + plain[i].blue
                      ? 1
                      : 0;
    EXPECT_GT(darker, 50) << "no shadow";
}

TEST_F(EffectsLookTest, HeavyRainDarkensTheViewAndLightningFlashesIt)
{
    Weather* w = Weather_Create();
    ASSERT_NE(w, nullptr);
    w->current = w->previous = kWeatherRainHeavy;
    Weather_SetType(w, kWeatherRainHeavy, 0.0f);
    // Made equal once more after Weather_SetType, so that no other weather type is left to blend
    // from.
    w->previous = w->current;
    WeatherType* heavy = w->types[kWeatherRainHeavy];
    const RwRGBA grey = {160, 160, 160, 255};
    // Expected values are worked out from the colour actually read back, not from the 160 asked
    // for.
    const RwRGBA calm = Shot(grey)[0];
    heavy->flash = 0.0f;
    const std::vector<RwRGBA> dark = Shot(grey, [w] { Weather_Render(w); });
    // Subtractive: the overlay's (70, 60, 40) takes its share off every pixel.
    const RwRGBA corner = dark[0];
    // For a background of 160 the overlay leaves about 116 red, 122 green and 135 blue; 3 allows
    // for rounding.
    EXPECT_NEAR(corner.red, calm.red * (1.0f - 70.0f / 255.0f), 3);
    EXPECT_NEAR(corner.green, calm.green * (1.0f - 60.0f / 255.0f), 3);
    EXPECT_NEAR(corner.blue, calm.blue * (1.0f - 40.0f / 255.0f), 3);
    EXPECT_EQ(dark[dark.size() / 2].red, corner.red); // all over the view
    heavy->flash = 1.0f;
    const RwRGBA flash = Shot(grey, [w] { Weather_Render(w); })[0];
    // With the flash at full, red must rise from about 116 to above 216, brighter than the view
    // without rain.
    EXPECT_GT(flash.red, corner.red + 100);
    Weather_Destroy(&w);
}

TEST_F(EffectsLookTest, MistHangsAlongTheWaypoints)
{
    const Vector3d up = {0, 1, 0}, forward = {0, 0, 1};
    // Eight waypoints zigzag through x = -4, 0, 4 at depths 4 to 11, all ahead of the eye, which
    // stands at z = -8 looking along +z.
    for (int i = 0; i < 8; ++i)
    {
        const Vector3d at = {float(i % 3 - 1) * 4.0f, 0.0f, 4.0f + float(i)};
        Waypoint_Add(&at, &forward, &up, float(i), 0, "__Waypoint");
    }
    Waypoint_Prepare();
    WriteConfigFile("Configs\\Levels\\Misty.cfg",
                    "Weather {\nMistSprite = Textures\\Effects\\Mist.png\nMistColour = 255:255:255:200\nMistDensity = 4\n}\n");
    Weather* w = Weather_Create();
    ConfigEntry* level = Config_Load("Configs\\Levels\\Misty.cfg");
    Weather_ReadMist(w, level);
    Config_Release(level);
    const RwRGBA black = {0, 0, 0, 255};
    const Vector3d ground = {0, 0, 0};
    Weather_Update(w, eye, &ground, 0.0f);
    // Eight waypoints at a MistDensity of 4 give 32 particles, present after an update of no time
    // at all.
    EXPECT_EQ(Particle_GetCount(), 32);
    Particle_UpdateAll(0.0f);
    const std::vector<RwRGBA> frame = Shot(black);
    // White mist over black shows as grey, so the test asks for some brightness and nearly equal
    // red and blue.
    const int misty = Count(frame, [](const RwRGBA& p) { return p.red > 40 && std::abs(p.red - p.blue) < 20; });
    EXPECT_GT(misty, 500);
    Weather_Destroy(&w);
}

TEST_F(EffectsLookTest, TheStartAnimationShowsItsBoardsInTurn)
{
    Node* holder = Node_Create(Objects_GetRootNode());
    const Vector3d at = {0, 2, -8};
    Node_SetWorldPosition(holder, &at);
    const RwRGBA black = {0, 0, 0, 255};
    auto colourAt = [&](float t) {
        // Rewinding first makes t a time from the start of the animation instead of a step added
        // to the previous call's time.
        Scene_SetTime(Effects_Record()->startScenes[0], 0.0f);
        Effects_UpdateStartAnim(holder, 0, t);
        const std::vector<RwRGBA> frame = Shot(black);
        long r = 0, g = 0;
        // The background is black, so the sums hold only the light of the boards.
        for (const RwRGBA& p : frame)
            r += p.red, g += p.green;
        return std::make_pair(r, g);
    };
    const auto three = colourAt(0.3f);
    const auto go = colourAt(2.7f);
    EXPECT_GT(three.first, 2 * three.second) << "the red board 3";
    EXPECT_GT(go.second, 2 * go.first) << "the green GO";
    // The last shot left the animation at 2.7 seconds; one more second runs past its end, which
    // returns 1 and takes the node off its parent.
    EXPECT_EQ(Effects_UpdateStartAnim(holder, 0, 1.0f), 1u);
    EXPECT_EQ(Node_GetParent(Effects_Record()->startNodes[0]), nullptr);
    Node_Destroy(&holder);
}
} // namespace
} // namespace test
