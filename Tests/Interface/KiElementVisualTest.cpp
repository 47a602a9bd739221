// 3D visuals of elements on the started engine, in a copy of the game's data:
// scenes and animation sets per state block, their time, pause and hand-over
// at a state change, and frames drawn through the visual's own camera.
#include "InterfaceFixture.h"
#include "InterfaceRenderFixture.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Pool.h"
#include "Engine/Input/Input.h"
#include "Interface/KiCallback.h"
#include "Interface/KiController.h"
#include "Interface/KiElement.h"
#include "Interface/KiPage.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Light.h"
#include "Scene/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
const char* const kPage = R"(
KiFrontEnd {
    Pages {
        Main {
            Elements {
                Marker {
                    Type = KiElement_Type_Visual
                    DefaultData {
                        Area = 1
                        Offset = 310,230
                        Size = 20,20
                        Visual = 255,255,255,255
                    }
                }
                Spinner {
                    Type = KiElement_Type_Visual
                    DefaultData {
                        Area = 1
                        Offset = 200,150
                        Size = 240,180
                        Visual = Scenes\Interface\Crate.lws,Looping
                        Transition = Snap
                    }
                    StateData {
                        KiElement_State_Disabled {
                            Visual = 1,2,3,255
                        }
                        KiElement_State_Toggled {
                            Visual = Scenes\Anims\Signal.anim
                        }
                        KiElement_State_Custom {
                            Visual = Scenes\Anims\Signal.anim
                        }
                    }
                }
                Copy {
                    Type = KiElement_Type_PushButton
                    Template = Spinner
                }
                Words {
                    Type = KiElement_Type_DynamicText
                    DefaultData {
                        Visual = Scenes\Interface\Crate.lws
                    }
                }
                Missing {
                    Type = KiElement_Type_Visual
                    DefaultData {
                        Size = 50,50
                        Visual = Scenes\Nowhere.lws,Looping,CreateLights
                    }
                }
                Lit {
                    Type = KiElement_Type_Visual
                    DefaultData {
                        Visual = Scenes\Tracks\FlagV1.lws, createlights
                    }
                }
                Signal {
                    Type = KiElement_Type_Visual
                    DefaultData {
                        Visual = Scenes\Anims\Signal.anim
                    }
                }
                Background {
                    Type = KiElement_Type_Visual
                    DefaultData {
                        Area = 1
                        Offset = 0,0
                        Size = 640,480
                        Visual = 200,50,255,255
                    }
                }
            }
        }
    }
})";

constexpr float kFrame = 1.0f / 60.0f;

class KiElementVisualTest : public test::InterfaceRenderTest
{
protected:
    void SetUp() override
    {
        InterfaceRenderTest::SetUp();
        scenes_ = Pool_GetCount(Scene_GetPool());
        nodes_ = Pool_GetCount(Node_GetPool());
    }

    void Load(const char* source)
    {
        test::WriteInterfaceConfig("Configs\\Interface\\Visuals.cfg", source);
        fe_ = KiFrontEnd_Create();
        ASSERT_EQ(KiFrontEnd_Load(fe_, "Configs\\Interface\\Visuals.cfg"), 1);
        page_ = KiFrontEnd_FindPageByName(fe_, "Main");
        ASSERT_NE(page_, nullptr);
        KiFrontEnd_Tick(fe_, kFrame);
    }

    // The game's sample page of every kind of element.
    void LoadSample()
    {
        LocalText_LoadFile("language\\Elements.txt");
        fe_ = KiFrontEnd_Create();
        ASSERT_EQ(KiFrontEnd_Load(fe_, "Configs\\Interface\\Elements.cfg"), 1);
        page_ = KiFrontEnd_FindPageByName(fe_, "Elements");
    }

    KiElement* Find(const char* name) const { return KiPage_FindElement(page_, Hash_String(name, 1, 1)); }

