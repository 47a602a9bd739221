/*
 * Checks what a load makes of a mesh's materials: directives, texture sequences, environment maps
 * and the texture copies it puts in the cache. The first group of tests reads this from the
 * material, the mesh data and the files on disk, using helpers that turn a cache name into a path
 * of the working folder. The second group draws the same samples and judges colours in the frame.
 * Input files must be in place before the load, since the load reads and copies them. The material
 * effects flag, the source folder and the coefficient override are not tied to one mesh, so a test
 * that changes one sets it back.
 */
#include "Scene/Mesh/Mesh.h"

#include "Engine/Core/EngineFlags.h"
#include "Engine/Data/FileSys.h"
#include "Kits/Graphics/Image/RwTexture.h"
#include "Kits/Graphics/World/RpWorld.h"
#include "MeshFixture.h"
#include "Scene/Graph/Light.h"
#include "Scene/Sprite/Sprite.h"
#include "Tools/ConfigSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// A cache path as a path of the working folder.
std::string OnDisk(std::string path)
{
    // The slashes are changed first because the prefix test below looks for a forward slash.
    for (char& c : path)
        c = c == '\\' ? '/' : c;
    // Both spellings of the folder end up as one, which matters where file names are
    // case-sensitive: "Data\a.bmp" and "a.bmp" both give "DATA/a.bmp".
    if (path.compare(0, 5, "Data/") == 0 || path.compare(0, 5, "DATA/") == 0)
        return "DATA/" + path.substr(5);
    return "DATA/" + path;
}

// Gives the place on disk where the cached copy of a texture is expected, whether or not it
// exists.
std::string CacheOf(const char* name, const char* extension, const char* platform = nullptr)
{
    char path[256];
    Cache_PathForName(path, sizeof path, name, 1, "%s", extension);
    std::string p = path;
    if (platform)
    {
        // The platform folder goes in just before the file name: "a\b.bmp" with "pc" becomes
        // "a\pc\b.bmp".
        const size_t slash = p.rfind('\\');
        p = p.substr(0, slash) + "\\" + platform + p.substr(slash);
    }
    return OnDisk(p);
}

// The material belongs to the mesh's geometry, so the pointer is good only while that mesh is
// loaded. The geometry must have at least one material.
RpMaterial* FirstMaterial(const Mesh* mesh)
{
    return RpGeometryGetMaterial(RpAtomicGetGeometry(mesh->data->atomic), 0);
}

class MeshMaterialTest : public test::MeshFixture
{
protected:
    // Tests may end with meshes still loaded. They are freed here, before the base class takes
    // down its own state.
    void TearDown() override
    {
        Mesh_DestroyAll();
        SceneTest::TearDown();
    }

    // Compiles a settings source where the engine loads it by name.
    static void WriteSettings(const char* name, const std::string& source)
    {
        // The path is built with the same arguments as in CopySampleConfig, so written and copied
        // settings land in the same place.
        char path[64];
        Cache_PathForName(path, sizeof path, name, 0, "cfb");
        const std::string file = OnDisk(path);
        // The working folder starts with only the sample objects, so the cache folder may have to
        // be made first.
        fs::create_directories(fs::path(file).parent_path());
        std::vector<ConfigSourceEntry> entries;
        std::string error;
        ASSERT_TRUE(ConfigSource_Parse(source, &entries, &error)) << error;
        ASSERT_TRUE(ConfigSource_Write(entries, file.c_str()));
    }
};

