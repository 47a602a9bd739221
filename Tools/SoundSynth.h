// The synthesis core of kiln-soundgen: waves in memory, a seeded random
// source, filters, band-limited harmonics, a stereo room, resampling, levels
// and the 16-bit PCM wave file the engine reads. Everything is plain double
// arithmetic in a fixed order, so a source renders to the same bytes each time.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct SoundWave
{
    std::string name; // the file's name without ".wav"
    uint32_t rate = 22050;
    uint16_t channels = 1;
    std::vector<double> samples; // interleaved, -1 to 1

    size_t Frames() const { return channels ? samples.size() / channels : 0; }
};

// Numbers from a seed (splitmix64): the same seed gives the same sequence on
// every machine, which the standard library's distributions do not promise.
class SoundRng
{
public:
    explicit SoundRng(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    double Uniform(); // 0 to 1
    double Signed();  // -1 to 1

private:
    uint64_t state_;
};

// A second-order filter (the cookbook forms), transposed direct form II.
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;

    static Biquad Lowpass(double rate, double hz, double q = 0.7071);
    static Biquad Highpass(double rate, double hz, double q = 0.7071);
    // Unit gain at its centre.
    static Biquad Bandpass(double rate, double hz, double q);
    // New coefficients, the same state: for a cutoff that moves.
    void Retune(const Biquad& to);
    double Run(double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// Filters in place, starting from rest.
void Synth_Filter(std::vector<double>* x, Biquad filter);
// Filters a loop as if it had always been playing: one pass settles the
// filter, the second writes, so the loop's end still flows into its start.
void Synth_FilterLoop(std::vector<double>* x, Biquad filter);

enum class SynthShape
{
    Sine,
    Triangle,
    Square,
    Saw
};
bool Synth_ParseShape(const std::string& name, SynthShape* out);
// The signed amplitude of harmonic k (1 the fundamental) of a shape.
double Synth_Harmonic(SynthShape shape, int k);
// Harmonics above this share of the rate are left out, so nothing aliases.
constexpr double kSynthTopHarmonic = 0.45;

// A stereo room (parallel combs into allpasses, as in the well-known
// "freeverb" layout), its delays scaled to the rate.
class SynthRoom
{
public:
    // size 0 to 1: the tail's length; damp 0 to 1: how fast highs fade.
    SynthRoom(uint32_t rate, double size, double damp);
    void Run(double in, double* left, double* right);

private:
    struct Comb
    {
        std::vector<double> line;
        size_t at = 0;
        double store = 0;
    };
    struct Allpass
    {
        std::vector<double> line;
        size_t at = 0;
    };
    double RunChannel(double in, Comb* combs, Allpass* allpasses);

    double feedback_, damp_;
    Comb combs_[2][8];
    Allpass allpasses_[2][4];
};

// Band-limited resampling (a windowed sinc, its cutoff below both rates).
std::vector<double> Synth_Resample(const std::vector<double>& x, uint32_t from, uint32_t to);

double Synth_Peak(const std::vector<double>& x);
double Synth_Rms(const std::vector<double>& x);
// Scales so the largest sample is peak; silence stays silent.
void Synth_Normalise(std::vector<double>* x, double peak);
// Linear fades over the first and last samples.
void Synth_Fade(std::vector<double>* x, size_t in, size_t out);
inline double Synth_DbToGain(double db)
{
    return std::pow(10.0, db / 20.0);
}

// The RIFF wave file of 16-bit PCM samples.
std::string SoundWave_Encode(const SoundWave& wave);
bool SoundWave_Save(const SoundWave& wave, const std::string& path, std::string* error);
