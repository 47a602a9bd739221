/*
 * Plays an MPEG movie by decoding it with FFmpeg, queueing its sound to SDL and drawing its
 * pictures with OpenGL in a window the caller supplies. A graph is created, given one file and set
 * running; after that, decoding and drawing advance only inside MediaGraph_Wait, which calls Step.
 * Step fills a short queue of pictures, compares their times with a clock kept from the last run,
 * and shows the one that is due. When the streams, pictures and queued sound are used up, one
 * completion event is queued for MediaGraph_GetEvent. Changes to the window record the earlier
 * value first, and MediaGraph_Release puts those values back.
 */
#include "Platform/MediaGraph.h"

#include "Platform/Clock.h"
#include "Platform/Files.h"

#include <SDL.h>
#include <epoxy/gl.h>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <deque>
#include <new>
#include <string>
#include <vector>

namespace
{
// Decoding pauses at this many waiting pictures, since they are held as full RGBA: 640 by 480
// takes 1,228,800 bytes. A single pass can overshoot it when a decoder hands out several frames at
// once.
constexpr size_t kMaxPictures = 3;
// Limits the area and not the sides: 8192 by 2048 is also 16,777,216 pixels and passes. One RGBA
// picture at the limit takes 64 MiB.
constexpr int64_t kMaxPixels = 4096 * 4096;
constexpr int kMaxSoundChannels = 2;
constexpr double kSoundAhead = 1.0;   // seconds of sound queued ahead of a picture-less file
constexpr uint32_t kNoWindowBudget = 20; // ms of decoding per pass without a window
// The longest sleep between passes while playing with no picture queued.
constexpr uint32_t kIdleStepMs = 10;

// One converted picture waiting for its time. Its rows are packed without padding, width * 4 bytes
// each, top row first.
struct Picture
{
    double time; // seconds from the start of the movie
    int width;
    int height;
    float aspect; // display width over height
    std::vector<uint8_t> rgba;
};

// Stopped and Paused both freeze the clock; stopping also discards queued sound. Neither rewinds
// the file.
enum class State
{
    Stopped,
    Paused,
    Running,
};

// What the graph changed on its window, to give back on release.
struct SavedWindow
{
    // Here and below, a flag says that the value beside it was captured. Properties whose flag
    // stays false are not touched on restore.
    bool style = false;
    uint32_t styleValue = 0;
    bool topMost = false;
    bool topMostValue = false;
    bool placement = false;
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false;
    uint32_t fullscreenFlags = 0;
    bool drain = false;
    HWND drainValue = nullptr;
    bool shown = false;
    bool shownValue = false;
};

// Builds a full quad from gl_VertexID alone, so no vertex buffer is needed. Vertex 2 gives corner
// (0, 1), the top left of the screen, and uv (0, 0): v is flipped because the picture's first row
// is its top.
const char* const kVertexShader = R"(#version 330 core
uniform vec2 scale;
out vec2 uv;
void main()
{
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    uv = vec2(corner.x, 1.0 - corner.y);
    gl_Position = vec4((corner * 2.0 - 1.0) * scale, 0.0, 1.0);
}
)";

const char* const kFragmentShader = R"(#version 330 core
uniform sampler2D picture;
in vec2 uv;
out vec4 colour;
void main()
{
    colour = vec4(texture(picture, uv).rgb, 1.0);
}
)";
} // namespace

// Owns the decoders, the sound device and the GL objects; the window belongs to the caller. A null
// window means the movie is decoded but neither shown nor heard.
struct MediaGraph
{
    HWND window = nullptr;
    SDL_Window* sdl = nullptr;

    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    int videoStream = -1;
    int soundStream = -1;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    // The first picture's timestamp becomes time zero, as streams need not start at 0.
    bool originSet = false;
    double origin = 0.0;
    double lastPictureTime = 0.0;
    // End of file and end of decoding are separate: decoders can still hold frames after the last
    // packet is read.
    bool demuxEnded = false;
    bool videoDone = false;
    bool soundDone = false;
    std::deque<Picture> pictures;

    bool audioInit = false;
    SDL_AudioDeviceID device = 0;
    int deviceChannels = 0;
    int deviceRate = 0;
    // Scratch space for OnSound, kept so its memory is reused from frame to frame.
    std::vector<float> samples;

    State state = State::Stopped;
    // runStartTime is the movie position in seconds at the moment runStartMs was read from the
    // clock.
    uint32_t runStartMs = 0;
    double runStartTime = 0.0;
    std::deque<int32_t> events;
    // Never cleared, so a graph reports completion once and does no more decoding afterwards.
    bool completed = false;
    int32_t framesDrawn = 0;