TEST_F(MeshMaterialTest, ImageSequenceBecomesAListInTheCacheAndATextureAnimation)
{
    // The settings must be there before the load, which takes the index list and the periods from
    // them.
    CopySampleConfig("Objects\\Samples\\flame001.sqt");
    Mesh* flame = Mesh_Load("Objects\\Samples\\Flame", 0);
    ASSERT_NE(flame, nullptr);
    RpMaterial* material = FirstMaterial(flame);
    const char* directive = Mesh_GetMaterialDirective(material);
    ASSERT_NE(directive, nullptr);
    // The material keeps only the path of the list file; the image names are in the file itself,
    // one to a line in playing order.
    char list[256];
    Cache_PathForName(list, sizeof list, "Objects\\Samples\\Flame0", 0, "seq");
    EXPECT_EQ(std::string(directive), std::string("SEQ:") + list);
    std::ifstream in(OnDisk(list));
    std::stringstream lines;
    lines << in.rdbuf();
    EXPECT_EQ(lines.str(), "Objects\\Samples\\flame001.bmp\nObjects\\Samples\\flame002.bmp\n"
                           "Objects\\Samples\\flame003.bmp\n");
    for (const char* frame : {"flame001", "flame002", "flame003"})
        EXPECT_TRUE(fs::exists(CacheOf((std::string("DATA\\Objects\\Samples\\") + frame + ".bmp").c_str(), "bmp")))
            << frame;

    ASSERT_EQ(flame->data->textureAnimCount, 1u);
    TextureAnim& anim = flame->data->textureAnims[0];
    EXPECT_EQ(anim.material, material);
    ASSERT_EQ(anim.textureCount, 3u);
    ASSERT_EQ(anim.indexCount, 4u);
    // Three textures make four steps, forwards and back again, so the index count and the texture
    // count must not be mixed up.
    EXPECT_EQ(std::vector<uint32_t>(anim.indexList, anim.indexList + 4), (std::vector<uint32_t>{0, 1, 2, 1}));
    EXPECT_FLOAT_EQ(anim.minimumPeriod, 0.06f);
    EXPECT_FLOAT_EQ(anim.maximumPeriod, 0.12f);
    // The load may start the animation anywhere from 0 up to 1, so only the range can be checked.
    EXPECT_GE(flame->textureTime, 0.0f);
    EXPECT_LT(flame->textureTime, 1.0f);

    // Fixed frames and then the texture time pick from the index list.
    for (uint32_t frame : {0u, 1u, 2u, 3u, 4u, 7u})
    {
        Mesh_SetTextureFrame(flame, int32_t(frame));
        Mesh_UpdateTextureAnims(flame);
        // Frames wrap at the index count: frame 7 is step 7 % 4 = 3, which holds index 1.
        EXPECT_EQ(RpMaterialGetTexture(material), anim.textures[anim.indexList[frame % 4]]) << frame;
    }
    // A negative frame ends the fixed choice, and the texture time counts again.
    Mesh_SetTextureFrame(flame, -1);
    // With both periods equal the step length is certain. Time 0.2 is step 2 (0.2 / 0.08 = 2.5)
    // and shows texture 2; time 0.33 is step 4, which wraps to texture 0.
    anim.minimumPeriod = anim.maximumPeriod = 0.08f;
    for (const auto& [time, texture] : std::vector<std::pair<float, uint32_t>>{{0.05f, 0}, {0.1f, 1}, {0.2f, 2},
                                                                                {0.25f, 1}, {0.33f, 0}})
    {
        Mesh_SetTextureTime(flame, time);
        Mesh_UpdateTextureAnims(flame);
        EXPECT_EQ(RpMaterialGetTexture(material), anim.textures[texture]) << time;
    }
}

