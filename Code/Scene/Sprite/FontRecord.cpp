/*
 * Keeps a copy of each drawn string with its position and size while recording is on, until a new
 * frame or a switch of recording empties the list.
 */
#include "Scene/Sprite/FontRecord.h"

#include "Scene/Sprite/Font.h"

#include <cstdio>
#include <vector>

namespace
{
bool g_recording = false;
std::vector<FontPrint> g_prints;
} // namespace

void FontRecord_Add(const char* text, float x, float y, float width, float height)
{
    if (!g_recording || !text)
        return;
    FontPrint print{};
    std::snprintf(print.text, sizeof print.text, "%s", text);
    print.x = x;
    print.y = y;
    print.width = width;
    print.height = height;
    g_prints.push_back(print);
}

void Font_RecordPrints(int on)
{
    g_recording = on != 0;
    g_prints.clear();
    g_prints.shrink_to_fit();
}

void Font_NewFrame()
{
    g_prints.clear();
}

uint32_t Font_GetPrintCount()
{
    return uint32_t(g_prints.size());
}

// The pointer holds until the next add, frame or switch, since these may move or drop the records.
const FontPrint* Font_GetPrint(uint32_t i)
{
    return i < g_prints.size() ? &g_prints[i] : nullptr;
}
