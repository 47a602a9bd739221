/*
 * Turns a list of notes into chart text by sorting them, ranking their distinct pitches over the
 * strings, and gathering notes that start together into groups. Sustains and slurs are then
 * decided for a whole group, the slur by looking back one group, so the groups must be complete
 * and in time order first.
 */
#include "Tools/SoundNotes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

namespace
{
constexpr int kStrings = 5;
constexpr double kTogether = 0.0005; // seconds apart that still start together

struct Group
{
    double start = 0;
    double beatSeconds = 0;
    double held = 0; // the longest of its notes
    std::set<int> strings;
};

int64_t Milliseconds(double seconds)
{
    return int64_t(std::llround(seconds * 1000.0));
}
} // namespace

std::string SoundNotes_Chart(std::vector<ScoreNote> notes)
{
    std::stable_sort(notes.begin(), notes.end(), [](const ScoreNote& a, const ScoreNote& b) {
        return a.start < b.start || (a.start == b.start && a.pitch < b.pitch);
    });
    std::vector<int> pitches;
    for (const ScoreNote& n : notes)
        pitches.push_back(n.pitch);
    std::sort(pitches.begin(), pitches.end());
    pitches.erase(std::unique(pitches.begin(), pitches.end()), pitches.end());
    // The lowest pitch on the first string, the highest on the last.
    const auto stringOf = [&](int pitch) {
        // Integer division rounds down: with nine pitches, rank 3 gives 3 * 4 / 8 = 1. A lone
        // pitch goes to string 0, which also avoids dividing by zero.
        const size_t rank = size_t(std::lower_bound(pitches.begin(), pitches.end(), pitch) - pitches.begin());
        return pitches.size() > 1 ? int(rank * (kStrings - 1) / (pitches.size() - 1)) : 0;
    };

    std::vector<Group> groups;
    for (const ScoreNote& n : notes)
    {
        // The gap is measured from the group's first note, so a chain of close notes cannot
        // stretch it.
        if (groups.empty() || n.start - groups.back().start > kTogether)
            groups.push_back(Group{n.start, n.beatSeconds, 0, {}});
        Group& g = groups.back();
        // Two pitches of a chord that share a string leave one note.
        g.strings.insert(stringOf(n.pitch));
        g.held = std::max(g.held, n.held);
    }

    std::string lines;
    size_t count = 0;
    for (size_t i = 0; i < groups.size(); ++i)
    {
        const Group& g = groups[i];
        const bool sustain = g.held >= g.beatSeconds;
        bool slur = false;
        if (i > 0 && g.strings.size() == 1)
        {
            const Group& p = groups[i - 1];
            // With a beat of 0.5 s the gap may be up to about 0.167 s.
            slur = p.strings.size() == 1 && *p.strings.begin() != *g.strings.begin() &&
                   p.held < p.beatSeconds && g.start - p.start <= g.beatSeconds / 3.0 + kTogether;
        }
        for (int string : g.strings)
        {
            lines += std::to_string(Milliseconds(g.start)) + ":" + std::to_string(1 << string) + ":" +
                     std::to_string(sustain ? Milliseconds(g.held) : 0) + (slur ? ":1" : "") + "\n";
            ++count;
        }
    }
    return std::to_string(count) + "\n" + lines;
}
