/*
 * Renders sounds from two text formats. A list of tones is turned into samples line by line, while
 * a recipe is first parsed and checked as a whole and then rendered take by take. A take's seed
 * starts one generator, from which each layer draws the seed of its own, so the random choices
 * inside one layer do not disturb the others. Layers are synthesised, filtered, shaped and added
 * into one mix, which is cleaned of low frequencies and brought to its peak last. Loops stay
 * seamless by using whole cycles, circular filtering and no envelope.
 */
#include "Tools/SoundRecipe.h"

#include "Tools/SoundText.h"

#include <algorithm>
#include <map>
#include <set>

namespace
{
constexpr double kMaxTonesSeconds = 60;
constexpr double kMaxSeconds = 60;
constexpr double kMaxRecipeSeconds = 600; // every take of every sound
} // namespace

// Lines act in order and append to the output, so on failure it may hold the part rendered before
// the line at fault.
bool SoundTones_Render(const std::string& text, SoundWave* out, std::string* error)
{
    *out = SoundWave{};
    for (SoundLine& line : SoundText_Lines(text))
    {
        const std::string& verb = line.Verb();
        double a = 0, b = 0, level = 0.5;
        bool ok = true;
        if (verb == "rate")
        {
            // The samples must still be empty, because earlier durations were turned into sample
            // counts at the old rate.
            ok = (line.Number(&a, 1000, 192000) && line.End() && out->samples.empty()) ||
                 line.Fail("rate takes 1000 to 192000 Hz, before any sound");
            out->rate = uint32_t(a);
        }
        else if (verb == "tone")
        {
            // Half the sample rate is the highest frequency that samples can carry. The level is
            // optional and stays at 0.5 when left out.
            ok = (line.Number(&a, 1, out->rate / 2.0) && line.Number(&b, 0.001, 60) &&
                  (!line.More() || line.Number(&level, 0, 1)) && line.End()) ||
                 line.Fail("tone takes a frequency, 0 to 60 seconds and a level 0 to 1");
            if (ok)
            {
                const size_t count = size_t(b * out->rate + 0.5);
                const double ramp = 0.005 * out->rate;
                for (size_t i = 0; i < count; ++i)
                {
                    // The ends ramp over 5 ms to avoid clicks: at 24000 Hz that is 120 samples,
                    // with the first and the last at 1/120 of the level. A tone shorter than two
                    // ramps peaks below its level.
                    const double edge = std::min({1.0, (i + 1) / ramp, (count - i) / ramp});
                    out->samples.push_back(level * edge * std::sin(2.0 * M_PI * a * i / out->rate));
                }
            }
        }
        else if (verb == "rest")
        {
            ok = (line.Number(&a, 0.001, 60) && line.End()) || line.Fail("rest takes 0 to 60 seconds");
            if (ok)
                out->samples.resize(out->samples.size() + size_t(a * out->rate + 0.5), 0.0);
        }
        else
            ok = line.Fail("expected rate, tone or rest");
        // Testing after each line bounds the overshoot, since a single line adds at most 60
        // seconds.
        if (ok && out->samples.size() > size_t(kMaxTonesSeconds * out->rate))
            ok = line.Fail("a list of tones lasts at most 60 seconds");
        if (!ok)
        {
            *error = SoundText_Error(line);
            return false;
        }
    }
    if (out->samples.empty())
    {
        *error = "holds no sound";
        return false;
    }
    return true;
}

