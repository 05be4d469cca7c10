// The padlock layer of a board card: set-up per model, the obstacle image and number, a hit on a
// web and its repair, the web's removal animation, and the finish of a web hit's undo.
#include <string>

#include "board/card.hpp"
#include "board/deck.hpp"
#include "model/match_logic.hpp"
#include "platform/log.hpp"
#include "platform/tween.hpp"
#include "profile/data_manager.hpp"

using namespace pellavo;

namespace {

constexpr float kWebTearSeconds = 0.5f;
constexpr float kWebTearScale = 2.0f;

void enable(Component* c, bool on) {
    if (c) c->set_enabled(on);
}

}  // namespace

void card::Padlock_setup() {
    deck* d = deck::this_deck;
    if (card_type_selected != card_type::normal) {
        padlock_model_selected = padlock_model::none;
        padlock_hp = 0;
        current_padlock_hp = 0;
        Hide_padlock();
        return;
    }
    auto set_sprites = [&](const Sprite& s) {
        if (auto* f = padlock_front.get()) f->sprite = s;
        if (auto* b = padlock_back.get()) b->sprite = s;
    };
    switch (padlock_model_selected) {
        case padlock_model::none:
            padlock_hp = 0;
            current_padlock_hp = 0;
            Hide_padlock();
            break;
        case padlock_model::web:
            current_padlock_hp = padlock_hp;
            Update_padlock_text();
            if (d) set_sprites(d->web_padlock_sprite);
            Show_padlock();
            break;
        case padlock_model::bomb:
            timeBombCount = -2.0f;
            timeBombTick = -2.0f;
            if (auto* f = my_face.get()) f->color = Color::white();
            current_padlock_hp = padlock_hp;
            Update_padlock_text();
            if (d) set_sprites(d->bomb_padlock_sprite);
            Show_padlock();
            animateBomb();
            break;
        case padlock_model::up:
        case padlock_model::down:
            padlock_hp = 0;
            current_padlock_hp = 0;
            if (d)
                set_sprites(padlock_model_selected == padlock_model::up ? d->up_padlock_sprite
                                                                        : d->down_padlock_sprite);
            Show_padlock();
            break;
    }
}

void card::Show_padlock() {
    if (SpriteRenderer* f = padlock_front.get(); f && padlock_model_selected == padlock_model::web) {
        // A web brought back while it was still tearing away shows whole at once.
        kill_tweens(f->game_object());
        f->color = Color::white();
        f->transform().set_local_scale(Vec3::one());
    }
    enable(padlock_front.get(), true);
    // Only webs and bombs carry a number; it comes back with the image after a repair.
    const bool numbered =
        padlock_model_selected == padlock_model::web || padlock_model_selected == padlock_model::bomb;
    enable(padlock_front_text.get(), numbered);
    if (GameObject* canvas = padlockCanvas.get())
        canvas->set_active(padlock_model_selected == padlock_model::bomb);
    enable(padlock_back.get(), false);
    enable(padlock_back_text.get(), false);
}

void card::Hide_padlock() {
    if (padlock_model_selected == padlock_model::web) {
        DestroyWeb();
        return;
    }
    enable(padlock_front.get(), false);
    enable(padlock_front_text.get(), false);
    enable(padlock_back.get(), false);
    enable(padlock_back_text.get(), false);
    if (GameObject* canvas = padlockCanvas.get()) canvas->set_active(false);
}

void card::Update_padlock_text() {
    const std::string n = std::to_string(current_padlock_hp);
    if (auto* t = padlock_front_text.get()) t->text = n;
    if (auto* t = padlock_back_text.get()) t->text = n;
}

void card::DestroyWeb() {
    SpriteRenderer* f = padlock_front.get();
    if (!f) {
        OnAfterDestroyWeb();
        return;
    }
    kill_tweens(f->game_object());
    auto seq = tween::sequence();
    seq->append(tween::scale(f->transform(), kWebTearScale, kWebTearSeconds));
    seq->join(tween::fade(*f, 0.0f, kWebTearSeconds));
    Ref<card> self(this);
    seq->on_complete([self] {
        if (card* c = self.get()) c->OnAfterDestroyWeb();
    });
    seq->set_target(&f->game_object());
}

void card::OnAfterDestroyWeb() {
    SpriteRenderer* f = padlock_front.get();
    enable(f, false);
    enable(padlock_front_text.get(), false);
    if (f) {
        f->color = Color::white();
        f->transform().set_local_scale(Vec3::one());
    }
}

void card::Damage_padlock(bool damaged_by_a_bonus) {
    deck* d = deck::this_deck;
    log_debug("Damage_padlock");
    current_padlock_hp -= 1;
    Update_padlock_text();
    if (damaged_by_a_bonus) {
        log_debug("padlock damaged by a bonus");
        if (d) d->current_total_padlock_hp_on_board -= 1;
    } else if (d && d->main_rule_selected == deck::main_rule::chain) {
        // The web card's value goes to the pile while the card stays under its web.
        d->push_move(deck::last_move::damage_padlock, this, DataManager::Streak);
        d->Update_undo_button(true);
        if (SpriteRenderer* g = d->ghost_card_SpriteRenderer.get(); g && my_face) g->sprite = my_face->sprite;
        // A pile-kill just before leaves the stop flag set; this flight must not stop on it.
        DataManager::StopCardMoving = false;
        Ref<Transform> from(&transform());
        Ref<Transform> pile =
            d->target_new_card ? Ref<Transform>(&d->target_new_card->transform()) : Ref<Transform>();
        if (d->enhanced_animation) {
            start_routine(*d, d->Move_to_enhanced(
                                  from, pile, my,
                                  deck::last_move::take_card_from_board_and_put_it_into_target_deck, false));
        } else {
            start_routine(*d, d->Move_to(from, pile, false));
            d->New_current_deck_card(my, deck::last_move::take_card_from_board_and_put_it_into_target_deck,
                                     false);
        }
    } else if (d && padlock_model_selected == padlock_model::web) {
        // Under the pairing rules the hit point leaves the board too, or a board with a web
        // could never be cleared.
        d->current_total_padlock_hp_on_board -= 1;
        d->Check_how_many_card_remain_on_board();
    }
    if (current_padlock_hp <= 0) Hide_padlock();
}

void card::Repair_padlock() {
    log_debug("Repair_padlock()");
    current_padlock_hp += 1;
    Update_padlock_text();
    if (current_padlock_hp == 1) Show_padlock();
}

void card::undo_pairing_padlock_hit() {
    Repair_padlock();
    if (deck* d = deck::this_deck; d && padlock_model_selected == padlock_model::web)
        d->current_total_padlock_hp_on_board += 1;
}

Routine obstacle_part::Take_clone_card_from_padlock(bool) {
    deck& d = self();
    deck::move_hold hold(d);
    log_debug("Take_clone_card_from_padlock");
    d.show_pile_face();
    d.Undo_score();
    // The hit took its point off the card count (its value went to the pile as a played card
    // would), so that is the count it gets back; raising the web count instead would leave both
    // counts off by one for the rest of the board.
    d.current_total_card_on_board += 1;
    co_await wait_seconds(d.animation_duration);
    if (GameObject* g = d.lastest_deactivate_board_card.get())
        if (card* c = g->get_component<card>()) c->Repair_padlock();
    if (rules::royal_rank(d.previous_card->rank)) {
        co_await wait_seconds(d.rotation_duration);
        Repair_last_royal_padlocks_damaged();
    }
    // Control comes back as `hold` ends, unless another move still runs.
}
