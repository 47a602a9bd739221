/*
 * Resamples 16-bit channels by convolving them with precomputed polyphase filters and adds the
 * result, scaled by two gains, into an interleaved float mix. Resample_FilterFor picks a table for
 * the step, Resample_Reach tells how far that filter reads, and Resample_Mono or Resample_Stereo
 * walks a 32.32 position whose top half is the source frame and whose next bits choose the
 * coefficient row. An SSE2 or AVX2 kernel takes whole blocks, and a scalar loop finishes from the
 * position it left. Tables and kernel choice are function statics, built at first use and constant
 * afterwards.
 */
#include "Platform/AudioResample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__)
#include <immintrin.h>
#define KILN_RESAMPLE_AVX2 1 // chosen at run time
// Compiles just the marked functions for AVX2, so that the rest still runs on a processor without
// it. They may be called only after the check in Pick.
#define KILN_AVX2 __attribute__((target("avx2")))
#endif

namespace
{
// Taps at the output rate: a filter for a faster ratio spans as many output
// frames, so as many source frames times the ratio.
constexpr uint32_t kTaps = 16;
// The Kaiser window's shape: about 55 dB down in the stopband.
constexpr double kBeta = 5.0;
// Its transition band, in cycles per output frame, for kTaps.
constexpr double kTransition = (55.0 - 7.95) / (14.36 * (kTaps - 1));
// Playing faster, the stopband starts a little above the output's Nyquist
// frequency: what folds back lands above 20.7 kHz.
constexpr double kStopEdge = 0.53;
// Ratios above 1 take the filter of the next ratio up of 2^(k/4).
constexpr int kFastFilters = 9;
// Phases a source frame is split into: the tables stay small enough for the
// processor's nearest caches, since every output frame reads another row.
constexpr uint32_t kPhaseBits = 9;
// A coefficient of 1.
constexpr int kOne = 16384;
// The integer dot products come out 16384 times too large. Folding this factor into the gains
// corrects them at no cost per sample.
constexpr float kUnit = 1.0f / kOne;

// The modified Bessel function of order zero, by its power series: each term is the one before
// times (x / 2k) squared. Terms shrink once k passes x / 2, so the loop ends; for x = 0 the first
// term is already 0 and the result is 1.
double BesselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; term > 1e-12 * sum; ++k)
    {
        const double half = x / (2.0 * k);
        term *= half * half;
        sum += term;
    }
    return sum;
}

double Sinc(double x)
{
    // The limit at zero, where the quotient below would be 0 / 0.
    if (x == 0.0)
        return 1.0;
    return std::sin(M_PI * x) / (M_PI * x);
}

// The filter's coefficient pointer refers to the vector beside it. Moving a Table keeps it valid,
// since the vector's buffer moves along, but a copy's filter would still point into the original's
// buffer.
struct Table
{
    ResampleFilter filter;
    std::vector<int16_t> coefficients;
};

