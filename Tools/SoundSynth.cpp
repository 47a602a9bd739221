/*
 * Turns numbers into sound and sound into a file: a repeatable random source, second-order
 * filters, the harmonic strengths of basic waves, a stereo reverb, rate conversion, level tools
 * and a WAV writer. Signals are vectors of doubles, mostly changed in place, with full scale at 1.
 * The filter makers share one set of terms and one normalising step, and the reverb keeps its
 * delay lines between calls, so it must be fed one sample at a time in order. Encoding clips
 * whatever exceeds full scale, so levels should be settled before it.
 */
#include "Tools/SoundSynth.h"

#include <algorithm>
#include <fstream>

// SplitMix64: the state only steps by an odd constant and the shifts and multiplies scramble a
// copy, so the same starting state gives the same sequence.
uint64_t SoundRng::Next()
{
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double SoundRng::Uniform()
{
    // The top 53 bits fill a double's precision exactly; dividing by 2^53 gives 0 up to but not
    // including 1.
    return double(Next() >> 11) * (1.0 / 9007199254740992.0);
}

double SoundRng::Signed()
{
    return Uniform() * 2.0 - 1.0;
}

namespace
{
// The cookbook's shared terms for a cutoff or centre at hz.
struct Terms
{
    double cosw, alpha;
};
Terms TermsAt(double rate, double hz, double q)
{
    // The clamp keeps the frequency above zero and below half the rate, where the filter formulas
    // break down: at 44100 the highest cutoff is 21609 Hz. q is a divisor and must be above zero.
    const double w = 2.0 * M_PI * std::clamp(hz, 1.0, rate * 0.49) / rate;
    return {std::cos(w), std::sin(w) / (2.0 * q)};
}
// Dividing by a0 makes the leading feedback coefficient 1, which is why the filter stores only
// five.
Biquad Scaled(double b0, double b1, double b2, double a0, double a1, double a2)
{
    Biquad f;
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = a1 / a0;
    f.a2 = a2 / a0;
    return f;
}
} // namespace

Biquad Biquad::Lowpass(double rate, double hz, double q)
{
    const Terms t = TermsAt(rate, hz, q);
    return Scaled((1 - t.cosw) / 2, 1 - t.cosw, (1 - t.cosw) / 2, 1 + t.alpha, -2 * t.cosw, 1 - t.alpha);
}

Biquad Biquad::Highpass(double rate, double hz, double q)
{
    const Terms t = TermsAt(rate, hz, q);
    return Scaled((1 + t.cosw) / 2, -(1 + t.cosw), (1 + t.cosw) / 2, 1 + t.alpha, -2 * t.cosw, 1 - t.alpha);
}

Biquad Biquad::Bandpass(double rate, double hz, double q)
{
    const Terms t = TermsAt(rate, hz, q);
    return Scaled(t.alpha, 0, -t.alpha, 1 + t.alpha, -2 * t.cosw, 1 - t.alpha);
}

// Only the coefficients change, so whatever the filter carries from earlier samples lives on and a
// sweep can move the cutoff mid-signal.
void Biquad::Retune(const Biquad& to)
{
    b0 = to.b0;
    b1 = to.b1;
    b2 = to.b2;
    a1 = to.a1;
    a2 = to.a2;
}

void Synth_Filter(std::vector<double>* x, Biquad filter)
{
    for (double& v : *x)
        v = filter.Run(v);
}

void Synth_FilterLoop(std::vector<double>* x, Biquad filter)
{
    // The first pass throws its output away and only warms up the filter, so the second starts as
    // if the loop had just played and its end meets its beginning without a jump.
    for (double v : *x)
        filter.Run(v);
    Synth_Filter(x, filter);
}

bool Synth_ParseShape(const std::string& name, SynthShape* out)
{
    static const struct
    {
        const char* name;
        SynthShape shape;
    } kShapes[] = {{"sine", SynthShape::Sine},
                   {"triangle", SynthShape::Triangle},
                   {"square", SynthShape::Square},
                   {"saw", SynthShape::Saw}};
    for (const auto& s : kShapes)
        if (name == s.name)
        {
            *out = s.shape;
            return true;
        }
    return false;
}

// Signed strength of the k-th sine in the wave's Fourier series, k counting from 1. Triangle gives
// 0.81, 0, -0.09 for k = 1, 2, 3; saw gives 0.64, -0.32, 0.21.
double Synth_Harmonic(SynthShape shape, int k)
{
    switch (shape)
    {
    case SynthShape::Sine:
        return k == 1 ? 1.0 : 0.0;
    case SynthShape::Triangle:
        return k % 2 ? ((k / 2) % 2 ? -1.0 : 1.0) * 8.0 / (M_PI * M_PI * k * k) : 0.0;
    case SynthShape::Square:
        return k % 2 ? 4.0 / (M_PI * k) : 0.0;
    case SynthShape::Saw:
        return (k % 2 ? 2.0 : -2.0) / (M_PI * k);
    }
    return 0.0;
}

// Feedback lands in 0.7 to 0.98, below 1 so that the tail dies away. The delays are sample counts
// at 44100 and scale with the rate: 1116 becomes 558 at 22050. Each line keeps at least one
// sample, as it is read before its index is wrapped.
SynthRoom::SynthRoom(uint32_t rate, double size, double damp)
    : feedback_(0.7 + 0.28 * std::clamp(size, 0.0, 1.0)), damp_(0.05 + 0.5 * std::clamp(damp, 0.0, 1.0))
{
    static const size_t kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const size_t kAllpasses[4] = {556, 441, 341, 225};
    const size_t kSpread = 23; // the right channel's delays are a little longer
    const double scale = rate / 44100.0;
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < 8; ++i)
            combs_[c][i].line.assign(std::max<size_t>(1, size_t((kCombs[i] + c * kSpread) * scale)), 0.0);
        for (int i = 0; i < 4; ++i)
            allpasses_[c][i].line.assign(std::max<size_t>(1, size_t((kAllpasses[i] + c * kSpread) * scale)), 0.0);
    }
}

