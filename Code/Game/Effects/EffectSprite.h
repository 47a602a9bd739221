// Effect sprites named in configuration: a texture file and a blend selector
// read under the handle's section, loaded as quad-batch textures.
#pragma once

struct BatchTexture;
struct ConfigEntry;

// The keys NAME + "File" and NAME + "Alpha": a ".bmp" file is its own alpha
// mask; the selector 1 to 7 picks alpha, additive, subtractive, additive
// over everything, opaque, alpha with depth writes and that over everything;
// another value is handed to the quad batch as it is. Leaves *out alone and
// returns none when the file key is missing (or the texture does not load).
BatchTexture* Effects_LoadSprite(ConfigEntry* config, const char* name, BatchTexture** out);
