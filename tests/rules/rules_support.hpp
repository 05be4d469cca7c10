#pragma once
// A headless play scene on a small hand-made board with fixed cards and a fixed stock, stepped
// at the fixed frame time, for the drawing and match-rule tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/board_template.hpp"
#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/play_scene.hpp"
#include "frontend/end_game_offer.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/null_audio.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"
#include "profile/data_manager.hpp"
#include "rules/target_deck.hpp"
#include "services/sound_clips.hpp"
#include "support/game_env.hpp"

namespace rules_test {

namespace fs = std::filesystem;
using card_type = card_class::card_type;
using joker_type = card_class::joker_type;

struct card_plan {
    float x = 0, y = 0, z = 0;
    int suit = 0, rank = 0;
    card_type type = card_type::normal;
    joker_type joker = joker_type::none;
    card::padlock_model padlock = card::padlock_model::none;
    int hp = 0;  // web hit points or bomb steps
};

// A card at column `col` of a row of cards that never touch: free unless something covers it.
inline card_plan at(int col, int suit, int rank, int row = 0) {
    return card_plan{-8.0f + 2.0f * static_cast<float>(col), 2.0f - 3.0f * static_cast<float>(row), 0, suit,
                     rank};
}
// The same place, nearer the viewer: it covers the card at `col`.
inline card_plan over(int col, int suit, int rank) {
    card_plan c = at(col, suit, rank);
    c.z = -1;
    c.y -= 0.4f;
    return c;
}

inline std::shared_ptr<board::board_template> make_board(const std::vector<card_plan>& cards) {
    auto b = std::make_shared<board::board_template>();
    b->name = "rules_test";
    int i = 0;
    for (const auto& s : cards) {
        board::card_design c;
        c.name = "card_" + std::to_string(i++);
        c.position = {s.x, s.y, s.z};
        c.big_radius = 0.5f;
        c.small_radius = 0.2f;
        c.card_type_selected = s.type;
        c.joker_type_selected = s.joker;
        c.card_suit_selected = static_cast<card::card_suit>(s.suit >= 0 && s.suit <= 3 ? s.suit : 0);
        c.card_rank_selected = static_cast<card::card_rank>(s.rank);
        c.my_suit = s.suit;
        c.my_rank = s.rank;
        c.padlock_model_selected = s.padlock;
        c.padlock_hp = s.hp;
        b->cards.push_back(c);
    }
    return b;
}

class RulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-rules");
        test_support::boot_game(dir, 11);
        const std::pair<pellavo::AudioClip*, const char*> clips[] = {
            {&SoundClips::soundNewDeck, "SoundOgg/soundNewDeck"},
            {&SoundClips::soundWrongCard, "SoundOgg/soundWrongCard"},
            {&SoundClips::soundMissCard, "SoundOgg/soundMissCard"},
            {&SoundClips::soundCombo, "SoundOgg/soundCombo"},
            {&SoundClips::soundKnifeKillSnake, "SoundOgg/soundKnifeKillSnake"},
        };
        for (auto& [clip, path] : clips) *clip = pellavo::AudioClip(path);
        if (auto* dev = pellavo::null_audio_device()) dev->clear_log();
    }
    void TearDown() override {
        pellavo::Engine::shutdown();
        DataManager::reset();
        fs::remove_all(dir);
    }

    // Builds the scene with `stock` cards in the stock (index 0 is flipped first) and runs the
    // deal and the first flip. `setup` sets the controller's design values before its start.
    template <typename Setup>
    deck* play(deck::main_rule rule, const std::vector<card_plan>& cards,
               const std::vector<std::pair<int, int>>& stock, Setup setup) {
        auto s = std::make_shared<board::scene_design>();
        s->name = "rules_test";
        s->main_rule_selected = rule;
        s->boards_to_use_selected = deck::boards_to_use::current_only;
        s->board = make_board(cards);
        s->deck_card_left = static_cast<int>(stock.size());
        // Play starts at once unless a test opens the goals window itself.
        s->show_goals_window_at_start_selected = show_goals_window_at_start::no;
        d = board::build_play_scene(s);
        // No useful-card guarantee unless a test asks for one: the stock stays as given.
        d->give_an_useful_card_not_less_than_n_new_card_from_the_deck = 100;
        setup(*d);
        step();  // the controller's first frame: restart, stock built, deal begins
        EXPECT_EQ(d->deck_cards.size(), stock.size());
        for (std::size_t i = 0; i < stock.size() && i < d->deck_cards.size(); ++i) {
            d->deck_cards[i] = new_card_class(stock[i].first, stock[i].second);
        }
        settle_until_can_move();
        return d;
    }
    deck* play(deck::main_rule rule, const std::vector<card_plan>& cards,
               const std::vector<std::pair<int, int>>& stock) {
        return play(rule, cards, stock, [](deck&) {});
    }

    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) pellavo::Engine::step(pellavo::kFixedStep);
    }
    static void advance(double seconds) { pellavo::Engine::advance(seconds); }
    void settle_until_can_move(double limit = 10) {
        for (double t = 0; t < limit && !(d->game_started && d->player_can_move); t += pellavo::kFixedStep)
            step();
        ASSERT_TRUE(d->player_can_move) << "the board never gave control back";
    }

    card& card_at(int i) { return *d->cards_on_board.at(static_cast<std::size_t>(i)); }
    // Index in cards_on_board of the card made from plan entry n (the deal sorts the list).
    int index_of(int n) {
        const std::string name = "card_" + std::to_string(n);
        for (std::size_t i = 0; i < d->cards_on_board.size(); ++i)
            if (d->cards_on_board[i]->game_object().name() == name) return static_cast<int>(i);
        ADD_FAILURE() << "no " << name;
        return -1;
    }
    card& planned_card(int n) { return card_at(index_of(n)); }
    bool active(int n) { return planned_card(n).game_object().active_self(); }

    void tap_card(int n) {
        pellavo::tap_object(planned_card(n).game_object());
        step();
        collect_scores();
    }
    void tap_pile() {
        pellavo::tap_object(d->target_new_card->game_object());
        step();
        collect_scores();
    }
    void draw() {
        pellavo::tap_object(d->game_object());
        step();
        settle_until_can_move();
    }
    // Long enough for every move, the board refresh and the stalemate check after it.
    void settle() {
        for (int i = 0; i < 6; ++i) {
            advance(0.25);
            collect_scores();
        }
    }

    // The floating "+N" texts seen so far, in order of appearance.
    void collect_scores() {
        for (pellavo::GameObject* g : pellavo::Engine::world().objects()) {
            if (g->destroyed() || !g->active_in_hierarchy() || g->name() != "addScoreText") continue;
            auto key = std::make_pair(g->id(), g->generation());
            if (!seen_texts.insert(key).second) continue;
            if (auto* t = g->get_component<pellavo::Text>()) scores.push_back(std::stoi(t->text.substr(1)));
        }
    }

    int plays_of(const std::string& clip) const {
        int n = 0;
        if (auto* dev = pellavo::null_audio_device())
            for (auto& p : dev->log())
                if (p.clip == clip) ++n;
        return n;
    }
    bool offers_shown() const {
        return d->gameEndButton && d->gameEndButton->shown() && d->freeFiveCardButton &&
               d->freeFiveCardButton->shown();
    }

    fs::path dir;
    deck* d = nullptr;
    std::vector<int> scores;
    std::set<std::pair<pellavo::ObjectId, std::uint32_t>> seen_texts;
};

}  // namespace rules_test
