/*
 * Keeps two separate records: the render states that callers have asked for, and the GL state that
 * was last sent. Setting a render state checks and stores the value without touching GL; drawing
 * code can read the whole set through States. The functions in the gl namespace compare each
 * request with their cache and call GL only when something differs. That holds only while GL is
 * changed through them, so after any direct change Forget must be called before they are relied on
 * again.
 */
#include "Kits/Graphics/Core/KitGL.h"
#include "Kits/Graphics/Core/KitInternal.h"

#include <cstdint>
#include <cstring>

namespace
{
// The values are matched to the fields by position, so a field added or moved in kit::RenderStates
// needs the same change here.
const kit::RenderStates kDefaults = {
    nullptr,            // texture raster
    1,                  // perspective
    1,                  // z-test
    rwSHADEMODEGOURAUD, // shading
    1,                  // z-write
    rwFILTERLINEAR,     // filter
    rwTEXTUREADDRESSWRAP, // addressing across
    rwTEXTUREADDRESSWRAP, // addressing down
    rwBLENDSRCALPHA,    // source blend
    rwBLENDINVSRCALPHA, // destination blend
    0,                  // vertex alpha
    0,                  // fog
    0,                  // fog colour
    rwFOGTYPELINEAR,    // fog type
    1.0f,               // fog density
    rwCULLMODECULLBACK, // cull
};

kit::RenderStates g_states = kDefaults;

RwInt32 IntOf(void* value)
{
    // The number travels in the pointer itself, not in memory it points at. Going through intptr_t
    // allows the narrowing to 32 bits.
    return static_cast<RwInt32>(reinterpret_cast<intptr_t>(value));
}

bool InRange(RwInt32 value, RwInt32 low, RwInt32 high)
{
    return value >= low && value <= high;
}

// Stores value in slot; false when the value is not one the state takes.
bool Store(RwInt32& slot, RwInt32 value, RwInt32 low, RwInt32 high)
{
    // A refused value leaves the slot with its earlier setting.
    if (!InRange(value, low, high))
        return false;
    slot = value;
    return true;
}

// GL state as last sent: -1 unknown.
struct GlCache
{
    // Since -1 equals neither 0 nor 1, the first request is sent whichever way it goes.
    int depthTest = -1;
    int depthMask = -1;
    int colourMask = -1;
    int scissor = -1;
    int blend = -1;
    unsigned blendSrc = 0;
    unsigned blendDst = 0;
    int cull = -1;
    unsigned cullFace = 0;
    // Zero would not do for unknown here, because program 0 is a real argument to glUseProgram.
    unsigned program = ~0u;
    unsigned long calls = 0;
};
GlCache g_gl;

void Toggle(int& cached, bool on, GLenum capability)
{
    // The cached field must be the one that belongs to the capability, as nothing here ties the
    // two together.
    if (cached == static_cast<int>(on))
        return;
    cached = on;
    ++g_gl.calls;
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}
} // namespace

namespace kit
{
const RenderStates& States()
{
    return g_states;
}

void RenderStatesReset()
{
    // Resets only what callers asked for; the GL cache still describes the context and stays.
    g_states = kDefaults;
}

void RenderStatesForgetRaster(const RwRaster* raster)
{
    // Keeps the states from pointing at a raster that is going away; another raster's setting is
    // left alone.
    if (g_states.textureRaster == raster)
        g_states.textureRaster = nullptr;
}

// GLSL source for the share of a pixel's own colour that fog leaves, from 1 for none lost to 0 for
// all. Linear fog from 10 to 30 at depth 20 gives (30 - 20) / 20 = 0.5. The max keeps the division
// valid when start and end are equal.
const char* FogShaderFunction()
{
    return R"(
float FogKeep(int type, float start, float end, float density, float depth)
{
    if (type == 1)
        return clamp((end - depth) / max(end - start, 1e-6), 0.0, 1.0);
    if (type == 2)
        return clamp(exp(-density * depth), 0.0, 1.0);
    return clamp(exp(-(density * depth) * (density * depth)), 0.0, 1.0);
}
)";
}

