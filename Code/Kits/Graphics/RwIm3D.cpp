/*
 * Draws immediate-mode 3D through its own shaders and buffers. The first use builds two programs,
 * flat and smooth, and one vertex array. A transform call uploads the vertices and keeps the
 * matrices; each render call turns the current render states into GL state and uniforms, then
 * draws. The prepare step takes its matrices as arguments, so it does not depend on the open
 * batch, and it leaves binding a vertex array to its caller. Dropping the device objects also
 * closes the batch, because its vertices are gone.
 */
#include "Kits/Graphics/KitGL.h"
#include "Kits/Graphics/KitInternal.h"
#include "Kits/Graphics/RwIm3D.h"
#include "Platform/OpenGL.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>

namespace
{
// SHADE comes from Link's header and is either flat or empty. vDepth keeps the camera-space z,
// which the fragment shader uses as fog distance.
const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUv;
uniform mat4 uModelView;
uniform mat4 uProjection;
SHADE out vec4 vColour;
out vec2 vUv;
out float vDepth;
void main()
{
    vec4 eye = uModelView * vec4(aPosition, 1.0);
    vDepth = eye.z;
    vColour = aColour;
    vUv = aUv;
    gl_Position = uProjection * eye;
}
)";

// keep is the share of the fragment's own colour. Linear fog from 10 to 50 at depth 20 keeps (50 -
// 20) / 40 = 0.75; the max avoids dividing by zero when start and end meet. Fog leaves alpha
// alone.
const char* kFragmentShader = R"(
SHADE in vec4 vColour;
in vec2 vUv;
in float vDepth;
uniform sampler2D uTexture;
uniform int uTextured;   // 0 none, 1 rows top down, 2 rows bottom up
uniform int uFogType;    // 0 off, then the kit's fog types
uniform vec3 uFogColour;
uniform float uFogStart;
uniform float uFogEnd;
uniform float uFogDensity;
out vec4 fragColour;
void main()
{
    vec4 colour = vColour;
    if (uTextured != 0)
        colour *= texture(uTexture, vec2(vUv.x, uTextured == 2 ? 1.0 - vUv.y : vUv.y));
    if (uFogType != 0)
    {
        float keep;
        if (uFogType == 1)
            keep = (uFogEnd - vDepth) / max(uFogEnd - uFogStart, 1e-6);
        else if (uFogType == 2)
            keep = exp(-uFogDensity * vDepth);
        else
            keep = exp(-(uFogDensity * vDepth) * (uFogDensity * vDepth));
        colour.rgb = mix(uFogColour, colour.rgb, clamp(keep, 0.0, 1.0));
    }
    fragColour = colour;
}
)";

// Uniform values as last sent to one program.
struct Uniforms
{
    // DrawPrepare sends 0, 1 or 2 here, so -1 makes the first SendInt go through.
    int textured = -1;
    int fogType = -1;
    float fogColour[3] = {-1.0f, -1.0f, -1.0f};
    float fogStart = -1.0f;
    float fogEnd = -1.0f;
    float fogDensity = -1.0f;
};

struct Program
{
    GLuint id = 0;
    GLint modelView = -1;
    GLint projection = -1;
    GLint textured = -1;
    GLint fogType = -1;
    GLint fogColour = -1;
    GLint fogStart = -1;
    GLint fogEnd = -1;
    GLint fogDensity = -1;
    // Kept per program because GL stores uniform values in the program object; one shared copy
    // would go stale on a switch between flat and gouraud.
    Uniforms sent;
};

struct Device
{
    bool made = false;
    // Stops a failed shader build from being tried again on every draw; DrawDropDeviceObjects
    // clears it.
    bool failed = false;
    Program flat;
    Program gouraud;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
};
Device g_device;

struct Batch
{
    bool open = false;
    RwUInt32 count = 0;
    RwUInt32 flags = 0;
    float modelView[16];
    float projection[16];
};
Batch g_batch;

bool Link(Program& p, const char* shade)
{
    const std::string header = std::string("#version 330 core\n#define SHADE ") + shade + "\n";
    p.id = OpenGL_BuildProgram(header.c_str(), kVertexShader, kFragmentShader);
    if (!p.id)
        return false;
    p.modelView = glGetUniformLocation(p.id, "uModelView");
    p.projection = glGetUniformLocation(p.id, "uProjection");
    p.textured = glGetUniformLocation(p.id, "uTextured");
    p.fogType = glGetUniformLocation(p.id, "uFogType");
    p.fogColour = glGetUniformLocation(p.id, "uFogColour");
    p.fogStart = glGetUniformLocation(p.id, "uFogStart");
    p.fogEnd = glGetUniformLocation(p.id, "uFogEnd");
    p.fogDensity = glGetUniformLocation(p.id, "uFogDensity");
    // glUniform1i acts on the program in use. This call goes round the kit's cached GL state,
    // hence the Forget below.
    glUseProgram(p.id);
    glUniform1i(glGetUniformLocation(p.id, "uTexture"), 0);
    kit::gl::Forget();
    p.sent = Uniforms{};
    return true;
}

