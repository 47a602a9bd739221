/*
 * Fills the shared FrontEndData with settings, pages and items from a sectioned config file, and
 * frees them again. FrontEnd_ReadConfig picks the file, reads the settings, then the section of
 * each page id, and finally loads the graphics the settings name. Lookups go through Keys, which
 * puts the section's prefix before each key. The strings, sprites, scenes and arrays stored here
 * are owned by the data. Reading resets counts and overwrites pointers without freeing what they
 * held, so FrontEnd_FreeConfig has to run before a second read.
 */
#include "FrontEnd/Config/FrontEndConfig.h"

#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/Draw/FrontEndDraw.h"
#include "FrontEnd/MemCard/MemCardUi.h"
#include "FrontEnd/TextFile/FrontEndTextFile.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Strings.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/LocalText.h"
#include "Game/Data/GameData.h"
#include "Game/Setup/Switches.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"
#include "Scene/Sprite/Sprite.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace
{
constexpr const char* kConfigFile = "Configs\\FrontEnd\\FrontEnd.cfg";
constexpr const char* kDemoConfigFile = "Configs\\FrontEnd\\FrontEnd_Demo.cfg";
constexpr const char* kCodeConfigFile = "Configs\\FrontEnd\\FrontEnd_Code.cfg";
constexpr int kMaxStyles = 14;
constexpr char kStylePrefix[] = "FrontEnd_ItemStyle_";

// Keys of one section (or one item of it), read through the file's handle.
struct Keys
{
    const ConfigEntry* config;
    std::string prefix; // "Section::" or "Section::Item3::"

    // Builds the full key in the one path member, so "StarPos" under "Settings::" becomes
    // "Settings::StarPos". The pointer is good only until the next call on the same Keys; use it
    // at once and do not keep it.
    const char* Path(const char* key) const
    {
        path = prefix + key;
        return path.c_str();
    }
    const char* Value(const char* key) const { return Config_GetValue(config, Path(key)); }
    bool Has(const char* key) const { return Value(key) != nullptr; }
    // The copy belongs to the caller, who frees it with Mem_Free, usually through Replace or
    // FreeText.
    char* Copy(const char* key) const { return Config_GetStringCopy(config, Path(key)); }
    // These three do not report whether the key was found, so callers store the default in out
    // first.
    void Float(const char* key, float* out) const { Config_GetFloat(config, Path(key), out); }
    void Int(const char* key, int32_t* out) const { Config_GetInt(config, Path(key), out); }
    void UInt(const char* key, uint32_t* out) const { Config_GetUInt(config, Path(key), out); }
    int Bool(const char* key) const { return Config_GetBoolOr2(config, Path(key)); }
    bool Pair(const char* key, float* out) const
    {
        return Config_GetVector2or3(config, Path(key), &out[0], &out[1], nullptr) != 0;
    }
    uint32_t TextHash(const char* key) const { return LocalText_HashKey(Value(key)); }

    mutable std::string path{};
};

// A null name gives a null sprite, so graphics that the config leaves out need no test by the
// caller.
Sprite* LoadWhite(const char* name)
{
    Sprite* sprite = name ? Sprite_Load(name) : nullptr;
    if (sprite)
        Sprite_SetColour(sprite, 255.0f, 255.0f, 255.0f, 255.0f);
    return sprite;
}

// Room for one more element at the end, zeroed; false when there is none.
template <typename T>
bool Grow(T** array, int32_t count)
{
    // count is the number in use: with 3 held, room for 4 is asked for. The caller raises its
    // count only after success. The array may move, so pointers to earlier elements must not be
    // kept across a call.
    const size_t size = sizeof(T) * (static_cast<size_t>(count) + 1);
    void* grown = Mem_ReallocZero(*array, 8, size);
    // The block's size shows whether the call worked; on failure the caller's array pointer is
    // left as it was.
    if (Mem_Size(grown) < size)
        return false;
    *array = static_cast<T*>(grown);
    return true;
}

// Takes ownership of value and frees the string it displaces, so value must not be the string
// already held.
void Replace(char** owned, char* value)
{
    Mem_Free(*owned);
    *owned = value;
}

void FreeText(char** owned)
{
    Mem_Free(*owned);
    *owned = nullptr;
}

// The file of this build: the demo and code builds touch the plain file first.
ConfigEntry* LoadFile()
{
    // The demo is asked about first, so a build that answers yes to both uses the demo file.
    const char* name = GameData_IsDemo() ? kDemoConfigFile : GameData_IsCodeBuild() ? kCodeConfigFile : nullptr;
    if (!name)
        return Config_Load(kConfigFile);
    Config_Release(Config_Load(kConfigFile));
    return Config_Load(name);
}

void ReadColour(const Keys& keys, const char* key, uint8_t* rgba, int32_t* given)
{
    *given = Config_GetRGBA(keys.config, keys.Path(key), rgba) ? 1 : 0;
}

void ReadSettings(FrontEndData* data, const ConfigEntry* config)
{
    const Keys keys{config, "Settings::"};
    Replace(&data->backgroundSceneName, keys.Copy("BackgroundScene"));
    Replace(&data->infoBarName, keys.Copy("InfoBar"));
    Replace(&data->starGraphicName, keys.Copy("StarGraphic"));
    Replace(&data->lockGraphicName, keys.Copy("LockGraphic"));
    Replace(&data->unknownGraphicName, keys.Copy("UnknownGraphic"));
    Replace(&data->reverseGraphicName, keys.Copy("ReverseGraphic"));
    // Defaults are stored before each optional key is read, here and below, so that a key the file
    // lacks does not leave an old value behind.
    data->starPos[0] = data->starPos[1] = 0.0f;
    keys.Pair("StarPos", data->starPos);
    ReadColour(keys, "LapSelectionBoxColour", data->lapSelectionBoxColour, &data->lapSelectionBoxGiven);
    ReadColour(keys, "LapSelectionTagColour", data->lapSelectionTagColour, &data->lapSelectionTagGiven);
    ReadColour(keys, "LapSelectionHiColour", data->lapSelectionHiColour, &data->lapSelectionHiGiven);
    ReadColour(keys, "LapSelectionLoColour", data->lapSelectionLoColour, &data->lapSelectionLoGiven);
    data->totalTrackCount = data->levelSelectRows = data->levelSelectColumns = 0;
    keys.Int("TotalTrackCount", &data->totalTrackCount);
    keys.Int("LevelSelectRows", &data->levelSelectRows);
    keys.Int("LevelSelectColumns", &data->levelSelectColumns);
    data->starCountPosGiven = keys.Pair("StarCountPos", data->starCountPos) ? 1 : 0;
    data->starCountJustify = 0;
    keys.UInt("StarCountJustify", &data->starCountJustify);
    data->starCountScale = 1.0f;
    keys.Float("StarCountScale", &data->starCountScale);
    // Only a result of exactly 1 turns it on; the call can also answer 2, which is not zero but
    // must not count as true.
    data->allowDemoMode = keys.Bool("AllowDemoMode") == 1 ? 1 : 0;
    data->attractTimeout = data->attractGameTime = 0.0f;
    if (data->allowDemoMode)
    {
        keys.Float("Attract_Timeout_PC", &data->attractTimeout);
        keys.Float("Attract_GameTime_PC", &data->attractGameTime);
        // Demo mode needs both times. With a timeout of 30 and no game time the second is still 0
        // from above, and the mode is switched off again.
        if (data->attractTimeout == 0.0f || data->attractGameTime == 0.0f)
            data->allowDemoMode = 0;
    }
    data->autoLaunchLevel = keys.Bool("AutoLaunchLevel") == 1 ? 1 : 0;

    // The lock offsets come from another section than the rest, though they are stored with the
    // settings.
    const Keys player{config, "FrontEnd_PlayerSelect::"};
    data->lockOffsetX = data->lockOffsetY = 0;
    player.Int("LockOffsetX", &data->lockOffsetX);
    player.Int("LockOffsetY", &data->lockOffsetY);
}

void LoadPageScene(FrontEndPage* page, const char* name)
{
    // The old scene goes before the node it was loaded under. A second scene key in the same
    // section therefore replaces the first one.
    Scene_Destroy(&page->scene);
    Node_Destroy(&page->sceneNode);
    Replace(&page->sceneName, String_Duplicate(name));
    page->sceneNode = Node_Create(nullptr);
    if (page->sceneNode)
        page->scene = Scene_Load(name, page->sceneNode, kSceneLoop);
}

void LoadPageTextFile(FrontEndPage* page, const char* name)
{
    // The old text is freed before the new file is loaded into the same place, so a repeated key
    // leaves only the last file.
    FrontEnd_FreeTextFile(&page->textFile);
    Replace(&page->textFileName, String_Duplicate(name));
    FrontEnd_LoadTextFile(name, &page->textFile);
}

// A key is known by its first characters, at most n of them compared
// without case, in this order; the first name it matches takes it.
enum PageKey
{
    // The order must match kNames in MatchPageKey, which turns a table index straight into a
    // PageKey.
    kKeyInfoText,
    kKeyTitlePos,
    kKeyTitleUseXPos,
    kKeyTitleScale,
    kKeyTitleText,
    kKeyTextFile,
    kKeyStaticText,
    kKeyIndexedText,
    kKeyTextColour,
    kKeyFadeEntry,
    kKeyNoScene,
    kKeyHorizontal,
    kKeyScene,
    kKeyStatic,
    kKeyOverride,
    kKeyUnknown,
};

PageKey MatchPageKey(const char* key)
{
    // Specific names come before the shorter ones they begin with: "StaticText" must be tried
    // before "Static", which would otherwise take it. A count below the name's length accepts any
    // key with that beginning, so "TitleScale" is known by "TitleSca". NoScene has 7 letters but
    // compares 8, which takes in the terminator, so only the exact word matches.
    static const struct
    {
        const char* name;
        size_t n;
    } kNames[] = {
        {"InfoText", 8},  {"TitlePos", 8}, {"TitleUseXPos", 8}, {"TitleScale", 8}, {"TitleText", 9},
        {"TextFile", 8},  {"StaticText", 10}, {"Index", 5},      {"TextColour", 10}, {"FadeEntry", 8},
        {"NoScene", 8},   {"Horizontal", 8}, {"Scene", 5},       {"Static", 6},      {"Override", 8},
    };
    for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i)
        if (strncasecmp(key, kNames[i].name, kNames[i].n) == 0)
            return static_cast<PageKey>(i);
    return kKeyUnknown;
}

