#pragma once
// Keyboard play and the pointer aids of the desktop: a focus ring moved between the free cards
// by the arrow keys, keys that stand for the taps a finger makes, M to carry the focused card
// (board/card_drag.hpp), the lift of the free card under the mouse, and the dimming of covered
// face-up cards.
#include <cstddef>
#include <string>
#include <vector>

#include "frontend/play_settings.hpp"
#include "platform/input.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"

class card;
class deck;

namespace board {

enum class focus_dir { left, right, up, down };

// Of the points, the nearest to points[from] in the direction (world axes, y up), or -1 when
// none lies that way. A point straight along the direction beats one as near but off to a side.
int nearest_in_direction(const std::vector<pellavo::Vec2>& points, int from, focus_dir dir);

// Indices into cards_on_board of the cards a tap would play now: active, face up and free.
std::vector<int> free_card_indices(const deck& d);

// A covered face-up card: it shows its face yet takes no play.
bool is_blocked_face_up(const card& c);

// Told when the play settings change (dimming, four-colour suits): the cards are drawn again.
class board_keys : public pellavo::Component, public pellavo::KeyHandler, public frontend::SettingsListener {
  public:
    pellavo::Ref<pellavo::SpriteRenderer> ring;

    void awake() override;
    void on_destroy() override;
    void play_settings_changed() override;
    void update() override;
    double update_due_in() const override;
    bool on_key(const pellavo::KeyPress& key) override;

    // The focused board card's index, or -1; the ring shows only while the keyboard leads.
    int focused() const { return focused_; }
    bool ring_shown() const { return ring_shown_; }
    // The free card under the mouse, lifted, or -1.
    int hovered() const { return hovered_; }
    // Lets the hovered card down (a drag takes its pictures).
    void clear_hover() { set_hover(-1); }
    // How many cards are drawn dimmed now.
    int dimmed_count() const { return dimmed_; }

    static board_keys* in_scene();
    // Plays (D, Tab, P, Enter, Space) pressed while a move is still running wait here, in order,
    // and are played as soon as the board can move again: a quick player's keys are queued,
    // never dropped. A layer over the board or the board's end lets them go.
    static constexpr std::size_t kMaxHeldKeys = 8;
    std::size_t held_keys() const { return held_.size(); }

  private:
    bool play_key(const std::string& k);
    void play_held_keys();
    void move_focus(focus_dir dir);
    void keep_focus_valid();
    void place_ring();
    void update_hover();
    void update_dim();
    void set_hover(int index);
    static std::size_t board_signature();

    int focused_ = -1;
    bool ring_shown_ = false;
    int hovered_ = -1;
    int dimmed_ = 0;
    pellavo::Vec2 last_pointer_{};
    std::size_t seen_signature_ = 0;
    bool dirty_ = true;
    std::vector<std::string> held_;
};

// Adds the keyboard and pointer aids to the play scene (an object of their own, made after the
// scene's controller, so the keys reach them before the pause key).
board_keys* add_board_keys();

}  // namespace board
