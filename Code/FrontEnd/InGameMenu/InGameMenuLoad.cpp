// Reading a menu file: its sounds, then under "MenuData" one page a block and
// one item a block of each page, each item's triggers, link or result, text
// and image; and freeing it all again.
#include "FrontEnd/InGameMenu/InGameMenuInternal.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/LocalText.h"
#include "Engine/Sound/SoundList.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Scene/Sprite/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace
{
// Change times below this count as this. A missing time is read as 0, so the floor keeps Rate from
// dividing by zero and makes the change nearly immediate.
constexpr float kMinChangeTime = 0.01f;
// Bounds the search for numbered keys in ReadCompanions: linkToMenuItemSel0 to
// linkToMenuItemSel63.
constexpr uint32_t kMaxCompanions = 64;

// Indexed by InGameMenuCallback when ReadPage looks the names up, so the order here must stay that
// of the enum.
constexpr const char* kCallbackKeys[kInGameMenuCallbacks] = {
    "initialiseCallback", "shutdownCallback", "updateCallback", "enterCallback", "exitCallback", "renderCallback",
};

// The entry's children, in order.
template <typename Fn>
void ForEachChild(const ConfigEntry* entry, Fn fn)
{
    // The entries form one flat list with a depth each. The first child, if there is one, is
    // therefore the very next entry, one level deeper; anything else there means the entry has no
    // children.
    if (!entry || !entry->next || entry->next->depth != entry->depth + 1)
        return;
    for (ConfigEntry* child = entry->next; child; child = Config_NextSibling(child))
        fn(child);
}

bool IsBlock(const ConfigEntry* entry)
{
    // A block is told from a plain key by its value, which starts with the opening brace.
    return entry->value && entry->value[0] == '{';
}

// Key lookups of one item: the item's entry starts the search, under its path.
struct Keys
{
    const ConfigEntry* at;

    bool Has(const char* key) const { return Config_GetValue(at, key) != nullptr; }
    bool Bool(const char* key, bool fallback) const
    {
        // The fallback goes in first and stands unless the lookup writes over it.
        int32_t on = fallback;
        Config_GetBool(at, key, &on);
        return on != 0;
    }
    float Float(const char* key, float fallback) const
    {
        Config_GetFloat(at, key, &fallback);
        return fallback;
    }
    const char* Text(const char* key) const { return Config_GetValue(at, key); }
};

float Rate(float from, float to, float seconds)
{
    // Change per second, always positive; the direction comes from the target at drawing time.
    // From 1.0 to 1.2 in 0.5 seconds gives 0.4 a second, with no time given 0.2 / 0.01 = 20, and
    // equal ends give 0.
    return std::fabs(to - from) / (seconds < kMinChangeTime ? kMinChangeTime : seconds);
}

void ReadTriggers(InGameMenuItem* item, const Keys& keys)
{
    // The presence of a key decides, not its value: a secondary key set to false leaves the item
    // without any triggering button, and the tertiary key is then not looked at. Only when both
    // are absent does Select trigger the item.
    if (keys.Has("MenuItemSecondaryToSelect"))
    {
        if (keys.Bool("MenuItemSecondaryToSelect", false))
            item->flags |= IGM_ITEM_ON_ACTION5;
    }
    else if (keys.Has("MenuItemTertiaryToSelect"))
    {
        if (keys.Bool("MenuItemTertiaryToSelect", false))
            item->flags |= IGM_ITEM_ON_ACTION6;
    }
    else
        item->flags |= IGM_ITEM_ON_SELECT;
    if (keys.Bool("MenuItemInitSelected", false))
        item->flags |= IGM_ITEM_INIT_SELECTED;
    // An item has one effect at most: a link wins over a result, and a result over going back.
    // Trigger tests the flags in the same order.
    if (const char* link = keys.Text("MenuLink"))
    {
        item->flags |= IGM_ITEM_LINK;
        item->target = InGameMenu_HashName(link);
        // Links are remembered unless the file says otherwise, so Back returns from the linked
        // page by default.
        if (keys.Bool("MenuLinkAddToHistory", true))
            item->flags |= IGM_ITEM_ADD_TO_HISTORY;
    }
    else if (const char* result = keys.Text("MenuSelection"))
    {
        item->flags |= IGM_ITEM_RESULT;
        item->target = InGameMenu_HashName(result);
    }
    else if (keys.Bool("MenuItemBackup", false))
        item->flags |= IGM_ITEM_BACK;
}

void ReadCompanions(InGameMenuItem* item, const Keys& keys)
{
    // The keys count up from 0 and the first gap ends the list: with numbers 0, 1 and 3 given,
    // only two companions are read.
    std::vector<uint32_t> names;
    char key[32];
    for (uint32_t n = 0; n < kMaxCompanions; ++n)
    {
        std::snprintf(key, sizeof key, "linkToMenuItemSel%u", n);
        const char* name = keys.Text(key);
        if (!name)
            break;
        names.push_back(InGameMenu_HashName(name));
    }
    if (names.empty())
        return;
    // The names are gathered in a vector because their number is not known beforehand, then copied
    // to a block the item owns, which FreeItem releases.
    item->companions = static_cast<uint32_t*>(Mem_Alloc(names.size() * sizeof(uint32_t), 4));
    std::memcpy(item->companions, names.data(), names.size() * sizeof(uint32_t));
    item->companionCount = static_cast<uint32_t>(names.size());
}

void ReadColour(const Keys& keys, const char* key, uint8_t* out)
{
    Config_GetRGBA(keys.at, key, out);
}

InGameMenuText* ReadText(const Keys& keys)
{
    // The position decides whether there is a text at all; without it every other text key of the
    // item is ignored.
    float position[2];
    if (!Config_GetVector2(keys.at, "TextPosition", position))
        return nullptr;
    auto* text = static_cast<InGameMenuText*>(Mem_Calloc(sizeof(InGameMenuText), 4));
    text->x = position[0];
    text->y = position[1];
    Config_GetUInt(keys.at, "TextLocalOccurrenceNum", &text->occurrence);
    if (const char* name = keys.Text("TextLocalName"))
        text->textKey = LocalText_HashKey(name);
    // Zeroed, so the text starts as an empty string and DrawText skips it until code writes
    // something. Writers must stay within kInGameMenuTextSize, terminator included.
    if (!text->textKey)
        text->buffer = static_cast<char*>(Mem_Calloc(kInGameMenuTextSize, 4));
    text->scale = keys.Float("TextScale", 1.0f);
    // Falls back to the normal scale; both rates are then 0 and the text keeps its size under the
    // cursor.
    text->selectedScale = keys.Float("TextSelScale", text->scale);
    text->rateToSelected = Rate(text->scale, text->selectedScale, keys.Float("TextScaleToSelTime", 0.0f));
    text->rateFromSelected = Rate(text->scale, text->selectedScale, keys.Float("TextScaleFromSelTime", 0.0f));
    // A secondary text leaves its font none, since the renderer picks one anew at each draw. A
    // primary text loaded while there is no front-end data also has none, and is never drawn
    // unless code sets a font.
    const char* font = keys.Text("TextFontName");
    if (font && !strcasecmp(font, "SECONDARY"))
        text->flags |= IGM_TEXT_SECONDARY;
    else if (const FrontEndData* data = FrontEnd_GetData())
        text->font = data->primaryFont;
    std::memset(text->colour, 255, sizeof text->colour);
    ReadColour(keys, "TextColour", text->colour);
    // Copied after TextColour is read and before TextSelColour, so a text without a highlight
    // colour keeps its normal one. The same order serves the image sizes below.
    std::memcpy(text->selectedColour, text->colour, sizeof text->colour);
    ReadColour(keys, "TextSelColour", text->selectedColour);
    if (keys.Bool("TextCenter", false))
        text->flags |= IGM_TEXT_CENTRED;
    text->currentScale = text->scale;
    return text;
}

InGameMenuImage* ReadImage(const Keys& keys)
{
    const char* file = keys.Text("ImageFile");
    Sprite* sprite = file ? Sprite_Load(file) : nullptr;
    // Opaque black is the base for an image that gives only ImageAlpha: a blank with an alpha of
    // 0.5 and no colour darkens what lies behind it.
    uint8_t colour[4] = {0, 0, 0, 255};
    const bool coloured = Config_GetRGBA(keys.at, "ImageColour", colour) != 0;
    float alpha = 1.0f;
    const bool hasAlpha = Config_GetFloat(keys.at, "ImageAlpha", &alpha) != 0;
    // A file, a colour or an alpha is each enough for an image. A file that fails to load counts
    // as not given, so with a colour the item still gets a plain blank.
    if (!sprite && !coloured && !hasAlpha)
        return nullptr;
    if (!sprite)
        sprite = Sprite_Create(); // a blank in the colour
    auto* image = static_cast<InGameMenuImage*>(Mem_Calloc(sizeof(InGameMenuImage), 4));
    image->sprite = sprite;
    std::memset(image->tint, 255, sizeof image->tint);
    if (coloured || hasAlpha)
    {
        std::memcpy(image->tint, colour, sizeof colour);
        // ImageAlpha replaces the alpha of ImageColour. It is clamped first because converting a
        // float outside the byte's range is undefined; 0.5 becomes 127, the fraction being
        // dropped.
        if (hasAlpha)
            image->tint[3] = static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    }
    float pair[2] = {0.0f, 0.0f};
    Config_GetVector2(keys.at, "ImagePosition", pair);
    image->x = pair[0];
    image->y = pair[1];
    // Stays at -1 without ImageSize; DrawImage then uses the sprite's own size and ignores the
    // highlighted size and the rates.
    image->size[0] = image->size[1] = -1.0f;
    Config_GetVector2(keys.at, "ImageSize", image->size);
    std::memcpy(image->selectedSize, image->size, sizeof image->size);
    Config_GetVector2(keys.at, "ImageSelSize", image->selectedSize);
    float toTime[2] = {0.0f, 0.0f}, fromTime[2] = {0.0f, 0.0f};
    Config_GetVector2(keys.at, "ImageSizeTimeToChangeToSel", toTime);
    Config_GetVector2(keys.at, "ImageSizeTimeToChangeFromSel", fromTime);
    // Each axis has its own rate: a width going from 100 to 120 in 0.2 seconds changes by 100
    // units a second, whatever the height does.
    for (int axis = 0; axis < 2; ++axis)
    {
        image->rateToSelected[axis] = Rate(image->size[axis], image->selectedSize[axis], toTime[axis]);
        image->rateFromSelected[axis] = Rate(image->size[axis], image->selectedSize[axis], fromTime[axis]);
    }
    std::memcpy(image->currentSize, image->size, sizeof image->size);
    // Both flags can end up set; BlendMode tests subtractive first, so that one wins.
    if (keys.Bool("ImageSubtractive", false))
        image->flags |= IGM_IMAGE_SUBTRACTIVE;
    if (keys.Bool("ImageAdditive", false))
        image->flags |= IGM_IMAGE_ADDITIVE;
    return image;
}

float* ReadValues(const Keys& keys)
{
    if (!keys.Has("FPVal0") && !keys.Has("FPVal1"))
        return nullptr;
    // One given value is enough for the pair; the other is then 0.
    auto* values = static_cast<float*>(Mem_Calloc(2 * sizeof(float), 4));
    values[0] = keys.Float("FPVal0", 0.0f);
    values[1] = keys.Float("FPVal1", 0.0f);
    return values;
}

InGameMenuItem ReadItem(ConfigEntry* config, const ConfigEntry* page, const ConfigEntry* entry)
{
    char path[kConfigPrefixSize];
    // The item's keys are looked up under "page::item". This moves the configuration's subsection
    // and does not put it back; ReadPage does that once all items are read.
    std::snprintf(path, sizeof path, "%s::%s", page->key, entry->key);
    Config_SetSubSection(config, path);
    const Keys keys{entry};
    // Zeroed, so parts the file does not give stay none, which is what drawing tests before using
    // them.
    InGameMenuItem item{};
    item.nameHash = InGameMenu_HashName(entry->key);
    if (keys.Bool("MenuItem", false))
        item.flags |= IGM_ITEM_SELECTABLE;
    // Read for items that cannot be selected too, so a plain label or picture can light up with
    // the item it belongs to. Triggers matter only where the cursor can rest.
    ReadCompanions(&item, keys);
    if (item.flags & IGM_ITEM_SELECTABLE)
        ReadTriggers(&item, keys);
    item.text = ReadText(keys);
    item.image = ReadImage(keys);
    item.values = ReadValues(keys);
    return item;
}

void ReadPage(InGameMenu* menu, ConfigEntry* config, const ConfigEntry* entry)
{
    InGameMenuPage page{};
    page.nameHash = InGameMenu_HashName(entry->key);
    Config_SetSubSection(config, entry->key);
    // A missing or empty name leaves the callback none, and each call site checks for that.
    for (uint32_t c = 0; c < kInGameMenuCallbacks; ++c)
        if (const char* name = Config_GetValue(entry, kCallbackKeys[c]); name && *name)
            page.callbacks[c] = NamedCallbacks_Find<InGameMenuPageFn>(name);
    if (Config_GetBoolOr2(entry, "closeDownMenuOnPauseAction") == 1)
        page.flags |= IGM_PAGE_CLOSE_ON_PAUSE;

    std::vector<InGameMenuItem> items;
    // The page's own keys are children of the entry as well; only the blocks among them are items.
    ForEachChild(entry, [&](const ConfigEntry* child) {
        if (IsBlock(child))
            items.push_back(ReadItem(config, entry, child));
    });
    if (!items.empty())
    {
        // A plain byte copy hands the items' texts, images and arrays over to the page.
        // InGameMenuItem has no destructor, so the vector's end does not free them.
        page.items = static_cast<InGameMenuItem*>(Mem_Alloc(items.size() * sizeof(InGameMenuItem), 8));
        std::memcpy(page.items, items.data(), items.size() * sizeof(InGameMenuItem));
        page.itemCount = static_cast<uint32_t>(items.size());
    }

    const uint32_t index = menu->pageCount;
    // Growing may move all pages, so an InGameMenuPage pointer kept by an earlier page's
    // initialise callback does not survive the next page. Item pointers do, as each page's items
    // are a block of their own.
    menu->pages = static_cast<InGameMenuPage*>(Mem_Realloc(menu->pages, 8, (index + 1) * sizeof(InGameMenuPage)));
    menu->pages[index] = page;
    menu->pageCount = index + 1;
    // Reading the items left the subsection on the last one; back to the page, so that its
    // initialise callback finds the page's keys.
    Config_SetSubSection(config, entry->key);
    // Called once the page is complete and counted in the menu. Pages further down the file are
    // not there yet.
    if (InGameMenuPageFn init = page.callbacks[IGM_CALLBACK_INITIALISE])
        init(&menu->pages[index], menu, config);
}

void FreeItem(InGameMenuItem* item)
{
    // The sprite and the text buffer go before the blocks that hold their pointers.
    if (item->image)
        Sprite_Destroy(&item->image->sprite);
    Mem_Free(item->image);
    if (item->text)
        Mem_Free(item->text->buffer);
    Mem_Free(item->text);
    Mem_Free(item->values);
    Mem_Free(item->companions);
}
} // namespace

