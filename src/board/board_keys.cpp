/*
 * Plays the board from the keyboard and draws what the keys and the mouse point at: the ring, the
 * lifted card and the shading of covered cards. A press enters through on_key, which moves the
 * focus, hands the key to a card drag, or plays it at once or from a queue; a play ends as a tap
 * on a scene object. Each update first plays at most one queued key, then repairs the focus, and
 * only then sets hover, shading and ring, which build on it. Focus and hover are indices into the
 * deck's cards_on_board. A number folded from the board's state tells update_due_in whether an
 * update is needed.
 */
#include "board/board_keys.hpp"

#include <cmath>
#include <limits>

#include "board/card_drag.hpp"
#include "board/deck.hpp"
#include "frontend/dialog_action.hpp"
#include "frontend/play_settings.hpp"
#include "platform/physics.hpp"
#include "platform/resources.hpp"
#include "profile/data_manager.hpp"

using namespace pellavo;

namespace board {

namespace {

constexpr float kHoverLift = 0.08f;                            // world units the face rises under the mouse
constexpr float kDimShade = 0.72f;                             // colour of a covered face-up card's face
constexpr Vec2 kRingSize{1.5f * 200 / 176, 2.1f * 266 / 242};  // the art frames a card with room
const Color kRingColor = Color::white();

// What in_scene hands out; a further call of add_board_keys replaces it.
Ref<board_keys> g_keys;

Vec2 flat(const Vec3& v) { return {v.x, v.y}; }

// Only Ctrl and Alt are looked at; no other modifier stops a key from counting as plain.
bool plain(const KeyPress& k) { return !k.ctrl && !k.alt; }

}  // namespace

// Gives an index into points, or -1 when from is out of range or nothing lies that way. On equal
// scores the lower index wins, since a later point must score strictly less.
int nearest_in_direction(const std::vector<Vec2>& points, int from, focus_dir dir) {
    if (from < 0 || from >= static_cast<int>(points.size())) return -1;
    const Vec2 axis = dir == focus_dir::left    ? Vec2{-1, 0}
                      : dir == focus_dir::right ? Vec2{1, 0}
                      : dir == focus_dir::up    ? Vec2{0, 1}
                                                : Vec2{0, -1};
    const Vec2 o = points[static_cast<std::size_t>(from)];
    int best = -1;
    float best_score = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (static_cast<int>(i) == from) continue;
        const Vec2 d{points[i].x - o.x, points[i].y - o.y};
        const float along = d.x * axis.x + d.y * axis.y;
        // The axis has length 1, so this cross product is the plain distance of the point from the
        // line through the start.
        const float across = std::abs(d.x * axis.y - d.y * axis.x);
        // Within 60 degrees of the direction only: a card far off to a side is not "that way".
        if (along <= 0.05f || across > along * 1.8f) continue;
        // Sideways distance costs double. Going right from (0, 0), a point at (2, 0) scores 2 and
        // one at (1, 1) scores 1 + 2 = 3, so the first wins although the second is nearer.
        const float score = along + 2.0f * across;
        if (score < best_score) {
            best_score = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Empty slots are skipped but still counted, so the results are board indices in rising order, not
// places in a packed list.
std::vector<int> free_card_indices(const deck& d) {
    std::vector<int> out;
    for (std::size_t i = 0; i < d.cards_on_board.size(); ++i) {
        const card* c = d.cards_on_board[i].get();
        if (c && c->game_object().active_in_hierarchy() && c->face_up && c->This_card_is_free())
            out.push_back(static_cast<int>(i));
    }
    return out;
}

// A leaving card is left out, so it is not shaded on its way off the board.
bool is_blocked_face_up(const card& c) {
    return c.game_object().active_in_hierarchy() && c.face_up && !c.leaving && !c.This_card_is_free();
}

board_keys* board_keys::in_scene() { return g_keys.get(); }

// Runs a whole update at once, so the shading follows the new setting without waiting for a frame.
// That update can also play a waiting key.
void board_keys::play_settings_changed() {
    if (deck* d = deck::this_deck) d->Update_sprites_in_existing_cards();
    update();
}

// Pairs with the registration in awake: the settings hold this object's address, which must not
// outlast it.
void board_keys::on_destroy() { frontend::remove_settings_listener(this); }

// The ring is a child of this object and starts switched off; place_ring alone turns it on and
// moves it.
void board_keys::awake() {
    frontend::add_settings_listener(this);
    GameObject* g = GameObject::create("focus_ring", &game_object().transform());
    auto* sr = g->add_component<SpriteRenderer>();
    sr->sprite = load_sprite("Textures/UI/focus_ring");
    sr->size = kRingSize;
    sr->color = kRingColor;
    sr->sorting_order = 1;
    g->set_active(false);
    ring = Ref<SpriteRenderer>(sr);
}

// What the ring, the lift and the dimming follow: the board's cards and whether it takes taps.
// The engine's change counter cannot serve here: a frame whose update ran counts as a change.
std::size_t board_keys::board_signature() {
    deck* d = deck::this_deck;
    if (!d) return 0;
    std::size_t h = 1469598103934665603ull;
    // Xor, then multiply, in the manner of FNV-1a: the order in which values are mixed counts, not
    // just which values they are.
    auto mix = [&h](std::size_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(d->player_can_move);
    mix(d->game_started);
    mix(static_cast<std::size_t>(d->moves_running));
    mix(static_cast<std::size_t>(DialogAction::NumDialogShown()));
    mix(DataManager::IsShowDialog());
    mix(frontend::dim_blocked_cards());
    if (const card_drag* drag = card_drag::in_scene()) {
        // A negative index means no card is carried; adding one makes -1 a plain 0 before the cast
        // to unsigned.
        mix(static_cast<std::size_t>(drag->carried() + 1));
        mix(drag->returning());
    }
    for (const auto& r : d->cards_on_board) {
        const card* c = r.get();
        if (!c) continue;
        // Three flags in one value: an active, face-up card that is not leaving gives 1 + 2 = 3.
        mix(c->game_object().active_in_hierarchy() | (c->face_up << 1) | (c->leaving << 2));
        const Vec3 p = c->transform().position();
        // Positions count in thousandths of a world unit, so 1.2345 goes in as 1234 and a smaller
        // shift can pass unnoticed. Depth and rotation are not mixed in.
        mix(static_cast<std::size_t>(static_cast<long long>(p.x * 1000)));
        mix(static_cast<std::size_t>(static_cast<long long>(p.y * 1000)));
    }
    return h;
}

double board_keys::update_due_in() const {
    // Work only follows a change of the board or a move of the mouse.
    if (dirty_ || board_signature() != seen_signature_) return 0;
    // The queue needs an update every frame, because play_held_keys is what finds out that the
    // board can move again.
    if (!held_.empty()) return 0;
    const Vec2 p = input().pointer_position;
    if (p.x != last_pointer_.x || p.y != last_pointer_.y) return 0;
    return std::numeric_limits<double>::infinity();
}

// Drops the whole queue when the board is gone, takes no moves or is out of reach of input, so old
// keys cannot play later. While a move is merely running, the keys stay.
void board_keys::play_held_keys() {
    deck* d = deck::this_deck;
    if (held_.empty()) return;
    if (!d || !d->takes_moves() || !input_reaches(game_object())) {
        held_.clear();
        return;
    }
    // One a frame, once the last move has landed.
    if (!d->player_can_move) return;
    // Copied, because the erase below destroys the string at the front.
    const std::string k = held_.front();
    held_.erase(held_.begin());
    play_key(k);
}

void board_keys::update() {
    // Comes first so that whatever the play changes at once is already seen by the steps below.
    play_held_keys();
    const Vec2 p = input().pointer_position;
    const bool pointer_moved = p.x != last_pointer_.x || p.y != last_pointer_.y;
    last_pointer_ = p;
    // The mouse leads again: the ring waits for the next key.
    if (pointer_moved || input().pointer_pressed_this_frame) ring_shown_ = false;
    keep_focus_valid();
    update_hover();
    update_dim();
    place_ring();
    dirty_ = false;
    // Taken last, so that changes made during this update count as seen and do not call for
    // another one.
    seen_signature_ = board_signature();
}

// Keeps a focus that is still free. Otherwise it picks a new one, or -1 when no card is free.
void board_keys::keep_focus_valid() {
    deck* d = deck::this_deck;
    if (!d) return;
    const auto free = free_card_indices(*d);
    if (focused_ >= 0 && std::find(free.begin(), free.end(), focused_) != free.end()) return;
    if (free.empty()) {
        focused_ = -1;
        return;
    }
    // The focused card left: the free card nearest to where it lay takes the focus.
    Vec2 from{0, -100};
    // Without a card at the old index the search starts from (0, -100), far below the board, which
    // favours the lowest card: free cards at (0, -2) and (0, 3) have squared distances 9604 and
    // 10609, so the first is chosen.
    if (card* c = d->GetCardByIndex(focused_)) from = flat(c->transform().position());
    int best = free.front();
    float best_d = std::numeric_limits<float>::infinity();
    for (int i : free) {
        const Vec2 q = flat(d->cards_on_board[static_cast<std::size_t>(i)]->transform().position());
        const float dd = (q.x - from.x) * (q.x - from.x) + (q.y - from.y) * (q.y - from.y);
        if (dd < best_d) {
            best_d = dd;
            best = i;
        }
    }
    focused_ = best;
}

void board_keys::move_focus(focus_dir dir) {
    deck* d = deck::this_deck;
    if (!d) return;
    const auto free = free_card_indices(*d);
    // Runs parallel to free, so a place in it leads back to a board index: with free {3, 7, 9} and
    // focus 7, from is 1, and a result of 2 moves the focus to card 9.
    std::vector<Vec2> points;
    int from = -1;
    for (std::size_t k = 0; k < free.size(); ++k) {
        points.push_back(flat(d->cards_on_board[static_cast<std::size_t>(free[k])]->transform().position()));
        if (free[k] == focused_) from = static_cast<int>(k);
    }
    if (from < 0) return;
    const int next = nearest_in_direction(points, from, dir);
    if (next >= 0) focused_ = free[static_cast<std::size_t>(next)];
}

void board_keys::place_ring() {
    SpriteRenderer* sr = ring.get();
    deck* d = deck::this_deck;
    if (!sr || !d) return;
    GameObject& g = sr->game_object();
    // A card carried: the ring marks where it would land (by keys, the target they chose; by
    // the mouse, the pile or a partner under it).
    const card_drag* drag = card_drag::in_scene();
    const drop_target t = !drag || drag->carried() < 0 ? drop_target{}
                          : drag->carried_by_keys()    ? drag->key_target()
                                                       : drag->landing_under_pointer();
    if (t.what != drop_target::kind::none) {
        // A target other than none can only have come from a drag, so drag is not null here.
        const Vec2 at = drag->target_point(t);
        const card* on = t.what == drop_target::kind::card ? d->GetCardByIndex(t.card) : nullptr;
        const float z = on                   ? on->transform().position().z
                        : d->target_new_card ? d->target_new_card->transform().position().z
                                             : 0;
        g.transform().set_position({at.x, at.y, z - 0.001f});
        g.transform().set_rotation(on ? on->transform().rotation() : Quat::identity());
        if (!g.active_self()) g.set_active(true);
        return;
    }
    // A running move hides the ring without clearing ring_shown_, so it comes back by itself once
    // the player can move again.
    card* c = ring_shown_ && d->player_can_move ? d->GetCardByIndex(focused_) : nullptr;
    if (!c) {
        if (g.active_self()) g.set_active(false);
        return;
    }
    const Vec3 at = c->transform().position();
    // Just in front of the card, turned with it.
    g.transform().set_position({at.x, at.y, at.z - 0.001f});
    g.transform().set_rotation(c->transform().rotation());
    if (!g.active_self()) g.set_active(true);
}

// Lets the old card down before lifting the new one. Only the face picture is shifted, not the
// card, so the card's own position, which board_signature reads, stays the same.
void board_keys::set_hover(int index) {
    deck* d = deck::this_deck;
    if (!d || index == hovered_) return;
    // A card whose pictures a drag holds is left to it.
    const card_drag* drag = card_drag::in_scene();
    auto free_to_move = [drag](const card* c) { return !drag || !drag->lifted(*c); };
    if (card* old = d->GetCardByIndex(hovered_); old && free_to_move(old))
        if (SpriteRenderer* f = old->my_face.get()) f->transform().set_local_position({0, 0, 0});
    hovered_ = index;
    if (card* c = d->GetCardByIndex(hovered_); c && free_to_move(c))
        if (SpriteRenderer* f = c->my_face.get()) f->transform().set_local_position({0, kHoverLift, 0});
}

void board_keys::update_hover() {
    deck* d = deck::this_deck;
    if (!d) return;
    // Stays -1 unless every test below passes, so a running move, a dialog, a pressed pointer, the
    // keyboard's ring or a drag also lets the lifted card down.
    int index = -1;
    const card_drag* drag = card_drag::in_scene();
    if (d->player_can_move && !DataManager::IsShowDialog() && DialogAction::NumDialogShown() == 0 &&
        !input().pointer_down && !ring_shown_ && !(drag && (drag->carried() >= 0 || drag->returning()))) {
        const Vec2 world = main_camera().screen_to_world(input().pointer_position);
        if (Collider2D* col = collider_at_point(world))
            if (card* c = col->game_object().get_component<card>(); c && c->face_up && c->This_card_is_free())
                for (std::size_t i = 0; i < d->cards_on_board.size(); ++i)
                    if (d->cards_on_board[i].get() == c) index = static_cast<int>(i);
    }
    set_hover(index);
}

void board_keys::update_dim() {
    deck* d = deck::this_deck;
    if (!d) return;
    const bool on = frontend::dim_blocked_cards();
    int count = 0;
    for (const auto& ref : d->cards_on_board) {
        card* c = ref.get();
        if (!c) continue;
        SpriteRenderer* f = c->my_face.get();
        if (!f) continue;
        // With the setting off nothing is dim, so shading from before goes back to 1 in the same
        // loop.
        const bool dim = on && is_blocked_face_up(*c);
        const float shade = dim ? kDimShade : 1.0f;
        // Red stands for all three channels, which are written together. Writing only on a
        // difference keeps an idle board from being marked as changed on every update.
        if (f->color.r != shade) {
            f->color.r = f->color.g = f->color.b = shade;
            detail::mark_changed();
        }
        if (dim) ++count;
    }
    dimmed_ = count;
}

// True means the key was used here; false leaves it to others. The order of the tests sets who
// comes first: dialogs, the goals window, a card carried by keys, then the board's own keys.
bool board_keys::on_key(const KeyPress& key) {
    deck* d = deck::this_deck;
    if (!d || DataManager::IsShowDialog() || DialogAction::NumDialogShown() > 0) return false;
    // Focus and ring state are not part of board_signature, so a key that changes only these has
    // to ask for an update itself.
    dirty_ = true;
    const std::string& k = key.name;
    // The goals window before play has one button: Enter or Space answers it (Escape still
    // pauses).
    if (d->goals_window_is_open) {
        if (!plain(key) || (k != "enter" && k != "space")) return false;
        d->Goals_window_ok_button();
        return true;
    }
    // A card carried by keys takes the keys first.
    if (card_drag* drag = card_drag::in_scene(); drag && drag->carried_by_keys())
        return drag->on_carry_key(key);
    if (plain(key) && k == "m") {
        // The focus must be valid before key_pick_up gets it, and the hover lift is undone before
        // the drag takes the card's pictures.
        keep_focus_valid();
        set_hover(-1);
        ring_shown_ = true;
        card_drag* drag = card_drag::in_scene();
        // Nothing is picked up while plays are waiting, so a carry cannot overtake them; the key
        // still counts as used.
        if (drag && held_.empty()) drag->key_pick_up(focused_);
        place_ring();
        return true;
    }
    if (plain(key) && (k == "left" || k == "right" || k == "up" || k == "down")) {
        keep_focus_valid();
        set_hover(-1);
        // The first arrow only shows where the focus is.
        if (ring_shown_)
            move_focus(k == "left"    ? focus_dir::left
                       : k == "right" ? focus_dir::right
                       : k == "up"    ? focus_dir::up
                                      : focus_dir::down);
        // Set only after the test above, which needs to know whether the ring was showing before
        // this press.
        ring_shown_ = true;
        place_ring();
        return true;
    }
    if (plain(key) && (k == "enter" || k == "space" || k == "d" || k == "tab" || k == "p")) {
        if (k == "enter" || k == "space") ring_shown_ = true;
        // A move still landing: the key waits its turn.
        if (!d->player_can_move || !held_.empty()) {
            // A key also queues behind others when the board can already move, which keeps the
            // order. The queue holds 8; a ninth is used up but not stored.
            if (held_.size() < kMaxHeldKeys) held_.push_back(k);
            return true;
        }
        return play_key(k);
    }
    return false;
}

bool board_keys::play_key(const std::string& k) {
    deck* d = deck::this_deck;
    if (!d) return false;
    if (k == "enter" || k == "space") {
        // The board may have changed while the key waited, so the focus is checked again just
        // before the tap.
        keep_focus_valid();
        if (card* c = d->GetCardByIndex(focused_)) tap_object(c->game_object());
    } else if (k == "d" || k == "tab") {
        tap_object(d->game_object());
    } else if (k == "p") {
        if (SpriteRenderer* pile = d->target_new_card.get()) tap_object(pile->game_object());
    }
    // Used even when there was nothing to tap, such as Enter with no free card.
    return true;
}

board_keys* add_board_keys() {
    GameObject* g = GameObject::create("board_keys");
    auto* k = g->add_component<board_keys>();
    g_keys = k;
    return k;
}

}  // namespace board