// Each entry is read itself, so a key given twice counts twice.
void ReadPageKey(FrontEndPage* page, const Keys& section, const ConfigEntry* entry)
{
    const Keys keys{entry, section.prefix};
    const char* key = entry->key;
    const char* value = entry->value;
    switch (MatchPageKey(key))
    {
    case kKeyInfoText:
        page->infoText = LocalText_HashKey(value);
        break;
    case kKeyTitlePos:
        keys.Pair(key, page->titlePos);
        break;
    case kKeyTitleUseXPos:
        page->titleUseXPos = keys.Bool(key);
        break;
    case kKeyTitleScale:
        keys.Float(key, &page->titleScale);
        break;
    case kKeyTitleText:
        page->titleText = LocalText_HashKey(value);
        break;
    case kKeyTextFile:
        LoadPageTextFile(page, value);
        break;
    case kKeyStaticText:
        page->textFile.staticText = keys.Bool(key);
        // Set whenever the key is present, whatever its value.
        page->textFile.fixedAlpha = 1.0f;
        break;
    case kKeyIndexedText:
        page->textFile.indexed = keys.Bool(key);
        break;
    case kKeyTextColour:
        Config_GetColour3(keys.config, keys.Path(key), &page->textColour[0], &page->textColour[1],
                          &page->textColour[2]);
        break;
    case kKeyFadeEntry:
        page->fadeEntry = keys.Bool(key);
        break;
    case kKeyNoScene:
        page->noScene = keys.Bool(key);
        break;
    case kKeyHorizontal:
        page->horizontal = keys.Bool(key);
        break;
    case kKeyScene:
        LoadPageScene(page, value);
        break;
    case kKeyStatic:
        page->staticFocus = keys.Bool(key);
        break;
    case kKeyOverride:
        page->overrideSelect = keys.Bool(key);
        break;
    // Not an error: items, screen animations and user variables also end up here, and ReadPage
    // reads them by their full names afterwards.
    case kKeyUnknown:
        break;
    }
}

