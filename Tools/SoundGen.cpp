// kiln-soundgen: synthesises a short sound from a list of tones.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const char* const kUsage =
    "usage: kiln-soundgen SOURCE -o FILE.wav\n"
    "\n"
    "Writes a 16-bit mono PCM wave file from a list of tones, one a line:\n"
    "  rate HZ                      sample rate (22050 unless given; first)\n"
    "  tone HZ SECONDS [LEVEL]      a sine tone, LEVEL 0..1 (0.5 unless given)\n"
    "  rest SECONDS                 silence\n"
    "Each tone rises and falls over 5 ms, so notes join without clicks;\n"
    "'#' starts a comment.\n";

struct Synth
{
    uint32_t rate = 22050;
    std::vector<int16_t> samples;

    void Tone(double hz, double seconds, double level)
    {
        const size_t count = static_cast<size_t>(seconds * rate + 0.5);
        const double ramp = 0.005 * rate;
        for (size_t i = 0; i < count; ++i)
        {
            const double edge = std::min({1.0, (i + 1) / ramp, (count - i) / ramp});
            const double value = level * edge * std::sin(2.0 * M_PI * hz * i / rate);
            samples.push_back(static_cast<int16_t>(std::lround(value * 32767.0)));
        }
    }
    void Rest(double seconds) { samples.resize(samples.size() + static_cast<size_t>(seconds * rate + 0.5), 0); }
};

bool Fail(const std::string& source, int line, const char* what)
{
    std::fprintf(stderr, "kiln-soundgen: %s:%d: %s\n", source.c_str(), line, what);
    return false;
}

bool Read(const std::string& source, Synth* synth)
{
    std::ifstream in(source);
    if (!in)
    {
        std::fprintf(stderr, "kiln-soundgen: cannot read %s\n", source.c_str());
        return false;
    }
    std::string text;
    for (int line = 1; std::getline(in, text); ++line)
    {
        text = text.substr(0, text.find('#'));
        std::istringstream words(text);
        std::string verb;
        if (!(words >> verb))
            continue;
        double a = 0, b = 0, level = 0.5;
        if (verb == "rate")
        {
            if (!(words >> a) || a < 1000 || a > 192000 || !synth->samples.empty())
                return Fail(source, line, "rate takes 1000 to 192000 Hz, before any sound");
            synth->rate = static_cast<uint32_t>(a);
        }
        else if (verb == "tone")
        {
            if (!(words >> a >> b) || a <= 0 || b <= 0 || b > 60)
                return Fail(source, line, "tone takes a frequency and 0 to 60 seconds");
            if (words >> level && (level < 0 || level > 1))
                return Fail(source, line, "a tone's level is 0 to 1");
            synth->Tone(a, b, level);
        }
        else if (verb == "rest")
        {
            if (!(words >> a) || a <= 0 || a > 60)
                return Fail(source, line, "rest takes 0 to 60 seconds");
            synth->Rest(a);
        }
        else
            return Fail(source, line, "expected rate, tone or rest");
    }
    return true;
}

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

bool Write(const std::string& path, const Synth& synth)
{
    const uint32_t dataBytes = static_cast<uint32_t>(synth.samples.size() * 2);
    std::string bytes = "RIFF";
    PutU32(&bytes, 36 + dataBytes);
    bytes += "WAVEfmt ";
    PutU32(&bytes, 16);
    PutU16(&bytes, 1); // PCM
    PutU16(&bytes, 1); // mono
    PutU32(&bytes, synth.rate);
    PutU32(&bytes, synth.rate * 2);
    PutU16(&bytes, 2);
    PutU16(&bytes, 16);
    bytes += "data";
    PutU32(&bytes, dataBytes);
    for (int16_t s : synth.samples)
        PutU16(&bytes, static_cast<uint16_t>(s));
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
    {
        std::fprintf(stderr, "kiln-soundgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    std::string source, output;
    for (int i = 1; i < argc; ++i)
    {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "-o") && i + 1 < argc)
            output = argv[++i];
        else if (source.empty())
            source = argv[i];
        else
        {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (source.empty() || output.empty())
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    Synth synth;
    if (!Read(source, &synth))
        return 1;
    if (synth.samples.empty())
    {
        std::fprintf(stderr, "kiln-soundgen: %s holds no sound\n", source.c_str());
        return 1;
    }
    return Write(output, synth) ? 0 : 1;
}
