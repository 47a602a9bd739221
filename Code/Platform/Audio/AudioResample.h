// Band-limited resampling for the mixer: windowed-sinc filters in polyphase
// tables, one for playing at or below the output rate and a set whose cutoff
// follows the ratio for playing faster. Samples and coefficients are 16-bit
// integers (coefficients in units of 1/16384), summed in 32 bits. Private to
// the sound output.
#pragma once

#include <cstdint>

// Source frames the mixer keeps from before a voice's play position.
constexpr uint32_t kResampleHistory = 64;

struct ResampleFilter
{
    const int16_t* coefficients; // phases rows of taps
    uint32_t taps;               // a multiple of 8
    uint32_t before;             // taps ahead of the source frame at or before the position
    uint32_t phaseShift;         // a 32.32 position shifted by it gives frame and phase
    uint32_t phaseMask;
    uint64_t maxStep; // the largest step it serves
};

// The filter for a step of source frames per output frame (32.32).
const ResampleFilter* Resample_FilterFor(uint64_t step);

// Source frames the filter reads from the frame of a 32.32 position on, for
// frames of output from there.
uint32_t Resample_Reach(const ResampleFilter& filter, uint64_t position, uint64_t step, uint32_t frames);

// Count frames of 16-bit PCM, one or two channels, split into channels.
void Resample_Split16(const uint8_t* frames, uint32_t count, uint32_t channels, int16_t* left, int16_t* right);

// Adds frames of output into mix (interleaved stereo) from the source
// channels (right the same as left for a mono source) around position (32.32,
// an index into them), moving step a frame, at the gains of the left and right
// channel. The sources must hold the filter's taps around every position: its
// taps start `before` frames ahead of the frame at or before a position.
void Resample_Add(const ResampleFilter& filter, const int16_t* left, const int16_t* right, uint64_t position,
                  uint64_t step, float gainLeft, float gainRight, float* mix, uint32_t frames);

// The mix as 16-bit samples, rounded and clipped.
void Resample_Output(const float* mix, int16_t* out, uint32_t samples);
