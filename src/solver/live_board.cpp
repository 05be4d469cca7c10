#include "solver/live_board.hpp"

#include <algorithm>

#include "board/card.hpp"
#include "board/deck.hpp"
#include "profile/data_manager.hpp"
#include "profile/tutorial_step.hpp"
#include "rules/rule_faces.hpp"
#include "rules/target_deck.hpp"
#include "tutorial/tutorial_script.hpp"

namespace solver {

namespace {

struct StockView {
    std::vector<rules::face>& s;
    int size() const { return static_cast<int>(s.size()); }
    int rank(int i) const { return s[static_cast<std::size_t>(i)].rank; }
    void set_rank(int i, int r) { s[static_cast<std::size_t>(i)].rank = r; }
    void swap(int a, int b) { std::swap(s[static_cast<std::size_t>(a)], s[static_cast<std::size_t>(b)]); }
};

// Whether tapping card i with nothing picked picks it (pairing rules).
bool first_pick(const model::Board& b, int i) {
    const model::Card& c = b.cards[static_cast<std::size_t>(i)];
    if (!b.free(i) || c.f.type != rules::kNormalType || c.f.empty()) return false;
    if (b.rule == rules::kSum13 && rules::is_king(c.f.rank)) return false;
    if (c.hp > 0) {
        if (c.padlock == rules::kWeb) return c.f.joker == rules::kNoJoker;
        return c.padlock == rules::kBomb;
    }
    return true;
}

// The live board as the model holds it, the pick and the armed booster included.
model::Board board_of(deck& d, bool& complete) {
    model::Board p = d.model_board();
    const bool pairing = rules::is_pairing(p.rule);
    for (const model::Card& c : p.cards) {
        if (!c.active) continue;
        // A suit-only card under the pairing rules also goes with the pile picked; left out.
        if (pairing && c.f.type == rules::kSuitOnlyCard) complete = false;
        // A bomb is counted at a tempo: a faster player may still beat a line the model calls lost.
        if (c.padlock == rules::kBomb) complete = false;
    }
    // destroy_one is tried on free cards only: a covered card it could take is left out.
    if (p.charges[model::kDestroyOne] > 0) complete = false;
    return p;
}

}  // namespace

model::Board live_board(deck& d) {
    bool complete = true;
    return board_of(d, complete);
}

std::vector<int> held_cards(deck& d) {
    std::vector<int> out;
    const TutorialScript* t = d.tutorialScript.get();
    if (!t) return out;
    for (const card* c : t->stock_holders())
        for (std::size_t i = 0; i < d.cards_on_board.size(); ++i)
            if (d.cards_on_board[i].get() == c) out.push_back(static_cast<int>(i));
    return out;
}

Position as_it_stands(deck& d) {
    Position p;
    p.board = board_of(d, p.complete);
    p.held = held_cards(d);
    return p;
}

Position dropping(Position p, bool pile_picked) {
    p.prefix.clear();
    model::Board& b = p.board;
    // An armed booster takes the next card tap: tapping its button again disarms it (and drops a
    // pick with it). A pick is dropped by tapping it again.
    if (b.armed >= 0) {
        p.prefix.push_back({Tap::bonus, b.armed});
    } else if (b.pick >= 0) {
        p.prefix.push_back({Tap::card, b.pick});
    } else if (pile_picked) {
        p.prefix.push_back({Tap::pile, -1});
    }
    if (rules::is_pairing(b.rule) && b.armed < 0 && b.pile_marked) {
        // A marked pile turns the next pile tap with a pick into its own unmarking: pick a card,
        // unmark the pile, drop the pick.
        model::Board after = b;
        for (const Tap& t : p.prefix) model::apply(after, t, nullptr);
        for (int i = 0; i < static_cast<int>(after.cards.size()); ++i)
            if (first_pick(after, i)) {
                p.prefix.insert(p.prefix.end(), {{Tap::card, i}, {Tap::pile, -1}, {Tap::card, i}});
                break;
            }
    }
    // The prefix's taps go through the model and take their time too (and a tap on a card a
    // lesson marks ends its hold).
    const std::vector<Tap> prefix = p.prefix;
    for (const Tap& t : prefix) play_tap(p, t);
    return p;
}

Position from_live(deck& d) {
    Position p = as_it_stands(d);
    // The pile's card picked with no board card: tapping the pile again drops it.
    const bool pile_picked = rules::is_pairing(p.board.rule) && !d.selected_card->is_empty();
    return dropping(std::move(p), pile_picked);
}

Position from_live_before_first_draw(deck& d) {
    Position p;
    p.board = board_of(d, p.complete);
    model::Board& b = p.board;
    b.pick = -1;
    b.armed = -1;
    b.pile_marked = false;
    // Before the first draw the guarantee reads the ranks as they are (no drift is due).
    std::vector<rules::draw_board_card> board;
    for (std::size_t i = 0; i < b.cards.size(); ++i) {
        const model::Card& c = b.cards[i];
        const card* live = d.GetCardByIndex(static_cast<int>(i));
        board.push_back(
            {c.f.rank, rules::is_rank(c.f.rank) && b.free(static_cast<int>(i)) && live && live->face_up});
    }
    b.pos = 0;
    b.unused = 0;
    b.pile.clear();
    b.top_from_board = false;
    if (!b.stock.empty()) {
        if (d.first_card_is_always_useful) {
            StockView s{b.stock};
            rules::guarantee_useful(s, 0, board, b.draw, b.rng, b.unused);
        }
        b.pile.push_back(b.stock.front());
    }
    return p;
}

}  // namespace solver
