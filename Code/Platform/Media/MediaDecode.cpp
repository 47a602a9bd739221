/*
 * Opens and closes FFmpeg decoders and converts their decoded frames to plain formats: pictures to
 * tightly packed RGBA, sound to interleaved 16-bit samples. OpenDecoder allocates the context and
 * frame that CloseDecoder later frees. ConvertPicture reuses a scaler the caller keeps between
 * calls, while ConvertSound reads each sample through SampleAt, which hides the frame's sample
 * format and layout.
 */
#include "Platform/Media/MediaGraphInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// About 16.8 million pixels, or 64 MiB once converted to RGBA.
constexpr int64_t kMaxPixels = 4096 * 4096;

// One sample as a float, with integer formats scaled to -1 up to 1. Channel must be below the
// frame's own channel count, given as channels. Formats without a case below read as silence.
float SampleAt(const AVFrame* frame, int channel, int index, int channels)
{
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int size = av_get_bytes_per_sample(format);
    // Planar frames have a buffer per channel, indexed by frame; packed ones interleave the
    // channels in the first buffer, so frame 3 of channel 1 in stereo is sample 7.
    const uint8_t* base = planar ? frame->extended_data[channel] : frame->extended_data[0];
    const uint8_t* p =
        base + static_cast<size_t>(planar ? index : index * channels + channel) * static_cast<size_t>(size);
    // Mapping to the packed format lets one case serve both layouts.
    switch (av_get_packed_sample_fmt(format))
    {
    case AV_SAMPLE_FMT_U8:
        return (static_cast<float>(*p) - 128.0f) / 128.0f;
    case AV_SAMPLE_FMT_S16:
    {
        int16_t v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(v) / 32768.0f;
    }
    case AV_SAMPLE_FMT_S32:
    {
        int32_t v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(v) / 2147483648.0f;
    }
    case AV_SAMPLE_FMT_FLT:
    {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case AV_SAMPLE_FMT_DBL:
    {
        double v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(v);
    }
    default:
        return 0.0f;
    }
}
} // namespace

namespace media
{
bool IsVideoCodec(AVCodecID id)
{
    return id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO;
}

bool IsSoundCodec(AVCodecID id)
{
    return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3;
}

// Expects a decoder that holds nothing, since its pointers are overwritten. Any failure after the
// codec is found releases what was allocated and leaves the decoder empty.
bool OpenDecoder(Decoder& decoder, const AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return false;
    decoder.context = avcodec_alloc_context3(codec);
    decoder.frame = av_frame_alloc();
    if (!decoder.context || !decoder.frame)
    {
        CloseDecoder(decoder);
        return false;
    }
    // Set before opening so that the limit holds from the first picture.
    decoder.context->max_pixels = kMaxPixels;
    if (avcodec_parameters_to_context(decoder.context, stream->codecpar) < 0 ||
        avcodec_open2(decoder.context, codec, nullptr) < 0)
    {
        CloseDecoder(decoder);
        return false;
    }
    return true;
}

// Works on a partly opened or already closed decoder too, as both free functions accept a null
// pointer.
void CloseDecoder(Decoder& decoder)
{
    av_frame_free(&decoder.frame);
    avcodec_free_context(&decoder.context);
    decoder = Decoder{};
}

// The caller owns the scaler: it starts as null and is replaced here when the size or format
// changes. The picture is complete only when the result is true, since its fields are filled
// before scaling.
bool ConvertPicture(SwsContext** scaler, const AVFrame* frame, double time, Picture* picture)
{
    const int width = frame->width, height = frame->height;
    if (width <= 0 || height <= 0)
        return false;
    *scaler = sws_getCachedContext(*scaler, width, height, static_cast<AVPixelFormat>(frame->format), width, height,
                                   AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!*scaler)
        return false;
    picture->time = time;
    picture->width = width;
    picture->height = height;
    picture->aspect = static_cast<float>(width) / static_cast<float>(height);
    // Pixels need not be square: 720 by 576 with a ratio of 16:15 gives 1.25 * 1.067, about 1.33.
    // An unset ratio leaves the plain width over height.
    if (frame->sample_aspect_ratio.num > 0 && frame->sample_aspect_ratio.den > 0)
        picture->aspect *= static_cast<float>(av_q2d(frame->sample_aspect_ratio));
    picture->rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint8_t* planes[4] = {picture->rgba.data(), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    return sws_scale(*scaler, frame->data, frame->linesize, 0, height, planes, strides) == height;
}

// Replaces the contents of samples with the requested number of channels, whatever the frame has.
void ConvertSound(const AVFrame* frame, int channels, std::vector<int16_t>* samples)
{
    const int have = frame->ch_layout.nb_channels;
    const int frames = std::max(frame->nb_samples, 0);
    samples->resize(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    // Silence of the same length keeps the sound's timing.
    if (have <= 0)
    {
        std::fill(samples->begin(), samples->end(), int16_t(0));
        return;
    }
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
        {
            // Missing channels repeat the last one, so mono fills both sides of stereo; surplus
            // channels are dropped, not mixed in. Full scale 1.0 becomes 32768 and is clamped to
            // 32767.
            const float v = SampleAt(frame, std::min(c, have - 1), i, have) * 32768.0f;
            (*samples)[static_cast<size_t>(i * channels + c)] =
                static_cast<int16_t>(std::lrint(std::clamp(v, -32768.0f, 32767.0f)));
        }
}
} // namespace media
