// The movie graph's parts, shared by its sources only: the demuxer with its
// packet queues, the decoders, the sound output on the mixer, the picture
// presenter and what the graph changed on its window.
#pragma once

#include "Platform/Media/MediaGraph.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <deque>
#include <vector>

struct AudioBuffer;
struct SDL_Window;

namespace media
{
struct PacketQueue
{
    std::deque<AVPacket*> packets;
    size_t bytes = 0;
};

struct Demuxer
{
    AVFormatContext* format = nullptr;
    AVPacket* packet = nullptr;
    int videoStream = -1;
    int soundStream = -1;
    PacketQueue video;
    PacketQueue sound;
    bool ended = false;
    bool originSet = false;
    double origin = 0.0; // the file's first time stamp, in seconds
};

// Opens a local MPEG program or video stream; a MEDIA_E_ code on failure.
int32_t OpenDemuxer(Demuxer& d, const char* path);
void CloseDemuxer(Demuxer& d);
// Reads the next packet into the queue of its stream (those of a stream
// numbered -1 are dropped); false once the file has ended or the queues hold
// all they may.
bool ReadPacket(Demuxer& d);
// The oldest packet of the queue, or none; the caller frees it.
AVPacket* TakePacket(PacketQueue& queue);
void ClearQueue(PacketQueue& queue);
// A frame's time stamp in seconds from the start of the file (the first stamp
// seen when the file names no start); fallback without one.
double FrameTime(Demuxer& d, int stream, const AVFrame* frame, double fallback);

struct Decoder
{
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    bool flushed = false; // the end was sent
    bool done = false;    // and every frame taken
};

bool IsVideoCodec(AVCodecID id);
bool IsSoundCodec(AVCodecID id);
bool OpenDecoder(Decoder& decoder, const AVStream* stream);
void CloseDecoder(Decoder& decoder);
// Sends the queue's next packet, or the end once the demuxer has ended, and
// hands each frame that comes out to onFrame; false when it had nothing to send.
template <typename OnFrame>
bool DecodeNext(Decoder& decoder, Demuxer& demuxer, PacketQueue& queue, OnFrame onFrame);

struct Picture
{
    double time; // seconds from the start of the movie
    int width;
    int height;
    float aspect; // display width over height
    std::vector<uint8_t> rgba;
};

// The frame as RGBA pixels; false for a frame it cannot convert.
bool ConvertPicture(SwsContext** scaler, const AVFrame* frame, double time, Picture* picture);
// The frame's first channels as interleaved 16-bit samples.
void ConvertSound(const AVFrame* frame, int channels, std::vector<int16_t>* samples);

// The movie's sound as a looping stream buffer of the sound output. Frames
// are counted from the start of the movie without wrapping: the buffer holds
// the sound queued from the play position on and silence after it.
struct SoundOutput
{
    AudioBuffer* buffer = nullptr;
    int rate = 0;
    int channels = 0;
    uint32_t ringFrames = 0;
    uint32_t lastPlayOffset = 0;
    int64_t played = 0;  // frames the mixer has moved past
    int64_t dataEnd = 0; // the end of the sound written so far
    int64_t cleanTo = 0; // silence is written up to here
    bool playing = false;
    uint32_t playedChangedMs = 0;
    double lastClock = 0.0;
};

// False, playing nothing, while the sound output is not open or for a format
// it cannot play.
bool OpenSoundOutput(SoundOutput& s, int rate, int channels);
void CloseSoundOutput(SoundOutput& s);
void StartSoundOutput(SoundOutput& s);
void PauseSoundOutput(SoundOutput& s);
// Drops what is queued and not yet played.
void DropQueuedSound(SoundOutput& s);
// Follows the mixer's play position and keeps the buffer silent ahead of the sound.
void UpdateSoundOutput(SoundOutput& s);
// Queues frames of interleaved samples that start at that movie time; the
// part the mixer has already passed is dropped.
void WriteSound(SoundOutput& s, double time, const int16_t* samples, uint32_t frames);
double QueuedSeconds(const SoundOutput& s);
// The mixer has not moved on through the playing buffer for a while: nothing
// pulls the sound output.
bool SoundStalled(const SoundOutput& s);
// Everything queued has been played, or the mixer has stalled.
bool SoundPlayedOut(const SoundOutput& s);
// The movie time the sound has reached, never going back; it runs on by the
// system clock once the mixer has stopped pulling.
double SoundClock(SoundOutput& s);

struct Presenter
{
    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool failed = false;
    unsigned program = 0;
    unsigned vertexArray = 0;
    unsigned texture = 0;
    int scaleLocation = -1;
    int textureWidth = 0;
    int textureHeight = 0;
};

// Draws the picture over the whole window and shows it; false when it cannot.
bool Present(Presenter& p, const Picture& picture);
void DestroyPresenter(Presenter& p);

// What the graph changed on its window, to give back on release.
struct SavedWindow
{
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

void ShowWindow(HWND window, SDL_Window* sdl, SavedWindow& saved);
void RestoreWindow(HWND window, SDL_Window* sdl, const SavedWindow& saved);

enum class State
{
    Stopped,
    Paused,
    Running,
};
} // namespace media

struct MediaGraph
{
    HWND window = nullptr;
    SDL_Window* sdl = nullptr;

    media::Demuxer demuxer;
    media::Decoder video;
    media::Decoder sound;
    SwsContext* scaler = nullptr;
    double lastPictureTime = 0.0;
    std::deque<media::Picture> pictures;
    std::vector<int16_t> samples;

    media::SoundOutput soundOutput;
    bool soundOn = false;

    media::State state = media::State::Stopped;
    uint32_t runStartMs = 0;
    double runStartTime = 0.0;
    std::deque<int32_t> events;
    bool completed = false;
    int32_t framesDrawn = 0;

    media::Presenter presenter;
    media::SavedWindow saved;
};

namespace media
{
template <typename OnFrame>
bool DecodeNext(Decoder& decoder, Demuxer& demuxer, PacketQueue& queue, OnFrame onFrame)
{
    if (decoder.done)
        return false;
    if (AVPacket* packet = TakePacket(queue))
    {
        // A packet the decoder refuses is skipped.
        avcodec_send_packet(decoder.context, packet);
        av_packet_free(&packet);
    }
    else if (demuxer.ended && !decoder.flushed)
    {
        avcodec_send_packet(decoder.context, nullptr);
        decoder.flushed = true;
    }
    else
    {
        return false;
    }
    for (;;)
    {
        const int result = avcodec_receive_frame(decoder.context, decoder.frame);
        if (result < 0)
        {
            // Once flushed, the decoder gives every frame it holds and then the end.
            decoder.done = decoder.flushed;
            return true;
        }
        onFrame(decoder.frame);
        av_frame_unref(decoder.frame);
    }
}
} // namespace media
