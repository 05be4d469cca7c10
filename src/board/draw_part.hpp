#pragma once
// Drawing from the stock: the draw settings and the useless-draw count (board/deck_draw.cpp).
// The draw itself works on the whole controller and is declared with it.
class LevelScript;

// The scene's design values of drawing (read by the scene content, board/content_scenes.cpp).
struct draw_design {
    // The useful-card threshold N (the board's maxUselessCard when that is 0 or more).
    int give_an_useful_card_not_less_than_n_new_card_from_the_deck = 0;
    bool first_card_is_always_useful = false;
    bool never_give_same_card_rank_twice_in_a_row = false;
    // The honest guarantee and the same-rank rule may fall back to changing a rank.
    bool allowCheatWhenGiveANewCard = true;
    // Drawing while a board card was playable shakes those cards.
    bool show_unused_card_when_player_take_a_new_card_from_the_deck = false;
};

class draw_part : public draw_design {
  public:
    // Draws counted as useless since the guarantee last fired or a card last left the board.
    int Unused_card_count() const { return unused_card_count; }
    // An undo or the model's comparison puts the count back.
    void set_unused_card_count(int n) { unused_card_count = n; }

    void apply_draw_settings(const LevelScript& level);  // the board's useful-card settings
    void restart_draw_state();                           // draw counters back to their start values

  protected:
    int unused_card_count = 0;
};
