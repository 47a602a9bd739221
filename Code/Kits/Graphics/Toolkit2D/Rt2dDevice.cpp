/*
 * Keeps the 2D toolkit's one global state and turns metric coordinates into raster pixels for the
 * text drawing. Opening and closing both put the whole state back to its defaults, so the metric
 * and the font path have to be set after opening. The mapping is worked out afresh on request from
 * the current camera's frame buffer, not from the camera stored here. Brushes are separate heap
 * objects that the caller creates and destroys.
 */
#include "Kits/Graphics/Core/KitInternal.h"
#include "Kits/Graphics/Toolkit2D/Rt2dInternal.h"

#include <string>

namespace
{
struct Toolkit
{
    bool open = false;
    RwCamera* camera = nullptr;
    RwReal metric[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::string fontPath;
};

Toolkit g_toolkit;
} // namespace

namespace kit
{
bool Rt2dMapping(MetricMapping* out)
{
    // The metric covers the raster that immediate-mode 2D draws into.
    const RwCamera* current = RwCameraGetCurrentCamera();
    const RwRaster* raster = current ? current->frameBuffer : nullptr;
    if (!raster)
        return false;
    const RwReal* m = g_toolkit.metric;
    const RwReal w = static_cast<RwReal>(raster->width), h = static_cast<RwReal>(raster->height);
    out->scaleX = w / m[2];
    out->offsetX = -m[0] * out->scaleX;
    // The scale is negative because metric y grows upwards and raster rows grow downwards. With
    // the metric (0, 0, 1, 1) on a 480-pixel raster, scaleY is -480 and offsetY 480, so y = 1
    // lands on row 0 and y = 0 on row 480.
    out->scaleY = -h / m[3];
    out->offsetY = h - m[1] * out->scaleY;
    return true;
}

const std::string& Rt2dPath()
{
    return g_toolkit.fontPath;
}
} // namespace kit

RwBool Rt2dOpen(RwCamera* camera)
{
    g_toolkit = Toolkit{};
    g_toolkit.open = true;
    g_toolkit.camera = camera;
    return TRUE;
}

RwBool Rt2dClose()
{
    const bool wasOpen = g_toolkit.open;
    g_toolkit = Toolkit{};
    return wasOpen ? TRUE : FALSE;
}

RwBool Rt2dDeviceSetCamera(RwCamera* camera)
{
    g_toolkit.camera = camera;
    return TRUE;
}

RwCamera* Rt2dDeviceGetCamera()
{
    return g_toolkit.camera;
}

RwBool Rt2dDeviceSetMetric(RwReal x, RwReal y, RwReal w, RwReal h)
{
    // Written as negated tests so that NaN is refused too; Rt2dMapping divides by both sizes.
    if (!(w > 0.0f) || !(h > 0.0f))
        return FALSE;
    g_toolkit.metric[0] = x;
    g_toolkit.metric[1] = y;
    g_toolkit.metric[2] = w;
    g_toolkit.metric[3] = h;
    return TRUE;
}

RwBool Rt2dDeviceGetMetric(RwReal* x, RwReal* y, RwReal* w, RwReal* h)
{
    RwReal* out[4] = {x, y, w, h};
    for (int i = 0; i < 4; ++i)
        if (out[i])
            *out[i] = g_toolkit.metric[i];
    return TRUE;
}

Rt2dBrush* Rt2dBrushCreate()
{
    Rt2dBrush* brush = new Rt2dBrush;
    for (RwRGBA& c : brush->corners)
        c = RwRGBA{255, 255, 255, 255};
    return brush;
}

RwBool Rt2dBrushDestroy(Rt2dBrush* brush)
{
    if (!brush)
        return FALSE;
    delete brush;
    return TRUE;
}

Rt2dBrush* Rt2dBrushSetRGBA(Rt2dBrush* brush, const RwRGBA* topLeft, const RwRGBA* topRight,
                            const RwRGBA* bottomLeft, const RwRGBA* bottomRight)
{
    if (!brush || !topLeft || !topRight || !bottomLeft || !bottomRight)
        return nullptr;
    brush->corners[0] = *topLeft;
    brush->corners[1] = *topRight;
    brush->corners[2] = *bottomLeft;
    brush->corners[3] = *bottomRight;
    return brush;
}

const RwChar* Rt2dFontSetPath(const RwChar* path)
{
    g_toolkit.fontPath = path ? path : "";
    // The pointer is into the stored string, so it holds only until the path is set again or the
    // toolkit is opened or closed.
    return g_toolkit.fontPath.c_str();
}

const RwChar* Rt2dFontGetPath()
{
    return g_toolkit.fontPath.c_str();
}
