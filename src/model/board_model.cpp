/*
 * Plays taps on a card board: an input names a card, the stock, the pile, a booster or a wild
 * card, and the board is changed in place while events record what happened. The Board form of
 * apply picks the tap handler, then turns up newly freed cards and looks for a win. The Model form
 * wraps it, keeping a copy of the board from before a move so that undo can put it back. Handlers
 * share the pick, the armed booster, the streak and the pile flags, so the order in which they
 * drop or read these matters. tick runs apart from taps and counts down the bombs.
 */
#include "model/board_model.hpp"

#include <algorithm>

#include "model/booster_logic.hpp"

namespace model {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Folds one value into a running hash. The result depends on the sequence of the values, so
// Board::hash has to feed its fields in a fixed order.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xBF58476D1CE4E5B9ull;
}

// The stock as the draw's decisions see it. `followed` tracks one card through the swaps: the
// board controller's current card is the record that was drawn, wherever a swap puts it.
struct StockView {
    // A reference to the board's own stock, so swaps and rank changes made through the view are
    // lasting changes to the board.
    std::vector<rules::face>& s;
    // Index of the tracked record: starting at 5, swap(5, 9) makes it 9 and a later swap(9, 2)
    // makes it 2.
    int followed = -1;
    int size() const { return static_cast<int>(s.size()); }
    int rank(int i) const { return s[at(i)].rank; }
    void set_rank(int i, int r) { s[at(i)].rank = r; }
    void swap(int a, int b) {
        std::swap(s[at(a)], s[at(b)]);
        if (followed == a)
            followed = b;
        else if (followed == b)
            followed = a;
    }
};

// Collects events when someone listens.
struct Out {
    // May be null, in which case add does nothing; that is how check tries an input without
    // collecting events.
    Events* e;
    void add(Event::Kind k, int a = -1, int b = -1) const {
        if (e) e->list.push_back({k, a, b});
    }
};

bool pairing(const Board& b) { return rules::is_pairing(b.rule); }

// The card that plays are judged against. A closed pile still holds its cards but answers with a
// default face, just as an empty one does.
rules::face top_face(const Board& b) {
    return b.pile.empty() || b.pile_closed ? rules::face{} : b.pile.back();
}

// The pile's top card remembers whether it was played there from the board: such a card pays its
// place in the streak when paired, like any board card. A card uncovered on the pile does not.
void push_pile(Board& b, const rules::face& f, bool from_board) {
    // Any push reopens a closed pile, which is how a wild card brings play back after the stock
    // has run out.
    b.pile.push_back(f);
    b.pile_closed = false;
    b.top_from_board = from_board;
}

// The pile must not be empty, since pop_back on an empty vector is undefined; callers check this
// first.
void pop_pile(Board& b) {
    b.pile.pop_back();
    b.top_from_board = false;
}

void clear_pile(Board& b) {
    b.pile.clear();
    b.top_from_board = false;
}

void raise_streak(Board& b) { b.streak = std::min(b.streak + 1, rules::kMaxStreak); }

// Lists removed cards too, flagged as not free, so that an entry's place and its index both equal
// the card's index on the board.
std::vector<rules::board_entry> entries(const Board& b) {
    std::vector<rules::board_entry> e;
    e.reserve(b.cards.size());
    for (std::size_t i = 0; i < b.cards.size(); ++i) {
        const Card& c = b.cards[i];
        e.push_back({static_cast<int>(i), c.f, c.padlock, c.hp, b.free(static_cast<int>(i))});
    }
    return e;
}

// The game's move search over the board.
bool has_moves(const Board& b, const rules::face& target, const rules::face& selection,
               const rules::face& pile) {
    // The pairing rules use only `selection` and `pile`, the chain rules only `target` and
    // `selection`; callers pass an empty face for what does not apply.
    std::vector<int> out;
    const auto e = entries(b);
    if (pairing(b))
        rules::pairing_moves(b.rule, e, selection, -1, pile, out);
    else
        rules::chain_moves(e, target, selection, out);
    return !out.empty();
}

// Only turns cards up. Turning a card face down again happens in shuffle, the one place where a
// free card can become covered.
void refresh_faces(Board& b) {
    for (std::size_t i = 0; i < b.cards.size(); ++i) {
        Card& c = b.cards[i];
        if (c.active && !c.face_up && b.free(static_cast<int>(i))) c.face_up = true;
    }
}

// A card that leaves the board with its score: the streak grows and pays its place.
void score_card(Board& b, const Out& out) {
    // The streak rises before it is priced, so a card taken at streak 0 is paid the value for 1.
    raise_streak(b);
    const int v = rules::streak_value(b.streak);
    if (v > 0) {
        b.coins += v;
        out.add(Event::coins, v);
    }
}

// Does nothing when no card is picked, so callers need not test first. The event is sent before
// the field is cleared because it carries the pick's index.
void drop_pick(Board& b, const Out& out) {
    if (b.pick < 0) return;
    out.add(Event::pick_dropped, b.pick);
    b.pick = -1;
}

