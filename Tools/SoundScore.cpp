/*
 * Turns the text of a score into finished audio, or into facts about it without rendering. Lines
 * are read into instruments, patterns and plays; then every play is unrolled into events, single
 * pitches with their start and length in seconds. All three public functions go through Prepare,
 * so they agree on which scores are valid and how long a piece lasts. Rendering sums one
 * instrument at a time into a shared bus, applies its echo, mixes it into the output and into a
 * send for the room, and masters the whole at the end. Parsing depends on order: a context in
 * Score says whether a line belongs to the open instrument or pattern, and tempo and patterns must
 * stand before the plays that use them.
 */
#include "Tools/SoundScore.h"

#include "Tools/SoundText.h"

#include <algorithm>
#include <map>

namespace
{
constexpr double kMaxPieceSeconds = 300;
// Above 48000 Hz this is the tighter limit: at 96000 Hz it allows 150 seconds, while at 44100 Hz
// kMaxPieceSeconds is reached first.
constexpr double kMaxFrames = 300.0 * 48000; // what a render may hold
constexpr size_t kMaxInstruments = 64;
constexpr size_t kMaxOscillators = 8;
constexpr size_t kMaxPatterns = 256;
constexpr size_t kMaxPatternNotes = 4096;
constexpr size_t kMaxPlays = 4096;
// Counts pitches rather than notes: a chord of three played ten times takes 30 of these.
constexpr size_t kMaxEvents = 200000;
constexpr uint32_t kMaxBar = 9999;
constexpr double kCeiling = 0.891; // -1 dB
// The filter's cutoff follows the envelope in steps of this many samples, about 0.36 ms at 44100
// Hz, which spares a tangent for every sample.
constexpr size_t kFilterBlock = 16;

enum class Wave
{
    Sine,
    Triangle,
    Saw,
    Square,
    Pulse,
    Noise
};

// detune is in cents and octave in whole octaves; they add up. width is the part of the period a
// pulse stays high and matters to Wave::Pulse alone, since a square is fixed at 0.5.
struct Oscillator
{
    Wave wave = Wave::Sine;
    double level = 1, detune = 0, octave = 0, width = 0.5;
};

enum class FilterKind
{
    None,
    Lowpass,
    Highpass,
    Bandpass
};

struct Instrument
{
    std::string name;
    std::vector<Oscillator> oscillators;
    // Seconds, except sustain, which is a level from 0 to 1.
    double attack = 0.005, decay = 0.1, sustain = 0.8, release = 0.1;
    FilterKind filter = FilterKind::None;
    // cutoff is in Hz at middle C. filterEnv is the Hz added when the envelope stands at 1, and
    // may be negative. track says how far the cutoff follows the note: 0 not at all, 1 in full
    // proportion.
    double cutoff = 1000, q = 0.7071, filterEnv = 0, track = 0;
    // drop is the number of semitones the note starts away from its pitch, and dropTime the time
    // constant in seconds with which that distance dies away.
    double drop = 0, dropTime = 0.05;
    double vibratoHz = 0, vibratoDepth = 0, vibratoDelay = 0;
    // gate is the part of its written length a note is held before its release begins; the rest of
    // the pattern's timing does not depend on it.
    double level = 0.5, pan = 0, send = 0.2, gate = 0.9;
    double echoTime = 0, echoFeedback = 0, echoMix = 0;
    // The MIDI note that a "steps" line plays; notes written by name ignore it.
    int pitch = 60;
};

struct Note
{
    // beat counts from the start of the pattern and is filled in by AddNote, so callers may leave
    // it 0.
    double beat, beats;
    std::vector<int> pitches; // none for a rest
    double velocity;
};

struct Pattern
{
    std::string name;
    // An index into Score::instruments, not a pointer, so it stays good when that vector grows.
    size_t instrument;
    std::vector<Note> notes;
    // The whole length, rests included. ParsePlay advances by it from one repetition to the next,
    // so it must be above 0 before the pattern is played.
    double beats = 0;
    // The length in beats taken by the next note that gives none.
    double lastLength = 1;
};

// One repetition of a pattern; "play" over a range of bars makes several. line is kept so that an
// error found later, while the notes are unrolled, can still name its source.
struct Play
{
    int line;
    size_t pattern;
    double beat; // from the start of bar 1
    int transpose;
    double velocity;
};

struct Score
{
    uint32_t rate = 44100;
    uint16_t channels = 2;
    double loudness = -16;
    int lengthLine = 0;
    double minSeconds = 0, maxSeconds = 0;
    uint32_t beatsPerBar = 4;
    // Starts at bar 1 and rises strictly; ParseTop enforces both. BeatSecondsAt reads the front
    // entry without a test, so the map must not be empty by then, which holds because "play" is
    // refused without a tempo.
    std::vector<std::pair<uint32_t, double>> tempo; // bar, beats a minute
    double roomMix = 0.15, roomSize = 0.5;
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns;
    std::vector<Play> plays;
    std::string notesFile; // the "notes" line: where the marked part's notes go
    std::string notesPart; // and the instrument whose part it is
    int notesLine = 0;
    size_t notesInstrument = 0;
    // The block that lines without a top-level verb belong to. Only instrument, pattern, play and
    // notes change it; a "tempo" or "room" line in the middle leaves the open block open.
    enum
    {
        kTop,
        kInstrument,
        kPattern
    } context = kTop;
};

// One sounding note, in seconds.
struct Event
{
    size_t instrument;
    double start, held;
    int pitch;
    double velocity;
    double beatSeconds; // a beat's length where the note starts
};

// Accepts a letter, an optional # or b, and one octave digit. C4 gives 12 * (4 + 1) + 0 = 60 and
// Bb5 gives 12 * 6 + 11 - 1 = 82. G9 is 127, the highest allowed, so G#9 is refused. midi may have
// been written even when the result is false.
bool ParseNoteName(const std::string& text, int* midi)
{
    static const int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7}; // A to G
    if (text.size() < 2 || text.size() > 3)
        return false;
    const char letter = char(std::toupper(static_cast<unsigned char>(text[0])));
    if (letter < 'A' || letter > 'G')
        return false;
    int semitone = kSemitones[letter - 'A'];
    size_t at = 1;
    // The first character has already been taken as the letter, so "bb4" reads as B flat and "b4"
    // as plain B.
    if (text[at] == '#' || text[at] == 'b')
        semitone += text[at++] == '#' ? 1 : -1;
    // Exactly one character must be left. The length test comes first, so "C#" fails here without
    // reading beyond its end.
    if (at + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[at])))
        return false;
    *midi = 12 * (text[at] - '0' + 1) + semitone;
    return *midi >= 0 && *midi <= 127;
}

