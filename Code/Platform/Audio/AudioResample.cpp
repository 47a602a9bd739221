#include "Platform/Audio/AudioResample.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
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
constexpr float kUnit = 1.0f / kOne;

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
    if (x == 0.0)
        return 1.0;
    return std::sin(M_PI * x) / (M_PI * x);
}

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
    const uint32_t taps = (static_cast<uint32_t>(std::ceil(width / 2.0)) * 2 + 7) / 8 * 8;
    const uint32_t phases = 1u << phaseBits;
    Table t;
    t.coefficients.resize(static_cast<size_t>(taps) * phases);
    const double i0Beta = BesselI0(kBeta);
    const uint32_t before = taps / 2 - 1;
    assert(before < kResampleHistory && taps - before <= 2 * kResampleHistory); // the mixer's staging holds them
    std::vector<double> values(taps);
    for (uint32_t p = 0; p < phases; ++p)
    {
        const double fraction = static_cast<double>(p) / phases;
        double sum = 0.0;
        for (uint32_t j = 0; j < taps; ++j)
        {
            const double at = static_cast<double>(j) - before - fraction;
            const double x = at / (width / 2.0);
            double value = 0.0;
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
        row[biggest] = static_cast<int16_t>(row[biggest] + kOne - total);
    }
    t.filter = ResampleFilter{t.coefficients.data(), taps, before, 32 - phaseBits, phases - 1, maxStep};
    return t;
}

const std::vector<Table>& Tables()
{
    static const std::vector<Table> tables = [] {
        std::vector<Table> built;
        built.reserve(1 + kFastFilters);
        built.push_back(Build(0.5, kTaps, kPhaseBits, uint64_t(1) << 32));
        for (int k = 1; k <= kFastFilters; ++k)
        {
            const double ratio = std::pow(2.0, k / 4.0);
            const uint64_t maxStep =
                k == kFastFilters ? UINT64_MAX : static_cast<uint64_t>(ratio * 4294967296.0);
            // Fewer phases serve as well when the passband is narrower.
            const uint32_t bits = kPhaseBits - static_cast<uint32_t>((k + 3) / 4);
            built.push_back(Build((kStopEdge - kTransition / 2.0) / ratio, kTaps * ratio, bits, maxStep));
        }
        return built;
    }();
    return tables;
}

inline uint64_t Rounding(const ResampleFilter& f)
{
    return uint64_t(1) << (f.phaseShift - 1);
}

inline const int16_t* Row(const ResampleFilter& f, uint64_t rounded)
{
    return f.coefficients + static_cast<size_t>((rounded >> f.phaseShift) & f.phaseMask) * f.taps;
}

inline int32_t DotScalar(const int16_t* c, const int16_t* s, uint32_t taps)
{
    int32_t sum = 0;
    for (uint32_t t = 0; t < taps; ++t)
        sum += c[t] * s[t];
    return sum;
}

inline bool PassesThrough(uint64_t position, uint64_t step)
{
    return step == (uint64_t(1) << 32) && static_cast<uint32_t>(position) == 0;
}

#if defined(__SSE2__)
inline __m128i Madd(const int16_t* c, const int16_t* s)
{
    return _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
}

// The four sums of four vectors' lanes, as floats.
inline __m128 Sums(__m128i a, __m128i b, __m128i c, __m128i d)
{
    const __m128i ab = _mm_add_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
    const __m128i cd = _mm_add_epi32(_mm_unpacklo_epi32(c, d), _mm_unpackhi_epi32(c, d));
    return _mm_cvtepi32_ps(_mm_add_epi32(_mm_unpacklo_epi64(ab, cd), _mm_unpackhi_epi64(ab, cd)));
}

// Four dot products over the taps at once, so that none waits on another's
// sums. Taps is the filter's when it is known here (0 when not), so that the
// common filters need no loop.
template <uint32_t Taps>
inline __m128 Dot4(const int16_t* c0, const int16_t* s0, const int16_t* c1, const int16_t* s1, const int16_t* c2,
                   const int16_t* s2, const int16_t* c3, const int16_t* s3, uint32_t taps)
{
    if (Taps != 0)
        taps = Taps;
    __m128i a = Madd(c0, s0), b = Madd(c1, s1), c = Madd(c2, s2), d = Madd(c3, s3);
    for (uint32_t t = 8; t < taps; t += 8)
    {
        a = _mm_add_epi32(a, Madd(c0 + t, s0 + t));
        b = _mm_add_epi32(b, Madd(c1 + t, s1 + t));
        c = _mm_add_epi32(c, Madd(c2 + t, s2 + t));
        d = _mm_add_epi32(d, Madd(c3 + t, s3 + t));
    }
    return Sums(a, b, c, d);
}

// The part of a filter the kernels read, in locals.
struct Rows
{
    const int16_t* coefficients;
    uint32_t taps;
    uint32_t shift;
    uint64_t mask;

    template <uint32_t Taps>
    const int16_t* At(uint64_t rounded) const
    {
        return coefficients + static_cast<size_t>((rounded >> shift) & mask) * (Taps ? Taps : taps);
    }
};

