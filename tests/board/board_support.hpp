/*
 * Gives board tests two ways to get a running game without a screen. BoardTest boots the engine,
 * takes a scene design built in code around a small board, and keeps the resulting deck in d,
 * which its lookup helpers read; a test builds, then steps or deals, then inspects. ProtocolTest
 * registers the real scenes and drives them through JSON requests, so its tests see replies
 * instead of objects. Both work on process-wide state such as the engine and DataManager, so
 * TearDown has to put that back before the next test starts.
 */
#pragma once
// A headless play scene on a small board, stepped at the fixed frame time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "board/board_template.hpp"
#include "board/deck.hpp"
#include "board/play_scene.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/null_audio.hpp"
#include "platform/resources.hpp"
#include "platform/scene.hpp"
#include "platform/time.hpp"
#include "profile/data_manager.hpp"
#include "rules/score_automation.hpp"
#include "services/sound_clips.hpp"
#include "support/game_env.hpp"

namespace board_test {

namespace fs = std::filesystem;

inline fs::path fixture(const std::string& name) {
    return fs::path(PELLAVO_FIXTURES_DIR) / "boards" / (name + ".json");
}

inline std::shared_ptr<const board::board_template> load_fixture(const std::string& name) {
    auto b = board::load_board_file(fixture(name));
    // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT; the
    // loader's message is reported and the test goes on.
    EXPECT_TRUE(b) << b.error;
    return b.value;
}

// Fields not set here keep the defaults of card_design. Nothing passes through the parser, so a
// test that fixes a suit or rank sets both the enum and its number.
inline board::card_design plain_card(std::string name, float x, float y, float z) {
    board::card_design c;
    c.name = std::move(name);
    c.position = {x, y, z};
    c.big_radius = 0.5f;
    c.small_radius = 0.2f;
    return c;
}

// n cards side by side that never touch: every card is free.
inline std::shared_ptr<board::board_template> spread_board(int n, int stock = 10, bool composed = false) {
    auto b = std::make_shared<board::board_template>();
    b->name = "spread" + std::to_string(n);
    // The stock size is held twice, here and in the scene's deck_card_left; tests of composed
    // decks pass the same number to both.
    b->level_script.totalCard = stock;
    b->level_script.useMinimumAmountOfDecksToFillBoardAndBottomDeck = composed;
    // Eight cards to a row, 2.0 apart, with rows 2.5 apart: card 9 lands at x = -8 + 1 * 2 = -6
    // and y = 3 - 2.5 = 0.5.
    for (int i = 0; i < n; ++i)
        b->cards.push_back(
            plain_card("c" + std::to_string(i), -8.0f + (i % 8) * 2.0f, 3.0f - (i / 8) * 2.5f, 0));
    return b;
}

// The board may be null when the caller picks multiple and fills board_array instead.
inline std::shared_ptr<board::scene_design> scene_with(std::shared_ptr<const board::board_template> b,
                                                       int stock = 10) {
    auto s = std::make_shared<board::scene_design>();
    s->name = "test_scene";
    s->boards_to_use_selected = deck::boards_to_use::current_only;
    s->board = std::move(b);
    s->deck_card_left = stock;
    // Play starts at once; the goals window has tests of its own.
    s->show_goals_window_at_start_selected = show_goals_window_at_start::no;
    return s;
}

class BoardTest : public ::testing::Test {
  protected:
    // Tests that loop over cases or seeds call this again after Engine::shutdown to get a new game
    // for each pass.
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-board");
        test_support::boot_game(dir, 7);
        pellavo::set_audio_device(nullptr);  // a fresh null device: an empty play log
        // plays_of compares clip paths, so a test has to ask for exactly the string given here.
        SoundClips::soundNewDeck = pellavo::AudioClip("SoundOgg/soundNewDeck");
        SoundClips::soundLevelIntro = pellavo::AudioClip("SoundOgg/soundLevelIntro");
    }
    void TearDown() override {
        // The engine stops first, while the game data and the directory its objects may still use
        // exist.
        pellavo::Engine::shutdown();
        DataManager::reset();
        fs::remove_all(dir);
    }

    // Builds the scene; the first frame (deal start) has not run yet.
    deck* build(std::shared_ptr<const board::scene_design> s) {
        d = board::build_play_scene(std::move(s));
        return d;
    }
    deck* build_board(std::shared_ptr<const board::board_template> b, int stock = 10,
                      const std::function<void(board::scene_design&)>& tweak = {}) {
        auto s = scene_with(std::move(b), stock);
        // Runs on the finished design just before the build, so a tweak overrides what scene_with
        // set.
        if (tweak) tweak(*s);
        return build(s);
    }
    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) pellavo::Engine::step(pellavo::kFixedStep);
    }
    // Runs the first frame and the whole deal with its first flip.
    static void deal() { pellavo::Engine::advance(3.0); }

    card& at(int i) { return *d->cards_on_board.at(i); }
    card& named(const std::string& name) {
        for (auto& r : d->cards_on_board)
            if (r->game_object().name() == name) return *r;
        // The failure is recorded, and the first card is returned only because a reference must
        // refer to something.
        ADD_FAILURE() << "no card " << name;
        return *d->cards_on_board.front();
    }

    int plays_of(const std::string& clip) const {
        int n = 0;
        if (auto* dev = pellavo::null_audio_device())
            for (auto& p : dev->log())
                if (p.clip == clip) ++n;
        return n;
    }

    fs::path dir;
    // Not owned: the pointer is dead after Engine::shutdown until the next build sets it again.
    deck* d = nullptr;
};

// The real area scenes booted through the automation protocol, by level.
class ProtocolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-board-proto");
        pellavo::set_assets_dir(PELLAVO_ASSETS_DIR);
        // When this fails, the test body is skipped but TearDown still runs.
        ASSERT_EQ(board::register_play_scenes(), "");
        board::register_board_automation();
        rules::register_score_automation();
        // The two lambdas capture nothing, so they may stay set after the fixture is gone;
        // TearDown leaves them and the next SetUp sets them again.
        pellavo::set_boot_hook([](const nlohmann::json& req) { return board::boot_with_level(req); });
        pellavo::set_boot_check([](const nlohmann::json& req) { return board::boot_level_scene(req); });
        DataManager::set_sound_loader([] {});
    }
    void TearDown() override {
        pellavo::detail::clear_automation_registry();
        pellavo::detail::clear_scene_registry();
        pellavo::Engine::shutdown();
        DataManager::set_sound_loader({});
        DataManager::set_data_dir({});
        DataManager::reset();
        fs::remove_all(dir);
    }
    static nlohmann::json ask(nlohmann::json req) { return pellavo::Automation::handle(req); }
    nlohmann::json boot(int level) {
        // Seed and clock are constants, so two boots of one level start alike. The level is passed
        // on unchecked, which lets a test ask for a refusal.
        return ask({{"cmd", "boot"},
                    {"data_dir", dir.string()},
                    {"seed", 3},
                    {"now", 1700000000},
                    {"level", level}});
    }
    fs::path dir;
};

}  // namespace board_test
