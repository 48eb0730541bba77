// Alternating rounds: every side of a comparison runs once per round, the order turning from
// round to round, so a change of load on this shared machine falls on both sides alike.
// Each figure is given as min/median/max: a side's times over the rounds, and a ratio as the
// ratios of the two sides within each round.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace benchrounds {

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread SpreadOf(std::vector<double> values)
{
    Spread s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.min = values.front();
    s.max = values.back();
    const size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return s;
}

// A new temporary folder "<WYN_BENCH_DIR or /tmp>/<prefix>-XXXXXX": the medium measured.
inline std::string TempFolder(const std::string& prefix)
{
    const char* base = std::getenv("WYN_BENCH_DIR");
    std::string folder = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    if (!::mkdtemp(&folder[0])) {
        std::perror(folder.c_str());
        std::exit(1);
    }
    return folder;
}

class Rounds {
public:
    // A side returns the seconds of its timed part (set-up and checks stay outside it).
    using Side = std::function<double()>;

    void Add(const std::string& name, Side side)
    {
        m_order.push_back(name);
        m_sides[name] = std::move(side);
    }
    // Runs every side once per round; sync first, so no side pays for another's writes.
    void Run(int rounds)
    {
        for (int r = 0; r < rounds; ++r)
            for (size_t k = 0; k < m_order.size(); ++k) {
                const std::string& name = m_order[(k + size_t(r)) % m_order.size()];
                ::sync();
                m_times[name].push_back(m_sides[name]());
            }
    }
    Spread Seconds(const std::string& name) const { return SpreadOf(Times(name)); }
    // a / b within each round, times scale (for costs per item over different counts).
    Spread Ratio(const std::string& a, const std::string& b, double scale = 1) const
    {
        const std::vector<double>& x = Times(a);
        const std::vector<double>& y = Times(b);
        std::vector<double> ratios;
        for (size_t r = 0; r < std::min(x.size(), y.size()); ++r)
            if (y[r] > 0)
                ratios.push_back(x[r] / y[r] * scale);
        return SpreadOf(ratios);
    }
    void PrintTimes(double unit = 1e3, const char* unitName = "ms") const
    {
        for (const std::string& name : m_order) {
            const Spread s = Seconds(name);
            std::printf("  %-44s %9.1f / %9.1f / %9.1f %s\n", name.c_str(), s.min * unit, s.median * unit,
                        s.max * unit, unitName);
        }
    }
    // Prints a / b and whether its median meets target (none when target is 0).
    bool PrintRatio(const std::string& what, const std::string& a, const std::string& b, double target = 0,
                    double scale = 1) const
    {
        const Spread s = Ratio(a, b, scale);
        const bool met = target <= 0 || (s.median > 0 && s.median <= target);
        std::printf("  %-52s %6.2f / %6.2f / %6.2fx", what.c_str(), s.min, s.median, s.max);
        if (target > 0)
            std::printf("  (target %.2fx) %s", target, met ? "met" : "MISSED");
        std::printf("\n");
        return met;
    }

    static double Time(const std::function<void()>& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    const std::vector<double>& Times(const std::string& name) const
    {
        static const std::vector<double> none;
        auto it = m_times.find(name);
        return it == m_times.end() ? none : it->second;
    }
    std::vector<std::string> m_order;
    std::map<std::string, Side> m_sides;
    std::map<std::string, std::vector<double>> m_times;
};

}  // namespace benchrounds