// A lowpass at cutoff (cycles per source frame) windowed over width source
// frames, each phase's row summing to exactly 1. A cutoff of one half puts
// the sinc's zeros on the source frames, so the first phase passes the data
// through unchanged.
Table Build(double cutoff, double width, uint32_t phaseBits, uint64_t maxStep)
{
    // An even count that covers the window, padded to the multiple of 8 the vector loops need. A
    // width of 19.03 gives half widths of 10, so 20 taps, padded to 24; the taps outside the
    // window get zeros.
    const uint32_t taps = (static_cast<uint32_t>(std::ceil(width / 2.0)) * 2 + 7) / 8 * 8;
    const uint32_t phases = 1u << phaseBits;
    Table t;
    t.coefficients.resize(static_cast<size_t>(taps) * phases);
    const double i0Beta = BesselI0(kBeta);
    // Of 16 taps, 7 precede the frame at or before the position and 8 follow it. The window still
    // fits for any fraction, as the position moves towards the later side.
    const uint32_t before = taps / 2 - 1;
    std::vector<double> values(taps);
    for (uint32_t p = 0; p < phases; ++p)
    {
        const double fraction = static_cast<double>(p) / phases;
        double sum = 0.0;
        for (uint32_t j = 0; j < taps; ++j)
        {
            // Distance in source frames from the output position to tap j. With 16 taps and a
            // fraction of 0.25, tap 7 is at -0.25 and tap 8 at 0.75.
            const double at = static_cast<double>(j) - before - fraction;
            const double x = at / (width / 2.0);
            double value = 0.0;
            // Outside the window the square root would take a negative number, so those taps stay
            // 0. In phase 0 of the cutoff 0.5 table the other taps are set to exactly 0, because
            // sin of a multiple of pi is not quite 0 in floating point.
            if (std::fabs(x) < 1.0 && !(cutoff == 0.5 && p == 0 && at != 0.0))
                value = 2.0 * cutoff * Sinc(2.0 * cutoff * at) * BesselI0(kBeta * std::sqrt(1.0 - x * x)) / i0Beta;
            values[j] = value;
            sum += value;
        }
        int16_t* row = t.coefficients.data() + static_cast<size_t>(p) * taps;
        int total = 0;
        uint32_t biggest = 0;
        for (uint32_t j = 0; j < taps; ++j)
        {
            row[j] = static_cast<int16_t>(std::lrint(values[j] / sum * kOne));
            total += row[j];
            if (std::abs(row[j]) > std::abs(row[biggest]))
                biggest = j;
        }
        // Rounding can leave the row a few units off kOne, which would make the level differ
        // between phases. The largest coefficient absorbs the difference, where it matters least:
        // a total of 16381 adds 3 to it.
        row[biggest] = static_cast<int16_t>(row[biggest] + kOne - total);
    }
    t.filter = ResampleFilter{t.coefficients.data(), taps, before, 32 - phaseBits, phases - 1, maxStep};
    return t;
}

const std::vector<Table>& Tables()
{
    // Built once, on the first call, which therefore costs far more than later ones. The vector
    // never changes afterwards, so pointers to its filters stay valid for the life of the program.
    static const std::vector<Table> tables = [] {
        std::vector<Table> built;
        built.reserve(1 + kFastFilters);
        built.push_back(Build(0.5, kTaps, kPhaseBits, uint64_t(1) << 32));
        for (int k = 1; k <= kFastFilters; ++k)
        {
            const double ratio = std::pow(2.0, k / 4.0);
            // The last table takes every larger step, so no step is left without a filter.
            const uint64_t maxStep =
                k == kFastFilters ? UINT64_MAX : static_cast<uint64_t>(ratio * 4294967296.0);
            // Fewer phases serve as well when the passband is narrower.
            const uint32_t bits = kPhaseBits - static_cast<uint32_t>((k + 3) / 4);
            // The cutoff lies half a transition band below the stop edge, about 0.42 cycles per
            // output frame; dividing by the ratio turns that into cycles per source frame. The
            // width grows by the same ratio, from 16 to about 76 source frames at the last table,
            // and the phases fall from 256 to 64.
            built.push_back(Build((kStopEdge - kTransition / 2.0) / ratio, kTaps * ratio, bits, maxStep));
        }
        return built;
    }();
    return tables;
}

// Half a phase, added to a position once so that the shifts afterwards pick the nearest phase
// instead of the one below. With 512 phases the shift is 23 and this is 1 << 22.
inline uint64_t Rounding(const ResampleFilter& f)
{
    return uint64_t(1) << (f.phaseShift - 1);
}

// Expects a position that already includes Rounding. A fraction within half a phase of 1 has then
// carried into the frame number and wraps to row 0 here, so frame and row must come from the same
// rounded value.
inline const int16_t* Row(const ResampleFilter& f, uint64_t rounded)
{
    return f.coefficients + static_cast<size_t>((rounded >> f.phaseShift) & f.phaseMask) * f.taps;
}

