/*
 * Creates and deletes SDL's OpenGL contexts, builds shader programs in whichever context is
 * current, and saves and restores that context around code that switches it. Failures come back as
 * null or 0 with the partly made objects deleted, and the compiler's or linker's log is not read.
 */
#include "Platform/Window/OpenGL.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace
{
GLuint Compile(GLenum kind, const char* header, const char* body)
{
    // OpenGL joins the two strings in order, so the header's "#version" line comes before the body
    // without any copying.
    const char* parts[] = {header ? header : "", body};
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 2, parts, nullptr);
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
} // namespace

void* OpenGL_CreateContext(SDL_Window* window)
{
    if (!window)
        return nullptr;
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // Version 33 means 3.3. A context that exists but cannot be made current or is older counts as
    // a failure.
    if (context && SDL_GL_MakeCurrent(window, context) == 0 && epoxy_gl_version() >= 33)
        return context;
    // The earlier context is made current again before the new one is deleted, so a deleted
    // context is never left current.
    SDL_GL_MakeCurrent(previousWindow, previousContext);
    if (context)
        SDL_GL_DeleteContext(context);
    return nullptr;
}

void OpenGL_DeleteContext(void* context)
{
    if (context)
        SDL_GL_DeleteContext(context);
}

unsigned OpenGL_BuildProgram(const char* header, const char* vertex, const char* fragment)
{
    const GLuint vs = Compile(GL_VERTEX_SHADER, header, vertex);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, header, fragment);
    GLuint program = 0;
    // Both stages are compiled before this test, so whichever one succeeded still reaches the
    // deletes below.
    if (vs && fs)
    {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
        {
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Attached shaders live on with the program; glDeleteShader ignores 0.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

OpenGLKeepCurrent::OpenGLKeepCurrent() : window_(SDL_GL_GetCurrentWindow()), context_(SDL_GL_GetCurrentContext()) {}

OpenGLKeepCurrent::~OpenGLKeepCurrent()
{
    SDL_GL_MakeCurrent(window_, context_);
}
