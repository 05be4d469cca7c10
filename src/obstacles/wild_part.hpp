#pragma once
// Wild cards: the row of earned wild cards beside the stock, and the board wild card that puts a
// wild card on the pile, free once and then bought (obstacles/wild_part.cpp).
//
// A card of the row, tapped while play is open and nothing is armed, goes onto the pile as the
// new current card: a plain one as a record of its rank with no suit, a joker as a joker. Its
// undo brings it back to the slot it left.
#include <string>
#include <vector>

#include "board/card.hpp"
#include "board/deck_part.hpp"
#include "platform/content_read.hpp"
#include "platform/input_router.hpp"
#include "platform/object.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"

class wild_card_deck;

// The row's size and spacing, set per board in the scene.
struct wild_design {
    int max_wild_cars_in_wild_deck = 5;
    float wild_deck_spacing_x = 0.9f;
    float wild_deck_spacing_y = 0;
};

void read_design(pellavo::content::object_reader& deck, wild_design& out);

// One slot's card of the row.
class wild_card : public pellavo::Component {
  public:
    int my_array_position = 0;
    int my_rank = -99;
    card_class::joker_type my_joker = card_class::joker_type::none;
    pellavo::Ref<wild_card_deck> my_wild_card_deck;

    void on_tap() override;
    void I_become_new_current_card();
    std::unique_ptr<pellavo::Component> clone() const override { return std::make_unique<wild_card>(*this); }
};

class wild_card_deck : public pellavo::Component {
  public:
    pellavo::Ref<pellavo::GameObject> wild_card_template;
    int max_wild_cars = 5;
    int current_wild_cards = 0;
    std::vector<pellavo::Ref<pellavo::GameObject>> my_cards;
    std::vector<card_record> saved_deck_array;
    int last_card_removed_position = 0;
    float spacing_x = 0.9f, spacing_y = 0;
    bool initiated = false;

    void start() override { Initiate(); }
    void Initiate();
    void Add_wild_card(int rank, card_class::joker_type joker);
    void Remove_card(int array_position);
    void Empty_deck();
    void Save_this_deck();
    void Ripristinate_wild_cards();
    void Update_sprites();
    // Puts a card back into slot p, the cards from p on moving one slot up (a row take undone).
    void Insert_card(int array_position, int rank, card_class::joker_type joker);
    wild_card* slot(int p) const;

  private:
    static constexpr float spacing_z = -0.01f;
    void Assign_rank_and_sprite(int rank, card_class::joker_type joker, int array_position);
};

// The board wild card beside the board.
class WildCard : public card {
  public:
    pellavo::Ref<pellavo::Text> costText;
    static inline const std::string wildcard_product_id = "com.quorvane.pellavo.wildcard";
    static constexpr const char* kFallbackPrice = "$0.99";
    // The board's wild card while there is one.
    static inline WildCard* live = nullptr;

    WildCard();
    void start() override;
    void update() override {}
    void on_tap() override;
    void on_destroy() override;
    void UndoWildCard();
    void OnPurchaseComplete(const std::string& product_id);
    void OnPurchaseFail(const std::string& product_id, const std::string& reason);
    std::string label() const;
    // "Free" while the free use is there, else the price.
    void refresh_label();
    std::unique_ptr<pellavo::Component> clone() const override { return std::make_unique<WildCard>(*this); }

  private:
    void TakeWildCard();
    void set_label(const std::string& s);
    // The product's price when the store is ready and knows it, else "".
    static std::string store_price();
    int listener_ = 0;
    // A purchase this card started and the store has not answered: the board waits under it.
    pellavo::InputLayerId purchase_layer_ = 0;
    void end_purchase_wait();
    const void* listening_to_ = nullptr;
};

class wild_part : public deck_part<wild_part>, public wild_design {
  public:
    pellavo::Ref<wild_card_deck> my_wild_card_deck;

    void setup_wild_card_row();
    void restart_wild_card_row();
    void update_wild_card_row_sprites();
    pellavo::Routine Take_card_from_wild_deck(bool undo);

    // Cards of the row put on the pile, newest last: what their undo puts back.
    struct row_take {
        card_record record;
        int slot = 0;
        int rank = -99;
        card_class::joker_type joker = card_class::joker_type::none;
    };
    std::vector<row_take> row_takes;
    // Where a card leaving the row flies from.
    pellavo::Ref<pellavo::Transform> wild_take_from;

    // The board wild card waits below the screen until its lesson (or, once that is done, the
    // board's start) slides it in: the box in the screen layout it sits in (`wildCardBox`) and
    // the spot in the box that places it (`wildCardGhost`) slide up with it. Until then it takes
    // no tap. The box's anchored y when shown is the design's; the spot is set so that the card
    // then sits at `shown_at` (world units, on the reference screen).
    static constexpr float kWildBoxShownY = -4;
    static constexpr float kWildBoxHiddenY = -704;
    static constexpr float kWildSlideSeconds = 0.5f;
    bool wild_card_out = false;
    void build_wild_card_box(pellavo::Vec3 shown_at);
    // Puts the wild card under its spot, the box moved right by `left` layout units (a cut-out
    // on the screen's left). False when there is no box.
    bool place_wild_card(float left);
    void show_wild_card();

  private:
    float wild_box_x_ = 0;
    float wild_shown_y_ = 0;
};
