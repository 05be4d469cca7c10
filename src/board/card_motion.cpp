// Card motion on the card itself: the deal-in flight, straight moves and turns.
#include <algorithm>

#include "board/card.hpp"
#include "board/deck.hpp"
#include "platform/time.hpp"
#include "platform/tween.hpp"

using namespace pellavo;

void card::DoAnimationMovingInBoard(Rect rect, float delay, float totalDelay, float flight) {
    const Vec3 place = transform().position();
    // Start outside the background's upper left corner, 2 world units beyond it each way.
    transform().set_local_position({-2.0f - rect.width / 200.0f, rect.height / 200.0f + 2.0f, place.z});
    MovingInBoard(place, delay, totalDelay, flight);
}

void card::MovingInBoard(Vec3 pos, float delay, float totalDelay, float flight) {
    if (deal_sequence_) deal_sequence_->kill();
    auto seq = tween::sequence();
    seq->set_target(&game_object());
    Transform& t = transform();
    auto move = tween::move(t, pos, flight);
    move->set_ease(Ease::InOutSine);
    seq->insert(delay, move);
    seq->insert(delay, tween::rotate(t, {0, 0, 1440.0f}, flight, RotateMode::WorldAxisAdd));
    // Every card lands in the same frame, totalDelay + flight seconds after the deal began.
    Ref<card> self(this);
    seq->insert_callback(totalDelay + flight, [self, pos] {
        if (card* c = self.get()) {
            c->transform().set_position(pos);
            c->OnAfterMovingInBoard(pos);
        }
    });
    deal_sequence_ = seq;
}

void card::OnAfterMovingInBoard(Vec3 pos) {
    // Both resting places are taken here: a copied board's cards start (and record their place)
    // while the deal has them off-screen.
    my_start_position = pos;
    my_current_position = pos;
    Find_cards_over_me();
    Turn_this_card();
    if (deck* d = deck::this_deck) d->OnAfterMovingInBoard();
}

Routine card::Move_me(Vec3 end_point) {
    const Vec3 start = transform().position();
    const float duration = deck::this_deck ? deck::this_deck->animation_duration : 0.25f;
    float t = 0;
    do {
        t += duration > 0 ? time().smooth_delta_time / duration : 1.0f;
        transform().set_position(lerp(start, end_point, t));
        co_await next_frame();
    } while (t < 1.0f);
}

Routine card::Rotate_me(Quat end_point) {
    const Quat start = transform().rotation();
    const float duration = deck::this_deck ? deck::this_deck->rotation_duration : 0.25f;
    float t = 0;
    do {
        t += duration > 0 ? time().smooth_delta_time / duration : 1.0f;
        transform().set_rotation(nlerp(start, end_point, std::min(t, 1.0f)));
        co_await next_frame();
    } while (t < 1.0f);
}
