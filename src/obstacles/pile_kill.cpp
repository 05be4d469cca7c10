// The pile-kill: under the chain rule the pile's top card flies onto a webbed card that it
// would accept and takes one hit point off its web. Also the hit itself, which the knife uses
// on the snake, and the undo of both the pile-kill and of a card that spun out.
#include <string>

#include "board/card.hpp"
#include "board/card_spin.hpp"
#include "board/deck.hpp"
#include "board/stock_container.hpp"
#include "obstacles/flight.hpp"
#include "platform/log.hpp"
#include "platform/time.hpp"
#include "profile/data_manager.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace {

void update_stock_display(deck& d) {
    if (GameObject* g = d.stock_container.get())
        if (auto* s = g->get_component<stock_container>()) s->updateStocks(d.deck_card_left - 1);
}

}  // namespace

void card::CallTargetDeckToKillMe() {
    deck* d = deck::this_deck;
    if (!d || !d->player_can_move) return;
    DataManager::StopCardMoving = true;
    d->MoveTargetDeckToKillCardOnBoard(*this);
}

void obstacle_part::MoveTargetDeckToKillCardOnBoard(card& theCard) {
    deck& d = self();
    // Nothing on the pile to throw.
    if (d.target_deck_cards.empty()) return;
    bool hasPrevious = false;
    bool only_card = false, drew = false;
    if (d.target_deck_cards.size() == 1) {
        only_card = true;
        if (SpriteRenderer* pile = d.target_new_card.get()) pile->set_enabled(false);
        const bool in_stock = d.current_deck_position + 1 < static_cast<int>(d.deck_cards.size());
        if (d.deck_card_left > 1 && in_stock) {
            // The bookkeeping of a stock tap; the draw itself follows shortly.
            d.player_can_move = false;
            d.lastest_deactivate_board_card = nullptr;
            d.deck_card_left -= 1;
            d.show_deck_card_left();
            d.previous_card = d.current_deck_card;
            d.current_deck_position += 1;
            d.current_deck_card = d.deck_cards[static_cast<std::size_t>(d.current_deck_position)];
            d.target_deck_cards.pop_back();
            d.selected_card = d.current_deck_card;
            drew = true;
        } else {
            d.previous_card = d.current_deck_card;
            d.current_deck_card = new_card_class();
            d.selected_card = d.current_deck_card;
            log_debug("no more card, the game end");
        }
    } else {
        d.previous_card = d.current_deck_card;
        d.current_deck_card = d.target_deck_cards[d.target_deck_cards.size() - 2];
        d.target_deck_cards.pop_back();
        d.selected_card = d.current_deck_card;
        hasPrevious = true;
    }
    d.push_move(deck::last_move::target_deck_kill_card_on_board, &theCard, DataManager::Streak,
                d.previous_card, nullptr);
    if (only_card) pile_kill_last_cards_.push_back({d.previous_card, drew});
    if (SpriteRenderer* g = d.ghost_card_SpriteRenderer.get())
        g->sprite = d.Assign_the_sprite_of_this_card(*d.previous_card);
    start_routine(d, MoveTargetDeskToKill(Ref<card>(&theCard)));
    start_routine(d, UpdateToThePreviousTargetDeck(hasPrevious));
}

Routine obstacle_part::UpdateToThePreviousTargetDeck(bool hasPrevious) {
    deck& d = self();
    co_await wait_seconds(0.05f);
    if (d.target_deck_cards.empty()) {
        d.Ask_new_card(true, true);
    } else if (SpriteRenderer* pile = d.target_new_card.get()) {
        pile->sprite = d.Assign_the_sprite_of_this_card(*d.current_deck_card);
        if (hasPrevious) pile->set_enabled(true);
    }
}

Routine obstacle_part::MoveTargetDeskToKill(Ref<card> theCard) {
    deck& d = self();
    // The board takes no undo, booster or wild card until the hit lands: until then the pile's
    // card is off the pile and the web not yet hit.
    deck::move_hold hold(d);
    Transform* ghost = d.ghost_card.get();
    SpriteRenderer* pile = d.target_new_card.get();
    if (ghost && pile && theCard) {
        GameObject* copy = obstacles::ghost_copy(*ghost, pile->transform());
        Ref<GameObject> copy_ref(copy);
        SoundManager::Instance().PlaySoundFlip();
        co_await obstacles::fly_image(Ref<Transform>(&copy->transform()), Ref<Transform>(&pile->transform()),
                                      Ref<Transform>(&theCard->transform()), true,
                                      d.animation_duration * 1.5f);
        if (GameObject* c = copy_ref.get()) GameObject::destroy(c);
    }
    // The stop flag was for a flight already under way; left set, it would cut short the next
    // one (a joker's hit, a wild card).
    DataManager::StopCardMoving = false;
    card* target = theCard.get();
    if (!target) co_return;
    const int h = target->current_padlock_hp;
    target->DestroyMeByTargetDeck();
    if (h <= 0) {
        d.Update_undo_button(true);
        co_return;
    }
    SoundManager::Instance().PlaySoundWeb();
    d.current_total_padlock_hp_on_board -= 1;
    if (Transform* g = d.ghost_card.get()) {
        GameObject* shard = obstacles::ghost_copy(*g, target->transform());
        if (auto* sr = shard->get_component<SpriteRenderer>(); sr && target->my_face)
            sr->sprite = target->my_face->sprite;
        Ref<GameObject> shard_ref(shard);
        co_await board::spin(Ref<Transform>(&shard->transform()), board::spin_way::out);
        if (GameObject* s = shard_ref.get()) GameObject::destroy(s);
    }
    d.Update_undo_button(true);
}

