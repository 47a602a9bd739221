// Shader programs and blend factors shared by the kit's drawing paths.
#include "Kits/Graphics/KitGL.h"
#include "Kits/Graphics/KitInternal.h"

namespace kit
{
// The parts are joined in order as one source, each ending in a zero byte as no lengths are given.
// Returns 0 if it does not compile.
unsigned CompileShader(unsigned kind, const char* const* parts, int count)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, count, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Takes over both shaders, which are gone for the caller whatever the result. A 0 from a failed
// CompileShader is accepted and gives 0 back.
unsigned LinkProgram(unsigned vertexShader, unsigned fragmentShader)
{
    GLuint program = 0;
    if (vertexShader && fragmentShader)
    {
        program = glCreateProgram();
        glAttachShader(program, vertexShader);
        glAttachShader(program, fragmentShader);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok)
        {
            glDeleteProgram(program);
            program = 0;
        }
    }
    // GL ignores a delete of 0, and an attached shader lives on until its program is deleted.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    return program;
}

// A value without a case of its own becomes the inverse source alpha factor.
unsigned BlendFactor(RwInt32 blend)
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
} // namespace kit
