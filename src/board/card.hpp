#pragma once
// The board card and the card record it shares with the stock, the pile and the wild cards.
//
// Records are shared by reference (`card_record`): a board card, the stock list and the pile may
// hold the same one. A record as constructed (suit -99, rank -99) is the empty record: no card.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/routine.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"

class card;
class deck;

// Booster carried by a card (`deck::bonus_type`).
enum class bonus_type : std::int32_t {
    none = -1,
    destroy_one = 0,
    destroy_some_card = 1,
    bonus_key = 2,
    shuffle = 3,
};

// The logical card (`deck::card_class`).
class card_class {
  public:
    enum class card_type : std::int32_t {
        normal = 0,
        WildCard = 1,
        KnifeCard = 2,
        SnakeCard = 3,
        SuitOnlyCard = 4,
    };
    enum class joker_type : std::int32_t {
        none = 0,
        normal = 1,
        red = 2,
        black = 3,
    };

    int suit = -99;
    int rank = -99;
    card_type card_type_selected = card_type::normal;
    bonus_type collectable_bonus_selected = bonus_type::none;
    joker_type joker_type_selected = joker_type::none;
    // The board card this record belongs to; null for records not from the board.
    pellavo::Ref<card> board_card;

    // The empty record stands for "no card" (nothing selected, no current card).
    bool is_empty() const { return rank == -99; }
};

using card_record = std::shared_ptr<card_class>;

// A new record: the empty one unless suit and rank are given.
inline card_record new_card_class() { return std::make_shared<card_class>(); }
inline card_record new_card_class(int suit, int rank) {
    auto r = std::make_shared<card_class>();
    r->suit = suit;
    r->rank = rank;
    return r;
}

// Transforms a card keeps of the cards lying on it; they read null once destroyed.
using card_transform_list = std::vector<pellavo::Ref<pellavo::Transform>>;

class card : public pellavo::Component {
  public:
    enum class my_setup : std::int32_t { automatic = 0, manual = 1 };
    enum class card_suit : std::int32_t { random = -1, clubs = 0, spades = 1, diamonds = 2, hearts = 3 };
    enum class card_rank : std::int32_t {
        random = -1,
        _A = 0,
        _2 = 1,
        _3 = 2,
        _4 = 3,
        _5 = 4,
        _6 = 5,
        _7 = 6,
        _8 = 7,
        _9 = 8,
        _10 = 9,
        _J = 10,
        _Q = 11,
        _K = 12,
    };
    enum class padlock_model : std::int32_t { none = 0, web = 1, bomb = 2, up = 3, down = 4 };
    using card_type = card_class::card_type;
    using joker_type = card_class::joker_type;

    // ---- Card model (design values and state, declaration order) ----
    my_setup my_setup_selected = my_setup::automatic;
    card_type card_type_selected = card_type::normal;
    bonus_type collectable_bonus_selected = bonus_type::none;
    bool casual_wild = false;
    joker_type joker_type_selected = joker_type::none;
    bool casual_joker = false;

  private:
    card_record my;  // made at generation; its board_card points back here

  public:
    card_suit card_suit_selected = card_suit::random;
    card_rank card_rank_selected = card_rank::random;
    int my_suit = 0;
    int my_rank = 0;
    pellavo::Ref<pellavo::SpriteRenderer> my_face;
    pellavo::Ref<pellavo::SpriteRenderer> my_back;
    bool face_up = false;
    bool always_face_up = false;
    bool causal_face_up = false;
    bool this_is_a_bottom_card = false;

  private:
    card_transform_list start_cards_over_me;

  public:
    card_transform_list current_cards_over_me;

  private:
    card_transform_list temp_current_cards_over_me;

  public:
    pellavo::Quat current_my_rotation_up;

  private:
    pellavo::Quat temp_my_rotation_up;

  public:
    pellavo::Quat current_my_rotation_down;

  private:
    pellavo::Quat temp_my_rotation_down;

  public:
    pellavo::Quat start_my_rotation_up;

  private:
    pellavo::Quat start_my_rotation_down;

  public:
    float big_radius = 0;
    float small_radius = 0;
    std::vector<pellavo::Ref<pellavo::Transform>> overlap_small;
    bool editor_show_overlap = false;
    bool editor_show_advanced = false;
    padlock_model padlock_model_selected = padlock_model::none;
    int padlock_hp = 0;
    int current_padlock_hp = 0;
    pellavo::Ref<pellavo::SpriteRenderer> padlock_front;
    pellavo::Ref<pellavo::Text> padlock_front_text;
    pellavo::Ref<pellavo::SpriteRenderer> padlock_back;
    pellavo::Ref<pellavo::Text> padlock_back_text;
    pellavo::Ref<pellavo::GameObject> padlockCanvas;
    pellavo::Ref<pellavo::SpriteRenderer> padlockBomb;
    pellavo::Ref<pellavo::SpriteRenderer> padlockRope;
    pellavo::Quat my_start_rotation;
    pellavo::Quat my_current_rotation;
    pellavo::Vec3 my_start_position;
    pellavo::Vec3 my_current_position;

  private:
    pellavo::Quat my_previous_rotation;
    pellavo::Vec3 my_previous_position;
    pellavo::Quat my_previous_rotation_up;
    pellavo::Quat my_previous_rotation_down;
    pellavo::Vec3 my_start_localScale = pellavo::Vec3::one();

  public:
    bool shuffle_me = false;
    bool isTutorialHighlight = false;

