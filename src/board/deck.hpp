#pragma once
// The board controller: one per play scene, on the stock object, reached through
// `deck::this_deck`. It reads the board, composes the decks, deals, and keeps the counts.
//
// One class whose members come from many parts of the game; each part defines its operations in
// its own file (board/deck_lifecycle.cpp, board/deck_composition.cpp, rules/..., obstacles/...).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/card.hpp"
#include "board/level_script.hpp"
#include "platform/curve.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"
#include "tutorial/tutorial_step.hpp"

namespace board {
struct board_template;
}

class Target_deck;
class TutorialScript;

// A stored image set of the skin screen.
struct DeckSprites {
    pellavo::Sprite card_back_sprite;
    pellavo::Sprite gold_card_back_sprite;
    std::vector<pellavo::Sprite> clubs, spades, diamonds, hearts;
    std::vector<pellavo::Sprite> gold_clubs, gold_spades, gold_diamonds, gold_hearts;
    std::vector<pellavo::Sprite> my_wild_card_deck;
    std::vector<pellavo::Sprite> wild;
    pellavo::Sprite normal_joker, red_joker, black_joker;
    pellavo::Sprite gold_normal_joker, gold_red_joker, gold_black_joker;
    pellavo::Sprite wild_joker;
    pellavo::Sprite web_padlock_sprite, bomb_padlock_sprite, up_padlock_sprite, down_padlock_sprite;
    std::vector<pellavo::Sprite> bonus_cards_sprites;
    bool editor_show_sprites = false;
};

class deck : public pellavo::Component {
  public:
    using card_class = ::card_class;
    using bonus_type = ::bonus_type;
    using sprite_grid = std::array<std::array<pellavo::Sprite, 13>, 4>;

    enum class main_rule : std::int32_t { chain = 0, sum13 = 1, matchSameRank = 2 };
    enum class boards_to_use : std::int32_t { current_only = 0, multiple = 1 };
    enum class distribute_card_metod : std::int32_t {
        none = 0,
        random_roll_for_each_card = 1,
        as_percentage_on_total_cards = 2,
    };
    // Kind of a recorded move (undo history).
    enum class last_move : std::int32_t {
        none = 0,
        ask_new_card_from_deck = 1,
        take_card_from_board_and_put_it_into_target_deck = 2,
        take_card_from_board_and_put_it_into_wild_deck = 3,
        take_card_from_wild_deck = 4,
        target_deck_kill_card_on_board = 5,
        knife_card_kill_snake_card = 6,
        damage_padlock = 7,
        use_bonus = 8,
        sum13_destroy_K_on_board = 9,
        cards_matched = 10,
    };

    static inline deck* this_deck = nullptr;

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
    pellavo::Ref<TutorialScript> tutorialScript;
    pellavo::Ref<pellavo::GameObject> game_screen;
    pellavo::Ref<pellavo::RectTransform> wildCardBox;
    pellavo::Ref<pellavo::RectTransform> wildCardGhost;
    pellavo::Ref<pellavo::GameObject> wildCardObj;
    // Set at every board start; cleared once the three-card offer has been used.
    bool isShowFreeThreeCard = true;
    // The goals window is on screen (the goals code opens and closes it).
    bool goals_window_is_open = false;
    // Coins gained on this board; 0 at every board start.
    int current_score = 0;
    // The play screen's coin counter: the player's balance, "N0" (made by the play scene's top bar).
    pellavo::Ref<pellavo::Text> score_text;

    // ---- Deck composition ----
    distribute_card_metod distribute_card_metod_for_turn_up_a_covered_card = distribute_card_metod::none;
    int chance_of_turn_up_a_covered_card_at_start = 0;
    int percentage_of_turn_up_a_covered_card_at_start = 0;
    distribute_card_metod distribute_card_metod_for_wild_card_on_board = distribute_card_metod::none;
    int chance_of_wild_card_on_board = 0;
    int percentage_of_wild_card_on_board = 0;
    distribute_card_metod distribute_card_metod_for_wild_card_on_deck = distribute_card_metod::none;
    int chance_of_wild_card_on_deck = 0;
    int percentage_of_wild_card_on_deck = 0;
    distribute_card_metod distribute_card_metod_for_joker_on_board = distribute_card_metod::none;
    int chance_of_joker_on_board = 0;
    int percentage_of_joker_card_on_board = 0;
    distribute_card_metod distribute_card_metod_for_joker_on_deck = distribute_card_metod::none;
    int chance_of_joker_on_deck = 0;
    int percentage_of_joker_card_on_deck = 0;
    bool useMinimumAmountOfDecksToFillBoardAndBottomDeck = false;

