// Drawing atomics: programs made per feature mask when first needed, the
// camera's block sent once per camera update and the world's lights once per
// update and world; each draw binds the geometry's own vertex array and sends
// the atomic's matrix, a skinned atomic's bone matrices, and its materials'
// values.
#include "Kits/Graphics/Core/KitGL.h"
#include "Kits/Graphics/Image/RwTexture.h"
#include "Kits/Graphics/World/KitWorld.h"
#include "Platform/Window/OpenGL.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// A mask of these bits picks the entry in Pipeline::programs, and each bit turns on one #define in
// the shaders. Lit, textured and fogged is 1 + 4 + 16 = 21. All six together make 63, so kVariants
// must double with each new bit.
enum Feature : unsigned
{
    kLit = 1,      // the world's lights
    kPrelit = 2,   // the vertices' colours
    kTextured = 4, // the material's texture
    kEnvMap = 8,   // the environment map on the second texture unit
    kFog = 16,
    kSkinned = 32, // four weighted bone matrices a vertex
    kVariants = 64,
};

// PassBlock mirrors this block byte for byte; change both together.
const char* kCommon = R"(
layout(std140) uniform Pass
{
    mat4 uView;
    mat4 uProjection;
    vec4 uFogColour;
    vec4 uFog; // type, start, end, density
};
)";

// Skins first, then places, lights and projects the vertex. A point or spot light fades linearly:
// with radius 10 and distance 4 its reach is 0.6. A soft spot also ramps from the cone's edge to
// its axis: with an edge cosine of 0.5, a vertex at cosine 0.75 gets (0.75 - 0.5) / 0.5 = 0.5.
// Light is added to prelit colours, or replaces white without them. The environment lookup maps
// the turned normal's x and y from -1..1 to 0..1 with y flipped, so (0, 0, 1) lands on the
// texture's middle. Zero-length normals stay zero instead of dividing by zero.
const char* kVertexShader = R"(
#ifdef LIT
layout(std140) uniform Lights
{
    vec4 uAmbient;
    ivec4 uCount;
    vec4 uLightColour[8];
    vec4 uLightPosition[8];  // w: 0 directional, 1 point, 2 spot, 3 soft spot
    vec4 uLightDirection[8]; // w: cosine of the cone angle
    vec4 uLightRadius[8];
};
#endif
#ifdef SKINNED
layout(std140) uniform Bones
{
    mat4 uBones[256]; // the geometry's space to its posed space, per bone
};
layout(location = 4) in vec4 aWeights;
layout(location = 5) in uvec4 aBoneIndices;
#endif
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColour;
uniform mat4 uModel;
uniform vec4 uMaterialColour;
uniform vec3 uSurface; // ambient, specular, diffuse
uniform vec4 uUvMap;
uniform mat4 uEnvMatrix;
out vec4 vColour;
out vec2 vUv;
out vec2 vEnvUv;
out float vDepth;
void main()
{
    vec4 position = vec4(aPosition, 1.0);
    vec3 surfaceNormal = aNormal;
#ifdef SKINNED
    mat4 skin = uBones[aBoneIndices.x] * aWeights.x + uBones[aBoneIndices.y] * aWeights.y +
                uBones[aBoneIndices.z] * aWeights.z + uBones[aBoneIndices.w] * aWeights.w;
    position = skin * position;
    surfaceNormal = mat3(skin) * aNormal;
#endif
    vec4 world = uModel * position;
    vec4 eye = uView * world;
    vDepth = eye.z;
    gl_Position = uProjection * eye;
    vec4 colour = vec4(1.0);
#ifdef PRELIT
    colour = aColour;
#endif
#if defined(LIT) || defined(ENVMAP)
    vec3 turned = mat3(uModel) * surfaceNormal;
    float length2 = dot(turned, turned);
    vec3 normal = length2 > 0.0 ? turned * inversesqrt(length2) : vec3(0.0);
#endif
#ifdef LIT
    vec3 light = uAmbient.rgb * uSurface.x;
    for (int i = 0; i < uCount.x; ++i)
    {
        int type = int(uLightPosition[i].w);
        vec3 toLight = -uLightDirection[i].xyz;
        float reach = 1.0;
        if (type != 0)
        {
            vec3 d = uLightPosition[i].xyz - world.xyz;
            float away = length(d);
            toLight = away > 0.0 ? d / away : vec3(0.0);
            float radius = uLightRadius[i].x;
            reach = radius > 0.0 ? max(0.0, 1.0 - away / radius) : 0.0;
            if (type >= 2)
            {
                float c = dot(-toLight, uLightDirection[i].xyz);
                float edge = uLightDirection[i].w;
                reach *= type == 2 ? step(edge, c) : clamp((c - edge) / max(1.0 - edge, 1e-4), 0.0, 1.0);
            }
        }
        light += uLightColour[i].rgb * (max(dot(normal, toLight), 0.0) * reach * uSurface.z);
    }
#ifdef PRELIT
    colour.rgb = min(colour.rgb + light, vec3(1.0));
#else
    colour.rgb = min(light, vec3(1.0));
#endif
#endif
    vColour = colour * uMaterialColour;
    vUv = vec2(aUv.x * uUvMap.x + uUvMap.y, aUv.y * uUvMap.z + uUvMap.w);
#ifdef ENVMAP
    vec3 e = mat3(uEnvMatrix) * normal;
    vEnvUv = vec2(0.5 + 0.5 * e.x, 0.5 - 0.5 * e.y);
#else
    vEnvUv = vec2(0.0);
#endif
}
)";

