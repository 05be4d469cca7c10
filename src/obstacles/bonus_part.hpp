#pragma once
// Boosters: the bonus buttons with their charges, the armed kind, the board shuffle and the three
// card boosters, and the reversal of each spent charge (obstacles/bonus_part.cpp).
//
// What the card boosters do: `destroy_one`, armed, removes the next board card tapped (any active
// card, covered or not, a webbed card with its web's hit points) with the spin-out and no score;
// `destroy_some_card` removes `destroy_some_card_quantity` free cards at random at once; `bonus_key`, armed,
// takes one hit point off the next card tapped that carries a live web. Each spends one charge.
#include <array>
#include <vector>

#include "board/card.hpp"
#include "board/deck_part.hpp"
#include "platform/content_read.hpp"
#include "platform/object.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"

inline constexpr int kBonusKinds = 4;

// Charges and rules of the boosters, set per board in the scene.
struct bonus_design {
    std::vector<int> current_bonus_quantity{1, 1, 1, 1};
    std::vector<int> max_bonus_quantity{9, 9, 9, 9};
    std::vector<bool> this_bonus_allows_undo{true, true, true, true};
    int destroy_some_card_quantity = 3;
};

// Reads the booster fields of a scene's "deck" object; a field not given keeps its default.
void read_design(pellavo::content::object_reader& deck, bonus_design& out);

// "destroy_one" ... "shuffle"; "none" for anything else.
const char* bonus_kind_name(int kind);

// One button of the booster bar.
class bonus_button : public pellavo::Component {
  public:
    pellavo::Ref<pellavo::Text> quantity_text;
    pellavo::Ref<pellavo::Image> icon;
    pellavo::Ref<pellavo::GameObject> select_icon;
    int my_id = 0;

    void Click_me();
    void Consume_a_charge();
    void Add_a_charge();
    void Show_me();

    std::unique_ptr<pellavo::Component> clone() const override {
        return std::make_unique<bonus_button>(*this);
    }
    void remap(const std::function<pellavo::GameObject*(pellavo::GameObject*)>& map) override;
};

class bonus_part : public deck_part<bonus_part>, public bonus_design {
  public:
    // Armed booster; a tap on a board card goes to it while one is armed.
    bonus_type current_bonus_selected = bonus_type::none;
    bonus_type previous_bonus_selected = bonus_type::none;

    pellavo::Ref<pellavo::GameObject> bonus_container;
    pellavo::Ref<pellavo::GameObject> bonus_button_obj;
    std::vector<pellavo::Ref<bonus_button>> bonus_button_script;

    void create_bonus_buttons();
    void Refresh_bonus_buttons();
    void Deselect_all_bonus_buttons();
    pellavo::Routine Shuffle_board();
    bool Can_shuffle_this_card_type(int index);

    // A tap on a board card while a booster is armed (destroy_one, bonus_key).
    void Use_armed_bonus_on(card& c);
    void Destroy_some_cards();

    // The reversal of the newest spent charge (the undo of a `use_bonus` record): the shuffle's
    // cards go back to their places, removed cards come back, a web gets its hit point back, and
    // the charge is returned. A kind whose undo is not allowed keeps its charge spent.
    void Undo_use_bonus();
    pellavo::Routine Undo_shuffle();

    // One entry per `use_bonus` record pushed, newest last.
    struct bonus_use {
        bonus_type kind = bonus_type::none;
        bool charge_spent = true;  // false when the shuffle gave it straight back
        std::vector<pellavo::Ref<card>> cards;
        // Removed cards: where they lay. A web hit: the hit points before it.
        std::vector<pellavo::Vec3> scales;
        std::vector<pellavo::Quat> rotations;
        int web_hp = 0;
        int total_web_hp = 0;  // the board's web count before the use
        // A shuffle: every board card's covering before it, in board order. Its undo puts these
        // back: read again from the colliders, they would miss the cards gone from the board,
        // which an older undo brings back.
        std::vector<std::vector<pellavo::Ref<pellavo::Transform>>> covering;
    };
    std::vector<bonus_use> bonus_uses;
    const std::vector<pellavo::Ref<card>>& shuffle_cards() const { return shuffle_array; }

  private:
    friend class bonus_button;
    std::vector<pellavo::Ref<card>> shuffle_array;
    void destroy_cards(bonus_type kind, const std::vector<card*>& cards);
    void refresh_all_covering();
};