bool MakeDevice()
{
    if (g_device.made)
        return true;
    if (g_device.failed || !kit::DeviceReady())
        return false;
    if (!Link(g_device.flat, "flat") || !Link(g_device.gouraud, ""))
    {
        // Must come before failed is set, since it resets the whole of g_device.
        kit::DrawDropDeviceObjects();
        g_device.failed = true;
        return false;
    }
    glGenVertexArrays(1, &g_device.vertexArray);
    glBindVertexArray(g_device.vertexArray);
    glGenBuffers(1, &g_device.vertexBuffer);
    glGenBuffers(1, &g_device.indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, g_device.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_device.indexBuffer);
    const GLsizei stride = sizeof(RwIm3DVertex);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(RwIm3DVertex, position)));
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(RwIm3DVertex, colour)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(RwIm3DVertex, u)));
    // Attribute 1 is not enabled here, as Draw switches it for each batch.
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(2);
    // Flat shading takes the first vertex's colour; depth passes when nearer or equal.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glDepthFunc(GL_LEQUAL);
    g_device.made = true;
    return true;
}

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

GLenum BlendFactor(RwInt32 blend)
{
    switch (blend)
    {
    case rwBLENDZERO: return GL_ZERO;
    case rwBLENDONE: return GL_ONE;
    case rwBLENDSRCCOLOR: return GL_SRC_COLOR;
    case rwBLENDINVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case rwBLENDSRCALPHA: return GL_SRC_ALPHA;
    default: return GL_ONE_MINUS_SRC_ALPHA;
    }
}

GLenum Mode(RwPrimitiveType type)
{
    return type == rwPRIMTYPELINELIST ? GL_LINES : GL_TRIANGLES;
}

bool KnownType(RwPrimitiveType type)
{
    return type == rwPRIMTYPELINELIST || type == rwPRIMTYPETRILIST;
}

// Row-major product for row vectors, so a is applied first: moves of 2 and 3 along x give out[12]
// = 2 * 1 + 1 * 3 = 5. out must not overlap a or b, whose elements are still being read.
void Multiply(float out[16], const float a[16], const float b[16])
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

// Null indices mean the whole batch in order, and count is then ignored.
bool Draw(RwPrimitiveType type, const RwImVertexIndex* indices, RwInt32 count)
{
    RwCamera* camera = RwCameraGetCurrentCamera();
    if (!g_batch.open || !camera || !KnownType(type) ||
        !kit::DrawPrepare(camera, g_batch.modelView, g_batch.projection, (g_batch.flags & rwIM3D_VERTEXUV) != 0))
        return false;
    // The element buffer target below belongs to this array, so the bind must come before the
    // index upload.
    glBindVertexArray(g_device.vertexArray);
    if (g_batch.flags & rwIM3D_VERTEXRGBA)
        glEnableVertexAttribArray(1);
    else
    {
        glDisableVertexAttribArray(1);
        glVertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (indices)
    {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(RwImVertexIndex)) * count, indices,
                     GL_STREAM_DRAW);
        glDrawElements(Mode(type), count, GL_UNSIGNED_SHORT, nullptr);
    }
    else
    {
        glDrawArrays(Mode(type), 0, static_cast<GLsizei>(g_batch.count));
    }
    return true;
}
} // namespace

