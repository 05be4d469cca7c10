// The booster bar, the shuffle and the card boosters, and the reversal of a spent charge.
#include "obstacles/bonus_part.hpp"

#include <algorithm>
#include <string>

#include "board/card.hpp"
#include "board/deck.hpp"
#include "model/booster_logic.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "profile/data_manager.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace {

constexpr float kButtonSpacing = 150;  // layout units between the bar's buttons

// Turns a kind or position into an index. A negative value becomes a huge one, so the size checks
// in Consume_a_charge and Add_a_charge also turn away a my_id of -1.
std::size_t at(int kind) { return static_cast<std::size_t>(kind); }

}  // namespace

// The numbers follow the order of the content's per-kind lists and of bonus_button_script, so a
// new kind has to be added in the same place in all of them.
const char* bonus_kind_name(int kind) {
    switch (kind) {
        case 0:
            return "destroy_one";
        case 1:
            return "destroy_some_card";
        case 2:
            return "bonus_key";
        case 3:
            return "shuffle";
        default:
            return "none";
    }
}

void read_design(content::object_reader& d, bonus_design& out) {
    auto list = [&](const char* key, auto& v, auto read_one) {
        // A missing key leaves the value already in the design untouched. A key that is there must
        // give one entry for each kind.
        if (!d.has(key)) return;
        const auto& a = d.raw(key);
        if (!a.is_array() || a.size() != kBonusKinds)
            d.fail(key,
                   "must list " + std::to_string(kBonusKinds) +
                       " values, one per booster kind (destroy_one, destroy_some_card, bonus_key, shuffle)");
        // The list from the content replaces the old one. Without the clear, its entries would be
        // added behind the defaults and the index would no longer be the kind.
        v.clear();
        for (const auto& x : a) v.push_back(read_one(x));
    };
    list("current_bonus_quantity", out.current_bonus_quantity, [&](const content::json& x) {
        // The type is tested first, so the number is read only when it is an integer. It is read
        // as long long so that a huge value fails the range test before it could be cut down to
        // int. 99 passes, 100 and 1.5 do not.
        if (!x.is_number_integer() || x.get<long long>() < 0 || x.get<long long>() > 99)
            d.fail("current_bonus_quantity", "charges must be whole numbers from 0 to 99");
        return x.get<int>();
    });
    list("max_bonus_quantity", out.max_bonus_quantity, [&](const content::json& x) {
        if (!x.is_number_integer() || x.get<long long>() < 0 || x.get<long long>() > 99)
            d.fail("max_bonus_quantity", "caps must be whole numbers from 0 to 99");
        return x.get<int>();
    });
    list("this_bonus_allows_undo", out.this_bonus_allows_undo, [&](const content::json& x) {
        if (!x.is_boolean()) d.fail("this_bonus_allows_undo", "must list true or false per kind");
        return x.get<bool>();
    });
    out.destroy_some_card_quantity =
        d.integer_or("destroy_some_card_quantity", out.destroy_some_card_quantity, 1, 52);
}

// ---- the button ----

void bonus_button::remap(const std::function<GameObject*(GameObject*)>& map) {
    // Moves a component reference to the counterpart of its game object and takes the component of
    // the same type there. Where the map has no counterpart, the reference stays as it was.
    auto re = [&](auto& ref) {
        using T = std::remove_reference_t<decltype(*ref.get())>;
        if (T* old = ref.get())
            if (GameObject* g = map(&old->game_object())) ref = g->template get_component<T>();
    };
    re(quantity_text);
    re(icon);
    if (GameObject* s = select_icon.get()) select_icon = map(s);
}

