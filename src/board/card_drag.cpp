/*
 * Lets a free card be lifted by pointer or keys, carried, and dropped on the pile or, under the
 * pairing rules, on another card. A drop becomes taps sent through the input router, so the
 * ordinary tap handling judges the move. While lifted, only the card's child pictures move; its
 * own transform stays in place. Each card's grip passes pointer events to the one card_drag, where
 * lift() saves home positions and sorting orders, place() draws from them and settle() restores
 * them. A card is either carried or returning, and update() drives both states.
 */
#include "board/card_drag.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "board/board_keys.hpp"
#include "board/deck.hpp"
#include "platform/input_router.hpp"
#include "platform/physics.hpp"
#include "platform/time.hpp"
#include "rules/target_deck.hpp"

using namespace pellavo;

namespace board {

namespace {

// Over every card on the table and the flights (10); under the floating scores (40).
constexpr int kLiftOrder = 30;
constexpr float kLiftScale = 1.06f;
constexpr Vec2 kShadowOffset{0.12f, -0.16f};
const Color kShadowColor{0, 0, 0, 0.38f};
// Carried by keys, the card hangs up and to the left of its target, which shows under it.
constexpr Vec2 kKeyHang{-0.45f, 0.55f};
constexpr float kReturnSeconds = 0.16f;

// The drag object of the scene. Being a Ref, it reads null once that object is destroyed, which is
// why the grips check in_scene() on each event.
Ref<card_drag> g_drag;

Vec2 flat(const Vec3& v) { return {v.x, v.y}; }

// Every main rule except chain pairs cards, so cards are drop targets only outside chain.
bool pairing(const deck& d) { return d.main_rule_selected != deck::main_rule::chain; }

int index_of(deck& d, const card* c) {
    for (std::size_t i = 0; i < d.cards_on_board.size(); ++i)
        if (d.cards_on_board[i].get() == c) return static_cast<int>(i);
    return -1;
}

GameObject* pile_object(deck& d) {
    SpriteRenderer* pile = d.target_new_card.get();
    return pile ? &pile->game_object() : nullptr;
}

// A tap as a finger would make it, through the router into the object's tap entry.
bool tap(GameObject* g) { return g && route_tap(*g) == RouteResult::taken; }

}  // namespace

// ---- card_grip ----------------------------------------------------------------------------------

bool card_grip::can_pick_up() {
    card_drag* drag = card_drag::in_scene();
    const card* c = game_object().get_component<card>();
    return drag && c && drag->can_pick_up(*c);
}

void card_grip::on_pick_up(Vec2 press_point) {
    card_drag* drag = card_drag::in_scene();
    if (card* c = game_object().get_component<card>(); drag && c)
        drag->pick_up(*c, press_point, card_drag::by::pointer);
}

void card_grip::on_carry(Vec2 point) {
    // Pointer events are ignored while keys carry a card, so a stray pointer cannot move, drop or
    // return it.
    if (card_drag* drag = card_drag::in_scene(); drag && !drag->carried_by_keys()) drag->carry_to(point);
}

void card_grip::on_drop(Vec2 point) {
    if (card_drag* drag = card_drag::in_scene(); drag && !drag->carried_by_keys()) drag->drop_at(point);
}

void card_grip::on_drag_cancelled() {
    if (card_drag* drag = card_drag::in_scene(); drag && !drag->carried_by_keys()) drag->put_back();
}

// A grip holds nothing to copy, since the carry state lives in card_drag; a fresh one will do.
std::unique_ptr<Component> card_grip::clone() const { return std::make_unique<card_grip>(); }

void add_card_grip(GameObject& card_object) {
    // card::start() calls this, and the check keeps an object that already has a grip from getting
    // a second one.
    if (!card_object.get_component<card_grip>()) card_object.add_component<card_grip>();
}

// ---- card_drag ----------------------------------------------------------------------------------

card_drag* card_drag::in_scene() { return g_drag.get(); }

card_drag* add_card_drag() {
    GameObject* g = GameObject::create("card_drag");
    auto* drag = g->add_component<card_drag>();
    g_drag = drag;
    return drag;
}

void card_drag::awake() {
    GameObject* g = GameObject::create("drag_shadow", &game_object().transform());
    auto* sr = g->add_component<SpriteRenderer>();
    sr->color = kShadowColor;
    // Order 29 puts the shadow just under the lifted pictures, which gain 30 on top of their own
    // order.
    sr->sorting_order = kLiftOrder - 1;
    g->set_active(false);
    shadow_ = Ref<SpriteRenderer>(sr);
}

deck* card_drag::board_deck() const { return deck::this_deck.get(); }

int card_drag::carried() const {
    deck* d = board_deck();
    card* c = carried_.get();
    return d && c ? index_of(*d, c) : -1;
}

bool card_drag::lifted(const card& c) const { return carried_.get() == &c || returning_.get() == &c; }

// Says whether a card may be lifted now. A card still flying back does not prevent it, because
// lift() settles that one first; a card already carried does.
bool card_drag::can_pick_up(const card& c) const {
    deck* d = board_deck();
    if (!d || carried_ || !d->takes_moves() || !d->game_started || d->goals_window_is_open || d->undo_landing)
        return false;
    // An armed booster takes the next card tap as its target: the press taps at once.
    if (d->current_bonus_selected != bonus_type::none) return false;
    if (c.leaving || !c.face_up || !c.game_object().active_in_hierarchy() || !c.This_card_is_free())
        return false;
    // The card must also be listed on the board, as drops refer to cards by index, and the router
    // must be able to reach it.
    return index_of(*d, &c) >= 0 && input_reaches(c.game_object());
}

void card_drag::lift(card& c) {
    // Has to precede setting carried_, because settle() clears carried_ along with the saved parts
    // and orders.
    settle();  // a card still flying back lands first
    if (board_keys* keys = board_keys::in_scene()) keys->clear_hover();
    carried_ = Ref<card>(&c);
    parts_.clear();
    orders_.clear();
    // Every picture of the card moves; the points its covering is measured from stay.
    Transform& t = c.transform();
    // Only direct children are stored as parts, since deeper objects move with their parents.
    // Sorting orders are not inherited, so the walk below raises them on every descendant.
    for (int i = 0; i < t.child_count(); ++i) {
        Transform* child = t.child(i);
        const bool overlap_point = std::any_of(c.overlap_small.begin(), c.overlap_small.end(),
                                               [child](const Ref<Transform>& p) { return p.get() == child; });
        if (overlap_point) continue;
        parts_.push_back({Ref<Transform>(child), child->local_position(), child->local_scale()});
        std::vector<Transform*> walk{child};
        while (!walk.empty()) {
            Transform* w = walk.back();
            walk.pop_back();
            GameObject& g = w->game_object();
            if (auto* sr = g.get_component<SpriteRenderer>()) {
                // Each entry holds either a sprite or a text, with the other reference null.
                // Adding the lift instead of assigning it keeps the layering: orders 2 and 3
                // become 32 and 33.
                orders_.push_back({Ref<SpriteRenderer>(sr), nullptr, sr->sorting_order});
                sr->sorting_order += kLiftOrder;
            }
            if (auto* text = g.get_component<Text>()) {
                orders_.push_back({nullptr, Ref<Text>(text), text->sorting_order});
                text->sorting_order += kLiftOrder;
            }
            for (int k = 0; k < w->child_count(); ++k) walk.push_back(w->child(k));
        }
    }
    if (SpriteRenderer* sh = shadow_.get()) {
        if (SpriteRenderer* face = c.my_face.get()) {
            sh->sprite = face->sprite;
            sh->size = face->draw_size() * kLiftScale;
        }
        sh->game_object().set_active(true);
    }
}

// Draws the lifted or returning card with its middle at `centre`. Each part is first reset to its
// home and then shifted, so repeated calls do not add up. For a card at (1, 2) and a centre of
// (1.5, 1), each part moves by (0.5, -1) from home, and z is untouched.
void card_drag::place(Vec2 centre, float scale) {
    card* c = carried_ ? carried_.get() : returning_.get();
    if (!c) return;
    drawn_at_ = centre;
    const Vec3 home = c->transform().position();
    const Vec3 by{centre.x - home.x, centre.y - home.y, 0};
    for (const part& p : parts_) {
        Transform* t = p.t.get();
        if (!t) continue;
        t->set_local_position(p.home_position);
        t->set_local_scale(p.home_scale * scale);
        t->set_position(t->position() + by);
    }
    if (SpriteRenderer* sh = shadow_.get()) {
        Transform& st = sh->transform();
        // Smaller z lies on top, so the extra 0.01 keeps the shadow just behind the card.
        st.set_position({centre.x + kShadowOffset.x, centre.y + kShadowOffset.y, home.z + 0.01f});
        st.set_rotation(c->transform().rotation());
        // The shadow shrinks into the card as it comes down.
        sh->color.a = kShadowColor.a * std::clamp((scale - 1) / (kLiftScale - 1), 0.0f, 1.0f);
    }
}

// Ends any lift or return flight at once: pictures, scales and sorting orders go home and the
// shadow hides. The references are checked one by one because parts may have been destroyed
// meanwhile, and a call with nothing lifted is harmless.
void card_drag::settle() {
    for (const part& p : parts_)
        if (Transform* t = p.t.get()) {
            t->set_local_position(p.home_position);
            t->set_local_scale(p.home_scale);
        }
    for (const order& o : orders_) {
        if (SpriteRenderer* sr = o.sprite.get()) sr->sorting_order = o.home;
        if (Text* text = o.text.get()) text->sorting_order = o.home;
    }
    parts_.clear();
    orders_.clear();
    carried_ = nullptr;
    returning_ = nullptr;
    if (SpriteRenderer* sh = shadow_.get()) sh->game_object().set_active(false);
    detail::mark_changed();
}

bool card_drag::pick_up(card& c, Vec2 grip, by how) {
    if (!can_pick_up(c)) return false;
    lift(c);
    how_ = how;
    last_drop_ = {};
    const Vec2 centre = flat(c.transform().position());
    // Keeps the card from jumping to the pointer. A card at (2, 1) gripped at (2.2, 0.9) has
    // offset (-0.2, 0.1), so carrying the pointer to (3, 3) puts its middle at (2.8, 3.1).
    grip_offset_ = centre - grip;
    place(centre, kLiftScale);
    return true;
}

void card_drag::carry_to(Vec2 point) {
    if (!carried_) return;
    place(point + grip_offset_, kLiftScale);
}

// Finds what a drop at this point would hit. The pile wins over any card there; otherwise it is
// the topmost card that is on the board, not leaving and not the carried one.
drop_target card_drag::target_at(Vec2 point) const {
    deck* d = board_deck();
    if (!d) return {};
    const card* self = carried_.get();
    GameObject* pile = pile_object(*d);
    drop_target best;
    float best_z = std::numeric_limits<float>::infinity();
    for (Collider2D* col : overlap_circle_all(point, 0)) {
        GameObject& g = col->game_object();
        if (&g == pile) return {drop_target::kind::pile, -1};
        const card* c = g.get_component<card>();
        if (!c || c == self || c->leaving) continue;
        // The nearest card under the point (smaller z lies on top).
        const float z = g.transform().position().z;
        const int i = index_of(*d, c);
        if (i >= 0 && z < best_z) {
            best_z = z;
            best = {drop_target::kind::card, i};
        }
    }
    return best;
}

// Foretells the pointer's drop with the same two tries as drop_at(): the pointer first, then the
// card's middle. Under chain a card is no valid landing, so it reports none.
drop_target card_drag::landing_under_pointer() const {
    deck* d = board_deck();
    if (!d || !carried_ || how_ != by::pointer) return {};
    drop_target t = target_at(main_camera().screen_to_world(input().pointer_position));
    if (t.what == drop_target::kind::none) t = target_at(drawn_at_);
    if (t.what == drop_target::kind::card && !pairing(*d)) return {};
    return t;
}

void card_drag::drop_at(Vec2 point) {
    card* c = carried_.get();
    if (!c) return;
    // Updates drawn_at_ to the release point before the second try below reads it.
    carry_to(point);
    // Where the pointer lets go, else where the card's middle is.
    drop_target t = target_at(point);
    if (t.what == drop_target::kind::none) t = target_at(drawn_at_);
    apply_drop(*c, t);
}

void card_drag::drop_on(drop_target target) {
    if (card* c = carried_.get()) apply_drop(*c, target);
}

void card_drag::apply_drop(card& c, drop_target target) {
    deck* d = board_deck();
    // The taps below may destroy the card, so it is looked up again through this reference
    // afterwards instead of through `c`.
    Ref<card> ref(&c);
    last_drop_ = {true, target, false};
    if (d && target.what != drop_target::kind::none) {
        GameObject* onto = nullptr;
        if (target.what == drop_target::kind::pile) {
            onto = pile_object(*d);
        } else if (card* partner = d->GetCardByIndex(target.card); partner && partner != &c && pairing(*d)) {
            onto = &partner->game_object();
        }
        // The taps are made with the pictures where the card was let go: a flight or a score
        // that starts from the card starts there.
        if (onto && !pairing(*d)) {
            // Under chain, playing a card is a tap on the card itself. The pile only marks the
            // intent and is not tapped.
            if (onto == pile_object(*d)) tap(&c.game_object());
        } else if (onto) {
            // Pairing: the carried card becomes the pick (a pick of another card is let go
            // first), then the target is tapped.
            card_record pick = d->selected_card;
            // The pick may already be the carried card. Tapping it again is skipped in that case,
            // and only the target is tapped.
            const bool picked_self = pick && pick->board_card.get() == &c;
            if (!picked_self && pick && !pick->is_empty()) {
                // A pick with no board card may be the pile's own; it is let go by tapping the
                // pile, and only if the pile is selected.
                if (card* other = pick->board_card.get())
                    tap(&other->game_object());
                else if (Target_deck* t = d->target_deck_scrip.get(); t && t->is_selected())
                    tap(pile_object(*d));
            }
            // A tap the router took is not proof of a pick, so the selection is read again. The
            // target is tapped only when the carried card really is the pick.
            const bool ready = picked_self || (tap(&c.game_object()) && d->selected_card &&
                                               d->selected_card->board_card.get() == &c);
            if (ready) tap(onto);
        }
    }
    card* still = ref.get();
    // Played or paired: the card has left (or is spinning out) and its pictures go home at once.
    if (!still || !still->game_object().active_in_hierarchy() || still->leaving) {
        settle();
        return;
    }
    put_back();
}

// Starts the flight home from where the card is drawn. The saved parts and orders stay in use,
// since place() needs them until settle() ends the flight.
void card_drag::put_back() {
    card* c = carried_.get();
    if (!c) return;
    last_drop_.put_back = true;
    returning_ = carried_;
    carried_ = nullptr;
    return_from_ = drawn_at_;
    return_t_ = 0;
    detail::mark_changed();
}

// Asks for every frame while a card is carried or returning, and for none otherwise.
double card_drag::update_due_in() const {
    return carried_ || returning_ ? 0 : std::numeric_limits<double>::infinity();
}

void card_drag::update() {
    if (card* c = carried_.get()) {
        // The card went (played by a key, taken by an obstacle), or the router took the board
        // away (a dialog, the board's end): it goes back, and the drop does nothing.
        if (!c->game_object().active_in_hierarchy() || c->leaving) {
            settle();
            return;
        }
        if (!input_reaches(c->game_object())) {
            // This clears carried_ and sets returning_, so control falls through and the flight
            // home begins in this same frame.
            put_back();
        } else if (how_ == by::keys) {
            place_for_keys();
            return;
        } else {
            // The card follows the card's own moves too (a shuffle under it).
            place(drawn_at_, kLiftScale);
            return;
        }
    }
    card* r = returning_.get();
    if (!r) {
        // Parts left over with no card to draw mean the card was destroyed while lifted; settling
        // clears them and hides the shadow.
        if (!parts_.empty()) settle();
        return;
    }
    if (!r->game_object().active_in_hierarchy()) {
        settle();
        return;
    }
    // Unscaled time keeps the flight at 0.16 seconds whatever the game's time scale.
    return_t_ += time().unscaled_delta_time / kReturnSeconds;
    const float k = std::min(return_t_, 1.0f);
    // Fast first, then slowing: at half the time e is 0.75, so three quarters of the way is done
    // and the scale is down to 1.015. Home is read each frame, so a card that moves meanwhile is
    // still met.
    const float e = 1 - (1 - k) * (1 - k);
    const Vec2 home = flat(r->transform().position());
    place(return_from_ + (home - return_from_) * e, kLiftScale + (1 - kLiftScale) * e);
    if (k >= 1) settle();
}

// ---- keys ---------------------------------------------------------------------------------------

std::vector<drop_target> card_drag::targets() const {
    // Lists the places the keys can choose from. The pile comes first, which makes it the fallback
    // in place_for_keys(); under chain it is the sole entry.
    std::vector<drop_target> out;
    deck* d = board_deck();
    if (!d) return out;
    out.push_back({drop_target::kind::pile, -1});
    if (!pairing(*d)) return out;
    const card* self = carried_.get();
    for (int i : free_card_indices(*d))
        if (d->GetCardByIndex(i) != self) out.push_back({drop_target::kind::card, i});
    return out;
}

Vec2 card_drag::target_point(const drop_target& t) const {
    deck* d = board_deck();
    if (!d) return {};
    if (t.what == drop_target::kind::pile) {
        GameObject* pile = pile_object(*d);
        return pile ? flat(pile->transform().position()) : Vec2{};
    }
    card* c = d->GetCardByIndex(t.card);
    return c ? flat(c->transform().position()) : Vec2{};
}

bool card_drag::key_pick_up(int card_index) {
    deck* d = board_deck();
    card* c = d ? d->GetCardByIndex(card_index) : nullptr;
    // Gripping the card at its own middle makes the grip offset zero. Aiming then starts at the
    // pile.
    if (!c || !pick_up(*c, flat(c->transform().position()), by::keys)) return false;
    key_target_ = {drop_target::kind::pile, -1};
    place_for_keys();
    return true;
}

void card_drag::place_for_keys() {
    const std::vector<drop_target> all = targets();
    // Runs each frame of a key carry, so a target that is no longer free or on the board is
    // replaced by the first in the list.
    if (std::find(all.begin(), all.end(), key_target_) == all.end())
        key_target_ = all.empty() ? drop_target{} : all.front();
    place(target_point(key_target_) + kKeyHang, kLiftScale);
}

void card_drag::key_move(focus_dir dir) {
    const std::vector<drop_target> all = targets();
    std::vector<Vec2> points;
    int from = -1;
    for (std::size_t i = 0; i < all.size(); ++i) {
        points.push_back(target_point(all[i]));
        if (all[i] == key_target_) from = static_cast<int>(i);
    }
    // A current target missing from the list gives no point to search from, so the key changes
    // nothing.
    if (from < 0) return;
    const int next = nearest_in_direction(points, from, dir);
    // A negative result means nothing lies that way, and the target stays as it is.
    if (next >= 0) key_target_ = all[static_cast<std::size_t>(next)];
    place_for_keys();
}

// Returning true marks the key as used. While keys carry a card, every key is swallowed except
// those with ctrl or alt, which are passed on.
bool card_drag::on_carry_key(const KeyPress& key) {
    if (!carried_by_keys()) return false;
    if (key.ctrl || key.alt) return false;
    const std::string& k = key.name;
    if (k == "left" || k == "right" || k == "up" || k == "down") {
        key_move(k == "left"    ? focus_dir::left
                 : k == "right" ? focus_dir::right
                 : k == "up"    ? focus_dir::up
                                : focus_dir::down);
        return true;
    }
    if (k == "enter" || k == "space" || k == "m") {
        drop_on(key_target_);
        return true;
    }
    if (k == "escape") {
        put_back();
        return true;
    }
    // Any other key leaves the card where it hangs.
    return true;
}

}  // namespace board

// A drag moves the card's children and not the card, so the face's transform gives the place where
// it is seen. Since apply_drop() taps before settling, a flight started by the drop begins at the
// release point. Without a face, the card's own transform serves.
Ref<Transform> card::flight_origin() const {
    if (SpriteRenderer* face = my_face.get()) return Ref<Transform>(&face->transform());
    return Ref<Transform>(&transform());
}
