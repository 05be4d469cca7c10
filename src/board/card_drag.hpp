#pragma once
// Drag and drop of the board's free cards, beside the click. A card picked up follows the pointer
// (or the keys), drawn lifted over everything on the table with a shadow under it. Dropped on the
// pile, or under the pairing rules on its partner, it is played by the very taps a click would
// make (through the input router, into the card's tap entry); dropped anywhere else, refused, or
// when a dialog opens while it is carried, it flies back to its place.
//
// Carrying is drawing only: the card's object stays where it lies (covering, the board model, the
// hint and the automation read it there) and only its pictures move, so the board changes at the
// drop's taps alone. The flight a played card makes starts where it was dropped
// (card::flight_origin).
#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

class card;
class deck;

namespace board {

enum class focus_dir;

// What a drop lands on: the pile, a board card (its index), or nothing.
struct drop_target {
    enum class kind { none, pile, card } what = kind::none;
    int card = -1;
    bool operator==(const drop_target&) const = default;
};

// On each board card: the engine's way in, a press on the card's collider (platform/input.hpp).
class card_grip : public pellavo::Component, public pellavo::WorldDragHandler {
  public:
    bool can_pick_up() override;
    void on_pick_up(pellavo::Vec2 press_point) override;
    void on_carry(pellavo::Vec2 point) override;
    void on_drop(pellavo::Vec2 point) override;
    void on_drag_cancelled() override;
    std::unique_ptr<pellavo::Component> clone() const override;
};

// The one carry of a play scene.
class card_drag : public pellavo::Component {
  public:
    enum class by { pointer, keys };

    static card_drag* in_scene();

    void awake() override;
    void update() override;
    double update_due_in() const override;

    // Whether the card may be picked up now: on the board, face up and free, the board taking
    // moves, no booster armed waiting for its card, no undo landing.
    bool can_pick_up(const card& c) const;
    // Picks the card up; `grip` is the world point held (the card keeps its place under it).
    bool pick_up(card& c, pellavo::Vec2 grip, by how);
    // The held point moved (pointer carries).
    void carry_to(pellavo::Vec2 point);
    // Drops the carried card where the pointer lets go, or on a target chosen by keys.
    void drop_at(pellavo::Vec2 point);
    void drop_on(drop_target target);
    // Puts the carried card back: it flies to its place.
    void put_back();

    // Keys: M picks up the focused card (the pile is its first target), the arrows choose among
    // the targets, Enter, Space or M drops it there, Escape puts it back. Returns whether the key
    // was taken.
    bool key_pick_up(int card_index);
    bool on_carry_key(const pellavo::KeyPress& key);

    // The board card carried now (its index), or -1; how; where its centre is drawn (world).
    int carried() const;
    bool carried_by_keys() const { return carried() >= 0 && how_ == by::keys; }
    pellavo::Vec2 drawn_at() const { return drawn_at_; }
    // The card is flying back to its place.
    bool returning() const { return returning_.get() != nullptr; }
    // What a drop at this world point would land on (the carried card itself excluded).
    drop_target target_at(pellavo::Vec2 point) const;
    drop_target key_target() const { return key_target_; }
    // Where a pointer carry would be played if let go now: the pile, or under the pairing rules
    // a card; none over anything else.
    drop_target landing_under_pointer() const;
    // The targets keys move between: the pile, and under the pairing rules the free cards.
    std::vector<drop_target> targets() const;
    // Where a target lies (world).
    pellavo::Vec2 target_point(const drop_target& t) const;

    // The last drop: where it landed and whether the card left its place (played or picked), for
    // the automation. Reset at every pick-up.
    struct drop_record {
        bool happened = false;
        drop_target on;
        bool put_back = false;
    };
    const drop_record& last_drop() const { return last_drop_; }

    // Whether this card's pictures are lifted off their place now (carried or flying back).
    bool lifted(const card& c) const;

  private:
    struct part {
        pellavo::Ref<pellavo::Transform> t;
        pellavo::Vec3 home_position;
        pellavo::Vec3 home_scale;
    };
    struct order {
        pellavo::Ref<pellavo::SpriteRenderer> sprite;
        pellavo::Ref<pellavo::Text> text;
        int home = 0;
    };

    void lift(card& c);
    // Draws the lifted pictures with their centre at `centre` (world), scaled by `scale`.
    void place(pellavo::Vec2 centre, float scale);
    // Everything back at its place, drawn as before.
    void settle();
    void apply_drop(card& c, drop_target target);
    void key_move(focus_dir dir);
    void place_for_keys();
    deck* board_deck() const;

    pellavo::Ref<card> carried_;
    pellavo::Ref<card> returning_;
    by how_ = by::pointer;
    pellavo::Vec2 grip_offset_{};  // card centre minus the held point
    pellavo::Vec2 drawn_at_{};
    std::vector<part> parts_;
    std::vector<order> orders_;
    pellavo::Ref<pellavo::SpriteRenderer> shadow_;
    drop_target key_target_;
    drop_record last_drop_;
    // The flight back: from where it was let go, for kReturnSeconds.
    pellavo::Vec2 return_from_{};
    float return_t_ = 0;
};

// Adds the carry to the play scene (an object of its own).
card_drag* add_card_drag();
// Gives a board card its grip (the card does it at its start).
void add_card_grip(pellavo::GameObject& card_object);

}  // namespace board