// The sum fits 32 bits as long as the magnitudes in a row add up to less than 65536, four times
// kOne.
inline int32_t DotScalar(const int16_t* c, const int16_t* s, uint32_t taps)
{
    int32_t sum = 0;
    for (uint32_t t = 0; t < taps; ++t)
        sum += c[t] * s[t];
    return sum;
}

// True when each output frame falls exactly on a source frame. The row for that case is a single
// 1, so the callers skip the filter altogether.
inline bool PassesThrough(uint64_t position, uint64_t step)
{
    return step == (uint64_t(1) << 32) && static_cast<uint32_t>(position) == 0;
}

#if defined(__SSE2__)
// Unaligned, since a read can start at any source frame.
inline __m128i Load(const int16_t* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Multiplies eight pairs and adds neighbouring products, which leaves four 32-bit partial sums.
inline __m128i Madd(const int16_t* c, const int16_t* s)
{
    return _mm_madd_epi16(Load(c), Load(s));
}

// Four dot products over the taps at once, so that none waits on another's
// sums.
inline __m128 Dot4(const int16_t* const c[4], const int16_t* const s[4], uint32_t taps)
{
    __m128i a = Madd(c[0], s[0]);
    __m128i b = Madd(c[1], s[1]);
    __m128i d = Madd(c[2], s[2]);
    __m128i e = Madd(c[3], s[3]);
    for (uint32_t t = 8; t < taps; t += 8)
    {
        a = _mm_add_epi32(a, Madd(c[0] + t, s[0] + t));
        b = _mm_add_epi32(b, Madd(c[1] + t, s[1] + t));
        d = _mm_add_epi32(d, Madd(c[2] + t, s[2] + t));
        e = _mm_add_epi32(e, Madd(c[3] + t, s[3] + t));
    }
    // Transposes while adding: ab holds a0+a2, b0+b2, a1+a3, b1+b3 and de the same for the other
    // two. Joining their low and high halves gives the four totals in the order a, b, d, e.
    const __m128i ab = _mm_add_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
    const __m128i de = _mm_add_epi32(_mm_unpacklo_epi32(d, e), _mm_unpackhi_epi32(d, e));
    return _mm_cvtepi32_ps(_mm_add_epi32(_mm_unpacklo_epi64(ab, de), _mm_unpackhi_epi64(ab, de)));
}

#if KILN_RESAMPLE_AVX2
KILN_AVX2 inline __m256i Madd16(const int16_t* c, const int16_t* s)
{
    return _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c)),
                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
}

