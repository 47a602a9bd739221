/*
 * Draws RGBA pictures into a window through an OpenGL context of the presenter's own. Present
 * builds that context, its program and its texture on first use, then uploads the picture, draws
 * it scaled to fit and swaps. Setup that fails is remembered in the presenter, so later calls give
 * up at once until DestroyPresenter resets it.
 */
#include "Platform/Media/MediaGraphInternal.h"

#include "Platform/Window/OpenGL.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace
{
const char* const kHeader = "#version 330 core\n";

// One strip of four corners over the part of the screen that scale gives.
const char* const kVertexShader = R"(
uniform vec2 scale;
out vec2 uv;
void main()
{
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    uv = vec2(corner.x, 1.0 - corner.y);
    gl_Position = vec4((corner * 2.0 - 1.0) * scale, 0.0, 1.0);
}
)";

const char* const kFragmentShader = R"(
uniform sampler2D picture;
in vec2 uv;
out vec4 colour;
void main()
{
    colour = vec4(texture(picture, uv).rgb, 1.0);
}
)";

// The presenter's own context is current when this returns true.
bool MakeCurrent(media::Presenter& p)
{
    if (p.failed)
        return false;
    // A failure here does not set failed, so the next picture tries again.
    if (p.context)
        return SDL_GL_MakeCurrent(p.window, p.context) == 0;
    p.context = OpenGL_CreateContext(p.window);
    if (p.context)
        p.program = OpenGL_BuildProgram(kHeader, kVertexShader, kFragmentShader);
    // The program is still 0 whether the context or the build failed. A context without a program
    // stays in p until DestroyPresenter deletes it.
    if (!p.program)
    {
        p.failed = true;
        return false;
    }
    p.scaleLocation = glGetUniformLocation(p.program, "scale");
    glGenVertexArrays(1, &p.vertexArray);
    glGenTextures(1, &p.texture);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Swaps do not wait for the display's refresh, which would hold up the thread that also
    // decodes.
    SDL_GL_SetSwapInterval(0);
    return true;
}

void Upload(media::Presenter& p, const media::Picture& picture)
{
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The stored size starts at 0 by 0, so the first picture allocates the texture; later ones of
    // the same size reuse its storage.
    if (picture.width != p.textureWidth || picture.height != p.textureHeight)
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     picture.rgba.data());
        p.textureWidth = picture.width;
        p.textureHeight = picture.height;
    }
    else
    {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        picture.rgba.data());
    }
}
} // namespace

namespace media
{
bool Present(Presenter& p, const Picture& picture)
{
    OpenGLKeepCurrent keep;
    if (!MakeCurrent(p))
        return false;
    Upload(p, picture);
    int width = 0, height = 0;
    // This size is in pixels, which on high-density displays can differ from the window's own
    // size.
    SDL_GL_GetDrawableSize(p.window, &width, &height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The whole picture as large as the window allows, black bars on the other sides.
    const float windowAspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    // A 4:3 picture in a 16:9 window gives scaleX = 1.333 / 1.778 = 0.75, leaving bars left and
    // right.
    if (picture.aspect > windowAspect)
        scaleY = windowAspect / picture.aspect;
    else
        scaleX = picture.aspect / windowAspect;
    glUseProgram(p.program);
    glUniform2f(p.scaleLocation, scaleX, scaleY);
    glBindVertexArray(p.vertexArray);
    // The corners come from gl_VertexID alone, so there is no vertex buffer, but a core profile
    // still needs a vertex array bound.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    SDL_GL_SwapWindow(p.window);
    return true;
}

void DestroyPresenter(Presenter& p)
{
    if (p.context)
    {
        {
            OpenGLKeepCurrent keep;
            // Names can be deleted only with their own context current; otherwise they go with the
            // context below.
            if (SDL_GL_MakeCurrent(p.window, p.context) == 0)
            {
                glDeleteTextures(1, &p.texture);
                glDeleteVertexArrays(1, &p.vertexArray);
                glDeleteProgram(p.program);
            }
        }
        OpenGL_DeleteContext(p.context);
    }
    // The window outlives the reset, so a later Present can set everything up again.
    SDL_Window* window = p.window;
    p = Presenter{};
    p.window = window;
}
} // namespace media