  private:
    std::vector<card_record> bucketDecks;

  public:
    pellavo::Sprite card_back_sprite;
    pellavo::Sprite gold_card_back_sprite;
    std::vector<pellavo::Sprite> clubs, spades, diamonds, hearts;
    std::vector<pellavo::Sprite> gold_clubs, gold_spades, gold_diamonds, gold_hearts;
    std::vector<pellavo::Sprite> wild;
    pellavo::Sprite normal_joker, red_joker, black_joker;
    pellavo::Sprite gold_normal_joker, gold_red_joker, gold_black_joker;
    pellavo::Sprite wild_joker;
    pellavo::Sprite wild_card_sprite, snake_card_sprite, knife_card_sprite;
    pellavo::Sprite suite_only_club, suite_only_spade, suite_only_diamond, suite_only_heart;
    pellavo::Sprite web_padlock_sprite, bomb_padlock_sprite, up_padlock_sprite, down_padlock_sprite;
    std::vector<pellavo::Sprite> bonus_icons, bonus_cards_sprites;
    sprite_grid card_deck_sprite{};
    sprite_grid gold_card_deck_sprite{};

    // ---- Card motion ----
    float animation_duration = 0.25f;
    float rotation_duration = 0.25f;
    bool enhanced_animation = false;
    pellavo::AnimationCurve verticalVariation;
    float verticalVariationMultiplier = 0;
    pellavo::Ref<pellavo::Transform> ghost_card;
    pellavo::Ref<pellavo::SpriteRenderer> ghost_card_SpriteRenderer;

    // ---- Board lifecycle operations ----
    // Creation (awake) and first frame (start) of the controller.
    void awake() override;
    void start() override;
    void on_destroy() override;
    void Load_board(int board_number);
    void Read_board();
    void Restart(bool after_reset);
    void OnAfterMovingInBoard();
    pellavo::Routine FlipTheFirstCard();
    void playFlip();
    static int comparePositionCard(const card& c1, const card& c2);
    void Check_how_many_card_remain_on_board();
    card* GetCardByIndex(int index);
    std::vector<pellavo::Ref<card>>& GetCardsOnBoard() { return cards_on_board; }
    void RePostionWildCard();
    void ShowWildCard();
    // Sorts cards_on_board into deal order (back to front, then bottom up, then left to right).
    void Sort_cards_in_deal_order();
    bool first_landing_done() const { return AskFirstNewCard; }

    // ---- Deck composition operations ----
    void CreateBucketDecks();
    void BuildBucketDecks(int totalCardNeeded);
    void RemoveCardFromBucketDecks(int suit, int rank);
    bool OnlyKLeftInBucketDecks() const;
    card_record PickRandomCardFromBucketDecks(bool avoidK);
    void Setup_board_card_by_percentage();
    void Fill_deck();
    void AddMoreDeckCard(int numCard);
    void Generate_card_deck_sprite();
    void Update_card_skin(const DeckSprites& new_deckSprites, pellavo::Sprite new_card_back);
    pellavo::Sprite Assign_the_sprite_of_this_card(const card_class& this_card) const;
    void Update_sprites_in_existing_cards();
    const std::vector<card_record>& bucket_decks() const { return bucketDecks; }

    // ---- Card motion operations ----
    pellavo::Routine Move_to(pellavo::Ref<pellavo::Transform> start_point,
                             pellavo::Ref<pellavo::Transform> end_point, bool this_card_return_to_board);
    pellavo::Routine Move_to_enhanced(pellavo::Ref<pellavo::Transform> start_point,
                                      pellavo::Ref<pellavo::Transform> end_point,
                                      card_record new_current_card, last_move this_card_came_from, bool undo);
    pellavo::Routine Refresh_card_rotation();