// Bars count from 1; tempo lines must rise.
double BarBeat(const Score& s, uint32_t bar)
{
    // Bar 3 at four beats to the bar starts at beat 8. The subtraction is unsigned, so bar must be
    // at least 1, as the parsers' ranges ensure.
    return double(bar - 1) * s.beatsPerBar;
}

// The tempo map's beat length at a beat.
double BeatSecondsAt(const Score& s, double beat)
{
    // The bars rise, so the last entry at or before the beat wins. A change applies from the first
    // beat of its bar.
    double bpm = s.tempo.front().second;
    for (const auto& [bar, tempo] : s.tempo)
        if (BarBeat(s, bar) <= beat)
            bpm = tempo;
    return 60.0 / bpm;
}

// Adds up the stretch of time spent in each tempo. With four beats to the bar, 120 from bar 1 and
// 60 from bar 3, beat 10 falls at 8 * 0.5 + 2 * 1 = 6 seconds.
double SecondsAt(const Score& s, double beat)
{
    double seconds = 0;
    for (size_t i = 0; i < s.tempo.size(); ++i)
    {
        const double from = BarBeat(s, s.tempo[i].first);
        // The last tempo has no end, so a huge beat stands in for it and the minimum below picks
        // the wanted beat.
        const double to = i + 1 < s.tempo.size() ? BarBeat(s, s.tempo[i + 1].first) : 1e300;
        if (beat <= from)
            break;
        seconds += (std::min(beat, to) - from) * 60.0 / s.tempo[i].second;
    }
    return seconds;
}

// Reads the rest of the line as KEY=VALUE words, with ranges giving both the keys allowed and
// their limits. Absent keys are left out of the map for KeyOr to fill; a key given twice keeps its
// last value.
bool ParseKeyed(SoundLine& line, const std::map<std::string, std::pair<double, double>>& ranges,
                std::map<std::string, double>* out)
{
    while (line.More())
    {
        std::string w;
        line.Word(&w);
        const size_t equals = w.find('=');
        const std::string key = w.substr(0, equals);
        const auto range = ranges.find(key);
        // Without "=" the key is the whole word, so a bare "level" would be found in ranges; the
        // first test refuses it.
        if (equals == std::string::npos || range == ranges.end())
            return line.Fail("unexpected \"" + w + "\"");
        double v = 0;
        if (!SoundText_Number(w.substr(equals + 1), range->second.first, range->second.second, &v))
            return line.Fail(key + " is a number from " + SoundText_Format(range->second.first) + " to " +
                             SoundText_Format(range->second.second));
        (*out)[key] = v;
    }
    return true;
}

double KeyOr(const std::map<std::string, double>& keys, const char* key, double fallback)
{
    const auto found = keys.find(key);
    return found == keys.end() ? fallback : found->second;
}

bool ParseOscillator(SoundLine& line, Instrument* instrument)
{
    static const std::map<std::string, Wave> kWaves = {{"sine", Wave::Sine},   {"triangle", Wave::Triangle},
                                                       {"saw", Wave::Saw},     {"square", Wave::Square},
                                                       {"pulse", Wave::Pulse}, {"noise", Wave::Noise}};
    std::string name;
    if (!line.Word(&name))
        return false;
    const auto wave = kWaves.find(name);
    if (wave == kWaves.end())
        return line.Fail("an oscillator is sine, triangle, saw, square, pulse or noise, not \"" + name + "\"");
    std::map<std::string, double> keys;
    if (!ParseKeyed(line, {{"level", {0, 4}}, {"detune", {-1200, 1200}}, {"octave", {-4, 4}}, {"width", {0.05, 0.95}}},
                    &keys))
        return false;
    if (instrument->oscillators.size() >= kMaxOscillators)
        return line.Fail("an instrument has at most 8 oscillators");
    Oscillator o;
    o.wave = wave->second;
    o.level = KeyOr(keys, "level", 1.0);
    o.detune = KeyOr(keys, "detune", 0.0);
    // Only whole octaves are kept: octave=1.4 becomes 1. Finer shifts belong to detune.
    o.octave = std::round(KeyOr(keys, "octave", 0.0));
    o.width = KeyOr(keys, "width", 0.5);
    instrument->oscillators.push_back(o);
    return true;
}

