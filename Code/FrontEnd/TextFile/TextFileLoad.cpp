// Reading and freeing page text files.
#include "FrontEnd/TextFile/FrontEndTextFile.h"

#include "Engine/Base/Memory.h"
#include "Engine/Base/Strings.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/LocalText.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Game/Setup/Switches.h"
#include "Scene/Sprite/Sprite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// More slides than a page could show; a file naming more is read up to here.
constexpr int32_t kMaxSections = 256;

// Builds the config paths of one section's keys. All its methods share the one path buffer, so a
// returned path has to be used before the next call on the same object.
struct SectionKeys
{
    // Borrowed from the loader, which releases it once all the sections are read.
    const ConfigEntry* config;
    int32_t section;

    // In section 2, the format "Item%dText" with item 3 gives "Section2::Item3Text". A format
    // without a number, such as "FadeTime", simply ignores the item argument.
    const char* Path(const char* format, int32_t item) const
    {
        char key[64];
        std::snprintf(key, sizeof key, format, item);
        std::snprintf(path, sizeof path, "Section%d::%s", static_cast<int>(section), key);
        return path;
    }
    const char* Value(const char* format, int32_t item = 0) const
    {
        return Config_GetValue(config, Path(format, item));
    }
    // A missing key counts as off: the flag is set only if the config yields a value and that
    // value is true.
    bool Flag(const char* key) const
    {
        int32_t on = 0;
        return Config_GetBool(config, Path(key, 0), &on) && on;
    }

    // Mutable because the const lookups write their path here.
    mutable char path[96] = {};
};

// Drops the fraction, then clamps: 127.9 gives 127, 300 gives 255 and -5 gives 0.
uint8_t Byte(float value)
{
    return static_cast<uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
}

// "x, y, size": exactly three numbers make a visible item.
bool ReadPlace(const char* value, FrontEndTextItem* item)
{
    // Split in a copy, because the tokeniser takes writable text and the config's value is const.
    std::string copy(value);
    // Room for a fourth part, so that a value of four numbers is told apart from one of three.
    char* parts[4];
    if (String_Tokenise(copy.data(), parts, 4, ",", 0) != 3)
        return false;
    item->x = String_ReadFloat(parts[0]);
    item->y = String_ReadFloat(parts[1]);
    item->textSize = String_ReadFloat(parts[2]);
    return true;
}

// Fills one zero-filled item. The section's deferLoad and secondary flags must have been read
// already, as they decide the sprite load and the default font.
void ReadItem(const SectionKeys& keys, int32_t i, const FrontEndTextSection& section, FrontEndTextItem* item)
{
    // An item with a malformed place stays zero-filled, with neither text nor image. It still
    // takes up its index, so the later items keep their numbers.
    if (!ReadPlace(keys.Value("Item%d", i), item))
        return;
    // Copied, since the item outlives the config; FrontEnd_FreeTextFile frees the copy.
    if (const char* image = keys.Value("Item%dImage", i))
        item->image = String_Duplicate(image);
    if (const char* text = keys.Value("Item%dText", i))
    {
        // Localised here, once, so a text already loaded keeps its language until the file is
        // loaded again. The buffer bounds its length to kLocalTextSize, terminator included.
        char shown[kLocalTextSize];
        FrontEnd_GetDisplayText(shown, sizeof shown, text);
        item->text = String_Duplicate(shown);
    }
    // Both sizes start at 0 from the zero-filled section, which DrawText takes to mean no box.
    Config_GetVector2or3(keys.config, keys.Path("Item%dBox", i), &item->boxWidth, &item->boxHeight, nullptr);
    // White unless the file says otherwise, component by component: "128, 64" gives 128, 64, 255.
    float rgb[3] = {255.0f, 255.0f, 255.0f};
    if (const char* colour = keys.Value("Item%dColour", i))
    {
        std::string copy(colour);
        char* parts[3];
        // Keeps the loop within the three parts even if the tokeniser reports more.
        const int found = std::min(String_Tokenise(copy.data(), parts, 3, ",", 0), 3);
        for (int c = 0; c < found; ++c)
            rgb[c] = String_ReadFloat(parts[c]);
    }
    for (int c = 0; c < 3; ++c)
        item->colour[c] = Byte(rgb[c]);
    // Opaque unless an alpha is given; the zero-filled item would otherwise be invisible.
    item->colour[3] = 255;
    float alpha = 0.0f;
    if (Config_GetFloat(keys.config, keys.Path("Item%dAlpha", i), &alpha))
        item->colour[3] = Byte(alpha);
    // The section sets the default font, and the item's own Font key then overrides it.
    item->font = section.secondary ? 2 : 1;
    float font = 0.0f;
    if (Config_GetFloat(keys.config, keys.Path("Item%dFont", i), &font))
        item->font = static_cast<int32_t>(font);
    item->lineSpacing = 1.0f;
    Config_GetFloat(keys.config, keys.Path("Item%dSpacing", i), &item->lineSpacing);
    if (!item->image)
        return;
    // In these processes every image named is loaded once and let go at once, including those of
    // deferred sections, which would otherwise not be loaded until shown.
    if (Game_IsWadProcess() || Game_IsTestProcess())
    {
        Sprite* touched = Sprite_Load(item->image);
        Sprite_Destroy(&touched);
    }
    // A deferred item keeps a null sprite, and FillShown loads the image by name instead.
    if (!section.deferLoad)
        item->sprite = Sprite_Load(item->image);
}