// Under the pairing rules a refusal still changes the board: the pick is lost along with the
// refused tap.
void refuse_card(Board& b, int i, const Out& out) {
    out.add(Event::refused, i);
    if (pairing(b)) drop_pick(b, out);
}

// The draw's decision once the stock tap's bookkeeping is done (`pos` on the drawn card), then
// the drift of free up and down cards. `previous` is the card the drawn one covers, which under
// chain is also the selection.
void draw_card(Board& b, const rules::face& previous, const Out& out) {
    // The caller has already moved `pos` on. If it has run past the stock nothing is drawn, but
    // the drift at the end still takes place.
    const bool chain = !pairing(b);
    if (b.pos < static_cast<int>(b.stock.size())) {
        // A copy, because decide_draw below may swap or rewrite the stock record at this position.
        const rules::face drawn = b.stock[at(b.pos)];
        int free_cards = 0;
        for (std::size_t i = 0; i < b.cards.size(); ++i) free_cards += b.free(static_cast<int>(i)) ? 1 : 0;
        const bool few =
            (chain ? !has_moves(b, previous, previous, {}) : !has_moves(b, {}, {}, drawn)) && free_cards <= 2;
        std::vector<rules::draw_board_card> board;
        board.reserve(b.cards.size());
        for (std::size_t i = 0; i < b.cards.size(); ++i) {
            const Card& c = b.cards[i];
            // Ranks are given as free cards will show them once the drift at the end of this
            // method has run, so the draw is decided against the board the player will face next.
            board.push_back({rules::rank_after_tick(c.f.rank, c.padlock),
                             rules::is_rank(c.f.rank) && b.free(static_cast<int>(i)) && c.face_up});
        }
        StockView s{b.stock, b.pos};
        rules::decide_draw(s, b.pos, previous.rank, few, board, b.draw, b.rng, b.unused);
        if (!b.pile.empty()) {
            // The pairing rules ask about the card covered; a covered card with no rank (the
            // board wild card) has them ask about the card drawn instead: the record drawn, as a
            // swap may have moved it and a rank change may have rewritten it.
            const rules::face& asked = previous.empty() ? b.stock[at(s.followed)] : previous;
            // True when the player drew although a move was there to be made. Only draws without
            // such a move add to `unused`, and playing a card onto the pile sets it back to 0.
            const bool missed =
                chain ? has_moves(b, previous, previous, {}) : has_moves(b, previous, {}, asked);
            if (!missed) b.unused += 1;
        }
        // Reads the stock again instead of using `drawn`, since the decision may have put another
        // card or another rank at `pos`.
        push_pile(b, b.stock[at(b.pos)], false);
        out.add(Event::drawn, b.pos);
    }
    std::vector<bool> was_free(b.cards.size());
    for (std::size_t i = 0; i < b.cards.size(); ++i) was_free[i] = b.free(static_cast<int>(i));
    // Up and down cards change rank on a draw only while free; a covered one keeps its rank until
    // it is uncovered. The event carries the new rank.
    for (std::size_t i = 0; i < b.cards.size(); ++i) {
        Card& c = b.cards[i];
        if (was_free[i] && (c.padlock == rules::kUp || c.padlock == rules::kDown)) {
            c.f.rank = rules::rank_after_tick(c.f.rank, c.padlock);
            out.add(Event::drift, static_cast<int>(i), c.f.rank);
        }
    }
}

// The card stays in the vector, only inactive, so indexes held by the covering lists, the spots
// and the events remain valid. A pick on this card is cleared without a pick_dropped event.
void remove_card(Board& b, int i) {
    b.cards[at(i)].active = false;
    if (b.pick == i) b.pick = -1;
}

// One card of a pair: a card with hit points takes a hit (a web, a bomb's counter), else goes.
void pair_card(Board& b, int i, const Out& out) {
    // The hit that brings hit points from 1 to 0 leaves the card on the board; it takes another
    // pair to remove it.
    Card& c = b.cards[at(i)];
    if (c.hp != 0) {
        c.hp -= 1;
        out.add(c.padlock == rules::kBomb ? Event::bomb_hit : Event::web_hit, i, c.hp);
    } else {
        remove_card(b, i);
    }
}

// A pair: board card `a` (the pick) with board card `b2`, or with the pile's card when b2 < 0.
// Board cards pay their place in the streak, the pile's card a fixed value.
void remove_pair(Board& b, int a, int b2, const Out& out) {
    // Each board card raises the streak before it is paid: from streak 2, below the cap, the two
    // cards pay the values for 3 and 4. A card that only takes a hit is paid as well, though it
    // stays.
    out.add(Event::pair_removed, a, b2);
    int paid = 0;
    auto value = [&] {
        raise_streak(b);
        return rules::streak_value(b.streak);
    };
    pair_card(b, a, out);
    paid += value();
    if (b2 >= 0) {
        pair_card(b, b2, out);
        paid += value();
    } else {
        // Read before pop_pile, which resets the flag. A pile card that came from the board raises
        // the streak and pays its value; any other pays pile_card_score and leaves the streak
        // alone.
        const bool from_board = b.top_from_board;
        pop_pile(b);
        b.pile_marked = false;
        paid += from_board ? value() : b.pile_card_score;
    }
    b.combo += 1;
    if (paid > 0) {
        b.coins += paid;
        out.add(Event::coins, paid);
    }
    // Sends an event only if the pick survived the pair with a hit. If it left the board,
    // remove_card has already cleared it.
    drop_pick(b, out);
}