    // One frame of the page drawn over black.
    std::vector<RwRGBA> Draw()
    {
        Camera_MainUpdate(1);
        const RwRGBA black{0, 0, 0, 255};
        RwCameraClear(Camera_GetMainCamera(), const_cast<RwRGBA*>(&black), rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        KiFrontEnd_Render(fe_);
        Camera_MainUpdate(0);
        return Frame();
    }

    static RwRGBA At(const std::vector<RwRGBA>& frame, int x, int y) { return frame[size_t(y) * 640 + size_t(x)]; }

    KiPage* page_ = nullptr;
    int32_t scenes_ = 0;
    int32_t nodes_ = 0;
};

TEST_F(KiElementVisualTest, EachBlockHoldsItsOwnInstanceAndReleasesIt)
{
    struct FogBack
    {
        uint32_t fog = Mesh_GetDefaultFog();
        ~FogBack() { Mesh_SetDefaultFog(fog); }
    } fogBack;
    Mesh_SetDefaultFog(1);
    Load(kPage);
    EXPECT_EQ(Mesh_GetDefaultFog(), 1u) << "the fog setting comes back after the visuals load";

    KiElement* spinner = Find("Spinner");
    const KiElementState* base = spinner->states[KI_STATE_DEFAULT];
    ASSERT_NE(base->scene, nullptr);
    EXPECT_EQ(base->fieldMask & KI_FIELD_VISUALS, uint32_t(KI_FIELD_VISUAL_NODE | KI_FIELD_SCENE));
    EXPECT_EQ(Node_GetParent(Scene_GetNode(base->scene, 0)), base->visualNode);
    EXPECT_NE(base->visualCamera, nullptr);
    EXPECT_EQ(base->scene->flags & kSceneLoop, uint32_t(kSceneLoop));
    EXPECT_EQ(Scene_GetCameraNode(base->scene, 1, nullptr), nullptr) << "one camera";

    // States without a visual of their own take an instance of the default's;
    // a state with its own keeps it.
    for (uint32_t state : {KI_STATE_INACTIVE, KI_STATE_HIGHLIGHTED, KI_STATE_PRESSED})
    {
        const KiElementState* s = spinner->states[state];
        ASSERT_NE(s->scene, nullptr) << state;
        EXPECT_NE(s->scene, base->scene);
        EXPECT_EQ(s->scene->items, base->scene->items) << "the motion data is shared";
        EXPECT_NE(s->visualNode, base->visualNode);
        EXPECT_NE(s->visualCamera, nullptr);
        EXPECT_EQ(Node_GetParent(Scene_GetNode(s->scene, 0)), s->visualNode);
    }
    const KiElementState* disabled = spinner->states[KI_STATE_DISABLED];
    EXPECT_EQ(disabled->fieldMask & KI_FIELD_VISUALS, uint32_t(KI_FIELD_SPRITE));
    EXPECT_EQ(disabled->scene, nullptr);
    EXPECT_EQ(disabled->visualCamera, nullptr);
    const KiElementState* custom = spinner->states[KI_STATE_CUSTOM];
    ASSERT_NE(custom->animSet, nullptr);
    EXPECT_EQ(custom->scene, nullptr);
    EXPECT_EQ(AnimSet_GetNode(custom->animSet), custom->visualNode);

    // A template's visuals reach the element made from it as instances of its own.
    const KiElementState* copy = Find("Copy")->states[KI_STATE_CUSTOM];
    ASSERT_NE(copy->animSet, nullptr);
    EXPECT_NE(copy->animSet, custom->animSet);
    EXPECT_NE(Find("Copy")->states[KI_STATE_HIGHLIGHTED]->scene, nullptr);

    // The options: a looping scene, one with its lights made.
    const Scene* lit = Find("Lit")->states[KI_STATE_DEFAULT]->scene;
    ASSERT_NE(lit, nullptr);
    EXPECT_NE(lit->lights, nullptr);
    EXPECT_EQ(lit->flags & kSceneLoop, 0u);
    EXPECT_EQ(base->scene->lights, nullptr);

    // A scene that cannot be read leaves the block without one.
    for (const KiElementState* s : Find("Missing")->states)
    {
        EXPECT_EQ(s->scene, nullptr);
        EXPECT_FALSE(s->fieldMask & KI_FIELD_SCENE);
        EXPECT_EQ(s->visualCamera, nullptr);
    }
    Draw();

    EXPECT_GT(Pool_GetCount(Camera_GetViewportPool()), 0);
    KiFrontEnd_Destroy(&fe_);
    EXPECT_EQ(Pool_GetCount(Scene_GetPool()), scenes_);
    EXPECT_EQ(Pool_GetCount(Node_GetPool()), nodes_);
    EXPECT_EQ(Pool_GetCount(Camera_GetViewportPool()), 0);
}

TEST_F(KiElementVisualTest, TimeRunsWithTheFrontEndUnlessPausedAndCanBeSet)
{
    Load(kPage);
    KiElement* spinner = Find("Spinner");
    Scene* scene = nullptr;
    AnimSet* set = nullptr;
    Sprite* sprite = nullptr;
    KiElement_GetVisual(spinner, &sprite, &scene, &set);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(sprite, nullptr);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(KiElement_GetVisualNode(spinner), spinner->states[KI_STATE_INACTIVE]->visualNode);
    EXPECT_FLOAT_EQ(KiElement_GetVisualLength(spinner), 2.0f);

    const float start = KiElement_GetVisualTime(spinner);
    for (int i = 0; i < 30; ++i)
        KiFrontEnd_Tick(fe_, kFrame);
    EXPECT_NEAR(KiElement_GetVisualTime(spinner), start + 0.5f, 1e-4f);
    KiElement_PauseVisual(spinner, 1);
    for (int i = 0; i < 30; ++i)
        KiFrontEnd_Tick(fe_, kFrame);
    EXPECT_NEAR(KiElement_GetVisualTime(spinner), start + 0.5f, 1e-4f) << "paused";
    KiElement_PauseVisual(spinner, 0);

    // Set directly and through the callback; a looping scene wraps at its length.
    KiElement_SetVisualTime(spinner, 2.5f);
    EXPECT_NEAR(KiElement_GetVisualTime(spinner), 0.5f, 1e-5f);
    VariableList* args = nullptr;
    KiCallbackEntry* setTime = KiCallback_FindText("KiCallback_SetVisualTime,1.25", &args);
    ASSERT_NE(setTime, nullptr);
    EXPECT_EQ(KiCallback_Call(setTime, args, spinner, fe_), 1u);
    EXPECT_NEAR(KiElement_GetVisualTime(spinner), 1.25f, 1e-5f);
    EXPECT_EQ(KiCallback_Call(setTime, args, page_, fe_), 1u) << "a page owner has no visual";
    VariableList_Destroy(&args);

    // An anim-set visual: its clip's time and length.
    KiElement* signal = Find("Signal");
    KiElement_GetVisual(signal, &sprite, &scene, &set);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(scene, nullptr);
    EXPECT_FLOAT_EQ(KiElement_GetVisualLength(signal), 1.0f);
    KiElement_SetVisualTime(signal, 0.25f);
    EXPECT_NEAR(KiElement_GetVisualTime(signal), 0.25f, 1e-5f);
    KiFrontEnd_Tick(fe_, 0.5f);
    EXPECT_NEAR(KiElement_GetVisualTime(signal), 0.75f, 1e-5f);

    // Only visual and push-button elements show theirs; a text element's stays untouched.
    KiElement* words = Find("Words");
    ASSERT_NE(words->states[KI_STATE_INACTIVE]->scene, nullptr);
    KiElement_GetVisual(words, &sprite, &scene, &set);
    EXPECT_EQ(scene, nullptr);
    KiElement_SetVisualTime(words, 1.0f);
    EXPECT_EQ(KiElement_GetVisualTime(words), 0.0f);
    EXPECT_NE(Scene_GetTime(words->states[KI_STATE_INACTIVE]->scene), 1.0f);
    KiElement_GetVisual(Find("Copy"), &sprite, &scene, &set);
    EXPECT_NE(scene, nullptr) << "a push button shows its visual";
    KiElement_SetState(spinner, KI_STATE_DISABLED);
    KiElement_GetVisual(spinner, &sprite, &scene, &set);
    EXPECT_NE(sprite, nullptr);
    EXPECT_EQ(scene, nullptr);
}

TEST_F(KiElementVisualTest, AStateChangeHandsTheVisualOn)
{
    Load(kPage);
    KiElement* spinner = Find("Spinner");
    KiFrontEnd_Tick(fe_, 0.3f); // the frame time of the hand-over
    Scene* inactive = spinner->states[KI_STATE_INACTIVE]->scene;
    Scene* highlighted = spinner->states[KI_STATE_HIGHLIGHTED]->scene;
    Scene_SetTime(inactive, 1.0f);
    KiElement_SetState(spinner, KI_STATE_HIGHLIGHTED);
    EXPECT_NEAR(Scene_GetTime(highlighted), 1.3f, 1e-5f) << "the scene goes on from the one on the screen";

    // Into an anim set from a scene: nothing to hand over. From one anim set
    // to another, the new one moves on from its own time by a frame.
    KiElement_SetState(spinner, KI_STATE_CUSTOM);
    EXPECT_NEAR(KiElement_GetVisualTime(spinner), 0.0f, 1e-5f);
    KiElement_SetVisualTime(spinner, 0.25f);
    KiElement_ChangeState(spinner, KI_STATE_TOGGLED);
    EXPECT_NEAR(KiElement_GetVisualTime(spinner), 0.3f, 1e-5f);
    KiElement_ChangeState(spinner, KI_STATE_CUSTOM);
    EXPECT_NEAR(KiElement_GetVisualTime(spinner), 0.55f, 1e-5f);
    // Changing to the state it is in hands nothing over.
    KiElement_ChangeState(spinner, KI_STATE_CUSTOM);
    EXPECT_NEAR(KiElement_GetVisualTime(spinner), 0.55f, 1e-5f);
}

TEST_F(KiElementVisualTest, TheSceneDrawsInsideItsViewportOverThePage)
{
    Load(kPage);
    KiElement* spinner = Find("Spinner");
    KiElement_SetVisualTime(spinner, 0.0f);
    KiElement_PauseVisual(spinner, 1);
    KiElement_SetState(Find("Copy"), KI_STATE_DISABLED); // it lies where the spinner does
    const std::vector<RwRGBA> frame = Draw();
    const auto background = [&](int x, int y) { return test::Near(At(frame, x, y), 200, 50, 255); };

    // The crate fills the middle of its 240 by 180 viewport at (200, 150); the
    // page shows around it, inside and outside the viewport.
    int crate = 0;
    for (int y = 150; y < 330; ++y)
        for (int x = 200; x < 440; ++x)
            crate += background(x, y) ? 0 : 1;
    EXPECT_GT(crate, 240 * 180 / 4);
    for (const auto& [x, y] : {std::pair{280, 200}, {360, 200}, {280, 280}, {360, 280}})
        EXPECT_FALSE(background(x, y)) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{201, 151}, {438, 328}, {100, 240}, {520, 240}, {320, 100}, {320, 400}})
        EXPECT_TRUE(background(x, y)) << x << ", " << y;
    for (int y = 0; y < 480; y += 4)
        for (int x = 0; x < 640; x += 4)
        {
            if (x < 200 || x >= 440 || y < 150 || y >= 330)
            {
                ASSERT_TRUE(background(x, y)) << "outside the viewport at " << x << ", " << y;
            }
        }
    // The 2D pass goes on after the nested view: the marker lies over the crate.
    EXPECT_TRUE(test::Near(At(frame, 320, 240), 255, 255, 255));

    // Turned about y the crate looks otherwise, and the eye and the node are back after drawing.
    Node* eye = Scene_GetCameraNode(spinner->states[KI_STATE_INACTIVE]->scene, 0, nullptr);
    Vector3d before, after;
    Node_GetWorldPosition(eye, &before);
    const float angles[3] = {0.0f, 0.6f, 0.0f};
    KiElement_SetVisualRotation(spinner, angles);
    const std::vector<RwRGBA> turned = Draw();
    int changed = 0;
    for (int y = 150; y < 330; ++y)
        for (int x = 200; x < 440; ++x)
            changed += test::Near(At(turned, x, y), At(frame, x, y).red, At(frame, x, y).green, At(frame, x, y).blue)
                           ? 0
                           : 1;
    EXPECT_GT(changed, 500);
    EXPECT_FALSE(test::Near(At(turned, 280, 240), 200, 50, 255)) << "still seen from the same eye";
    Node_GetWorldPosition(eye, &after);
    EXPECT_NEAR(after.x, before.x, 1e-4f);
    EXPECT_NEAR(after.y, before.y, 1e-4f);
    EXPECT_NEAR(after.z, before.z, 1e-4f);
    Vector3d at, up;
    Node_GetOrientation(KiElement_GetVisualNode(spinner), &at, &up);
    EXPECT_NEAR(at.z, 1.0f, 1e-5f);
    EXPECT_NEAR(up.y, 1.0f, 1e-5f);
}

