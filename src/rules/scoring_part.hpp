#pragma once
// Scoring and combos: the coins of the board, the coin counter, the streak's card values, the
// pair classification, the combo count and the combo sum (rules/scoring_part.cpp).
#include <cstdint>
#include <vector>

#include "board/card.hpp"
#include "board/deck_part.hpp"
#include "platform/content_read.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

// Suit or colour of the last classified pair.
enum class match_combo : std::int32_t {
    none = -1,
    clubs = 0,
    spades = 1,
    diamonds = 2,
    hearts = 3,
    red = 101,
    black = 102,
};

// Whether a draw clears the score multiplier.
enum class keep_best_combo_multiplier : std::int32_t { no = 0, until_main_combo_end = 1, always = 2 };

// How stars would be counted (no rule awards them; value 2 shows stars in the goals window).
enum class star_score : std::int32_t {
    no = 0,
    less_card_on_board_more_stars_you_gain = 1,
    gain_one_star_for_each_win_condition_satisfied = 2,
    gain_one_star_for_each_score_steps_achieved = 3,
};

// The scene's design values of scoring (read by the scene content, see read_design below).
struct scoring_design {
    // What the pile's card is worth when it is half of a pair.
    int target_deck_card_score = 4;
    // The combo text shows from this combo length on.
    int min_combo_lenght_to_trigger_the_multiplier = 1;
    // From this combo length on, every further pair adds 1 to the combo sum.
    int min_combo_lenght_to_trigger_the_sum = 2;
    int combo_sum_target_to_trigger_the_score_bonus = 10;
    int give_this_score_bonus_when_reach_the_combo_sum = 100;
    keep_best_combo_multiplier keep_best_combo_multiplier_selected = keep_best_combo_multiplier::no;
    star_score star_score_selected = star_score::no;
};

class scoring_part : public scoring_design, public deck_part<scoring_part> {
  public:
    // Coins gained on this board plus the combo-sum bonus; 0 at every board start.
    int current_score = 0;
    int score_gained_in_previous_boards = 0;
    // The play screen's coin counter: the player's balance, "N0" (made by the play scene's top bar).
    pellavo::Ref<pellavo::Text> score_text;
    // Pairs removed since the last draw.
    int combo_count = 0;
    int previous_combo_count = 0;  // before its last change, for undo
    int best_combo = 0;
    // "Combo: N"; made by the part when the scene gives none.
    pellavo::Ref<pellavo::Text> combo_text;
    match_combo previous_match_combo = match_combo::none;
    int same_suit_combo = 0;
    int same_color_combo = 0;
    int total_combo_sum = 0;
    bool combo_sum_bonus_obtained = false;
    int current_combo_sum_at_board_start = 0;
    // Cleared by a draw unless kept `always`; nothing is multiplied by it.
    float score_multiplier = 0;

    // Star score, carried for the stage record; no rule awards stars.
    std::vector<int> current_star_score;  // one per board of the level
    int total_star_score = 0;

    // Changes the balance and the board score by `coins`, saves, and counts the counter up (or
    // down) to the new balance. 0 does nothing.
    void UpdateCoins(int coins);
    // Coins already credited and saved (a purchase, an award): counted in the board's score and
    // shown running up on the counter from `before`.
    void show_credit(int before);
    // Pays a move's score and records it in the newest undo record.
    void CalculateNewScore(int add_to_score);
    void Update_score(int add_to_score);
    // Scores a removed pair: both cards' values, the combo, the suit and colour classification.
    void Update_score_match(const card_class& cardA, const card_class& cardB);
    void UpdateComboSum();
    void Update_combo_text();
    void Update_score_multiplier();
    void Update_combo_sum_gui();
    // Takes back the coins of the move being undone and restores its streak.
    void Undo_score();

    void restart_score();  // at every board start
    void end_of_combo();   // a drawn card landing on the pile ends the combo

  private:
    void classify_pair(const card_class& a, const card_class& b);
    void make_combo_text();
};

namespace board {
// The scoring section of a scene's "deck" object (docs/content.md).
void read_design(pellavo::content::object_reader& deck, scoring_design& out);
}  // namespace board