unsigned BlendFactor(RwInt32 blend)
{
    switch (blend)
    {
    case rwBLENDZERO: return GL_ZERO;
    case rwBLENDONE: return GL_ONE;
    case rwBLENDSRCCOLOR: return GL_SRC_COLOR;
    case rwBLENDINVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case rwBLENDSRCALPHA: return GL_SRC_ALPHA;
    // Takes rwBLENDINVSRCALPHA and also any number without a case of its own.
    default: return GL_ONE_MINUS_SRC_ALPHA;
    }
}

namespace gl
{
void DepthTest(bool on)
{
    Toggle(g_gl.depthTest, on, GL_DEPTH_TEST);
}

void DepthMask(bool on)
{
    // Not done by Toggle, because GL sets this mask with its own call and not with glEnable. The
    // mask also applies to depth clears, so it must be on for one to have effect.
    if (g_gl.depthMask == static_cast<int>(on))
        return;
    g_gl.depthMask = on;
    ++g_gl.calls;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void ColourMask(bool on)
{
    if (g_gl.colourMask == static_cast<int>(on))
        return;
    g_gl.colourMask = on;
    ++g_gl.calls;
    const GLboolean b = on ? GL_TRUE : GL_FALSE;
    // All four channels switch together, and GL applies the mask to colour clears too.
    glColorMask(b, b, b, b);
}

void Scissor(bool on)
{
    Toggle(g_gl.scissor, on, GL_SCISSOR_TEST);
}

void Blend(bool on, unsigned src, unsigned dst)
{
    Toggle(g_gl.blend, on, GL_BLEND);
    // With blending off the factors do not matter, so they are neither sent nor cached. Turning it
    // off and on again with the same factors costs two calls and no glBlendFunc.
    if (!on || (g_gl.blendSrc == src && g_gl.blendDst == dst))
        return;
    g_gl.blendSrc = src;
    g_gl.blendDst = dst;
    ++g_gl.calls;
    glBlendFunc(src, dst);
}

void Cull(bool on, unsigned face)
{
    Toggle(g_gl.cull, on, GL_CULL_FACE);
    // As with blending, the face is sent only while culling is on. The cached 0 is not a GL face,
    // so the first real one gets through.
    if (!on || g_gl.cullFace == face)
        return;
    g_gl.cullFace = face;
    ++g_gl.calls;
    glCullFace(face);
}

void UseProgram(unsigned program)
{
    if (g_gl.program == program)
        return;
    g_gl.program = program;
    ++g_gl.calls;
    glUseProgram(program);
}

unsigned long StateCalls()
{
    // Counts the calls sent, not the requests, so the difference between two readings shows what a
    // stretch of drawing cost.
    return g_gl.calls;
}

void Forget()
{
    // The counter is carried over, so readings taken on both sides of a Forget can still be
    // subtracted.
    const unsigned long calls = g_gl.calls;
    g_gl = GlCache{};
    g_gl.calls = calls;
}
} // namespace gl
} // namespace kit