void bonus_button::Click_me() {
    deck* d = deck::this_deck;
    if (!d || my_id < 0 || at(my_id) >= d->current_bonus_quantity.size()) return;
    // Outside the showing of an input, a tap is only handed on through take(). The code below,
    // which changes the boosters, runs only while showing_input() holds.
    if (!d->showing_input()) {
        if (d->game_end || DataManager::IsShowDialog()) return;
        d->take({model::Input::bonus, my_id});
        return;
    }
    d->DeselectCard();
    const auto kind = static_cast<bonus_type>(my_id);
    // A second tap on the armed booster puts it away again, and no charge is spent.
    if (d->current_bonus_selected == kind) {
        d->current_bonus_selected = bonus_type::none;
        if (GameObject* s = select_icon.get()) s->set_active(false);
        return;
    }
    // A kind with no charge left does nothing.
    if (d->current_bonus_quantity[at(my_id)] <= 0) {
        SoundManager::Instance().PlaySoundWrongCard();
        return;
    }
    // Has to come before the new kind is stored, because it resets the selection to none and takes
    // the mark off the button armed before.
    d->Deselect_all_bonus_buttons();
    d->current_bonus_selected = kind;
    SoundManager::Instance().PlaySoundButton();
    // Two kinds act at once. The others are only armed and marked here, and wait for
    // Use_armed_bonus_on to be given a card.
    switch (kind) {
        case bonus_type::destroy_some_card:
            d->Destroy_some_cards();
            break;
        case bonus_type::shuffle:
            d->undo_previous_score = 0;
            Consume_a_charge();
            // The record must exist before the routine starts, since Shuffle_board writes the
            // covering lists and the moved cards into the last entry.
            d->bonus_uses.emplace_back().kind = bonus_type::shuffle;
            start_routine(*d, d->Shuffle_board());
            break;
        default:
            if (GameObject* s = select_icon.get()) s->set_active(true);
            break;
    }
}

// Pays for a use and disarms the booster: the selection moves to previous_bonus_selected, and a
// use_bonus move without a card joins the history with the current streak.
void bonus_button::Consume_a_charge() {
    deck* d = deck::this_deck;
    if (!d || at(my_id) >= d->current_bonus_quantity.size()) return;
    d->current_bonus_quantity[at(my_id)] -= 1;
    d->previous_bonus_selected = d->current_bonus_selected;
    d->current_bonus_selected = bonus_type::none;
    d->push_move(board::last_move::use_bonus, nullptr, DataManager::Streak);
    // A kind beyond the end of the list counts as one that cannot be undone.
    const bool undo = at(my_id) < d->this_bonus_allows_undo.size() && d->this_bonus_allows_undo[at(my_id)];
    d->Update_undo_button(undo);
    d->Refresh_bonus_buttons();
}

void bonus_button::Add_a_charge() {
    deck* d = deck::this_deck;
    if (!d || at(my_id) >= d->current_bonus_quantity.size()) return;
    // At the cap the call changes nothing and reports nothing, so Shuffle_board compares the count
    // before and after to learn whether the charge came back.
    if (d->current_bonus_quantity[at(my_id)] >= d->max_bonus_quantity[at(my_id)]) return;
    d->current_bonus_quantity[at(my_id)] += 1;
    d->Refresh_bonus_buttons();
}

void bonus_button::Show_me() { game_object().set_active(true); }

// ---- the bar ----

void bonus_part::create_bonus_buttons() {
    // The three per-kind lists run together; a short list from the content reads as zeros.
    const std::size_t n = current_bonus_quantity.size();
    max_bonus_quantity.resize(n, 0);
    this_bonus_allows_undo.resize(n, false);
    bonus_button_script.clear();
    GameObject* container = bonus_container.get();
    GameObject* tpl = bonus_button_obj.get();
    if (!container || !tpl) return;
    Transform& parent = container->transform();
    // Runs backwards so that removing a child cannot shift the ones still to be visited. The
    // template may itself be a child of the container and is kept for the copies below.
    for (int i = parent.child_count() - 1; i >= 0; --i)
        if (GameObject* g = &parent.child(i)->game_object(); g != tpl) GameObject::destroy(g);
    const auto& icons = self().bonus_icons;
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* g = GameObject::instantiate(*tpl, &parent);
        g->set_name(std::string("bonus_") + bonus_kind_name(static_cast<int>(i)));
        // Centres the row on the container. With four buttons the places are -225, -75, 75 and
        // 225.
        if (auto* rt = g->get_component<RectTransform>())
            rt->anchored_position.x =
                (static_cast<float>(i) - (static_cast<float>(n) - 1) / 2) * kButtonSpacing;
        auto* b = g->get_component<bonus_button>();
        if (!b) b = g->add_component<bonus_button>();
        b->my_id = static_cast<int>(i);
        if (Image* img = b->icon.get(); img && i < icons.size()) img->sprite = icons[i];
        // A copy carries no button of its own (its listeners would call the template's).
        auto* button = g->get_component<Button>();
        if (!button) button = g->add_component<Button>();
        // The listener keeps a reference it can test and not a bare pointer, so a click that comes
        // after the button is gone does nothing.
        Ref<bonus_button> ref(b);
        button->remove_all_listeners();
        button->add_listener([ref] {
            if (bonus_button* bb = ref.get()) bb->Click_me();
        });
        g->set_active(true);
        // Added in kind order, so the position in this list is the kind. The fixed indices 2 for
        // the key and 3 for the shuffle rely on it.
        bonus_button_script.emplace_back(b);
    }
    Refresh_bonus_buttons();
}

