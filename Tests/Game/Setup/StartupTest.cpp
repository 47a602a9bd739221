/*
 * Starts the shell in a copy of the game data and checks what the start-up made of its
 * configuration: the sizes of the engine's pools and of the physics world, the secondary fonts,
 * and the images of the loading screen. A test first writes, renames or removes files in the
 * copied folder, then calls StartShell, then reads the results through the game's own getters. The
 * order matters, because the files are read while the shell starts. The physics world is looked at
 * after a further call to Game_Init.
 */
#include "../ShellFixture.h"

#include "Engine/Base/Pool.h"
#include "Engine/Sound/SoundList.h"
#include "Game/Physics/GamePhysics.h"
#include "Game/Setup/Fonts.h"
#include "Game/Setup/ListSizes.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Anim/AnimTrigger.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Node.h"
#include "Scene/Mesh/Mesh.h"
#include "Scene/Sprite/Font.h"
#include "Scene/Sprite/Sprite.h"

#include <cstring>

namespace
{
using StartupTest = test::ShellTest;

TEST_F(StartupTest, TheListSizesSizeEveryEnginePoolAndTheWorld)
{
    // Pairs the name of a line in the size file with the getter of the pool it should size, so a
    // line wired to the wrong pool shows up as a wrong count.
    const struct
    {
        const char* name;
        Pool* (*pool)();
    } pools[] = {
        {"frameList", Node_GetPool},
        {"configList", Config_GetEntryPool},
        {"configSetList", Config_GetFilePool},
        {"lwsList", Scene_GetPool},
        {"lwsSharedObjectList", Scene_GetNameTable},
        {"meshList", Mesh_GetPool},
        {"meshSharedObjectList", Mesh_GetNameTable},
        {"fontList", Font_GetPool},
        {"sprite3DList", QuadBatch_GetTexturePool},
        {"particleList", Particle_GetPool},
        {"soundFXList", SoundList_GetPool},
        {"viewportList", Camera_GetViewportPool},
        {"animTriggerList", AnimTrigger_GetDefinitionPool},
        {"animTriggerShareList", AnimTrigger_GetCache},
    };
    // A count of its own for each pool, none a whole number of blocks.
    std::string file = "meshMaterialList,4100\nmeshTextureList,8200\n"
                       "khtkrigidbody,70\nkhtkactiverigidbody,71\nkhtkgeometry,72\nkhtkvehicle,9\n";
    // Counts rise by 37 from 100, so frameList gets 100, configList 137 and the last pool 581. No
    // two are alike, which tells a mix-up from a match.
    auto count = [](size_t i) { return static_cast<int32_t>(100 + 37 * i); };
    for (size_t i = 0; i < std::size(pools); ++i)
        file += std::string(pools[i].name) + "," + std::to_string(count(i)) + "\n";
    test::WriteFile("DATA/configs/listSizes.cfg", file);
    StartShell();
    for (size_t i = 0; i < std::size(pools); ++i)
    {
        Pool* pool = pools[i].pool();
        ASSERT_NE(pool, nullptr) << pools[i].name;
        EXPECT_EQ(pool->preallocated, count(i)) << pools[i].name;
        // The free list may round its capacity, so the count is cut down to whole blocks of 32
        // before comparing: for 137 at least 128 is expected.
        EXPECT_GE(RwFreeListGetCapacity(pool->freeList), count(i) / 32 * 32) << pools[i].name;
    }
    // No line above names the sprite pool or its cache; both hold 512 whatever the file says.
    EXPECT_EQ(Sprite_GetPool()->preallocated, 512);
    EXPECT_EQ(Sprite_GetCache()->preallocated, 512);
    const uint32_t* sizes = Game_GetListSizes();
    EXPECT_EQ(sizes[kListMeshMaterial], 4100u); // read, and not given to any pool
    EXPECT_EQ(sizes[kListMeshTexture], 8200u);

    // The four khtk counts are checked on the world that exists after this call; starting the
    // shell is not enough for this check.
    Game_Init(Process_GetCurrent());
    KhWorld* world = Game_GetPhysicsWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->rigidBodies->preallocated, 70);
    EXPECT_EQ(world->synced->preallocated, 71);
    EXPECT_EQ(world->geometries->preallocated, 72);
    EXPECT_EQ(world->vehicleCapacity, 9u);
}

