#pragma once
// A plain model of a dealt board and the game's moves over it, for the solver. No scene objects:
// a position is built once from the live board and then copied freely.
//
// The tap rules are the ones of rules/match_logic.hpp and the draws run rules/draw_logic.hpp
// with a copy of the board stream, so a line found here meets the same cards in the game.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/random.hpp"
#include "rules/draw_logic.hpp"
#include "rules/match_logic.hpp"

class deck;

namespace solver {

struct Card {
    rules::face f;
    int padlock = rules::kNoPadlock;
    int hp = 0;  // current web hit points
    bool active = false;
};

// One tap a finger makes: a board card, the stock or the pile.
struct Tap {
    enum Kind : std::uint8_t { card, stock, pile } kind = card;
    int index = -1;
    bool operator==(const Tap&) const = default;
};

struct Position {
    int rule = rules::kChain;
    std::vector<Card> cards;
    // Indices of the cards lying on each card (fixed for the board; freedom is read live).
    std::shared_ptr<const std::vector<std::vector<int>>> covered_by;
    std::vector<rules::face> stock;  // the whole stock list; `pos` is the card on the pile
    int pos = 0;
    int deck_card_left = 0;
    std::vector<rules::face> pile;
    int unused = 0;
    rules::draw_rules draw;
    pellavo::RandomStream rng;
    // False when the board holds something whose moves the model leaves out (then no `lost`).
    bool complete = true;
    // Taps that must come first from the live position (a pick to undo under the pairing rules).
    std::vector<Tap> prefix;

    bool free(int i) const;
    bool won() const;
    std::uint64_t hash() const;
};

// A move of the model and the taps that make it.
struct Move {
    enum Kind : std::uint8_t {
        play_card,
        pile_kill,
        draw,
        pair,
        king,
        pile_pair,
        pile_king,
        knife
    } kind = draw;
    int a = -1, b = -1;  // board cards
    int weight = 0;      // ordering: higher first
    std::vector<Tap> taps() const;
};

// The position of the live board (the controller's state right now).
Position from_live(deck& d);

// The position the first draw will make from the live board just before it: the first card's
// guarantee and the card on the pile.
Position from_live_before_first_draw(deck& d);

// Every move from `p`, best first.
void moves(const Position& p, std::vector<Move>& out);
// Plays `m` on `p`.
void play(Position& p, const Move& m);

// "12", "stock" or "pile": the protocol's form of a tap.
std::string tap_name(const Tap& t);

}  // namespace solver
