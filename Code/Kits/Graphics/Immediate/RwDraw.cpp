/*
 * Prepares GL for immediate-mode draws and issues the indexed ones. DrawPrepare binds the camera's
 * target and texture, picks a shader variant from the render states, then sends uniforms and fixed
 * state; the caller streams vertices and draws only if it returned true. Variants are linked on
 * demand and kept in one global device record, each with a copy of the uniform values last sent so
 * that unchanged ones are skipped. DrawDropDeviceObjects empties that record, after which programs
 * are linked again when needed.
 */
#include "Kits/Graphics/Core/KitGL.h"
#include "Kits/Graphics/Core/KitInternal.h"
#include "Platform/Window/OpenGL.h"

#include <cstring>
#include <string>

// The programs and GL state of immediate-mode drawing, set from the render
// states before each draw.
namespace
{
// Has no version line of its own: Link puts a header in front that holds it and defines SHADE as
// flat or as nothing. SHADE must match in both shaders, since it qualifies the colour passed
// between them. Attribute locations 0 to 2 are fixed here, so the vertex layouts must feed the
// same numbers.
const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUv;
uniform mat4 uModelView;
uniform mat4 uProjection;
uniform vec4 uUvMap; // u scale and offset, v scale and offset
SHADE out vec4 vColour;
out vec2 vUv;
out float vDepth;
void main()
{
    vec4 eye = uModelView * vec4(aPosition, 1.0);
    vDepth = eye.z;
    vColour = aColour;
    vUv = vec2(aUv.x * uUvMap.x + uUvMap.y, aUv.y * uUvMap.z + uUvMap.w);
    gl_Position = uProjection * eye;
}
)";

// TEXTURED and FOG compile whole steps in or out. FogKeep comes from the header text added by
// Link. It is the share of the drawn colour that remains: 1 leaves the colour alone, 0 gives pure
// fog colour. Alpha is not fogged.
const char* kFragmentShader = R"(
SHADE in vec4 vColour;
in vec2 vUv;
in float vDepth;
uniform sampler2D uTexture;
uniform int uFogType;    // the kit's fog types
uniform vec3 uFogColour;
uniform float uFogStart;
uniform float uFogEnd;
uniform float uFogDensity;
out vec4 fragColour;
void main()
{
    vec4 colour = vColour;
#ifdef TEXTURED
    colour *= texture(uTexture, vUv);
#endif
#ifdef FOG
    colour.rgb = mix(uFogColour, colour.rgb, FogKeep(uFogType, uFogStart, uFogEnd, uFogDensity, vDepth));
#endif
    fragColour = colour;
}
)";