// Adds the upper four lanes to the lower four.
KILN_AVX2 inline __m128i Fold(__m256i v)
{
    return _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

// Sixteen taps a step and the last eight apart: the four sums.
KILN_AVX2 inline __m128i Sums4Avx2(__m256i a, __m256i b, __m256i d, __m256i e, __m128i tail)
{
    // The horizontal adds work within each 128-bit half, so h holds a, b, d, e partial sums twice
    // over, once per half, and Fold joins them.
    const __m256i h = _mm256_hadd_epi32(_mm256_hadd_epi32(a, b), _mm256_hadd_epi32(d, e));
    return _mm_add_epi32(Fold(h), tail);
}

// The dot products over the eight taps from t on, reduced to one total per lane in the order
// Sums4Avx2 uses.
KILN_AVX2 inline __m128i Tail4(const int16_t* const c[4], const int16_t* const s[4], uint32_t t)
{
    __m128i v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = Madd(c[k] + t, s[k] + t);
    const __m128i ab = _mm_add_epi32(_mm_unpacklo_epi32(v[0], v[1]), _mm_unpackhi_epi32(v[0], v[1]));
    const __m128i cd = _mm_add_epi32(_mm_unpacklo_epi32(v[2], v[3]), _mm_unpackhi_epi32(v[2], v[3]));
    return _mm_add_epi32(_mm_unpacklo_epi64(ab, cd), _mm_unpackhi_epi64(ab, cd));
}

KILN_AVX2 inline __m128 Dot4Avx2(const int16_t* const c[4], const int16_t* const s[4], uint32_t taps)
{
    // Reads 16 taps before any test, so a filter needs at least that many; Build gives 16 or more
    // for the widths in Tables.
    __m256i a = Madd16(c[0], s[0]), b = Madd16(c[1], s[1]), d = Madd16(c[2], s[2]), e = Madd16(c[3], s[3]);
    uint32_t t = 16;
    for (; t + 16 <= taps; t += 16)
    {
        a = _mm256_add_epi32(a, Madd16(c[0] + t, s[0] + t));
        b = _mm256_add_epi32(b, Madd16(c[1] + t, s[1] + t));
        d = _mm256_add_epi32(d, Madd16(c[2] + t, s[2] + t));
        e = _mm256_add_epi32(e, Madd16(c[3] + t, s[3] + t));
    }
    // Taps are a multiple of 8, so either nothing or exactly eight are left: 24 taps leave eight,
    // 80 leave none.
    const __m128i tail = t < taps ? Tail4(c, s, t) : _mm_setzero_si128();
    return _mm_cvtepi32_ps(Sums4Avx2(a, b, d, e, tail));
}
#endif

// The dot product is a template argument and not a run-time pointer, so that the compiler can
// inline it into the block loops.
typedef __m128 (*DotFunction)(const int16_t* const*, const int16_t* const*, uint32_t);

// Four output frames at a time; returns the frames done. Inlined into each
// kernel, so that its dot products are too.
template <DotFunction Dot>
__attribute__((always_inline)) inline uint32_t MonoBlocks(const ResampleFilter& f, const int16_t* start,
                                                          uint64_t* position, uint64_t step, __m128 gains,
                                                          float* mix, uint32_t frames)
{
    uint32_t i = 0;
    for (; i + 4 <= frames; i += 4)
    {
        const int16_t* c[4];
        const int16_t* at[4];
        // Each of the four frames has its own row and source start. The position is advanced
        // through the pointer, so the caller's scalar loop continues where the blocks stop.
        for (int k = 0; k < 4; ++k, *position += step)
        {
            c[k] = Row(f, *position);
            at[k] = start + (*position >> 32);
        }
        const __m128 o = Dot(c, at, f.taps);
        float* m = mix + 2 * i;
        // Doubles each output for the two channels: o0 o0 o1 o1 here and o2 o2 o3 o3 below,
        // against gains laid out left, right, left, right.
        _mm_storeu_ps(m, _mm_add_ps(_mm_loadu_ps(m), _mm_mul_ps(_mm_unpacklo_ps(o, o), gains)));
        _mm_storeu_ps(m + 4, _mm_add_ps(_mm_loadu_ps(m + 4), _mm_mul_ps(_mm_unpackhi_ps(o, o), gains)));
    }
    return i;
}

// Two output frames of both channels at a time; returns the frames done.
template <DotFunction Dot>
__attribute__((always_inline)) inline uint32_t StereoBlocks(const ResampleFilter& f, const int16_t* startLeft,
                                                            const int16_t* startRight, uint64_t* position,
                                                            uint64_t step, __m128 gains, float* mix, uint32_t frames)
{
    uint32_t i = 0;
    for (; i + 2 <= frames; i += 2)
    {
        const int16_t* c0 = Row(f, *position);
        const size_t at0 = *position >> 32;
        *position += step;
        const int16_t* c1 = Row(f, *position);
        const size_t at1 = *position >> 32;
        *position += step;
        // Both channels of a frame share a row. This order makes the dot products come out as
        // left, right, left, right, already interleaved like the mix.
        const int16_t* const c[4] = {c0, c0, c1, c1};
        const int16_t* const at[4] = {startLeft + at0, startRight + at0, startLeft + at1, startRight + at1};
        float* m = mix + 2 * i;
        _mm_storeu_ps(m, _mm_add_ps(_mm_loadu_ps(m), _mm_mul_ps(Dot(c, at, f.taps), gains)));
    }
    return i;
}

uint32_t MonoSse2(const ResampleFilter& f, const int16_t* start, uint64_t* position, uint64_t step, __m128 gains,
                  float* mix, uint32_t frames)
{
    return MonoBlocks<Dot4>(f, start, position, step, gains, mix, frames);
}

uint32_t StereoSse2(const ResampleFilter& f, const int16_t* startLeft, const int16_t* startRight,
                    uint64_t* position, uint64_t step, __m128 gains, float* mix, uint32_t frames)
{
    return StereoBlocks<Dot4>(f, startLeft, startRight, position, step, gains, mix, frames);
}

#if KILN_RESAMPLE_AVX2
KILN_AVX2 uint32_t MonoAvx2(const ResampleFilter& f, const int16_t* start, uint64_t* position, uint64_t step,
                            __m128 gains, float* mix, uint32_t frames)
{
    return MonoBlocks<Dot4Avx2>(f, start, position, step, gains, mix, frames);
}

KILN_AVX2 uint32_t StereoAvx2(const ResampleFilter& f, const int16_t* startLeft, const int16_t* startRight,
                              uint64_t* position, uint64_t step, __m128 gains, float* mix, uint32_t frames)
{
    return StereoBlocks<Dot4Avx2>(f, startLeft, startRight, position, step, gains, mix, frames);
}
#endif

// A pair of kernels for one instruction set. Both add to the mix, advance the position and return
// the frames done, which may be fewer than asked.
struct Kernels
{
    decltype(&MonoSse2) mono;
    decltype(&StereoSse2) stereo;
};

// The widest the processor runs.
const Kernels& Pick()
{
    // The processor is asked once; later calls return the stored choice.
    static const Kernels kernels = [] {
#if KILN_RESAMPLE_AVX2
        if (__builtin_cpu_supports("avx2"))
            return Kernels{MonoAvx2, StereoAvx2};
#endif
        return Kernels{MonoSse2, StereoSse2};
    }();
    return kernels;
}
#endif
} // namespace

