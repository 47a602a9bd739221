// The graphics kit's 2D toolkit: ".met" fonts measured and drawn in a device
// metric (a rectangle of the camera's raster with y growing upwards), brushes
// with four corner colours, and text flowed into boxes. Drawing goes into
// the updating camera through immediate-mode 2D; a line of a one-page font is
// one draw.
#pragma once

#include "Kits/Graphics/Core/RwRender.h"

struct Rt2dFont;
struct Rt2dBrush;

// A box in the device metric: x, y its top-left corner, w wide and h high
// (the box runs down from y to y - h).
struct Rt2dBBox
{
    RwReal x;
    RwReal y;
    RwReal w;
    RwReal h;
};

enum Rt2dJustificationType : RwInt32
{
    rt2dJUSTIFYLEFT = 0,
    rt2dJUSTIFYCENTER = 1,
    rt2dJUSTIFYRIGHT = 2,
};

// Opens the toolkit on a camera. Drawing goes into whichever camera is
// updating, and the metric covers that camera's raster.
RwBool Rt2dOpen(RwCamera* camera);
RwBool Rt2dClose();
RwBool Rt2dDeviceSetCamera(RwCamera* camera);
RwCamera* Rt2dDeviceGetCamera();
// The metric's rectangle covers the camera's whole raster; (0, 0, 1, 1) at open.
RwBool Rt2dDeviceSetMetric(RwReal x, RwReal y, RwReal w, RwReal h);
RwBool Rt2dDeviceGetMetric(RwReal* x, RwReal* y, RwReal* w, RwReal* h);

Rt2dBrush* Rt2dBrushCreate();
RwBool Rt2dBrushDestroy(Rt2dBrush* brush);
// Corner colours: top left, top right, bottom left, bottom right of what is drawn.
Rt2dBrush* Rt2dBrushSetRGBA(Rt2dBrush* brush, const RwRGBA* topLeft, const RwRGBA* topRight,
                            const RwRGBA* bottomLeft, const RwRGBA* bottomRight);

// The folder (ending in a separator, or empty) that fonts and their images are read from.
const RwChar* Rt2dFontSetPath(const RwChar* path);
const RwChar* Rt2dFontGetPath();
// Reads the path's NAME.met; none when it is missing or not a font.
Rt2dFont* Rt2dFontRead(const RwChar* name);
RwBool Rt2dFontDestroy(Rt2dFont* font);
// The font's own height: glyph pixels for bitmap fonts, 1 for outline fonts.
RwReal Rt2dFontGetHeight(const Rt2dFont* font);
// Extra space after every glyph, in the font's own units.
Rt2dFont* Rt2dFontSetIntergapSpacing(Rt2dFont* font, RwReal gap);
// Texts are a byte a character, or two (low byte first) for fonts with codes of 128 or more.
RwReal Rt2dFontGetStringWidth(const Rt2dFont* font, const RwChar* string, RwReal height);
// Draws a line of text with its top-left corner at the anchor, which moves on
// to the end of the line.
Rt2dFont* Rt2dFontShow(Rt2dFont* font, const RwChar* string, RwReal height, RwV2d* anchor, Rt2dBrush* brush);
// Word-wraps the text into the box, a line below the other from its top, each
// justified; lines that do not fit below the box are left out.
Rt2dFont* Rt2dFontFlow(Rt2dFont* font, const RwChar* string, RwReal height, const Rt2dBBox* box,
                       Rt2dJustificationType format, Rt2dBrush* brush);