// Crates in boxes of several shapes over the background, each box one row of
// a table: x, y, width, height.
constexpr float kBoxes[][4] = {{0, 0, 240, 180}, {260, 0, 360, 180}, {0, 220, 300, 100}, {320, 220, 300, 240}};

// A front end of one page, "Main", holding the elements given.
std::string MainPage(const std::string& elements)
{
    return "KiFrontEnd {\n Pages {\n Main {\n Elements {\n" + elements + "}\n }\n }\n }\n";
}

std::string ShapesPage()
{
    std::string elements;
    for (const auto& b : kBoxes)
        elements += "Crate" + std::to_string(int(b[0])) + "x" + std::to_string(int(b[1])) +
                    " {\n Type = KiElement_Type_Visual\n DefaultData {\n Area = 1\n Offset = " +
                    std::to_string(b[0]) + "," + std::to_string(b[1]) + "\n Size = " + std::to_string(b[2]) + "," +
                    std::to_string(b[3]) + "\n Visual = Scenes\\Interface\\Crate.lws\n }\n }\n";
    elements += "Background {\n Type = KiElement_Type_Visual\n DefaultData {\n Area = 1\n Offset = 0,0\n Size = "
                "640,480\n Visual = 200,50,255,255\n }\n }\n";
    return MainPage(elements);
}

