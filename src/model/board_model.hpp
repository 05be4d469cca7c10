#pragma once
// A board as a value, and the moves over it. Everything the rules read or change lives here:
// the cards with their obstacles, the covering, the stock with a copy of the board stream, the
// pile, the pick, the armed booster and the charges, the wild cards, the streak, combo and the
// coins the board's moves paid, and the undo history. A move is applied at once and says what
// happened as a list of events; nothing waits for an animation.
//
// The tap rules are model/match_logic.hpp, the draws model/draw_logic.hpp and
// the shuffle and destroy_some_card model/booster_logic.hpp: the same functions the board
// controller runs, on the model's own copy of the board stream.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/draw_logic.hpp"
#include "model/match_logic.hpp"
#include "platform/random.hpp"

namespace model {

inline constexpr int kBoosterKinds = 4;
enum Booster : int { kDestroyOne = 0, kDestroySome = 1, kKey = 2, kShuffle = 3 };
const char* booster_name(int kind);

// A bomb steps its counter down once a second while it lies free.
inline constexpr float kBombStepSeconds = 1.0f;

struct Card {
    rules::face f;
    int padlock = rules::kNoPadlock;
    int hp = 0;              // web hit points, or the bomb's counter
    int start_hp = 0;        // the bomb's counter as dealt: a bomb an undo brings back starts again
    float bomb_time = 0;     // bomb: seconds gathered (while free) towards the next step
    bool active = false;     // on the board
    bool face_up = false;    // shown face up (free cards are)
    bool always_up = false;  // dealt face up for good: shows its face even when covered
};

// One input of a player: a board card, the stock, the pile, a booster button (index = kind), the
// board wild card, a card of the wild-card row (index = slot), or the undo button.
struct Input {
    enum Kind : std::uint8_t { card, stock, pile, bonus, wild_card, wild_row, undo } kind = card;
    int index = -1;
    bool operator==(const Input&) const = default;
};

// Why an input was not taken (`none`: it was).
enum class Refusal : std::uint8_t {
    none,
    board_over,      // won, lost or exploded
    no_such_card,    // an index off the board, or a card already gone
    covered,         // the card lies under another
    wrong_card,      // the rules say no (the shake)
    nothing_picked,  // nothing to compare with
    no_charge,       // the booster has no charge left
    nothing_to_do,   // e.g. a shuffle with fewer than two cards, an empty pile, no web to hit
    stock_empty,
    no_wild_card,
    nothing_to_undo,
};
const char* refusal_name(Refusal r);

struct Event {
    enum Kind : std::uint8_t {
        picked,         // a: the card picked (pairing rules)
        pick_dropped,   // a: the card that was picked
        pile_marked,    // the pile's marker shows (a = 1) or goes (a = 0)
        refused,        // a: the card (or -1 for the pile) that says no
        played,         // a: a board card went onto the pile
        pair_removed,   // a, b: the two cards (-1 for the pile's card)
        king_removed,   // a: a King alone (sum13), or -1 for the pile's King
        web_hit,        // a: the card; b: hit points left
        pile_kill,      // a: the webbed card the pile's top card flew at
        bomb_hit,       // a: the bomb a pair took a step off; b: counter left
        knife,          // a: the knife, b: the snake it took
        destroyed,      // a: a card a booster took
        drawn,          // a: the stock position drawn
        drift,          // a: the card, b: its new rank
        booster_armed,  // a: the kind
        booster_disarmed,
        booster_used,  // a: the kind
        shuffled,      // the cards that moved changed their spots
        wild_played,   // the board wild card onto the pile
        row_played,    // a: the row slot
        coins,         // a: the coins paid (negative when an undo takes them back)
        bomb_step,     // a: the bomb, b: counter left
        exploded,      // a: the bomb
        undone,        // the last move was taken back
        board_won,
    } kind;
    int a = -1, b = -1;
};

struct Events {
    Refusal refused = Refusal::none;
    std::vector<Event> list;
    bool accepted() const { return refused == Refusal::none; }
    bool has(Event::Kind k) const;
};

// The board without its history: what one snapshot holds.
struct Board {
    int rule = rules::kChain;
    std::vector<Card> cards;
    // The cards lying on each card (freedom is read live). Changes only by a shuffle.
    std::shared_ptr<const std::vector<std::vector<int>>> covered_by;
    // The spots: which spots lie on each spot (fixed for the board), and the spot each card lies
    // on (empty until a shuffle moves cards; then card i lies on spot_of[i]).
    std::shared_ptr<const std::vector<std::vector<int>>> over_spot;
    std::vector<int> spot_of;

    std::vector<rules::face> stock;  // the whole stock list; `pos` is the card last drawn
    int pos = 0;
    int deck_card_left = 0;
    std::vector<rules::face> pile;
    bool top_from_board = false;  // the pile's top card was played there from the board
    bool pile_closed = false;     // the stock ran out: the pile shows no card until one comes
    int unused = 0;               // draws in a row that gave nothing to play
    rules::draw_rules draw;
    pellavo::RandomStream rng;

    int pick = -1;             // the picked board card (pairing rules)
    bool pile_marked = false;  // the pile tapped with nothing picked (pairing rules)
    int armed = -1;            // the booster kind waiting for a card, or -1
    std::array<int, kBoosterKinds> charges{};
    std::array<bool, kBoosterKinds> undoable{true, true, true, true};
    int destroy_some_quantity = 3;
    bool wild_free = false;        // the board wild card's free use is left
    std::vector<rules::face> row;  // the wild-card row, slot 0 first
    int pile_card_score = 4;       // what the pile's card is worth in a pair

    int streak = 0;
    int combo = 0;
    int coins = 0;  // what this board's moves paid
    // A joker's hits on webs (chain): the board's two counters keep them among the web points
    // and off the card count, as the scene's counters do; their sum is the same.
    int joker_web_hits = 0;
    bool exploded = false;

    bool free(int i) const;
    bool won() const;
    const rules::face* top() const { return pile.empty() || pile_closed ? nullptr : &pile.back(); }
    std::uint64_t hash() const;
};

struct Model {
    Model() = default;
    explicit Model(Board b) : board(std::move(b)) {}
    Board board;
    // The boards before each move that can be undone, oldest first.
    std::vector<Board> history;
    bool keep_history = true;
};

// Whether `in` would be taken, and why not, without changing anything.
Refusal check(const Model& m, const Input& in);

// Applies `in` at once. An accepted move that changes the board is recorded for undo; picks,
// drops, a marker or an armed booster are not moves of their own. Undo restores the board as it
// was before the last move exactly, streak and coins included.
Events apply(Model& m, const Input& in);

// The same on a board alone, with no history (the solver's search); `out` may be null.
Refusal apply(Board& b, const Input& in, Events* out);

// The bombs' clock: a bomb gathers time while it lies free and steps down once a second; one
// that reaches 0 explodes and ends the board.
void tick(Board& b, float dt, Events* out = nullptr);
inline void tick(Model& m, float dt, Events* out = nullptr) { tick(m.board, dt, out); }

// Whether any card move is open now (draws, boosters and wild cards aside).
bool has_card_move(const Board& b);
// The cards a tap plays or pairs now, for the pick (the game's move list), ascending.
std::vector<int> card_moves(const Board& b);
// The count that ends the board at 0: the cards on it and the hit points of their webs.
int cards_and_webs_left(const Board& b);

// Covering from the spots after cards changed spots (the shuffle).
void recompute_covering(Board& b);

// The protocol's form of an input: "12", "stock", "pile", "bonus:shuffle", "wild_card",
// "wild_row:0", "undo".
std::string input_name(const Input& in);

}  // namespace model