// The order matters: the environment texel is added after the base texture has been multiplied in,
// so the base doesn't tint it, and fog comes last so that it covers both. FogKeep gives the share
// of the colour that survives, 1 leaving it untouched and 0 giving plain fog colour. Alpha comes
// from the vertex colour and base texture alone.
const char* kFragmentShader = R"(
in vec4 vColour;
in vec2 vUv;
in vec2 vEnvUv;
in float vDepth;
uniform sampler2D uTexture;
uniform sampler2D uEnvTexture;
uniform vec4 uEnvUvMap;
uniform float uEnvCoefficient;
out vec4 fragColour;
void main()
{
    vec4 colour = vColour;
#ifdef TEXTURED
    colour *= texture(uTexture, vUv);
#endif
#ifdef ENVMAP
    vec2 at = vec2(vEnvUv.x * uEnvUvMap.x + uEnvUvMap.y, vEnvUv.y * uEnvUvMap.z + uEnvUvMap.w);
    colour.rgb = min(colour.rgb + texture(uEnvTexture, at).rgb * uEnvCoefficient, vec3(1.0));
#endif
#ifdef FOG
    colour.rgb = mix(uFogColour.rgb, colour.rgb, FogKeep(int(uFog.x), uFog.y, uFog.z, uFog.w, vDepth));
#endif
    fragColour = colour;
}
)";

// Follows the std140 layout of Pass: two matrices of 64 bytes and two vectors of 16, 160 bytes
// without padding. That also lets SendPass compare whole blocks with memcmp.
struct PassBlock
{
    float view[16];
    float projection[16];
    float fogColour[4];
    float fog[4];
};

// Follows the std140 layout of Lights, where each array element takes 16 bytes; that is why count
// and radius have four components though only the first is used. rpWORLDMAXDRAWNLIGHTS must equal
// the array length of 8 in the shader.
struct LightsBlock
{
    float ambient[4];
    RwInt32 count[4];
    float colour[rpWORLDMAXDRAWNLIGHTS][4];
    float position[rpWORLDMAXDRAWNLIGHTS][4];
    float direction[rpWORLDMAXDRAWNLIGHTS][4];
    float radius[rpWORLDMAXDRAWNLIGHTS][4];
};