// The crate's width over its height in its first box, on the virtual screen.
constexpr float kCrateRatio = 0.985f;

// Draws the crates and checks them: on the virtual screen, whatever the window,
// each crate's width over its height is the first box's, and its height
// follows its box's height.
void CheckProportions(const std::vector<RwRGBA>& frame, int width, int height)
{
    const float sx = float(width) / 640.0f, sy = float(height) / 480.0f;
    const auto background = [&](int x, int y) { return test::Near(frame[size_t(y) * size_t(width) + size_t(x)], 200, 50, 255); };
    float ratio[4] = {};
    float tall[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        const int x0 = int(kBoxes[i][0] * sx), y0 = int(kBoxes[i][1] * sy);
        const int x1 = int((kBoxes[i][0] + kBoxes[i][2]) * sx), y1 = int((kBoxes[i][1] + kBoxes[i][3]) * sy);
        int left = x1, right = x0 - 1, top = y1, bottom = y0 - 1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (!background(x, y))
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GT(right, left) << i;
        ASSERT_GT(bottom, top) << i;
        EXPECT_GT(left, x0) << i << ": the crate lies inside its box";
        EXPECT_LT(right, x1 - 1) << i;
        ratio[i] = (float(right - left + 1) / sx) / (float(bottom - top + 1) / sy);
        tall[i] = float(bottom - top + 1) / sy / kBoxes[i][3];
    }
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(ratio[i], kCrateRatio, kCrateRatio * 0.05f) << "box " << i;
        EXPECT_NEAR(tall[i], tall[0], tall[0] * 0.05f) << "box " << i;
    }
}

