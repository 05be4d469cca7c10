// Random play on a chain board with every obstacle: after each settled move the board count
// matches the cards and web hit points really on the board, the pile and the stock agree with
// the current card, and taking back a pile-kill, a knife or a joker's hit on a web (right after
// it) restores the board, the pile and the stock exactly.
#include <random>
#include <string>
#include <vector>

#include "model/match_logic.hpp"
#include "obstacles/obstacle_support.hpp"
#include "rules/rule_faces.hpp"

using namespace obstacle_test;
using card_type = card_class::card_type;
using padlock = card::padlock_model;

namespace {

card_plan typed(card_plan c, card_type t) {
    c.type = t;
    return c;
}

// Everything an undo has to bring back, copied as plain values so that later moves cannot alter a
// snapshot already taken. The defaulted comparison takes in each field, so a field added here is
// compared at once, while describe() needs a line of its own for it.
struct snapshot {
    std::vector<std::vector<int>> cards;  // active, hp, rank
    std::vector<std::pair<int, int>> pile;
    std::pair<int, int> current;
    int stock_left = 0, stock_position = 0, sum = 0;
    bool operator==(const snapshot&) const = default;
};

// Builds the failure text from the differences alone, before on the left and after on the right.
// Card numbers read active/hit points/rank, so "card 1: 1/2/4 -> 1/1/4" is a card of rank 4 that
// is one point short. The pile shows only its size and the current card only its rank: equal
// numbers on both sides mean that a suit, or a card inside the pile, differs.
std::string describe(const snapshot& a, const snapshot& b) {
    std::string out;
    for (std::size_t i = 0; i < a.cards.size() && i < b.cards.size(); ++i)
        if (a.cards[i] != b.cards[i])
            out += "\n card " + std::to_string(i) + ": " + std::to_string(a.cards[i][0]) + "/" +
                   std::to_string(a.cards[i][1]) + "/" + std::to_string(a.cards[i][2]) + " -> " +
                   std::to_string(b.cards[i][0]) + "/" + std::to_string(b.cards[i][1]) + "/" +
                   std::to_string(b.cards[i][2]);
    if (a.pile != b.pile)
        out += "\n pile " + std::to_string(a.pile.size()) + " -> " + std::to_string(b.pile.size());
    if (a.current != b.current)
        out += "\n current " + std::to_string(a.current.second) + " -> " + std::to_string(b.current.second);
    if (a.stock_left != b.stock_left || a.stock_position != b.stock_position)
        out += "\n stock " + std::to_string(a.stock_left) + "@" + std::to_string(a.stock_position) + " -> " +
               std::to_string(b.stock_left) + "@" + std::to_string(b.stock_position);
    if (a.sum != b.sum) out += "\n sum " + std::to_string(a.sum) + " -> " + std::to_string(b.sum);
    return out;
}

}  // namespace

class ObstaclePropertyTest : public ObstacleTest {
  protected:
    // Cards that have left the board are recorded too, with 0 in the first place, so a card keeps
    // its index and two snapshots can be compared entry by entry.
    snapshot take() {
        snapshot s;
        // A bomb counts down while the moves play: its count is not part of what an undo restores.
        for (auto& r : d->cards_on_board)
            s.cards.push_back({r->game_object().active_self() ? 1 : 0,
                               r->padlock_model_selected == padlock::bomb ? 0 : r->current_padlock_hp,
                               r->my_rank});
        for (auto& p : d->target_deck_cards) s.pile.emplace_back(p->suit, p->rank);
        s.current = {d->current_deck_card->suit, d->current_deck_card->rank};
        s.stock_left = d->deck_card_left;
        s.stock_position = d->current_deck_position;
        s.sum = board_sum();
        return s;
    }

    // Call it only after settle(): it demands that no move is running and that the player has
    // control again, which does not hold while a card flies.
    void check_invariants(const std::string& where) {
        SCOPED_TRACE(where);
        int on_board = 0;
        for (auto& r : d->cards_on_board) {
            // A card that was played keeps its entry in cards_on_board and is only switched off,
            // so the count must pass over it.
            if (!r->game_object().active_self()) continue;
            on_board += 1;
            // A web card counts once for itself and once for each point left: one open card and
            // one web with 2 points make 1 + 1 + 2 = 4. The points of other padlocks stay out, or
            // the bomb's 999 would swamp the sum.
            if (r->padlock_model_selected == padlock::web) on_board += r->current_padlock_hp;
        }
        EXPECT_EQ(board_sum(), on_board) << "cards plus web hit points on the board";
        EXPECT_EQ(d->moves_running, 0);
        EXPECT_TRUE(d->player_can_move);
        // The label shows one less than deck_card_left: with 5 left it reads "4".
        EXPECT_EQ(d->deck_card_left_text->text, std::to_string(d->deck_card_left - 1));
        // After a pile-kill with the stock out, the current card is empty while the pile keeps its
        // last entry, so the two can be compared only when there is a real current card.
        if (!d->target_deck_cards.empty() && !d->current_deck_card->is_empty()) {
            EXPECT_EQ(d->target_deck_cards.back()->rank, d->current_deck_card->rank);
            EXPECT_EQ(d->target_deck_cards.back()->suit, d->current_deck_card->suit);
        }
    }
};