// One shader variant with its uniform locations and a record of the values last sent to it.
// Uniform values stay with their GL program, so the record holds even when other programs are used
// in between.
struct Program
{
    GLuint id = 0;
    bool failed = false;
    GLint model = -1;
    GLint materialColour = -1;
    GLint surface = -1;
    GLint uvMap = -1;
    GLint envMatrix = -1;
    GLint envUvMap = -1;
    GLint envCoefficient = -1;
    unsigned long modelDraw = 0; // the draw whose matrix was sent
    // Means something only once colourSent is set, since these zeros could also be a real
    // material's colour.
    RwRGBA colour{0, 0, 0, 0};
    bool colourSent = false;
};

// The device objects and the record of what they hold. PipelineDropDeviceObjects resets them
// together, because a record that outlived its buffer would make the next upload be skipped.
struct Pipeline
{
    Program programs[kVariants];
    GLuint passBuffer = 0;
    GLuint lightsBuffer = 0;
    GLuint bonesBuffer = 0;
    GLuint bound[3] = {}; // the buffer at each block binding
    unsigned long passSerial = ~0ul;
    const RwCamera* passCamera = nullptr;
    PassBlock pass{};
    // The starting value forces the first upload: an atomic outside a world passes a null world,
    // which already equals lightsWorld.
    unsigned long lightsSerial = ~0ul;
    const RpWorld* lightsWorld = nullptr;
    // Goes up once for each atomic drawn, and tells DrawSplit whether a program already has this
    // atomic's matrix.
    unsigned long draws = 0;
    RpAtomicDrawCounts counts;
};
Pipeline g_pipeline;

// Returns the program for a mask, building it on first request. The mask must be below kVariants.
// A failed build is remembered, so it isn't tried again at each draw until the pipeline is reset;
// callers check id before using the result.
Program& Variant(unsigned mask)
{
    Program& p = g_pipeline.programs[mask];
    if (p.id || p.failed)
        return p;
    // GLSL wants #version ahead of everything else, and the #defines must come before the code
    // that tests them.
    std::string header = "#version 330 core\n";
    static const struct
    {
        unsigned bit;
        const char* name;
    } kDefines[] = {{kLit, "LIT"}, {kPrelit, "PRELIT"}, {kTextured, "TEXTURED"}, {kEnvMap, "ENVMAP"}, {kFog, "FOG"},
                   {kSkinned, "SKINNED"}};
    for (const auto& d : kDefines)
        if (mask & d.bit)
            header += std::string("#define ") + d.name + "\n";
    header += kCommon;
    header += kit::FogShaderFunction();
    p.id = OpenGL_BuildProgram(header.c_str(), kVertexShader, kFragmentShader);
    if (!p.id)
    {
        p.failed = true;
        return p;
    }
    ++g_pipeline.counts.programsMade;
    // GLSL 3.30 can't name a binding in the shader, so it is set here: 0 for Pass, 1 for Lights, 2
    // for Bones, matching the MakeBuffer calls. A variant without a block reports
    // GL_INVALID_INDEX.
    const GLuint passIndex = glGetUniformBlockIndex(p.id, "Pass");
    if (passIndex != GL_INVALID_INDEX)
        glUniformBlockBinding(p.id, passIndex, 0);
    const GLuint lightsIndex = glGetUniformBlockIndex(p.id, "Lights");
    if (lightsIndex != GL_INVALID_INDEX)
        glUniformBlockBinding(p.id, lightsIndex, 1);
    const GLuint bonesIndex = glGetUniformBlockIndex(p.id, "Bones");
    if (bonesIndex != GL_INVALID_INDEX)
        glUniformBlockBinding(p.id, bonesIndex, 2);
    // A uniform that the variant doesn't use gives -1, and GL ignores values sent there.
    p.model = glGetUniformLocation(p.id, "uModel");
    p.materialColour = glGetUniformLocation(p.id, "uMaterialColour");
    p.surface = glGetUniformLocation(p.id, "uSurface");
    p.uvMap = glGetUniformLocation(p.id, "uUvMap");
    p.envMatrix = glGetUniformLocation(p.id, "uEnvMatrix");
    p.envUvMap = glGetUniformLocation(p.id, "uEnvUvMap");
    p.envCoefficient = glGetUniformLocation(p.id, "uEnvCoefficient");
    // glUniform calls act on the current program, so it must be in use before the samplers get
    // their texture units.
    kit::gl::UseProgram(p.id);
    glUniform1i(glGetUniformLocation(p.id, "uTexture"), 0);
    glUniform1i(glGetUniformLocation(p.id, "uEnvTexture"), 1);
    const float identityMap[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    glUniform4fv(p.uvMap, 1, identityMap);
    return p;
}

// The block's buffer, made on first use and bound to its binding when another is there.
GLuint MakeBuffer(GLuint& buffer, GLsizeiptr size, GLuint binding)
{
    if (!buffer)
    {
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_UNIFORM_BUFFER, buffer);
        // Reserves the storage only; the callers fill it with glBufferSubData.
        glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
    }
    // Remembers the buffer at each binding, so repeated draws skip the bind.
    if (g_pipeline.bound[binding] != buffer)
    {
        glBindBufferBase(GL_UNIFORM_BUFFER, binding, buffer);
        g_pipeline.bound[binding] = buffer;
        ++g_pipeline.counts.blockBinds;
    }
    return buffer;
}