// Playing a card resets the count of draws made without a move, which feeds the next draw's
// decision.
void play_onto_pile(Board& b, int i, const Out& out) {
    push_pile(b, b.cards[at(i)].f, true);
    remove_card(b, i);
    b.unused = 0;
    out.add(Event::played, i);
    score_card(b, out);
}

// Requires a card to be left by the same count that tap_stock uses and a next position inside the
// stock, so the draw that follows is certain to put a card on the pile.
bool lone_kill_draws(const Board& b) {
    return b.pile.size() == 1 && b.deck_card_left > 1 && b.pos + 1 < static_cast<int>(b.stock.size());
}

// The pairing rules' second tap on card i: a King alone under sum13 goes at once, with nothing
// picked the card is picked, the pick tapped again is dropped; otherwise the comparison runs.
enum class Step { done, refused, compare };

// Step::compare is returned only when another card is already picked, so callers may then index
// the board with `pick`. A King still holding hit points is refused and not removed.
Step pick_or_compare(Board& b, int i, const Out& out) {
    Card& c = b.cards[at(i)];
    if (b.rule == rules::kSum13 && rules::is_king(c.f.rank)) {
        if (c.hp >= 1) {
            refuse_card(b, i, out);
            return Step::refused;
        }
        drop_pick(b, out);
        remove_card(b, i);
        out.add(Event::king_removed, i);
        score_card(b, out);
        return Step::done;
    }
    if (b.pick < 0) {
        b.pick = i;
        out.add(Event::picked, i);
        return Step::done;
    }
    if (b.pick == i) {
        drop_pick(b, out);
        return Step::done;
    }
    return Step::compare;
}

// The second tap's comparison: the pick and card i go as a pair (when `by_rank`, only if their
// ranks pair), else card i says no.
Refusal second_tap(Board& b, int i, bool by_rank, const Out& out) {
    switch (pick_or_compare(b, i, out)) {
        case Step::done:
            return Refusal::none;
        case Step::refused:
            return Refusal::wrong_card;
        case Step::compare:
            break;
    }
    if (by_rank && !rules::ranks_pair(b.rule, b.cards[at(b.pick)].f.rank, b.cards[at(i)].f.rank)) {
        refuse_card(b, i, out);
        return Refusal::wrong_card;
    }
    remove_pair(b, b.pick, i, out);
    return Refusal::none;
}

