// OpenGL set-up shared by the graphics kit, the movie presenter and the
// dialogs: contexts on a window and shader programs.
#pragma once

struct SDL_Window;

// A double-buffered OpenGL 3.3 core context on the window, made current; none
// when the window cannot have one (the previous context is then current again).
void* OpenGL_CreateContext(SDL_Window* window);
void OpenGL_DeleteContext(void* context);

// A linked program of the two shaders, each source preceded by the header (the
// "#version" line and any defines); 0 when either fails to compile or link.
// Needs a current context.
unsigned OpenGL_BuildProgram(const char* header, const char* vertex, const char* fragment);

// Makes the context that was current at its start current again at its end.
class OpenGLKeepCurrent
{
public:
    OpenGLKeepCurrent();
    ~OpenGLKeepCurrent();
    OpenGLKeepCurrent(const OpenGLKeepCurrent&) = delete;
    OpenGLKeepCurrent& operator=(const OpenGLKeepCurrent&) = delete;

private:
    SDL_Window* window_;
    void* context_;
};