void ReadSection(const ConfigEntry* config, int32_t index, FrontEndTextSection* section)
{
    const SectionKeys keys{config, index};
    Config_GetFloat(config, keys.Path("DisplayTime", 0), &section->displayTime);
    Config_GetFloat(config, keys.Path("FadeTime", 0), &section->fadeTime);
    // The flags come before the items, because ReadItem looks at deferLoad and secondary.
    section->deferLoad = keys.Flag("DeferLoad");
    section->secondary = keys.Flag("Secondary");
    section->centre = keys.Flag("Centre");
    section->right = keys.Flag("Right");
    // Stops at the first number missing: with Item0, Item1 and Item3 only the first two are read.
    // Items past kTextFileItems are ignored.
    for (int32_t i = 0; i < kTextFileItems && keys.Value("Item%d", i); ++i)
    {
        ReadItem(keys, i, *section, &section->items[i]);
        section->itemCount = i + 1;
    }
}

// Counts up from Section0 to the first gap, so Section0, Section1 and Section3 count as 2.
int32_t CountSections(const ConfigEntry* config)
{
    int32_t count = 0;
    char key[32];
    for (; count < kMaxSections; ++count)
    {
        std::snprintf(key, sizeof key, "Section%d", static_cast<int>(count));
        if (!Config_FindEntry(config, key))
            break;
    }
    return count;
}
} // namespace

void FrontEnd_LoadTextFile(const char* fileName, FrontEndTextFile* textFile)
{
    if (!textFile)
        return;
    // Frees what the record holds, so it must be zero-filled or come from an earlier load;
    // uninitialised pointers would be freed here. The mode fields, such as indexed, staticText and
    // fixedAlpha, are not touched on a successful load.
    FrontEnd_FreeTextFile(textFile);
    ConfigEntry* config = fileName ? Config_Load(fileName) : nullptr;
    if (!config)
    {
        *textFile = FrontEndTextFile{};
        return;
    }
    const int32_t count = CountSections(config);
    // The zero fill matters: ReadItem leaves the fields of absent keys as they are and relies on
    // their being null or 0.
    if (count > 0)
        textFile->sections =
            static_cast<FrontEndTextSection*>(Mem_Calloc(sizeof(FrontEndTextSection) * static_cast<size_t>(count), 8));
    // A failed allocation ends up as a file of no sections, which Update and Render pass over.
    textFile->sectionCount = textFile->sections ? count : 0;
    for (int32_t s = 0; s < textFile->sectionCount; ++s)
        ReadSection(config, s, &textFile->sections[s]);
    // Only after the last ReadSection, as the values are read straight from the config.
    Config_Release(config);
    textFile->currentSection = 0;
    textFile->overallAlpha = 1.0f;
    textFile->loaded = 1;
}

void FrontEnd_FreeTextFile(FrontEndTextFile* textFile)
{
    if (!textFile)
        return;
    // Goes through all the item slots rather than itemCount; unread ones are still zero-filled.
    // The strings and sprites have to go before the array that holds their pointers.
    for (int32_t s = 0; s < textFile->sectionCount; ++s)
        for (FrontEndTextItem& item : textFile->sections[s].items)
        {
            Mem_Free(item.text);
            Mem_Free(item.image);
            Sprite_Destroy(&item.sprite);
            item = FrontEndTextItem{};
        }
    // The slots hold references separate from the items' sprites, so they are released separately.
    for (Sprite*& shown : textFile->shown)
        Sprite_Destroy(&shown);
    Mem_Free(textFile->sections);
    // The null pointer and the zero count make it harmless to free the record twice or to load
    // into it again.
    textFile->sections = nullptr;
    textFile->sectionCount = 0;
    textFile->currentSection = 0;
    textFile->loaded = 0;
}

void FrontEnd_GetDisplayText(char* target, size_t size, const char* value)
{
    if (!target || size == 0)
        return;
    // A null value is shown as an empty text.
    if (!value)
        value = "";
    // Only the two capitals are tested, so any text that happens to begin with "LS" is looked up
    // as a key.
    if (std::strncmp(value, "LS", 2) == 0)
        LocalText_Get(value, 0, target, size);
    else
        std::snprintf(target, size, "%s", value);
}