TEST_F(KiElementVisualTest, TheVisualKeepsItsProportionsInABoxOfAnyShape)
{
    Load(ShapesPage().c_str());
    CheckProportions(Draw(), width_, height_);
}

// A wide window: the page stretches to fill it, the visuals with it.
class KiElementVisualWideTest : public KiElementVisualTest
{
protected:
    void SetUp() override
    {
        screen_[0] = 960;
        screen_[1] = 540;
        KiElementVisualTest::SetUp();
    }
};

TEST_F(KiElementVisualWideTest, TheVisualKeepsItsProportionsOnAWideWindow)
{
    Load(ShapesPage().c_str());
    CheckProportions(Draw(), width_, height_);
}

TEST_F(KiElementVisualTest, TextDrawsOverItsElementsOwnVisual)
{
    Load(MainPage(R"(
                Labelled {
                    Type = KiElement_Type_PushButton
                    DefaultData {
                        Area = 1
                        Offset = 200,150
                        Size = 240,180
                        Visual = Scenes\Interface\Crate.lws
                        Colour = 0:255:0:255
                        TextFont = Language\Fonts\Primary\PrimaryFont.met
                        TextHeight = 40
                        TextCallback = KiCallback_StaticText,WWWW
                    }
                }
)")
             .c_str());
    KiFrontEnd_Tick(fe_, kFrame);
    const std::vector<RwRGBA> frame = Draw();
    // The crate in the box, and the green text drawn after it in the 2D pass over it.
    int crate = 0, text = 0;
    for (int y = 150; y < 330; ++y)
        for (int x = 200; x < 440; ++x)
        {
            const RwRGBA p = At(frame, x, y);
            crate += test::Near(p, 0, 0, 0) ? 0 : 1;
            text += p.green > p.red + 100 && p.green > p.blue + 100 ? 1 : 0;
        }
    EXPECT_GT(crate, 240 * 180 / 4);
    EXPECT_GT(text, 50);
}