// Each line writes straight into the open instrument. A repeated setting replaces the earlier one,
// while every "osc" line adds another oscillator.
bool ParseInstrumentLine(SoundLine& line, Instrument* i)
{
    const std::string& verb = line.Verb();
    if (verb == "osc")
        return ParseOscillator(line, i);
    if (verb == "envelope")
        return line.Number(&i->attack, 0, 10) && line.Number(&i->decay, 0, 10) && line.Number(&i->sustain, 0, 1) &&
               line.Number(&i->release, 0, 10) && line.End();
    if (verb == "filter")
    {
        static const std::map<std::string, FilterKind> kKinds = {
            {"lowpass", FilterKind::Lowpass}, {"highpass", FilterKind::Highpass}, {"bandpass", FilterKind::Bandpass}};
        std::string kind;
        if (!line.Word(&kind))
            return false;
        const auto found = kKinds.find(kind);
        if (found == kKinds.end())
            return line.Fail("a filter is lowpass, highpass or bandpass, not \"" + kind + "\"");
        i->filter = found->second;
        std::map<std::string, double> keys;
        if (!line.Number(&i->cutoff, 20, 20000) ||
            !ParseKeyed(line, {{"q", {0.3, 30}}, {"env", {-20000, 20000}}, {"track", {0, 1}}}, &keys))
            return false;
        // Keys missing from this line go back to their defaults, even if an earlier filter line
        // had set them.
        i->q = KeyOr(keys, "q", 0.7071);
        i->filterEnv = KeyOr(keys, "env", 0.0);
        i->track = KeyOr(keys, "track", 0.0);
        return true;
    }
    // The lower limit on dropTime matters: RenderEvent divides by it.
    if (verb == "drop")
        return line.Number(&i->drop, -48, 48) && line.Number(&i->dropTime, 0.001, 5) && line.End();
    // The delay is optional; without it the field keeps the value it had, 0 at first.
    if (verb == "vibrato")
        return line.Number(&i->vibratoHz, 0, 20) && line.Number(&i->vibratoDepth, 0, 12) &&
               (!line.More() || line.Number(&i->vibratoDelay, 0, 10)) && line.End();
    // Feedback stops at 0.9 so that the repeats die away and TailSeconds can divide by its
    // logarithm.
    if (verb == "echo")
        return line.Number(&i->echoTime, 0.01, 2) && line.Number(&i->echoFeedback, 0, 0.9) &&
               line.Number(&i->echoMix, 0, 1) && line.End();
    if (verb == "pitch")
    {
        std::string name;
        return line.Word(&name) && (ParseNoteName(name, &i->pitch) || line.Fail("\"" + name + "\" is not a note")) &&
               line.End();
    }
    // Settings that are a single number share one path: the member pointer says where the value
    // goes, the limits what it may be. A new one needs only a row here.
    static const struct
    {
        const char* name;
        double Instrument::*field;
        double min, max;
    } kPlain[] = {{"level", &Instrument::level, 0, 4},
                  {"pan", &Instrument::pan, -1, 1},
                  {"send", &Instrument::send, 0, 1},
                  {"gate", &Instrument::gate, 0.01, 1}};
    for (const auto& p : kPlain)
        if (verb == p.name)
            return line.Number(&(i->*p.field), p.min, p.max) && line.End();
    return line.Fail("unknown instrument setting \"" + verb + "\"");
}

// Places the note at the pattern's current end and moves that end on. A rest moves the end but is
// not stored, which is how it becomes silence.
bool AddNote(SoundLine& line, Pattern* p, Note note)
{
    if (p->notes.size() >= kMaxPatternNotes)
        return line.Fail("a pattern has at most 4096 notes");
    note.beat = p->beats;
    p->beats += note.beats;
    if (!note.pitches.empty())
        p->notes.push_back(note);
    return true;
}

// Every character takes one step. With a step of 0.25, "x..x" puts notes at beats 0 and 0.75 and
// makes the pattern 1 beat longer. lastLength is left alone, so note words that follow are not
// affected.
bool ParseSteps(SoundLine& line, Pattern* p, int pitch)
{
    double step = 0;
    std::string steps;
    if (!line.Number(&step, 0.01, 16) || !line.Word(&steps) || !line.End())
        return false;
    for (char c : steps)
    {
        const double velocity = c == 'X' ? 1.0 : c == 'x' ? 0.8 : c == 'o' ? 0.45 : 0.0;
        if (velocity == 0 && c != '.')
            return line.Fail(std::string("a step is x, X, o or ., not \"") + c + "\"");
        if (!AddNote(line, p, Note{0, step, velocity > 0 ? std::vector<int>{pitch} : std::vector<int>{}, velocity}))
            return false;
    }
    return true;
}

// NOTE[+NOTE...][:BEATS][@VELOCITY], or "-" for a rest.
bool ParseNoteWord(SoundLine& line, const std::string& word, Pattern* p)
{
    std::string pitches = word, beats, velocity;
    const size_t at = pitches.find('@');
    if (at != std::string::npos)
    {
        velocity = pitches.substr(at + 1);
        pitches.resize(at);
    }
    const size_t colon = pitches.find(':');
    if (colon != std::string::npos)
    {
        beats = pitches.substr(colon + 1);
        pitches.resize(colon);
    }
    Note note{0, p->lastLength, {}, 0.8};
    if (!beats.empty() && !SoundText_Number(beats, 0.01, 64, &note.beats))
        return line.Fail("a note lasts 0.01 to 64 beats, not \"" + beats + "\"");
    if (!velocity.empty() && !SoundText_Number(velocity, 0, 1, &note.velocity))
        return line.Fail("a velocity is 0 to 1, not \"" + velocity + "\"");
    // Rests set it too: in "C4:2 E4 -:1 G4" the lengths are 2, 2, 1 and 1. Velocity is not carried
    // over; it returns to 0.8 for each word.
    p->lastLength = note.beats;
    if (pitches != "-")
    {
        size_t from = 0;
        while (true)
        {
            const size_t plus = pitches.find('+', from);
            const std::string name = pitches.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
            int midi = 0;
            // An empty name, as in "C4+", is too short for ParseNoteName and fails here. The size
            // test refuses the ninth pitch of a chord.
            if (!ParseNoteName(name, &midi) || note.pitches.size() >= 8)
                return line.Fail("\"" + name + "\" is not a note (C4, F#3, Bb5, at most eight together)");
            note.pitches.push_back(midi);
            if (plus == std::string::npos)
                break;
            from = plus + 1;
        }
    }
    return AddNote(line, p, note);
}

bool ParsePatternLine(SoundLine& line, Score* s)
{
    Pattern& p = s->patterns.back();
    if (line.Verb() == "steps")
        return ParseSteps(line, &p, s->instruments[p.instrument].pitch);
    // A pattern line has no verb of its own, so what SoundLine calls the verb is already the first
    // note.
    if (!ParseNoteWord(line, line.Verb(), &p))
        return false;
    std::string word;
    while (line.More())
        if (!line.Word(&word) || !ParseNoteWord(line, word, &p))
            return false;
    return true;
}

