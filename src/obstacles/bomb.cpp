// The time bomb on a board card: its countdown while free, the explosion that throws every card
// off the table and ends the board, its picture's loop, and its reset when an undo brings the
// card back.
#include "board/card.hpp"
#include "board/deck.hpp"
#include "frontend/end_game_offer.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/time.hpp"
#include "platform/tween.hpp"
#include "profile/constants.hpp"
#include "profile/data_manager.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace {

// Seconds between two tick sounds. They are counted apart from the countdown's own period, so
// changing one does not change the other.
constexpr float kTickSeconds = 1.0f;
// Index into the deck's particlesObj. ExploreMe compares it with the list's size first, so a list
// of nine entries or fewer just shows no explosion.
constexpr std::size_t kExplosionEffect = 9;
constexpr float kFallSpin = 1440.0f;
constexpr float kFallSeconds = 1.0f;
constexpr float kFallToY = -4.0f;
constexpr float kFallJumpPower = 5.0f;
constexpr float kStockDrop = 2.0f;
constexpr float kStockDropSeconds = 0.5f;

}  // namespace

// Adds the frame's time to two separate counters, one for the countdown and one for the tick
// sound. Each fires at most once per call, however long the frame was.
void card::bomb_countdown_step() {
    deck* d = deck::this_deck;
    // Before the first flip no card knows what covers it, and once the board is over (or falling
    // apart) nothing counts.
    if (!d || !d->game_started || d->game_end || d->bomb_exploded) return;
    const float dt = time().delta_time;
    // Once the board's model runs, its clock steps the counter (model_part::run_model_frame).
    if (!d->truth_live) {
        timeBombCount += dt;
        if (timeBombCount > Constants::timeForDownBomb) {
            // The counter restarts at zero, so the part of the frame beyond the limit is dropped
            // and not carried into the next period.
            timeBombCount = 0;
            RunningDownBomb();
            // The step may have ended the board, so the tick sound and its counter are left out of
            // this frame.
            return;
        }
    }
    timeBombTick += dt;
    if (timeBombTick > kTickSeconds) {
        timeBombTick = 0;
        SoundManager::Instance().PlaySoundBombTick();
    }
}

// A covered bomb loses nothing here. Its time counter was already zeroed by bomb_countdown_step,
// so the next try comes a whole period later.
void card::RunningDownBomb() {
    if (!This_card_is_free()) return;
    current_padlock_hp -= 1;
    Update_padlock_text();
    if (current_padlock_hp <= 0)
        ExploreMe();
    else
        Show_padlock();
}

void card::ExploreMe() {
    // The bomb's card goes inactive first, so FallDownAllCards, which takes active cards only,
    // does not throw it with the rest.
    game_object().set_active(false);
    deck* d = deck::this_deck;
    if (!d) return;
    const Vec3 at = transform().position();
    if (d->particlesObj.size() > kExplosionEffect)
        if (GameObject* fx = d->particlesObj[kExplosionEffect].get()) {
            if (fx->active_self()) fx->set_active(false);
            fx->transform().set_position(at);
            fx->set_active(true);
        }
    d->ExploreBomb(at);
}

void obstacle_part::ExploreBomb(Vec3 explorePos) {
    // A second bomb reaching 0 while the board falls has nothing left to end.
    if (bomb_exploded) return;
    // Set before the routine starts: from here on bomb_countdown_step returns early for every
    // bomb, and a second explosion stops at the test above.
    bomb_exploded = true;
    deck& d = self();
    d.player_can_move = false;
    log_debug("bomb explored, the game end");
    SoundManager::Instance().PlaySoundBombExplode();
    // The routine runs on the deck because the bomb's own card has just been switched off.
    start_routine(d, FallDownAllCards(explorePos));
}

