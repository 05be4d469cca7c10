#pragma once
// The board controller: one per play scene, on the stock object, reached through
// `deck::this_deck`. It reads the board, composes the decks, deals, and keeps the counts.
//
// The controller is composed of feature parts: each feature folder declares the fields and
// operations it owns in a part type of its own (rules/undo_part.hpp, obstacles/obstacle_part.hpp,
// ...) and defines them there. Adding a feature is its include and one entry in the base list
// below; see docs/architecture.md. What stays declared here is the board's own life and the operations of
// the board and rules folders that work on the whole controller.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/board_enums.hpp"
#include "board/card.hpp"
#include "board/composition_part.hpp"
#include "board/deck_part.hpp"
#include "board/draw_part.hpp"
#include "board/images_part.hpp"
#include "board/input_part.hpp"
#include "board/level_script.hpp"
#include "board/model_part.hpp"
#include "board/motion_part.hpp"
#include "frontend/navigation_part.hpp"
#include "model/draw_logic.hpp"
#include "obstacles/bonus_part.hpp"
#include "obstacles/obstacle_part.hpp"
#include "obstacles/wild_part.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"
#include "progress/keeper_part.hpp"
#include "rules/end_part.hpp"
#include "rules/goals_part.hpp"
#include "rules/match_part.hpp"
#include "rules/scoring_part.hpp"
#include "rules/undo_part.hpp"
#include "services/reward_part.hpp"
#include "solver/solver_part.hpp"
#include "tutorial/tutorial_part.hpp"

namespace board {
struct board_template;
}

class Target_deck;

// The play scene's one board controller. It reads null once the controller is destroyed, so a
// routine, a tween callback or a tap that outlives its scene finds no board, never a dead one.
class deck_handle : public pellavo::Ref<deck> {
  public:
    using pellavo::Ref<deck>::Ref;
    operator deck*() const { return get(); }
};