    // ---- Hooks: steps of the board's life that other parts of the game carry out ----
    // Each is defined (empty until that part is built) in the folder of the part that owns it.
    // Drawing (board/deck_draw.cpp).
    void Ask_new_card(bool allow_undo);
    void SetNewCurrentCard(card_record new_current_card);
    void NewCurrentDeckCard(last_move this_card_came_from, bool undo);
    void Apply_draw_settings(const LevelScript& level);  // the board's useful-card settings
    void Restart_draw_state();                           // draw counters back to their start values
    void Restart_stock_display();  // the stock stack is made, shows deck_card_left - 1, comes in
    void Update_stock_display_skin();
    // Move availability (board/deck_moves.cpp).
    void CheckToShowEndGame();
    // Match rules (rules/deck_match.cpp).
    void Find_target_deck();  // target_deck_scrip from target_new_card's object
    void Restart_pile();      // the pile's removed-card list emptied
    void Restart_feedback_templates();
    // Scoring (rules/deck_score_hooks.cpp).
    void Restart_score();
    void Update_combo_text();
    // Goals (rules/deck_goals_hooks.cpp).
    void Create_goal_arrays();
    void Restart_goals();
    void Restart_win_conditions();
    void Update_target_score_slider();
    void Setup_goals_window();
    void Board_cleared_goals();
    // End of board (rules/deck_end_hooks.cpp).
    void Hide_end_game_offers();
    void Hide_end_screen();
    void Open_end_screen();
    // Undo (rules/deck_undo_hooks.cpp).
    void Create_undo_state();
    void Restart_undo(bool after_reset);
    // Obstacles, boosters, wild cards (obstacles/deck_*_hooks.cpp).
    void RunningPadlockCards();
    void Create_bonus_buttons();
    void Setup_wild_card_row();
    void Restart_wild_card_row();
    void Update_wild_card_row_sprites();
    // Progress keeper and skins (progress/deck_progress_hooks.cpp).
    bool Keeper_exists() const;
    void Keeper_store_win_condition_count();
    bool Apply_keeper_skin();  // false when no skin chooser is in use
    void Load_from_gamemaster();
    void Keeper_save_at_start();
    void Keeper_show_game_screen();
    // Tutorial readiness after the first flip (tutorial/deck_tutorial_hooks.cpp).
    void Set_tutorial_readiness();
    // Random reward offer (services/deck_services_hooks.cpp).
    void Check_reward_offer();

    // ---- Drawing from the deck ----
    // The useful-card threshold N (the board's maxUselessCard when that is 0 or more).
    int give_an_useful_card_not_less_than_n_new_card_from_the_deck = 0;
    bool first_card_is_always_useful = false;
    bool never_give_same_card_rank_twice_in_a_row = false;
    // The honest guarantee and the same-rank rule may fall back to changing a rank.
    bool allowCheatWhenGiveANewCard = true;
    // Drawing while a board card was playable shakes those cards.
    bool show_unused_card_when_player_take_a_new_card_from_the_deck = false;

    // The stock tap (the controller's own object is the stock).
    void on_tap() override;
    void New_current_deck_card(card_record new_current_card, last_move this_card_came_from, bool undo);
    // Draws counted as useless since the guarantee last fired or a card last left the board.
    int Unused_card_count() const { return unused_card_count; }
    // Stock display text: deck_card_left - 1.
    void Show_deck_card_left();
    // The scene's design values of drawing and the match rules (its "extra" object).
    void Read_play_design_values();
    // Hooks of other parts that a draw calls, empty until those parts are built
    // (obstacles/deck_play_obstacle_hooks.cpp, rules/deck_play_hooks.cpp,
    // tutorial/deck_play_tutorial_hooks.cpp).
    void UndoRunningPadlockCards();
    void Deselect_all_bonus_buttons();
    pellavo::Routine Take_card_from_wild_deck(bool undo);
    pellavo::Routine TakeCardFromTargetKillOnBoard();
    pellavo::Routine Take_clone_card_from_padlock(bool undo);
    TutorialStep IsTutorial();
    void EndTutorial();
    void End_of_combo();           // a drawn card landing ends the combo
    void Warn_if_no_gold_cards();  // first card: a gold-card goal with no gold card on the board