namespace
{
constexpr double kMinLoop = 0.05;
constexpr size_t kMaxTakes = 16;
constexpr size_t kMaxSounds = 64;
constexpr size_t kMaxLayers = 32;
constexpr size_t kMaxItems = 16;
constexpr size_t kBlock = 32; // samples between the coefficients of a moving filter

enum : unsigned
{
    kRamp = 1,     // may change over a one-shot layer
    kOnceOnly = 2, // an envelope setting, which loops do not take
    kText = 4,
    kList = 8,
};

// The fallback is not held to the range, and a 0 outside it means off. A lowpass cannot be written
// below 20, yet a missing one reads as 0 and the filter is skipped.
struct KeySpec
{
    const char* name;
    double min, max, fallback;
    unsigned flags;
};

const KeySpec kCommonKeys[] = {
    {"level", 0, 1, 1, kRamp},
    {"start", 0, kMaxSeconds, 0, kOnceOnly},
    {"length", 0.001, kMaxSeconds, 0, kOnceOnly}, // 0: to the sound's end
    {"attack", 0, 10, 0.002, kOnceOnly},
    {"decay", 0, kMaxSeconds, 0, kOnceOnly},
    {"release", 0, 10, 0.005, kOnceOnly},
    {"lowpass", 20, 20000, 0, kRamp},
    {"highpass", 20, 20000, 0, kRamp},
    {"tremolo", 0.1, 50, 0, 0},
    {"tdepth", 0, 1, 0.5, 0},
    {"flutter", 0.1, 100, 0, 0},
    {"fdepth", 0, 1, 0.5, 0},
    {"drive", 0, 10, 0, 0},
};

// Describes one kind of layer. The name doubles as the statement's verb, and the range and flags
// are shared by its positional values, so both edges of a noise band are checked from 20 to 12000.
struct KindSpec
{
    const char* name;
    int positional; // values before the settings
    double min, max;
    unsigned flags; // of the positional values
    bool onceOnly;
    std::vector<KeySpec> keys;
};

// A recipe's layers keep pointers into this table, so its entries must stay in place. A kind added
// here also needs its own branch in RenderLayer, where an unmatched name is rendered as an engine.
const KindSpec kKinds[] = {
    {"tone", 1, 20, 12000, kRamp, false,
     {{"wave", 0, 0, 0, kText}, {"vibrato", 0.1, 20, 0, 0}, {"vdepth", 0, 12, 0.2, 0}}},
    {"noise", 2, 20, 12000, kRamp, false,
     {{"bands", 0, 64, 0, 0}, {"q", 0.5, 50, 6, 0}, {"crackle", 0, 2000, 0, 0}}},
    {"ring", 1, 20, 12000, kList, true, {}},
    {"engine", 0, 0, 0, 0, false,
     {{"rate", 2, 400, 30, kRamp},
      {"pattern", 0, 1, 1, kList},
      {"body", 50, 8000, 400, kRamp},
      {"q", 0.5, 30, 3, 0},
      {"thump", 0, 1, 0.3, 0},
      {"duty", 0.05, 0.95, 0.35, 0},
      {"hiss", 0, 1, 0.3, 0},
      {"burst", 0.0005, 0.2, 0.006, 0},
      {"rough", 0, 1, 0.1, 0}}},
};

// One value as written: items split at ",", each a ramp of points split at
// ">", each point a number or a range split at "~".
struct Point
{
    double lo, hi;
};
using Item = std::vector<Point>;
// The value "100~200>300,400" gives two items: a ramp from a random start between 100 and 200 to
// 300, then the single point 400. A text setting such as wave fills only the text and leaves the
// items empty.
struct Value
{
    std::string text;
    std::vector<Item> items;
};

struct Layer
{
    int line;
    const KindSpec* kind;
    std::vector<Value> args;
    std::map<std::string, Value> keys;
};

struct Sound
{
    int line;
    std::string name;
    bool loop;
    double seconds;
    double peak = 0.7;
    // Stays empty while the statements are read, so that ParseRecipe can give the single seed 1 to
    // a sound that names none.
    std::vector<uint64_t> seeds;
    std::vector<Layer> layers;
};

// A take's file name: the sound's, numbered when it has several takes.
std::string TakeName(const Sound& s, size_t take)
{
    return s.seeds.size() > 1 ? s.name + "_" + std::to_string(take + 1) : s.name;
}

struct Recipe
{
    uint32_t rate = 24000;
    // Style settings are kept as raw text, because their ranges depend on the kind of layer that
    // uses them. A bad value is therefore reported at the layer's line.
    std::map<std::string, std::map<std::string, std::string>> styles;
    std::vector<Sound> sounds;
};

// Splits from the outside in: commas, then arrows, then the tilde. Points are checked as they are
// read, but the rules on ramps and lists need the finished counts and follow each loop. On failure
// the output may already hold some items.
bool ParseValue(SoundLine& line, const std::string& name, const std::string& text, double min, double max,
                unsigned flags, bool loop, Value* out)
{
    out->text = text;
    if (flags & kText)
        return true;
    size_t from = 0;
    while (true)
    {
        const size_t comma = text.find(',', from);
        const std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        Item points;
        size_t at = 0;
        while (true)
        {
            const size_t arrow = item.find('>', at);
            const std::string point = item.substr(at, arrow == std::string::npos ? std::string::npos : arrow - at);
            const size_t tilde = point.find('~');
            Point p{};
            // The ends of a range are checked one by one and not against each other, so "200~100"
            // is accepted and covers the same span.
            const bool ok = tilde == std::string::npos
                                ? SoundText_Number(point, min, max, &p.lo)
                                : SoundText_Number(point.substr(0, tilde), min, max, &p.lo) &&
                                      SoundText_Number(point.substr(tilde + 1), min, max, &p.hi);
            if (!ok)
                return line.Fail(name + " takes numbers from " + SoundText_Format(min) + " to " +
                                 SoundText_Format(max) + ", not \"" + point + "\"");
            // Equal ends mark a plain number, for which Resolve draws nothing from the generator.
            if (tilde == std::string::npos)
                p.hi = p.lo;
            points.push_back(p);
            if (arrow == std::string::npos)
                break;
            at = arrow + 1;
        }
        if (points.size() > 1 && !(flags & kRamp))
            return line.Fail(name + " takes no ramp");
        // A ramp would end on a different value than it began with and be heard as a jump where
        // the loop repeats.
        if (points.size() > 1 && loop)
            return line.Fail("a loop holds steady: " + name + " takes no ramp");
        if (points.size() > kMaxItems)
            return line.Fail(name + " has too many points");
        out->items.push_back(points);
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    if (out->items.size() > 1 && !(flags & kList))
        return line.Fail(name + " takes one value");
    if (out->items.size() > kMaxItems)
        return line.Fail(name + " has too many values");
    return true;
}

// A kind's own settings are searched first, so one of the same name would win over the common
// setting.
const KeySpec* FindKey(const KindSpec& kind, const std::string& name)
{
    for (const KeySpec& k : kind.keys)
        if (name == k.name)
            return &k;
    for (const KeySpec& k : kCommonKeys)
        if (name == k.name)
            return &k;
    return nullptr;
}

// "KEY=VALUE" words into settings, each checked against its kind.
bool ParseSettings(SoundLine& line, const KindSpec& kind, bool loop,
                   const std::map<std::string, std::string>* style, std::map<std::string, Value>* out)
{
    // The words start as a copy of the style and are then overwritten by those of the layer, and
    // of a repeated key the last stays. Checking waits until both are merged, so a style's value
    // that the layer replaces is not checked.
    std::map<std::string, std::string> words = style ? *style : std::map<std::string, std::string>{};
    while (line.More())
    {
        std::string w;
        line.Word(&w);
        // The split is at the first equals sign, so a later one stays part of the value.
        const size_t equals = w.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == w.size())
            return line.Fail("expected KEY=VALUE, not \"" + w + "\"");
        words[w.substr(0, equals)] = w.substr(equals + 1);
    }
    for (const auto& [key, text] : words)
    {
        // ParseLayer has already looked the style up, and it is no setting of any kind.
        if (key == "style")
            continue;
        const KeySpec* spec = FindKey(kind, key);
        if (!spec)
            return line.Fail(std::string(kind.name) + " has no setting \"" + key + "\"");
        if (loop && (spec->flags & kOnceOnly))
            return line.Fail("a loop has no " + key);
        Value v;
        if (!ParseValue(line, key, text, spec->min, spec->max, spec->flags, loop, &v))
            return false;
        if (key == "wave")
        {
            // The shape itself is discarded. Parsing it here gives the error a line number and
            // lets RenderTone parse the same text again without testing the result.
            SynthShape shape;
            if (!Synth_ParseShape(text, &shape))
                return line.Fail("wave is sine, triangle, square or saw, not \"" + text + "\"");
        }
        v.text = text;
        (*out)[key] = v;
    }
    return true;
}

// Reads the positional values first, since they stand before the settings, then the style and the
// settings. The line's reading position carries this order from step to step.
bool ParseLayer(SoundLine& line, const KindSpec& kind, const Recipe& recipe, bool loop, Layer* out)
{
    out->line = line.Number();
    out->kind = &kind;
    if (kind.onceOnly && loop)
        return line.Fail("a loop holds no " + std::string(kind.name));
    for (int i = 0; i < kind.positional; ++i)
    {
        std::string w;
        if (!line.Word(&w))
            return false;
        Value v;
        if (!ParseValue(line, kind.name, w, kind.min, kind.max, kind.flags, loop, &v))
            return false;
        out->args.push_back(v);
    }
    // The style is found first, so a layer's own settings win over it.
    const std::map<std::string, std::string>* style = nullptr;
    // Scanning a copy leaves the position of the real line where ParseSettings needs it. Only
    // styles from earlier lines are known, and with several style words the last one counts.
    SoundLine scan = line;
    while (scan.More())
    {
        std::string w;
        scan.Word(&w);
        if (w.rfind("style=", 0) == 0)
        {
            const auto found = recipe.styles.find(w.substr(6));
            if (found == recipe.styles.end())
                return line.Fail("no style \"" + w.substr(6) + "\"");
            style = &found->second;
        }
    }
    return ParseSettings(line, kind, loop, style, &out->keys);
}

// One statement of a recipe; false with the reason in the line.
bool ParseStatement(SoundLine& line, Recipe* out)
{
    const std::string& verb = line.Verb();
    // Peak, seeds and layer statements belong to the sound opened last. The pointer serves this
    // statement only, as adding a sound may move the whole list.
    Sound* sound = out->sounds.empty() ? nullptr : &out->sounds.back();
    if (verb == "rate")
    {
        double rate = 0;
        if (!line.Number(&rate, 8000, 96000) || !line.End())
            return false;
        // The range check lets a fraction such as 22050.5 through, so the whole number is tested
        // here.
        if (!out->sounds.empty() || !out->styles.empty() || rate != std::floor(rate))
            return line.Fail("rate is a whole number of hertz, before any style or sound");
        out->rate = uint32_t(rate);
        return true;
    }
    if (verb == "style")
    {
        std::string name;
        if (!line.Word(&name))
            return false;
        // Naming an existing style again adds to it or replaces its values. Layers above that line
        // keep what they had, because their settings were resolved when they were read.
        std::map<std::string, std::string>& style = out->styles[name];
        while (line.More())
        {
            std::string w;
            line.Word(&w);
            const size_t equals = w.find('=');
            // A style cannot refer to another one, so a lookup needs a single step and cannot run
            // in circles.
            if (equals == std::string::npos || equals == 0 || w.rfind("style=", 0) == 0)
                return line.Fail("expected KEY=VALUE, not \"" + w + "\"");
            style[w.substr(0, equals)] = w.substr(equals + 1);
        }
        return true;
    }
    if (verb == "sound")
    {
        Sound s;
        s.line = line.Number();
        std::string mode;
        if (!line.Word(&s.name) || !line.Word(&mode))
            return false;
        if (!SoundText_IsName(s.name))
            return line.Fail("a sound's name is letters, digits and _");
        if (mode != "loop" && mode != "once")
            return line.Fail("a sound is a loop or once, not \"" + mode + "\"");
        s.loop = mode == "loop";
        // A loop needs at least 0.05 seconds, a one-shot sound only 0.001.
        if (!line.Number(&s.seconds, s.loop ? kMinLoop : 0.001, kMaxSeconds) || !line.End())
            return false;
        if (out->sounds.size() >= kMaxSounds)
            return line.Fail("too many sounds");
        out->sounds.push_back(s);
        return true;
    }
    if (!sound)
        return line.Fail("expected rate, style or sound, not \"" + verb + "\"");
    if (verb == "peak")
        return line.Number(&sound->peak, 0.01, 0.99) && line.End();
    if (verb == "seeds")
    {
        // A second seeds statement replaces the first one's list.
        sound->seeds.clear();
        while (line.More())
        {
            uint32_t seed = 0;
            if (!line.Count(&seed, 0, 0xFFFFFFFFu))
                return false;
            sound->seeds.push_back(seed);
        }
        if (sound->seeds.empty() || sound->seeds.size() > kMaxTakes)
            return line.Fail("seeds takes 1 to 16 seeds");
        return true;
    }
    for (const KindSpec& kind : kKinds)
        if (verb == kind.name)
        {
            if (sound->layers.size() >= kMaxLayers)
                return line.Fail("too many layers");
            Layer layer;
            // The loop flag comes from the sound line, which is why the mode must be known before
            // any layer is read.
            if (!ParseLayer(line, kind, *out, sound->loop, &layer))
                return false;
            sound->layers.push_back(layer);
            return true;
        }
    return line.Fail("unknown statement \"" + verb + "\"");
}

// Statements are checked as they are read. What depends on the complete recipe comes afterwards:
// layers present, total duration and unique names. The errors found then carry the line where the
// sound was opened.
bool ParseRecipe(const std::string& text, Recipe* out, std::string* error)
{
    for (SoundLine& line : SoundText_Lines(text))
        if (!ParseStatement(line, out))
        {
            *error = SoundText_Error(line);
            return false;
        }
    if (out->sounds.empty())
    {
        *error = "holds no sound";
        return false;
    }
    std::set<std::string> names;
    double seconds = 0;
    for (Sound& s : out->sounds)
    {
        if (s.layers.empty())
        {
            *error = std::to_string(s.line) + ": sound " + s.name + " has no layers";
            return false;
        }
        // The default must be set before the duration and the names are worked out, since both go
        // by the number of seeds.
        if (s.seeds.empty())
            s.seeds.push_back(1);
        // Takes count in full: a sound of 10 seconds with four seeds uses 40 of the 600.
        seconds += s.seconds * s.seeds.size();
        if (seconds > kMaxRecipeSeconds)
        {
            *error = std::to_string(s.line) + ": a recipe's takes last at most 600 seconds in all";
            return false;
        }
        // Names are compared as takes, because each becomes a file. A sound "hit" with two seeds
        // gives hit_1 and hit_2, and so clashes with a single-take sound called "hit_1".
        for (size_t t = 0; t < s.seeds.size(); ++t)
            if (!names.insert(TakeName(s, t)).second)
            {
                *error = std::to_string(s.line) + ": a second sound called " + TakeName(s, t);
                return false;
            }
    }
    return true;
}

// A value resolved for one take: its points, spread evenly over the layer.
struct Curve
{
    // Holds at least one point. At relies on it, as an empty list would make the unsigned size - 1
    // wrap.
    std::vector<double> points;