// With the resource-building switch the other platforms' animations are touched once.
void TouchPlatformAnims(const Keys& keys, int n)
{
    if (!Game_IsWadProcess())
        return;
    const FrontEndData* data = FrontEnd_GetData();
    for (const char* platform : {"SKY", "XBOX"})
    {
        char key[48];
        std::snprintf(key, sizeof key, "ScreenAnim%d_%s", n, platform);
        if (const char* name = keys.Value(key))
        {
            // Loaded and destroyed at once: nothing is kept, as only the loading itself matters
            // here.
            AnimSet* set = AnimSet_Load(name, "ANIM", data ? data->sceneRoot : nullptr, nullptr);
            AnimSet_Destroy(&set);
        }
    }
}

void ReadScreenAnims(FrontEndPage* page, const Keys& keys)
{
    // Numbers run from 0 and stop at the first one with neither a plain nor a _PC key, so with
    // ScreenAnim0 and ScreenAnim2 alone only the first is read.
    for (int n = 0;; ++n)
    {
        char key[48];
        std::snprintf(key, sizeof key, "ScreenAnim%d", n);
        const char* name = keys.Value(key);
        if (!name)
        {
            // Reached only without a plain key, and before the _PC lookup, so the other platforms'
            // names are tried even for the number that ends the loop.
            TouchPlatformAnims(keys, n);
            std::snprintf(key, sizeof key, "ScreenAnim%d_PC", n);
            name = keys.Value(key);
        }
        if (!name)
            return;
        if (!Grow(&page->screenAnims, page->screenAnimCount))
            return;
        // The count goes up before anything is loaded, so a failed animation keeps an empty slot
        // and slot n always belongs to ScreenAnim n.
        FrontEndScreenAnim& anim = page->screenAnims[page->screenAnimCount++];
        anim.node = Node_Create(nullptr);
        anim.set = anim.node ? AnimSet_Load(name, "anim", anim.node, nullptr) : nullptr;
        if (!anim.set)
        {
            Node_Destroy(&anim.node);
            continue;
        }
        Vector3d position{};
        char posKey[48];
        // The _PC position wins over the plain one; with neither, the node stays where it was
        // created.
        std::snprintf(posKey, sizeof posKey, "ScreenAnim%dPos_PC", n);
        if (!Config_GetVector3(keys.config, keys.Path(posKey), &position.x))
        {
            std::snprintf(posKey, sizeof posKey, "ScreenAnim%dPos", n);
            if (!Config_GetVector3(keys.config, keys.Path(posKey), &position.x))
                continue;
        }
        Node_SetPosition(anim.node, &position);
    }
}