// Uniform values as last sent to one program.
struct Uniforms
{
    // Zero matches the value GL gives uniforms at link time, so skipping an all-zero matrix on a
    // new program would still be right.
    float modelView[16] = {};
    float projection[16] = {};
    // Scales and offsets of -1 differ from the usual 1, 0, 1, 0 map, so that map is sent on first
    // use.
    float uvMap[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    int fogType = -1;
    float fogColour[3] = {-1.0f, -1.0f, -1.0f};
    float fogStart = -1.0f;
    float fogEnd = -1.0f;
    float fogDensity = -1.0f;
};

// A zero id marks a slot not linked yet. A location of -1, as GL reports for a uniform the variant
// compiled out, makes glUniform calls do nothing.
struct Program
{
    GLuint id = 0;
    GLint modelView = -1;
    GLint projection = -1;
    GLint uvMap = -1;
    GLint fogType = -1;
    GLint fogColour = -1;
    GLint fogStart = -1;
    GLint fogEnd = -1;
    GLint fogDensity = -1;
    Uniforms sent;
};

// One program a variant, linked when first drawn with: flat shading,
// texturing and fog each compiled in or out.
enum : int
{
    // Bits that add up to an index into the program table: flat with fog is 1 + 4 = 5, and all
    // three give 7. A further bit would need kVariants doubled.
    kFlat = 1,
    kTextured = 2,
    kFog = 4,
    kVariants = 8,
};

struct Device
{
    bool made = false;
    bool failed = false;
    Program programs[kVariants];
    unsigned long matrixUploads = 0;
};
Device g_device;

bool Link(Program& p, int variant)
{
    // The version directive has to stay first in the shader text, so the defines and the fog
    // function follow it.
    const std::string header = std::string("#version 330 core\n") +
                               (variant & kFlat ? "#define SHADE flat\n" : "#define SHADE\n") +
                               (variant & kTextured ? "#define TEXTURED\n" : "") +
                               (variant & kFog ? "#define FOG\n" : "") + kit::FogShaderFunction();
    p.id = OpenGL_BuildProgram(header.c_str(), kVertexShader, kFragmentShader);
    if (!p.id)
        return false;
    p.modelView = glGetUniformLocation(p.id, "uModelView");
    p.projection = glGetUniformLocation(p.id, "uProjection");
    p.uvMap = glGetUniformLocation(p.id, "uUvMap");
    p.fogType = glGetUniformLocation(p.id, "uFogType");
    p.fogColour = glGetUniformLocation(p.id, "uFogColour");
    p.fogStart = glGetUniformLocation(p.id, "uFogStart");
    p.fogEnd = glGetUniformLocation(p.id, "uFogEnd");
    p.fogDensity = glGetUniformLocation(p.id, "uFogDensity");
    // glUniform1i writes to the program in use, so the new one is made current first. The sampler
    // is set to unit 0 once and stays there for the program's life.
    glUseProgram(p.id);
    glUniform1i(glGetUniformLocation(p.id, "uTexture"), 0);
    // glUseProgram above went past the kit::gl wrappers, so what they remember about current state
    // no longer holds.
    kit::gl::Forget();
    // A newly linked program has none of the earlier values, so the record of sent ones must start
    // over with it.
    p.sent = Uniforms{};
    return true;
}

bool MakeDevice()
{
    if (g_device.made)
        return true;
    if (g_device.failed || !kit::DeviceReady())
        return false;
    g_device.made = true;
    return true;
}

// The variant's program, linked on first use; none when it cannot be.
Program* Variant(int variant)
{
    Program& p = g_device.programs[variant];
    if (!p.id && !Link(p, variant))
    {
        if (p.id)
            glDeleteProgram(p.id);
        p = Program{};
        g_device.failed = true;
        return nullptr;
    }
    return &p;
}

// Uniform values stay with their program in GL, so an equal value need not be sent again. The
// program must be current, and sent must be that same program's record; mixing programs would skip
// needed updates. The other Send functions follow this rule.
void SendInt(GLint location, int& sent, int value)
{
    if (sent == value)
        return;
    sent = value;
    glUniform1i(location, value);
}

void SendFloat(GLint location, float& sent, float value)
{
    if (sent == value)
        return;
    sent = value;
    glUniform1f(location, value);
}

// Compares bytes, so 0.0 and -0.0 count as different and merely cause an extra upload.
void SendMatrix(GLint location, float (&sent)[16], const float* value)
{
    if (std::memcmp(sent, value, sizeof sent) == 0)
        return;
    std::memcpy(sent, value, sizeof sent);
    glUniformMatrix4fv(location, 1, GL_FALSE, value);
    ++g_device.matrixUploads;
}

void SendVec4(GLint location, float (&sent)[4], const float* value)
{
    if (std::memcmp(sent, value, sizeof sent) == 0)
        return;
    std::memcpy(sent, value, sizeof sent);
    glUniform4fv(location, 1, value);
}
} // namespace

namespace kit
{
// Lays the four vectors out one after another with 0, 0, 0, 1 as fourth components. GL reads each
// run of four as a column, so pos lands in the translation column.
void MatrixToFloats(const RwMatrix& m, float out[16])
{
    const RwV3d* rows[4] = {&m.right, &m.up, &m.at, &m.pos};
    for (int r = 0; r < 4; ++r)
    {
        out[r * 4 + 0] = rows[r]->x;
        out[r * 4 + 1] = rows[r]->y;
        out[r * 4 + 2] = rows[r]->z;
        out[r * 4 + 3] = r == 3 ? 1.0f : 0.0f;
    }
}

// Computes a times b in row order, which for these layouts applies a first and b second: pass
// model-view as a and projection as b to get the combined transform. Out must not overlap a or b,
// because its cells are written while the inputs are still being read.
void MatrixMultiply(float out[16], const float a[16], const float b[16])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
}