uint32_t InGameMenu_HashName(const char* name)
{
    return name ? Hash_String(name, 1, 1) : 0;
}

int InGameMenu_IsName(const char* name, uint32_t hash)
{
    // 0 stands for no result, so it matches no name, not even none, whose hash is 0 as well.
    return hash != 0 && InGameMenu_HashName(name) == hash;
}

InGameMenu* InGameMenu_Load(const char* path)
{
    ConfigEntry* config = path ? Config_Load(path) : nullptr;
    if (!config)
        return nullptr;
    // Zeroed memory already means inactive, on page 0, with no pages and no history.
    auto* menu = static_cast<InGameMenu*>(Mem_Calloc(sizeof(InGameMenu), 8));
    menu->player = kInGameMenuAllPlayers;
    // The sound list stands outside "MenuData", so it is read with no section selected.
    Config_SetSection(config, nullptr);
    Config_SetSubSection(config, nullptr);
    SoundList_Load(config, "SOUNDS", &menu->soundGroup);
    // The pages' entries are walked under the file's own section.
    for (ConfigEntry* e = Config_FirstChild(config, "MenuData"); e; e = Config_NextSibling(e))
    {
        // Set again for every entry, so each page starts from the same section whatever the
        // previous initialise callback did with the configuration.
        Config_SetSection(config, "MenuData");
        if (IsBlock(e))
            ReadPage(menu, config, e);
    }
    // The readers keep hashes, numbers and objects of their own, so nothing they stored points
    // into the configuration. An initialise callback must likewise copy what it needs.
    Config_Release(config);
    return menu;
}

void InGameMenu_Free(InGameMenu** menu)
{
    if (!menu || !*menu)
        return;
    InGameMenu* m = *menu;
    for (uint32_t p = 0; p < m->pageCount; ++p)
    {
        InGameMenuPage* page = &m->pages[p];
        for (uint32_t i = 0; i < page->itemCount; ++i)
            FreeItem(&page->items[i]);
        // The items' texts, images and values are already gone here, so a shutdown callback may
        // only clear up its own data. If it frees userData it must also set it to none, or the
        // block would be freed a second time just below.
        if (InGameMenuPageFn shutdown = page->callbacks[IGM_CALLBACK_SHUTDOWN])
            shutdown(page, m, nullptr);
        // A page whose file names an initialise callback without its shutdown.
        Mem_Free(page->userData);
        Mem_Free(page->items);
    }
    Mem_Free(m->history);
    Mem_Free(m->pages);
    SoundList_FreeGroup(&m->soundGroup);
    Mem_Free(m);
    *menu = nullptr;
}