// The order of the tests decides the outcome: an armed booster comes first, then covering, then
// knife and snake, then locks, and only then the rules for open cards.
Refusal tap_card(Board& b, int i, const Out& out) {
    if (i < 0 || at(i) >= b.cards.size() || !b.cards[at(i)].active) return Refusal::no_such_card;
    Card& c = b.cards[at(i)];

    if (b.armed >= 0) {
        const int kind = b.armed;
        // Only a web with hit points left takes the key. On any other card the tap is refused with
        // the booster still armed and its charge kept.
        if (kind == kKey && (c.padlock != rules::kWeb || c.hp <= 0)) return Refusal::wrong_card;
        // The charge is spent here, on use, and not when the booster is armed. Neither kind of
        // booster hit pays coins or raises the streak.
        b.charges[at(kind)] -= 1;
        b.armed = -1;
        out.add(Event::booster_used, kind);
        if (kind == kKey) {
            c.hp -= 1;
            out.add(Event::web_hit, i, c.hp);
        } else {
            // A webbed card taken off takes its web with it.
            remove_card(b, i);
            out.add(Event::destroyed, i);
        }
        return Refusal::none;
    }
    // Tested after the booster branch, so an armed booster can also be used on a card that lies
    // under others.
    if (!b.free(i)) return Refusal::covered;

    if (c.f.type == rules::kKnifeCard) {
        // The knife needs a free snake to act on. Both cards leave together but count as a single
        // step of the streak.
        const int snake = rules::first_free_snake(entries(b));
        if (snake < 0) {
            refuse_card(b, i, out);
            return Refusal::wrong_card;
        }
        remove_card(b, i);
        remove_card(b, snake);
        out.add(Event::knife, i, snake);
        score_card(b, out);
        return Refusal::none;
    }
    // Tapping a snake is refused whatever is picked or on the pile.
    if (c.f.type == rules::kSnakeCard) {
        refuse_card(b, i, out);
        return Refusal::wrong_card;
    }

    const rules::face self = c.f;
    // What the tapped card is judged against: the picked card under the pairing rules, the pile's
    // top under chain. It is an empty face when there is none.
    const rules::face sel = pairing(b) ? (b.pick >= 0 ? b.cards[at(b.pick)].f : rules::face{}) : top_face(b);

    if (c.hp > 0) {
        if (c.padlock == rules::kWeb) {
            switch (rules::web_card_action(b.rule, self, sel)) {
                case rules::web_action::nothing:
                    return Refusal::nothing_to_do;
                case rules::web_action::pile_kill:
                    if (b.pile.empty()) return Refusal::nothing_to_do;
                    // With two or more cards the next one down becomes the top, and nothing is
                    // drawn.
                    if (b.pile.size() >= 2) {
                        pop_pile(b);
                    } else if (lone_kill_draws(b)) {
                        // The pile's only card flies: the stock gives the next one straight away,
                        // drawn as its own previous card.
                        b.deck_card_left -= 1;
                        // Does the same bookkeeping as a stock tap, because draw_card expects
                        // `pos` to be on the new card already.
                        b.pos += 1;
                        // Emptying the pile before the draw makes draw_card skip its count of
                        // unused draws.
                        clear_pile(b);
                        // Zeroed before score_card below, so the webbed card is paid the value for
                        // streak 1 here, not for the streak built up so far.
                        b.streak = 0;
                        draw_card(b, b.stock[at(b.pos)], out);
                    } else {
                        // There is no next card to draw, so the pile stays empty.
                        clear_pile(b);
                    }
                    c.hp -= 1;
                    out.add(Event::pile_kill, i);
                    out.add(Event::web_hit, i, c.hp);
                    score_card(b, out);
                    return Refusal::none;
                case rules::web_action::refuse:
                    refuse_card(b, i, out);
                    return Refusal::wrong_card;
                case rules::web_action::damage:
                    // The web loses a hit point but the card itself stays on the board; the pile
                    // gets a copy of its face. No coins are paid for this hit.
                    if (!pairing(b)) {
                        // A joker on the pile: the webbed card's value goes onto the pile.
                        push_pile(b, self, true);
                        b.unused = 0;
                        b.joker_web_hits += 1;
                    }
                    c.hp -= 1;
                    out.add(Event::web_hit, i, c.hp);
                    return Refusal::none;
                case rules::web_action::compare:
                    return second_tap(b, i, true, out);
            }
            return Refusal::nothing_to_do;
        }
        // A bomb plays like an open card while its counter runs; other locks hold the card.
        if (c.padlock != rules::kBomb) return Refusal::nothing_to_do;
    }

    if (c.f.type == rules::kWildCard) {
        play_onto_pile(b, i, out);
        return Refusal::none;
    }
    if (c.f.type == rules::kSuitOnlyCard) {
        // Only the suit is compared, or a wild card accepted; the rank plays no part.
        if (sel.type == rules::kWildCard || sel.suit == c.f.suit) {
            play_onto_pile(b, i, out);
            return Refusal::none;
        }
        refuse_card(b, i, out);
        return Refusal::wrong_card;
    }

    switch (rules::open_card_action(b.rule, self, sel)) {
        case rules::tap_action::play:
            play_onto_pile(b, i, out);
            return Refusal::none;
        case rules::tap_action::refuse:
            refuse_card(b, i, out);
            return Refusal::wrong_card;
        case rules::tap_action::compare:
            return second_tap(b, i, true, out);
        case rules::tap_action::match:
            // A joker picked takes the card at once.
            if (b.pick >= 0 && b.pick != i) {
                remove_pair(b, b.pick, i, out);
                return Refusal::none;
            }
            // Reached when nothing is picked or when the pick itself is tapped, so the call picks
            // the card or drops it.
            return second_tap(b, i, false, out);
        case rules::tap_action::select_then_match:
            return second_tap(b, i, false, out);
        case rules::tap_action::select_then_refuse:
            // The first tap picks and a second tap on the same card drops it, but with another
            // card picked this one is refused whatever the ranks are.
            if (pick_or_compare(b, i, out) != Step::compare) return Refusal::none;
            refuse_card(b, i, out);
            return Refusal::wrong_card;
    }
    return Refusal::nothing_to_do;
}

Refusal tap_stock(Board& b, const Out& out) {
    if (b.armed >= 0) {
        // Unlike a tap on a wild card, which stops after disarming, a stock tap goes on and draws.
        b.armed = -1;
        out.add(Event::booster_disarmed);
    }
    // The count stops at 1. Starting from 3, two taps draw (3 to 2, 2 to 1) and the third closes
    // the pile and answers stock_empty.
    if (b.deck_card_left <= 1) {
        // The last stock card is gone: the pick goes and the pile shows no card to play on or
        // pair with (until a wild card comes onto it).
        drop_pick(b, out);
        if (b.pile_marked) out.add(Event::pile_marked, 0);
        b.pile_marked = false;
        b.pile_closed = true;
        return Refusal::stock_empty;
    }
    b.streak = 0;
    drop_pick(b, out);
    b.deck_card_left -= 1;
    b.pos += 1;
    // top_face returns a copy, so draw_card still sees the card being covered after the new one
    // has been pushed over it.
    draw_card(b, top_face(b), out);
    return Refusal::none;
}

