// Flights of the ghost card between the board and the pile, and the board refresh.
#include <algorithm>
#include <optional>

#include "board/deck.hpp"
#include "platform/time.hpp"
#include "profile/data_manager.hpp"

using namespace pellavo;

namespace {

// Accepts null, so callers can pass ghost_card.get() unchecked.
void set_shown(Transform* t, bool shown) {
    if (t) t->game_object().set_active(shown);
}

}  // namespace

// Flies the ghost card itself in a straight line, then hides it. When a card returns to the board,
// the real card is switched on only after the ghost has gone.
Routine deck::Move_to(Ref<Transform> start_point, Ref<Transform> end_point, bool this_card_return_to_board) {
    // With the model, a card flying back lands before the next input is shown.
    std::optional<move_hold> hold;
    // The optional keeps the hold alive beyond this line until the routine ends; its destructor
    // then calls end_move.
    if (truth_live) hold.emplace(*this);
    if (Transform* g = ghost_card.get(); g && start_point && end_point) {
        g->set_position(start_point->position());
        g->set_rotation(start_point->rotation());
        set_shown(g, true);
        const float duration = animation_duration;
        float t = 0;
        do {
            // Progress is a share of the duration: at 0.25 s with frames of 0.1 s, t runs 0.4,
            // 0.8, 1.2 and the last is capped to 1, exactly on the target. A duration of zero
            // arrives in the first pass instead of dividing by zero.
            t += duration > 0 ? time().smooth_delta_time / duration : 1.0f;
            Transform* ghost = ghost_card.get();
            // Checked again each pass because the objects may be destroyed while the routine waits
            // for a frame.
            if (!ghost || !start_point || !end_point) break;
            const float k = std::min(t, 1.0f);
            ghost->set_position(lerp(start_point->position(), end_point->position(), k));
            ghost->set_rotation(nlerp(start_point->rotation(), end_point->rotation(), k));
            co_await next_frame();
        } while (t < 1.0f);
    }
    set_shown(ghost_card.get(), false);
    show_selection_marker();
    if (this_card_return_to_board) {
        if (GameObject* back = lastest_deactivate_board_card.get()) {
            if (card* c = back->get_component<card>();
                c && c->padlock_model_selected == card::padlock_model::bomb)
                c->ResetCardBomb();
            back->set_active(true);
        }
        // Started as its own routine, so the hold taken above does not last through the turning
        // and the end-game check.
        start_routine(*this, Refresh_card_rotation());
    }
}

// Records a played card before the flight and changes the pile's image only at landing. The flight
// uses a clone, which leaves the shared ghost card free.
Routine deck::Move_to_enhanced(Ref<Transform> start_point, Ref<Transform> end_point,
                               card_record new_current_card, last_move this_card_came_from, bool undo) {
    card_record pile_record;
    // An undo skips this, otherwise taking a move back would add another record to the pile.
    if (this_card_came_from == last_move::take_card_from_board_and_put_it_into_target_deck && !undo &&
        new_current_card) {
        // The pile gets its own record with only suit, rank, card type and joker type copied,
        // separate from the one passed on as the current card.
        pile_record = new_card_class(new_current_card->suit, new_current_card->rank);
        pile_record->card_type_selected = new_current_card->card_type_selected;
        pile_record->joker_type_selected = new_current_card->joker_type_selected;
        SetNewCurrentCard(new_current_card);
        target_deck_cards.push_back(pile_record);
    }

    // The flight holds control until it lands; the routine it hands over to takes it from there.
    move_hold hold(*this);
    // Runs at landing, or at once when nothing can fly. The pile's own record is preferred for the
    // image; without one, as in an undo, the passed card is shown.
    auto hand_over = [&] {
        NewCurrentDeckCard(this_card_came_from, undo);
        if (SpriteRenderer* pile = target_new_card.get()) {
            const card_record& shown = pile_record ? pile_record : new_current_card;
            if (shown) pile->sprite = Assign_the_sprite_of_this_card(*shown);
            pile->set_enabled(true);
        }
    };
    Transform* ghost = ghost_card.get();
    if (!ghost || !start_point || !end_point) {
        // Nothing to fly: the move still finishes, or the card would never leave the count.
        hand_over();
        co_return;
    }
    // The clone is never switched on itself, so the ghost is shown just before it is copied and
    // hidden again after.
    set_shown(ghost, true);
    GameObject* clone_obj = GameObject::instantiate(ghost->game_object(), ghost->parent());
    clone_obj->set_name("ghost_card_clone");
    Ref<GameObject> clone(clone_obj);
    clone_obj->transform().set_position(start_point->position());
    clone_obj->transform().set_rotation(start_point->rotation());
    set_shown(ghost, false);
    show_selection_marker();  // a wild card played while a card is picked

    const AnimationCurve curve = verticalVariation;
    float curve_time = 0;
    Vec3 velocity{};
    bool done = false;
    while (!done) {
        // The flag is shared and cleared by the first flight that sees it, so setting it once
        // stops one flight. The move hold is still released on this return.
        if (DataManager::StopCardMoving) {
            // Another move took over: drop the flying card without handing over.
            DataManager::StopCardMoving = false;
            if (GameObject* c = clone.get()) GameObject::destroy(c);
            set_shown(ghost_card.get(), false);
            show_selection_marker();
            co_return;
        }
        // Repeated every frame, because begin_move clears it only once and other code could set it
        // during the flight.
        player_can_move = false;
        GameObject* c = clone.get();
        if (!c || !end_point) break;
        Transform& ct = c->transform();
        const Vec3 end = end_point->position();
        const float dt = time().delta_time;
        Vec3 p = smooth_damp(ct.position(), end, velocity, animation_duration, dt);
        // The lift is written back to the transform, so the next smooth_damp starts from the
        // raised point and the offsets build up into the arc.
        p.y += curve.evaluate(curve_time) * verticalVariationMultiplier;
        curve_time += dt;
        ct.set_position(p);
        // One full turn takes two thirds of a second whatever the flight time: 180 degrees at 1/3
        // s, then held at 360, which is upright.
        ct.set_rotation(Quat::euler(0, 0, 360.0f * std::min(1.0f, 1.5f * curve_time)));
        // Stops the card dropping past the pile; the snap makes the distance zero, so the landing
        // test below passes in the same frame.
        if (ct.position().y < end.y) ct.set_position(end);
        // Damping slows near the target, so being within 0.05 counts as landed. The clone stays
        // for one more frame, with the pile's image already set.
        if (distance(ct.position(), end) < 0.05f) {
            done = true;
            hand_over();
        }
        co_await next_frame();
    }
    if (GameObject* c = clone.get()) GameObject::destroy(c);
    set_shown(ghost_card.get(), false);
    show_selection_marker();
}

Routine deck::Refresh_card_rotation() {
    {
        // The cards turn over a moment after the move: the scene is compared after that.
        settle_hold settle(*this);
        co_await wait_seconds(animation_duration);
        for (auto& r : cards_on_board) {
            card* c = r.get();
            if (!c) continue;
            // Hidden cards get their start position refreshed too, but only active ones are
            // turned.
            c->my_start_position = c->transform().position();
            if (c->game_object().active_in_hierarchy()) c->Turn_this_card();
        }
    }
    // The settle hold has ended with the block above, so this pause before the end-game check is
    // not covered by it.
    co_await wait_seconds(1.0f);
    CheckToShowEndGame();
}