void bonus_part::Refresh_bonus_buttons() {
    int sum = 0;
    for (std::size_t i = 0; i < current_bonus_quantity.size(); ++i) {
        bonus_button* b = i < bonus_button_script.size() ? bonus_button_script[i].get() : nullptr;
        const int count = current_bonus_quantity[i];
        if (b) {
            // With a cap of 3, a count of 2 shows as 2 and a count of 3 shows as max.
            if (Text* t = b->quantity_text.get())
                t->text = count >= max_bonus_quantity[i] ? std::string("max") : std::to_string(count);
            b->Show_me();
            // Only the mark goes off here, the selection itself is not changed. Consume_a_charge
            // has already cleared it when it calls this.
            if (GameObject* s = b->select_icon.get()) s->set_active(false);
        }
        sum += count;
    }
    // The whole bar hides once no kind has a charge, and comes back when an undo returns one,
    // because the undo paths refresh it too.
    if (GameObject* c = bonus_container.get()) c->set_active(sum > 0);
}

void bonus_part::Deselect_all_bonus_buttons() {
    if (current_bonus_selected == bonus_type::none) return;
    current_bonus_selected = bonus_type::none;
    for (auto& r : bonus_button_script)
        if (bonus_button* b = r.get())
            if (GameObject* s = b->select_icon.get()) s->set_active(false);
}

// More than a test: it also marks an accepted card with shuffle_me, so the caller has to clear the
// mark when the card is done or not used.
bool bonus_part::Can_shuffle_this_card_type(int index) {
    card* c = self().GetCardByIndex(index);
    if (!c || c->card_type_selected != card_class::card_type::normal) return false;
    c->shuffle_me = true;
    return true;
}

// ---- the shuffle ----

