#include "solver/position.hpp"

#include <algorithm>

#include "board/card.hpp"
#include "board/deck.hpp"
#include "rules/rule_faces.hpp"
#include "rules/target_deck.hpp"

namespace solver {

namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xBF58476D1CE4E5B9ull;
}

struct StockView {
    std::vector<rules::face>& s;
    int size() const { return static_cast<int>(s.size()); }
    int rank(int i) const { return s[static_cast<std::size_t>(i)].rank; }
    void set_rank(int i, int r) { s[static_cast<std::size_t>(i)].rank = r; }
    void swap(int a, int b) { std::swap(s[static_cast<std::size_t>(a)], s[static_cast<std::size_t>(b)]); }
};

rules::face top(const Position& p) { return p.pile.empty() ? rules::face{} : p.pile.back(); }

std::vector<rules::board_entry> entries(const Position& p) {
    std::vector<rules::board_entry> e;
    e.reserve(p.cards.size());
    for (std::size_t i = 0; i < p.cards.size(); ++i) {
        const Card& c = p.cards[i];
        e.push_back({static_cast<int>(i), c.f, c.padlock, c.hp, p.free(static_cast<int>(i))});
    }
    return e;
}

// The game's move search (deck::CheckAllAvaibleMoves) over the model.
bool has_moves(const Position& p, const rules::face& target, const rules::face& selection,
               const rules::face& pile) {
    std::vector<int> out;
    const auto e = entries(p);
    if (rules::is_pairing(p.rule))
        rules::pairing_moves(p.rule, e, selection, -1, pile, out);
    else
        rules::chain_moves(e, target, selection, out);
    return !out.empty();
}

bool plain(const Card& c) { return c.f.type == rules::kNormalType && c.f.joker == rules::kNoJoker; }

// How many cards lie only on this one: removing it frees them.
int frees(const Position& p, int i) {
    int n = 0;
    for (std::size_t k = 0; k < p.cards.size(); ++k) {
        if (!p.cards[k].active) continue;
        const auto& over = (*p.covered_by)[k];
        if (std::find(over.begin(), over.end(), i) == over.end()) continue;
        bool only = true;
        for (int o : over)
            if (o != i && p.cards[static_cast<std::size_t>(o)].active) only = false;
        if (only) ++n;
    }
    return n;
}

void draw(Position& p) {
    // The stock tap's bookkeeping, then the draw routine's steps A and D.
    p.deck_card_left -= 1;
    p.pos += 1;
    const rules::face previous = top(p);
    const bool chain = !rules::is_pairing(p.rule);
    if (p.pos < static_cast<int>(p.stock.size())) {
        // Under chain the selection is still the card being covered; the pairing rules have
        // dropped theirs and ask about the card being drawn.
        const rules::face drawn = p.stock[static_cast<std::size_t>(p.pos)];
        int free_cards = 0;
        for (std::size_t i = 0; i < p.cards.size(); ++i) free_cards += p.free(static_cast<int>(i)) ? 1 : 0;
        const bool few =
            (chain ? !has_moves(p, previous, previous, {}) : !has_moves(p, {}, {}, drawn)) && free_cards <= 2;
        std::vector<rules::draw_board_card> board;
        board.reserve(p.cards.size());
        for (std::size_t i = 0; i < p.cards.size(); ++i) {
            const Card& c = p.cards[i];
            board.push_back({rules::rank_after_tick(c.f.rank, c.padlock),
                             rules::is_rank(c.f.rank) && p.free(static_cast<int>(i))});
        }
        StockView s{p.stock};
        rules::decide_draw(s, p.pos, previous.rank, few, board, p.draw, p.rng, p.unused);
        if (!p.pile.empty()) {
            const bool missed =
                chain ? has_moves(p, previous, previous, {}) : has_moves(p, previous, {}, previous);
            if (!missed) p.unused += 1;
        }
        p.pile.push_back(p.stock[static_cast<std::size_t>(p.pos)]);
    }
    // Up and down cards drift once the card lands, when free.
    std::vector<bool> was_free(p.cards.size());
    for (std::size_t i = 0; i < p.cards.size(); ++i) was_free[i] = p.free(static_cast<int>(i));
    for (std::size_t i = 0; i < p.cards.size(); ++i) {
        Card& c = p.cards[i];
        if (was_free[i] && (c.padlock == rules::kUp || c.padlock == rules::kDown))
            c.f.rank = rules::rank_after_tick(c.f.rank, c.padlock);
    }
}

}  // namespace

bool Position::free(int i) const {
    const Card& c = cards[static_cast<std::size_t>(i)];
    if (!c.active) return false;
    for (int o : (*covered_by)[static_cast<std::size_t>(i)])
        if (cards[static_cast<std::size_t>(o)].active) return false;
    return true;
}

