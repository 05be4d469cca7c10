// The knife that clears a snake card: its flight onto the first free snake, and the way back
// when the move is undone.
#include "board/card.hpp"
#include "board/deck.hpp"
#include "obstacles/flight.hpp"
#include "platform/log.hpp"
#include "profile/data_manager.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

void card::KillTheSnakeCard(int snakeIndex) {
    SoundManager::Instance().PlaySoundFlip();
    if (deck* d = deck::this_deck) d->MoveTheCardToKillSnakeCard(*this, snakeIndex);
}

// An index without a card returns before anything is recorded, so no move is left to undo.
// Otherwise the move is pushed first, then the ghost takes the knife's face, because the routine
// clones the ghost for its flight.
void obstacle_part::MoveTheCardToKillSnakeCard(card& theCard, int snakeIndex) {
    deck& d = self();
    card* snake = d.GetCardByIndex(snakeIndex);
    if (!snake) return;
    d.push_move(deck::last_move::knife_card_kill_snake_card, &theCard, DataManager::Streak, nullptr, snake);
    if (SpriteRenderer* g = d.ghost_card_SpriteRenderer.get(); g && theCard.my_face)
        g->sprite = theCard.my_face->sprite;
    // The snake is spoken for: a second knife tapped while this one flies looks for another.
    snake->leaving = true;
    start_routine(d, MoveKnifeToKillSnake(Ref<card>(&theCard), Ref<card>(snake)));
}

Routine obstacle_part::MoveKnifeToKillSnake(Ref<card> knifeCard, Ref<card> snakeCard) {
    deck& d = self();
    // The board takes no undo, booster or wild card until the snake is hit: until then the knife
    // is gone and the snake still on the board.
    deck::move_hold hold(d);
    Transform* ghost = d.ghost_card.get();
    card* knife = knifeCard.get();
    if (!ghost || !knife || !snakeCard) co_return;
    GameObject* copy = obstacles::ghost_copy(*ghost, knife->transform());
    Ref<GameObject> copy_ref(copy);
    d.show_selection_marker();
    d.current_total_card_on_board -= 1;
    knife->game_object().set_active(false);

    co_await obstacles::fly_image(Ref<Transform>(&copy->transform()), Ref<Transform>(&knife->transform()),
                                  Ref<Transform>(&snakeCard->transform()), true, d.animation_duration * 1.5f);

    if (GameObject* c = copy_ref.get()) GameObject::destroy(c);
    if (card* snake = snakeCard.get()) {
        snake->leaving = false;
        snake->DestroyMeByTargetDeck();
    }
    d.Update_undo_button(true);
}

void obstacle_part::UndoKnifeCardKillSnakeCard(card& knifeCard, card& snakeCard) {
    deck& d = self();
    if (SpriteRenderer* g = d.ghost_card_SpriteRenderer.get(); g && knifeCard.my_face)
        g->sprite = knifeCard.my_face->sprite;
    start_routine(d, MoveKnifeCardBack(Ref<card>(&knifeCard), Ref<card>(&snakeCard)));
    d.Undo_score();
}

// Flies the ghost itself, not a clone, so it has to be hidden again afterwards. If the ghost or a
// card is missing, only the flight is skipped: the count and the cards are still restored.
Routine obstacle_part::MoveKnifeCardBack(Ref<card> knifeCard, Ref<card> snakeCard) {
    deck& d = self();
    deck::move_hold hold(d);
    Transform* ghost = d.ghost_card.get();
    if (ghost && knifeCard && snakeCard) {
        ghost->set_position(snakeCard->transform().position());
        ghost->set_rotation(snakeCard->transform().rotation());
        ghost->game_object().set_active(true);
        co_await obstacles::fly_image(Ref<Transform>(ghost), Ref<Transform>(&snakeCard->transform()),
                                      Ref<Transform>(&knifeCard->transform()), false, d.animation_duration);
    }
    if (Transform* g = d.ghost_card.get()) g->game_object().set_active(false);
    // One for the knife. The snake's own one is added by Undo_damage_effect when its half-second
    // spin ends, so the total is complete only then.
    d.current_total_card_on_board += 1;
    if (card* knife = knifeCard.get()) knife->game_object().set_active(true);
    if (card* snake = snakeCard.get()) snake->UndoDestroyMe();
    d.show_selection_marker();
    start_routine(d, d.Refresh_card_rotation());
}