// How many of the scene's lights are on in the world.
int LightsOn(const Scene* scene)
{
    int on = 0;
    for (uint32_t i = 0; scene->lights && i < scene->lightCount; ++i)
        on += scene->lights[i] && scene->lights[i]->on ? 1 : 0;
    return on;
}

TEST_F(KiElementVisualTest, AScenesLightsAreOnOnlyWhileItsVisualDraws)
{
    Load(MainPage(R"(
                Lit {
                    Type = KiElement_Type_Visual
                    DefaultData {
                        Area = 1
                        Offset = 0,0
                        Size = 160,120
                        Visual = Scenes\Tracks\SampleMap.lws,CreateLights
                    }
                }
)")
             .c_str());
    KiElement* lit = Find("Lit");
    const Scene* shown = KiElement_GetCurrentState(lit)->scene;
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->lights, nullptr);
    // Every block holds the lights of its own instance, all off in the world.
    for (const KiElementState* s : lit->states)
    {
        ASSERT_NE(s->scene->lights, nullptr);
        EXPECT_EQ(LightsOn(s->scene), 0);
    }
    // While the view draws, the shown block's lights are on and no other's.
    struct Seen
    {
        const KiElement* element;
        int shown = -1, others = 0;
    } seen{lit};
    const auto look = [](Viewport*, Node*, void* data) {
        Seen* seen = static_cast<Seen*>(data);
        const KiElementState* current = KiElement_GetCurrentState(seen->element);
        seen->shown = LightsOn(current->scene);
        for (const KiElementState* s : seen->element->states)
            seen->others += s != current ? LightsOn(s->scene) : 0;
    };
    Camera_SetPreRenderCallback(KiElement_GetCurrentState(lit)->visualCamera, look, &seen);
    Draw();
    EXPECT_GT(seen.shown, 0);
    EXPECT_EQ(seen.others, 0);
    EXPECT_EQ(LightsOn(shown), 0) << "off again after the view";
}

