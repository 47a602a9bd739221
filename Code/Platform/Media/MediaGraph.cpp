// The graph's life and its playing: what to read and decode next, the movie
// clock and the events.
#include "Platform/Media/MediaGraphInternal.h"

#include "Platform/System/Clock.h"

extern "C"
{
#include <libavutil/log.h>
}

#include <algorithm>
#include <new>

namespace
{
constexpr size_t kMaxPictures = 3;
constexpr double kSoundAhead = 0.5;      // seconds of sound kept queued
constexpr uint32_t kNoOutputBudget = 20; // ms of decoding per pass with nothing to show or hear
constexpr uint32_t kIdleStepMs = 10;

using media::State;

double WallClock(const MediaGraph* g)
{
    if (g->state != State::Running)
        return g->runStartTime;
    return g->runStartTime + static_cast<double>(Clock_GetMs() - g->runStartMs) / 1000.0;
}

// The movie's time: the sound's while it is heard, else the system clock's.
double Now(MediaGraph* g)
{
    return g->soundOn ? media::SoundClock(g->soundOutput) : WallClock(g);
}

// Nothing to show and nothing to hear: everything is decoded and dropped as
// fast as it comes.
bool DropsEverything(const MediaGraph* g)
{
    return !g->window || (!g->video.context && !g->soundOn);
}

void OnPicture(MediaGraph* g, const AVFrame* frame)
{
    if (!g->window)
        return;
    const double time = media::FrameTime(g->demuxer, g->demuxer.videoStream, frame, g->lastPictureTime);
    g->lastPictureTime = time;
    media::Picture picture{};
    if (media::ConvertPicture(&g->scaler, frame, time, &picture))
        g->pictures.push_back(std::move(picture));
}

void OnSound(MediaGraph* g, const AVFrame* frame)
{
    media::SoundOutput& out = g->soundOutput;
    if (!g->soundOn || frame->sample_rate != out.rate || frame->nb_samples <= 0 || media::SoundStalled(out))
        return;
    const double time =
        media::FrameTime(g->demuxer, g->demuxer.soundStream, frame, static_cast<double>(out.dataEnd) / out.rate);
    media::ConvertSound(frame, out.channels, &g->samples);
    media::WriteSound(out, time, g->samples.data(), static_cast<uint32_t>(frame->nb_samples));
}

bool DecodePicture(MediaGraph* g)
{
    return g->video.context &&
           media::DecodeNext(g->video, g->demuxer, g->demuxer.video, [g](const AVFrame* f) { OnPicture(g, f); });
}

bool DecodeSound(MediaGraph* g)
{
    return g->sound.context &&
           media::DecodeNext(g->sound, g->demuxer, g->demuxer.sound, [g](const AVFrame* f) { OnSound(g, f); });
}

bool Finished(const MediaGraph* g)
{
    return g->demuxer.ended && (!g->video.context || g->video.done) && (!g->sound.context || g->sound.done);
}

bool WantsPictures(const MediaGraph* g)
{
    return g->video.context && !g->video.done && g->pictures.size() < kMaxPictures;
}

// Sound nothing pulls is decoded and dropped, so the movie still gets to its end.
bool WantsSound(const MediaGraph* g)
{
    return g->soundOn && !g->sound.done &&
           (media::QueuedSeconds(g->soundOutput) < kSoundAhead || media::SoundStalled(g->soundOutput));
}

// Reads and decodes until both the pictures and the sound are queued as far
// as they should be; a stream stored behind the other in the file has its
// packets read past the other's, which wait in their queue.
void Fill(MediaGraph* g)
{
    for (;;)
    {
        const bool pictures = WantsPictures(g);
        const bool sound = WantsSound(g);
        if (!pictures && !sound)
            return;
        if ((pictures && DecodePicture(g)) || (sound && DecodeSound(g)))
            continue;
        if (!media::ReadPacket(g->demuxer))
            return;
    }
}

void DecodeEverything(MediaGraph* g, uint32_t budgetMs)
{
    const uint32_t start = Clock_GetMs();
    while (!Finished(g) && Clock_GetMs() - start < budgetMs)
        if (!DecodePicture(g) && !DecodeSound(g) && !media::ReadPacket(g->demuxer))
            break;
}

void Complete(MediaGraph* g)
{
    if (g->completed)
        return;
    g->completed = true;
    media::PauseSoundOutput(g->soundOutput);
    g->events.push_back(MEDIA_EVENT_COMPLETE);
}

// One pass of playing: decode what is wanted, show the picture that is due.
void Step(MediaGraph* g)
{
    if (g->soundOn)
        media::UpdateSoundOutput(g->soundOutput);
    if (DropsEverything(g))
    {
        DecodeEverything(g, kNoOutputBudget);
    }
    else
    {
        Fill(g);
        const double now = Now(g);
        // A picture whose successor is also due is late and dropped.
        while (g->pictures.size() > 1 && g->pictures[1].time <= now)
            g->pictures.pop_front();
        if (!g->pictures.empty() && g->pictures.front().time <= now)
        {
            if (media::Present(g->presenter, g->pictures.front()))
                ++g->framesDrawn;
            g->pictures.pop_front();
        }
    }
    if (Finished(g) && g->pictures.empty() && (!g->soundOn || media::SoundPlayedOut(g->soundOutput)))
        Complete(g);
}

// Milliseconds until the next pass has something to do.
uint32_t UntilNextStep(MediaGraph* g)
{
    if (g->soundOn || g->pictures.empty())
        return kIdleStepMs;
    const double wait = (g->pictures.front().time - Now(g)) * 1000.0;
    return wait < 1.0 ? 1 : static_cast<uint32_t>(std::min(wait, 1000.0));
}

void CloseStreams(MediaGraph* g)
{
    media::CloseSoundOutput(g->soundOutput);
    g->soundOn = false;
    media::CloseDecoder(g->video);
    media::CloseDecoder(g->sound);
    media::CloseDemuxer(g->demuxer);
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
    if (!*graph)
        return MEDIA_E_OUTOFMEMORY;
    MediaGraph* g = *graph;
    g->window = Window_IsWindow(window) ? window : nullptr;
    g->sdl = static_cast<SDL_Window*>(Window_GetNativeHandle(g->window));
    if (!g->sdl)
        g->window = nullptr;
    g->presenter.window = g->sdl;
    return 0;
}

void MediaGraph_Release(MediaGraph* graph)
{
    if (!graph)
        return;
    MediaGraph_Stop(graph);
    media::DestroyPresenter(graph->presenter);
    CloseStreams(graph);
    sws_freeContext(graph->scaler);
    media::RestoreWindow(graph->window, graph->sdl, graph->saved);
    delete graph;
}

int32_t MediaGraph_RenderFile(MediaGraph* graph, const char* path)
{
    if (!graph || !path)
        return MEDIA_E_FAIL;
    if (graph->demuxer.format)
        return MEDIA_E_WRONGSTATE;
    media::Demuxer& d = graph->demuxer;
    const int32_t opened = media::OpenDemuxer(d, path);
    if (opened < 0)
        return opened;
    for (unsigned i = 0; i < d.format->nb_streams; ++i)
    {
        const AVStream* stream = d.format->streams[i];
        const AVCodecID id = stream->codecpar->codec_id;
        if (d.videoStream < 0 && media::IsVideoCodec(id) && media::OpenDecoder(graph->video, stream))
            d.videoStream = static_cast<int>(i);
        else if (d.soundStream < 0 && media::IsSoundCodec(id) && media::OpenDecoder(graph->sound, stream))
            d.soundStream = static_cast<int>(i);
    }
    if (!graph->video.context && !graph->sound.context)
    {
        CloseStreams(graph);
        return MEDIA_E_CANNOTRENDER;
    }
    if (graph->window && graph->sound.context)
    {
        graph->soundOn = media::OpenSoundOutput(graph->soundOutput, graph->sound.context->sample_rate,
                                                graph->sound.context->ch_layout.nb_channels);
        // Sound nobody hears is not decoded at all.
        if (!graph->soundOn)
        {
            media::CloseDecoder(graph->sound);
            d.soundStream = -1;
        }
    }
    return 0;
}

int32_t MediaGraph_Pause(MediaGraph* graph)
{
    if (!graph || !graph->demuxer.format)
        return MEDIA_E_WRONGSTATE;
    if (graph->state == State::Running)
        graph->runStartTime = WallClock(graph);
    graph->state = State::Paused;
    media::PauseSoundOutput(graph->soundOutput);
    return 0;
}

int32_t MediaGraph_Run(MediaGraph* graph)
{
    if (!graph || !graph->demuxer.format)
        return MEDIA_E_WRONGSTATE;
    if (graph->state == State::Running)
        return 0;
    media::ShowWindow(graph->window, graph->sdl, graph->saved);
    // The sound starts with its first part queued, so none of it is cut.
    if (!DropsEverything(graph))
        Fill(graph);
    graph->runStartMs = Clock_GetMs();
    graph->state = State::Running;
    if (!graph->completed)
        media::StartSoundOutput(graph->soundOutput);
    return 0;
}

int32_t MediaGraph_Stop(MediaGraph* graph)
{
    if (!graph)
        return MEDIA_E_FAIL;
    if (graph->state == State::Running)
        graph->runStartTime = WallClock(graph);
    graph->state = State::Stopped;
    media::PauseSoundOutput(graph->soundOutput);
    media::DropQueuedSound(graph->soundOutput);
    return 0;
}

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
        if (playing && DropsEverything(graph))
            continue;
        if (playing)
            pause = std::min(pause, UntilNextStep(graph));
        Message_WaitTimeout(pause);
    }
}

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

int32_t MediaGraph_FreeEventParams(MediaGraph* graph, int32_t, intptr_t, intptr_t)
{
    return graph ? 0 : MEDIA_E_FAIL;
}

int32_t MediaGraph_GetFramesDrawn(MediaGraph* graph, int32_t* frames)
{
    if (!graph || !frames)
        return MEDIA_E_FAIL;
    *frames = graph->framesDrawn;
    return 0;
}
