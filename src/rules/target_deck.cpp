// The pile's own behaviour: its tap under the pairing rules, its marker, and the spin-out and
// return of its top card.
#include "rules/target_deck.hpp"

#include <string>

#include "board/card_spin.hpp"
#include "board/deck.hpp"
#include "model/match_logic.hpp"
#include "platform/log.hpp"
#include "platform/time.hpp"
#include "profile/data_manager.hpp"

using namespace pellavo;

namespace {}  // namespace

void Target_deck::awake() { Set_up(); }

void Target_deck::start() { Set_up(); }

// Both awake() and start() call this, and set_up_ lets only the first call through, so a later
// start() cannot empty garbage_cards or hide a marker already in use.
void Target_deck::Set_up() {
    if (set_up_) return;
    set_up_ = true;
    my_face = game_object().get_component<SpriteRenderer>();
    my_transform = &transform();
    if (!selected) {
        auto* marker = GameObject::create("selected", &transform());
        auto* sr = marker->add_component<SpriteRenderer>();
        // One order above the face, so the marker draws over the pile's card.
        if (my_face) sr->sorting_order = my_face->sorting_order + 1;
        selected = sr;
    }
    // With no deck yet the marker keeps the sprite it has; SelectMe() tries again when that is
    // still unset.
    if (deck* d = deck::this_deck) selected->sprite = d->card_selected_sprite;
    selected->game_object().set_active(false);
    garbage_cards.clear();
}

void Target_deck::SelectMe(bool _select) {
    select = _select;
    if (SpriteRenderer* s = selected.get()) {
        if (deck* d = deck::this_deck; d && !s->sprite) s->sprite = d->card_selected_sprite;
        s->game_object().set_active(_select);
    }
}

// Passes suit, rank, card type and joker type of the board pick first and the pile's card second.
// Both records are dereferenced unchecked, so an absent card must be an empty record, not null.
bool Target_deck::CheckJoker() const {
    deck* d = deck::this_deck;
    if (!d) return false;
    const card_class& sel = *d->selected_card;
    const card_class& cur = *d->current_deck_card;
    return rules::pile_joker_accepts({sel.suit, sel.rank, static_cast<int>(sel.card_type_selected),
                                      static_cast<int>(sel.joker_type_selected)},
                                     {cur.suit, cur.rank, static_cast<int>(cur.card_type_selected),
                                      static_cast<int>(cur.joker_type_selected)});
}

// Compares ranks only. Under a main rule other than sum13 and matchSameRank nothing pairs here.
bool Target_deck::CheckMainRule() const {
    deck* d = deck::this_deck;
    if (!d) return false;
    const int a = d->selected_card->rank;
    const int b = d->current_deck_card->rank;
    switch (d->main_rule_selected) {
        case deck::main_rule::sum13:
            // Ranks count from 0, hence the 2: ranks 4 and 7 print 13.
            log_debug("sum: " + std::to_string(a + b + 2));
            return rules::ranks_pair(rules::kSum13, a, b);
        case deck::main_rule::matchSameRank:
            return rules::ranks_pair(rules::kMatchSameRank, a, b);
        default:
            return false;
    }
}

// Works in two modes. Outside showing_input() a tap changes nothing here: it is dropped while a
// dialog is up, before the game starts or after a bomb, and otherwise handed to take() as a pile
// input. The pairing below runs only while showing_input() holds.
void Target_deck::on_tap() {
    deck* d = deck::this_deck;
    if (!d || d->main_rule_selected == deck::main_rule::chain) return;
    if (!d->showing_input()) {
        if (DataManager::IsShowDialog() || !d->game_started || d->bomb_exploded) return;
        d->take({model::Input::pile});
        return;
    }
    // An empty pile has nothing to pair (its face is hidden, but the object can still be hit).
    if (d->target_deck_cards.empty() || d->current_deck_card->is_empty()) return;

    // Under sum13 a King leaves alone, so this comes before any test of the board pick.
    if (d->main_rule_selected == deck::main_rule::sum13 && d->current_deck_card->rank == rules::kKing) {
        d->DeselectCard();  // a pick on the board goes, and its marker with it
        d->selected_card = new_card_class();
        // Its record brings the King back onto the pile; the records before it stay.
        d->push_move(deck::last_move::sum13_destroy_K_on_board, nullptr, DataManager::Streak);
        // push_move() has just added the record, so back() is this King's. undo_pair() calls
        // Restore_latest_card() only when this flag is set.
        d->last_Moves.back().removed_pile_card = true;
        d->Update_undo_button(true);
        DestroyMe();
        return;
    }
    if (d->selected_card->is_empty()) {
        SelectMe(true);
        return;
    }
    if (select) {
        SelectMe(false);
        return;
    }
    if (CheckJoker() || CheckMainRule()) {
        log_debug("ok");
        d->DestroyThisMatch(d->selected_card, d->current_deck_card);
    } else {
        Wrong_card();
    }
}