Refusal tap_pile(Board& b, const Out& out) {
    if (!pairing(b)) return Refusal::nothing_to_do;
    if (b.pile.empty() || b.pile_closed || b.pile.back().empty()) return Refusal::nothing_to_do;
    const rules::face cur = b.pile.back();
    // A King goes without a partner and without pay: neither coins nor streak change.
    if (b.rule == rules::kSum13 && rules::is_king(cur.rank)) {
        drop_pick(b, out);
        pop_pile(b);
        b.pile_marked = false;
        out.add(Event::king_removed, -1);
        return Refusal::none;
    }
    // With no card picked the tap only marks the pile. Tapping a marked pile again leaves it
    // marked and sends no event.
    if (b.pick < 0) {
        if (!b.pile_marked) out.add(Event::pile_marked, 1);
        b.pile_marked = true;
        return Refusal::none;
    }
    // A marked pile tapped with a card picked loses its mark and nothing is compared; it takes one
    // more tap to try the pair.
    if (b.pile_marked) {
        b.pile_marked = false;
        out.add(Event::pile_marked, 0);
        return Refusal::none;
    }
    const rules::face& sel = b.cards[at(b.pick)].f;
    if (rules::pile_joker_accepts(sel, cur) || rules::pile_rule_accepts(b.rule, sel, cur)) {
        remove_pair(b, b.pick, -1, out);
        return Refusal::none;
    }
    // Index -1 stands for the pile in this event.
    out.add(Event::refused, -1);
    drop_pick(b, out);
    return Refusal::wrong_card;
}

// Covered cards take part too. Cards with a padlock or of a special type keep their places.
std::vector<int> shuffle_takers(const Board& b) {
    std::vector<int> taking;
    for (std::size_t i = 0; i < b.cards.size(); ++i) {
        const Card& c = b.cards[i];
        if (c.active && c.padlock == rules::kNoPadlock && c.f.type == rules::kNormalType)
            taking.push_back(static_cast<int>(i));
    }
    return taking;
}

// Cards keep their indexes and exchange spots. With taking {2, 5, 7} and spot {1, 2, 0}, card 2
// gets card 5's spot, card 5 gets card 7's and card 7 gets card 2's. A negative entry leaves that
// card where it is.
void shuffle(Board& b, const std::vector<int>& taking) {
    const int n = static_cast<int>(b.cards.size());
    if (b.spot_of.empty())
        for (int i = 0; i < n; ++i) b.spot_of.push_back(i);
    const std::vector<int> spot = obstacles::shuffle_spots(static_cast<int>(taking.size()), b.rng);
    // The old spots have to be read from a copy: in the example above, card 7 would otherwise read
    // card 2's new spot and share it.
    const std::vector<int> before = b.spot_of;
    for (std::size_t k = 0; k < taking.size(); ++k)
        if (spot[k] >= 0) b.spot_of[at(taking[k])] = before[at(taking[at(spot[k])])];
    // Must come before the faces are turned, since free() reads the covering lists rebuilt here.
    recompute_covering(b);
    // Every card turns to what its new covering shows: face up where free (or dealt face up
    // for good), face down where a card now lies on it.
    for (std::size_t i = 0; i < b.cards.size(); ++i) {
        Card& c = b.cards[i];
        if (c.active) c.face_up = c.always_up || b.free(static_cast<int>(i));
    }
}

Refusal tap_bonus(Board& b, int kind, const Out& out) {
    if (kind < 0 || kind >= kBoosterKinds) return Refusal::nothing_to_do;
    // Happens before the charge is checked, so even a tap on an empty booster drops the pick.
    drop_pick(b, out);
    // Tapping the armed booster again puts it away without using a charge.
    if (b.armed == kind) {
        b.armed = -1;
        out.add(Event::booster_disarmed, kind);
        return Refusal::none;
    }
    if (b.charges[at(kind)] <= 0) return Refusal::no_charge;
    if (b.armed >= 0) out.add(Event::booster_disarmed, b.armed);
    b.armed = -1;
    switch (kind) {
        case kDestroySome: {
            // The candidates are listed before anything is removed, so a card uncovered by this
            // booster is not hit by it. The numbers from pick_some are positions in this list, not
            // card indexes.
            std::vector<int> free;
            for (int i = 0; i < static_cast<int>(b.cards.size()); ++i)
                if (b.free(i) && b.cards[at(i)].hp <= 0) free.push_back(i);
            if (free.empty()) return Refusal::nothing_to_do;
            b.charges[at(kind)] -= 1;
            out.add(Event::booster_used, kind);
            for (int k :
                 obstacles::pick_some(static_cast<int>(free.size()), b.destroy_some_quantity, b.rng)) {
                remove_card(b, free[at(k)]);
                out.add(Event::destroyed, free[at(k)]);
            }
            return Refusal::none;
        }
        case kShuffle: {
            const std::vector<int> taking = shuffle_takers(b);
            // One card or none has nothing to change places with: the charge stays.
            if (taking.size() < 2) return Refusal::nothing_to_do;
            b.charges[at(kind)] -= 1;
            out.add(Event::booster_used, kind);
            shuffle(b, taking);
            out.add(Event::shuffled);
            return Refusal::none;
        }
        default:
            // Arming costs nothing yet; tap_card takes the charge when a card is hit.
            b.armed = kind;
            out.add(Event::booster_armed, kind);
            return Refusal::none;
    }
}