TEST_F(ObstaclePropertyTest, RandomPlayKeepsTheCountsAndEveryObstacleUndoRestoresTheBoard) {
    int reversed = 0;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The generator starts from the loop's number, so a failure can be played again from the
        // seed named in its trace.
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        std::vector<card_plan> cards = {
            with(at(0, 0, pick(13)), padlock::web, 1),
            with(at(1, 2, pick(13)), padlock::web, 2),
            with(at(2, 1, pick(13)), padlock::bomb, 999),
            with(at(3, 3, pick(13)), padlock::up),
            with(at(4, 0, pick(13)), padlock::down),
            typed(at(5, 0, 0), card_type::KnifeCard),
            typed(at(6, 0, 0), card_type::SnakeCard),
            typed(at(7, 0, 0), card_type::SnakeCard),
            over(7, 1, pick(13)),
            with(at(0, 3, pick(13), 1), padlock::web, 2),
            at(1, 2, pick(13), 1),
            with(at(2, 1, pick(13), 1), padlock::web, 1),
            with(at(3, 2, pick(13), 1), padlock::web, 3),
            with(at(4, 3, pick(13), 1), padlock::web, 2),
            with(over(1, 1, pick(13)), padlock::up),
        };
        std::vector<std::pair<int, int>> stock;
        // Sixteen stock cards with a suit from 0 to 3 and a rank from 0 to 12.
        for (int i = 0; i < 16; ++i) stock.emplace_back(pick(4), pick(13));
        play(deck::main_rule::chain, cards, stock);
        // Gives the play jokers with which to hit webs. The size check guards the index, since the
        // list is the game's own and not the one built above.
        for (int i : {2, 6, 11})
            if (i < static_cast<int>(d->deck_cards.size()))
                d->deck_cards[static_cast<std::size_t>(i)] = joker();
        d->model_reread();  // jokers put in the stock by hand
        check_invariants("after the deal");

        for (int move = 0; move < 40; ++move) {
            const std::string where = "move " + std::to_string(move);
            const snapshot before = take();
            // Only the last three kinds are taken back below; draws, plain plays and refused taps
            // stay "other".
            enum { other, pile_kill, knife, joker_hit } kind = other;
            int tapped = -1, snake = -1;
            card_record flown;
            if (pick(10) < 3 && d->deck_card_left > 1) {
                draw();
            } else {
                tapped = pick(static_cast<int>(d->cards_on_board.size()));
                card& c = card_at(tapped);
                // The move is classified before the tap, because the tap itself changes what is
                // asked here: the snake leaves, the web loses a point and the current card is
                // replaced.
                if (c.This_card_is_free() && c.game_object().active_self()) {
                    if (c.card_type_selected == card_type::KnifeCard) {
                        // A negative index means no snake can be taken; the kind then stays
                        // "other" and no undo is tried.
                        snake = d->FoundSnakeCard();
                        if (snake >= 0) kind = knife;
                    } else if (c.padlock_model_selected == padlock::web && c.current_padlock_hp > 0) {
                        const auto a = rules::web_card_action(rules::kChain, rules::face_of(c),
                                                              rules::face_of(*d->selected_card));
                        if (a == rules::web_action::pile_kill) kind = pile_kill;
                        if (a == rules::web_action::damage) kind = joker_hit;
                    }
                }
                // The tap is sent for covered and departed cards as well, so refused input must
                // also leave the counts intact.
                pellavo::tap_object(c.game_object());
                step();
                // The pile card that flew off has to be kept now, since the undo needs it as an
                // argument.
                if (kind == pile_kill) flown = d->previous_card;
            }
            settle();
            check_invariants(where);

            // About half of the reversible moves are left standing, so that play also goes on from
            // boards the obstacles have changed.
            if (kind == other || pick(2) == 0) continue;
            card& c = card_at(tapped);
            switch (kind) {
                case pile_kill:
                    d->UndoTargetDeckKillCardOnBoard(c, flown);
                    break;
                case knife:
                    d->UndoKnifeCardKillSnakeCard(c, card_at(snake));
                    break;
                // The hit laid the web card's record on the pile, so the joker is the last entry
                // but one. It is copied out and made current first, and only then is the web
                // card's entry dropped.
                case joker_hit: {
                    d->lastest_deactivate_board_card = pellavo::Ref<pellavo::GameObject>(&c.game_object());
                    d->current_target_deck_position -= 1;
                    card_record below = d->target_deck_cards[d->target_deck_cards.size() - 2];
                    d->New_current_deck_card(below, deck::last_move::damage_padlock, true);
                    d->target_deck_cards.pop_back();
                    break;
                }
                default:
                    break;
            }
            // The reverse routines run by hand, outside the inputs: the model reads the board.
            d->model_reread();
            settle();
            ++reversed;
            check_invariants(where + ", undone");
            const snapshot after = take();
            EXPECT_TRUE(after == before)
                << where << " (kind " << kind << "): the undo restores board, pile and stock"
                << describe(before, after);
        }
        // The test framework calls these two once per test, so each seed renews the board itself.
        // Ending on SetUp leaves a live fixture for the framework's own closing TearDown.
        TearDown();
        SetUp();
    }
    // Without this floor the test could pass having compared next to nothing. The count runs over
    // all twenty seeds together.
    EXPECT_GT(reversed, 15) << "the random play reached the obstacles";
}
