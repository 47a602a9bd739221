/*
 * Turns the text of a level description into a TrackDesc, one statement a line, and gives up at
 * the first line that breaks a rule. TrackText_Parse empties the result and hands it to a Parser,
 * whose Line looks up a line's first word in a table and runs the matching reader; the reader
 * takes the remaining words and stores them in the shared result. Readers count on a level being
 * there already, so that statement has to come first. Level names used by nodes are checked once
 * everything is read, as a variant may follow the nodes that name it.
 */
#include "Tools/TrackText.h"

#include "Tools/ToolText.h"

#include <cctype>
#include <cmath>

namespace
{
constexpr float kDegrees = 3.14159265358979f / 180.0f;

// The objects the tool makes itself, which the level's own may not be named.
const char* const kMadeObjects[] = {"Road", "Kerb", "Verge", "Wall", "Terrain", "Floor", "KillPlane", "Gantry",
                                    "Sky_ZW", "SkyNight_ZW", "Outline", "Blip"};

// A configuration name of plain parts below the data folder, "Configs\Levels\X.cfg".
bool ConfigName(const std::string& name)
{
    // The size test also keeps size() - 4 in range and asks for at least one character before the
    // ending, which has to be in lower case.
    if (name.size() < 5 || name.size() > 200 || name.compare(name.size() - 4, 4, ".cfg") != 0)
        return false;
    std::string part;
    // Goes one step past the end and takes that as a backslash, so the last part meets the same
    // test as the others: Configs\Levels\X.cfg gives Configs, Levels and X.cfg. A leading or
    // doubled backslash gives an empty part and fails, as does "..", which would climb out of the
    // data folder. A colon or a forward slash ends in the last branch.
    for (size_t i = 0; i <= name.size(); ++i)
    {
        const char c = i < name.size() ? name[i] : '\\';
        if (c == '\\')
        {
            if (part.empty() || part == "." || part == "..")
                return false;
            part.clear();
        }
        else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')
            part += c;
        else
            return false;
    }
    return true;
}

// Takes 1 to 40 characters. The cast is needed because isalnum is undefined for negative char
// values.
bool PlainName(const std::string& name)
{
    if (name.empty() || name.size() > 40)
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// Writes straight into the caller's TrackDesc, which has to outlive it. Readers join their steps
// with &&, so the first word that does not fit ends them with false; Fail gives false too, which
// lets it stand at the end of a condition.
class Parser : public ToolWords
{
public:
    explicit Parser(TrackDesc* out) : out_(out) {}

    bool Line(const std::vector<std::string>& words) override
    {
        const std::string& w = words[0];
        // Alias takes levels.back(), which on an empty list would be undefined. A "variant" as the
        // first statement is refused here as well.
        if (w != "level" && out_->levels.empty())
            return Fail("a description starts with \"level NAME\"");
        // Words that share a reader are told apart inside it by Statement(): "level" and "variant"
        // in Level, "set" and "night" in Set, the five node kinds in Node. A new statement needs a
        // row here and a reader that deals with all its words.
        struct Statement
        {
            const char* word;
            bool (Parser::*read)();
        } static const kStatements[] = {
            {"level", &Parser::Level},     {"variant", &Parser::Level},  {"alias", &Parser::Alias},
            {"corner", &Parser::Corner},   {"width", &Parser::Width},    {"step", &Parser::Step},
            {"line", &Parser::StartLine},  {"verge", &Parser::Verge},    {"wall", &Parser::Wall},
            {"kerb", &Parser::Kerb},       {"infield", &Parser::Infield}, {"terrain", &Parser::Terrain},
            {"gantry", &Parser::Gantry},   {"sun", &Parser::Sun},        {"sky", &Parser::Sky},
            {"fog", &Parser::Fog},         {"dust", &Parser::Dust},      {"set", &Parser::Set},
            {"mist", &Parser::Mist},       {"night", &Parser::Set},
            {"waypoints", &Parser::Waypoints}, {"cameras", &Parser::Cameras}, {"grid", &Parser::Grid},
            {"topspeed", &Parser::TopSpeed}, {"grip", &Parser::Grip},    {"brake", &Parser::Brake},
            {"ramp", &Parser::Ramp},       {"water", &Parser::Water},    {"place", &Parser::Node},
            {"across", &Parser::Node},     {"along", &Parser::Node},     {"put", &Parser::Node},
            {"scatter", &Parser::Node},
        };
        for (const Statement& s : kStatements)
            if (w == s.word)
                return (this->*s.read)();
        return Fail("unknown statement \"" + w + "\"");
    }

private:
    bool Number(float* out) { return ToolWords::Number(out, 100000.0f); }
    bool Positive(float* out)
    {
        // Zero is refused along with negative values, which is what lets Node divide by an "along"
        // step.
        return Number(out) && (*out > 0 || Fail("\"" + Statement() + "\" needs values above 0"));
    }
    bool Colour(float* rgb)
    {
        // Fills three floats from rgb on, so Sky can pass sky[t] + 3 for its second colour: slots
        // 0 to 2 hold the top, 3 to 5 the horizon.
        for (int i = 0; i < 3; ++i)
            if (!Number(&rgb[i]))
                return false;
            else if (rgb[i] < 0 || rgb[i] > 255)
                return Fail("colours are 0 to 255");
        return true;
    }
    bool Name(std::string* out)
    {
        return Word(out) && (PlainName(*out) || Fail("\"" + *out + "\" is not a name of letters, digits and _"));
    }
    // "day" or "night": 0 or 1.
    bool Time(int* out)
    {
        std::string w;
        if (!Word(&w))
            return false;
        *out = w == "night";
        // An unknown word has already set 0, but the false result stops the callers' && before
        // they use it as an index.
        return w == "day" || w == "night" || Fail("expected \"day\" or \"night\", not \"" + w + "\"");
    }
    bool Side(TrackSide* out)
    {
        std::string w;
        if (!Word(&w))
            return false;
        *out = w == "inner" ? TrackSide::Inner : w == "outer" ? TrackSide::Outer : TrackSide::Both;
        return w == "inner" || w == "outer" || w == "both" ||
               Fail("expected \"inner\", \"outer\" or \"both\", not \"" + w + "\"");
    }
    template <typename F>
    void EachSide(TrackSide side, F f)
    {
        // Slot 0 is the inner side and 1 the outer, as in TrackDesc's arrays. Both passes the two
        // tests, so f runs twice.
        if (side != TrackSide::Outer)
            f(0);
        if (side != TrackSide::Inner)
            f(1);
    }

    bool Level()
    {
        // Serves "level" and "variant". Line lets nothing come before the level and a second one
        // is refused here, so it stays at index 0 with the variants behind it. Names must differ,
        // since a node's "only" finds its level by name.
        TrackLevelDesc level;
        if (Statement() == "level" && !out_->levels.empty())
            return Fail("a description holds one level; more are \"variant\"s");
        if (!Name(&level.name))
            return false;
        for (const TrackLevelDesc& l : out_->levels)
            if (l.name == level.name)
                return Fail("level " + level.name + " is already described");
        out_->levels.push_back(level);
        return End();
    }
    bool Alias()
    {
        std::string name;
        if (!Word(&name))
            return false;
        if (!ConfigName(name))
            return Fail("an alias is a configuration name of plain parts, such as Configs\\Levels\\X.cfg");
        // Goes to the level or variant described last, so the place of the line in the text
        // matters.
        out_->levels.back().aliases.push_back(name);
        return End();
    }
    bool Corner()
    {
        TrackCorner c{};
        c.line = LineNumber();
        if (!Number(&c.x) || !Number(&c.z))
            return false;
        // The radius is the one option that must be given. Options come in any order and a
        // repeated one replaces the earlier; the loop runs until no word is left, so End() is not
        // needed after it.
        bool radius = false;
        while (More())
        {
            std::string w;
            Word(&w);
            float degrees;
            if (w == "radius")
            {
                if (!Positive(&c.radius))
                    return false;
                radius = true;
            }
            else if (w == "bank")
            {
                if (!Number(&degrees))
                    return false;
                if (std::fabs(degrees) > 45)
                    return Fail("a bank is at most 45 degrees");
                // Kept in radians: a bank of 45 degrees, the most allowed to either side, becomes
                // about 0.785.
                c.bank = degrees * kDegrees;
            }
            else if (w == "height")
            {
                if (!Number(&c.height))
                    return false;
            }
            else if (w == "width")
            {
                if (!Positive(&c.width))
                    return false;
            }
            else
                return Fail("unexpected \"" + w + "\"");
        }
        if (!radius)
            return Fail("a corner needs \"radius R\"");
        out_->corners.push_back(c);
        return true;
    }
    bool Width() { return Positive(&out_->width) && End(); }
    bool Step() { return Positive(&out_->step) && End(); }
    bool StartLine() { return Number(&out_->line) && End(); }
    bool Verge()
    {
        TrackSide side;
        float width, rise = 0;
        if (!Side(&side) || !Number(&width))
            return false;
        // Read with Number rather than Positive because 0 is allowed, which puts a side back to
        // its default width.
        if (width < 0)
            return Fail("a verge's width is 0 or more");
        if (More())
        {
            std::string w;
            Word(&w);
            if (w != "rise")
                return Fail("unexpected \"" + w + "\"");
            if (!Number(&rise))
                return false;
        }
        // A side that is not named keeps its values: "verge both 4" and then "verge inner 2" leave
        // 2 and 4. A line without "rise" sets the rise to 0, even where an earlier line gave one.
        EachSide(side, [&](int i) { out_->verge[i] = width, out_->rise[i] = rise; });
        return End();
    }
    bool Wall()
    {
        TrackSide side;
        float height, thickness;
        if (!Side(&side) || !Positive(&height) || !Positive(&thickness))
            return false;
        EachSide(side, [&](int i) { out_->wallHeight[i] = height, out_->wallThickness[i] = thickness; });
        return End();
    }
    bool Kerb() { return Positive(&out_->kerb) && End(); }
    bool Infield()
    {
        out_->infield = true;
        return End();
    }
    bool Terrain()
    {
        // Margin and cell must be above 0, while the hills may also be 0.
        if (!Positive(&out_->terrainMargin) || !Positive(&out_->terrainCell) || !Number(&out_->hills))
            return false;
        if (out_->terrainCell < 2)
            return Fail("terrain cells are 2 m or more");
        return End();
    }
    bool Gantry() { return Positive(&out_->gantry) && End(); }
    bool Sun() { return Number(&out_->sunAzimuth) && Number(&out_->sunElevation) && End(); }
    bool Sky()
    {
        int t;
        // The order counts: Time has to set t before t picks the row, 0 for day and 1 for night.
        return Time(&t) && Colour(out_->sky[t]) && Colour(out_->sky[t] + 3) && End();
    }
    bool Fog()
    {
        int t;
        // START goes into the fourth slot of the row, behind the three colour parts.
        return Time(&t) && Colour(out_->fog[t]) && Positive(&out_->fog[t][3]) && End();
    }
    bool Dust()
    {
        return Word(&out_->dust) && Count(&out_->dustValues[0], 1000) && Count(&out_->dustValues[1], 1000) &&
               Count(&out_->dustValues[2], 1000) && End();
    }
    bool Mist()
    {
        return Word(&out_->mistSprite) && Word(&out_->mistColours) && Positive(&out_->mistDensity) && End();
    }
    bool Set()
    {
        std::string key, value;
        if (!Word(&key) || !Word(&value))
            return false;
        // The rest of the line belongs to the value, joined by single blanks: "set KEY 1 2 3"
        // keeps "1 2 3". Pairs are appended without a search for an equal key, so repeated keys
        // stay in the order written.
        while (More())
            value += " " + words_[at_++];
        (Statement() == "night" ? out_->nightSettings : out_->settings).emplace_back(key, value);
        return true;
    }
    bool Waypoints()
    {
        if (!Positive(&out_->waypointSpacing))
            return false;
        if (out_->waypointSpacing < 4)
            return Fail("waypoints are 4 m apart or more");
        return End();
    }
    bool Cameras()
    {
        return Count(&out_->cameraCount, 64) && Number(&out_->cameraHeight) && Number(&out_->cameraDistance) &&
               End();
    }
    bool Grid() { return Positive(&out_->gridRow) && Positive(&out_->gridColumn) && End(); }
    bool TopSpeed() { return Positive(&out_->topSpeed) && End(); }
    bool Grip() { return Positive(&out_->grip) && End(); }
    bool Brake() { return Positive(&out_->braking) && End(); }
    // A name for one of the level's own objects, not taken.
    bool ObjectName(std::string* out)
    {
        if (!Name(out))
            return false;
        // Ramps, water patches and the tool's own objects share one set of names. Nodes are left
        // out of the check, since a ramp is placed by nodes that bear its name.
        for (const char* made : kMadeObjects)
            if (*out == made)
                return Fail("\"" + *out + "\" is the name of an object the tool makes");
        for (const TrackRampDesc& r : out_->ramps)
            if (r.name == *out)
                return Fail("there is already a ramp \"" + *out + "\"");
        for (const TrackWaterDesc& w : out_->waters)
            if (w.name == *out)
                return Fail("there is already a water patch \"" + *out + "\"");
        return true;
    }
    bool Ramp()
    {
        // The floats of a ramp have no defaults. The chain below fills all four, or the ramp is
        // not added.
        TrackRampDesc r;
        if (!ObjectName(&r.name) || !Positive(&r.length) || !Number(&r.top) || !Positive(&r.width) ||
            !Positive(&r.height))
            return false;
        if (r.top < 0)
            return Fail("a ramp's top is 0 m long or more");
        out_->ramps.push_back(r);
        return End();
    }
    bool Water()
    {
        TrackWaterDesc w;
        if (!ObjectName(&w.name) || !Number(&w.d) || !Positive(&w.length))
            return false;
        out_->waters.push_back(w);
        return End();
    }
    bool Node()
    {
        TrackNodeDesc n{};
        // Kept for TrackText_Parse, which checks "only" after the reading and still has to name
        // this line.
        n.line = LineNumber();
        const std::string& w = Statement();
        n.kind = w == "place"    ? TrackNodeDesc::Kind::Place
                 : w == "across" ? TrackNodeDesc::Kind::Across
                 : w == "along"  ? TrackNodeDesc::Kind::Along
                 : w == "put"    ? TrackNodeDesc::Kind::Put
                                 : TrackNodeDesc::Kind::Scatter;
        // Read with Word and not Name, so a node's name may hold characters other than letters,
        // digits and _, within the limits below.
        if (!Word(&n.name))
            return false;
        if (n.name.compare(0, 2, "__") == 0 || n.name.find_first_of("/\\") != std::string::npos)
            return Fail("node names beginning \"__\" are the tool's markers, and none holds a / or \\");
        // Each case reads its words in the order of the statement; fields that a kind does not use
        // keep their defaults.
        bool read = false;
        switch (n.kind)
        {
        case TrackNodeDesc::Kind::Place: read = Number(&n.d) && Number(&n.across); break;
        case TrackNodeDesc::Kind::Across:
            read = Number(&n.d) && Count(&n.count, 64) && Number(&n.spacing);
            break;
        case TrackNodeDesc::Kind::Along:
            read = Number(&n.d) && Number(&n.to) && Positive(&n.step) && Number(&n.across);
            // The step is above 0 once read is true, so the division is defined. From 0 to 1000 by
            // 2 is exactly 500 steps and passes, to 1001 it fails; equal ends are 0 steps and
            // pass.
            if (read && (n.to < n.d || (n.to - n.d) / n.step > 500))
                return Fail("\"along\" runs forward, at most 500 steps");
            break;
        case TrackNodeDesc::Kind::Put: read = Number(&n.x) && Number(&n.z); break;
        case TrackNodeDesc::Kind::Scatter:
            read = Count(&n.count, 2000) && Number(&n.near) && Number(&n.far) && Count(&n.seed, 0xFFFFFFFFu);
            // The band must have some depth: 0 and 5 pass, 5 and 5 do not.
            if (read && !(n.far > n.near && n.near >= 0))
                return Fail("\"scatter\" needs NEAR from 0 and FAR beyond it");
            break;
        }
        if (!read)
            return false;
        // Options follow the fixed words in any order. "under" with a kind other than Place drops
        // through to the error.
        while (More())
        {
            std::string option;
            Word(&option);
            if (option == "up")
            {
                if (!Number(&n.up))
                    return false;
            }
            else if (option == "turn")
            {
                if (!Number(&n.turn))
                    return false;
            }
            else if (option == "under" && n.kind == TrackNodeDesc::Kind::Place)
            {
                if (!Word(&n.under))
                    return false;
            }
            else if (option == "only")
            {
                if (!Word(&n.only))
                    return false;
            }
            else
                return Fail("unexpected \"" + option + "\"");
        }
        out_->nodes.push_back(n);
        return true;
    }

    TrackDesc* out_;
};

// For faults found once the parser is done. Builds the "LINE: what" form, such as "12: no level
// "X"", and skips the message when error is null.
bool Fail(std::string* error, int line, const std::string& why)
{
    if (error)
        *error = std::to_string(line) + ": " + why;
    return false;
}
} // namespace

bool TrackText_Parse(const std::string& text, TrackDesc* out, std::string* error)
{
    *out = TrackDesc{};
    // The parser fills *out as it goes, so after a failure it still holds what came before the bad
    // line and is not a usable description.
    Parser parser(out);
    if (!parser.Read(text, error))
        return false;
    // Line refuses other statements before a level, so what arrives here is a text without a
    // single statement.
    if (out->levels.empty())
        return Fail(error, parser.LineNumber() - 1, "a description starts with \"level NAME\"");
    // Every level a node names must be described.
    for (const TrackNodeDesc& n : out->nodes)
    {
        // An empty "only" stands for all levels and passes at once.
        bool known = n.only.empty();
        for (const TrackLevelDesc& l : out->levels)
            known = known || l.name == n.only;
        if (!known)
            return Fail(error, n.line, "no level \"" + n.only + "\"");
    }
    return true;
}
