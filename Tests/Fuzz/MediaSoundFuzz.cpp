// The movie's sound output fed sound of any time stamp and length, as a
// damaged movie gives it, between mixes, pauses and drops.
#include "Platform/Audio/Audio.h"
#include "Platform/Media/MediaGraphInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Hands out the input as typed values in order. Reading past the end is allowed and gives zero
// bytes, so callers need Empty only to decide when to stop.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    template <typename T>
    T Take()
    {
        T value{};
        // With 5 bytes and the position at 4, a 4-byte read copies 1 byte, leaves the rest zero
        // and moves on to 8. The inner min keeps the subtraction from wrapping on the next read.
        const size_t n = std::min(sizeof value, size_ - std::min(at_, size_));
        std::memcpy(&value, data_ + at_, n);
        at_ += sizeof value;
        return value;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The device is opened once per process, set beforehand to be pulled by the caller, which is
    // what Audio_Mix does in case 1.
    static const bool opened = [] {
        Audio_SetPulledByCaller(1);
        return Audio_Open(-1) == 1;
    }();
    if (!opened)
        std::abort();
    Input in(data, size);
    // The rate falls between 8000 and 56000 and the channel count between 1 and 6.
    const int rate = 8000 + in.Take<uint16_t>() % 48001;
    const int channels = 1 + in.Take<uint8_t>() % 6;
    media::SoundOutput out;
    if (!media::OpenSoundOutput(out, rate, channels))
        return 0;
    std::vector<int16_t> samples;
    std::vector<int16_t> mixed;
    // The cap of 256 operations bounds the time a long input can take.
    for (int op = 0; op < 256 && !in.Empty(); ++op)
    {
        switch (in.Take<uint8_t>() % 6)
        {
        case 0:
        {
            // Any eight bytes are accepted as the time, so it may be negative, infinite or NaN.
            const double time = in.Take<double>();
            const uint32_t frames = in.Take<uint16_t>() % 8192;
            // The buffer is sized by the channel count held in the output, as WriteSound is told
            // only the number of frames.
            samples.assign(static_cast<size_t>(frames) * out.channels, 1000);
            media::WriteSound(out, time, samples.data(), frames);
            break;
        }
        case 1:
        {
            const uint32_t frames = in.Take<uint16_t>() % 8192;
            // The mix takes two samples per frame, whatever the movie's channel count.
            mixed.resize(static_cast<size_t>(frames) * 2);
            Audio_Mix(mixed.data(), frames);
            media::UpdateSoundOutput(out);
            break;
        }
        case 2:
            media::StartSoundOutput(out);
            break;
        case 3:
            media::PauseSoundOutput(out);
            break;
        case 4:
            media::DropQueuedSound(out);
            break;
        default:
            media::UpdateSoundOutput(out);
            break;
        }
        // Written as a negated comparison so that a NaN queue length fails too, which a plain test
        // for less than zero would let through.
        if (!(media::QueuedSeconds(out) >= 0.0) || !std::isfinite(media::SoundClock(out)))
            std::abort();
    }
    media::CloseSoundOutput(out);
    return 0;
}