    bool Moving() const { return points.size() > 1; }
    double At(double u) const
    {
        if (points.size() == 1)
            return points[0];
        // For the points 100, 200, 400 and u = 0.75, x is 1.5 and the result lies halfway from 200
        // to 400, at 300. The index stops at the last segment, so u = 1 gives exactly 400 without
        // reading past the end.
        const double x = std::clamp(u, 0.0, 1.0) * (points.size() - 1);
        const size_t i = std::min(size_t(x), points.size() - 2);
        return points[i] + (points[i + 1] - points[i]) * (x - i);
    }
};

// Only a real range draws a random number. Turning a fixed number into a range therefore shifts
// the later draws of the same layer and changes how it sounds.
Curve Resolve(const Item& item, SoundRng* rng)
{
    Curve c;
    for (const Point& p : item)
        c.points.push_back(p.lo == p.hi ? p.lo : p.lo + (p.hi - p.lo) * rng->Uniform());
    return c;
}

// A layer's settings for one take, the missing ones at their defaults.
class Settings
{
public:
    // Positional values are resolved in their written order and settings in the order of their
    // names, not of the line. Reordering settings in a recipe thus leaves the sound the same,
    // while changing these loops would alter existing ones.
    Settings(const Layer& layer, SoundRng* rng) : layer_(layer)
    {
        for (const Value& v : layer.args)
            for (const Item& item : v.items)
                args_.push_back(Resolve(item, rng));
        for (const auto& [key, value] : layer.keys)
            for (const Item& item : value.items)
                keys_[key].push_back(Resolve(item, rng));
    }
    const std::vector<Curve>& Args() const { return args_; }
    // Gives the first item only, and List is the way to the others. A missing setting becomes a
    // steady curve at its fallback, and a name that the kind does not know becomes 0.
    Curve Get(const char* key) const
    {
        const auto found = keys_.find(key);
        if (found != keys_.end())
            return found->second[0];
        const KeySpec* spec = FindKey(*layer_.kind, key);
        return Curve{{spec ? spec->fallback : 0.0}};
    }
    double Scalar(const char* key) const { return Get(key).points[0]; }
    // Takes the starting point of each item. A missing list becomes one element, so callers may
    // divide by its size.
    std::vector<double> List(const char* key) const
    {
        const auto found = keys_.find(key);
        if (found == keys_.end())
            return {Scalar(key)};
        std::vector<double> out;
        for (const Curve& c : found->second)
            out.push_back(c.points[0]);
        return out;
    }
    std::string Text(const char* key, const char* fallback) const
    {
        const auto found = layer_.keys.find(key);
        return found == layer_.keys.end() ? fallback : found->second.text;
    }

private:
    // A reference, so the layer must outlive its settings.
    const Layer& layer_;
    std::vector<Curve> args_;
    std::map<std::string, std::vector<Curve>> keys_;
};

// Where and how a layer is rendered.
struct Span
{
    uint32_t rate;
    bool loop;
    size_t count; // samples of the layer
    double Seconds() const { return double(count) / rate; }
    // A frequency tuned to whole cycles of a loop; one-shot sounds keep theirs.
    double Whole(double hz) const
    {
        // Over a loop of 2 seconds, 3.3 Hz makes 6.6 cycles, which round to 7 and give 3.5 Hz. At
        // least one cycle is kept, so 0.1 Hz becomes 0.5 Hz. Zero stays zero and still means off.
        return loop && hz > 0 ? std::max(1.0, std::round(hz * Seconds())) / Seconds() : hz;
    }
};

// Filters a layer, retuning every block while the cutoff moves.
template <class Make>
void RunFilter(std::vector<double>* x, const Span& span, bool moving, Make make)
{
    // The parser refuses ramps in loops, so a loop takes this steady path and gets the circular
    // filter.
    if (!moving)
    {
        span.loop ? Synth_FilterLoop(x, make(0.0)) : Synth_Filter(x, make(0.0));
        return;
    }
    Biquad f = make(0.0);
    for (size_t i = 0; i < x->size(); ++i)
    {
        // New coefficients come once in 32 samples, which saves computing them for each sample.
        // The same filter object runs on through the layer instead of being replaced at a block's
        // edge.
        if (i % kBlock == 0)
            f.Retune(make(double(i) / x->size()));
        (*x)[i] = f.Run((*x)[i]);
    }
}

// Works in two passes. The first finds how far the phase moves at each sample, in cycles, and the
// second adds up harmonics along that phase. The split lets a loop correct its total before any
// sound is made.
std::vector<double> RenderTone(const Settings& s, const Span& span)
{
    SynthShape shape = SynthShape::Sine;
    Synth_ParseShape(s.Text("wave", "sine"), &shape);
    const Curve hz = s.Args()[0];
    const double vibrato = span.Whole(s.Scalar("vibrato"));
    // The depth is dropped with the vibrato, since vdepth has a fallback of 0.2 even when no
    // vibrato is set.
    const double vdepth = s.Scalar("vibrato") > 0 ? s.Scalar("vdepth") : 0.0;
    std::vector<double> step(span.count);
    double cycles = 0;
    for (size_t i = 0; i < span.count; ++i)
    {
        const double t = double(i) / span.rate;
        // The depth is in semitones, twelve to a factor of two: a vdepth of 12 swings the
        // frequency between half and double.
        step[i] = hz.At(double(i) / span.count) / span.rate *
                  std::pow(2.0, vdepth / 12.0 * std::sin(2 * M_PI * vibrato * t));
        // A loop scales its steps by this total. If it comes to 44.4 cycles, they shrink by 44 /
        // 44.4, so the last sample leads back to the first.
        cycles += step[i];
    }
    // A loop's phase must come round whole.
    if (span.loop)
        for (double& v : step)
            v *= std::max(1.0, std::round(cycles)) / cycles;

    std::vector<double> out(span.count);
    const double top = kSynthTopHarmonic * span.rate;
    double phase = 0;
    for (size_t i = 0; i < span.count; ++i)
    {
        const double theta = 2 * M_PI * phase;
        const double hzNow = step[i] * span.rate;
        const double c = std::cos(theta);
        double previous = 0, current = std::sin(theta), sum = 0;
        // Harmonics stop below the top frequency, as higher ones would fold back as false tones.
        // Near it they fade over 5% of the sample rate, 1200 Hz at 24000, so a gliding tone does
        // not click when a harmonic drops out.
        for (int k = 1; k <= 256 && k * hzNow < top; ++k)
        {
            const double taper = std::min(1.0, (top - k * hzNow) / (0.05 * span.rate));
            sum += Synth_Harmonic(shape, k) * taper * current;
            // Steps from one harmonic to the next by sin((k+1)a) = 2 cos(a) sin(ka) - sin((k-1)a),
            // which needs one sine and one cosine a sample however many harmonics there are.
            const double next = 2 * c * current - previous;
            previous = current;
            current = next;
        }
        out[i] = sum;
        phase += step[i];
        // Keeping the phase between 0 and 1 holds its precision over long sounds.
        phase -= std::floor(phase);
    }
    return out;
}

// Makes white noise with optional clicks, then filters it either as one wide band or as several
// narrow ones. The clicks go in before the filters, so they take on the same colour as the noise.
std::vector<double> RenderNoise(const Settings& s, const Span& span, SoundRng* rng)
{
    std::vector<double> white(span.count);
    for (double& v : white)
        v = rng->Signed();
    // Crackle is a rate: 50 over 2 seconds places 100 clicks. They fall at random, and two on the
    // same sample add up.
    const size_t clicks = size_t(std::round(s.Scalar("crackle") * span.Seconds()));
    for (size_t i = 0; i < clicks; ++i)
    {
        // The remainder keeps the index inside the layer even if the product rounds up to the
        // count.
        const size_t at = size_t(rng->Uniform() * span.count) % span.count;
        white[at] += (rng->Signed() < 0 ? -6.0 : 6.0) * (0.5 + 0.5 * rng->Uniform());
    }
    const Curve low = s.Args()[0], high = s.Args()[1];
    const bool moving = low.Moving() || high.Moving();
    const uint32_t bands = uint32_t(s.Scalar("bands"));
    if (bands == 0)
    {
        RunFilter(&white, span, moving, [&](double u) { return Biquad::Highpass(span.rate, low.At(u)); });
        RunFilter(&white, span, moving, [&](double u) {
            // The upper cutoff is held at least 10% above the lower one, so edges that meet or
            // cross still leave a band to hear.
            return Biquad::Lowpass(span.rate, std::max(high.At(u), low.At(u) * 1.1));
        });
        return white;
    }
    // Narrow bands at random places, each swelling on its own.
    std::vector<double> out(span.count, 0.0);
    const double q = s.Scalar("q");
    for (uint32_t b = 0; b < bands; ++b)
    {
        const double place = rng->Uniform();
        // The bands filter copies of the same noise and differ by where they sit between the
        // edges. The position is a power of the ratio: from 100 to 1600 Hz, a place of 0.5 gives
        // 400 Hz.
        std::vector<double> band = white;
        RunFilter(&band, span, moving, [&](double u) {
            const double lo = low.At(u), hi = std::max(high.At(u), lo * 1.1);
            return Biquad::Bandpass(span.rate, lo * std::pow(hi / lo, place), q);
        });
        const double gain = 0.5 + 0.5 * rng->Uniform();
        for (size_t i = 0; i < span.count; ++i)
            out[i] += band[i] * gain;
    }
    return out;
}

// Adds up sine partials that die away, one for each listed frequency. The order of the list
// matters, as later partials are quieter and fade sooner.
std::vector<double> RenderRing(const Settings& s, const Span& span, SoundRng* rng)
{
    std::vector<double> out(span.count, 0.0);
    // Here decay sets how the partials fall, with 0.3 seconds when none is given. RenderLayer
    // leaves it out of the envelope for a ring, or it would act twice.
    const double decay = s.Scalar("decay") > 0 ? s.Scalar("decay") : 0.3;
    const std::vector<Curve>& partials = s.Args();
    for (size_t p = 0; p < partials.size(); ++p)
    {
        const double hz = partials[p].points[0];
        const double amplitude = 1.0 / std::sqrt(p + 1.0);
        // The fourth partial, p = 3, has an amplitude of 0.5, and with a decay of 0.3 it falls in
        // 0.3 / 2.8, about 0.107 seconds.
        const double fall = decay / (1.0 + 0.6 * p);
        const double phase = rng->Uniform() * 2 * M_PI;
        for (size_t i = 0; i < span.count; ++i)
        {
            const double t = double(i) / span.rate;
            out[i] += amplitude * std::sin(2 * M_PI * hz * t + phase) * std::exp(-t / fall);
        }
    }
    return out;
}

// Works in three steps: place the firings in time, add a pulse for each into one excitation, then
// blend two filtered versions of it. The noise is drawn ahead of the firings, so its draws do not
// depend on how many there are.
std::vector<double> RenderEngine(const Settings& s, const Span& span, SoundRng* rng)
{
    const Curve rate = s.Get("rate"), body = s.Get("body");
    const std::vector<double> pattern = s.List("pattern");
    const double hiss = s.Scalar("hiss"), burst = s.Scalar("burst"), rough = s.Scalar("rough");
    const double thump = s.Scalar("thump");
    std::vector<double> noise(span.count);
    for (double& v : noise)
        v = rng->Signed();

    // Where each firing falls: a loop holds whole rounds of the pattern.
    std::vector<double> firings;
    if (span.loop)
    {
        const double p = double(pattern.size());
        // The rate bends to fit: 30 firings a second over 1.01 seconds with a pattern of four give
        // 7.6 rounds, rounded to 8, so 32 firings. Without whole rounds the pattern would break
        // where the loop repeats.
        const double rounds = std::max(1.0, std::round(rate.points[0] * span.Seconds() / p));
        const double count = rounds * p;
        for (double k = 0; k < count; ++k)
            firings.push_back(k * span.count / count);
    }
    else
    {
        double phase = 0;
        for (size_t i = 0; i < span.count; ++i)
        {
            // The rate is at most 400 and the sample rate at least 8000, so the phase grows by no
            // more than 0.05 a sample and one firing a sample is enough. The first comes a full
            // period after the start.
            phase += rate.At(double(i) / span.count) / span.rate;
            if (phase >= 1)
            {
                phase -= 1;
                firings.push_back(double(i));
            }
        }
    }

    // Each firing: a pressure pulse that rises sharply and falls away over
    // its share (duty) of the firing's period, with a burst of noise riding
    // on it; round a loop its tail comes back to the start.
    std::vector<double> excite(span.count, 0.0);
    const double duty = s.Scalar("duty");
    for (size_t k = 0; k < firings.size(); ++k)
    {
        // The pattern's strengths repeat in turn, and rough varies each around its value.
        const double strength = pattern[k % pattern.size()] * (1 + rough * rng->Signed());
        const double u = firings[k] / span.count;
        // At 24000 Hz, 30 firings a second and a duty of 0.35 the pulse is 280 samples wide, of
        // which the first 12% rise. The minimum of 2 keeps the divisions below away from zero.
        const double width = std::max(2.0, duty * span.rate / rate.At(u));
        const double rise = 0.12 * width;
        // Loops also get a small random shift in time, at most 3% of the width, because their
        // firings are otherwise evenly spaced.
        const double at = firings[k] + (span.loop ? rough * 0.03 * width * rng->Signed() : 0.0);
        const long first = long(std::ceil(at));
        // The length is capped at the layer's, so one pulse covers a sample of the loop at most
        // once.
        for (long index = first; index < first + long(std::min<double>(width, span.count)); ++index)
        {
            if (!span.loop && index >= long(span.count))
                break;
            // The shift can place a firing before 0, and the remainder of a negative number is
            // negative in C++. Adding the count first wraps -2 in a loop of 48000 to 47998.
            const size_t where = size_t(((index % long(span.count)) + long(span.count)) % long(span.count));
            // Measured from the exact firing, which may fall between two samples, so the pulse
            // keeps its timing finer than a sample.
            const double t = index - at;
            // Both halves equal 1 where they meet and 0 at the outer ends, so the pulse has no
            // step in it.
            const double shape = t < rise ? 0.5 - 0.5 * std::cos(M_PI * t / rise)
                                          : 0.5 + 0.5 * std::cos(M_PI * (t - rise) / (width - rise));
            excite[where] += strength * shape * (1 + hiss * noise[where] * std::exp(-t / (burst * span.rate)));
        }
    }

    // The exhaust's resonance and the low pulse of the firing rate.
    std::vector<double> resonant = excite, low = excite;
    const double q = s.Scalar("q");
    RunFilter(&resonant, span, body.Moving(), [&](double u) { return Biquad::Bandpass(span.rate, body.At(u), q); });
    RunFilter(&low, span, rate.Moving(), [&](double u) { return Biquad::Lowpass(span.rate, 4 * rate.At(u)); });
    // Both parts are brought to the same height before the blend, so that thump is a true share:
    // 0.3 mixes 70% resonance with 30% low pulse.
    Synth_Normalise(&resonant, 1.0);
    Synth_Normalise(&low, 1.0);
    for (size_t i = 0; i < span.count; ++i)
        resonant[i] = resonant[i] * (1 - thump) + low[i] * thump;
    return resonant;
}

// A smooth random swell between 0 and 1, round a loop when it is one.
std::vector<double> Flutter(double hz, const Span& span, SoundRng* rng)
{
    // At 4 Hz over 2 seconds a loop gets 8 points and a one-shot sound 10. At least two are needed
    // for a swell and to keep the spacing below finite.
    const size_t points = std::max<size_t>(2, size_t(std::round(hz * span.Seconds())) + (span.loop ? 0 : 2));
    std::vector<double> values(points);
    for (double& v : values)
        v = rng->Uniform();
    std::vector<double> out(span.count);
    // A loop has as many gaps as points, because the last leads back to the first. Otherwise there
    // is one gap fewer.
    const double per = span.loop ? double(span.count) / points : double(span.count) / (points - 1);
    for (size_t i = 0; i < span.count; ++i)
    {
        const double x = i / per;
        const size_t a = size_t(x) % points, b = (a + 1) % points;
        // The cosine flattens the curve at each point, so the swell has no corners.
        const double f = 0.5 - 0.5 * std::cos(M_PI * (x - std::floor(x)));
        out[i] = values[a] + (values[b] - values[a]) * f;
    }
    return out;
}

void RenderLayer(const Layer& layer, uint32_t rate, bool loop, double soundSeconds, SoundRng* takeRng,
                 std::vector<double>* mix)
{
    // Drawn before anything can return, so a layer that starts past the end still uses its draw
    // and the layers after it keep their seeds.
    SoundRng rng(takeRng->Next());
    const Settings s(layer, &rng);
    const size_t total = mix->size();
    const size_t first = loop ? 0 : size_t(std::round(s.Scalar("start") * rate));
    if (first >= total)
        return;
    // A length of 0 stands for the whole sound and is then cut to what is left: starting at 0.5 in
    // a sound of 2 seconds leaves 1.5.
    const double length = s.Scalar("length") > 0 ? s.Scalar("length") : soundSeconds;
    const Span span{rate, loop, loop ? total : std::min(total - first, std::max<size_t>(1, size_t(length * rate)))};

    const std::string kind = layer.kind->name;
    std::vector<double> x = kind == "tone"    ? RenderTone(s, span)
                            : kind == "noise" ? RenderNoise(s, span, &rng)
                            : kind == "ring"  ? RenderRing(s, span, &rng)
                                              : RenderEngine(s, span, &rng);
    const Curve lowpass = s.Get("lowpass"), highpass = s.Get("highpass");
    // Testing the first point is enough, since a written cutoff is at least 20 along its whole
    // ramp and only a missing one is 0.
    if (lowpass.points[0] > 0)
        RunFilter(&x, span, lowpass.Moving(), [&](double u) { return Biquad::Lowpass(rate, lowpass.At(u)); });
    if (highpass.points[0] > 0)
        RunFilter(&x, span, highpass.Moving(), [&](double u) { return Biquad::Highpass(rate, highpass.At(u)); });
    // Levelling comes before the drive, so the distortion depends on the setting and not on how
    // much the filters took away. It also lets level mean the same for all kinds.
    Synth_Normalise(&x, 1.0);
    // Dividing by tanh(drive) keeps a full-height sample at 1, so drive thickens the sound without
    // raising its peak.
    if (const double drive = s.Scalar("drive"); drive > 0)
        for (double& v : x)
            v = std::tanh(drive * v) / std::tanh(drive);

    const Curve level = s.Get("level");
    const double attack = s.Scalar("attack"), release = s.Scalar("release");
    const double decay = kind == "ring" ? 0.0 : s.Scalar("decay");
    const double tremolo = span.Whole(s.Scalar("tremolo")), tdepth = s.Scalar("tdepth");
    const bool bandsSwell = kind == "noise" && s.Scalar("bands") > 0;
    const std::vector<double> swell =
        s.Scalar("flutter") > 0 && !bandsSwell ? Flutter(s.Scalar("flutter"), span, &rng) : std::vector<double>{};
    const double fdepth = s.Scalar("fdepth");
    for (size_t i = 0; i < span.count; ++i)
    {
        // Time runs from the layer's start and not the sound's, so a late layer still gets its
        // full attack.
        const double t = double(i) / rate;
        double gain = level.At(double(i) / span.count);
        // A loop skips the envelope, which would dip or fade at the seam.
        if (!loop)
        {
            if (attack > 0)
                gain *= std::min(1.0, t / attack);
            // The decay waits for the attack to finish; until then the exponent is 0 and the
            // factor 1.
            if (decay > 0)
                gain *= std::exp(-std::max(0.0, t - attack) / decay);
            // The last sample has one sample's time left, so the release ends just above silence.
            // In a layer shorter than attack and release together both factors apply at once.
            const double left = double(span.count - i) / rate;
            if (release > 0)
                gain *= std::min(1.0, left / release);
        }
        // The gain swings between 1 and 1 - tdepth, starting at 1.
        if (tremolo > 0)
            gain *= 1 - tdepth * (0.5 - 0.5 * std::cos(2 * M_PI * tremolo * t));
        if (!swell.empty())
            gain *= 1 - fdepth * swell[i];
        (*mix)[first + i] += x[i] * gain;
    }
}

// The order matters: the layers are summed, then the low end is removed, and the peak is set last
// because both earlier steps change the height.
SoundWave RenderSound(const Sound& sound, uint32_t rate, uint64_t seed)
{
    SoundWave wave;
    wave.rate = rate;
    std::vector<double>& mix = wave.samples;
    // At least one sample is kept, so the mean and the filters have something to work on.
    mix.assign(std::max<size_t>(1, size_t(std::round(sound.seconds * rate))), 0.0);
    SoundRng rng(seed);
    for (const Layer& layer : sound.layers)
        RenderLayer(layer, rate, sound.loop, sound.seconds, &rng, &mix);
    if (sound.loop)
    {
        // The circular filter treats the end as leading into the start, which keeps the seam
        // smooth. The mean taken off below is whatever constant offset remains.
        Synth_FilterLoop(&mix, Biquad::Highpass(rate, 20));
        double mean = 0;
        for (double v : mix)
            mean += v;
        mean /= mix.size();
        for (double& v : mix)
            v -= mean;
    }
    else
    {
        Synth_Filter(&mix, Biquad::Highpass(rate, 20));
        Synth_Fade(&mix, 0, size_t(0.002 * rate));
    }
    Synth_Normalise(&mix, sound.peak);
    return wave;
}
} // namespace