// "Fade|Ignore|...": each known style sets its bit; Disabled also disables.
void ReadStyles(FrontEndItem* item, const char* list)
{
    if (!list)
        return;
    // The tokeniser gets a writable copy, so the config's own value is not cut up. The names point
    // into the copy, which has to live through the loop.
    std::string copy(list);
    char* names[kMaxStyles];
    const int found = String_Tokenise(copy.data(), names, kMaxStyles, "|", 0);
    // Both bounds are needed, in case the count found is larger than the array.
    for (int i = 0; i < found && i < kMaxStyles; ++i)
    {
        std::string name(names[i]);
        const size_t first = name.find_first_not_of(" \t");
        const size_t last = name.find_last_not_of(" \t");
        // Blanks round a name are dropped, so " Fade | Ignore " gives "Fade" and "Ignore". A name
        // of blanks alone becomes empty, and only the prefix is looked up.
        name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
        const int32_t bit = FrontEnd_FindItemStyle((kStylePrefix + name).c_str());
        if (bit < 0)
            continue;
        // FrontEnd_FindItemStyle gives a bit number, not a mask: 3 sets the value 8. Unknown names
        // are negative and were skipped above, as a negative shift is undefined.
        item->style |= 1u << bit;
        if (item->style & kItemStyleDisabled)
            item->disabled = 1;
    }
}

