// The board controller's side of the match rules: the selection and its marker, pair removal,
// finishing a board-to-pile move, the pile list, the refusal shake, and the pile's set-up.
#include <algorithm>
#include <memory>
#include <string>

#include "board/card.hpp"
#include "board/deck.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/resources.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"
#include "profile/data_manager.hpp"
#include "rules/rule_faces.hpp"
#include "rules/target_deck.hpp"

using namespace pellavo;

namespace {

// The five turns in kShakeAngles at this length make a full shake last 5 x 0.15 = 0.75 seconds.
constexpr float kShakeStepSeconds = 0.15f;
// The shake's turns about z, step by step, relative to where the card rests.
constexpr float kShakeAngles[] = {6, -6, 6, -6, 0};

// The template is left inactive, so it stays out of sight itself; whoever needs a coin copies it.
GameObject* make_coin_template(Transform* parent) {
    auto* g = GameObject::create("ghost_gold", parent);
    auto* sr = g->add_component<SpriteRenderer>();
    sr->sprite = load_sprite("Textures/UI/coin");
    sr->size = {0.35f, 0.35f};
    g->set_active(false);
    return g;
}

// Code that uses addScoreText expects the text's first child to carry the sprite, so the coin icon
// has to stay the first child created here.
GameObject* make_score_text_template(Transform* parent) {
    auto* g = GameObject::create("addScoreText", parent);
    auto* text = g->add_component<Text>();
    text->font_size = 56;
    text->bold = true;
    text->color = Color::rgb8(255, 214, 64);
    text->outline = Color::rgb8(60, 30, 0);
    auto* icon = GameObject::create("coin", &g->transform());
    icon->transform().set_local_position({-0.55f, 0, 0});
    auto* sr = icon->add_component<SpriteRenderer>();
    sr->sprite = load_sprite("Textures/UI/coin");
    sr->size = {0.35f, 0.35f};
    sr->sorting_order = 2;
    g->set_active(false);
    return g;
}

}  // namespace

// What the scene already supplies is kept: the component, collider, sprite and templates are only
// made where they are missing, so a second call adds nothing. Without a pile renderer the method
// returns at once, leaving target_deck_scrip and the templates as they were.
void deck::find_target_deck() {
    SpriteRenderer* pile = target_new_card.get();
    if (!pile) return;
    GameObject& obj = pile->game_object();
    Target_deck* t = obj.get_component<Target_deck>();
    if (!t) t = obj.add_component<Target_deck>();
    target_deck_scrip = t;
    // The pile takes taps like a card.
    if (!obj.get_component<Collider2D>()) {
        auto* box = obj.add_component<BoxCollider2D>();
        box->size = {1.5f, 2.1f};
    }
    if (!card_selected_sprite) card_selected_sprite = load_sprite("Textures/UI/picked");
    // Comes after the fallback load above, so the pile's own marker gets the same sprite as the
    // one SelectCard puts on the board marker.
    if (SpriteRenderer* marker = t->selected.get()) marker->sprite = card_selected_sprite;
    if (!ghost_gold) ghost_gold = make_coin_template(transform().parent());
    if (!addScoreText) addScoreText = make_score_text_template(transform().parent());
}

// Clears what the pile shows and holds from the last board. Both markers go out, the pile's own
// through SelectMe and the board's through ghost_card, but the selected_card record is not reset
// here.
void deck::restart_pile() {
    if (Target_deck* t = target_deck_scrip.get()) {
        t->garbage_cards.clear();
        t->SelectMe(false);
        t->Stop_spin();
    }
    // A marker left from the last board goes with its selection.
    if (Transform* g = ghost_card.get()) g->game_object().set_active(false);
}

void match_part::restart_feedback_templates() {
    for (GameObject* tpl : {ghost_gold.get(), addScoreText.get()}) {
        if (!tpl) continue;
        // The copy is destroyed as soon as it is made, so the template itself stays as it was and
        // no extra object is kept.
        GameObject::destroy(GameObject::instantiate(*tpl, tpl->transform().parent()));
    }
}

// The record is stored before the marker is looked at, so the selection counts even without a
// marker or a transform. It is taken by value, which lets show_selection_marker pass selected_card
// itself.
void deck::SelectCard(card_record target, Ref<Transform> tr) {
    selected_card = std::move(target);
    Transform* g = ghost_card.get();
    if (!g || !tr) return;
    // Position and rotation are read once, at the moment of the call; a card that moves afterwards
    // needs show_selection_marker to place the marker again.
    g->set_position(tr->position());
    g->set_rotation(tr->rotation());
    if (SpriteRenderer* gs = ghost_card_SpriteRenderer.get()) gs->sprite = card_selected_sprite;
    g->game_object().set_active(true);
}

// A record with a board card hides the board marker; one without belongs to the pile, which clears
// its own mark.
void deck::DeselectCard() {
    if (selected_card->is_empty()) return;
    if (selected_card->board_card) {
        if (Transform* g = ghost_card.get()) g->game_object().set_active(false);
    } else if (Target_deck* t = target_deck_scrip.get()) {
        t->SelectMe(false);
    }
    // A new record is assigned instead of emptying the old one, because DestroyThisMatch may have
    // kept that same record as previous_match_card_A or B for undo.
    if (rules::is_pairing(rules::rule_of(*this))) selected_card = new_card_class();
}