Routine bonus_part::Shuffle_board() {
    deck& d = self();
    // Lives in the routine's frame, so it lasts across the waits and ends on every way out, the
    // early co_return included.
    deck::move_hold hold(d);
    std::vector<Ref<card>> taking;
    for (int i = 0; i < d.total_card_on_board; ++i) {
        card* c = d.GetCardByIndex(i);
        if (!c || !c->game_object().active_in_hierarchy() || c->leaving) continue;
        if (c->padlock_model_selected != card::padlock_model::none) continue;
        // Comes last because it marks the card. The tests above have already dropped cards that
        // are inactive, leaving or padlocked, so none of those gets marked.
        if (!Can_shuffle_this_card_type(i)) continue;
        taking.emplace_back(c);
    }
    const int count = static_cast<int>(taking.size());
    // A single card has no other place to go, so the shuffle is called off. Click_me has already
    // taken the charge and written the record by now.
    if (count <= 1) {
        for (auto& r : taking)
            if (card* c = r.get()) c->shuffle_me = false;
        d.Update_undo_button(false);
        if (!bonus_uses.empty() && bonus_uses.back().kind == bonus_type::shuffle) {
            // The charge comes straight back (unless the kind is still at its cap).
            const int before = current_bonus_quantity[at(3)];
            if (bonus_button_script.size() > 3)
                if (bonus_button* b = bonus_button_script[3].get()) b->Add_a_charge();
            // With the charge already back, the record must say so, or undoing this use would hand
            // out a second one.
            if (current_bonus_quantity[at(3)] > before) bonus_uses.back().charge_spent = false;
        }
        co_return;
    }
    // The covering lists are saved before anything moves, one entry for each place in
    // cards_on_board. A missing card gets an empty list so that the indices still line up for
    // Undo_shuffle.
    if (!bonus_uses.empty() && bonus_uses.back().kind == bonus_type::shuffle) {
        auto& covering = bonus_uses.back().covering;
        covering.clear();
        for (auto& r : d.cards_on_board) {
            const card* c = r.get();
            covering.push_back(c ? c->current_cards_over_me : card_transform_list{});
        }
    }
    shuffle_array = taking;
    for (auto& r : shuffle_array)
        if (card* c = r.get()) {
            c->face_up = false;
            start_routine(*c, c->Rotate_me(c->current_my_rotation_down));
        }
    co_await wait_seconds(1.0f);

    struct spot_at {
        Vec3 position;
        Quat rotation, up, down;
    };
    // All places are read before any card is sent off, so every card gets a spot as it was before
    // the move.
    std::vector<spot_at> spots;
    for (auto& r : shuffle_array) {
        card* c = r.get();
        spots.push_back(c ? spot_at{c->transform().position(), c->transform().rotation(),
                                    c->current_my_rotation_up, c->current_my_rotation_down}
                          : spot_at{});
    }
    bool gave_up = false;
    const std::vector<int> spot = obstacles::shuffle_spots(count, board_random(), &gave_up);
    if (gave_up) log_warning("!");
    std::vector<Ref<card>> placed;
    for (int i = 0; i < count; ++i) {
        const int a = spot[at(i)];
        // A negative entry means the card stays put. Otherwise entry i names the place card i
        // takes: with 2, 0, 1 the first card goes to the third card's place. Only cards that move
        // are listed in placed.
        if (a < 0) continue;
        if (card* c = shuffle_array[at(i)].get()) {
            const spot_at& s = spots[at(a)];
            c->Shuffle_new_position(s.position, s.rotation, s.up, s.down);
            placed.emplace_back(c);
        }
    }
    // Shuffle_new_position clears the mark of the cards it is called on. This loop reaches those
    // that stayed as well.
    for (auto& r : shuffle_array)
        if (card* c = r.get()) c->shuffle_me = false;
    // The moves start only after every placed card has stored its old pose for the undo.
    for (auto& r : placed)
        if (card* c = r.get()) c->End_shuffle();
    if (!bonus_uses.empty() && bonus_uses.back().kind == bonus_type::shuffle)
        bonus_uses.back().cards = placed;
    co_await wait_seconds(std::max(d.animation_duration, d.rotation_duration));
    // Puts each card exactly on its target, whatever the move left over. The covering is read from
    // where the cards lie, so this has to come before the refresh.
    for (auto& r : placed)
        if (card* c = r.get()) c->transform().set_position(c->my_current_position);

    // Every card recomputes: one that stayed may now lie under a card that moved.
    refresh_all_covering();
    start_routine(d, d.Refresh_card_rotation());
    co_await wait_seconds(d.animation_duration);
    shuffle_array.clear();
}

// Cards that are switched off are skipped and keep the covering list they had.
void bonus_part::refresh_all_covering() {
    for (auto& r : self().cards_on_board)
        if (card* c = r.get(); c && c->game_object().active_in_hierarchy()) c->Find_cards_over_me();
}

Routine bonus_part::Undo_shuffle() {
    deck& d = self();
    deck::move_hold hold(d);
    if (bonus_uses.empty() || bonus_uses.back().kind != bonus_type::shuffle) co_return;
    // The record is copied and removed before the first wait, so the routine does not depend on
    // bonus_uses while it is suspended.
    bonus_use use = bonus_uses.back();
    bonus_uses.pop_back();
    if (use.charge_spent) {
        current_bonus_quantity[at(3)] += 1;
        Refresh_bonus_buttons();
    }
    for (auto& r : use.cards)
        if (card* c = r.get()) c->Undo_shuffle_me();
    co_await wait_seconds(std::max(d.animation_duration, d.rotation_duration));
    for (auto& r : use.cards)
        if (card* c = r.get()) c->transform().set_position(c->my_current_position);
    // With every card back in place, the saved lists hold again. A shuffle that was called off for
    // lack of cards saved none, so the sizes differ and the covering is worked out anew.
    if (use.covering.size() == d.cards_on_board.size()) {
        for (std::size_t i = 0; i < use.covering.size(); ++i)
            if (card* c = d.cards_on_board[i].get()) c->current_cards_over_me = use.covering[i];
    } else {
        refresh_all_covering();
    }
    start_routine(d, d.Refresh_card_rotation());
    co_await wait_seconds(d.animation_duration);
}