Refusal tap_wild_card(Board& b, const Out& out) {
    if (!b.wild_free) return Refusal::no_wild_card;
    // While a booster is armed the tap only puts it away, and the wild card stays available for
    // the next tap.
    if (b.armed >= 0) {
        out.add(Event::booster_disarmed, b.armed);
        b.armed = -1;
        return Refusal::none;
    }
    drop_pick(b, out);
    b.wild_free = false;
    push_pile(b, {-99, rules::kEmptyRank, rules::kWildCard, rules::kNoJoker}, false);
    out.add(Event::wild_played);
    return Refusal::none;
}

Refusal tap_wild_row(Board& b, int slot, const Out& out) {
    if (slot < 0 || at(slot) >= b.row.size()) return Refusal::no_wild_card;
    if (b.armed >= 0) {
        out.add(Event::booster_disarmed, b.armed);
        b.armed = -1;
        return Refusal::none;
    }
    drop_pick(b, out);
    // Pushed before the erase, because the face is passed by reference into the row. Afterwards
    // later slots move down by one: once slot 0 is played, the old slot 1 is slot 0.
    push_pile(b, b.row[at(slot)], false);
    b.row.erase(b.row.begin() + slot);
    out.add(Event::row_played, slot);
    return Refusal::none;
}

// Whether an accepted input changed the board in a way undo takes back (not a pick, a drop, a
// marker or an armed booster).
bool is_move(const Board& before, const Board& after, const Input& in) {
    switch (in.kind) {
        case Input::stock:
        case Input::wild_row:
            return true;
        case Input::wild_card:
            // A tap that merely disarmed a booster leaves wild_free as it was and so is not a
            // move.
            return before.wild_free != after.wild_free;
        case Input::bonus:
            return before.charges != after.charges;
        case Input::card:
        case Input::pile:
            // A hit on a web by a pair may leave the pile as it was, and a streak at its cap no
            // longer changes, so the cards' own state is compared as well.
            return before.pile.size() != after.pile.size() || before.streak != after.streak ||
                   before.coins != after.coins || before.charges != after.charges || [&] {
                       for (std::size_t i = 0; i < before.cards.size(); ++i)
                           if (before.cards[i].active != after.cards[i].active ||
                               before.cards[i].hp != after.cards[i].hp)
                               return true;
                       return false;
                   }();
        case Input::undo:
            return false;
    }
    return false;
}

}  // namespace

// The names are indexed by booster kind, so their order has to follow the kind constants.
const char* booster_name(int kind) {
    static constexpr const char* kNames[kBoosterKinds] = {"destroy_one", "destroy_some_card", "bonus_key",
                                                          "shuffle"};
    return kind >= 0 && kind < kBoosterKinds ? kNames[kind] : "none";
}

const char* refusal_name(Refusal r) {
    switch (r) {
        case Refusal::none:
            return "none";
        case Refusal::board_over:
            return "board_over";
        case Refusal::no_such_card:
            return "no_such_card";
        case Refusal::covered:
            return "covered";
        case Refusal::wrong_card:
            return "wrong_card";
        case Refusal::nothing_picked:
            return "nothing_picked";
        case Refusal::no_charge:
            return "no_charge";
        case Refusal::nothing_to_do:
            return "nothing_to_do";
        case Refusal::stock_empty:
            return "stock_empty";
        case Refusal::no_wild_card:
            return "no_wild_card";
        case Refusal::nothing_to_undo:
            return "nothing_to_undo";
    }
    return "none";
}

bool Events::has(Event::Kind k) const {
    return std::any_of(list.begin(), list.end(), [k](const Event& e) { return e.kind == k; });
}

// Cards already removed do not cover anything, and without covering lists every active card is
// free.
bool Board::free(int i) const {
    const Card& c = cards[at(i)];
    if (!c.active) return false;
    if (!covered_by) return true;
    for (int o : (*covered_by)[at(i)])
        if (cards[at(o)].active) return false;
    return true;
}

// The exploded test is needed because a bomb that goes off is made inactive too; if it was the
// last card, the board would otherwise look cleared.
bool Board::won() const {
    if (exploded) return false;
    for (const Card& c : cards)
        if (c.active) return false;
    return true;
}