// The camera's block, sent once per camera update (again only when the fog changes within it).
void SendPass(RwCamera* camera)
{
    const kit::RenderStates& s = kit::States();
    PassBlock block{};
    const bool samePass = g_pipeline.passSerial == kit::CameraUpdateSerial() && g_pipeline.passCamera == camera;
    // Within the same update the matrices are taken from the last block sent, and only the fog
    // values are worked out again.
    if (samePass)
        block = g_pipeline.pass;
    else
    {
        kit::CameraViewMatrix(camera, block.view);
        kit::CameraProjectionMatrix(camera, block.projection);
    }
    // The fog colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
    // 0xFF8000 gives 1.0, about 0.502 and 0.0.
    block.fogColour[0] = ((s.fogColour >> 16) & 0xFF) / 255.0f;
    block.fogColour[1] = ((s.fogColour >> 8) & 0xFF) / 255.0f;
    block.fogColour[2] = (s.fogColour & 0xFF) / 255.0f;
    block.fogColour[3] = 1.0f;
    block.fog[0] = float(s.fogType);
    block.fog[1] = camera->fogDistance;
    block.fog[2] = camera->farPlane;
    block.fog[3] = s.fogDensity;
    MakeBuffer(g_pipeline.passBuffer, sizeof(PassBlock), 0);
    // Nothing in the block changed since the last upload, so the buffer already holds it.
    if (samePass && std::memcmp(&block, &g_pipeline.pass, sizeof block) == 0)
        return;
    glBindBuffer(GL_UNIFORM_BUFFER, g_pipeline.passBuffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof block, &block);
    g_pipeline.pass = block;
    g_pipeline.passSerial = kit::CameraUpdateSerial();
    g_pipeline.passCamera = camera;
    ++g_pipeline.counts.passUploads;
}

// The numbers the vertex shader tests in uLightPosition.w: anything but 0 has a position and a
// reach, and 2 and up have a cone.
float LightCode(RwInt32 type)
{
    switch (type)
    {
    case rpLIGHTPOINT: return 1.0f;
    case rpLIGHTSPOT: return 2.0f;
    case rpLIGHTSPOTSOFT: return 3.0f;
    default: return 0.0f;
    }
}