    SDL_GLContext context = nullptr;
    bool presenterFailed = false;
    GLuint program = 0;
    GLuint vao = 0;
    GLuint texture = 0;
    GLint scaleLocation = -1;
    // Size of the texture storage now allocated; 0 by 0 makes the first picture allocate it.
    int textureWidth = 0;
    int textureHeight = 0;

    SavedWindow saved;
};

namespace
{
// Gives the movie position in seconds. With runStartTime 12.5 and runStartMs 4000, a clock of 4250
// gives 12.75; when not running, the position stays at runStartTime.
double Now(const MediaGraph* g)
{
    if (g->state != State::Running)
        return g->runStartTime;
    return g->runStartTime + static_cast<double>(Clock_GetMs() - g->runStartMs) / 1000.0;
}

// The codec tests narrow what the container may carry: a stream of another kind is passed over,
// not treated as an error.
bool IsVideoCodec(AVCodecID id)
{
    return id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO;
}

bool IsSoundCodec(AVCodecID id)
{
    return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3;
}

// Returns an opened decoder that the caller must free, or null on any failure.
// avcodec_free_context also nulls the pointer, so the last return serves both outcomes.
AVCodecContext* OpenDecoder(const AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context)
        return nullptr;
    // Set before opening, so the decoder refuses oversized frames from the start instead of
    // allocating them.
    context->max_pixels = kMaxPixels;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0 || avcodec_open2(context, codec, nullptr) < 0)
        avcodec_free_context(&context);
    return context;
}

