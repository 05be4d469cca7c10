#pragma once
// A plain model of a dealt board and the game's moves over it, for the solver. No scene objects:
// a position is built once from the live board and then copied freely.
//
// The tap rules are the ones of model/match_logic.hpp, the draws run model/draw_logic.hpp and the
// shuffle and destroy_some_card run model/booster_logic.hpp, all with a copy of the board
// stream, so a line found here meets the same cards in the game.
//
// Bombs are counted in taps at a fixed tempo, kTapMs per tap (a draw, a card, the pile, a
// booster button or a wild card: each is one tap; a pair is two). A bomb's fuse is the free time
// it has left before it explodes: (1 - its collected seconds) + (counter - 1) seconds, the game's
// countdown stepping once a second after the first step. Every tap that leaves a bomb free takes
// kTapMs off its fuse, a line may not let a fuse reach 0, and a bomb still free when its fuse
// would run out during a move is a lost position. A player (or a replay) tapping at least once
// every two seconds meets the bombs no later than the line does.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/draw_logic.hpp"
#include "model/match_logic.hpp"
#include "platform/random.hpp"

class deck;

namespace solver {

// The tempo bombs are counted at: one tap every two seconds.
inline constexpr int kTapMs = 2000;
inline constexpr int kBoosterKinds = 4;  // destroy_one, destroy_some_card, bonus_key, shuffle

struct Card {
    rules::face f;
    int padlock = rules::kNoPadlock;
    int hp = 0;    // current web hit points, or the bomb's counter
    int fuse = 0;  // bomb: milliseconds of free time before it explodes
    bool active = false;
};

// One tap a finger makes: a board card, the stock, the pile, a booster button (index = kind), the
// board wild card, or a card of the wild-card row (index = slot).
struct Tap {
    enum Kind : std::uint8_t { card, stock, pile, bonus, wild_card, wild_row } kind = card;
    int index = -1;
    bool operator==(const Tap&) const = default;
};

struct Position {
    int rule = rules::kChain;
    std::vector<Card> cards;
    // Indices of the cards lying on each card (freedom is read live). Changes only by a shuffle.
    std::shared_ptr<const std::vector<std::vector<int>>> covered_by;
    // The spots: which spots lie on each spot (fixed for the board), and the spot each card lies
    // on (empty until a shuffle moves cards; then card i lies on spot_of[i]).
    std::shared_ptr<const std::vector<std::vector<int>>> over_spot;
    std::vector<int> spot_of;
    std::vector<rules::face> stock;  // the whole stock list; `pos` is the card on the pile
    int pos = 0;
    int deck_card_left = 0;
    std::vector<rules::face> pile;
    int unused = 0;
    rules::draw_rules draw;
    pellavo::RandomStream rng;
    // Booster charges by kind, the cards destroy_some_card takes, the board wild card's free use
    // and the cards of the wild-card row.
    std::array<int, kBoosterKinds> charges{};
    int destroy_some_quantity = 3;
    bool wild_free = false;
    std::vector<rules::face> row;
    int tap_ms = kTapMs;
    bool exploded = false;
    // False when the board holds something whose moves the model leaves out or bends (a bomb
    // counted at a tempo): then no `lost`.
    bool complete = true;
    // Taps that must come first from the live position (a pick to drop, a booster to disarm).
    std::vector<Tap> prefix;

    bool free(int i) const;
    bool won() const;
    std::uint64_t hash() const;
};

// A move of the model and the taps that make it.
struct Move {
    enum Kind : std::uint8_t {
        play_card,  // chain: a card onto the pile; any rule: a wild card onto the pile
        pile_kill,  // chain: the pile's top card hits a web
        web_hit,    // chain: a joker on the pile hits a web, the web card's value goes on the pile
        draw,
        pair,       // pairing: a then b
        king,       // sum13: a King alone
        pile_pair,  // pairing: a then the pile
        pile_king,  // sum13: a King on the pile
        knife,      // a knife kills the first free snake (b)
        joker_hit,  // pairing: joker a picked hits the web on b, then the pick is dropped
        suit_pick,  // pairing: b picked lets suit-only a onto the pile, then b is dropped
        // From here on the moves spend a booster charge or a wild card.
        destroy_one,   // booster: a goes
        destroy_some,  // booster: some free cards go
        key,           // booster: one hit off the web on a
        shuffle,       // booster
        wild_card,     // the board wild card's free use onto the pile
        wild_row,      // row slot a onto the pile
    } kind = draw;
    int a = -1, b = -1;
    int weight = 0;  // ordering: higher first
    std::vector<Tap> taps() const;
};

// The position of the live board (the controller's state right now).
Position from_live(deck& d);

// The position the first draw will make from the live board just before it: the first card's
// guarantee and the card on the pile.
Position from_live_before_first_draw(deck& d);

// Every move from `p`, best first (moves that would let a bomb explode are left out).
void moves(const Position& p, std::vector<Move>& out);
// Plays `m` on `p`.
void play(Position& p, const Move& m);

// "12", "stock", "pile", "bonus:shuffle", "wild_card" or "wild_row:0": the protocol's form of a
// tap (a card index goes to `tap_card`, the others to `tap_stock`, `tap_pile`, `tap_bonus` with
// the kind, `tap_wild_card` and `tap_wild_row` with the slot).
std::string tap_name(const Tap& t);

}  // namespace solver