class deck : public pellavo::Component,
             public images_part,
             public composition_part,
             public draw_part,
             public motion_part,
             public input_part,
             public model_part,
             public match_part,
             public scoring_part,
             public goals_part,
             public end_part,
             public navigation_part,
             public undo_part,
             public obstacle_part,
             public bonus_part,
             public wild_part,
             public keeper_part,
             public tutorial_part,
             public reward_part,
             public solver_part {
  public:
    using card_class = ::card_class;
    using bonus_type = ::bonus_type;
    using main_rule = board::main_rule;
    using boards_to_use = board::boards_to_use;
    using distribute_card_metod = board::distribute_card_metod;
    using last_move = board::last_move;

    static inline deck_handle this_deck;

    deck() = default;
    // Applies the scene's design values before creation work (awake) runs.
    explicit deck(const std::function<void(deck&)>& design) {
        if (design) design(*this);
    }

    // ---- Board lifecycle ----
    main_rule main_rule_selected = main_rule::chain;
    boards_to_use boards_to_use_selected = boards_to_use::current_only;
    int arrayLength = 0;
    std::vector<std::shared_ptr<const board::board_template>> board_array;
    int board_array_length = 0;
    int current_board = 0;
    pellavo::Ref<pellavo::Transform> board;
    int total_card_on_board = 0;
    int current_total_card_on_board = 0;
    int total_padlock_hp_on_board = 0;
    int current_total_padlock_hp_on_board = 0;
    int total_royal_padlock_hp_on_board = 0;
    int current_royal_padlock_hp_on_board = 0;
    int max_number_of_card_with_the_same_rank_on_board = 0;
    std::array<int, 13> card_on_board_by_rank{};
    std::vector<pellavo::Ref<card>> cards_on_board;
    pellavo::Ref<pellavo::GameObject> lastest_deactivate_board_card;
    int deck_card_left = 0;
    int start_deck_card_left = 0;
    pellavo::Ref<pellavo::Text> deck_card_left_text;
    int current_deck_position = 0;
    int current_target_deck_position = 0;
    bool game_started = false;
    bool game_end = false;
    bool last_board = false;
    bool player_win = false;
    bool player_can_move = false;
    // The board stream's seed of this deal, taken from the main source at board start.
    std::uint64_t board_seed = 0;

  private:
    bool AskFirstNewCard = false;

  public:
    card_record selected_card = new_card_class();
    card_record current_deck_card = new_card_class();
    card_record previous_card = new_card_class();
    std::vector<card_record> deck_cards;
    std::vector<card_record> target_deck_cards;
    pellavo::Ref<Target_deck> target_deck_scrip;
    // The table under the board; its drawn size sets where the deal starts.
    pellavo::Ref<pellavo::SpriteRenderer> background_image;
    pellavo::Ref<pellavo::SpriteRenderer> target_new_card;
    pellavo::Ref<pellavo::SpriteRenderer> new_card_anim_sprite;
    pellavo::Ref<pellavo::GameObject> new_card_anim;
    pellavo::Ref<pellavo::GameObject> stock_container;
    pellavo::Ref<pellavo::GameObject> game_screen;
    pellavo::Ref<pellavo::RectTransform> wildCardBox;
    pellavo::Ref<pellavo::RectTransform> wildCardGhost;
    pellavo::Ref<pellavo::GameObject> wildCardObj;

    // ---- Board lifecycle operations (board/deck_lifecycle.cpp) ----
    // Creation (awake) and first frame (start) of the controller.
    void awake() override;
    void start() override;
    void on_destroy() override;
    // The model's frame: the bombs' clock, the inputs the scene has still to show, the
    // comparison at rest (board/model_part.cpp).
    void update() override;
    double update_due_in() const override;
    void Load_board(int board_number);
    void Read_board();
    void Restart(bool after_reset);
    void OnAfterMovingInBoard();
    // Something the player reads before the board starts (the rule of a new area): while it
    // holds, the landed board waits before its goals window and first flip, and whoever holds
    // it calls release_board_start when done. The play scene's controller
    // (src/frontend/play_scene_script.cpp) registers it: the board cannot see the scene's dialogs.
    class StartHold {
      public:
        virtual ~StartHold() = default;
        virtual bool holds_board_start() const = 0;
    };
    static void set_start_hold(const StartHold* hold);
    // Unregisters the hold if it is the one registered.
    static void release_start_hold(const StartHold* hold);
    void release_board_start();
    pellavo::Routine FlipTheFirstCard();
    void playFlip();
    static int comparePositionCard(const card& c1, const card& c2);
    void Check_how_many_card_remain_on_board();
    card* GetCardByIndex(int index);
    // The card's index in cards_on_board, or -1.
    int index_of(const card& c) const;
    std::vector<pellavo::Ref<card>>& GetCardsOnBoard() { return cards_on_board; }
    void RePostionWildCard();
    void ShowWildCard();
    // Sorts cards_on_board into deal order (back to front, then bottom up, then left to right).
    void sort_cards_in_deal_order();
    bool first_landing_done() const { return AskFirstNewCard; }

    // Board start: the board stream gets its seed for the deal to come.
    void seed_board_stream();
    // A new deal on the dealt board, in place, with no animation (winnable deals).
    void redeal_in_place();

  private:
    void start_deal();

  public:
    // ---- Deck composition and images (board/deck_composition.cpp, board/deck_images.cpp) ----
    void CreateBucketDecks();
    void Setup_board_card_by_percentage();
    void Fill_deck();
    void AddMoreDeckCard(int numCard);
    void Update_sprites_in_existing_cards();

    // ---- Card motion (board/deck_motion.cpp) ----
    pellavo::Routine Move_to(pellavo::Ref<pellavo::Transform> start_point,
                             pellavo::Ref<pellavo::Transform> end_point, bool this_card_return_to_board);
    pellavo::Routine Move_to_enhanced(pellavo::Ref<pellavo::Transform> start_point,
                                      pellavo::Ref<pellavo::Transform> end_point,
                                      card_record new_current_card, last_move this_card_came_from, bool undo);
    pellavo::Routine Refresh_card_rotation();

    // ---- Drawing from the deck (board/deck_draw.cpp) ----
    // The stock tap (the controller's own object is the stock).
    void on_tap() override;
    bool stock_held_by_lesson();
    // `kept_by_a_kill`: the draw of a pile-kill that threw the pile's only card, whose own record
    // takes the draw back; the history stays.
    void Ask_new_card(bool allow_undo, bool kept_by_a_kill = false);
    void SetNewCurrentCard(card_record new_current_card);
    void NewCurrentDeckCard(last_move this_card_came_from, bool undo);
    void New_current_deck_card(card_record new_current_card, last_move this_card_came_from, bool undo);
    void restart_stock_display();  // the stock stack is made, shows deck_card_left - 1, comes in
    void update_stock_display_skin();
    // Stock display text: deck_card_left - 1.
    void show_deck_card_left();

  private:
    pellavo::Routine Take_card_from_deck(bool undo);
    void GiveAnUsefulCardForSure_honest();
    void GiveAnUsefulCardForSure_cheat();
    friend struct deck_stock_view;
    void SwapDeckCards(int cardA, int cardB);
    card_record CopyCard(const card_class& copyThis) const;
    void play_stock_card_clip(const char* clip);

  public:
    // The draw's settings and the board as its guarantee sees it (model/draw_logic.hpp).
    rules::draw_rules draw_rules_now() const;
    std::vector<rules::draw_board_card> draw_board_view() const;
    // Move search with no side effects, the draw's "nothing to play, two free cards or fewer".
    bool no_move_and_few_free() { return NoAvailbleAndMinFaceUp(); }

    // ---- Match rules (rules/deck_match.cpp) ----
    void find_target_deck();  // target_deck_scrip from target_new_card's object
    void restart_pile();      // the pile's removed-card list emptied
    void SelectCard(card_record target, pellavo::Ref<pellavo::Transform> tr);
    void DeselectCard();
    // Under the pairing rules the ghost card marks the pick again once a flight has used it.
    void show_selection_marker();
    void DestroyThisMatch(card_record cardA, card_record cardB);
    pellavo::Routine Take_card_from_board(bool undo, bool is_add_new_card_to_target_desk = true);
    void Add_new_card_to_target_deck();
    pellavo::Routine Shake_card(pellavo::Ref<pellavo::Transform> this_card);
    // The pile face shows the current card and is enabled.
    void show_pile_face();

    // ---- Move availability (board/deck_moves.cpp) ----
    // Indices into cards_on_board of the cards playable on target_card, ascending.
    std::vector<int> CheckAllAvaibleMoves(const card_class& target_card);
    void CheckToShowEndGame();

  private:
    bool NoAvailbleAndMinFaceUp();
    void start_after_landing();
    bool board_start_held_ = false;
};

template <typename Part>
deck& deck_part<Part>::self() {
    return static_cast<deck&>(static_cast<Part&>(*this));
}

template <typename Part>
const deck& deck_part<Part>::self() const {
    return static_cast<const deck&>(static_cast<const Part&>(*this));
}