double SynthRoom::RunChannel(double in, Comb* combs, Allpass* allpasses)
{
    double out = 0;
    for (int i = 0; i < 8; ++i)
    {
        Comb& c = combs[i];
        const double y = c.line[c.at];
        // A one-pole lowpass inside the loop: each trip round loses more treble than bass, and a
        // higher damp darkens the tail faster.
        c.store = y * (1 - damp_) + c.store * damp_;
        c.line[c.at] = in + c.store * feedback_;
        if (++c.at == c.line.size())
            c.at = 0;
        out += y;
    }
    for (int i = 0; i < 4; ++i)
    {
        Allpass& a = allpasses[i];
        const double delayed = a.line[a.at];
        // The line must be written before out is replaced below, since both use the incoming
        // value.
        a.line[a.at] = out + delayed * 0.5;
        if (++a.at == a.line.size())
            a.at = 0;
        out = delayed - out;
    }
    return out;
}

void SynthRoom::Run(double in, double* left, double* right)
{
    const double scaled = in * 0.03; // eight combs in parallel
    *left = RunChannel(scaled, combs_[0], allpasses_[0]);
    *right = RunChannel(scaled, combs_[1], allpasses_[1]);
}

std::vector<double> Synth_Resample(const std::vector<double>& x, uint32_t from, uint32_t to)
{
    if (from == to || x.empty())
        return x;
    const double step = double(from) / to; // input samples an output sample
    // Relative to the input's half rate, a little under the lower of the two, so going down does
    // not alias. From 44100 to 22050 the step is 2, the cutoff 0.45 and half 36 samples.
    const double cutoff = 0.9 * std::min(1.0, double(to) / from);
    const int half = int(std::ceil(16 / cutoff));
    // The last output falls on or before the last input: 100 samples at step 2 give 50. An empty
    // input has to return earlier, or size() - 1 would wrap.
    const size_t count = size_t(std::floor((x.size() - 1) / step)) + 1;
    std::vector<double> out(count, 0.0);
    for (size_t n = 0; n < count; ++n)
    {
        const double t = n * step;
        const long centre = long(std::floor(t));
        double sum = 0;
        for (long k = centre - half + 1; k <= centre + half; ++k)
        {
            if (k < 0 || k >= long(x.size()))
                continue;
            const double u = t - k;
            const double arg = M_PI * cutoff * u;
            const double sinc = u == 0 ? 1.0 : std::sin(arg) / arg;
            // A Blackman window, which brings the sinc smoothly to zero at half samples either
            // side.
            const double w = 0.42 + 0.5 * std::cos(M_PI * u / half) + 0.08 * std::cos(2 * M_PI * u / half);
            sum += x[size_t(k)] * cutoff * sinc * w;
        }
        out[n] = sum;
    }
    return out;
}