// Indices outside the sequence are held to its last texture; an empty list,
// like a missing one, plays every texture in order.
TEST_F(MeshMaterialTest, SettingsGivePeriodsAndACheckedIndexList)
{
    struct Case
    {
        const char* source;
        std::vector<uint32_t> indices;
        float minimum, maximum;
    };
    // An index that is too high becomes the last one and a negative one the first: 0,7,2,-1 gives
    // 0,2,2,0. A single TIME sets both periods, while a minimum of 0 sends both to 0.08, whatever
    // the maximum. The null source stands for a settings file that does not exist.
    const Case cases[] = {
        {"SQT {\n TIME = 0.2\n IndexList = 2,0\n}\n", {2, 0}, 0.2f, 0.2f},
        {"SQT {\n TIME = 0|0.5\n IndexList = 0,7,2,-1\n}\n", {0, 2, 2, 0}, 0.08f, 0.08f},
        {"SQT {\n IndexList = \"\"\n}\n", {0, 1, 2}, 0.08f, 0.08f},
        {"SQT {\n TIME = 0.1|0.3\n}\n", {0, 1, 2}, 0.1f, 0.3f},
        {nullptr, {0, 1, 2}, 0.08f, 0.08f},
    };
    Mesh* box = Mesh_Load("Objects\\Samples\\TexturedBox", kMeshLoadNoShare);
    ASSERT_NE(box, nullptr);
    RpMaterial* material = FirstMaterial(box);
    int n = 0;
    for (const Case& c : cases)
    {
        // Each case has its own name, so the case without settings cannot pick up a file written
        // by an earlier one.
        const std::string name = "Objects\\Samples\\Case" + std::to_string(n++);
        SCOPED_TRACE(name);
        if (c.source)
            WriteSettings((name + ".sqt").c_str(), c.source);
        // This leaves the new animation as the only one on the material, so no earlier case can
        // choose its texture.
        Mesh_FreeTextureAnims(box);
        TextureAnim* anim = Mesh_AddTextureAnim(box, material);
        ASSERT_NE(anim, nullptr);
        // Empty textures will do, because only their pointers are compared.
        for (int i = 0; i < 3; ++i)
            TextureAnim_AddTexture(anim, RwTextureCreate(nullptr));
        // The settings are found by the image's name with its extension exchanged, here from
        // ".BMP" to ".sqt".
        Mesh_LoadTextureAnim(anim, (name + ".BMP").c_str());
        EXPECT_EQ(std::vector<uint32_t>(anim->indexList, anim->indexList + anim->indexCount), c.indices);
        EXPECT_FLOAT_EQ(anim->minimumPeriod, c.minimum);
        EXPECT_FLOAT_EQ(anim->maximumPeriod, c.maximum);
        // Eight frames run past the end of both list lengths, 2 and 3, so the wrap is tested too.
        for (uint32_t frame = 0; frame < 8; ++frame)
        {
            Mesh_SetTextureFrame(box, int32_t(frame));
            Mesh_UpdateTextureAnims(box);
            EXPECT_EQ(RpMaterialGetTexture(material), anim->textures[c.indices[frame % c.indices.size()]]);
        }
    }
    // Without textures nothing is shown and nothing is read.
    Mesh_FreeTextureAnims(box);
    // The settings of Case0 do exist and list two indices, so a count that stays 0 shows that the
    // empty animation stopped the read.
    ASSERT_NE(Mesh_AddTextureAnim(box, material), nullptr);
    Mesh_LoadTextureAnim(&box->data->textureAnims[0], "Objects\\Samples\\Case0.bmp");
    EXPECT_EQ(box->data->textureAnims[0].indexCount, 0u);
    RwTexture* before = RpMaterialGetTexture(material);
    Mesh_UpdateTextureAnims(box);
    EXPECT_EQ(RpMaterialGetTexture(material), before);
}