// ---- the card boosters ----

void bonus_part::destroy_cards(bonus_type kind, const std::vector<card*>& cards) {
    deck& d = self();
    bonus_use use;
    use.kind = kind;
    // Taken before the loop lowers the total, so the undo can put it back in one step. With a
    // total of 5 and webs of 2 and 1 destroyed, the total falls to 2 and the undo writes 5.
    use.total_web_hp = d.current_total_padlock_hp_on_board;
    for (card* c : cards) {
        // Cards, scales and rotations are filled together and share one index, which
        // Undo_use_bonus relies on.
        use.cards.emplace_back(c);
        use.scales.push_back(c->transform().local_scale());
        use.rotations.push_back(c->transform().rotation());
        // A webbed card taken off takes its web's hit points with it, or the board could never
        // be cleared.
        if (c->padlock_model_selected == card::padlock_model::web && c->current_padlock_hp > 0)
            d.current_total_padlock_hp_on_board -= c->current_padlock_hp;
    }
    bonus_uses.push_back(std::move(use));
    const std::size_t k = at(static_cast<int>(kind));
    if (k < bonus_button_script.size())
        if (bonus_button* b = bonus_button_script[k].get()) b->Consume_a_charge();
    // Comes last, once each card's scale and rotation are in the record and can no longer be
    // disturbed by its removal.
    for (card* c : cards) c->DestroyMe(false);
}

void bonus_part::Use_armed_bonus_on(card& c) {
    deck& d = self();
    if (d.game_end || !d.player_can_move || c.leaving) return;
    switch (current_bonus_selected) {
        case bonus_type::destroy_one:
            destroy_cards(bonus_type::destroy_one, {&c});
            break;
        case bonus_type::bonus_key: {
            // The key works on a live web only. A tap on another card costs no charge and leaves
            // the key armed.
            if (c.padlock_model_selected != card::padlock_model::web || c.current_padlock_hp <= 0) {
                SoundManager::Instance().PlaySoundWrongCard();
                return;
            }
            bonus_use use;
            use.kind = bonus_type::bonus_key;
            use.cards.emplace_back(&c);
            // Both the card's and the board's hit points are noted before Damage_padlock changes
            // them.
            use.web_hp = c.current_padlock_hp;
            use.total_web_hp = d.current_total_padlock_hp_on_board;
            bonus_uses.push_back(std::move(use));
            if (bonus_button_script.size() > 2)
                if (bonus_button* b = bonus_button_script[2].get()) b->Consume_a_charge();
            c.Damage_padlock(true);
            break;
        }
        default:
            break;
    }
}

void bonus_part::Destroy_some_cards() {
    deck& d = self();
    std::vector<card*> free;
    // Only free cards with no padlock hit points left can be drawn, so a webbed card is never
    // picked here.
    for (auto& r : d.cards_on_board)
        if (card* c = r.get(); c && c->This_card_is_free() && c->current_padlock_hp <= 0) free.push_back(c);
    // With nothing to destroy, the booster is disarmed before any record is written or charge
    // taken.
    if (free.empty()) {
        current_bonus_selected = bonus_type::none;
        SoundManager::Instance().PlaySoundWrongCard();
        return;
    }
    std::vector<card*> chosen;
    for (int k :
         obstacles::pick_some(static_cast<int>(free.size()), destroy_some_card_quantity, board_random()))
        chosen.push_back(free[at(k)]);
    destroy_cards(bonus_type::destroy_some_card, chosen);
}