TEST_F(KiElementVisualTest, TheSamplePageShowsItsSpinningCrate)
{
    LoadSample();
    ASSERT_NE(page_, nullptr);
    KiFrontEnd_Tick(fe_, kFrame);
    KiElement* crate = Find("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_FLOAT_EQ(KiElement_GetVisualLength(crate), 2.0f);
    const std::vector<RwRGBA> frame = Draw();
    // Drawn over black in its box (500, 390) to (620, 480), and nothing right of it.
    int lit = 0;
    for (int y = 390; y < 480; ++y)
        for (int x = 500; x < 620; ++x)
            lit += test::Near(At(frame, x, y), 0, 0, 0) ? 0 : 1;
    EXPECT_GT(lit, 120 * 90 / 4);
    EXPECT_FALSE(test::Near(At(frame, 560, 435), 0, 0, 0));
    for (int y = 390; y < 480; y += 2)
        EXPECT_TRUE(test::Near(At(frame, 630, y), 0, 0, 0)) << y;
}

TEST_F(KiElementVisualTest, TheSampleButtonsTextsStandApartFromTheirBacks)
{
    LoadSample();
    ASSERT_NE(page_, nullptr);
    KiController* player = KiController_Create();
    KiController_BindDevices(player, 0);
    ASSERT_EQ(KiController_Load(player, "Configs\\Controller\\ControllerPC_1.cfg"), 1);
    InputDevice* keyboard = Input_GetDevice(INPUT_KEYBOARD, 0);
    ASSERT_NE(keyboard, nullptr);
    const auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i)
        {
            KiFrontEnd_Tick(fe_, kFrame);
            KiFrontEnd_Render(fe_); // outside a camera update: ends the frame's layouts
        }
    };
    run(60);
    ASSERT_EQ(KiPage_GetFocus(page_), Find("Start"));

    // Each button's box: its back's colour around a text of another colour,
    // with every element of the page drawn.
    struct Case
    {
        const char* button;
        RwRGBA back, text;
    };
    const auto check = [&](const std::vector<Case>& cases) {
        const std::vector<RwRGBA> frame = Draw();
        for (const Case& c : cases)
        {
            float r[4];
            KiElement_GetBounds(Find(c.button), r, 1);
            int back = 0, text = 0;
            for (int y = int(r[1]); y < int(r[1] + r[3]); ++y)
                for (int x = int(r[0]); x < int(r[0] + r[2]); ++x)
                {
                    back += test::Near(At(frame, x, y), c.back.red, c.back.green, c.back.blue) ? 1 : 0;
                    text += test::Near(At(frame, x, y), c.text.red, c.text.green, c.text.blue) ? 1 : 0;
                }
            EXPECT_GT(back, int(r[2] * r[3]) / 2) << c.button;
            EXPECT_GT(text, 20) << c.button;
        }
    };
    check({{"Start", {90, 90, 170, 255}, {255, 255, 255, 255}}, {"Sound", {60, 60, 90, 255}, {200, 200, 230, 255}}});

    // Held, the start button shows its Pressed look.
    const uint32_t kReturn = 28;
    keyboard->current[kReturn] = 1.0f;
    run(30);
    EXPECT_EQ(KiElement_GetState(Find("Start")), uint32_t(KI_STATE_PRESSED));
    check({{"Start", {200, 200, 255, 255}, {30, 30, 80, 255}}});
    keyboard->current[kReturn] = 0.0f;
    run(30);
    EXPECT_EQ(KiElement_GetState(Find("Start")), uint32_t(KI_STATE_HIGHLIGHTED));
    KiController_Destroy(&player);
}
} // namespace