// Reads all words before making a play, so a transposition or velocity applies to every place on
// the line, wherever it stands. Given twice, the last one counts.
bool ParsePlay(SoundLine& line, Score* s)
{
    std::string name;
    if (!line.Word(&name))
        return false;
    size_t pattern = s->patterns.size();
    for (size_t i = 0; i < s->patterns.size(); ++i)
        if (s->patterns[i].name == name)
            pattern = i;
    if (pattern == s->patterns.size())
        return line.Fail("no pattern \"" + name + "\"");
    std::vector<std::pair<uint32_t, uint32_t>> places;
    int transpose = 0;
    double velocity = 1;
    std::string w;
    while (line.More() && line.Word(&w))
    {
        double v = 0;
        // A lone "-" is not a transposition, so it is left to the branch for places.
        if (w[0] == '+' || (w[0] == '-' && w.size() > 1))
        {
            if (!SoundText_Number(w.substr(1), 0, 48, &v) || v != std::floor(v))
                return line.Fail("a transposition is up to 48 whole semitones, not \"" + w + "\"");
            transpose = int(w[0] == '+' ? v : -v);
        }
        else if (w[0] == '@')
        {
            if (!SoundText_Number(w.substr(1), 0, 2, &velocity))
                return line.Fail("a play's velocity is 0 to 2, not \"" + w + "\"");
        }
        else
        {
            const size_t dash = w.find('-');
            double first = 0, last = 0;
            // A single bar is treated as a range whose end is its start; the comma expression sets
            // last and keeps the condition true.
            const bool ok = dash == std::string::npos
                                ? SoundText_Number(w, 1, kMaxBar, &first) && (last = first, true)
                                : SoundText_Number(w.substr(0, dash), 1, kMaxBar, &first) &&
                                      SoundText_Number(w.substr(dash + 1), 1, kMaxBar, &last);
            if (!ok || first != std::floor(first) || last != std::floor(last) || last < first)
                return line.Fail("a place is a bar or FIRST-LAST, not \"" + w + "\"");
            places.emplace_back(uint32_t(first), uint32_t(last));
        }
    }
    if (places.empty())
        return line.Fail("play needs a bar");
    const Pattern& p = s->patterns[pattern];
    for (const auto& [first, last] : places)
        for (double beat = BarBeat(*s, first); beat <= BarBeat(*s, last); beat += p.beats)
        {
            if (s->plays.size() >= kMaxPlays)
                return line.Fail("a score plays at most 4096 patterns");
            s->plays.push_back(Play{line.Number(), pattern, beat, transpose, velocity});
        }
    return true;
}

bool ParseTop(SoundLine& line, Score* s)
{
    const std::string& verb = line.Verb();
    double b = 0;
    uint32_t n = 0;
    if (verb == "rate")
    {
        if (!line.Count(&n, 8000, 96000) || !line.End())
            return false;
        s->rate = n;
        return true;
    }
    if (verb == "channels")
    {
        if (!line.Count(&n, 1, 2) || !line.End())
            return false;
        s->channels = uint16_t(n);
        return true;
    }
    if (verb == "loudness")
        return line.Number(&s->loudness, -40, -6) && line.End();
    if (verb == "length")
    {
        // Also serves as a flag: Prepare checks the length only when this is not 0.
        s->lengthLine = line.Number();
        // The order of the two reads counts, since the minimum just read is the lower limit for
        // the maximum.
        return line.Number(&s->minSeconds, 0, kMaxPieceSeconds) &&
               line.Number(&s->maxSeconds, s->minSeconds, kMaxPieceSeconds) && line.End();
    }
    if (verb == "beats")
    {
        if (!line.Count(&n, 1, 16) || !line.End())
            return false;
        // Plays hold beats worked out from beatsPerBar, and the tempo map is turned into beats
        // with it on every use. A later change would leave the two disagreeing.
        if (!s->tempo.empty() || !s->plays.empty())
            return line.Fail("beats comes before the tempo map and the plays");
        s->beatsPerBar = n;
        return true;
    }
    if (verb == "tempo")
    {
        if (!line.Count(&n, 1, kMaxBar) || !line.Number(&b, 20, 400) || !line.End())
            return false;
        // Starting at bar 1 gives every beat a tempo, and strictly rising bars keep each stretch
        // in SecondsAt longer than zero.
        if (s->tempo.empty() ? n != 1 : n <= s->tempo.back().first)
            return line.Fail("the tempo map starts at bar 1 and its bars rise");
        if (!s->plays.empty())
            return line.Fail("the tempo map comes before the plays");
        s->tempo.emplace_back(n, b);
        return true;
    }
    if (verb == "room")
        return line.Number(&s->roomMix, 0, 1) && line.Number(&s->roomSize, 0, 1) && line.End();
    if (verb == "instrument")
    {
        std::string name;
        if (!line.Word(&name) || !line.End())
            return false;
        if (!SoundText_IsName(name))
            return line.Fail("an instrument's name is letters, digits and _");
        for (const Instrument& i : s->instruments)
            if (i.name == name)
                return line.Fail("a second instrument called " + name);
        if (s->instruments.size() >= kMaxInstruments)
            return line.Fail("a score has at most 64 instruments");
        s->instruments.push_back(Instrument{});
        s->instruments.back().name = name;
        s->context = Score::kInstrument;
        return true;
    }
    if (verb == "pattern")
    {
        std::string name, instrument;
        if (!line.Word(&name) || !line.Word(&instrument) || !line.End())
            return false;
        if (!SoundText_IsName(name))
            return line.Fail("a pattern's name is letters, digits and _");
        for (const Pattern& p : s->patterns)
            if (p.name == name)
                return line.Fail("a second pattern called " + name);
        size_t which = s->instruments.size();
        for (size_t i = 0; i < s->instruments.size(); ++i)
            if (s->instruments[i].name == instrument)
                which = i;
        if (which == s->instruments.size())
            return line.Fail("no instrument \"" + instrument + "\"");
        // An instrument without oscillators would render silence. Testing here is enough, because
        // its block is closed once a pattern opens and cannot be reopened.
        if (s->instruments[which].oscillators.empty())
            return line.Fail("instrument " + instrument + " has no oscillator");
        if (s->patterns.size() >= kMaxPatterns)
            return line.Fail("a score has at most 256 patterns");
        // The final 1 is lastLength: a first note without a length lasts one beat.
        s->patterns.push_back(Pattern{name, which, {}, 0, 1});
        s->context = Score::kPattern;
        return true;
    }
    if (verb == "notes")
    {
        std::string file, instrument;
        if (!line.Word(&file) || !line.Word(&instrument) || !line.End())
            return false;
        if (!s->notesFile.empty())
            return line.Fail("a score marks one part for its notes");
        if (file[0] == '/' || file[0] == '\\' || file.find(':') != std::string::npos)
            return line.Fail("the notes file is a path from the wave's folder, not \"" + file + "\"");
        s->notesFile = file;
        s->notesPart = instrument;
        // The instrument is looked up only after the whole score is read, so this line may stand
        // before the instrument it names; the line number is kept for that later error.
        s->notesLine = line.Number();
        s->context = Score::kTop;
        return true;
    }
    if (verb == "play")
    {
        if (s->tempo.empty())
            return line.Fail("play comes after the tempo map");
        s->context = Score::kTop;
        return ParsePlay(line, s);
    }
    return line.Fail("unknown statement \"" + verb + "\"");
}