void bonus_part::Undo_use_bonus() {
    deck& d = self();
    if (bonus_uses.empty()) return;
    const bonus_type kind = bonus_uses.back().kind;
    const std::size_t k = at(static_cast<int>(kind));
    // For a kind that cannot be undone, the record is dropped so that it does not stay on top of
    // the next one, and neither the charge nor the cards come back.
    if (k < this_bonus_allows_undo.size() && !this_bonus_allows_undo[k]) {
        bonus_uses.pop_back();
        return;
    }
    // Handed over before the record is taken off, because Undo_shuffle reads and removes the last
    // entry itself.
    if (kind == bonus_type::shuffle) {
        start_routine(d, Undo_shuffle());
        return;
    }
    bonus_use use = bonus_uses.back();
    bonus_uses.pop_back();
    if (use.charge_spent && k < current_bonus_quantity.size()) current_bonus_quantity[k] += 1;
    if (kind == bonus_type::bonus_key) {
        if (card* c = use.cards.empty() ? nullptr : use.cards.front().get()) {
            // Read before the hit points are restored, since afterwards a torn web could not be
            // told from a damaged one.
            const bool web_was_gone = c->current_padlock_hp <= 0;
            c->current_padlock_hp = use.web_hp;
            d.current_total_padlock_hp_on_board = use.total_web_hp;
            for (auto* t : {c->padlock_front_text.get(), c->padlock_back_text.get()})
                if (t) t->text = std::to_string(use.web_hp);
            // The last hit tore the web away, picture and number; they come back with it.
            if (web_was_gone) c->Show_padlock();
        }
    } else {
        d.current_total_padlock_hp_on_board = use.total_web_hp;
        for (std::size_t i = 0; i < use.cards.size(); ++i) {
            card* c = use.cards[i].get();
            if (!c) continue;
            c->transform().set_local_scale(use.scales[i]);
            c->transform().set_rotation(use.rotations[i]);
            c->transform().set_position(c->my_current_position);
            // Must be cleared, or the boosters and the shuffle would go on passing over the card.
            c->leaving = false;
            // Only a card that had already gone inactive is switched on and counted. One caught
            // while still active is put back without raising the total.
            if (!c->game_object().active_in_hierarchy()) {
                c->game_object().set_active(true);
                d.current_total_card_on_board += 1;
            }
        }
        // Nothing moved: every card's covering still holds, the cards gone from the board
        // included (read again from the colliders, it would lose those).
        start_routine(d, d.Refresh_card_rotation());
    }
    // Shows the returned charge for the key and the destroying boosters. The shuffle leaves
    // earlier and refreshes the bar in its own routine.
    Refresh_bonus_buttons();
}

// ---- the card's side of the shuffle ----

void card::Shuffle_new_position(Vec3 new_position, Quat new_rotation, Quat new_rotation_up,
                                Quat new_rotation_down) {
    // The old pose is kept for Undo_shuffle_me and has to be read before the new values are
    // written. There is room for one pose only, so each call replaces the one before.
    my_previous_position = transform().position();
    my_previous_rotation = transform().rotation();
    my_previous_rotation_up = current_my_rotation_up;
    my_previous_rotation_down = current_my_rotation_down;
    shuffle_me = false;
    my_current_position = new_position;
    my_current_rotation = new_rotation;
    // The turned-up and turned-down rotations wait in the temp fields until End_shuffle takes them
    // over. Nothing moves yet.
    temp_my_rotation_up = new_rotation_up;
    temp_my_rotation_down = new_rotation_down;
}

void card::End_shuffle() {
    // Both rotations are set before the moves start, so a turn that begins from now on uses those
    // of the new place.
    current_my_rotation_up = temp_my_rotation_up;
    current_my_rotation_down = temp_my_rotation_down;
    Start_routine(Move_me(my_current_position));
    Start_routine(Rotate_me(my_current_rotation));
}

void card::Undo_shuffle_me() {
    // The target is set before the move starts, and Undo_shuffle later snaps the card to this same
    // value.
    my_current_position = my_previous_position;
    my_current_rotation = my_previous_rotation;
    current_my_rotation_up = my_previous_rotation_up;
    current_my_rotation_down = my_previous_rotation_down;
    Start_routine(Move_me(my_current_position));
    Start_routine(Rotate_me(my_current_rotation));
}