Routine obstacle_part::FallDownAllCards(Vec3 explorePos) {
    deck& d = self();
    for (EndGame* offer : {d.gameEndButton.get(), d.freeFiveCardButton.get(), d.freeThreeCardButton.get()})
        if (offer) offer->HideMe();
    d.Update_undo_button(false);

    Transform& stock = d.transform();
    // The resting place is saved on the first fall only. With the stock at y 1, a second save
    // after the drop would keep -1 as its home.
    if (!stock_moved_by_fall_) {
        stock_position_before_fall_ = stock.position();
        stock_moved_by_fall_ = true;
    }
    tween::move(stock, stock.position() - Vec3{0, kStockDrop, 0}, kStockDropSeconds)
        ->set_target(&d.game_object());

    for (auto& r : d.cards_on_board)
        if (card* c = r.get(); c && c->game_object().active_in_hierarchy()) c->FallDown(explorePos);

    // Equals kFallSeconds, so the cards have finished falling when the end screen comes up.
    co_await wait_seconds(1.0f);
    d.Show_end_screen(false);
}

void card::FallDown(Vec3 explorePos) {
    // The throw distance comes from the cosmetic generator, which keeps it apart from the
    // board_random() draws that decide shuffles and destroyed cards.
    const int d = cosmetic_random().range(1, 6);
    Transform& t = transform();
    const float x = t.position().x;
    float end_x = x;
    float spin = kFallSpin;
    // Cards are thrown away from the explosion. With the bomb at x 2, a card at x 0 and d at 3,
    // the card lands at x -3 after four turns of negative spin. A card at the bomb's own x drops
    // straight down.
    if (explorePos.x > x) {
        end_x = x - static_cast<float>(d);
        spin = -kFallSpin;
    } else if (explorePos.x < x) {
        end_x = x + static_cast<float>(d);
    }
    // Earlier tweens must stop first, or they would go on writing the same position and rotation
    // as the fall.
    kill_tweens(game_object());
    auto seq = tween::sequence();
    seq->append(tween::rotate(t, Vec3{0, 0, spin}, kFallSeconds, RotateMode::Fast)
                    ->set_relative()
                    .shared_from_this());
    seq->join(tween::jump(t, Vec3{end_x, kFallToY, 0}, kFallJumpPower, 1, kFallSeconds));
    seq->set_target(&game_object());
}

void card::animateBomb() {
    // The loop below never ends by itself, so the old one is killed before a new one starts. If a
    // picture is missing, the card is left with no loop.
    if (bombAnim) bombAnim->kill();
    bombAnim.reset();
    SpriteRenderer* body = padlockBomb.get();
    SpriteRenderer* fuse = padlockRope.get();
    if (!body || !fuse) return;
    auto seq = tween::sequence();
    seq->append(tween::scale(body->transform(), 0.6f, 0.5f)->set_ease(Ease::InOutSine).shared_from_this());
    seq->join(tween::rotate_local(fuse->transform(), Vec3{0, 0, 30}, 0.5f)
                  ->set_ease(Ease::InOutSine)
                  .shared_from_this());
    seq->append_interval(0.1f);
    seq->append(tween::scale(body->transform(), 0.5f, 0.5f)->set_ease(Ease::InOutSine).shared_from_this());
    seq->join(tween::rotate_local(fuse->transform(), Vec3{0, 0, 0}, 0.5f)
                  ->set_ease(Ease::InOutSine)
                  .shared_from_this());
    seq->append_interval(0.1f);
    // One round lasts 1.2 seconds and ends at scale 0.5 with the fuse at angle 0.
    seq->set_loops(-1, LoopType::Restart);
    seq->set_target(&body->game_object());
    bombAnim = seq;
}

void card::ResetCardBomb() {
    deck* d = deck::this_deck;
    timeBombCount = 0;
    timeBombTick = 0;
    if (auto* f = my_face.get()) f->color = Color::white();
    // The full count is the fallback. It stands when the model is off or when the card has no
    // entry in the model's list.
    current_padlock_hp = padlock_hp;
    // With the board's model on, its clock may already have stepped the count since the undo.
    if (d && d->truth_live)
        if (const int i = d->index_of(*this);
            i >= 0 && static_cast<std::size_t>(i) < d->truth.board.cards.size()) {
            current_padlock_hp = d->truth.board.cards[static_cast<std::size_t>(i)].hp;
            timeBombCount = d->truth.board.cards[static_cast<std::size_t>(i)].bomb_time;
        }
    Update_padlock_text();
    if (d) {
        if (auto* f = padlock_front.get()) f->sprite = d->bomb_padlock_sprite;
        if (auto* b = padlock_back.get()) b->sprite = d->bomb_padlock_sprite;
    }
    Show_padlock();
}
