/*
 * Slides an offer between its shown and hidden heights while its cards fan out or fold; shown()
 * follows the request, not the end of the tween.
 */
#include "frontend/end_game_offer.hpp"

#include <string>

#include "platform/tween.hpp"
#include "profile/data_manager.hpp"
#include "profile/number_format.hpp"

using namespace pellavo;

namespace {
constexpr float kSlideSeconds = 0.5f;
}

void EndGame::Slide(float y, bool fan_out) {
    if (auto* rt = game_object().get_component<RectTransform>()) {
        tween::move_anchored(*rt, {rt->anchored_position.x, y}, kSlideSeconds)->set_target(&game_object());
    }
    const int count = static_cast<int>(cards.size());
    // Other card counts slide without fanning.
    if (count != 2 && count != 4) return;
    for (int i = 0; i < count; ++i) {
        RectTransform* c = cards[static_cast<std::size_t>(i)].get();
        if (!c) continue;
        // Angles step evenly up to 40 degrees: 20 and 40 for two cards, 10, 20, 30 and 40 for
        // four.
        const float z = fan_out ? static_cast<float>(i + 1) * 40.0f / static_cast<float>(count) : 0.0f;
        tween::rotate(c->transform(), {0, 0, z}, kSlideSeconds, RotateMode::Fast)
            ->set_target(&c->game_object());
    }
}

void EndGame::Show_me() {
    if (my_id == 1)
        if (Text* t = text.get()) t->text = profile::format_n0(DataManager::MoreCardFee);
    shown_ = true;
    Slide(kShownY, true);
}

void EndGame::HideMe() {
    shown_ = false;
    Slide(kHiddenY, false);
}