// The world's lights, sent once per camera update and world; none outside a world.
void SendLights(const RpWorld* world)
{
    MakeBuffer(g_pipeline.lightsBuffer, sizeof(LightsBlock), 1);
    // Light changes made after this upload show from the next camera update, or once another
    // world's lights have been sent in between.
    if (g_pipeline.lightsSerial == kit::CameraUpdateSerial() && g_pipeline.lightsWorld == world)
        return;
    LightsBlock block{};
    int n = 0;
    for (const RpLight* light = world ? world->firstLight : nullptr; light; light = light->nextInWorld)
    {
        if (!(light->flags & rpLIGHTLIGHTATOMICS))
            continue;
        const RwRGBAReal& c = light->colour;
        // Ambient lights are summed into one colour and take no place in the arrays.
        if (light->type == rpLIGHTAMBIENT)
        {
            block.ambient[0] += c.red;
            block.ambient[1] += c.green;
            block.ambient[2] += c.blue;
            continue;
        }
        // The arrays are full, but the walk goes on because ambient lights further down the list
        // still count.
        if (n == rpWORLDMAXDRAWNLIGHTS)
            continue;
        RwMatrix identity;
        RwMatrixSetIdentity(&identity);
        // Without a frame the light sits at the origin and points along the identity matrix's at
        // axis.
        const RwMatrix* ltm = light->frame ? RwFrameGetLTM(light->frame) : &identity;
        RwV3d at;
        RwV3dNormalize(&at, &ltm->at);
        const float colour[4] = {c.red, c.green, c.blue, c.alpha};
        const float position[4] = {ltm->pos.x, ltm->pos.y, ltm->pos.z, LightCode(light->type)};
        // The cosine is taken here once, so the shader can compare it directly with a dot product:
        // an angle of 60 degrees is sent as 0.5.
        const float direction[4] = {at.x, at.y, at.z, std::cos(light->coneAngle)};
        const float radius[4] = {light->radius, 0.0f, 0.0f, 0.0f};
        std::memcpy(block.colour[n], colour, sizeof colour);
        std::memcpy(block.position[n], position, sizeof position);
        std::memcpy(block.direction[n], direction, sizeof direction);
        std::memcpy(block.radius[n], radius, sizeof radius);
        ++n;
    }
    block.count[0] = n;
    glBindBuffer(GL_UNIFORM_BUFFER, g_pipeline.lightsBuffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof block, &block);
    g_pipeline.lightsSerial = kit::CameraUpdateSerial();
    g_pipeline.lightsWorld = world;
    ++g_pipeline.counts.lightUploads;
}

// Each bone's inverse rest matrix, its posed world matrix and the way back
// into the atomic's space, once per draw.
void SendBones(const RpSkin* skin, const RpHAnimHierarchy* hierarchy, const RwMatrix& atomicMatrix)
{
    // One mat4 in the shader's Bones block, 64 bytes; rpSKINMAXBONES must equal that block's 256
    // entries, and a skin may not have more bones.
    constexpr size_t kBoneBytes = 16 * sizeof(float);
    MakeBuffer(g_pipeline.bonesBuffer, GLsizeiptr(kBoneBytes * rpSKINMAXBONES), 2);
    // The posed matrices are in world space while the shader still applies uModel to the skinned
    // vertex. Without this inverse the atomic's placement would be applied twice.
    RwMatrix toAtomic;
    RwMatrixInvert(&toAtomic, &atomicMatrix);
    static float block[rpSKINMAXBONES * 16];
    for (RwUInt32 b = 0; b < skin->numBones; ++b)
    {
        RwMatrix posed, palette;
        RwMatrixMultiply(&posed, &skin->inverseMatrices[b], &hierarchy->matrices[b]);
        RwMatrixMultiply(&palette, &posed, &toAtomic);
        kit::MatrixToFloats(palette, &block[size_t(b) * 16]);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, g_pipeline.bonesBuffer);
    // Sends only the bones in use, so 20 bones are 1280 bytes; the rest of the buffer keeps older
    // data that this skin's indices must not reach.
    glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(kBoneBytes * skin->numBones), block);
    ++g_pipeline.counts.boneUploads;
}

// Binds to the active texture unit and tells whether there is something to sample. False, for a
// missing texture or raster or a failed bind, makes DrawSplit leave that feature out.
bool BindTextureOf(RwTexture* texture, float uvMap[4])
{
    RwRaster* raster = texture ? RwTextureGetRaster(texture) : nullptr;
    return raster && kit::BindTexture(raster, RwInt32(RwTextureGetFilterMode(texture)),
                                      RwInt32(RwTextureGetAddressingU(texture)),
                                      RwInt32(RwTextureGetAddressingV(texture)), uvMap);
}