// Covers what is on the table and the random state, but not coins, streak or combo, so two boards
// that differ only in those hash alike.
std::uint64_t Board::hash() const {
    std::uint64_t h = 0x12345;
    for (const Card& c : cards) {
        // Packs hit points and rank into one number: hp 2 and rank 5 give 1 + 32 + 24576 = 24609.
        // A removed card gives 0.
        h = mix(h, c.active ? static_cast<std::uint64_t>(1 + c.hp * 16 + (c.f.rank + 1) * 4096) : 0);
        if (c.active && c.padlock == rules::kBomb)
            h = mix(h, static_cast<std::uint64_t>(static_cast<std::int64_t>(c.bomb_time * 1000.0f)));
    }
    h = mix(h, static_cast<std::uint64_t>(pos));
    h = mix(h, static_cast<std::uint64_t>(deck_card_left));
    // Starts at the current position, so cards drawn earlier do not count. A negative `pos` is
    // taken as 0 to keep the index valid.
    for (std::size_t i = static_cast<std::size_t>(std::max(0, pos)); i < stock.size(); ++i)
        h = mix(h, static_cast<std::uint64_t>(stock[i].rank + 100));
    for (const auto& f : pile)
        h = mix(h, static_cast<std::uint64_t>((f.rank + 100) * 8 + f.joker + f.type * 64));
    h = mix(h, static_cast<std::uint64_t>(unused));
    // Multiplying by 4 leaves the two low bits for the flags: pick 3 with the pile marked gives 5
    // * 4 + 1 = 21.
    h = mix(h, static_cast<std::uint64_t>(pick + 2) * 4 + (pile_marked ? 1u : 0u) + (pile_closed ? 2u : 0u));
    h = mix(h, static_cast<std::uint64_t>(armed + 2));
    for (int c : charges) h = mix(h, static_cast<std::uint64_t>(c + 7));
    h = mix(h, wild_free ? 3u : 5u);
    for (const auto& f : row) h = mix(h, static_cast<std::uint64_t>((f.rank + 100) * 8 + f.joker));
    for (int s : spot_of) h = mix(h, static_cast<std::uint64_t>(s + 11));
    return mix(h, rng.digest());
}

void recompute_covering(Board& b) {
    const int n = static_cast<int>(b.cards.size());
    // With no map of which spots lie over which, the covering the board already has is kept.
    if (!b.over_spot) return;
    if (b.spot_of.empty())
        for (int i = 0; i < n; ++i) b.spot_of.push_back(i);
    std::vector<std::vector<int>> on_spot(b.cards.size());
    for (int i = 0; i < n; ++i) on_spot[at(b.spot_of[at(i)])].push_back(i);
    // Built as a new object because copies of the board, such as those in the undo history, share
    // the old one through the pointer; editing it in place would change their covering too.
    auto covered = std::make_shared<std::vector<std::vector<int>>>(b.cards.size());
    for (int i = 0; i < n; ++i)
        for (int o : (*b.over_spot)[at(b.spot_of[at(i)])])
            for (int k : on_spot[at(o)])
                if (k != i) (*covered)[at(i)].push_back(k);
    // If card 1 is on spot 0, card 5 on spot 3, and spot 3 lies over spot 0, card 1's list now
    // holds 5. Removed cards are listed as well, since free() skips them.
    b.covered_by = std::move(covered);
}

Refusal apply(Board& b, const Input& in, Events* events) {
    const Out out{events};
    // nothing_to_do doubles as "go on" here: any other value set before the test below ends the
    // call without touching the board.
    Refusal r = Refusal::nothing_to_do;
    if (in.kind == Input::undo) {
        r = Refusal::nothing_to_undo;  // a board alone has no history
    } else if (b.exploded || b.won()) {
        r = Refusal::board_over;
    }
    if (r != Refusal::nothing_to_do) {
        if (events) events->refused = r;
        return r;
    }
    switch (in.kind) {
        case Input::card:
            r = tap_card(b, in.index, out);
            break;
        case Input::stock:
            r = tap_stock(b, out);
            break;
        case Input::pile:
            r = tap_pile(b, out);
            break;
        case Input::bonus:
            r = tap_bonus(b, in.index, out);
            break;
        case Input::wild_card:
            r = tap_wild_card(b, out);
            break;
        case Input::wild_row:
            r = tap_wild_row(b, in.index, out);
            break;
        case Input::undo:
            break;
    }
    // Runs after refused taps too, and has to follow the handler, because it turns up what the
    // handler uncovered.
    refresh_faces(b);
    if (b.won()) out.add(Event::board_won);
    if (events) events->refused = r;
    return r;
}

Refusal check(const Model& m, const Input& in) {
    if (in.kind == Input::undo) {
        if (m.history.empty()) return Refusal::nothing_to_undo;
        return m.board.exploded ? Refusal::board_over : Refusal::none;
    }
    Board copy = m.board;
    // The input is played on a copy, so the real board, its random state and the history stay
    // untouched. The price is a whole board copy per question.
    return apply(copy, in, nullptr);
}