// Parses without rendering, so a recipe can be checked and its cost judged cheaply. A sound of 2
// seconds with three takes and four layers counts 2 * 3 * 4 = 24 layer seconds. The figure is set
// only on success.
bool SoundRecipe_Check(const std::string& text, double* layerSeconds, std::string* error)
{
    Recipe recipe;
    if (!ParseRecipe(text, &recipe, error))
        return false;
    *layerSeconds = 0;
    for (const Sound& s : recipe.sounds)
        *layerSeconds += s.seconds * s.seeds.size() * s.layers.size();
    return true;
}

// The waves come in the order of the sounds and, within one, of its seeds. A recipe that fails
// leaves the list empty.
bool SoundRecipe_Render(const std::string& text, std::vector<SoundWave>* out, std::string* error)
{
    out->clear();
    Recipe recipe;
    if (!ParseRecipe(text, &recipe, error))
        return false;
    for (const Sound& sound : recipe.sounds)
        for (size_t t = 0; t < sound.seeds.size(); ++t)
        {
            // A take depends on its own seed alone, so adding a seed at the end leaves the earlier
            // takes' samples as they were, though a first extra seed renames the single take.
            SoundWave wave = RenderSound(sound, recipe.rate, sound.seeds[t]);
            wave.name = TakeName(sound, t);
            out->push_back(std::move(wave));
        }
    return true;
}