// The pile and its history stay as they were; only the board pick is dropped.
void Target_deck::Wrong_card() {
    log_debug("current deck card is wrong");
    if (deck* d = deck::this_deck) {
        start_routine(*d, d->Shake_card(Ref<Transform>(&transform())));
        d->DeselectCard();
    }
}

// Moves the top card to garbage_cards and shows it leaving on the spin card. The spin card must
// copy the face before the face changes to the next card. With a pile of A then B on top, B spins
// out while A is already the current card.
void Target_deck::DestroyMe() {
    deck* d = deck::this_deck;
    if (!d) return;
    log_debug("destroy current deck card");
    SelectMe(false);
    if (SpriteRenderer* spin = Spin_card()) {
        if (my_face) spin->sprite = my_face->sprite;
        Transform& t = spin->transform();
        t.set_local_position({});
        t.set_local_rotation(Quat::identity());
        t.set_local_scale(Vec3::one());
        spin->game_object().set_active(true);
    }
    if (!d->target_deck_cards.empty()) {
        garbage_cards.push_back(d->target_deck_cards.back());
        d->target_deck_cards.pop_back();
    }
    if (!d->target_deck_cards.empty()) {
        d->current_deck_card = d->target_deck_cards.back();
        if (SpriteRenderer* f = my_face.get())
            f->sprite = d->Assign_the_sprite_of_this_card(*d->current_deck_card);
    } else {
        if (SpriteRenderer* f = my_face.get()) f->set_enabled(false);
        // An emptied pile gets an empty record, which on_tap() tests with is_empty().
        d->current_deck_card = new_card_class();
    }
    start_routine(*this, Spin_out_top_card());
}

// Made once as a child of the pile and reused, hidden until a spin needs it.
SpriteRenderer* Target_deck::Spin_card() {
    if (SpriteRenderer* s = spin_card.get()) return s;
    GameObject* g = GameObject::create("pile_spin", &transform());
    auto* sr = g->add_component<SpriteRenderer>();
    if (SpriteRenderer* f = my_face.get()) {
        sr->size = f->size;
        sr->sorting_order = f->sorting_order + 1;
        sr->alpha_mode = f->alpha_mode;
    }
    g->set_active(false);
    spin_card = sr;
    return sr;
}

void Target_deck::Stop_spin() {
    if (SpriteRenderer* s = spin_card.get()) {
        s->game_object().set_active(false);
        // A spin stopped midway can leave the card partly shrunk.
        s->transform().set_local_scale(Vec3::one());
    }
}

Routine Target_deck::Spin_out_top_card() {
    deck* d = deck::this_deck;
    if (!d) co_return;
    // Lives in the coroutine's frame, so it lasts until the spin has finished.
    deck::move_hold hold(*d);
    Ref<SpriteRenderer> spin(Spin_card());
    co_await board::spin(spin ? Ref<Transform>(&spin->transform()) : Ref<Transform>(), board::spin_way::out);
    // Fetched again after the wait, since the object may have gone meanwhile.
    if (SpriteRenderer* s = spin.get()) {
        s->game_object().set_active(false);
        s->transform().set_local_scale(Vec3::one());
    }
}

// Reverses DestroyMe(): the newest garbage card returns to the pile and becomes current before the
// spin starts, while the face changes only once it lands. With no garbage card it does nothing.
Routine Target_deck::Restore_latest_card() {
    deck* d = deck::this_deck;
    if (!d || garbage_cards.empty()) co_return;
    Ref<deck> self(d);
    deck::move_hold hold(*d);
    d->target_deck_cards.push_back(garbage_cards.back());
    garbage_cards.pop_back();
    d->current_deck_card = d->target_deck_cards.back();
    Ref<SpriteRenderer> spin(Spin_card());
    if (SpriteRenderer* s = spin.get()) {
        s->sprite = d->Assign_the_sprite_of_this_card(*d->current_deck_card);
        s->transform().set_local_position({});
        s->transform().set_local_rotation(Quat::identity());
        // Starts at zero size, the state a spin-out ends in, and grows back.
        s->transform().set_local_scale(Vec3{});
        s->game_object().set_active(true);
    }
    co_await board::spin(spin ? Ref<Transform>(&spin->transform()) : Ref<Transform>(), board::spin_way::back);
    if (!self) co_return;
    // Padlocks are repaired only after the wait, and only when the current card's rank is royal.
    if (rules::royal_rank(self->current_deck_card->rank)) self->Repair_last_royal_padlocks_damaged();
    if (SpriteRenderer* s = spin.get()) {
        s->transform().set_local_rotation(Quat::identity());
        s->transform().set_local_scale(Vec3::one());
        s->game_object().set_active(false);
        if (SpriteRenderer* f = my_face.get()) {
            f->sprite = s->sprite;
            // DestroyMe() disables the face when the last card leaves, so it must be switched on
            // again here.
            f->set_enabled(true);
        }
    }
}