namespace kit
{
// The axes fill the first three rows and the position the last, so translation ends up in out[12]
// to out[14].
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

// Binds the camera's target, picks the program by shade mode and brings GL in line with the render
// states. The matrices are sent each time, the other uniforms only when they differ from the last
// value sent. UseProgram must come before them, as uniforms go to the program in use.
bool DrawPrepare(RwCamera* camera, const float modelView[16], const float projection[16], bool hasUv)
{
    if (!MakeDevice() || !BindTarget(camera->frameBuffer, camera->zBuffer))
        return false;
    const RenderStates& s = States();
    Program& p = s.shadeMode == rwSHADEMODEFLAT ? g_device.flat : g_device.gouraud;
    gl::UseProgram(p.id);
    // Row-major data for row vectors has the same memory layout as GL's column-major data for
    // column vectors, so no transpose is asked for.
    glUniformMatrix4fv(p.modelView, 1, GL_FALSE, modelView);
    glUniformMatrix4fv(p.projection, 1, GL_FALSE, projection);

    gl::DepthTest(s.zTest != 0);
    gl::DepthMask(s.zWrite != 0);
    gl::ColourMask(true);
    gl::Blend(s.vertexAlpha != 0, BlendFactor(s.srcBlend), BlendFactor(s.destBlend));
    gl::Cull(s.cull != rwCULLMODECULLNONE, s.cull == rwCULLMODECULLFRONT ? GL_FRONT : GL_BACK);

    int textured = 0;
    // A missing texture, absent coordinates or a failed bind leaves 0, and the vertex colour is
    // drawn alone. Camera textures were drawn by GL with rows bottom up, so they get 2 and the
    // shader flips v.
    if (s.textureRaster && hasUv && BindTexture(s.textureRaster, s.filter))
        textured = RwRasterGetType(RasterRoot(s.textureRaster)) == rwRASTERTYPECAMERATEXTURE ? 2 : 1;
    SendInt(p.textured, p.sent.textured, textured);

    SendInt(p.fogType, p.sent.fogType, s.fog ? s.fogType : 0);
    if (s.fog)
    {
        // Red is in bits 16 to 23: 0x00FF8000 becomes about 1.0, 0.502 and 0.0.
        const float colour[3] = {((s.fogColour >> 16) & 0xFF) / 255.0f, ((s.fogColour >> 8) & 0xFF) / 255.0f,
                                 (s.fogColour & 0xFF) / 255.0f};
        if (std::memcmp(colour, p.sent.fogColour, sizeof colour) != 0)
        {
            std::memcpy(p.sent.fogColour, colour, sizeof colour);
            glUniform3fv(p.fogColour, 1, colour);
        }
        SendFloat(p.fogStart, p.sent.fogStart, camera->fogDistance);
        SendFloat(p.fogEnd, p.sent.fogEnd, camera->farPlane);
        SendFloat(p.fogDensity, p.sent.fogDensity, s.fogDensity);
    }
    return true;
}

void DrawDropDeviceObjects()
{
    if (DeviceReady())
    {
        for (Program* p : {&g_device.flat, &g_device.gouraud})
            if (p->id)
                glDeleteProgram(p->id);
        if (g_device.vertexArray)
            glDeleteVertexArrays(1, &g_device.vertexArray);
        if (g_device.vertexBuffer)
            glDeleteBuffers(1, &g_device.vertexBuffer);
        if (g_device.indexBuffer)
            glDeleteBuffers(1, &g_device.indexBuffer);
    }
    // With no device the old names are simply forgotten. Clearing made and failed lets the next
    // MakeDevice build again.
    g_device = Device{};
    g_batch.open = false;
    gl::Forget();
}
} // namespace kit

void* RwIm3DTransform(RwIm3DVertex* vertices, RwUInt32 count, const RwMatrix* matrix, RwUInt32 flags)
{
    RwCamera* camera = RwCameraGetCurrentCamera();
    if (!vertices || count == 0 || !camera || !MakeDevice())
        return nullptr;
    float model[16];
    if (matrix)
        kit::MatrixToFloats(*matrix, model);
    else
    {
        RwMatrix identity;
        RwMatrixSetIdentity(&identity);
        kit::MatrixToFloats(identity, model);
    }
    float view[16];
    kit::CameraViewMatrix(camera, view);
    Multiply(g_batch.modelView, model, view);
    kit::CameraProjectionMatrix(camera, g_batch.projection);
    g_batch.count = count;
    g_batch.flags = flags;
    g_batch.open = true;
    glBindVertexArray(g_device.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, g_device.vertexBuffer);
    // GL copies the data here, so later changes to the caller's array do not reach this batch.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(RwIm3DVertex)) * count, vertices, GL_STREAM_DRAW);
    return vertices;
}

RwBool RwIm3DRenderPrimitive(RwPrimitiveType type)
{
    return Draw(type, nullptr, 0) ? TRUE : FALSE;
}

RwBool RwIm3DRenderIndexedPrimitive(RwPrimitiveType type, const RwImVertexIndex* indices, RwInt32 count)
{
    if (!indices || count <= 0)
        return FALSE;
    // Checked before any GL call, since an index at or past count would read beyond the uploaded
    // vertices.
    for (RwInt32 i = 0; i < count; ++i)
        if (indices[i] >= g_batch.count)
            return FALSE;
    return Draw(type, indices, count) ? TRUE : FALSE;
}

RwBool RwIm3DEnd()
{
    const bool wasOpen = g_batch.open;
    g_batch.open = false;
    return wasOpen ? TRUE : FALSE;
}