// Must name the same verbs as ParseTop. One missing here would be handed to the open instrument or
// pattern instead, and ParseTop would not see it.
bool IsTopVerb(const std::string& verb)
{
    for (const char* v : {"rate", "channels", "loudness", "length", "beats", "tempo", "room", "instrument",
                          "pattern", "play", "notes"})
        if (verb == v)
            return true;
    return false;
}

// Works in two passes: first the lines fill the score, then the plays are unrolled into events.
// The second pass needs the complete tempo map and finished instruments. events is appended to, so
// it should arrive empty.
bool ParseScore(const std::string& text, Score* s, std::vector<Event>* events, std::string* error)
{
    int lastLine = 0;
    for (SoundLine& line : SoundText_Lines(text))
    {
        lastLine = line.Number();
        bool ok;
        if (IsTopVerb(line.Verb()))
        {
            // A pattern that ends must hold something.
            if (s->context == Score::kPattern && s->patterns.back().beats <= 0)
                ok = line.Fail("pattern " + s->patterns.back().name + " holds no notes");
            else
                ok = ParseTop(line, s);
        }
        else if (s->context == Score::kInstrument)
            ok = ParseInstrumentLine(line, &s->instruments.back());
        else if (s->context == Score::kPattern)
            ok = ParsePatternLine(line, s);
        else
            ok = line.Fail("unknown statement \"" + line.Verb() + "\"");
        if (!ok)
        {
            *error = SoundText_Error(line);
            return false;
        }
    }
    // The same test as in the loop, for a pattern that ends with the text and so has no later line
    // to trigger it.
    if (s->context == Score::kPattern && s->patterns.back().beats <= 0)
    {
        *error = std::to_string(lastLine) + ": pattern " + s->patterns.back().name + " holds no notes";
        return false;
    }
    if (s->plays.empty())
    {
        *error = std::to_string(lastLine) + ": the score plays nothing";
        return false;
    }
    if (!s->notesFile.empty())
    {
        // The size of the list stands for "not found", as no index can equal it.
        s->notesInstrument = s->instruments.size();
        for (size_t i = 0; i < s->instruments.size(); ++i)
            if (s->instruments[i].name == s->notesPart)
                s->notesInstrument = i;
        if (s->notesInstrument == s->instruments.size())
        {
            *error = std::to_string(s->notesLine) + ": no instrument \"" + s->notesPart + "\"";
            return false;
        }
    }
    // Events follow the order of the play lines, not of time. That order also fixes the seed each
    // one gets in SoundScore_Render.
    for (const Play& play : s->plays)
    {
        const Pattern& p = s->patterns[play.pattern];
        const Instrument& instrument = s->instruments[p.instrument];
        for (const Note& note : p.notes)
            for (int pitch : note.pitches)
            {
                if (pitch + play.transpose < 0 || pitch + play.transpose > 127)
                {
                    *error = std::to_string(play.line) + ": a transposed note leaves the range of notes";
                    return false;
                }
                if (events->size() >= kMaxEvents)
                {
                    *error = std::to_string(play.line) + ": a score plays at most 200000 notes";
                    return false;
                }
                const double start = SecondsAt(*s, play.beat + note.beat);
                // Both ends go through the tempo map, so a note held across a tempo change gets
                // its true length. At a steady 120, one beat with gate 0.9 is held 0.45 seconds.
                const double end = SecondsAt(*s, play.beat + note.beat + note.beats * instrument.gate);
                events->push_back(Event{p.instrument, start, end - start, pitch + play.transpose,
                                        note.velocity * play.velocity,
                                        BeatSecondsAt(*s, play.beat + note.beat)});
            }
    }
    return true;
}

// How long the piece rings on after its last note.
double TailSeconds(const Score& s)
{
    // Echoes overlap, so the longest counts and not their sum. The logarithms give the number of
    // repeats until 1% is left: with feedback 0.5 that is about 6.6, so an echo time of 0.3 rings
    // for 2 seconds. Four seconds is the most allowed.
    double echo = 0;
    for (const Instrument& i : s.instruments)
        if (i.echoMix > 0 && i.echoFeedback > 0)
            echo = std::max(echo, std::min(4.0, i.echoTime * std::log(0.01) / std::log(i.echoFeedback)));
    // With the default room this is 0.3 + 0.5 + 1.0 = 1.8 seconds before any echo. The fixed 0.3
    // seconds gives Master's closing fade its place.
    return 0.3 + (s.roomMix > 0 ? 0.5 + 2.0 * s.roomSize : 0.0) + echo;
}

