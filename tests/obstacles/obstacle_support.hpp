#pragma once
// The rules tests' small hand-made boards, with obstacles on their cards and a pile that a test
// can lay out by hand.
#include <utility>
#include <vector>

#include "board/card.hpp"
#include "board/deck.hpp"
#include "platform/null_audio.hpp"
#include "rules/rules_support.hpp"
#include "services/sound_clips.hpp"

namespace obstacle_test {

using rules_test::at;
using rules_test::card_plan;
using rules_test::over;

inline card_plan with(card_plan c, card::padlock_model m, int hp = 0) {
    c.padlock = m;
    c.hp = hp;
    return c;
}

class ObstacleTest : public rules_test::RulesTest {
  protected:
    void SetUp() override {
        RulesTest::SetUp();
        const std::pair<pellavo::AudioClip*, const char*> clips[] = {
            {&SoundClips::soundFlip, "SoundOgg/soundFlip"},
            {&SoundClips::soundUp, "SoundOgg/soundUp"},
            {&SoundClips::soundDown, "SoundOgg/soundDown"},
            {&SoundClips::soundBombTick, "SoundOgg/soundBombTick"},
            {&SoundClips::soundBombExplode, "SoundOgg/soundBombExplode"},
            {&SoundClips::soundWeb, "SoundOgg/soundWeb"},
        };
        for (auto& [clip, path] : clips) *clip = pellavo::AudioClip(path);
    }

    static card_record joker() {
        auto r = new_card_class(100, -1);
        r->joker_type_selected = card_class::joker_type::normal;
        return r;
    }

    // Lays the pile out bottom first; its top becomes the current card (and the selection
    // under chain).
    void set_pile(const std::vector<card_record>& pile) {
        d->target_deck_cards.clear();
        for (const auto& r : pile) {
            auto copy = new_card_class(r->suit, r->rank);
            copy->joker_type_selected = r->joker_type_selected;
            d->target_deck_cards.push_back(copy);
        }
        d->current_deck_card = d->target_deck_cards.back();
        if (d->main_rule_selected == deck::main_rule::chain) d->selected_card = d->current_deck_card;
        d->show_pile_face();
        // Set outside the inputs: the board's model reads the board again.
        d->model_reread();
    }

    int board_sum() const { return d->current_total_card_on_board + d->current_total_padlock_hp_on_board; }
    std::string front_text(int n) { return planned_card(n).padlock_front_text->text; }
    bool front_shown(int n) { return planned_card(n).padlock_front->enabled(); }
};

}  // namespace obstacle_test
