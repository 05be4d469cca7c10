#include "solver/solver.hpp"

#include <chrono>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "solver/prune.hpp"

namespace solver {

namespace {

using Clock = std::chrono::steady_clock;

// Positions searched to the end without a win, by key. Open addressing over a power-of-two table
// that doubles as it fills, up to kLostTableBytes; once that full, a new key takes its home slot.
// Forgetting a position only costs searching it again, so the bound never changes a verdict.
class LostTable {
  public:
    static constexpr std::size_t kLostTableBytes = std::size_t{64} << 20;
    static constexpr std::size_t kProbes = 8;

    bool contains(std::uint64_t key) const {
        if (slots_.empty()) return false;
        key = nonzero(key);
        for (std::size_t i = 0, at = home(key); i < kProbes; ++i, at = (at + 1) & mask_)
            if (slots_[at] == key) return true;
        return false;
    }

    void insert(std::uint64_t key) {
        key = nonzero(key);
        if (slots_.empty()) resize(std::size_t{1} << 12);
        if (place(key)) return;
        if (slots_.size() * sizeof(std::uint64_t) < kLostTableBytes) {
            resize(slots_.size() * 2);
            if (place(key)) return;
        }
        slots_[home(key)] = key;  // full at its bound: the newest position wins the slot
    }

  private:
    std::vector<std::uint64_t> slots_;  // 0: empty
    std::size_t mask_ = 0;
    std::size_t used_ = 0;

    static std::uint64_t nonzero(std::uint64_t k) { return k ? k : 1; }
    std::size_t home(std::uint64_t k) const { return static_cast<std::size_t>(k ^ (k >> 29)) & mask_; }

    bool place(std::uint64_t key) {
        // Keep the table at most half full below its bound, so probes stay short.
        if (2 * (used_ + 1) > slots_.size() && slots_.size() * sizeof(std::uint64_t) < kLostTableBytes)
            return false;
        for (std::size_t i = 0, at = home(key); i < kProbes; ++i, at = (at + 1) & mask_) {
            if (slots_[at] == key) return true;
            if (slots_[at] == 0) {
                slots_[at] = key;
                ++used_;
                return true;
            }
        }
        return false;
    }

    void resize(std::size_t size) {
        std::vector<std::uint64_t> old = std::move(slots_);
        slots_.assign(size, 0);
        mask_ = size - 1;
        used_ = 0;
        for (std::uint64_t k : old)
            if (k && !place(k)) slots_[home(k)] = k;
    }
};

struct Search {
    Budget budget;
    Clock::time_point start = Clock::now();
    std::int64_t nodes = 0;
    bool out_of_budget = false;
    LostTable& lost;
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

    // A position found in the table still counts as a node: the budget counts lookups.
    bool dfs(const Position& p) {
        if (p.won()) return true;
        ++nodes;
        if (spent()) return false;
        if (hopeless(p.board)) return false;
        const std::uint64_t h = p.hash();
        if (lost.contains(h)) return false;
        std::vector<Move> ms;
        moves(p, ms);
        for (const Move& m : ms) {
            Position next = p;
            play(next, m);
            fold(next.board);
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

// `lost` may carry positions an earlier search proved lost: a position is the same whatever
// the search that met it.
Result search(const Position& start, const Budget& budget, LostTable& lost) {
    Search s{budget, Clock::now(), 0, false, lost, {}};
    Result r;
    Position root = start;
    fold(root.board);
    const bool won = s.dfs(root);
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
    LostTable lost;
    if (!has_boosters(start)) return search(start, budget, lost);
    // A line that spends nothing is the one a player wants: look for it first, with half the
    // budget, then with the charges and wild cards the board has.
    Position plain = start;
    plain.board.charges.fill(0);
    plain.board.wild_free = false;
    plain.board.row.clear();
    Budget half = budget;
    half.nodes = budget.nodes / 2;
    half.ms = budget.ms / 2;
    // A position of this search with nothing left to spend is one the first search met.
    const Result first = search(plain, half, lost);
    if (first.verdict == Verdict::won) return first;
    Budget rest = budget;
    rest.nodes = budget.nodes - first.nodes;
    rest.ms = budget.ms - first.ms;
    Result r = search(start, rest, lost);
    r.nodes += first.nodes;
    r.ms += first.ms;
    return r;
}

}  // namespace solver
