#pragma once
// Undo: the history of moves, the undo button with its sliding panel and price, and taking the
// newest move back (rules/undo_part.cpp, frontend/undo_button.cpp).
#include <string>
#include <utility>
#include <vector>

#include "board/board_enums.hpp"
#include "board/card.hpp"
#include "board/deck_part.hpp"
#include "platform/object.hpp"
#include "platform/random.hpp"
#include "platform/ui.hpp"

// One recorded move. A value: copied into and out of the history.
struct Track_Move {
    board::last_move LastMove = board::last_move::none;
    // The board card the move acted on (plays, wild card, pile-kill, knife, padlock, lone King).
    pellavo::Ref<card> LastCard;
    // Coins the move paid; written by the scoring while this record is the newest.
    int LastScore = 0;
    // Pile-kill: the card that was current before it.
    card_record LastDeckCard;
    // Knife: the snake it removed.
    pellavo::Ref<card> SnakeCard;
    // The streak before the move raised it.
    int LastStreak = 0;

    // What a pair removal took, so that it can be put back: the board cards that left (a webbed
    // partner stays and takes a hit instead) and whether the pile's top card went with them.
    std::vector<pellavo::Ref<card>> removed_cards;
    std::vector<pellavo::Ref<card>> hit_cards;
    bool removed_pile_card = false;
    // The combo state before the move, given back when a draw or a pair is undone.
    int combo_count_before = 0;
    // The board stream before the move: its undo puts it back, so the next draw is the same.
    pellavo::RandomStream stream_before;
    bool has_stream = false;
    // The stock before the move, in order with its ranks: a draw's guarantee swaps and changes
    // stock cards, and its undo puts them back.
    std::vector<std::pair<card_record, int>> stock_before;
    int unused_before = 0;  // the draws in a row that gave nothing to play
    int combo_sum_before = 0;
    bool combo_sum_bonus_before = false;

    Track_Move() = default;
    Track_Move(board::last_move _last_move, card* _card, int _score, int _streak,
               card_record _deckCard = nullptr, card* _snake = nullptr)
        : LastMove(_last_move),
          LastCard(_card),
          LastScore(_score),
          LastDeckCard(std::move(_deckCard)),
          SnakeCard(_snake),
          LastStreak(_streak) {}
};

class undo_part : public deck_part<undo_part> {
  public:
    // The history, oldest first; emptied at every board start.
    std::vector<Track_Move> last_Moves;
    // The button (its interactable state says whether undo is offered), its sliding panel and
    // its price label. Made on creation when the scene gives none.
    pellavo::Ref<pellavo::Button> undo_button;
    pellavo::Ref<pellavo::RectTransform> undoBox;
    pellavo::Ref<pellavo::Text> undo_count_text;
    // Lowered at every paid undo; nothing limits undo by it.
    int undo_charges = 0;
    int start_undo_charges = 0;
    bool restore_undo_charges_when_go_to_next_board = false;
    bool restore_undo_charges_when_retry = false;
    // An undo's flights are landing: a card tap meanwhile would act on a card on its way back.
    bool undo_landing = false;
    // Score and streak of the move being undone; a play onto the pile clears the score.
    int undo_previous_score = 0;
    int undo_previous_streak = 0;

    // Where the panel rests when undo is offered, and below the screen when it is not.
    static constexpr float kShownY = 12.0f;  // all of the panel on screen, clear of the edge
    static constexpr float kHiddenY = -126.0f;
    static constexpr float kSlideSeconds = 0.5f;

    void create_undo_state();
    void restart_undo(bool after_reset);
    // Pushes one undo record (kind, the board card acted on or null, streak before the move; the
    // pile-kill gives the card that was current, the knife the snake it takes).
    void push_move(board::last_move kind, card* last_card, int streak, card_record deck_card = nullptr,
                   card* snake = nullptr);
    // Pushes the record of a pair about to be removed (before either card leaves).
    void push_pair_move(const card_record& cardA, const card_record& cardB, int streak);
    // Pushes the record of a joker's hit on a web under the pairing rules: a pair record that
    // takes nothing off the board, so its undo only repairs the hit.
    void push_padlock_hit_move(card& hit, int streak);
    // Drops the whole history and switches the button off: a move that cannot be taken back
    // happened, and the older records would no longer fit the board.
    void forget_moves();
    // The coins the newest move paid, kept in its record (nothing without a record).
    void set_newest_move_score(int score);
    void Update_undo_button(bool can_undo);
    void Undo_last_move();
    // Empties the history (`last_Moves`): a bought wild card cannot be taken back, nor anything
    // before it.
    void clear_undo_history();

    // The price label as it reads now: "Free" or the fee with group separators.
    static std::string undo_price_label(int fee);

  protected:
    void make_undo_button();

  private:
    void undo_pair(const Track_Move& move);
    void slide_undo_box(float y);
};
