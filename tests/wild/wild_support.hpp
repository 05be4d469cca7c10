#pragma once
// Boards for the booster, wild-card and reward tests: a dealt headless play scene with the
// controller's boosters and wild-card row at hand.
#include <cmath>

#include "board/board_support.hpp"
#include "platform/input.hpp"
#include "platform/purchase.hpp"
#include "profile/tutorial_step.hpp"

namespace wild_test {

using board_test::plain_card;

// Free cards side by side, one covered pair, and cards that never move in a shuffle.
//   0 "under"   at ( 0, 0)      covered by 1
//   1 "over"    at ( 0, 0.5)    lies on 0
//   2,3 free plain cards
//   4 a webbed card, 5 a knife card, 6 a suit-only card
inline std::shared_ptr<board::board_template> mixed_board() {
    auto b = std::make_shared<board::board_template>();
    b->name = "mixed";
    b->level_script.totalCard = 12;
    auto add = [&](board::card_design c) { b->cards.push_back(std::move(c)); };
    add(plain_card("under", 0, 0, 0));
    add(plain_card("over", 0, 0.5f, -0.1f));
    add(plain_card("free_a", -4, 0, 0));
    add(plain_card("free_b", 4, 0, 0));
    auto web = plain_card("web", 8, 0, 0);
    web.padlock_model_selected = card::padlock_model::web;
    web.padlock_hp = 2;
    add(web);
    auto knife = plain_card("knife", -8, 0, 0);
    knife.card_type_selected = card_class::card_type::KnifeCard;
    add(knife);
    auto suit = plain_card("suit", -8, 3, 0);
    suit.card_type_selected = card_class::card_type::SuitOnlyCard;
    add(suit);
    return b;
}

class WildTest : public board_test::BoardTest {
  protected:
    void SetUp() override {
        BoardTest::SetUp();
        DataManager::Data.CurrentLevel = 3;
        // The wild card's lesson is behind the player: the card is out from the board's start.
        DataManager::Data.Tutorials[static_cast<std::size_t>(TutorialStep::Wild)] = true;
    }
    deck* play(std::shared_ptr<const board::board_template> b,
               const std::function<void(board::scene_design&)>& tweak = {}) {
        build_board(std::move(b), 12, tweak);
        deal();
        return d;
    }
    static void wait(double seconds) { pellavo::Engine::advance(seconds); }
    bonus_button& button(bonus_type k) { return *d->bonus_button_script.at(static_cast<std::size_t>(k)); }
    int charges(bonus_type k) const { return d->current_bonus_quantity.at(static_cast<std::size_t>(k)); }
    WildCard& wild_card() { return *d->wildCardObj->get_component<WildCard>(); }
    wild_card_deck& row() { return *d->my_wild_card_deck; }
    static bool near(pellavo::Vec3 a, pellavo::Vec3 b) {
        return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
    }
};

}  // namespace wild_test