void card::DestroyMeByTargetDeck() {
    if (current_padlock_hp <= 0) {
        DestroyMe(true);
        return;
    }
    current_padlock_hp -= 1;
    Update_padlock_text();
    if (current_padlock_hp <= 0) Hide_padlock();
    Card_removed(true);
}

void obstacle_part::UndoTargetDeckKillCardOnBoard(card& lastCard, card_record lastDeckCard) {
    deck& d = self();
    if (!lastDeckCard) lastDeckCard = new_card_class();
    d.previous_card = d.current_deck_card;
    d.current_deck_card = lastDeckCard;
    d.selected_card = lastDeckCard;
    if (SpriteRenderer* g = d.ghost_card_SpriteRenderer.get())
        g->sprite = d.Assign_the_sprite_of_this_card(*lastDeckCard);

    // A pile-kill that took the only pile card left something on the pile in its place: the
    // card it drew from the stock, which goes back into the stock, or (with the stock out) the
    // flown card's own entry, which the flown card is about to take again. Either way pile and
    // stock end as before the tap.
    for (auto it = pile_kill_last_cards_.rbegin(); it != pile_kill_last_cards_.rend(); ++it) {
        if (it->flown != lastDeckCard) continue;
        if (!d.target_deck_cards.empty()) {
            d.target_deck_cards.pop_back();
            if (it->drew) d.current_target_deck_position -= 1;
        }
        if (it->drew) {
            d.deck_card_left += 1;
            d.current_deck_position -= 1;
            d.show_deck_card_left();
            update_stock_display(d);
            UndoRunningPadlockCards();
        }
        if (SpriteRenderer* pile = d.target_new_card.get()) pile->set_enabled(false);
        pile_kill_last_cards_.erase(std::next(it).base());
        break;
    }

    start_routine(d, MoveDeckCardBack(Ref<card>(&lastCard), lastDeckCard));
    lastCard.UndoDestroyMeByTargetDeck();
    start_routine(d, d.Refresh_card_rotation());
    d.Undo_score();
}

Routine obstacle_part::MoveDeckCardBack(Ref<card> lastCard, card_record lastDeckCard) {
    deck& d = self();
    deck::move_hold hold(d);
    Transform* ghost = d.ghost_card.get();
    SpriteRenderer* pile = d.target_new_card.get();
    if (ghost && pile && lastCard) {
        ghost->set_position(lastCard->transform().position());
        ghost->set_rotation(lastCard->transform().rotation());
        ghost->game_object().set_active(true);
        co_await obstacles::fly_image(Ref<Transform>(ghost), Ref<Transform>(&lastCard->transform()),
                                      Ref<Transform>(&pile->transform()), false, d.animation_duration);
    }
    if (Transform* g = d.ghost_card.get()) g->game_object().set_active(false);
    d.New_current_deck_card(std::move(lastDeckCard), deck::last_move::target_deck_kill_card_on_board, false);
}

Routine obstacle_part::TakeCardFromTargetKillOnBoard() {
    deck& d = self();
    deck::move_hold hold(d);
    log_debug("Take_Card_From_Target_Kill_On_Board");
    if (d.enhanced_animation)
        co_await next_frame();
    else
        co_await wait_seconds(d.animation_duration);
    d.current_target_deck_position += 1;
    d.Add_new_card_to_target_deck();
    d.show_pile_face();
    // Control comes back as `hold` ends, unless another move still runs.
}

void card::UndoDestroyMeByTargetDeck() {
    deck* d = deck::this_deck;
    // A web card still on the board gets its hit point back; a card the hit took off the board
    // (its web was already gone) comes back instead.
    if (padlock_model_selected == padlock_model::web && game_object().active_self() && !leaving) {
        current_padlock_hp += 1;
        Update_padlock_text();
        Show_padlock();
        if (d) d->current_total_padlock_hp_on_board += 1;
        return;
    }
    UndoDestroyMe();
}

void card::UndoDestroyMe() {
    game_object().set_active(true);
    leaving = false;
    if (deck* d = deck::this_deck) start_routine(*d, Undo_damage_effect());
}

Routine card::Undo_damage_effect() {
    deck* d = deck::this_deck;
    if (!d) co_return;
    Ref<deck> owner(d);
    Ref<card> self(this);
    deck::move_hold hold(*d);
    game_object().set_active(true);
    co_await board::spin(Ref<Transform>(&transform()), board::spin_way::back);
    card* c = self.get();
    deck* dk = owner.get();
    if (!c || !dk) co_return;
    dk->current_total_card_on_board += 1;
    log_debug("UNDO Total card on board = " + std::to_string(dk->current_total_card_on_board));
    c->transform().set_rotation(c->my_start_rotation);
    c->transform().set_local_scale(c->my_start_localScale);
}