// Looks at where each note's release ends, since the last note to start need not be the last to
// fall silent.
double PieceSeconds(const Score& s, const std::vector<Event>& events)
{
    double end = 0;
    for (const Event& e : events)
        end = std::max(end, e.start + e.held + s.instruments[e.instrument].release);
    return end + TailSeconds(s);
}

// A topology-preserving state-variable filter, steady while its cutoff moves.
struct Svf
{
    // ic1 and ic2 are the filter's memory; the others are coefficients. With a1 to a3 at 0 the
    // filter does not work yet, so Tune must come before the first Run.
    double ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1;
    void Tune(double rate, double hz, double q)
    {
        // The clamp keeps the tangent positive and finite: an envelope can push the cutoff below
        // zero or past half the sample rate. At 44100 Hz the top is 19845 Hz.
        const double g = std::tan(M_PI * std::clamp(hz, 20.0, rate * 0.45) / rate);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    double Run(double v0, FilterKind kind)
    {
        const double v3 = v0 - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        // The three outputs are tied together: low + k * band + high equals the input, which is
        // how the highpass is found. The bandpass is not scaled by k, so at the cutoff its gain is
        // q.
        return kind == FilterKind::Lowpass ? v2 : kind == FilterKind::Bandpass ? v1 : v0 - k * v1 - v2;
    }
};

// The correction that takes the corner off a step at phase t (0..1) for a
// phase step dt: the polynomial band-limited step.
double Blep(double t, double dt)
{
    // Just after the step: the value runs from -1 at the step to 0 one sample later. For a jump
    // from -1 to 1 this puts the sample on the step at 0, halfway.
    if (t < dt)
    {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    // The last sample before the step, rising from 0 to 1 as the step comes near. Elsewhere there
    // is nothing to correct.
    if (t > 1.0 - dt)
    {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// phase must lie in 0..1, and dt is the phase gained per sample. Noise ignores both and draws from
// the note's own generator.
double OscillatorValue(const Oscillator& o, double phase, double dt, SoundRng* noise)
{
    switch (o.wave)
    {
    case Wave::Sine:
        return std::sin(2 * M_PI * phase);
    case Wave::Triangle:
        // Runs from 1 at phase 0 down to -1 at 0.5 and back. It has corners but no jump, so it
        // takes no step correction.
        return 4.0 * std::fabs(phase - 0.5) - 1.0;
    case Wave::Saw:
        // The saw falls by 2 where the phase wraps, the reverse of the step Blep describes, hence
        // the minus.
        return 2.0 * phase - 1.0 - Blep(phase, dt);
    case Wave::Square:
    case Wave::Pulse:
    {
        const double width = o.wave == Wave::Square ? 0.5 : o.width;
        double v = phase < width ? 1.0 : -1.0;
        v += Blep(phase, dt);
        // The phase counted from the falling edge, wrapped into 0..1 so that Blep also sees the
        // edge coming. With width 0.25 and phase 0.1 it is 0.85. The rising edge at phase 0 is
        // added, this one subtracted.
        double shifted = phase - width;
        if (shifted < 0)
            shifted += 1.0;
        return v - Blep(shifted, dt);
    }
    case Wave::Noise:
        return noise->Signed();
    }
    return 0.0;
}

// The envelope's level at t seconds of a note held for held seconds.
double Envelope(const Instrument& i, double t, double held)
{
    // The level while the note is held. With attack or decay at 0 the matching branch cannot be
    // taken, so neither division meets a zero.
    auto before = [&](double at) {
        if (at < i.attack)
            return at / i.attack;
        if (at < i.attack + i.decay)
            return 1.0 - (1.0 - i.sustain) * (at - i.attack) / i.decay;
        return i.sustain;
    };
    if (t < held)
        return before(t);
    if (i.release <= 0)
        return 0.0;
    // The release starts from the level reached when the note ends, so a note cut short in its
    // attack does not jump. With attack 0.1, held 0.05 and release 0.2, the level at 0.15 seconds
    // is 0.5 * 0.5 = 0.25.
    return before(held) * std::max(0.0, 1.0 - (t - held) / i.release);
}

// Adds one event to the bus, so overlapping notes sum. The chain is oscillators, filter, then
// envelope and velocity; level and pan come later in SoundScore_Render.
void RenderEvent(const Score& s, const Event& e, uint64_t seed, std::vector<double>* bus)
{
    const Instrument& in = s.instruments[e.instrument];
    const double rate = s.rate;
    const size_t first = size_t(std::round(e.start * rate));
    // The inner minimum makes the room left 0 when the note starts beyond the bus; a plain
    // unsigned subtraction would wrap to a huge count.
    const size_t count = std::min(bus->size() - std::min(bus->size(), first), size_t((e.held + in.release) * rate) + 1);
    const double hz = 440.0 * std::pow(2.0, (e.pitch - 69) / 12.0);
    std::vector<double> phases(in.oscillators.size(), 0.0), ratios;
    SoundRng noise(seed);
    for (double& p : phases)
        p = noise.Uniform(); // free-running oscillators do not start in step
    // Multiplied by a frequency in Hz, a ratio gives the phase step per sample. One octave up, 440
    // Hz at 44100 gives 880 / 44100, about 0.02.
    for (const Oscillator& osc : in.oscillators)
        ratios.push_back(std::exp2(osc.detune / 1200.0 + osc.octave) / rate);
    Svf filter;
    // 261.63 Hz is middle C. With cutoff 1000 and track 1 a note one octave above it gets 2000 Hz;
    // with track 0 the factor is 1.
    const double keyed = in.cutoff * std::pow(hz / 261.63, in.track);
    const bool bends = in.drop != 0 || in.vibratoHz > 0;
    double f = hz;
    for (size_t n = 0; n < count; ++n)
    {
        const double t = n / rate;
        const double env = Envelope(in, t, e.held);
        if (bends)
        {
            // The offset shrinks to about 37% in every dropTime: a drop of 24 semitones over 0.05
            // seconds is at 8.8 after 0.05 seconds. A negative drop approaches the note from
            // below.
            double semis = in.drop != 0 ? in.drop * std::exp(-t / in.dropTime) : 0.0;
            // Vibrato is absent until its delay has passed, then grows to full depth over 0.3
            // seconds.
            if (in.vibratoHz > 0)
                semis += in.vibratoDepth * std::sin(2 * M_PI * in.vibratoHz * t) *
                         std::clamp((t - in.vibratoDelay) / 0.3, 0.0, 1.0);
            f = hz * std::exp2(semis / 12.0);
        }
        double v = 0;
        for (size_t o = 0; o < in.oscillators.size(); ++o)
        {
            // Half a cycle per sample is the highest frequency the rate can hold. The limit also
            // keeps the two ranges in Blep from overlapping.
            const double dt = std::min(0.5, f * ratios[o]);
            v += in.oscillators[o].level * OscillatorValue(in.oscillators[o], phases[o], dt, &noise);
            phases[o] += dt;
            phases[o] -= std::floor(phases[o]);
        }
        if (in.filter != FilterKind::None)
        {
            // The block test is true for n = 0, so the filter is tuned before its first sample.
            if (n % kFilterBlock == 0)
                filter.Tune(rate, keyed + in.filterEnv * env, in.q);
            v = filter.Run(v, in.filter);
        }
        (*bus)[first + n] += v * env * e.velocity;
    }
}

void Echo(const Instrument& in, uint32_t rate, std::vector<double>* bus)
{
    if (in.echoMix <= 0)
        return;
    const size_t delay = std::max<size_t>(1, size_t(in.echoTime * rate));
    std::vector<double> line(delay, 0.0);
    size_t at = 0;
    for (double& v : *bus)
    {
        // The slot about to be overwritten holds the sample from delay frames ago, so it must be
        // read first.
        const double delayed = line[at];
        line[at] = v + delayed * in.echoFeedback;
        at = (at + 1) % delay;
        v += delayed * in.echoMix;
    }
}

// Holds the peaks under the ceiling: the gain each sample needs, its lowest
// over a window either side, smoothed by a box of half that width, so it
// bends down before a peak and back after it.
void Limit(std::vector<double>* samples, uint16_t channels, uint32_t rate)
{
    const size_t frames = samples->size() / channels;
    const size_t reach = std::max<size_t>(1, size_t(0.004 * rate));
    // One gain per frame, set by its loudest channel, so limiting does not shift the stereo image.
    // A peak of 1.782 needs a gain of 0.5.
    std::vector<double> need(frames, 1.0);
    for (size_t f = 0; f < frames; ++f)
        for (uint16_t c = 0; c < channels; ++c)
        {
            const double v = std::fabs((*samples)[f * channels + c]);
            if (v > kCeiling)
                need[f] = std::min(need[f], kCeiling / v);
        }
    // Spreads each reduction over reach frames on both sides, 176 at 44100 Hz. Only frames over
    // the ceiling do this work.
    std::vector<double> low(frames, 1.0);
    for (size_t f = 0; f < frames; ++f)
        if (need[f] < 1.0)
            for (size_t g = f > reach ? f - reach : 0; g < std::min(frames, f + reach + 1); ++g)
                low[g] = std::min(low[g], need[f]);
    const size_t half = reach / 2;
    double sum = 0;
    std::vector<double> gain(frames, 1.0);
    // A running sum of 2 * half + 1 values of low, centred half frames behind f. The loop runs
    // half frames beyond the end so that the last frames get their gain; the values past the end
    // count as 1.
    for (size_t f = 0; f < frames + half; ++f)
    {
        sum += f < frames ? low[f] : 1.0;
        if (f >= 2 * half + 1)
            sum -= f - 2 * half - 1 < frames ? low[f - 2 * half - 1] : 1.0;
        if (f >= half)
        {
            const size_t centre = f - half;
            // At the start the box is not yet full, so the sum is divided by the number of values
            // it holds.
            const size_t width = std::min(f, 2 * half) + 1;
            // The average can lie above what this frame needs, at the edge of a reduction for
            // instance; the minimum keeps the peak at the ceiling.
            gain[centre] = std::min(sum / width, low[centre]);
        }
    }
    for (size_t f = 0; f < frames; ++f)
        for (uint16_t c = 0; c < channels; ++c)
            (*samples)[f * channels + c] *= gain[f];
}

void Master(const Score& s, SoundWave* out)
{
    std::vector<double>& x = out->samples;
    const uint16_t channels = out->channels;
    for (uint16_t c = 0; c < channels; ++c)
    {
        // Each channel has its own filter, since the filter carries its past samples with it.
        Biquad dc = Biquad::Highpass(s.rate, 20);
        for (size_t f = 0; f < out->Frames(); ++f)
            x[f * channels + c] = dc.Run(x[f * channels + c]);
    }
    // Up to the target, then the limiter, again while the limiter takes back
    // more than a little; when the peaks cannot allow the target, they win.
    for (int pass = 0; pass < 6; ++pass)
    {
        const double rms = Synth_Rms(x);
        // Silence has no level to raise and would lead to a division by zero. Otherwise 0.1 dB
        // from the target is close enough.
        if (rms <= 0 || std::fabs(20 * std::log10(rms) - s.loudness) < 0.1)
            break;
        // With an RMS of 0.05, about -26 dB, and a target of -16 dB the gain is 0.158 / 0.05,
        // about 3.2.
        const double gain = Synth_DbToGain(s.loudness) / rms;
        for (double& v : x)
            v *= gain;
        Limit(&x, channels, s.rate);
    }
    // Counts back from the last frame, which becomes exactly 0. TailSeconds adds the same 0.3
    // seconds, so the fade falls after the last note's release. With no frames the loop does not
    // run and nothing is divided by 0.
    const size_t fade = std::min(out->Frames(), size_t(0.3 * s.rate));
    for (size_t i = 0; i < fade; ++i)
        for (uint16_t c = 0; c < channels; ++c)
            x[(out->Frames() - 1 - i) * channels + c] *= double(i) / fade;
}

// The score read, its notes placed in time and its length checked.
struct Prepared
{
    Score s;
    std::vector<Event> events;
    ScoreFacts facts;
};

// Parses, then measures. The limits are tested here, before a render allocates its buffers. The
// duration compared with the "length" line includes the tail of echo and room.
bool Prepare(const std::string& text, Prepared* p, std::string* error)
{
    const Score& s = p->s;
    if (!ParseScore(text, &p->s, &p->events, error))
        return false;
    ScoreFacts& facts = p->facts;
    facts.seconds = PieceSeconds(s, p->events);
    facts.loudness = s.loudness;
    facts.minSeconds = s.minSeconds;
    facts.maxSeconds = s.maxSeconds;
    for (const Event& e : p->events)
    {
        const Instrument& in = s.instruments[e.instrument];
        // A measure of rendering work: a note held 0.5 seconds with a release of 0.1 on three
        // oscillators counts 1.8.
        facts.voiceSeconds += (e.held + in.release) * in.oscillators.size();
    }
    if (facts.seconds > kMaxPieceSeconds || facts.seconds * s.rate > kMaxFrames)
    {
        *error = std::to_string(s.plays.back().line) + ": the piece lasts " + SoundText_Format(facts.seconds) +
                 " seconds, longer than a score may at its rate";
        return false;
    }
    if (s.lengthLine && (facts.seconds < s.minSeconds || facts.seconds > s.maxSeconds))
    {
        *error = std::to_string(s.lengthLine) + ": the piece lasts " + SoundText_Format(facts.seconds) +
                 " seconds, not " + SoundText_Format(s.minSeconds) + " to " + SoundText_Format(s.maxSeconds);
        return false;
    }
    return true;
}
} // namespace

// facts is written only on success.
bool SoundScore_Check(const std::string& text, ScoreFacts* facts, std::string* error)
{
    Prepared p;
    if (!Prepare(text, &p, error))
        return false;
    *facts = p.facts;
    return true;
}

// Gives the start and held time of the marked part in seconds, the latter already shortened by
// gate. The notes come in the order of the play lines, so they need not rise in time. A score
// without a "notes" line succeeds with an empty file name and no notes.
bool SoundScore_Part(const std::string& text, std::string* notesFile, std::vector<ScoreNote>* notes,
                     std::string* error)
{
    Prepared p;
    if (!Prepare(text, &p, error))
        return false;
    *notesFile = p.s.notesFile;
    notes->clear();
    if (notesFile->empty())
        return true;
    for (const Event& e : p.events)
        if (e.instrument == p.s.notesInstrument)
            notes->push_back(ScoreNote{e.start, e.held, e.beatSeconds, e.pitch});
    return true;
}

// On failure out is left as it was, because it is reset only once the score has passed Prepare.
bool SoundScore_Render(const std::string& text, SoundWave* out, std::string* error)
{
    Prepared p;
    if (!Prepare(text, &p, error))
        return false;
    const Score& s = p.s;
    const size_t frames = size_t(std::ceil(p.facts.seconds * s.rate));
    *out = SoundWave{};
    out->rate = s.rate;
    out->channels = s.channels;
    out->samples.assign(frames * s.channels, 0.0);
    std::vector<double> bus(frames), send(frames, 0.0);
    // One instrument at a time, each note on its own seed.
    for (size_t b = 0; b < s.instruments.size(); ++b)
    {
        const Instrument& in = s.instruments[b];
        std::fill(bus.begin(), bus.end(), 0.0);
        // The seed comes from the event's place in the list, so notes of equal pitch start with
        // different phases. Adding a play early in the score moves the later events and thus
        // changes their seeds.
        for (size_t i = 0; i < p.events.size(); ++i)
            if (p.events[i].instrument == b)
                RenderEvent(s, p.events[i], 0x5C0AEull * (i + 1), &bus);
        // The echo comes before level, pan and send, so the room hears the repeats as well.
        Echo(in, s.rate, &bus);
        // Pan -1..1 becomes an angle from 0 to a quarter turn. In the middle both sides get 0.707
        // of the level, so the power stays equal as a sound moves across.
        const double angle = (in.pan + 1) * M_PI / 4;
        const double left = std::cos(angle) * in.level, right = std::sin(angle) * in.level;
        for (size_t f = 0; f < frames; ++f)
        {
            const double v = bus[f];
            if (s.channels == 2)
            {
                out->samples[2 * f] += v * left;
                out->samples[2 * f + 1] += v * right;
            }
            else
                out->samples[f] += v * in.level;
            // The send is taken after the level but before the pan, so the room gets one mono
            // signal from all instruments.
            send[f] += v * in.level * in.send;
        }
    }
    if (s.roomMix > 0)
    {
        SynthRoom room(s.rate, s.roomSize, 0.4);
        // Runs once, after all instruments are in the send. The dry sound is already in the
        // output, and the room is added on top of it.
        for (size_t f = 0; f < frames; ++f)
        {
            double l = 0, r = 0;
            room.Run(send[f], &l, &r);
            if (s.channels == 2)
            {
                out->samples[2 * f] += l * s.roomMix;
                out->samples[2 * f + 1] += r * s.roomMix;
            }
            else
                out->samples[f] += (l + r) * 0.5 * s.roomMix;
        }
    }
    // Comes last because its level and peaks are those of the complete mix, room included.
    Master(s, out);
    return true;
}