void ReadItem(FrontEndItem* item, const Keys& keys)
{
    // The item is a fresh, zeroed slot from Grow. Missing keys therefore leave 0, and owned
    // strings are stored directly, with nothing old to free.
    ReadStyles(item, keys.Value("Style"));
    keys.Pair("Pos", item->pos);
    keys.Pair("ImagePos", item->imagePos);
    keys.Pair("ImageSize", item->imageSize);
    item->text = keys.TextHash("Text");
    item->image = keys.Copy("Image");
    keys.Pair("BobLo", item->bobLo);
    keys.Pair("BobHi", item->bobHi);
    keys.Float("FadeLo", &item->fadeLo);
    keys.Float("FadeHi", &item->fadeHi);
    keys.Float("ScaleLo", &item->scaleLo);
    keys.Float("ScaleHi", &item->scaleHi);
    keys.Float("DullLo", &item->dullLo);
    keys.Float("DullHi", &item->dullHi);
    // Page ids count from 0, so "no page" has to be -1.
    item->link = -1;
    if (const char* link = keys.Value("Link"))
    {
        item->link = FrontEnd_FindPage(link);
        // A link that names no page is tried as a memory card mode, while link itself stays
        // negative.
        if (item->link < 0)
            item->memCardMode = MemCardUi_FindMode(link);
    }
    item->sound = FrontEnd_FindSound(keys.Value("Sound"));
    item->soundHi = FrontEnd_FindSound(keys.Value("SoundHi"));
    // A sound that was not found falls back to index 0, so neither index is negative afterwards.
    item->sound = item->sound < 0 ? 0 : item->sound;
    item->soundHi = item->soundHi < 0 ? 0 : item->soundHi;
    // -1 marks an item without a return value, which keeps a given 0 distinct.
    item->returnValue = -1;
    keys.Int("ReturnValue", &item->returnValue);
    for (int k = 0; k < kItemSecondaryImages; ++k)
    {
        char key[32];
        std::snprintf(key, sizeof key, "SecondaryPos%d", k);
        keys.Pair(key, item->secondaryPos[k]);
        std::snprintf(key, sizeof key, "SecondarySize%d", k);
        keys.Pair(key, item->secondarySize[k]);
        std::snprintf(key, sizeof key, "SecondaryImage%d", k);
        // The name is kept beside the sprite loaded from it; FreeItem frees both.
        item->secondaryImage[k] = keys.Copy(key);
        item->secondarySprite[k] = LoadWhite(item->secondaryImage[k]);
    }
    for (int k = 0; k < kItemUserData; ++k)
    {
        char key[32];
        std::snprintf(key, sizeof key, "UserData%d", k);
        item->userData[k] = keys.Copy(key);
    }
    item->imageSprite = LoadWhite(item->image);
    FrontEnd_ResetItem(item, 0);
}

void ReadItems(FrontEndPage* page, const Keys& section)
{
    // As with the animations, the first missing number ends the list, so a gap hides the items
    // after it.
    for (int n = 0;; ++n)
    {
        char key[32];
        std::snprintf(key, sizeof key, "Item%d", n);
        if (!section.Has(key))
            return;
        if (!Grow(&page->items, page->itemCount))
            return;
        // The count is raised before the item is read, so FreePage will also cover its strings and
        // sprites.
        ReadItem(&page->items[page->itemCount++], Keys{section.config, section.prefix + key + "::"});
    }
}

void ReadPage(FrontEndPage* page, int32_t id, const ConfigEntry* config)
{
    // The defaults are set before the section is looked for, so a page without one still has them,
    // but no id. The counts are reset without freeing, which relies on the page being empty.
    page->itemCount = 0;
    page->titleScale = 1.25f;
    page->textColour[0] = page->textColour[1] = page->textColour[2] = 255.0f;
    page->selectedItem = 0;
    page->screenAnimCount = 0;
    const char* name = FrontEnd_GetPageName(id);
    const ConfigEntry* first = Config_FirstChild(config, name);
    if (!first)
        return;
    page->id = id;
    const Keys keys{config, std::string(name) + "::"};
    // Entries are taken in file order, so the last of several equal keys wins. The numbered and
    // user keys follow by lookup, since their names are not in the table of ReadPageKey.
    for (const ConfigEntry* entry = first; entry; entry = Config_NextSibling(entry))
        if (entry->key)
            ReadPageKey(page, keys, entry);
    keys.UInt("userU32Var1", &page->userU32Var1);
    keys.UInt("userU32Var2", &page->userU32Var2);
    Replace(&page->userStringVar, keys.Copy("userStringVar"));
    ReadScreenAnims(page, keys);
    ReadItems(page, keys);
}

