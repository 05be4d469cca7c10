#pragma once
// The solver's moves over the board model: each move is the taps a finger makes, and playing it
// applies those taps to the model, so a line found here is the line the game plays.
//
// Bombs are counted at a fixed tempo, kTapMs per tap (a draw, a card, the pile, a booster button
// or a wild card: each is one tap; a pair is two): after each tap the model's clock runs that
// long. A position whose bomb explodes is lost. A player (or a replay) tapping at least once
// every two seconds meets the bombs no later than the line does.
#include <cstdint>
#include <string>
#include <vector>

#include "model/board_model.hpp"

namespace solver {

// The tempo bombs are counted at: one tap every two seconds.
inline constexpr int kTapMs = 2000;
inline constexpr int kBoosterKinds = model::kBoosterKinds;

// One tap a finger makes: a board card, the stock, the pile, a booster button (index = kind), the
// board wild card, or a card of the wild-card row (index = slot).
using Tap = model::Input;

// A search position: the model's board and what the search needs beside it.
struct Position {
    model::Board board;
    int tap_ms = kTapMs;
    // False when the board holds something whose moves the search leaves out or bends (a bomb
    // counted at a tempo): then no `lost`.
    bool complete = true;
    // Taps that must come first from the live board (a pick to drop, a booster to disarm); the
    // board is the one after them.
    std::vector<Tap> prefix;
    // A lesson's hold on the stock: the cards it marks that are still on the board. The stock
    // waits until one of them is tapped (whatever the tap does) or the board wild card is taken;
    // then the hold is gone for the rest of the line. A lesson that shows later is not foreseen:
    // the hint reads the hold again at every press.
    std::vector<int> held;

    bool won() const { return board.won(); }
    bool stock_held() const { return !held.empty(); }
    std::uint64_t hash() const;
};

// A move of the search and the taps that make it.
struct Move {
    enum Kind : std::uint8_t {
        play_card,  // chain: a card onto the pile; any rule: a wild card onto the pile
        pile_kill,  // chain: the pile's top card hits a web
        web_hit,    // chain: a joker on the pile hits a web, the web card's value goes on the pile
        draw,       // a: a held card tapped first to end the lesson's hold (b: taps on it), or -1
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

// Every move from `p`, best first (none once a bomb has exploded).
void moves(const Position& p, std::vector<Move>& out);
// Plays `m` on `p` through the model.
void play(Position& p, const Move& m);
// One tap through the model, the bombs' clock running a tap's time after it, and the lesson's
// hold ended by a tap on a card it marks; `out` may be null.
model::Refusal play_tap(Position& p, const Tap& t, model::Events* out = nullptr);

// "12", "stock", "pile", "bonus:shuffle", "wild_card" or "wild_row:0": the protocol's form of a
// tap (a card index goes to `tap_card`, the others to `tap_stock`, `tap_pile`, `tap_bonus` with
// the kind, `tap_wild_card` and `tap_wild_row` with the slot).
std::string tap_name(const Tap& t);

}  // namespace solver