Events apply(Model& m, const Input& in) {
    Events e;
    if (in.kind == Input::undo) {
        if (m.board.exploded) {
            e.refused = Refusal::board_over;
            return e;
        }
        if (m.history.empty()) {
            e.refused = Refusal::nothing_to_undo;
            return e;
        }
        const int coins = m.board.coins;
        Board back = std::move(m.history.back());
        m.history.pop_back();
        // A bomb brought back onto the board starts its count again; time is not undone.
        for (std::size_t i = 0; i < back.cards.size() && i < m.board.cards.size(); ++i) {
            Card& c = back.cards[i];
            if (c.padlock == rules::kBomb && c.active && !m.board.cards[i].active) {
                c.hp = c.start_hp;
                c.bomb_time = 0;
            }
        }
        m.board = std::move(back);
        m.board.pick = -1;
        m.board.pile_marked = false;
        m.board.armed = -1;
        e.list.push_back({Event::undone});
        // The event carries the difference, which is negative when coins are taken back: 150 coins
        // returning to 120 sends -30.
        if (m.board.coins != coins) e.list.push_back({Event::coins, m.board.coins - coins});
        return e;
    }
    // Copied before the input runs, since apply changes the board in place and the comparison and
    // the history both need the earlier state.
    Board before = m.board;
    apply(m.board, in, &e);
    if (e.accepted() && m.keep_history && is_move(before, m.board, in)) {
        // A booster the board says cannot be undone closes the history before it.
        if (in.kind == Input::bonus || (in.kind == Input::card && before.armed >= 0)) {
            // For a tap on a card the kind comes from the earlier board, because using the booster
            // has already disarmed the current one.
            const int kind = in.kind == Input::bonus ? in.index : before.armed;
            if (kind >= 0 && kind < kBoosterKinds && !before.undoable[at(kind)]) {
                // The move itself is not stored either, so undo cannot step back over this
                // booster.
                m.history.clear();
                return e;
            }
        }
        // The saved board goes into the history without pick, pile mark or armed booster, so undo
        // returns to a neutral state.
        before.pick = -1;
        before.pile_marked = false;
        before.armed = -1;
        m.history.push_back(std::move(before));
    }
    return e;
}

void tick(Board& b, float dt, Events* events) {
    const Out out{events};
    if (b.exploded || dt <= 0 || b.won()) return;
    for (std::size_t i = 0; i < b.cards.size(); ++i) {
        Card& c = b.cards[i];
        // A covered bomb's clock stands still and goes on from the same value once the bomb is
        // free.
        if (!c.active || c.padlock != rules::kBomb || !b.free(static_cast<int>(i))) continue;
        c.bomb_time += dt;
        // One long frame can hold several steps: starting from 0, a dt of two and a half steps
        // takes two hit points and leaves half a step on the clock.
        while (c.bomb_time >= kBombStepSeconds && !b.exploded) {
            c.bomb_time -= kBombStepSeconds;
            c.hp -= 1;
            out.add(Event::bomb_step, static_cast<int>(i), c.hp);
            if (c.hp <= 0) {
                // Ends the countdown for the other bombs as well, and from here on apply answers
                // board_over.
                b.exploded = true;
                c.active = false;
                if (b.pick == static_cast<int>(i)) b.pick = -1;
                out.add(Event::exploded, static_cast<int>(i));
            }
        }
    }
}

// Asks whether the position offers a move at all, so under the pairing rules the current pick is
// left out of the question; card_moves takes it into account.
bool has_card_move(const Board& b) {
    const rules::face t = top_face(b);
    if (pairing(b)) return has_moves(b, {}, {}, t);
    return has_moves(b, t, t, {});
}

std::vector<int> card_moves(const Board& b) {
    std::vector<int> out;
    const auto e = entries(b);
    const rules::face t = top_face(b);
    if (pairing(b)) {
        const rules::face sel = b.pick >= 0 ? b.cards[at(b.pick)].f : rules::face{};
        rules::pairing_moves(b.rule, e, sel, b.pick, t, out);
    } else {
        rules::chain_moves(e, t, t, out);
    }
    return out;
}

int cards_and_webs_left(const Board& b) {
    int n = 0;
    // A webbed card counts once for itself and once per hit left on its web: with 2 hits left it
    // adds 3. A bomb's counter adds nothing.
    for (const Card& c : b.cards)
        if (c.active) n += 1 + (c.padlock == rules::kWeb ? std::max(0, c.hp) : 0);
    return n;
}

std::string input_name(const Input& in) {
    switch (in.kind) {
        case Input::stock:
            return "stock";
        case Input::pile:
            return "pile";
        case Input::bonus:
            return std::string("bonus:") + booster_name(in.index);
        case Input::wild_card:
            return "wild_card";
        case Input::wild_row:
            return "wild_row:" + std::to_string(in.index);
        case Input::undo:
            return "undo";
        case Input::card:
            break;
    }
    // A card tap is named by its bare index, so card 12 gives "12".
    return std::to_string(in.index);
}

}  // namespace model