bool Position::won() const {
    for (const Card& c : cards)
        if (c.active) return false;
    return true;
}

std::uint64_t Position::hash() const {
    std::uint64_t h = 0x12345;
    for (const Card& c : cards)
        h = mix(h, c.active ? static_cast<std::uint64_t>(1 + c.hp * 16 + (c.f.rank + 1) * 4096) : 0);
    h = mix(h, static_cast<std::uint64_t>(pos));
    h = mix(h, static_cast<std::uint64_t>(deck_card_left));
    for (std::size_t i = static_cast<std::size_t>(std::max(0, pos)); i < stock.size(); ++i)
        h = mix(h, static_cast<std::uint64_t>(stock[i].rank + 100));
    for (const auto& f : pile)
        h = mix(h, static_cast<std::uint64_t>((f.rank + 100) * 8 + f.joker + f.type * 64));
    h = mix(h, static_cast<std::uint64_t>(unused));
    return mix(h, rng.digest());
}

std::vector<Tap> Move::taps() const {
    switch (kind) {
        case play_card:
        case pile_kill:
        case king:
        case knife:
            return {{Tap::card, a}};
        case draw:
            return {{Tap::stock, -1}};
        case pair:
            return {{Tap::card, a}, {Tap::card, b}};
        case pile_pair:
            return {{Tap::card, a}, {Tap::pile, -1}};
        case pile_king:
            return {{Tap::pile, -1}};
    }
    return {};
}

std::string tap_name(const Tap& t) {
    if (t.kind == Tap::stock) return "stock";
    if (t.kind == Tap::pile) return "pile";
    return std::to_string(t.index);
}

Position from_live(deck& d) {
    Position p;
    p.rule = rules::rule_of(d);
    auto covered = std::make_shared<std::vector<std::vector<int>>>();
    const auto& board = d.cards_on_board;
    for (std::size_t i = 0; i < board.size(); ++i) {
        Card m;
        std::vector<int> over;
        if (const card* c = board[i].get()) {
            m.f = rules::face_of(*c);
            m.padlock = static_cast<int>(c->padlock_model_selected);
            m.hp = c->current_padlock_hp;
            m.active = c->game_object().active_in_hierarchy() && !c->leaving;
            for (const auto& t : c->current_cards_over_me) {
                const pellavo::Transform* tt = t.get();
                if (!tt) continue;
                for (std::size_t k = 0; k < board.size(); ++k)
                    if (const card* o = board[k].get(); o && &o->transform() == tt)
                        over.push_back(static_cast<int>(k));
            }
            // Parts of the game the model leaves out: a proof of loss would not hold.
            if (m.active) {
                const bool chain_wild = !rules::is_pairing(p.rule) && m.f.type == rules::kWildCard;
                const bool knife_or_snake = m.f.type == rules::kKnifeCard || m.f.type == rules::kSnakeCard;
                if ((m.f.type != rules::kNormalType && !chain_wild && !knife_or_snake) ||
                    m.padlock == rules::kBomb)
                    p.complete = false;
                if (rules::is_pairing(p.rule) && (m.f.joker != rules::kNoJoker || m.hp > 0))
                    p.complete = false;
            }
        }
        p.cards.push_back(m);
        covered->push_back(std::move(over));
    }
    p.covered_by = std::move(covered);
    for (const auto& r : d.deck_cards) p.stock.push_back(r ? rules::face_of(*r) : rules::face{});
    p.pos = d.current_deck_position;
    p.deck_card_left = d.deck_card_left;
    for (const auto& r : d.target_deck_cards) p.pile.push_back(r ? rules::face_of(*r) : rules::face{});
    p.unused = d.Unused_card_count();
    p.draw = d.draw_rules_now();
    p.rng = pellavo::board_random();
    if (rules::is_pairing(p.rule) && !d.selected_card->is_empty()) {
        // A pick is dropped by tapping it again.
        if (const card* c = d.selected_card->board_card.get()) {
            for (std::size_t i = 0; i < board.size(); ++i)
                if (board[i].get() == c) p.prefix.push_back({Tap::card, static_cast<int>(i)});
        } else {
            p.prefix.push_back({Tap::pile, -1});
        }
    }
    return p;
}

Position from_live_before_first_draw(deck& d) {
    Position p = from_live(d);
    p.prefix.clear();
    // Before the first draw the guarantee reads the ranks as they are (no drift is due).
    std::vector<rules::draw_board_card> board;
    for (std::size_t i = 0; i < p.cards.size(); ++i) {
        const Card& c = p.cards[i];
        const card* live = d.GetCardByIndex(static_cast<int>(i));
        board.push_back(
            {c.f.rank, rules::is_rank(c.f.rank) && p.free(static_cast<int>(i)) && live && live->face_up});
    }
    p.pos = 0;
    p.unused = 0;
    p.pile.clear();
    if (!p.stock.empty()) {
        if (d.first_card_is_always_useful) {
            StockView s{p.stock};
            rules::guarantee_useful(s, 0, board, p.draw, p.rng, p.unused);
        }
        p.pile.push_back(p.stock.front());
    }
    return p;
}