TEST_F(MeshMaterialTest, ReflectionImagesBecomeEnvironmentMapsOnlyWithMaterialEffects)
{
    Mesh* chrome = Mesh_Load("Objects\\Samples\\Chrome", kMeshLoadNoShare);
    ASSERT_NE(chrome, nullptr);
    RpMaterial* material = FirstMaterial(chrome);
    ASSERT_NE(Mesh_GetMaterialDirective(material), nullptr);
    // The directive holds the coefficient with two decimals and then the image; the effect on the
    // material must carry the same 0.7.
    EXPECT_STREQ(Mesh_GetMaterialDirective(material), "ENV:0.70|Objects\\Samples\\horizon.bmp");
    EXPECT_EQ(RpMatFXMaterialGetEffects(material), rpMATFXEFFECTENVMAP);
    EXPECT_NE(RpMatFXMaterialGetEnvMapTexture(material), nullptr);
    EXPECT_NEAR(RpMatFXMaterialGetEnvMapCoefficient(material), 0.7f, 1e-6f);
    EXPECT_TRUE(RpMatFXAtomicQueryEffects(chrome->data->atomic));
    EXPECT_EQ(chrome->data->envTextureCount, 1u);
    // The geometry gives up its plain texture and material colour flags but keeps normals, from
    // which the reflection is worked out, and a second set of coordinates.
    const RwUInt32 format = RpGeometryGetFlags(RpAtomicGetGeometry(chrome->data->atomic));
    EXPECT_EQ(format & (rpGEOMETRYTEXTURED | rpGEOMETRYMODULATEMATERIALCOLOR), 0u);
    EXPECT_EQ(format & (rpGEOMETRYNORMALS | rpGEOMETRYTEXTURED2), RwUInt32(rpGEOMETRYNORMALS | rpGEOMETRYTEXTURED2));

    // The environment texture shows the sprite's picture; the sprite keeps it.
    Sprite* sprite = Sprite_Load("Objects\\Samples\\tiles.bmp");
    ASSERT_NE(sprite, nullptr);
    RwTexture* env = RpMatFXMaterialGetEnvMapTexture(material);
    Mesh_SetEnvMapFromSprite(chrome, sprite);
    const RwRaster* shown = RwTextureGetRaster(env);
    // The raster shown is a child of the sprite's tile, so it uses the tile's pixels while the
    // sprite still holds the tile itself.
    EXPECT_EQ(RwRasterGetParent(shown), sprite->tileRasters[0]);
    // Setting the same sprite again must keep the raster and not make a second child.
    Mesh_SetEnvMapFromSprite(chrome, sprite);
    EXPECT_EQ(RwTextureGetRaster(env), shown) << "already shown";
    Sprite_Destroy(&sprite);

    // An environment texture beyond the 64th is not applied.
    chrome->data->envTextureCount = kMeshMaxEnvTextures;
    // Only the count is raised, which tests the limit without loading 64 images. The call has to
    // refuse before it writes a slot.
    EXPECT_EQ(Mesh_SetMaterialEnvMap(chrome, "Objects\\Samples\\horizon.bmp", material, 0.5f), 0);
    // The true count comes back before anything walks the array, which holds one texture.
    chrome->data->envTextureCount = 1;

    // A mesh read from a stream reads the copy in the cache and keeps its
    // coefficient unless the override is set.
    chrome->state |= kMeshFromCache;
    struct Override
    {
        float value, coefficient;
    };
    // A negative override means none: the material keeps its 0.7 and the 0.5 passed in is ignored.
    // An override of 0.25 replaces it.
    for (const Override& o : {Override{-1.0f, 0.7f}, Override{0.25f, 0.25f}})
    {
        Mesh_SetEnvMapCoefficient(o.value);
        // Each call that succeeds adds a texture at the end and does not replace the last one, so
        // the new one is at the old count.
        const uint32_t count = chrome->data->envTextureCount;
        EXPECT_EQ(Mesh_SetMaterialEnvMap(chrome, "Objects\\Samples\\horizon.bmp", material, 0.5f), 1);
        ASSERT_EQ(chrome->data->envTextureCount, count + 1);
        RwTexture* cached = chrome->data->envTextures[count];
        EXPECT_EQ(RpMatFXMaterialGetEnvMapTexture(material), cached);
        char path[256];
        Cache_PathForName(path, sizeof path, "Data\\Objects\\Samples\\horizon.bmp", 1, "bmp");
        // The texture is named after the file it was read from, which tells the cached copy from
        // the source image.
        EXPECT_STREQ(RwTextureGetName(cached), path);
        EXPECT_NEAR(RpMatFXMaterialGetEnvMapCoefficient(material), o.coefficient, 1e-6f);
    }
    Mesh_SetEnvMapCoefficient(-1.0f);
    Mesh_Destroy(&chrome);

    // The flag matters during the load, so it is off for that one call and on again before the
    // checks. The material then has neither directive nor effect.
    EngineFlags_SetEnabled(RWKILN_FLAGS_MATERIALEFFECTS, 0);
    Mesh* plain = Mesh_Load("Objects\\Samples\\Chrome", kMeshLoadNoShare);
    EngineFlags_SetEnabled(RWKILN_FLAGS_MATERIALEFFECTS, 1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Mesh_GetMaterialDirective(FirstMaterial(plain)), nullptr);
    EXPECT_EQ(RpMatFXMaterialGetEffects(FirstMaterial(plain)), rpMATFXEFFECTNULL);
    EXPECT_EQ(plain->data->envTextureCount, 0u);
}