// Failure is not reported: device stays 0, the places that use sound test for that, and the movie
// plays silently.
void OpenSound(MediaGraph* g)
{
    const int channels = g->sound->ch_layout.nb_channels;
    if (g->sound->sample_rate <= 0 || channels <= 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    // Recorded even if the device then fails to open, because the subsystem's count must still be
    // balanced on release.
    g->audioInit = true;
    SDL_AudioSpec want{};
    want.freq = g->sound->sample_rate;
    want.format = AUDIO_F32SYS;
    // Mono stays mono, and anything above two channels is cut to the first two.
    want.channels = static_cast<Uint8>(std::min(channels, kMaxSoundChannels));
    want.samples = 2048;
    SDL_AudioSpec have{};
    // With no changes allowed, SDL converts to the hardware's format itself. The queue therefore
    // takes exactly what was asked for, which is why want and not have is kept below. The device
    // starts paused until MediaGraph_Run.
    g->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    g->deviceChannels = want.channels;
    g->deviceRate = want.freq;
}

// Reads one sample of one channel as a float, with integer formats scaled to about -1 to 1.
float SampleAt(const AVFrame* frame, int channel, int index, int channels)
{
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int size = av_get_bytes_per_sample(format);
    const uint8_t* base = planar ? frame->extended_data[channel] : frame->extended_data[0];
    // Planar sound has one array per channel; packed sound interleaves them in the first. For
    // packed stereo, index 10 of channel 1 is element 21, at byte 42 with 16-bit samples.
    const uint8_t* p = base + static_cast<size_t>(planar ? index : index * channels + channel) * static_cast<size_t>(size);
    // Mapping planar formats to their packed twins lets one case serve both layouts.
    switch (av_get_packed_sample_fmt(format))
    {
    case AV_SAMPLE_FMT_U8:
        // Unsigned bytes are centred on 128: 0 becomes -1, 128 becomes 0 and 255 about 0.99.
        return (static_cast<float>(*p) - 128.0f) / 128.0f;
    case AV_SAMPLE_FMT_S16:
        return static_cast<float>(*reinterpret_cast<const int16_t*>(p)) / 32768.0f;
    case AV_SAMPLE_FMT_S32:
        return static_cast<float>(*reinterpret_cast<const int32_t*>(p)) / 2147483648.0f;
    case AV_SAMPLE_FMT_FLT:
        return *reinterpret_cast<const float*>(p);
    case AV_SAMPLE_FMT_DBL:
        return static_cast<float>(*reinterpret_cast<const double*>(p));
    // Formats not listed come out as silence.
    default:
        return 0.0f;
    }
}

void OnSound(MediaGraph* g, const AVFrame* frame)
{
    const int channels = frame->ch_layout.nb_channels;
    // A frame at another rate is dropped, since nothing here resamples and it would play at the
    // wrong speed.
    if (!g->device || channels <= 0 || frame->nb_samples <= 0 || frame->sample_rate != g->deviceRate)
        return;
    const int out = g->deviceChannels;
    g->samples.resize(static_cast<size_t>(frame->nb_samples) * static_cast<size_t>(out));
    // The output is interleaved. If a frame has fewer channels than the device, its last channel
    // is repeated, so mono fills both sides of a stereo device.
    for (int i = 0; i < frame->nb_samples; ++i)
        for (int c = 0; c < out; ++c)
            g->samples[static_cast<size_t>(i * out + c)] = SampleAt(frame, std::min(c, channels - 1), i, channels);
    // SDL copies the data, so the buffer can be refilled for the next frame. 1152 stereo samples
    // are 2304 floats, or 9216 bytes.
    SDL_QueueAudio(g->device, g->samples.data(), static_cast<Uint32>(g->samples.size() * sizeof(float)));
}

// Converts a decoded frame to RGBA and queues it with its time. Without a window it returns at
// once, so the picture queue stays empty.
void OnPicture(MediaGraph* g, const AVFrame* frame)
{
    if (!g->window)
        return;
    const AVStream* stream = g->format->streams[g->videoStream];
    // A frame without a timestamp shares the time of the picture before it.
    double time = g->lastPictureTime;
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
        time = static_cast<double>(frame->best_effort_timestamp) * av_q2d(stream->time_base);
    // With a time base of 1/90000, a first timestamp of 27000 sets the origin to 0.3 s; a later
    // one of 30600 is 0.34 s and is queued at 0.04.
    if (!g->originSet)
    {
        g->origin = time;
        g->originSet = true;
    }
    g->lastPictureTime = time;
    const int width = frame->width, height = frame->height;
    if (width <= 0 || height <= 0)
        return;
    // Reuses the scaler while size and format hold, and otherwise frees it and builds another, so
    // the result must replace the old pointer. Source and target sizes match: only the pixel
    // format changes.
    g->scaler = sws_getCachedContext(g->scaler, width, height, static_cast<AVPixelFormat>(frame->format), width,
                                     height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!g->scaler)
        return;
    Picture picture{time - g->origin, width, height, static_cast<float>(width) / static_cast<float>(height), {}};
    // Pixels need not be square: 720 by 576 is 1.25, and a sample ratio of 16:15 makes it 1.333,
    // the 4:3 to display.
    if (frame->sample_aspect_ratio.num > 0 && frame->sample_aspect_ratio.den > 0)
        picture.aspect *= static_cast<float>(av_q2d(frame->sample_aspect_ratio));
    picture.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint8_t* planes[4] = {picture.rgba.data(), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    // The picture is queued only if all its rows were converted.
    if (sws_scale(g->scaler, frame->data, frame->linesize, 0, height, planes, strides) == height)
        g->pictures.push_back(std::move(picture));
}

// Takes every frame the decoder has ready; true once it has given its last.
bool Drain(MediaGraph* g, AVCodecContext* decoder, bool isVideo)
{
    for (;;)
    {
        const int result = avcodec_receive_frame(decoder, g->frame);
        if (result == AVERROR_EOF)
            return true;
        // Usually this just means the decoder wants another packet. A decoding error ends the loop
        // the same way, and playing goes on with the next packet.
        if (result < 0)
            return false;
        if (isVideo)
            OnPicture(g, g->frame);
        else
            OnSound(g, g->frame);
        av_frame_unref(g->frame);
    }
}

// A stream without an opened decoder does not hold up the end.
bool Finished(const MediaGraph* g)
{
    return g->demuxEnded && (!g->video || g->videoDone) && (!g->sound || g->soundDone);
}

// Reads one packet and decodes what it gives; at the end, flushes the decoders.
void DecodeSome(MediaGraph* g)
{
    if (Finished(g))
        return;
    if (!g->demuxEnded)
    {
        // Any read failure counts as the end of the file, so a damaged tail still leads to
        // completion.
        if (av_read_frame(g->format, g->packet) < 0)
        {
            g->demuxEnded = true;
            // An empty packet puts a decoder into draining: it gives up the frames it held back
            // for reordering, then reports the end, which Drain waits for.
            if (g->video)
                avcodec_send_packet(g->video, nullptr);
            if (g->sound)
                avcodec_send_packet(g->sound, nullptr);
        }
        else
        {
            // A packet the decoder refuses is skipped.
            if (g->packet->stream_index == g->videoStream && g->video)
                avcodec_send_packet(g->video, g->packet);
            else if (g->packet->stream_index == g->soundStream && g->sound)
                avcodec_send_packet(g->sound, g->packet);
            // Releases the packet's data whether or not a decoder took it; the packet itself is
            // used again.
            av_packet_unref(g->packet);
        }
    }
    // Drain stands first so that it runs on each pass. With demuxEnded first, frames would be left
    // in the decoder until the end of the file, and it would stop accepting packets.
    if (g->video && !g->videoDone)
        g->videoDone = Drain(g, g->video, true) && g->demuxEnded;
    if (g->sound && !g->soundDone)
        g->soundDone = Drain(g, g->sound, false) && g->demuxEnded;
}

// Tells Step whether to decode further ahead. With video, the picture queue alone sets the pace,
// and sound is queued as its packets turn up between the pictures.
bool WantsData(const MediaGraph* g)
{
    if (g->video)
        return g->pictures.size() < kMaxPictures;
    // With neither pictures nor a device there is nothing to keep pace with, so the rest is
    // decoded without a stop.
    if (!g->device)
        return true;
    // Queued bytes over bytes per second: 44100 Hz stereo floats take 352,800 bytes a second, so
    // 176,400 queued bytes are 0.5 s.
    const double queued = static_cast<double>(SDL_GetQueuedAudioSize(g->device)) /
                          (sizeof(float) * static_cast<double>(g->deviceChannels) * g->deviceRate);
    return queued < kSoundAhead;
}

void Complete(MediaGraph* g)
{
    if (g->completed)
        return;
    g->completed = true;
    g->events.push_back(MEDIA_EVENT_COMPLETE);
}

// Keeps another context current for the length of a scope.
class CurrentContext
{
public:
    // Remembers what was current at construction, so it must be made before any switch of context.
    // Copies are barred because each would restore on its own.
    CurrentContext() : window_(SDL_GL_GetCurrentWindow()), context_(SDL_GL_GetCurrentContext()) {}
    ~CurrentContext() { SDL_GL_MakeCurrent(window_, context_); }
    CurrentContext(const CurrentContext&) = delete;
    CurrentContext& operator=(const CurrentContext&) = delete;

private:
    SDL_Window* window_;
    SDL_GLContext context_;
};

// Returns 0 on failure, with the shader object already deleted.
GLuint CompileShader(GLenum type, const char* source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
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

// The context is current when this returns true.
bool MakePresenterCurrent(MediaGraph* g)
{
    // One failure is final: later pictures are not shown, and the setup is not tried again for
    // each of them.
    if (g->presenterFailed)
        return false;
    // Once the context exists, the setup below is skipped.
    if (g->context)
        return SDL_GL_MakeCurrent(g->sdl, g->context) == 0;
    // SDL reads these attributes when a context is created, so they come first. Version 3.3 core
    // matches the shaders' version line.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    g->context = SDL_GL_CreateContext(g->sdl);
    if (!g->context || SDL_GL_MakeCurrent(g->sdl, g->context) != 0)
    {
        g->presenterFailed = true;
        return false;
    }
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    GLint linked = GL_FALSE;
    if (vertex && fragment)
    {
        g->program = glCreateProgram();
        glAttachShader(g->program, vertex);
        glAttachShader(g->program, fragment);
        glLinkProgram(g->program);
        glGetProgramiv(g->program, GL_LINK_STATUS, &linked);
    }
    // A shader attached to a program is only marked for deletion and lives as long as the program
    // needs it.
    if (vertex)
        glDeleteShader(vertex);
    if (fragment)
        glDeleteShader(fragment);
    if (!linked)
    {
        g->presenterFailed = true;
        return false;
    }
    g->scaleLocation = glGetUniformLocation(g->program, "scale");
    // A core profile refuses to draw without a bound vertex array, even though this one describes
    // no attributes.
    glGenVertexArrays(1, &g->vao);
    glGenTextures(1, &g->texture);
    glBindTexture(GL_TEXTURE_2D, g->texture);
    // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
    // be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Swaps do not wait for the display's refresh, so the pace is left to the picture times and
    // MediaGraph_Wait.
    SDL_GL_SetSwapInterval(0);
    return true;
}

void Present(MediaGraph* g, const Picture& picture)
{
    // Declared before the switch, so the caller's context comes back on the early return as well
    // as at the end.
    CurrentContext keep;
    if (!MakePresenterCurrent(g))
        return;
    glBindTexture(GL_TEXTURE_2D, g->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Storage is allocated again only when the size changes; otherwise the pixels are replaced in
    // place.
    if (picture.width != g->textureWidth || picture.height != g->textureHeight)
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     picture.rgba.data());
        g->textureWidth = picture.width;
        g->textureHeight = picture.height;
    }
    else
    {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        picture.rgba.data());
    }
    int width = 0, height = 0;
    // The size in pixels, which can exceed the window's size on a high-density display.
    SDL_GL_GetDrawableSize(g->sdl, &width, &height);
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
    // A 4:3 picture in a 16:9 window gives scaleX 1.333 / 1.778 = 0.75 and bars at the sides. The
    // reverse gives scaleY 0.75 and bars above and below.
    if (picture.aspect > windowAspect)
        scaleY = windowAspect / picture.aspect;
    else
        scaleX = picture.aspect / windowAspect;
    glUseProgram(g->program);
    glUniform2f(g->scaleLocation, scaleX, scaleY);
    glBindVertexArray(g->vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    SDL_GL_SwapWindow(g->sdl);
    // Counts pictures that were shown; those dropped as late are not included.
    ++g->framesDrawn;
}

void DestroyPresenter(MediaGraph* g)
{
    if (!g->context)
        return;
    {
        // GL names belong to a context, so it must be current to delete them. Names still 0 after
        // a failed setup are ignored. The inner scope ends before SDL_GL_DeleteContext, so the
        // previous context is back by then.
        CurrentContext keep;
        if (SDL_GL_MakeCurrent(g->sdl, g->context) == 0)
        {
            glDeleteTextures(1, &g->texture);
            glDeleteVertexArrays(1, &g->vao);
            if (g->program)
                glDeleteProgram(g->program);
        }
    }
    SDL_GL_DeleteContext(g->context);
    g->context = nullptr;
}

// One pass of playing: decode what is wanted, show the picture that is due.
void Step(MediaGraph* g)
{
    // Without a window there are no due times: decoding runs flat out, in slices of about 20 ms so
    // that MediaGraph_Wait can check its time limit.
    if (!g->window)
    {
        const uint32_t start = Clock_GetMs();
        while (!Finished(g) && Clock_GetMs() - start < kNoWindowBudget)
            DecodeSome(g);
    }
    else
    {
        while (WantsData(g) && !Finished(g))
            DecodeSome(g);
        // Read after decoding, so time spent there counts. With pictures at 0.00, 0.04 and 0.08
        // and now at 0.09, the first two are dropped and the third is shown; the last one queued
        // is never dropped.
        const double now = Now(g);
        // A picture whose successor is also due is late and dropped.
        while (g->pictures.size() > 1 && g->pictures[1].time <= now)
            g->pictures.pop_front();
        if (!g->pictures.empty() && g->pictures.front().time <= now)
        {
            Present(g, g->pictures.front());
            g->pictures.pop_front();
        }
    }
    // Queued sound can outlast the pictures, and completion waits for it.
    const bool soundPlaying = g->device && SDL_GetQueuedAudioSize(g->device) > 0;
    if (Finished(g) && g->pictures.empty() && !soundPlaying)
        Complete(g);
}

// The window calls below need both a window and a video stream; a sound-only file gets
// MEDIA_E_NOINTERFACE from them.
bool HasPictures(const MediaGraph* g)
{
    return g && g->window && g->video;
}

void SavePlacement(MediaGraph* g)
{
    // Later moves must not overwrite the placement the window had at first.
    if (g->saved.placement)
        return;
    g->saved.placement = true;
    SDL_GetWindowPosition(g->sdl, &g->saved.x, &g->saved.y);
    SDL_GetWindowSize(g->sdl, &g->saved.width, &g->saved.height);
}

bool IsFullscreen(const MediaGraph* g)
{
    return (SDL_GetWindowFlags(g->sdl) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Shared by the four placement calls; null pointers mark the values to leave alone.
int32_t Place(MediaGraph* g, int* x, int* y, int* width, int* height)
{
    if (!HasPictures(g))
        return MEDIA_E_NOINTERFACE;
    if ((width && *width <= 0) || (height && *height <= 0))
        return MEDIA_E_FAIL;
    SavePlacement(g);
    // A fullscreen window is not moved or resized, though the call reports success.
    if (IsFullscreen(g))
        return 0;
    int left = 0, top = 0, w = 0, h = 0;
    SDL_GetWindowPosition(g->sdl, &left, &top);
    SDL_GetWindowSize(g->sdl, &w, &h);
    if (x || y)
        SDL_SetWindowPosition(g->sdl, x ? *x : left, y ? *y : top);
    if (width || height)
        SDL_SetWindowSize(g->sdl, width ? *width : w, height ? *height : h);
    return 0;
}

// Puts back the captured properties and skips a window that no longer exists. Size and position
// follow the fullscreen change so that they apply in the restored mode.
void RestoreWindow(MediaGraph* g)
{
    if (!g->window || !Window_IsWindow(g->window))
        return;
    const SavedWindow& s = g->saved;
    if (s.drain)
        Window_SetMessageDrain(g->window, s.drainValue);
    if (s.fullscreen)
        SDL_SetWindowFullscreen(g->sdl, s.fullscreenFlags);
    if (s.placement)
    {
        SDL_SetWindowSize(g->sdl, s.width, s.height);
        SDL_SetWindowPosition(g->sdl, s.x, s.y);
    }
    if (s.topMost)
        Window_SetTopMost(g->window, s.topMostValue);
    if (s.style)
        Window_SetStyle(g->window, s.styleValue);
    if (s.shown && !s.shownValue)
        Window_Show(g->window, SW_HIDE);
}
} // namespace

int32_t MediaGraph_Create(HWND window, MediaGraph** graph)
{
    if (!graph)
        return MEDIA_E_FAIL;
    // Failures reach the caller as codes; the decoders' own reports would only
    // fill standard error.
    av_log_set_level(AV_LOG_QUIET);
    *graph = new (std::nothrow) MediaGraph;
    // The out pointer is null in this case, as the nothrow form of new does not throw.
    if (!*graph)
        return MEDIA_E_OUTOFMEMORY;
    (*graph)->window = Window_IsWindow(window) ? window : nullptr;
    (*graph)->sdl = static_cast<SDL_Window*>(Window_GetNativeHandle((*graph)->window));
    // Keeps the pair in step: wherever window is set, sdl can be used without a test. An unusable
    // window is no error and gives a graph without one.
    if (!(*graph)->sdl)
        (*graph)->window = nullptr;
    return 0;
}

// The GL context goes first, while its window is still in use, and the window is restored last. A
// graph that never opened a file passes through too, as the FFmpeg free calls accept null
// pointers.
void MediaGraph_Release(MediaGraph* graph)
{
    if (!graph)
        return;
    MediaGraph_Stop(graph);
    DestroyPresenter(graph);
    if (graph->device)
        SDL_CloseAudioDevice(graph->device);
    if (graph->audioInit)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sws_freeContext(graph->scaler);
    av_frame_free(&graph->frame);
    av_packet_free(&graph->packet);
    avcodec_free_context(&graph->video);
    avcodec_free_context(&graph->sound);
    avformat_close_input(&graph->format);
    RestoreWindow(graph);
    delete graph;
}

int32_t MediaGraph_RenderFile(MediaGraph* graph, const char* path)
{
    if (!graph || !path)
        return MEDIA_E_FAIL;
    // A graph takes one file. A failed attempt leaves format null, so another path can then be
    // tried.
    if (graph->format)
        return MEDIA_E_WRONGSTATE;
    char file[1024];
    if (!FsPath_Resolve(path, file, sizeof file))
        return MEDIA_E_FILENOTFOUND;
    // Only local files and MPEG streams: a playlist or another container
    // cannot send the reader anywhere else.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", "mpeg,mpegvideo", 0);
    // The prefix makes FFmpeg take the rest as a path; otherwise a colon in it could be read as
    // the end of a protocol name.
    const std::string url = std::string("file:") + file;
    const int opened = avformat_open_input(&graph->format, url.c_str(), nullptr, &options);
    // FFmpeg leaves options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    if (opened < 0)
        return opened == AVERROR(ENOENT) ? MEDIA_E_FILENOTFOUND : MEDIA_E_CANNOTRENDER;
    if (avformat_find_stream_info(graph->format, nullptr) < 0)
    {
        avformat_close_input(&graph->format);
        return MEDIA_E_CANNOTRENDER;
    }
    for (unsigned i = 0; i < graph->format->nb_streams; ++i)
    {
        const AVStream* stream = graph->format->streams[i];
        const AVCodecID id = stream->codecpar->codec_id;
        // The first stream of each kind whose decoder opens is used. If opening fails, the index
        // stays -1 and a later stream gets its turn; once it is set, the assignment is no longer
        // reached.
        if (graph->videoStream < 0 && IsVideoCodec(id) && (graph->video = OpenDecoder(stream)))
            graph->videoStream = static_cast<int>(i);
        else if (graph->soundStream < 0 && IsSoundCodec(id) && (graph->sound = OpenDecoder(stream)))
            graph->soundStream = static_cast<int>(i);
    }
    graph->packet = av_packet_alloc();
    graph->frame = av_frame_alloc();
    // Either video or sound is enough to go on. The cleanup returns the graph to its state before
    // the call.
    if ((!graph->video && !graph->sound) || !graph->packet || !graph->frame)
    {
        avcodec_free_context(&graph->video);
        avcodec_free_context(&graph->sound);
        av_frame_free(&graph->frame);
        av_packet_free(&graph->packet);
        avformat_close_input(&graph->format);
        graph->videoStream = graph->soundStream = -1;
        return MEDIA_E_CANNOTRENDER;
    }
    // Without a window no device is opened, and OnSound discards the decoded sound.
    if (graph->window && graph->sound)
        OpenSound(graph);
    return 0;
}

int32_t MediaGraph_Pause(MediaGraph* graph)
{
    if (!graph || !graph->format)
        return MEDIA_E_WRONGSTATE;
    // The position must be taken before the state changes, since Now stops counting once the graph
    // is not running.
    if (graph->state == State::Running)
        graph->runStartTime = Now(graph);
    graph->state = State::Paused;
    if (graph->device)
        SDL_PauseAudioDevice(graph->device, 1);
    return 0;
}

int32_t MediaGraph_Run(MediaGraph* graph)
{
    if (!graph || !graph->format)
        return MEDIA_E_WRONGSTATE;
    // Going on would reset runStartMs and lose the time played since the last run.
    if (graph->state == State::Running)
        return 0;
    if (graph->window && !graph->saved.shown)
    {
        // Captured on the first run only; by a later one the graph itself has made the window
        // visible.
        graph->saved.shown = true;
        graph->saved.shownValue = (SDL_GetWindowFlags(graph->sdl) & SDL_WINDOW_SHOWN) != 0;
        Window_Show(graph->window, SW_SHOW);
    }
    // The clock starts from here and runStartTime is kept, so playing resumes where it was paused
    // or stopped.
    graph->runStartMs = Clock_GetMs();
    graph->state = State::Running;
    if (graph->device)
        SDL_PauseAudioDevice(graph->device, 0);
    return 0;
}

int32_t MediaGraph_Stop(MediaGraph* graph)
{
    if (!graph)
        return MEDIA_E_FAIL;
    if (graph->state == State::Running)
        graph->runStartTime = Now(graph);
    graph->state = State::Stopped;
    if (graph->device)
    {
        SDL_PauseAudioDevice(graph->device, 1);
        // Sound not yet played is lost, while queued pictures and the file position stay as they
        // are.
        SDL_ClearQueuedAudio(graph->device);
    }
    return 0;
}

// Plays until an event is waiting or the time is up. A limit of 0 still makes one pass, and an
// event left unread makes later calls return after a single pass.
void MediaGraph_Wait(MediaGraph* graph, uint32_t milliseconds)
{
    if (!graph)
        return;
    const uint32_t start = Clock_GetMs();
    for (;;)
    {
        const bool playing = graph->state == State::Running && !graph->completed;
        if (playing)
            Step(graph);
        if (!graph->events.empty())
            return;
        const uint32_t spent = Clock_GetMs() - start;
        if (spent >= milliseconds)
            return;
        uint32_t pause = milliseconds - spent;
        // With nothing to show there is no reason to sleep, so decoding goes straight on.
        if (playing && !graph->window)
            continue;
        if (playing)
        {
            uint32_t untilDue = kIdleStepMs;
            if (!graph->pictures.empty())
            {
                const double wait = (graph->pictures.front().time - Now(graph)) * 1000.0;
                // A picture due in 25.6 ms allows a sleep of 25; an overdue one gives 1 and a
                // distant one at most 1000. The caller's remaining time can shorten this further.
                untilDue = wait < 1.0 ? 1 : static_cast<uint32_t>(std::min(wait, 1000.0));
            }
            pause = std::min(pause, untilDue);
        }
        // When paused, stopped or completed, the whole remaining time is spent waiting here.
        Message_WaitTimeout(pause);
    }
}

// Takes the oldest event off the queue. Null outputs are skipped, and both parameters are always
// 0.
int32_t MediaGraph_GetEvent(MediaGraph* graph, int32_t* code, intptr_t* param1, intptr_t* param2)
{
    if (!graph || graph->events.empty())
        return MEDIA_E_NOEVENT;
    if (code)
        *code = graph->events.front();
    if (param1)
        *param1 = 0;
    if (param2)
        *param2 = 0;
    graph->events.pop_front();
    return 0;
}

int32_t MediaGraph_FreeEventParams(MediaGraph* graph, int32_t code, intptr_t param1, intptr_t param2)
{
    // Events carry no allocated parameters, so there is nothing to free.
    return graph ? 0 : MEDIA_E_FAIL;
}

int32_t MediaGraph_GetFramesDrawn(MediaGraph* graph, int32_t* frames)
{
    if (!graph || !frames)
        return MEDIA_E_FAIL;
    *frames = graph->framesDrawn;
    return 0;
}

int32_t MediaGraph_SetWindowStyle(MediaGraph* graph, uint32_t style)
{
    if (!HasPictures(graph))
        return MEDIA_E_NOINTERFACE;
    // Only the style found before the first change is kept for the restore.
    if (!graph->saved.style)
    {
        graph->saved.style = true;
        graph->saved.styleValue = Window_GetStyle(graph->window);
    }
    Window_SetStyle(graph->window, style);
    return 0;
}

int32_t MediaGraph_SetTopMost(MediaGraph* graph, int topMost)
{
    if (!HasPictures(graph))
        return MEDIA_E_NOINTERFACE;
    if (!graph->saved.topMost)
    {
        graph->saved.topMost = true;
        // Taken from SDL's flags before the change below alters them.
        graph->saved.topMostValue = (SDL_GetWindowFlags(graph->sdl) & SDL_WINDOW_ALWAYS_ON_TOP) != 0;
    }
    Window_SetTopMost(graph->window, topMost);
    return 0;
}

int32_t MediaGraph_SetLeft(MediaGraph* graph, int left)
{
    return Place(graph, &left, nullptr, nullptr, nullptr);
}

int32_t MediaGraph_SetTop(MediaGraph* graph, int top)
{
    return Place(graph, nullptr, &top, nullptr, nullptr);
}

int32_t MediaGraph_SetWidth(MediaGraph* graph, int width)
{
    return Place(graph, nullptr, nullptr, &width, nullptr);
}

int32_t MediaGraph_SetHeight(MediaGraph* graph, int height)
{
    return Place(graph, nullptr, nullptr, nullptr, &height);
}

int32_t MediaGraph_GetFullScreenMode(MediaGraph* graph, int* fullscreen)
{
    if (!HasPictures(graph))
        return MEDIA_E_NOINTERFACE;
    if (!fullscreen)
        return MEDIA_E_FAIL;
    *fullscreen = IsFullscreen(graph) ? 1 : 0;
    return 0;
}

int32_t MediaGraph_SetFullScreenMode(MediaGraph* graph, int fullscreen)
{
    if (!HasPictures(graph))
        return MEDIA_E_NOINTERFACE;
    // Both sides are compared as booleans, so 1 and -1 ask for the same thing, and a request for
    // the current mode ends here.
    if ((fullscreen != 0) == IsFullscreen(graph))
        return 0;
    if (!graph->saved.fullscreen)
    {
        graph->saved.fullscreen = true;
        // Keeps which kind of fullscreen was on, or 0 for windowed, in the form
        // SDL_SetWindowFullscreen takes.
        graph->saved.fullscreenFlags = SDL_GetWindowFlags(graph->sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    // Desktop fullscreen covers the screen at its current resolution, without a change of display
    // mode.
    if (SDL_SetWindowFullscreen(graph->sdl, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return MEDIA_E_FAIL;
    return 0;
}

int32_t MediaGraph_GetMessageDrain(MediaGraph* graph, HWND* drain)
{
    if (!HasPictures(graph))
        return MEDIA_E_NOINTERFACE;
    if (!drain)
        return MEDIA_E_FAIL;
    *drain = Window_GetMessageDrain(graph->window);
    return 0;
}

int32_t MediaGraph_SetMessageDrain(MediaGraph* graph, HWND drain)
{
    if (!HasPictures(graph))
        return MEDIA_E_NOINTERFACE;
    // The drain is read before the first replacement, so release can hand messages back to it.
    if (!graph->saved.drain)
    {
        graph->saved.drain = true;
        graph->saved.drainValue = Window_GetMessageDrain(graph->window);
    }
    Window_SetMessageDrain(graph->window, drain);
    return 0;
}

int32_t MediaGraph_SetWindowForeground(MediaGraph* graph)
{
    if (!HasPictures(graph))
        return MEDIA_E_NOINTERFACE;
    SDL_RaiseWindow(graph->sdl);
    return 0;
}
