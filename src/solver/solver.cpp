#include "solver/solver.hpp"

#include <chrono>
#include <limits>
#include <unordered_set>

namespace solver {

namespace {

using Clock = std::chrono::steady_clock;

struct Search {
    Budget budget;
    Clock::time_point start = Clock::now();
    std::int64_t nodes = 0;
    bool out_of_budget = false;
    std::unordered_set<std::uint64_t> lost;  // positions fully searched without a win
    std::vector<Move> line;

    bool spent() {
        if (out_of_budget) return true;
        if (nodes >= budget.nodes) return out_of_budget = true;
        if ((nodes & 255) == 0 && budget.ms < std::numeric_limits<double>::infinity()) {
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (ms >= budget.ms) out_of_budget = true;
        }
        return out_of_budget;
    }

    bool dfs(const Position& p) {
        if (p.won()) return true;
        ++nodes;
        if (spent()) return false;
        const std::uint64_t h = p.hash();
        if (lost.count(h)) return false;
        std::vector<Move> ms;
        moves(p, ms);
        for (const Move& m : ms) {
            Position next = p;
            play(next, m);
            line.push_back(m);
            if (dfs(next)) return true;
            line.pop_back();
            if (out_of_budget) return false;
        }
        lost.insert(h);
        return false;
    }
};

}  // namespace

const char* verdict_name(Verdict v) {
    switch (v) {
        case Verdict::won:
            return "won";
        case Verdict::lost:
            return "lost";
        default:
            return "unknown";
    }
}

namespace {

Result search(const Position& start, const Budget& budget) {
    Search s;
    s.budget = budget;
    Result r;
    const bool won = s.dfs(start);
    r.nodes = s.nodes;
    r.ms = std::chrono::duration<double, std::milli>(Clock::now() - s.start).count();
    if (won) {
        r.verdict = Verdict::won;
        r.line = start.prefix;
        for (const Move& m : s.line)
            for (const Tap& t : m.taps()) r.line.push_back(t);
    } else {
        r.verdict = s.out_of_budget || !start.complete ? Verdict::unknown : Verdict::lost;
    }
    return r;
}

bool has_boosters(const Position& p) {
    for (int c : p.board.charges)
        if (c > 0) return true;
    return p.board.wild_free || !p.board.row.empty();
}

}  // namespace

Result solve(const Position& start, const Budget& budget) {
    if (!has_boosters(start)) return search(start, budget);
    // A line that spends nothing is the one a player wants: look for it first, with half the
    // budget, then with the charges and wild cards the board has.
    Position plain = start;
    plain.board.charges.fill(0);
    plain.board.wild_free = false;
    plain.board.row.clear();
    Budget half = budget;
    half.nodes = budget.nodes / 2;
    half.ms = budget.ms / 2;
    const Result first = search(plain, half);
    if (first.verdict == Verdict::won) return first;
    Budget rest = budget;
    rest.nodes = budget.nodes - first.nodes;
    rest.ms = budget.ms - first.ms;
    Result r = search(start, rest);
    r.nodes += first.nodes;
    r.ms += first.ms;
    return r;
}

}  // namespace solver
