// Recorded speech (the speech synthesiser's waves) brought to the game's
// format: mono, silence trimmed from both ends, rumble and DC taken out,
// resampled, a little room when asked, and a steady peak.
#pragma once

#include "Tools/SoundSynth.h"

#include <cstddef>
#include <string>

struct VoiceOptions
{
    uint32_t rate = 0;  // 0 keeps the recording's rate
    double room = 0;    // 0 to 1: how much of a room is added
    double peak = 0.7;
};

// Reads a PCM wave file (8 or 16 bits, mono or stereo) from bytes; false with
// the reason in error for anything else, a file that is cut short or silence.
bool SoundVoice_Condition(const void* bytes, size_t size, const VoiceOptions& options, SoundWave* out,
                          std::string* error);
