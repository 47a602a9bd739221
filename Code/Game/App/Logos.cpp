/*
 * Reads a list file and shows each usable line as a splash card, one callback per line.
 */
#include "Game/App/Logos.h"

#include "Engine/Base/Strings.h"
#include "Engine/Data/ListFile.h"
#include "Scene/Sprite/Splash.h"

namespace
{
void ShowCard(char** fields, int count, void*)
{
    LogoCard card{};
    if (Logos_ParseFields(fields, count, &card))
        Splash_Show(card.image, card.seconds, card.fadeOut, card.skippable);
}
} // namespace

int Logos_ParseFields(char** fields, int count, LogoCard* card)
{
    if (count < 1 || !fields[0][0])
        return 0;
    // Points into the line's own fields, so the card must not outlive them.
    card->image = fields[0];
    card->seconds = count > 1 ? String_ReadFloat(fields[1]) : 0.0f;
    card->fadeOut = count > 2 ? String_ParseBool(fields[2]) : 1;
    card->skippable = count > 3 ? String_ParseBool(fields[3]) : 0;
    return 1;
}

void Game_PlayLogos(const char* listName)
{
    // Cleared on both sides, so a skip neither enters this list nor leaks into later splashes.
    Splash_SetSkipAll(0);
    ListFile_Read(listName, LIST_FROM_DATA, kListMaxFields, ShowCard, nullptr);
    Splash_SetSkipAll(0);
}