// With AnimatingFont on, the secondary fonts are three faces of one folder,
// the fourth repeating the second.
void ExpectAnimatingFonts(const char* folder)
{
    // Needs a started shell. Neighbouring faces must differ and the font at index 3 must be the
    // very object at index 1, so pointers are compared, not names.
    EXPECT_EQ(FrontEnd_GetData()->animatingFont, 1u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        Font* font = Game_GetSecondaryFontByIndex(i);
        ASSERT_NE(font, nullptr) << i;
        EXPECT_NE(std::strstr(font->name, folder), nullptr) << font->name;
    }
    EXPECT_NE(Game_GetSecondaryFontByIndex(0), Game_GetSecondaryFontByIndex(1));
    EXPECT_NE(Game_GetSecondaryFontByIndex(1), Game_GetSecondaryFontByIndex(2));
    EXPECT_EQ(Game_GetSecondaryFontByIndex(3), Game_GetSecondaryFontByIndex(1));
}

constexpr const char* kAnimatingFonts = "Fonts {\n AnimatingFont = TRUE\n}\n";

TEST_F(StartupTest, AnimatingSecondaryFontsAreThreeFaces)
{
    test::WriteConfigFile("Configs\\FrontEnd\\Load.cfg", kAnimatingFonts);
    StartShell();
    ExpectAnimatingFonts("SecondaryPC");
}

TEST_F(StartupTest, WithoutThePCFontsTheSecondaryFontsFallBack)
{
    test::WriteConfigFile("Configs\\FrontEnd\\Load.cfg", kAnimatingFonts);
    // The rename removes the preferred folder and supplies the fallback in one step, with the same
    // faces in it. It touches just the test's own copy of the data.
    std::filesystem::rename("DATA/Language/Fonts/SecondaryPC", "DATA/Language/Fonts/SecondaryPS2");
    StartShell();
    ExpectAnimatingFonts("SecondaryPS2");
}

TEST_F(StartupTest, ABarTakesThePlaceOfTheIndicatorAndStillFontsAreOne)
{
    // A bar and an indicator are both given, so the null indicator below shows that the bar wins.
    // The bar's size and the main loading image are left out on purpose: they must come back as 0
    // and an empty name.
    test::WriteConfigFile("Configs\\FrontEnd\\Load.cfg", "Images {\n"
                                                     " LoadingFrame = Textures\\FrontEnd\\LoadFrame.png\n"
                                                     " LoadingBar = Textures\\FrontEnd\\LoadIndicator.png\n"
                                                     " LoadingIndicator = Textures\\FrontEnd\\LoadFrame.png\n"
                                                     " LoadingBarPos = 10, 20\n"
                                                     " LoadingScreenDemo = Textures\\Demo.png\n"
                                                     "}\nFonts {\n AnimatingFont = FALSE\n}\n");
    StartShell();
    const FrontEndData* data = FrontEnd_GetData();
    EXPECT_NE(data->loadingBar, nullptr);
    EXPECT_EQ(data->loadingIndicator, nullptr);
    EXPECT_FLOAT_EQ(data->loadingBarPos[1], 20.0f);
    EXPECT_FLOAT_EQ(data->loadingBarSize[0], 0.0f);
    EXPECT_STREQ(data->loadingImageNames[kLoadingImageDemo], "Textures\\Demo.png");
    EXPECT_STREQ(data->loadingImageNames[kLoadingImageMain], "");
    EXPECT_EQ(data->animatingFont, 0u);
    ASSERT_NE(Game_GetSecondaryFontByIndex(0), nullptr);
    // Without animation one font serves all the indices, so each must return the same pointer as
    // index 0.
    for (uint32_t i = 1; i < kSecondaryFonts; ++i)
        EXPECT_EQ(Game_GetSecondaryFontByIndex(i), Game_GetSecondaryFontByIndex(0)) << i;
}

TEST_F(StartupTest, WithoutTheLoadingFileTheFontsDoNotAnimate)
{
    // The loading file is gone with this folder, so there is neither a frame image nor a font
    // setting to read.
    std::filesystem::remove_all("DATA/[Cache]");
    StartShell();
    const FrontEndData* data = FrontEnd_GetData();
    EXPECT_EQ(data->loadingFrame, nullptr);
    EXPECT_EQ(data->animatingFont, 0u);
    EXPECT_EQ(Game_GetSecondaryFontByIndex(2), Game_GetSecondaryFontByIndex(0));
}
} // namespace
