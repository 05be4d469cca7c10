#include "solver/prune.hpp"

#include <array>
#include <cstddef>

namespace solver {

namespace {

bool plain(const rules::face& f) {
    return f.type == rules::kNormalType && f.joker == rules::kNoJoker && rules::is_rank(f.rank);
}

bool plain(const model::Card& c) { return plain(c.f) && c.padlock == rules::kNoPadlock && c.hp <= 0; }

bool has_web(const model::Board& b) {
    for (const model::Card& c : b.cards)
        if (c.active && c.padlock == rules::kWeb && c.hp > 0) return true;
    return false;
}

// Every card on the board is a plain card with no obstacle, and nothing beside the board can
// add a card or take one.
bool only_plain_cards(const model::Board& b) {
    for (int k : b.charges)
        if (k > 0) return false;
    if (b.wild_free || !b.row.empty() || b.armed >= 0) return false;
    for (const model::Card& c : b.cards)
        if (c.active && !plain(c)) return false;
    return true;
}

int draws_left(const model::Board& b) { return b.deck_card_left > 1 ? b.deck_card_left - 1 : 0; }

// A draw may rewrite a stock card's rank (the guarantee's or the same-rank rule's rank change)
// rather than only bring another stock card forward.
bool stock_may_change(const model::Board& b) {
    if (draws_left(b) == 0) return false;
    if (b.draw.composed && !b.draw.cheat_allowed) return false;
    const bool guarantee = b.unused + draws_left(b) >= b.draw.n / 2;
    return guarantee || b.draw.never_same;
}

// Under the pairing rules, whether the pile's card `f` can still leave the pile: a King alone
// (sum13), or a board card that pairs with it.
bool pile_card_can_leave(const model::Board& b, const rules::face& f) {
    if (!plain(f)) return true;
    if (b.rule == rules::kSum13 && rules::is_king(f.rank)) return true;
    for (const model::Card& c : b.cards) {
        if (!c.active) continue;
        if (!plain(c)) return true;
        if (rules::ranks_pair(b.rule, c.f.rank, f.rank)) return true;
    }
    return false;
}

}  // namespace

void fold(model::Board& b) {
    if (!rules::is_pairing(b.rule)) {
        // Under chain the pile only shows its top card, unless a web can pull the top off.
        if (b.pile.size() >= 2 && !has_web(b)) b.pile.erase(b.pile.begin(), b.pile.end() - 1);
    } else if (b.pile.size() >= 2 && only_plain_cards(b)) {
        // A pile card that can never leave hides the cards under it for good.
        for (std::size_t i = b.pile.size(); i-- > 1;)
            if (!pile_card_can_leave(b, b.pile[i])) {
                b.pile.erase(b.pile.begin(), b.pile.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
    // With no draw left, the stock and what steers its draws play no part any more (the board
    // stream also picks the shuffle's places and destroy_some_card's cards: kept while they can).
    if (draws_left(b) == 0 && b.charges[model::kShuffle] <= 0 && b.charges[model::kDestroySome] <= 0 &&
        !b.stock.empty()) {
        b.stock.clear();
        b.pos = 0;
        b.unused = 0;
        b.rng = pellavo::RandomStream{};
    }
}

bool hopeless(const model::Board& b) {
    if (b.exploded) return true;
    if (stock_may_change(b) || !only_plain_cards(b)) return false;
    // The ranks still to come, and on the pile (a card under others may come back to the top).
    std::array<int, rules::kRankCount> board{}, source{};
    for (const model::Card& c : b.cards)
        if (c.active) ++board[static_cast<std::size_t>(c.f.rank)];
    const std::size_t first = static_cast<std::size_t>(b.pos) + 1;
    if (draws_left(b) > 0)
        for (std::size_t i = first; i < b.stock.size(); ++i) {
            if (!plain(b.stock[i])) return false;
            ++source[static_cast<std::size_t>(b.stock[i].rank)];
        }
    if (!rules::is_pairing(b.rule)) {
        // Chain: only the top of the pile counts (nothing pulls it off without webs).
        if (const rules::face* t = b.top()) {
            if (!plain(*t)) return false;
            ++source[static_cast<std::size_t>(t->rank)];
        }
        for (int r = 0; r < rules::kRankCount; ++r) {
            if (board[static_cast<std::size_t>(r)] == 0) continue;
            const auto up = static_cast<std::size_t>(rules::rank_up(r));
            const auto down = static_cast<std::size_t>(rules::rank_down(r));
            if (board[up] + board[down] + source[up] + source[down] == 0) return true;
        }
        return false;
    }
    for (const rules::face& f : b.pile) {
        if (!plain(f)) return false;
        ++source[static_cast<std::size_t>(f.rank)];
    }

    if (b.rule == rules::kMatchSameRank) {
        // An odd count of a rank on the board needs one from the pile or the stock.
        for (std::size_t r = 0; r < board.size(); ++r)
            if (board[r] % 2 == 1 && source[r] == 0) return true;
        return false;
    }
    // Sum 13: each card needs a partner of the other rank, from the board or from the pile and
    // the stock; a King goes alone.
    for (int r = 0; r <= 5; ++r) {
        const auto a = static_cast<std::size_t>(r);
        const auto p = static_cast<std::size_t>(11 - r);
        if (board[a] > board[p] + source[p] || board[p] > board[a] + source[a]) return true;
    }
    return false;
}

}  // namespace solver