// Returns false when nothing may be drawn. Targets and textures come before the program, because
// whether the texture bound decides the variant. Both matrices are 16 floats in GL column order.
bool DrawPrepare(RwCamera* camera, const float modelView[16], const float projection[16], bool hasUv, bool fog)
{
    if (!MakeDevice() || !BindTarget(camera->frameBuffer, camera->zBuffer))
        return false;
    const RenderStates& s = States();
    RwRaster* texture = hasUv ? s.textureRaster : nullptr;
    // A camera texture is never read while it is drawn into.
    if (texture && RasterRoot(texture) == RasterRoot(camera->frameBuffer))
        return false;
    // Identity map, u * 1 + 0 and v * 1 + 0, handed to BindTexture to adjust.
    float uvMap[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    // If binding fails the draw goes on untextured, with vertex colours alone.
    const bool textured = texture && BindTexture(texture, s.filter, s.addressU, s.addressV, uvMap);
    // Making or resolving a camera texture binds framebuffers of its own.
    if (textured && !BindTarget(camera->frameBuffer, camera->zBuffer))
        return false;
    // Fog needs both the caller's consent and the render state; 2D drawing passes false and is
    // never fogged.
    const bool fogOn = fog && s.fog;
    Program* program = Variant((s.shadeMode == rwSHADEMODEFLAT ? kFlat : 0) | (textured ? kTextured : 0) |
                               (fogOn ? kFog : 0));
    if (!program)
        return false;
    Program& p = *program;
    // Must follow Variant, which may have linked and made another program current, and precede the
    // Send calls, which write to the current program.
    gl::UseProgram(p.id);
    SendMatrix(p.modelView, p.sent.modelView, modelView);
    SendMatrix(p.projection, p.sent.projection, projection);
    if (textured)
        SendVec4(p.uvMap, p.sent.uvMap, uvMap);

    gl::DepthTest(s.zTest != 0);
    gl::DepthMask(s.zWrite != 0);
    gl::ColourMask(true);
    // Blending follows the vertex-alpha state and a texture with alpha.
    const bool blend = s.vertexAlpha != 0 || (textured && RwRasterHasAlpha(RasterRoot(texture)));
    gl::Blend(blend, kit::BlendFactor(s.srcBlend), kit::BlendFactor(s.destBlend));
    gl::Cull(s.cull != rwCULLMODECULLNONE, s.cull == rwCULLMODECULLFRONT ? GL_FRONT : GL_BACK);

    if (fogOn)
    {
        SendInt(p.fogType, p.sent.fogType, s.fogType);
        // Splits red, green and blue from the lower three bytes: 0xFF8000 becomes 1.0, about 0.502
        // and 0.0. The top byte is ignored.
        const float colour[3] = {((s.fogColour >> 16) & 0xFF) / 255.0f, ((s.fogColour >> 8) & 0xFF) / 255.0f,
                                 (s.fogColour & 0xFF) / 255.0f};
        if (std::memcmp(colour, p.sent.fogColour, sizeof colour) != 0)
        {
            std::memcpy(p.sent.fogColour, colour, sizeof colour);
            glUniform3fv(p.fogColour, 1, colour);
        }
        // Fog runs from the camera's fog distance to its far plane, so changing either shows at
        // the next fogged draw.
        SendFloat(p.fogStart, p.sent.fogStart, camera->fogDistance);
        SendFloat(p.fogEnd, p.sent.fogEnd, camera->farPlane);
        SendFloat(p.fogDensity, p.sent.fogDensity, s.fogDensity);
    }
    return true;
}

// Triangle lists and unknown types both end up as GL_TRIANGLES, so callers test KnownPrimitive
// first.
GLenum PrimitiveMode(RwPrimitiveType type)
{
    switch (type)
    {
    case rwPRIMTYPELINELIST: return GL_LINES;
    case rwPRIMTYPETRISTRIP: return GL_TRIANGLE_STRIP;
    case rwPRIMTYPETRIFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

bool KnownPrimitive(RwPrimitiveType type)
{
    return type == rwPRIMTYPELINELIST || type == rwPRIMTYPETRILIST || type == rwPRIMTYPETRISTRIP ||
           type == rwPRIMTYPETRIFAN;
}

// Indices count from the caller's first vertex; baseVertex shifts them to where those vertices sit
// in the stream. With a base of 100, index 3 fetches vertex 103. DrawPrepare and the vertex upload
// must come first.
bool DrawIndexed(RwPrimitiveType type, long baseVertex, const RwImVertexIndex* indices, RwInt32 count)
{
    const long offset = StreamIndices(indices, static_cast<RwUInt32>(count));
    if (offset < 0)
        return false;
    // The pointer argument carries a byte offset into the bound index buffer, not an address.
    glDrawElementsBaseVertex(PrimitiveMode(type), count, GL_UNSIGNED_SHORT, reinterpret_cast<void*>(offset),
                             static_cast<GLint>(baseVertex));
    return true;
}

unsigned long MatrixUploads()
{
    return g_device.matrixUploads;
}

void DrawDropDeviceObjects()
{
    // Programs can be deleted only while the device is there; otherwise their ids are just dropped
    // with the record.
    if (DeviceReady())
        for (Program& p : g_device.programs)
            if (p.id)
                glDeleteProgram(p.id);
    // The upload count is a running total and is carried across the reset.
    const unsigned long uploads = g_device.matrixUploads;
    g_device = Device{};
    g_device.matrixUploads = uploads;
    StreamDropDeviceObjects();
    gl::Forget();
}
} // namespace kit