double Synth_Peak(const std::vector<double>& x)
{
    double peak = 0;
    for (double v : x)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

double Synth_Rms(const std::vector<double>& x)
{
    if (x.empty())
        return 0;
    double sum = 0;
    for (double v : x)
        sum += v * v;
    return std::sqrt(sum / x.size());
}

void Synth_Normalise(std::vector<double>* x, double peak)
{
    const double now = Synth_Peak(*x);
    // Silence has no peak to scale by and stays as it is.
    if (now <= 0)
        return;
    for (double& v : *x)
        v *= peak / now;
}

// With in = 4 the first gains are 0, 0.25, 0.5 and 0.75; the end mirrors this, its last sample
// becoming 0. A length of zero skips its loop and so its division. Where the fades overlap, their
// gains multiply.
void Synth_Fade(std::vector<double>* x, size_t in, size_t out)
{
    const size_t n = x->size();
    for (size_t i = 0; i < std::min(in, n); ++i)
        (*x)[i] *= double(i) / in;
    for (size_t i = 0; i < std::min(out, n); ++i)
        (*x)[n - 1 - i] *= double(i) / out;
}

namespace
{
void PutU32(std::string* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<char>(v >> (8 * i)));
}
void PutU16(std::string* out, uint16_t v)
{
    out->push_back(static_cast<char>(v));
    out->push_back(static_cast<char>(v >> 8));
}
} // namespace

std::string SoundWave_Encode(const SoundWave& wave)
{
    const uint32_t blockAlign = 2u * wave.channels;
    const uint32_t dataBytes = uint32_t(wave.Frames() * blockAlign);
    std::string bytes = "RIFF";
    // Counts everything after this field: 36 header bytes plus the data, so 100 stereo frames give
    // 436.
    PutU32(&bytes, 36 + dataBytes);
    bytes += "WAVEfmt ";
    PutU32(&bytes, 16);
    PutU16(&bytes, 1); // PCM
    PutU16(&bytes, wave.channels);
    PutU32(&bytes, wave.rate);
    PutU32(&bytes, wave.rate * blockAlign);
    PutU16(&bytes, uint16_t(blockAlign));
    PutU16(&bytes, 16);
    bytes += "data";
    PutU32(&bytes, dataBytes);
    for (size_t i = 0; i < wave.Frames() * wave.channels; ++i)
    {
        // Without the clamp, 1.2 would become 39320 and wrap to -26216, a loud click.
        const double v = std::clamp(wave.samples[i], -1.0, 1.0);
        PutU16(&bytes, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0))));
    }
    return bytes;
}

bool SoundWave_Save(const SoundWave& wave, const std::string& path, std::string* error)
{
    const std::string bytes = SoundWave_Encode(wave);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream in a failed state, so this one test after flushing
    // catches both.
    if (!out.flush())
    {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}