  private:
    float timeBombCount = 0;
    float timeBombTick = 0;
    std::shared_ptr<pellavo::Sequence> bombAnim;

  public:
    // ---- Card model operations ----
    bool This_card_is_free() const;
    // The card is turned so that its face, not its back, looks at the camera (mid-turn: the side
    // nearer to facing it).
    bool shows_face_now() const;
    void Find_cards_over_me();
    void Turn_this_card();
    void Reset_me();
    void Update_card_appearance();
    void Start_me();

    // The card's own record (shared with the pile once played).
    const card_record& my_record() const { return my; }
    // Covering found at the deal (read-only view for reports and tests).
    const card_transform_list& dealt_cards_over_me() const { return start_cards_over_me; }

    // First frame: record the designed transform, turn to the back, set up, generate.
    void start() override;
    // Per-frame: the bomb countdown while free and no dialog shows.
    void update() override;
    // Only a bomb counts down; any other card has nothing to do per frame.
    double update_due_in() const override {
        return padlock_model_selected == padlock_model::bomb ? 0 : std::numeric_limits<double>::infinity();
    }

    std::unique_ptr<pellavo::Component> clone() const override;
    void remap(const std::function<pellavo::GameObject*(pellavo::GameObject*)>& map) override;

    // ---- Card motion ----
    // Where the card is drawn now (its face: lifted under the mouse, or carried by a drag): the
    // flights that take it off the board start there (board/card_drag.cpp).
    pellavo::Ref<pellavo::Transform> flight_origin() const;
    // How long a dealt card flies at the design's speed.
    static constexpr float kDealFlightSeconds = 1.0f;
    void DoAnimationMovingInBoard(pellavo::Rect rect, float delay, float totalDelay,
                                  float flight = kDealFlightSeconds);
    pellavo::Routine Move_me(pellavo::Vec3 end_point);
    pellavo::Routine Rotate_me(pellavo::Quat end_point);
    // The deal-in sequence of this card (null before the first deal).
    const std::shared_ptr<pellavo::Sequence>& deal_sequence() const { return deal_sequence_; }

    // ---- Obstacles (defined in obstacles/) ----
    void Padlock_setup();
    void Show_padlock();
    void Hide_padlock();
    void Update_padlock_text();
    void Repair_padlock();
    // A hit under a pairing rule taken back: the hit point returns to the card and the board.
    void undo_pairing_padlock_hit();
    void ResetCardBomb();
    // The bomb's per-frame step, run by update() when it applies.
    void bomb_countdown_step();
    // Seconds collected towards the bomb's next step (negative before the first one).
    float bomb_count() const { return timeBombCount; }
    // The model's clock shown on the card.
    void set_bomb_count(float seconds) { timeBombCount = seconds; }
    void FallDown(pellavo::Vec3 explorePos);
    void RunningPadLock();
    void UndoRunningPadLock();
    void RunningUpCard();
    void RunningDownCard();
    // The pile card or the knife lands on this card.
    void DestroyMeByTargetDeck();
    void UndoDestroyMeByTargetDeck();
    void UndoDestroyMe();
    pellavo::Routine Undo_damage_effect();
    // The bomb picture's loop (null unless the card carries a bomb).
    const std::shared_ptr<pellavo::Sequence>& bomb_animation() const { return bombAnim; }

    // ---- Boosters (obstacles/bonus_part.cpp) ----
    // The shuffle: take a new place and orientations, then go there; and go back to the place
    // held before the last shuffle (its undo).
    void Shuffle_new_position(pellavo::Vec3 new_position, pellavo::Quat new_rotation,
                              pellavo::Quat new_rotation_up, pellavo::Quat new_rotation_down);
    void End_shuffle();
    void Undo_shuffle_me();

    // ---- Drawing from the deck ----

    // ---- Match rules ----
    // A tap on the card: judged by the main rule, the card's type, joker and obstacle.
    void on_tap() override;
    bool CheckIfCompareThisCard();
    void CompareCards();
    void This_is_the_new_current_deck_card();
    void Wrong_card();
    void Blocked_card();
    void DestroyMe(bool updateScore);
    void Card_removed(bool updateScore);
    int MyScoreValue();
    void AnimateAddNewScore(int score);
    // The spin-out; it runs on the board controller, since the card deactivates itself at its end.
    pellavo::Routine Destroy_this_card(bool updateScore);
    // Hooks of the obstacles (obstacles/obstacle_part.cpp).
    void Damage_padlock(bool damaged_by_a_bonus = false);
    void KillTheSnakeCard(int snakeIndex);
    void CallTargetDeckToKillMe();

    // ---- Move availability ----

  private:
    friend class deck;
    friend class model_part;
    void DestroyWeb();
    void OnAfterDestroyWeb();
    void animateBomb();
    void RunningDownBomb();
    void ExploreMe();
    void animateUpDown();
    void Generate_me();
    void Setup_card_appearance();
    void Restore_original_position();
    void MovingInBoard(pellavo::Vec3 pos, float delay, float totalDelay, float flight = kDealFlightSeconds);
    void OnAfterMovingInBoard(pellavo::Vec3 pos);
    void Start_routine(pellavo::Routine r);

    std::shared_ptr<pellavo::Sequence> deal_sequence_;

  public:
    // The card's spin-out has started: it takes no more taps and is no longer free, though it
    // stays active until the spin ends.
    bool leaving = false;
};