void CreateNamedAssets(FrontEndData* data)
{
    // A missing name leaves its asset unset; the scene also needs its node first, as it is loaded
    // under it.
    if (data->backgroundSceneName)
    {
        data->backgroundNode = Node_Create(nullptr);
        if (data->backgroundNode)
            data->backgroundScene = Scene_Load(data->backgroundSceneName, data->backgroundNode, kSceneLoop);
    }
    if (data->infoBarName && (data->infoBar = Sprite_Load(data->infoBarName)))
        Sprite_SetBlendMode(data->infoBar, kSpriteBlendSubtractive);
    data->starGraphic = LoadWhite(data->starGraphicName);
    data->lockGraphic = LoadWhite(data->lockGraphicName);
    data->unknownGraphic = LoadWhite(data->unknownGraphicName);
    data->reverseGraphic = LoadWhite(data->reverseGraphicName);
    // Starts with alpha 0, so it is invisible. FrontEnd_FreeConfig does not destroy this sprite,
    // hence the test that keeps an existing one when the config is read again.
    if (!data->fadeSprite && (data->fadeSprite = Sprite_Create()))
        Sprite_SetColour(data->fadeSprite, 255.0f, 255.0f, 255.0f, 0.0f);
}

// Frees only what the item holds; the item itself is part of the page's array, which FreePage
// frees.
void FreeItem(FrontEndItem* item)
{
    FreeText(&item->image);
    Sprite_Destroy(&item->imageSprite);
    for (int k = 0; k < kItemSecondaryImages; ++k)
    {
        FreeText(&item->secondaryImage[k]);
        Sprite_Destroy(&item->secondarySprite[k]);
    }
    for (char*& text : item->userData)
        FreeText(&text);
}

void FreePage(FrontEndPage* page)
{
    FrontEnd_FreeTextFile(&page->textFile);
    for (int32_t i = 0; i < page->screenAnimCount; ++i)
    {
        // The set goes before the node it was loaded under, the reverse of the order in
        // ReadScreenAnims.
        AnimSet_Destroy(&page->screenAnims[i].set);
        Node_Destroy(&page->screenAnims[i].node);
    }
    for (int32_t i = 0; i < page->itemCount; ++i)
        FreeItem(&page->items[i]);
    // The arrays can go only now that their elements have given up their own strings, sprites and
    // nodes. The page is reset as a whole at the end, so no old count or pointer is left for the
    // next read.
    Mem_Free(page->items);
    Mem_Free(page->screenAnims);
    Scene_Destroy(&page->scene);
    Node_Destroy(&page->sceneNode);
    FreeText(&page->sceneName);
    FreeText(&page->textFileName);
    FreeText(&page->userStringVar);
    *page = FrontEndPage{};
}
} // namespace

void FrontEnd_ReadConfig()
{
    FrontEndData* data = FrontEnd_GetData();
    if (!data)
        return;
    // When the file does not load, settings and pages are left as they are, but the named assets
    // and the fade sprite are still made below.
    if (ConfigEntry* config = LoadFile())
    {
        ReadSettings(data, config);
        for (int32_t id = 0; id < kFrontEndPageCount; ++id)
            ReadPage(&data->pages[id], id, config);
        // The config can be released here because the strings kept in the data are copies.
        Config_Release(config);
    }
    CreateNamedAssets(data);
}

void FrontEnd_FreeConfig()
{
    FrontEndData* data = FrontEnd_GetData();
    if (!data)
        return;
    for (Sprite** sprite : {&data->starGraphic, &data->lockGraphic, &data->unknownGraphic, &data->reverseGraphic,
                            &data->infoBar})
        Sprite_Destroy(sprite);
    for (char** name : {&data->starGraphicName, &data->lockGraphicName, &data->unknownGraphicName,
                        &data->reverseGraphicName, &data->infoBarName, &data->backgroundSceneName})
        FreeText(name);
    // Scene before node, as in FreePage, because the scene was loaded under that node.
    Scene_Destroy(&data->backgroundScene);
    Node_Destroy(&data->backgroundNode);
    for (FrontEndPage& page : data->pages)
        FreePage(&page);
}