TEST_F(MeshMaterialTest, TexturesAreCopiedToTheCacheWithMasksVariantsAndPlatformFolders)
{
    const fs::path samples = "DATA/Objects/Samples";
    // Any image can serve as the mask, since the mask is found by its name alone.
    fs::copy_file(samples / "flame001.bmp", samples / "crate_Mask.bmp");
    fs::copy_file(samples / "crate.bmp", samples / "crate.bmp.dds");
    fs::create_directories(samples / "pc");
    fs::copy_file(samples / "flame001.bmp", samples / "pc/crate.bmp"); // 8 by 8, the crate 16 by 16
    fs::create_directories(samples / "xbox");
    fs::copy_file(samples / "crate.bmp", samples / "xbox/crate_Mask.bmp.dds");

    Mesh* box = Mesh_Load("Objects\\Samples\\TexturedBox", 0);
    ASSERT_NE(box, nullptr);
    const char* crate = "DATA\\Objects\\Samples\\crate.bmp";
    const char* mask = "DATA\\Objects\\Samples\\crate_Mask.bmp";
    struct Copy
    {
        std::string path;
        bool made;
    };
    // Each copy needs a source of its own: the pc folder has no dds file and there is no ps2
    // folder, so nothing may appear for those two.
    const Copy copies[] = {
        {CacheOf(crate, "bmp"), true},          {CacheOf(crate, "dds"), true},
        {CacheOf(mask, "bmp"), true},           {CacheOf(crate, "bmp", "pc"), true},
        {CacheOf(mask, "dds", "xbox"), true},   {CacheOf(crate, "dds", "pc"), false},
        {CacheOf(crate, "bmp", "ps2"), false},
    };
    for (const Copy& c : copies)
        EXPECT_EQ(fs::exists(c.path), c.made) << c.path;

    // The platform folder's copy is read first; the mask comes from the cache too.
    RwTexture* texture = RpMaterialGetTexture(FirstMaterial(box));
    ASSERT_NE(texture, nullptr);
    // A width of 8 shows that the pc image was read; the plain crate is 16 wide.
    EXPECT_EQ(RwRasterGetWidth(RwTextureGetRaster(texture)), 8);
    char expected[256];
    // The texture's name stays the plain cache path, without the platform folder its pixels came
    // from.
    Cache_PathForName(expected, sizeof expected, crate, 1, "bmp");
    EXPECT_STREQ(RwTextureGetName(texture), expected);
    EXPECT_EQ(RwTextureGetFilterMode(texture), rwFILTERLINEAR);

    // A painted source is read from its ".bmp" and cached under its own name.
    fs::copy_file(samples / "tiles.bmp", samples / "Paint.bmp");
    // The last part of the path is taken as a file name, so images named without a folder are
    // looked for in Objects\Samples.
    Mesh_SetSourceFolder("Objects\\Samples\\x");
    Mesh_CopyTextureToCache("Paint.psd", nullptr, nullptr);
    // A missing source and a null name must both pass quietly, and the missing one must leave no
    // file in the cache.
    Mesh_CopyTextureToCache("Missing.bmp", nullptr, nullptr);
    Mesh_CopyTextureToCache(nullptr, nullptr, nullptr);
    EXPECT_TRUE(fs::exists(CacheOf("DATA\\Objects\\Samples\\Paint.psd", "psd")));
    EXPECT_FALSE(fs::exists(CacheOf("DATA\\Objects\\Samples\\Missing.bmp", "bmp")));
    Mesh_SetSourceFolder(nullptr);
}
} // namespace

namespace
{
// A mesh at the origin seen from (0, 1.5, -4) in one full viewport.
class MeshLitFrameTest : public MeshMaterialTest
{
protected:
    // Draws the mesh on the caller's node or, if none is given, on one made for this frame. The
    // mesh is taken off again and a caller's node is unhooked before the root goes, so both
    // outlive the call and the caller can still read the node's world matrix.
    std::vector<RwRGBA> Render(Mesh* mesh, Node* node = nullptr)
    {
        Node* root = Node_Create(nullptr);
        Node* item = node ? node : Node_Create(root);
        if (node)
            Node_SetParent(node, root);
        Node_SetMesh(item, mesh);
        std::vector<RwRGBA> frame = RenderFromEye(root);
        Node_SetMesh(item, nullptr);
        if (node)
            Node_SetParent(node, nullptr);
        Node_Destroy(&root);
        return frame;
    }

