// Up and down cards: a free card's rank drifts one step with every draw (King and Ace wrap),
// and back again when a draw is undone.
#include "board/card.hpp"
#include "board/deck.hpp"
#include "model/match_logic.hpp"
#include "platform/tween.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace {

constexpr float kDriftFadeSeconds = 0.2f;

}  // namespace

// Cards whose model is neither down nor up fall through both tests and keep their rank.
void card::RunningPadLock() {
    if (padlock_model_selected == padlock_model::down)
        RunningDownCard();
    else if (padlock_model_selected == padlock_model::up)
        RunningUpCard();
}

// Undo takes the opposite step: an up card that went from 5 to 6 goes back to 5, provided it is
// free now.
void card::UndoRunningPadLock() {
    if (padlock_model_selected == padlock_model::down)
        RunningUpCard();
    else if (padlock_model_selected == padlock_model::up)
        RunningDownCard();
}

void card::RunningUpCard() {
    if (!This_card_is_free()) return;
    SoundManager::Instance().PlaySoundUp();
    // Ranks start at 0, so a step past kKing lands on 0.
    my_rank = my_rank + 1 > rules::kKing ? 0 : my_rank + 1;
    if (my) my->rank = my_rank;
    animateUpDown();
}

void card::RunningDownCard() {
    if (!This_card_is_free()) return;
    SoundManager::Instance().PlaySoundDown();
    // From rank 0 the step would give -1, which becomes kKing instead.
    my_rank = my_rank - 1 < 0 ? rules::kKing : my_rank - 1;
    if (my) my->rank = my_rank;
    animateUpDown();
}

void card::animateUpDown() {
    SpriteRenderer* face = my_face.get();
    deck* d = deck::this_deck;
    // The rank has already changed by now, so a missing face or deck skips only the animation.
    if (!face || !d) return;
    kill_tweens(face->game_object(), true);  // a drift still showing lands first
    // Picked from the rank the caller has just set; a suit or rank out of range keeps the present
    // sprite.
    const Sprite next = my_suit >= 0 && my_suit < 4 && rules::is_rank(my_rank)
                            ? d->face_sprite(my_suit, my_rank)
                            : face->sprite;
    Ref<SpriteRenderer> ref(face);
    auto seq = tween::sequence();
    seq->append(tween::fade(*face, 0.5f, kDriftFadeSeconds)->set_ease(Ease::InOutSine).shared_from_this());
    seq->append_callback([ref, next] {
        if (SpriteRenderer* f = ref.get()) f->sprite = next;
    });
    seq->append_interval(kDriftFadeSeconds);
    seq->append(tween::fade(*face, 0.0f, kDriftFadeSeconds)->set_ease(Ease::InOutSine).shared_from_this());
    // Ties the sequence to the face's object, where the kill_tweens call above looks for it on the
    // next drift.
    seq->set_target(&face->game_object());
}