// The tables are in rising order of maxStep, so the first that fits has the widest passband
// allowed. A step of 1.5 passes over 1.41 and takes the filter for 1.68.
const ResampleFilter* Resample_FilterFor(uint64_t step)
{
    const std::vector<Table>& tables = Tables();
    for (const Table& t : tables)
        if (step <= t.filter.maxStep)
            return &t.filter;
    return &tables.back().filter;
}

// Frames must be at least 1, as frames - 1 would wrap. Rounding is included because it can push
// the last position into the next frame. From a whole position at step 1 with 16 taps, 4 frames
// reach 3 + 16 - 7 = 12 source frames.
uint32_t Resample_Reach(const ResampleFilter& filter, uint64_t position, uint64_t step, uint32_t frames)
{
    const uint64_t last = static_cast<uint32_t>(position) + uint64_t(frames - 1) * step + Rounding(filter);
    return static_cast<uint32_t>(last >> 32) + filter.taps - filter.before;
}

void Resample_Split16(const uint8_t* frames, uint32_t count, uint32_t channels, int16_t* left, int16_t* right)
{
    // Mono fills left alone; right is not touched.
    if (channels == 1)
    {
        std::memcpy(left, frames, size_t(count) * 2);
        return;
    }
    uint32_t j = 0;
#if defined(__SSE2__)
    for (; j + 8 <= count; j += 8)
    {
        // Each 32-bit lane holds a frame: left in its low half.
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + 4 * j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + 4 * j + 16));
        // The shifts sign-extend each half to 32 bits, so the values are in range and the
        // saturating pack leaves them unchanged.
        const __m128i l = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16),
                                          _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
        const __m128i r = _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(left + j), l);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(right + j), r);
    }
