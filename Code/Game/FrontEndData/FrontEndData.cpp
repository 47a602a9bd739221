/*
 * Holds the single shared record; creating it again frees the old one first, so pointers kept from
 * before go stale.
 */
#include "Game/FrontEndData/FrontEndData.h"

#include "Engine/Base/Memory.h"

#include <cstring>

namespace
{
FrontEndData* g_data = nullptr;
}

FrontEndData* FrontEnd_GetData()
{
    return g_data;
}

FrontEndData* FrontEndData_Create()
{
    FrontEndData_Free();
    g_data = static_cast<FrontEndData*>(Mem_Calloc(sizeof(FrontEndData), 16));
    // Zero would name the main loading image.
    if (g_data)
        g_data->loadingImageIndex = -1;
    return g_data;
}

void FrontEndData_Free()
{
    if (g_data)
        Mem_Free(g_data);
    g_data = nullptr;
}