// Puts the marker back on a selection that still stands. A pile selection has no board card and is
// skipped, as is a card that is leaving or inactive.
void deck::show_selection_marker() {
    if (!rules::is_pairing(rules::rule_of(*this))) return;
    card* c = selected_card->board_card.get();
    if (!c || c->leaving || !c->game_object().active_in_hierarchy()) return;
    SelectCard(selected_card, Ref<Transform>(&c->transform()));
}

void deck::DestroyThisMatch(card_record cardA, card_record cardB) {
    if (!cardA || !cardB) return;
    log_debug("DestroyThisMatch: " + std::to_string(cardA->rank) + " & " + std::to_string(cardB->rank));
    // Recorded before anything is removed or scored: scoring raises the streak, and undo needs the
    // value from before this pair.
    push_pair_move(cardA, cardB, DataManager::Streak);
    previous_match_card_A = cardA;
    previous_match_card_B = cardB;
    Update_undo_button(true);
    for (const card_record& rec : {cardA, cardB}) {
        // The pile's top card is taken off the pile, even when it came from the board (a wild
        // or suit-only card played there keeps its board card in its record).
        card* bc = rec == current_deck_card ? nullptr : rec->board_card.get();
        if (bc) {
            // A card whose padlock still has points stays on the board, and the match is spent on
            // the padlock instead.
            if (bc->current_padlock_hp != 0)
                bc->Damage_padlock(false);
            else
                bc->DestroyMe(false);
        } else if (Target_deck* t = target_deck_scrip.get()) {
            t->DestroyMe();
        }
    }
    Update_score_match(*cardA, *cardB);
    DeselectCard();
}

// Finishes a play onto the pile, or its undo, in opposite orders: a play waits for the card to
// land and then changes the pile and counts, while an undo shows the restored face first and then
// waits.
Routine deck::Take_card_from_board(bool undo, bool is_add_new_card_to_target_desk) {
    move_hold hold(*this);
    log_debug("Take_card_from_board");
    if (!undo) {
        if (enhanced_animation)
            co_await next_frame();
        else
            co_await wait_seconds(animation_duration);
        current_target_deck_position += 1;
        if (is_add_new_card_to_target_desk) {
            Add_new_card_to_target_deck();
            show_pile_face();
        }
        unused_card_count = 0;
        // The count must drop before the check, which has to see the board without this card.
        current_total_card_on_board -= 1;
        Check_how_many_card_remain_on_board();
        if (rules::royal_rank(current_deck_card->rank)) Damage_all_free_royal_padlocks();
    } else {
        show_pile_face();
        co_await wait_seconds(animation_duration);
        Undo_score();
        // Mirrors the play branch, but the card taken back is now previous_card, so its rank
        // decides whether padlocks are repaired.
        if (rules::royal_rank(previous_card->rank)) {
            co_await wait_seconds(rotation_duration);
            Repair_last_royal_padlocks_damaged();
        }
    }
    // Control comes back as `hold` ends: with two plays in flight, only the last landing gives it.
}

// Only suit, rank and the two types are carried over. The board card is left out, so the list
// entry does not refer to an object on the board.
void deck::Add_new_card_to_target_deck() {
    auto r = new_card_class(current_deck_card->suit, current_deck_card->rank);
    r->card_type_selected = current_deck_card->card_type_selected;
    r->joker_type_selected = current_deck_card->joker_type_selected;
    target_deck_cards.push_back(std::move(r));
}

// Draws whatever current_deck_card holds, so that record must be set first. Enabling the renderer
// also brings back a pile that was hidden.
void deck::show_pile_face() {
    SpriteRenderer* pile = target_new_card.get();
    if (!pile) return;
    pile->sprite = Assign_the_sprite_of_this_card(*current_deck_card);
    pile->set_enabled(true);
}

Routine deck::Shake_card(Ref<Transform> this_card) {
    Transform* t = this_card.get();
    if (!t) co_return;
    GameObject& obj = t->game_object();
    // A second tap can come while the card is still tilted. Starting from its own rest rotation
    // keeps that tilt from being taken as the new rest.
    if (card* c = obj.get_component<card>()) t->set_rotation(c->my_start_rotation);
    const Quat rest = t->rotation();
    auto seq = tween::sequence();
    float from = 0;
    for (float to : kShakeAngles) {
        // The tween holds a Ref and not the raw pointer, so a card destroyed during the shake is
        // skipped.
        Ref<Transform> ref(t);
        seq->append(tween::value(from, to, kShakeStepSeconds,
                                 [ref, rest](float a) {
                                     if (Transform* x = ref.get())
                                         x->set_rotation(rest * Quat::angle_axis(a, {0, 0, 1}));
                                 })
                        ->set_ease(Ease::InOutSine)
                        .shared_from_this());
        // Each step starts where the last one ended: 0 to 6, 6 to -6, -6 to 6, 6 to -6, then -6
        // back to 0.
        from = to;
    }
    Ref<Transform> ref(t);
    // Sets the exact rest rotation at the end, so no rounding from the turns is left on the card.
    seq->on_complete([ref, rest] {
        if (Transform* x = ref.get()) x->set_rotation(rest);
    });
    seq->set_target(&obj);
    co_await tween_done(seq);
}
