// Logo lists: plain-text files of full-screen images shown one after the
// other at start-up ("Configs\Logos.cfg") and at the end ("Configs\EndLogos.cfg").
// A line is "IMAGE,SECONDS,FADE,SKIPPABLE"; only the image is needed.
#pragma once

struct LogoCard
{
    const char* image;
    float seconds;  // 0 when absent; the splash shows at least 0.25 s
    int fadeOut;    // on when absent
    int skippable;  // off when absent
};

// One line's fields as a card; 0 for a line without an image.
int Logos_ParseFields(char** fields, int count, LogoCard* card);
// Shows the list's cards in order and returns when they are done. Escape on a
// skippable card skips the list's later skippable ones; each list starts with
// nothing skipped. A missing list shows nothing.
void Game_PlayLogos(const char* listName);