  private:
    int unused_card_count = 0;
    pellavo::Routine Take_card_from_deck(bool undo);
    void GiveAnUsefulCardForSure_honest();
    void GiveAnUsefulCardForSure_cheat();
    bool FoundUsefulCardInTheDeck(int avaibleRanck);
    void SwapDeckCards(int cardA, int cardB);
    void Change_rank_by_one();
    void Change_rank_to_fit_Sum13();
    card_record CopyCard(const card_class& copyThis) const;
    void TryToNeverGiveSameCardRankTwiceInARow();
    void Play_stock_card_clip(const char* clip);

  public:
    // ---- Match rules ----
    pellavo::Sprite card_selected_sprite;
    // The last removed pair (or the King and an empty record), kept for undo.
    card_record previous_match_card_A = new_card_class();
    card_record previous_match_card_B = new_card_class();
    // Armed booster; a tap on a board card waits while one is armed.
    bonus_type current_bonus_selected = bonus_type::none;
    bonus_type previous_bonus_selected = bonus_type::none;
    // Score of the move being undone; a play onto the pile clears it.
    int undo_previous_score = 0;
    // Templates of the coin burst and of the floating score (a text whose first child has a
    // sprite); made on creation when the scene gives none.
    pellavo::Ref<pellavo::GameObject> ghost_gold;
    pellavo::Ref<pellavo::GameObject> addScoreText;

    void SelectCard(card_record target, pellavo::Ref<pellavo::Transform> tr);
    void DeselectCard();
    void DestroyThisMatch(card_record cardA, card_record cardB);
    pellavo::Routine Take_card_from_board(bool undo, bool is_add_new_card_to_target_desk = true);
    void Add_new_card_to_target_deck();
    pellavo::Routine Shake_card(pellavo::Ref<pellavo::Transform> this_card);
    // The pile face shows the current card and is enabled.
    void Show_pile_face();
    // Hooks of scoring, undo and obstacles, empty until those parts are built
    // (rules/deck_play_hooks.cpp, obstacles/deck_play_obstacle_hooks.cpp).
    void CalculateNewScore(int add_to_score);
    void Update_score_match(const card_class& cardA, const card_class& cardB);
    void Update_score_multiplier();
    void Undo_score();
    // Pushes one undo record (kind, the board card acted on or null, streak before the move).
    void Push_move(last_move kind, card* last_card, int streak);
    void Update_undo_button(bool can_undo);
    void Damage_all_free_royal_padlocks();
    void Repair_last_royal_padlocks_damaged();
    // Index in cards_on_board of the first free, active snake card, or -1.
    int FoundSnakeCard();

    // ---- Move availability ----
    // The three out-of-moves offers (end the board, five cards for coins, three for a video).
    pellavo::Ref<class EndGame> gameEndButton;
    pellavo::Ref<class EndGame> freeFiveCardButton;
    pellavo::Ref<class EndGame> freeThreeCardButton;

    // Indices into cards_on_board of the cards playable on target_card, ascending.
    std::vector<int> CheckAllAvaibleMoves(const card_class& target_card);
    // Hook of the tutorial (tutorial/deck_play_tutorial_hooks.cpp): raises the more-cards step.
    void TriggerMoreCard(pellavo::Ref<pellavo::Image> highlight1, pellavo::Ref<pellavo::Image> highlight2);

  private:
    bool NoAvailbleAndMinFaceUp();
    void Make_end_game_offers();

  public:
  private:
    void Start_deal();

  public:
    // ---- play safety ----
    // Moves still animating (draws, flights to the pile, spin-outs). Overlapping moves each hold
    // control; it comes back with the last one, so no move finishes into another's state.
    int moves_running = 0;
    void begin_move();
    void end_move();
    // Under the pairing rules the ghost card marks the pick again once a flight has used it.
    void show_selection_marker();
    // Held by a move's routine while it runs; the move ends however the routine does (a routine
    // stopped with its object ends its move too).
    class move_hold {
      public:
        explicit move_hold(deck& d) : d_(&d) { d.begin_move(); }
        ~move_hold() {
            if (deck* d = d_.get()) d->end_move();
        }
        move_hold(const move_hold&) = delete;
        move_hold& operator=(const move_hold&) = delete;

      private:
        pellavo::Ref<deck> d_;
    };
};
