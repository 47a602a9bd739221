// kiln-soundgen's readers on random bytes: the first byte picks a list of
// tones, a recipe, a score or a recorded wave, the rest is the source. Small
// recipes and scores are rendered too, so their numbers reach the synthesis.
#include "Tools/SoundRecipe.h"
#include "Tools/SoundScore.h"
#include "Tools/SoundVoice.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Every sample a render gives is a finite number.
void CheckFinite(const SoundWave& wave)
{
    for (double v : wave.samples)
        if (!std::isfinite(v))
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    SoundWave wave;
    switch (data[0] % 4)
    {
    case 0:
        if (SoundTones_Render(text, &wave, &error))
            CheckFinite(wave);
        break;
    case 1:
    {
        double layerSeconds = 0;
        std::vector<SoundWave> waves;
        if (SoundRecipe_Check(text, &layerSeconds, &error) && layerSeconds <= 2 &&
            SoundRecipe_Render(text, &waves, &error))
            for (const SoundWave& w : waves)
                CheckFinite(w);
        break;
    }
    case 2:
    {
        ScoreFacts facts;
        if (SoundScore_Check(text, &facts, &error) && facts.seconds <= 4 && facts.voiceSeconds <= 4 &&
            SoundScore_Render(text, &wave, &error))
            CheckFinite(wave);
        break;
    }
    default:
    {
        VoiceOptions options;
        options.rate = data[0] & 4 ? 24000 : 0;
        options.room = data[0] & 8 ? 0.25 : 0;
        if (SoundVoice_Condition(data + 1, size - 1, options, &wave, &error))
            CheckFinite(wave);
        break;
    }
    }
    return 0;
}
