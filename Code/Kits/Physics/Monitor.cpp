// Named timing monitors on the steady clock.
#include "Kits/Physics/Havok.h"

#include <chrono>
#include <string>
#include <vector>

namespace Havok
{
namespace
{
// A monitor's lifetime, from construction to destruction, is added to a process-wide list with one
// entry for each name, which the static queries search from the front.
struct Totals
{
    std::string name;
    double seconds;
    uint64_t calls;
};

bool g_timing = false;
std::vector<Totals> g_totals;

int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Totals* Find(const char* name)
{
    for (Totals& t : g_totals)
        if (t.name == name)
            return &t;
    return nullptr;
}
} // namespace

// Whether to record is settled here: switching timing on or off later does not affect a monitor
// already running. The start time's initialiser reads m_name, so the class must declare that
// member first.
Monitor::Monitor(const char* name) : m_name(g_timing ? name : nullptr), m_start(m_name ? Now() : 0) {}

Monitor::~Monitor()
{
    if (!m_name)
        return;
    const double elapsed = double(Now() - m_start) * 1e-9;
    Totals* totals = Find(m_name);
    if (!totals)
    {
        g_totals.push_back({m_name, 0.0, 0});
        // Taken after the push, which may move the entries.
        totals = &g_totals.back();
    }
    totals->seconds += elapsed;
    ++totals->calls;
}

void Monitor::setTiming(bool on)
{
    g_timing = on;
}

bool Monitor::timing()
{
    return g_timing;
}

double Monitor::seconds(const char* name)
{
    const Totals* totals = Find(name);
    return totals ? totals->seconds : 0.0;
}

uint64_t Monitor::calls(const char* name)
{
    const Totals* totals = Find(name);
    return totals ? totals->calls : 0;
}

void Monitor::reset()
{
    // The swap gives the storage back too, where clear() would keep it.
    std::vector<Totals>().swap(g_totals);
}
} // namespace Havok
