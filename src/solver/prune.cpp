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

// Whether card `top` lies on card `under`, directly or through other cards still on the board.
bool lies_on(const model::Board& b, int top, int under) {
    std::vector<int> todo{under};
    std::vector<bool> seen(b.cards.size(), false);
    while (!todo.empty()) {
        const int u = todo.back();
        todo.pop_back();
        for (int o : (*b.covered_by)[static_cast<std::size_t>(u)]) {
            if (!b.cards[static_cast<std::size_t>(o)].active || seen[static_cast<std::size_t>(o)]) continue;
            if (o == top) return true;
            seen[static_cast<std::size_t>(o)] = true;
            todo.push_back(o);
        }
    }
    return false;
}

// With no draw left: two cards that can only pair with each other, one lying on the other.
bool pair_locked(const model::Board& b, const std::array<int, rules::kRankCount>& board,
                 const std::array<int, rules::kRankCount>& piled) {
    if (!b.covered_by) return false;
    auto locked = [&](int r, int s) {
        int x = -1, y = -1;
        for (std::size_t i = 0; i < b.cards.size(); ++i) {
            const model::Card& c = b.cards[i];
            if (!c.active || (c.f.rank != r && c.f.rank != s)) continue;
            (x < 0 ? x : y) = static_cast<int>(i);
        }
        return x >= 0 && y >= 0 && (lies_on(b, x, y) || lies_on(b, y, x));
    };
    for (int r = 0; r < rules::kRankCount; ++r) {
        const auto a = static_cast<std::size_t>(r);
        if (b.rule == rules::kMatchSameRank) {
            if (board[a] == 2 && piled[a] == 0 && locked(r, r)) return true;
        } else if (r <= 5) {
            const auto p = static_cast<std::size_t>(11 - r);
            if (board[a] == 1 && board[p] == 1 && piled[a] == 0 && piled[p] == 0 && locked(r, 11 - r))
                return true;
        }
    }
    return false;
}

}  // namespace

std::uint64_t position_key(const model::Board& b) {
    if (draws_left(b) > 0 || !b.covered_by || !only_plain_cards(b)) return b.hash();
    std::vector<bool> under(b.cards.size(), false);  // some card on the board lies on it
    for (std::size_t k = 0; k < b.cards.size(); ++k)
        if (b.cards[k].active)
            for (int o : (*b.covered_by)[k]) under[static_cast<std::size_t>(o)] = true;
    model::Board rest = b;
    std::array<std::uint64_t, rules::kRankCount> loose{};
    bool any = false;
    for (std::size_t i = 0; i < b.cards.size(); ++i)
        if (b.cards[i].active && !under[i] && b.free(static_cast<int>(i))) {
            ++loose[static_cast<std::size_t>(b.cards[i].f.rank)];
            rest.cards[i].active = false;
            any = true;
        }
    if (!any) return b.hash();
    std::uint64_t h = rest.hash() ^ 0xA5A5A5A5ull;
    for (std::uint64_t n : loose) h = (h ^ (n + 1)) * 0x9E3779B97F4A7C15ull;
    return h;
}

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
    if (!only_plain_cards(b) || stock_may_change(b)) return false;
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
    std::array<int, rules::kRankCount> piled{};
    for (const rules::face& f : b.pile) {
        if (!plain(f)) return false;
        ++source[static_cast<std::size_t>(f.rank)];
        ++piled[static_cast<std::size_t>(f.rank)];
    }
    if (draws_left(b) == 0 && pair_locked(b, board, piled)) return true;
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

int forced_move(const model::Board& b, const std::vector<Move>& moves) {
    if (!rules::is_pairing(b.rule) || draws_left(b) > 0 || !only_plain_cards(b)) return -1;
    std::array<int, rules::kRankCount> count{}, on_pile{};
    for (const model::Card& c : b.cards)
        if (c.active) ++count[static_cast<std::size_t>(c.f.rank)];
    for (const rules::face& f : b.pile) {
        if (!plain(f)) return -1;
        ++on_pile[static_cast<std::size_t>(f.rank)];
    }
    const bool sum13 = b.rule == rules::kSum13;
    auto cnt = [&](int r) { return count[static_cast<std::size_t>(r)]; };
    auto piled = [&](int r) { return on_pile[static_cast<std::size_t>(r)]; };
    auto rank = [&](int i) { return b.cards[static_cast<std::size_t>(i)].f.rank; };
    const rules::face* top = b.top();
    for (std::size_t k = 0; k < moves.size(); ++k) {
        const Move& m = moves[k];
        switch (m.kind) {
            case Move::king:
            case Move::pile_king:
                // A King goes alone and takes nothing from any other card.
                return static_cast<int>(k);
            case Move::pair: {
                // Under no draw the pile gains nothing: two cards whose rank (or ranks) nothing
                // else on the board or the pile shares can only go together.
                const int r = rank(m.a), s = rank(m.b);
                if (sum13 ? cnt(r) == 1 && cnt(s) == 1 && piled(r) == 0 && piled(s) == 0
                          : cnt(r) == 2 && piled(r) == 0)
                    return static_cast<int>(k);
                break;
            }
            case Move::pile_pair: {
                // The only card that can take the pile's top, and it can take nothing else: the
                // top shuts every other pile card away until it goes.
                if (!top) break;
                const int r = rank(m.a);
                if (sum13 ? cnt(r) == 1 && cnt(top->rank) == 0 : cnt(r) == 1) return static_cast<int>(k);
                break;
            }
            default:
                break;
        }
    }
    return -1;
}

}  // namespace solver