// World to the environment frame's space (the camera's without a frame).
void EnvMatrix(RwCamera* camera, RwFrame* frame, float out[16])
{
    if (!frame)
    {
        kit::CameraViewMatrix(camera, out);
        return;
    }
    RwMatrix inverse;
    // The LTM takes the frame's space to the world, so its inverse takes world normals into the
    // frame.
    RwMatrixInvert(&inverse, RwFrameGetLTM(frame));
    kit::MatrixToFloats(inverse, out);
}

// Draws one material's run of indices. It expects the geometry's vertex array to be bound and the
// shared blocks sent, and adds the material's own features to the base mask before choosing the
// program.
void DrawSplit(RpAtomic* atomic, RwCamera* camera, const GeometrySplit& split, unsigned base, const float model[16])
{
    RpGeometry* g = atomic->geometry;
    const RpMaterial* m = g->materials[split.material];
    const kit::RenderStates& s = kit::States();
    unsigned mask = base;
    // Scale and offset for u, then for v; these values leave the coordinates as they are.
    float uvMap[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    float envUvMap[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    // Binding comes before the program is chosen because its result decides the variant; a split
    // whose texture can't be bound is drawn untextured.
    if ((g->flags & (rpGEOMETRYTEXTURED | rpGEOMETRYTEXTURED2)) && BindTextureOf(m->texture, uvMap))
        mask |= kTextured;
    // Both the atomic and the material must have the effect on, and normals are required because
    // the lookup is made from them.
    if (atomic->effects && m->effects == rpMATFXEFFECTENVMAP && g->morph.normals && m->envTexture)
    {
        // Unit 1 is active only around this bind; unit 0 is put back so that the next split's base
        // texture goes where uTexture reads it.
        glActiveTexture(GL_TEXTURE1);
        if (BindTextureOf(m->envTexture, envUvMap))
            mask |= kEnvMap;
        glActiveTexture(GL_TEXTURE0);
    }
    Program& p = Variant(mask);
    if (!p.id)
        return;
    kit::gl::UseProgram(p.id);
    // Splits of one atomic that share a program send the matrix once. A second program used in the
    // same draw still gets its own copy.
    if (p.modelDraw != g_pipeline.draws)
    {
        glUniformMatrix4fv(p.model, 1, GL_FALSE, model);
        p.modelDraw = g_pipeline.draws;
        ++g_pipeline.counts.modelUploads;
    }
    if (!p.colourSent || std::memcmp(&p.colour, &m->colour, sizeof p.colour) != 0)
    {
        glUniform4f(p.materialColour, m->colour.red / 255.0f, m->colour.green / 255.0f, m->colour.blue / 255.0f,
                    m->colour.alpha / 255.0f);
        p.colour = m->colour;
        p.colourSent = true;
    }
    if (mask & kLit)
        glUniform3f(p.surface, m->surface.ambient, m->surface.specular, m->surface.diffuse);
    if (mask & kTextured)
        glUniform4fv(p.uvMap, 1, uvMap);
    if (mask & kEnvMap)
    {
        float env[16];
        EnvMatrix(camera, m->envFrame, env);
        glUniformMatrix4fv(p.envMatrix, 1, GL_FALSE, env);
        glUniform4fv(p.envUvMap, 1, envUvMap);
        glUniform1f(p.envCoefficient, m->envCoefficient);
    }
    // Any one of these is enough: the render state, a translucent material colour, or alpha in the
    // geometry's prelit colours.
    const bool blend = s.vertexAlpha != 0 || m->colour.alpha < 255 || g->preLitAlpha;
    kit::gl::Blend(blend, kit::BlendFactor(s.srcBlend), kit::BlendFactor(s.destBlend));
    // GL takes the start as a byte offset into the index buffer: firstIndex 300 is byte 600 with
    // 2-byte indices and 1200 with 4-byte ones.
    const size_t size = g->wideIndices ? 4 : 2;
    glDrawElements(GL_TRIANGLES, GLsizei(split.indexCount), g->wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   reinterpret_cast<void*>(size_t(split.firstIndex) * size));
    ++g_pipeline.counts.drawCalls;
}
} // namespace

namespace kit
{
// Forgets all programs and buffers so that later draws make them again, failed variants included.
// GL is called only while the device is ready, but the record is reset either way. The counts
// carry on across it.
void PipelineDropDeviceObjects()
{
    if (DeviceReady())
    {
        for (Program& p : g_pipeline.programs)
            if (p.id)
                glDeleteProgram(p.id);
        if (g_pipeline.passBuffer)
            glDeleteBuffers(1, &g_pipeline.passBuffer);
        if (g_pipeline.lightsBuffer)
            glDeleteBuffers(1, &g_pipeline.lightsBuffer);
        if (g_pipeline.bonesBuffer)
            glDeleteBuffers(1, &g_pipeline.bonesBuffer);
    }
    const RpAtomicDrawCounts counts = g_pipeline.counts;
    g_pipeline = Pipeline{};
    g_pipeline.counts = counts;
}
} // namespace kit

RpAtomicDrawCounts& kit::DrawCounts()
{
    return g_pipeline.counts;
}

const RpAtomicDrawCounts* RpAtomicGetDrawCounts()
{
    return &g_pipeline.counts;
}

// Draws an atomic with the current camera, sending the shared blocks first and then its splits. It
// returns the atomic whether or not anything was drawn, so the result doesn't report success.
RpAtomic* AtomicDefaultRenderCallBack(RpAtomic* atomic)
{
    RwCamera* camera = RwCameraGetCurrentCamera();
    RpGeometry* g = atomic ? atomic->geometry : nullptr;
    // Checked in this order so that the target is bound only once there is geometry ready to draw.
    if (!camera || !g || !kit::GeometryPrepare(g) || !kit::BindTarget(camera->frameBuffer, camera->zBuffer))
        return atomic;
    const kit::RenderStates& s = kit::States();
    SendPass(camera);
    unsigned base = 0;
    // A lit atomic outside a world still takes this path: with no lights sent it keeps its prelit
    // colours, or is black without them, before any environment map.
    if ((g->flags & rpGEOMETRYLIGHT) && g->morph.normals)
    {
        SendLights(atomic->world);
        base |= kLit;
    }
    if (g->flags & rpGEOMETRYPRELIT)
        base |= kPrelit;
    if (s.fog)
        base |= kFog;
    kit::gl::DepthTest(s.zTest != 0);
    kit::gl::DepthMask(s.zWrite != 0);
    kit::gl::ColourMask(true);
    // Any mode other than none and front culls back faces.
    kit::gl::Cull(s.cull != rwCULLMODECULLNONE, s.cull == rwCULLMODECULLFRONT ? GL_FRONT : GL_BACK);
    float model[16];
    RwMatrix identity;
    RwMatrixSetIdentity(&identity);
    // May refer to the local identity, which therefore has to live as long as placed is used.
    const RwMatrix& placed = atomic->frame ? *RwFrameGetLTM(atomic->frame) : identity;
    kit::MatrixToFloats(placed, model);
    if (const RpSkin* skin = kit::AtomicDrawnSkin(atomic))
    {
        // SendBones reads the hierarchy without a null check, so AtomicDrawnSkin must give a skin
        // only when the atomic has one.
        SendBones(skin, atomic->hierarchy, placed);
        base |= kSkinned;
    }
    // Must go up before the splits are drawn: modelDraw starts at 0, so the first atomic has to be
    // number 1 for its matrix to be sent.
    ++g_pipeline.draws;
    glBindVertexArray(g->vertexArray);
    for (RwInt32 i = 0; i < g->numSplits; ++i)
        DrawSplit(atomic, camera, g->splits[i], base, model);
    return atomic;
}
