#pragma once
// The draw's decisions as plain functions: which card the stock gives next under the useful-card
// guarantee, the same-rank rule and the rank changes. The board's draw and the solver both run
// these over their own stock, so a solver line meets exactly the cards the game deals.
//
// `Stock` offers: int size() const; int rank(int i) const; void set_rank(int i, int r);
// void swap(int a, int b).
#include <vector>

#include "model/match_logic.hpp"
#include "platform/random.hpp"

namespace rules {

// One board card as the guarantee sees it, in board order (empty places included).
struct draw_board_card {
    int rank = kEmptyRank;  // the rank it shows once the drawn card lands (drift applied)
    bool eligible = false;  // a real rank, free and face up
};

struct draw_rules {
    int rule = kChain;
    int n = 0;  // the useful-card threshold
    bool never_same = false;
    bool cheat_allowed = true;
    bool composed = true;  // honest guarantee (swap in a useful card) rather than a rank change
};

template <typename Stock>
void change_rank_by_one(Stock& s, int pos, pellavo::RandomStream& rng) {
    if (pos < 0 || pos >= s.size()) return;
    const int r = s.rank(pos);
    s.set_rank(pos, rng.range(0, 2) == 1 ? rank_up(r) : rank_down(r));
}

// Rewrites the card at `pos` to fit a free card; the useless-draw count starts again.
template <typename Stock>
void guarantee_cheat(Stock& s, int pos, const std::vector<draw_board_card>& board, const draw_rules& dr,
                     pellavo::RandomStream& rng, int& unused) {
    if (pos < 0 || pos >= s.size()) return;
    const int n = static_cast<int>(board.size());
    if (n == 0) return;
    const int start = rng.range(0, n);
    const draw_board_card* found = nullptr;
    for (int k = 0; k < n && !found; ++k)
        if (board[static_cast<std::size_t>((start + k) % n)].eligible)
            found = &board[static_cast<std::size_t>((start + k) % n)];
    if (!found) return;
    s.set_rank(pos, found->rank);
    if (dr.rule == kSum13)
        s.set_rank(pos, sum13_partner(s.rank(pos)));
    else if (dr.rule == kChain)
        change_rank_by_one(s, pos, rng);
    unused = 0;
}

// Brings a stock card that fits a free card to `pos`, else (when allowed) rewrites one.
template <typename Stock>
void guarantee_honest(Stock& s, int pos, const std::vector<draw_board_card>& board, const draw_rules& dr,
                      pellavo::RandomStream& rng, int& unused) {
    std::vector<int> wanted;
    for (const auto& b : board)
        if (b.eligible) wanted.push_back(b.rank);
    if (!wanted.empty()) {
        const int n = static_cast<int>(wanted.size());
        const int start = rng.range(0, n);
        for (int k = 0; k < n; ++k) {
            const int w = wanted[static_cast<std::size_t>((start + k) % n)];
            for (int i = pos; i >= 0 && i < s.size(); ++i)
                if (fits_wanted_rank(dr.rule, w, s.rank(i))) {
                    s.swap(i, pos);
                    return;
                }
        }
    }
    if (dr.cheat_allowed) guarantee_cheat(s, pos, board, dr, rng, unused);
}

template <typename Stock>
void guarantee_useful(Stock& s, int pos, const std::vector<draw_board_card>& board, const draw_rules& dr,
                      pellavo::RandomStream& rng, int& unused) {
    if (dr.composed)
        guarantee_honest(s, pos, board, dr, rng, unused);
    else
        guarantee_cheat(s, pos, board, dr, rng, unused);
}

template <typename Stock>
void never_same_rank(Stock& s, int pos, const draw_rules& dr, pellavo::RandomStream& rng) {
    if (pos < 0 || pos >= s.size()) return;
    if (!dr.composed) {
        change_rank_by_one(s, pos, rng);
        return;
    }
    const int r = s.rank(pos);
    for (int wanted : {rank_up(r), rank_down(r)})
        for (int i = pos; i < s.size(); ++i)
            if (s.rank(i) == wanted) {
                s.swap(i, pos);
                return;
            }
    if (dr.cheat_allowed) change_rank_by_one(s, pos, rng);
}

// The decision of a draw after the first: the card at `pos` is fixed here. `few_moves` is the
// board having no move and at most two free cards (the threshold halves); `previous_rank` the
// card the drawn one covers.
template <typename Stock>
void decide_draw(Stock& s, int pos, int previous_rank, bool few_moves,
                 const std::vector<draw_board_card>& board, const draw_rules& dr, pellavo::RandomStream& rng,
                 int& unused) {
    const int threshold = few_moves ? dr.n / 2 : dr.n;
    if (unused < threshold) {
        if (dr.never_same && s.rank(pos) == previous_rank) never_same_rank(s, pos, dr, rng);
    } else {
        guarantee_useful(s, pos, board, dr, rng, unused);
    }
}

}  // namespace rules