    // The rows of the centre column that are not the clear colour.
    std::vector<RwRGBA> CentreColumn(const std::vector<RwRGBA>& frame)
    {
        // The rows stay in order from top to bottom but lose their positions, so an index is a
        // share of the mesh's height and not a screen row.
        std::vector<RwRGBA> column;
        for (int y = 0; y < height_; ++y)
        {
            const RwRGBA p = frame[size_t(y) * width_ + width_ / 2];
            // The colour is the one RenderFromEye clears to; mesh pixels close to it are left out
            // as well.
            if (!test::Near(p, 10, 20, 30))
                column.push_back(p);
        }
        return column;
    }

    // A rough brightness from 0 to 765, with alpha left out.
    static int Sum(const RwRGBA& p) { return p.red + p.green + p.blue; }
};

// The crate loaded with its own frame is lit: a light from above shows the top
// face and leaves the front one dark, a light from the eye's side the reverse.
TEST_F(MeshLitFrameTest, LitTexturedBoxShowsTheFacesTheLightReaches)
{
    Mesh* box = Mesh_Load("Objects\\Samples\\TexturedBox", kMeshLoadOwnFrame);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(RpGeometryGetFlags(RpAtomicGetGeometry(box->data->atomic)) & rpGEOMETRYLIGHT);
    Node* lampRoot = Node_Create(nullptr);
    Light* lamp = Light_Create(lampRoot, kLightDirectional);
    ASSERT_NE(lamp, nullptr);
    Light_Enable(lamp, 1);
    struct Case
    {
        Vector3d at, up;
        bool topLit;
    };
    // The first light shines straight down, so its up vector has to be along z, as one along y
    // would be parallel to it. The second shines along z from the eye's side onto the front face.
    const Case cases[] = {{{0, -1, 0}, {0, 0, 1}, true}, {{0, 0, 1}, {0, 1, 0}, false}};
    for (const Case& c : cases)
    {
        Node_SetOrientation(lamp->node, &c.at, &c.up);
        Render(box); // the kit light follows its node from the next view on
        const std::vector<RwRGBA> column = CentreColumn(Render(box));
        // One sixth and five sixths of the way down must fall well inside the two faces. In a
        // column of 60 rows they are rows 10 and 50.
        ASSERT_GT(column.size(), 20u);
        // The top face is above the front face on screen.
        const RwRGBA top = column[column.size() / 6];
        const RwRGBA front = column[column.size() * 5 / 6];
        const RwRGBA& lit = c.topLit ? top : front;
        const RwRGBA& dark = c.topLit ? front : top;
        EXPECT_GT(Sum(lit), 200) << c.topLit;
        EXPECT_LT(Sum(dark), 30) << c.topLit;
    }
    // The lamp goes before the next box is drawn, so that box cannot owe its brightness to it.
    Light_Destroy(lamp);
    Node_Destroy(&lampRoot);

    // Loaded without its own frame it stays prelit white: both faces show the texture.
    Mesh* plain = Mesh_Load("Objects\\Samples\\TexturedBox", 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(RpGeometryGetFlags(RpAtomicGetGeometry(plain->data->atomic)) & rpGEOMETRYLIGHT);
    const std::vector<RwRGBA> column = CentreColumn(Render(plain));
    ASSERT_GT(column.size(), 20u);
    EXPECT_GT(Sum(column[column.size() / 6]), 200);
    EXPECT_GT(Sum(column[column.size() * 5 / 6]), 200);
}

// The flame shows its first, second and third images by the texture frame:
// each is less green than the one before.
TEST_F(MeshLitFrameTest, TextureSequenceFramesShowTheirImages)
{
    CopySampleConfig("Objects\\Samples\\flame001.sqt");
    Mesh* flame = Mesh_Load("Objects\\Samples\\Flame", 0);
    ASSERT_NE(flame, nullptr);
    // One more than the highest green value, so the first image passes whatever its green is.
    int previous = 256;
    for (int32_t frame : {0, 1, 2})
    {
        Mesh_SetTextureFrame(flame, frame);
        const std::vector<RwRGBA> image = Render(flame);
        // The eye looks at the origin, where the mesh stands, so the middle pixel belongs to the
        // flame.
        const RwRGBA centre = image[size_t(height_ / 2) * width_ + width_ / 2];
        // The clear colour has a green of only 20, so an empty frame could otherwise pass as a
        // less green image.
        EXPECT_FALSE(test::Near(centre, 10, 20, 30)) << frame;
        EXPECT_LT(centre.green, previous) << frame;
        previous = centre.green;
    }
}

// The chrome ball reflects its horizon picture only with material effects on.
TEST_F(MeshLitFrameTest, EnvironmentMapChangesTheChromeBall)
{
    // The index is the state of the flag: 1 with material effects, 0 without.
    std::vector<RwRGBA> frames[2];
    for (int effects = 1; effects >= 0; --effects)
    {
        // Set before each load, because the load decides whether the material gets its environment
        // map.
        EngineFlags_SetEnabled(RWKILN_FLAGS_MATERIALEFFECTS, effects);
        Mesh* chrome = Mesh_Load("Objects\\Samples\\Chrome", kMeshLoadNoShare);
        ASSERT_NE(chrome, nullptr);
        frames[effects] = Render(chrome);
        Mesh_Destroy(&chrome);
    }
    EngineFlags_SetEnabled(RWKILN_FLAGS_MATERIALEFFECTS, 1);
    // The pixels of the plain ball measure its size, and more than half as many must change with
    // the reflection. The floor of 500 keeps a nearly empty frame from passing.
    int differ = 0, seen = 0;
    for (size_t i = 0; i < frames[0].size(); ++i)
    {
        const RwRGBA& plain = frames[0][i];
        seen += !test::Near(plain, 10, 20, 30);
        differ += !test::Near(frames[1][i], plain.red, plain.green, plain.blue);
    }
    EXPECT_GT(seen, 500);
    EXPECT_GT(differ, seen / 2);
}

// A thin pane turned edge-on to the eye is hardly seen, unless its name makes
// it face the camera.
TEST_F(MeshLitFrameTest, CameraFacingMeshTurnsToTheEye)
{
    const fs::path samples = "DATA/Objects/Samples";
    // Copies of one file have the same shape, so only the prefix in the name can make the
    // difference.
    fs::copy_file(samples / "Flame.lwo", samples / "&C_Flame.lwo");
    fs::copy_file(samples / "Flame.lwo", samples / "&CY_Flame.lwo");
    const auto covered = [&](const std::vector<RwRGBA>& frame) {
        int count = 0;
        for (const RwRGBA& p : frame)
            count += !test::Near(p, 10, 20, 30);
        return count;
    };
    // The pane's at row points along x while the eye looks mainly along z, so the eye sees only
    // its edge.
    const Vector3d side{1, 0, 0}, up{0, 1, 0};
    struct Case
    {
        const char* name;
        bool faces;
    };
    int edgeOn = 0;
    // The plain name has to come first, since its pixel count is the measure for the other two.
    for (const Case& c : {Case{"Objects\\Samples\\Flame", false}, Case{"Objects\\Samples\\&C_Flame", true},
                          Case{"Objects\\Samples\\&CY_Flame", true}})
    {
        SCOPED_TRACE(c.name);
        Mesh* flame = Mesh_Load(c.name, 0);
        ASSERT_NE(flame, nullptr);
        Node* node = Node_Create(nullptr);
        Node_SetOrientation(node, &side, &up);
        const int seen = covered(Render(flame, node));
        if (!c.faces)
            edgeOn = seen;
        else
        {
            // The pane has to cover more than four times the area it shows edge-on, more than a
            // slight turn would give.
            EXPECT_GT(seen, 4 * edgeOn);
            // The eye looked along (0, -1.5, 4): the pane's at row points back at it.
            EXPECT_NEAR(node->world.at.z, -4.0f / std::sqrt(18.25f), 1e-4f);
            // The eye lies in the plane x = 0, so a pane that turns to it without rolling has no x
            // part in its up row.
            EXPECT_NEAR(node->world.up.x, 0.0f, 1e-5f);
        }
        // Render has already taken the mesh off the node, so each is destroyed on its own.
        Node_Destroy(&node);
        Mesh_Destroy(&flame);
    }
}
} // namespace
