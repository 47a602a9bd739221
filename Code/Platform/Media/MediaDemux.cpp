/*
 * Opens one local MPEG file through libavformat and sorts its packets into a picture queue and a
 * sound queue. OpenDemuxer comes first; ReadPacket then sorts by the stream numbers the caller has
 * set. A queued packet belongs to its queue until TakePacket hands it out or ClearQueue frees it.
 * FrameTime measures both streams from one shared origin, so their times can be compared.
 */
#include "Platform/Media/MediaGraphInternal.h"

#include "Platform/System/Files.h"

#include <cerrno>
#include <string>

namespace
{
// Compressed bytes the queues may hold while one stream waits for the other:
// far more than any sane interleaving asks, little beside decoded pictures.
constexpr size_t kMaxQueuedBytes = 16u << 20;
} // namespace

namespace media
{
int32_t OpenDemuxer(Demuxer& d, const char* path)
{
    char file[1024];
    if (!FsPath_Resolve(path, file, sizeof file))
        return MEDIA_E_FILENOTFOUND;
    // Only local files and MPEG streams: a playlist or another container
    // cannot send the reader anywhere else.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", "mpeg,mpegvideo", 0);
    // The explicit prefix keeps a colon in the path from being read as the end of a protocol name.
    const std::string url = std::string("file:") + file;
    const int opened = avformat_open_input(&d.format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    // A failed open has already freed the context and left it null, so nothing is closed here.
    if (opened < 0)
        return opened == AVERROR(ENOENT) ? MEDIA_E_FILENOTFOUND : MEDIA_E_CANNOTRENDER;
    d.packet = av_packet_alloc();
    if (!d.packet || avformat_find_stream_info(d.format, nullptr) < 0)
    {
        CloseDemuxer(d);
        return MEDIA_E_CANNOTRENDER;
    }
    if (d.format->start_time != AV_NOPTS_VALUE)
    {
        d.origin = static_cast<double>(d.format->start_time) / AV_TIME_BASE;
        d.originSet = true;
    }
    return 0;
}

void CloseDemuxer(Demuxer& d)
{
    ClearQueue(d.video);
    ClearQueue(d.sound);
    av_packet_free(&d.packet);
    avformat_close_input(&d.format);
    d = Demuxer{};
}

bool ReadPacket(Demuxer& d)
{
    if (d.ended || d.video.bytes + d.sound.bytes >= kMaxQueuedBytes)
        return false;
    if (av_read_frame(d.format, d.packet) < 0)
    {
        // A read error counts as the end too. Returning true gives the caller one more pass, in
        // which its decoders can be flushed; the next call returns false.
        d.ended = true;
        return true;
    }
    PacketQueue* queue = nullptr;
    if (d.packet->stream_index == d.videoStream && d.videoStream >= 0)
        queue = &d.video;
    else if (d.packet->stream_index == d.soundStream && d.soundStream >= 0)
        queue = &d.sound;
    AVPacket* kept = queue ? av_packet_alloc() : nullptr;
    if (kept)
    {
        // The move leaves d.packet blank, so the unref below only frees the data of packets that
        // were not queued.
        av_packet_move_ref(kept, d.packet);
        queue->bytes += static_cast<size_t>(kept->size);
        queue->packets.push_back(kept);
    }
    av_packet_unref(d.packet);
    return true;
}

AVPacket* TakePacket(PacketQueue& queue)
{
    if (queue.packets.empty())
        return nullptr;
    AVPacket* packet = queue.packets.front();
    queue.packets.pop_front();
    queue.bytes -= static_cast<size_t>(packet->size);
    return packet;
}

void ClearQueue(PacketQueue& queue)
{
    for (AVPacket* packet : queue.packets)
        av_packet_free(&packet);
    queue = PacketQueue{};
}

double FrameTime(Demuxer& d, int stream, const AVFrame* frame, double fallback)
{
    if (frame->best_effort_timestamp == AV_NOPTS_VALUE)
        return fallback;
    // With a time base of 1/90000, a stamp of 180000 is 2.0 seconds; an origin of 0.5 makes that
    // 1.5.
    const double stamp =
        static_cast<double>(frame->best_effort_timestamp) * av_q2d(d.format->streams[stream]->time_base);
    if (!d.originSet)
    {
        d.origin = stamp;
        d.originSet = true;
    }
    return stamp - d.origin;
}
} // namespace media