// Four output frames at a time; returns the frames done.
template <uint32_t Taps>
uint32_t MonoBlocks(const Rows& rows, const int16_t* start, uint64_t* position, uint64_t step, __m128 gains,
                    float* mix, uint32_t frames)
{
    uint64_t p = *position;
    uint32_t i = 0;
    for (; i + 4 <= frames; i += 4, p += 4 * step)
    {
        const uint64_t p1 = p + step, p2 = p1 + step, p3 = p2 + step;
        const __m128 o = Dot4<Taps>(rows.At<Taps>(p), start + (p >> 32), rows.At<Taps>(p1), start + (p1 >> 32),
                                    rows.At<Taps>(p2), start + (p2 >> 32), rows.At<Taps>(p3), start + (p3 >> 32),
                                    rows.taps);
        float* m = mix + 2 * i;
        _mm_storeu_ps(m, _mm_add_ps(_mm_loadu_ps(m), _mm_mul_ps(_mm_unpacklo_ps(o, o), gains)));
        _mm_storeu_ps(m + 4, _mm_add_ps(_mm_loadu_ps(m + 4), _mm_mul_ps(_mm_unpackhi_ps(o, o), gains)));
    }
    *position = p;
    return i;
}

// Two output frames of both channels at a time; returns the frames done.
template <uint32_t Taps>
uint32_t StereoBlocks(const Rows& rows, const int16_t* left, const int16_t* right, uint64_t* position,
                      uint64_t step, __m128 gains, float* mix, uint32_t frames)
{
    uint64_t p = *position;
    uint32_t i = 0;
    for (; i + 2 <= frames; i += 2, p += 2 * step)
    {
        const uint64_t p1 = p + step;
        const int16_t* c0 = rows.At<Taps>(p);
        const int16_t* c1 = rows.At<Taps>(p1);
        const size_t at0 = p >> 32, at1 = p1 >> 32;
        const __m128 o =
            Dot4<Taps>(c0, left + at0, c0, right + at0, c1, left + at1, c1, right + at1, rows.taps);
        float* m = mix + 2 * i;
        _mm_storeu_ps(m, _mm_add_ps(_mm_loadu_ps(m), _mm_mul_ps(o, gains)));
    }
    *position = p;
    return i;
}

// Calls kernel with the filter's taps as a constant where the kernels are
// unrolled for them, else with 0.
template <typename Kernel>
uint32_t WithTaps(uint32_t taps, const Kernel& kernel)
{
    switch (taps)
    {
    case 16: return kernel(std::integral_constant<uint32_t, 16>());
    case 24: return kernel(std::integral_constant<uint32_t, 24>());
    case 32: return kernel(std::integral_constant<uint32_t, 32>());
    default: return kernel(std::integral_constant<uint32_t, 0>());
    }
}
#endif
} // namespace

const ResampleFilter* Resample_FilterFor(uint64_t step)
{
    const std::vector<Table>& tables = Tables();
    for (const Table& t : tables)
        if (step <= t.filter.maxStep)
            return &t.filter;
    return &tables.back().filter;
}

uint32_t Resample_Reach(const ResampleFilter& filter, uint64_t position, uint64_t step, uint32_t frames)
{
    const uint64_t last = static_cast<uint32_t>(position) + uint64_t(frames - 1) * step + Rounding(filter);
    return static_cast<uint32_t>(last >> 32) + filter.taps - filter.before;
}

void Resample_Split16(const uint8_t* frames, uint32_t count, uint32_t channels, int16_t* left, int16_t* right)
{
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

void Resample_Add(const ResampleFilter& f, const int16_t* left, const int16_t* right, uint64_t position,
                  uint64_t step, float gainLeft, float gainRight, float* mix, uint32_t frames)
{
    if (PassesThrough(position, step))
    {
        left += position >> 32;
        right += position >> 32;
        for (uint32_t i = 0; i < frames; ++i)
        {
            mix[2 * i] += left[i] * gainLeft;
            mix[2 * i + 1] += right[i] * gainRight;
        }
        return;
    }
    position += Rounding(f);
    left -= f.before;
    right -= f.before;
    gainLeft *= kUnit;
    gainRight *= kUnit;
    uint32_t i = 0;
#if defined(__SSE2__)
    const Rows rows{f.coefficients, f.taps, f.phaseShift, f.phaseMask};
    const __m128 gains = _mm_setr_ps(gainLeft, gainRight, gainLeft, gainRight);
    i = WithTaps(f.taps, [&](auto taps) {
        constexpr uint32_t kKnown = decltype(taps)::value;
        return left == right ? MonoBlocks<kKnown>(rows, left, &position, step, gains, mix, frames)
                             : StereoBlocks<kKnown>(rows, left, right, &position, step, gains, mix, frames);
    });
#endif
    for (; i < frames; ++i, position += step)
    {
        const int16_t* c = Row(f, position);
        mix[2 * i] += static_cast<float>(DotScalar(c, left + (position >> 32), f.taps)) * gainLeft;
        mix[2 * i + 1] += static_cast<float>(DotScalar(c, right + (position >> 32), f.taps)) * gainRight;
    }
}

void Resample_Output(const float* mix, int16_t* out, uint32_t samples)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    // Rounds to nearest as lrint does; the pack saturates.
    const __m128 low = _mm_set1_ps(-32768.0f), high = _mm_set1_ps(32767.0f);
    for (; i + 8 <= samples; i += 8)
    {
        const __m128i a = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(mix + i), low), high));
        const __m128i b = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(mix + i + 4), low), high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a, b));
    }
#endif
    for (; i < samples; ++i)
        out[i] = static_cast<int16_t>(std::lrint(std::clamp(mix[i], -32768.0f, 32767.0f)));
}
