// kiln-soundgen: the project's sound generator. It synthesises lists of
// tones, recipes and scores, and brings recorded speech to the game's format.
#include "Tools/SoundNotes.h"
#include "Tools/SoundRecipe.h"
#include "Tools/SoundScore.h"
#include "Tools/SoundVoice.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const char* const kUsage =
    "usage: kiln-soundgen SOURCE -o FILE.wav\n"
    "       kiln-soundgen RECIPE.sound -d FOLDER\n"
    "       kiln-soundgen --voice RECORDED.wav [--rate HZ] [--room MIX] -o FILE.wav\n"
    "\n"
    "Writes 16-bit PCM wave files from readable sources, chosen by extension:\n"
    "  X.tones   a list of tones: rate HZ, tone HZ SECONDS [LEVEL], rest SECONDS\n"
    "  X.sound   a recipe of one or more sounds mixed from layers (tone, noise,\n"
    "            ring, engine), loops of whole cycles or one-shot sounds, with\n"
    "            seeded takes; -d writes each as FOLDER/NAME.wav (NAME_1.wav ...\n"
    "            for takes), -o the recipe's only one\n"
    "  X.score   a piece of music: a tempo map, instruments of oscillators,\n"
    "            filters and envelopes, patterns of notes and where they play;\n"
    "            a part it marks with notes FILE INSTRUMENT also gives the\n"
    "            music game's notes file, FILE from the wave's folder\n"
    "--voice conditions recorded speech: mono, silence trimmed, DC removed,\n"
    "resampled to --rate, a little room added by --room (0 to 1) and brought\n"
    "to a steady peak. The same source always gives the same bytes; a\n"
    "malformed one is refused with the line at fault. The source formats are\n"
    "described in Tools/SoundRecipe.h and Tools/SoundScore.h.\n";

// The bytes are read unchanged, because the same text also carries a recorded wave, which --voice
// hands on as raw data.
bool ReadAll(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

// Only the text is lowered, so the ending must be given in lower case: "X.TONES" matches ".tones".
// The length test comes first, as the unsigned subtraction below would wrap for a shorter text.
bool EndsWith(const std::string& text, const char* ending)
{
    const size_t n = std::strlen(ending);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != ending[i])
            return false;
    return true;
}

// "kiln-soundgen: SOURCE:LINE: what", or "SOURCE: what" for the whole file.
int Refuse(const std::string& source, const std::string& error)
{
    // A leading digit marks an error that starts with its line number, so "12: what" joins the
    // source with no space. A message about the whole source must therefore not begin with a
    // digit.
    const bool line = !error.empty() && std::isdigit(static_cast<unsigned char>(error[0]));
    std::fprintf(stderr, "kiln-soundgen: %s:%s%s\n", source.c_str(), line ? "" : " ", error.c_str());
    return 1;
}

int Save(const SoundWave& wave, const std::string& path)
{
    std::string error;
    if (!SoundWave_Save(wave, path, &error))
    {
        std::fprintf(stderr, "kiln-soundgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// The notes of the score's marked part beside its wave, when it marks one.
bool WriteNotes(const std::string& text, const std::string& wave, std::string* error)
{
    std::string file;
    std::vector<ScoreNote> notes;
    if (!SoundScore_Part(text, &file, &notes, error))
        return false;
    // An empty name means that the score marks no part, which is a success with nothing to write.
    if (file.empty())
        return true;
    // For the wave "out/song.wav" and the file "notes/a.txt" this gives "out/notes/a.txt".
    const std::filesystem::path path = std::filesystem::path(wave).parent_path() / file;
    // A folder that cannot be made is not reported here: opening the file then fails, and the
    // write test below gives the reason.
    std::error_code ignored;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary);
    const std::string chart = SoundNotes_Chart(notes);
    if (!(out << chart))
    {
        *error = "cannot write the notes file " + path.string();
        return false;
    }
    return true;
}

struct Options
{
    std::string source, output, folder;
    bool voice = false;
    VoiceOptions voiceOptions;
};

// 0 when the command line reads, else the exit code.
int ParseOptions(int argc, char** argv, Options* o)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        // An option that lacks its value matches none of the option branches and, as it starts
        // with "-", ends at the usage error.
        const bool hasValue = i + 1 < argc;
        double number = 0;
        if (a == "--help" || a == "-h")
        {
            std::fputs(kUsage, stdout);
            // Any code but 0 stops main. The negative one tells help apart from a mistake, and
            // main turns it into exit code 0.
            return -1;
        }
        if (a == "-o" && hasValue)
            o->output = argv[++i];
        else if (a == "-d" && hasValue)
            o->folder = argv[++i];
        else if (a == "--voice" && hasValue)
        {
            o->voice = true;
            o->source = argv[++i];
        }
        else if (a == "--rate" && hasValue && std::sscanf(argv[i + 1], "%lf", &number) == 1 && number >= 8000 &&
                 number <= 96000)
        {
            // The fraction is dropped, so 22050.5 becomes 22050. A value out of range does not
            // reach this line and ends as a usage error.
            o->voiceOptions.rate = uint32_t(number);
            ++i;
        }
        else if (a == "--room" && hasValue && std::sscanf(argv[i + 1], "%lf", &number) == 1 && number >= 0 &&
                 number <= 1)
        {
            o->voiceOptions.room = number;
            ++i;
        }
        else if (o->source.empty() && a[0] != '-')
            o->source = a;
        else
            return 2;
    }
    const bool one = !o->output.empty(), many = !o->folder.empty();
    // The two flags are equal when neither or both of -o and -d were given, and exactly one is
    // needed. Recorded speech gives a single wave, so it takes only -o.
    if (o->source.empty() || one == many || (o->voice && many))
        return 2;
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (const int code = ParseOptions(argc, argv, &o))
    {
        if (code > 0)
            std::fputs(kUsage, stderr);
        return code > 0 ? code : 0;
    }
    std::string text, error;
    if (!ReadAll(o.source, &text))
    {
        std::fprintf(stderr, "kiln-soundgen: cannot read %s\n", o.source.c_str());
        return 1;
    }

    // The renderers of a single sound fill this one slot, while the recipe renderer clears the
    // list and adds a wave for each take.
    std::vector<SoundWave> waves(1);
    bool ok = false;
    // A score's notes are written only once its wave has rendered, and before that wave is saved.
    // With -d there is no output path to place them beside, so they are left out.
    if (o.voice)
        ok = SoundVoice_Condition(text.data(), text.size(), o.voiceOptions, &waves[0], &error);
    else if (EndsWith(o.source, ".tones"))
        ok = SoundTones_Render(text, &waves[0], &error);
    else if (EndsWith(o.source, ".score"))
        ok = SoundScore_Render(text, &waves[0], &error) && (o.output.empty() || WriteNotes(text, o.output, &error));
    else if (EndsWith(o.source, ".sound"))
        ok = SoundRecipe_Render(text, &waves, &error);
    else
        error = "not a .tones, .sound or .score source";
    if (!ok)
        return Refuse(o.source, error);

    if (!o.folder.empty())
    {
        // The first wave that cannot be saved ends the run, and those saved before it stay on
        // disk.
        for (const SoundWave& wave : waves)
            if (const int code = Save(wave, o.folder + "/" + wave.name + ".wav"))
                return code;
        return 0;
    }
    // Takes count as waves here, so one sound with two seeds also needs -d.
    if (waves.size() != 1)
        return Refuse(o.source, "holds several sounds: write them with -d FOLDER");
    return Save(waves[0], o.output);
}