#endif
    for (; j < count; ++j)
    {
        std::memcpy(left + j, frames + 4 * j, 2);
        std::memcpy(right + j, frames + 4 * j + 2, 2);
    }
}

// Adds one source channel to both sides of the mix. Source must have f.before readable frames
// ahead of the position's frame unless the position passes straight through.
void Resample_Mono(const ResampleFilter& f, const int16_t* source, uint64_t position, uint64_t step,
                   float gainLeft, float gainRight, float* mix, uint32_t frames)
{
    if (PassesThrough(position, step))
    {
        const int16_t* s = source + (position >> 32);
        for (uint32_t i = 0; i < frames; ++i)
        {
            mix[2 * i] += s[i] * gainLeft;
            mix[2 * i + 1] += s[i] * gainRight;
        }
        return;
    }
    // Must follow the pass-through test, which needs the exact fraction. From here on, frame and
    // row are both taken from the rounded position.
    position += Rounding(f);
    const int16_t* start = source - f.before;
    gainLeft *= kUnit;
    gainRight *= kUnit;
    uint32_t i = 0;
#if defined(__SSE2__)
    // Returns a multiple of 4 and moves position along, so the loop below has at most 3 frames
    // left.
    i = Pick().mono(f, start, &position, step, _mm_setr_ps(gainLeft, gainRight, gainLeft, gainRight), mix, frames);
#endif
    for (; i < frames; ++i)
    {
        const float v = static_cast<float>(DotScalar(Row(f, position), start + (position >> 32), f.taps));
        mix[2 * i] += v * gainLeft;
        mix[2 * i + 1] += v * gainRight;
        position += step;
    }
}

// Like Resample_Mono, with a channel for each side. One position drives both, so left and right
// must be aligned to the same frame.
void Resample_Stereo(const ResampleFilter& f, const int16_t* left, const int16_t* right, uint64_t position,
                     uint64_t step, float gainLeft, float gainRight, float* mix, uint32_t frames)
{
    if (PassesThrough(position, step))
    {
        const int16_t* l = left + (position >> 32);
        const int16_t* r = right + (position >> 32);
        for (uint32_t i = 0; i < frames; ++i)
        {
            mix[2 * i] += l[i] * gainLeft;
            mix[2 * i + 1] += r[i] * gainRight;
        }
        return;
    }
    position += Rounding(f);
    const int16_t* startLeft = left - f.before;
    const int16_t* startRight = right - f.before;
    gainLeft *= kUnit;
    gainRight *= kUnit;
    uint32_t i = 0;
#if defined(__SSE2__)
    // Works in pairs of frames, so at most one is left for the loop below.
    i = Pick().stereo(f, startLeft, startRight, &position, step,
                      _mm_setr_ps(gainLeft, gainRight, gainLeft, gainRight), mix, frames);
#endif
    for (; i < frames; ++i)
    {
        const int16_t* c = Row(f, position);
        mix[2 * i] += static_cast<float>(DotScalar(c, startLeft + (position >> 32), f.taps)) * gainLeft;
        mix[2 * i + 1] += static_cast<float>(DotScalar(c, startRight + (position >> 32), f.taps)) * gainRight;
        position += step;
    }
}

// The mix is in 16-bit sample units, not -1 to 1: 40000.0 becomes 32767.
void Resample_Output(const float* mix, int16_t* out, uint32_t samples)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    // Rounds to nearest as lrint does; the pack saturates.
    const __m128 low = _mm_set1_ps(-32768.0f), high = _mm_set1_ps(32767.0f);
    for (; i + 8 <= samples; i += 8)
    {
        // The clamp has to come before the conversion: a float too large for 32 bits converts to
        // the most negative integer, which would turn a loud peak into -32768.
        const __m128i a = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(mix + i), low), high));
        const __m128i b = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(mix + i + 4), low), high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a, b));
    }
#endif
    for (; i < samples; ++i)
        out[i] = static_cast<int16_t>(std::lrint(std::clamp(mix[i], -32768.0f, 32767.0f)));
}
