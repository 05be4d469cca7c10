// The search on small boards built as model values: what a lesson's hold on the stock does to a
// line.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "solver/solver.hpp"

namespace {

using solver::Tap;

rules::face spade(int rank) { return {1, rank, rules::kNormalType, rules::kNoJoker}; }

// Chain, a 5 on the pile: cards 0..n-1 face up with `ranks`, `under[i]` the cards lying on card
// i, and the stock still to come (drawn in order; no guarantee rewrites it).
solver::Position chain_board(const std::vector<int>& ranks, const std::vector<std::vector<int>>& under,
                             const std::vector<int>& stock) {
    solver::Position p;
    model::Board& b = p.board;
    b.rule = rules::kChain;
    for (int r : ranks) b.cards.push_back({spade(r), rules::kNoPadlock, 0, 0, true, true});
    auto covered = std::make_shared<std::vector<std::vector<int>>>(under);
    covered->resize(ranks.size());
    b.covered_by = covered;
    b.over_spot = covered;
    b.stock.push_back(spade(4));
    for (int r : stock) b.stock.push_back(spade(r));
    b.deck_card_left = static_cast<int>(b.stock.size());
    b.pile.push_back(b.stock.front());
    b.draw = {rules::kChain, 1000, false, false, true};
    return p;
}

std::string line_of(const solver::Result& r) {
    std::string s;
    for (const Tap& t : r.line) s += solver::tap_name(t) + " ";
    return s;
}

}  // namespace

TEST(LessonHold, ALineUnderTheHoldEndsItBeforeItsFirstDraw) {
    // A 6 and an Ace on the board, a 5 under the Ace, a 5 on the pile; the stock brings a 2, then
    // a 7. The one win draws first: the 2 takes the Ace, the 7 the 6, and the 5 freed goes on it.
    const solver::Position open = chain_board({5, 0, 4}, {{}, {}, {1}}, {1, 6});
    const solver::Result free_line = solver::solve(open);
    ASSERT_EQ(free_line.verdict, solver::Verdict::won) << line_of(free_line);
    EXPECT_EQ(free_line.line.front().kind, Tap::stock) << line_of(free_line);

    // A lesson marking the 6 (card 0, the only move) holds the stock: the 6 must go first, and
    // then nothing wins.
    solver::Position held = open;
    held.held = {0};
    const solver::Result r = solver::solve(held);
    EXPECT_EQ(r.verdict, solver::Verdict::lost) << line_of(r);

    // Marking the Ace too, which nothing takes now: a tap on it ends the lesson (the card says
    // no), and the free line goes on from there.
    held.held = {0, 1};
    const solver::Result tap_first = solver::solve(held);
    ASSERT_EQ(tap_first.verdict, solver::Verdict::won) << line_of(tap_first);
    ASSERT_GE(tap_first.line.size(), 2u);
    EXPECT_EQ(tap_first.line[0], (Tap{Tap::card, 1})) << line_of(tap_first);
    EXPECT_EQ(tap_first.line[1].kind, Tap::stock) << line_of(tap_first);
}

namespace {

// Every state the model reaches by single taps (cards, stock, pile), with no table, folding,
// bound or forced move: whether one is won. Independent of the solver's moves and pruning.
bool some_tap_sequence_wins(const model::Board& start) {
    std::set<std::uint64_t> seen;
    std::vector<model::Board> todo{start};
    seen.insert(start.hash());
    while (!todo.empty()) {
        const model::Board b = std::move(todo.back());
        todo.pop_back();
        if (b.won()) return true;
        std::vector<Tap> taps{{Tap::stock, -1}, {Tap::pile, -1}};
        for (int i = 0; i < static_cast<int>(b.cards.size()); ++i) taps.push_back({Tap::card, i});
        for (const Tap& t : taps) {
            model::Board next = b;
            if (model::apply(next, t, nullptr) != model::Refusal::none) continue;
            if (seen.insert(next.hash()).second) todo.push_back(std::move(next));
        }
    }
    return false;
}

// A small board of `n` plain cards, each lying on up to two of the cards before it, and a
// stock of `draws` cards to come, from one seed.
solver::Position random_board(int rule, int n, int draws, bool guarantees, std::uint64_t seed) {
    pellavo::RandomStream r(seed);
    std::vector<int> ranks;
    std::vector<std::vector<int>> under(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        ranks.push_back(r.range(0, 13));
        for (int k = 0; k < 2 && i > 0; ++k)
            if (r.range(0, 3) == 0) under[static_cast<std::size_t>(r.range(0, i))].push_back(i);
    }
    std::vector<int> stock;
    for (int i = 0; i < draws; ++i) stock.push_back(r.range(0, 13));
    solver::Position p = chain_board(ranks, under, stock);
    model::Board& b = p.board;
    b.rule = rule;
    b.draw.rule = rule;
    if (guarantees) b.draw = {rule, 2, true, true, true};
    b.rng.seed(seed);
    return p;
}

}  // namespace

// The solver's verdict on small boards of each rule against every single-tap sequence the model
// allows: the table, the folding of the pile and the stock and the bound never
// turn a won board into a lost one, nor the other way.
TEST(SearchPruning, VerdictsMatchAnExhaustiveSearchOfEveryTap) {
    int lost = 0, won = 0;
    for (int rule : {rules::kChain, rules::kSum13, rules::kMatchSameRank})
        for (bool guarantees : {false, true})
            for (std::uint64_t seed = 1; seed <= 200; ++seed) {
                const solver::Position p = random_board(rule, 4 + static_cast<int>(seed % 5),
                                                        3 + static_cast<int>(seed % 4), guarantees, seed);
                const solver::Result r = solver::solve(p, {2'000'000});
                ASSERT_NE(r.verdict, solver::Verdict::unknown);
                const bool exhaustive = some_tap_sequence_wins(p.board);
                EXPECT_EQ(r.verdict == solver::Verdict::won, exhaustive)
                    << "rule " << rule << " seed " << seed << (guarantees ? " with guarantees" : "");
                (exhaustive ? won : lost) += 1;
            }
    // Both verdicts are tried many times.
    EXPECT_GT(lost, 60);
    EXPECT_GT(won, 60);
}