RwBool RwRenderStateSet(RwRenderState state, void* value)
{
    kit::RenderStates& s = g_states;
    const RwInt32 v = IntOf(value);
    switch (state)
    {
    case rwRENDERSTATETEXTURERASTER:
        // Only the pointer is kept, so RenderStatesForgetRaster has to run before the raster is
        // destroyed.
        s.textureRaster = static_cast<RwRaster*>(value);
        return TRUE;
    case rwRENDERSTATETEXTUREADDRESS:
        // Both axes have the same range, so a bad value fails on the first and neither is changed.
        return Store(s.addressU, v, rwTEXTUREADDRESSWRAP, rwTEXTUREADDRESSBORDER) &&
               Store(s.addressV, v, rwTEXTUREADDRESSWRAP, rwTEXTUREADDRESSBORDER);
    case rwRENDERSTATETEXTUREADDRESSU:
        return Store(s.addressU, v, rwTEXTUREADDRESSWRAP, rwTEXTUREADDRESSBORDER);
    case rwRENDERSTATETEXTUREADDRESSV:
        return Store(s.addressV, v, rwTEXTUREADDRESSWRAP, rwTEXTUREADDRESSBORDER);
    case rwRENDERSTATETEXTUREPERSPECTIVE:
        // Switches take any nonzero number as on; the comparison gives 0 or 1, so the range check
        // passes.
        return Store(s.perspective, v != 0, 0, 1);
    case rwRENDERSTATEZTESTENABLE:
        return Store(s.zTest, v != 0, 0, 1);
    case rwRENDERSTATESHADEMODE:
        return Store(s.shadeMode, v, rwSHADEMODEFLAT, rwSHADEMODEGOURAUD);
    case rwRENDERSTATEZWRITEENABLE:
        return Store(s.zWrite, v != 0, 0, 1);
    case rwRENDERSTATETEXTUREFILTER:
        return Store(s.filter, v, rwFILTERNEAREST, rwFILTERLINEARMIPLINEAR);
    case rwRENDERSTATESRCBLEND:
        return Store(s.srcBlend, v, rwBLENDZERO, rwBLENDINVSRCALPHA);
    case rwRENDERSTATEDESTBLEND:
        return Store(s.destBlend, v, rwBLENDZERO, rwBLENDINVSRCALPHA);
    case rwRENDERSTATEVERTEXALPHAENABLE:
        return Store(s.vertexAlpha, v != 0, 0, 1);
    case rwRENDERSTATEFOGENABLE:
        return Store(s.fog, v != 0, 0, 1);
    case rwRENDERSTATEFOGCOLOR:
        // Converted as unsigned, since every bit of the packed colour counts and no range applies.
        s.fogColour = static_cast<RwUInt32>(reinterpret_cast<uintptr_t>(value));
        return TRUE;
    case rwRENDERSTATEFOGTYPE:
        return Store(s.fogType, v, rwFOGTYPELINEAR, rwFOGTYPEEXPONENTIAL2);
    case rwRENDERSTATEFOGDENSITY:
        // Unlike the other states, the density is passed by address, because a fraction would not
        // survive the trip through an integer.
        if (!value)
            return FALSE;
        std::memcpy(&s.fogDensity, value, sizeof s.fogDensity);
        return TRUE;
    case rwRENDERSTATECULLMODE:
        return Store(s.cull, v, rwCULLMODECULLNONE, rwCULLMODECULLFRONT);
    }
    return FALSE;
}

RwBool RwRenderStateGet(RwRenderState state, void* value)
{
    if (!value)
        return FALSE;
    const kit::RenderStates& s = g_states;
    // Copies exactly the field's size, so value must point at an object of the state's own type: a
    // raster pointer for the texture, an RwReal for the fog density, four bytes for the fog
    // colour.
    const auto put = [value](const auto& field) {
        std::memcpy(value, &field, sizeof field);
        return TRUE;
    };
    switch (state)
    {
    case rwRENDERSTATETEXTURERASTER: return put(s.textureRaster);
    // Reports the addressing across only. If the one down was set separately, it has to be read
    // through its own state.
    case rwRENDERSTATETEXTUREADDRESS: return put(s.addressU);
    case rwRENDERSTATETEXTUREADDRESSU: return put(s.addressU);
    case rwRENDERSTATETEXTUREADDRESSV: return put(s.addressV);
    case rwRENDERSTATETEXTUREPERSPECTIVE: return put(s.perspective);
    case rwRENDERSTATEZTESTENABLE: return put(s.zTest);
    case rwRENDERSTATESHADEMODE: return put(s.shadeMode);
    case rwRENDERSTATEZWRITEENABLE: return put(s.zWrite);
    case rwRENDERSTATETEXTUREFILTER: return put(s.filter);
    case rwRENDERSTATESRCBLEND: return put(s.srcBlend);
    case rwRENDERSTATEDESTBLEND: return put(s.destBlend);
    case rwRENDERSTATEVERTEXALPHAENABLE: return put(s.vertexAlpha);
    case rwRENDERSTATEFOGENABLE: return put(s.fog);
    case rwRENDERSTATEFOGCOLOR: return put(s.fogColour);
    case rwRENDERSTATEFOGTYPE: return put(s.fogType);
    case rwRENDERSTATEFOGDENSITY: return put(s.fogDensity);
    case rwRENDERSTATECULLMODE: return put(s.cull);
    }
    // A state without a case leaves the caller's memory untouched.
    return FALSE;
}