void moves(const Position& p, std::vector<Move>& out) {
    out.clear();
    const int n = static_cast<int>(p.cards.size());
    const rules::face t = top(p);
    // A knife takes the first free snake with it, under every rule.
    bool has_knife = false;
    for (const Card& c : p.cards) has_knife = has_knife || (c.active && c.f.type == rules::kKnifeCard);
    if (has_knife) {
        const int snake = rules::first_free_snake(entries(p));
        if (snake >= 0)
            for (int i = 0; i < n; ++i)
                if (p.free(i) && p.cards[static_cast<std::size_t>(i)].f.type == rules::kKnifeCard)
                    out.push_back({Move::knife, i, snake, 40 + 3 * (frees(p, i) + frees(p, snake))});
    }
    if (!rules::is_pairing(p.rule)) {
        if (!t.empty() || t.type == rules::kWildCard) {
            for (int i = 0; i < n; ++i) {
                if (!p.free(i)) continue;
                const Card& c = p.cards[static_cast<std::size_t>(i)];
                // A wild card on the board always goes onto the pile, and then takes any card.
                if (c.f.type == rules::kWildCard) {
                    out.push_back({Move::play_card, i, -1, 8 + 3 * frees(p, i)});
                    continue;
                }
                if (c.f.type != rules::kNormalType) continue;
                if (c.hp > 0 && c.padlock == rules::kWeb) {
                    // The pile's top card flies onto the web; with a lone pile card that also
                    // draws, which the model leaves out.
                    if (rules::web_card_action(p.rule, c.f, t) == rules::web_action::pile_kill &&
                        p.pile.size() >= 2)
                        out.push_back({Move::pile_kill, i, -1, 5});
                    continue;
                }
                if (c.hp > 0 && c.padlock != rules::kBomb) continue;
                if (rules::open_card_action(p.rule, c.f, t) == rules::tap_action::play)
                    out.push_back({Move::play_card, i, -1, 10 + 3 * frees(p, i)});
            }
        }
    } else {
        const bool sum13 = p.rule == rules::kSum13;
        std::vector<int> open;
        for (int i = 0; i < n; ++i) {
            if (!p.free(i)) continue;
            const Card& c = p.cards[static_cast<std::size_t>(i)];
            if (!plain(c) || c.hp > 0) continue;
            if (sum13 && rules::is_king(c.f.rank)) {
                out.push_back({Move::king, i, -1, 30 + 3 * frees(p, i)});
                continue;
            }
            open.push_back(i);
        }
        if (sum13 && !t.empty() && rules::is_king(t.rank)) out.push_back({Move::pile_king, -1, -1, 25});
        for (std::size_t x = 0; x < open.size(); ++x) {
            const Card& a = p.cards[static_cast<std::size_t>(open[x])];
            for (std::size_t y = x + 1; y < open.size(); ++y) {
                const Card& b = p.cards[static_cast<std::size_t>(open[y])];
                if (rules::ranks_pair(p.rule, a.f.rank, b.f.rank))
                    out.push_back(
                        {Move::pair, open[x], open[y], 20 + 3 * (frees(p, open[x]) + frees(p, open[y]))});
            }
            if (!t.empty() && t.joker == rules::kNoJoker && rules::pile_rule_accepts(p.rule, a.f, t))
                out.push_back({Move::pile_pair, open[x], -1, 15 + 3 * frees(p, open[x])});
        }
    }
    if (p.deck_card_left > 1) out.push_back({Move::draw, -1, -1, 0});
    std::stable_sort(out.begin(), out.end(),
                     [](const Move& a, const Move& b) { return a.weight > b.weight; });
}

void play(Position& p, const Move& m) {
    auto remove = [&](int i) { p.cards[static_cast<std::size_t>(i)].active = false; };
    switch (m.kind) {
        case Move::play_card:
            p.pile.push_back(p.cards[static_cast<std::size_t>(m.a)].f);
            remove(m.a);
            p.unused = 0;
            break;
        case Move::pile_kill:
            p.pile.pop_back();
            p.cards[static_cast<std::size_t>(m.a)].hp -= 1;
            break;
        case Move::draw:
            draw(p);
            break;
        case Move::pair:
            remove(m.a);
            remove(m.b);
            break;
        case Move::king:
            remove(m.a);
            break;
        case Move::pile_pair:
            remove(m.a);
            p.pile.pop_back();
            break;
        case Move::pile_king:
            p.pile.pop_back();
            break;
        case Move::knife:
            remove(m.a);
            remove(m.b);
            break;
    }
}

}  // namespace solver
