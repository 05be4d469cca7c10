// A `lost` verdict checked against the real game: small fixed boards of each rule, every tap
// sequence played out in the game (each from a fresh deal of the same seed), and none wins.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "board/board_template.hpp"
#include "board/deck.hpp"
#include "board/play_scene.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "profile/data_manager.hpp"
#include "solver/hint.hpp"
#include "solver/solver.hpp"
#include "solver/solver_automation.hpp"
#include "support/game_env.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Three cards side by side with fixed ranks that never go together, and a stock of one card.
std::shared_ptr<board::scene_design> fixture(deck::main_rule rule, std::vector<card::card_rank> ranks) {
    auto b = std::make_shared<board::board_template>();
    b->name = "lost_fixture";
    b->level_script.totalCard = 1;
    b->level_script.maxUselessCard = 100;
    b->level_script.allowCheatWhenGiveANewCard = false;
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        board::card_design c;
        c.name = "f" + std::to_string(i);
        c.position = {-3.0f + 3.0f * static_cast<float>(i), 1.0f, 0};
        c.big_radius = 0.2f;
        c.small_radius = 0.2f;
        c.overlap_small = {{-0.6f, -0.9f}, {0.6f, -0.9f}};
        c.my_setup_selected = card::my_setup::manual;
        c.card_suit_selected = card::card_suit::spades;
        c.card_rank_selected = ranks[i];
        c.my_suit = 1;
        c.my_rank = static_cast<int>(ranks[i]);
        b->cards.push_back(c);
    }
    auto s = std::make_shared<board::scene_design>();
    s->name = "lost";
    s->main_rule_selected = rule;
    s->boards_to_use_selected = deck::boards_to_use::current_only;
    s->board = b;
    s->deck_card_left = 1;
    // The exhaustive play taps cards, the stock and the pile only: no boosters to spend.
    s->current_bonus_quantity = {0, 0, 0, 0};
    return s;
}

json ask(const json& r) { return json::parse(pellavo::Automation::handle_line(r.dump())); }

class LostBoards : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-lost");
        pellavo::detail::clear_automation_registry();
        board::register_board_automation();
    }
    void TearDown() override {
        pellavo::Engine::shutdown();
        pellavo::detail::clear_automation_registry();
        DataManager::reset();
        fs::remove_all(dir);
    }
    deck* deal(const std::shared_ptr<board::scene_design>& s, std::uint64_t seed) {
        test_support::boot_game(dir, seed);
        deck* d = board::build_play_scene(s);
        pellavo::Engine::advance(5.0);
        // A new profile's first board opens its goals window: answer it.
        if (d && d->goals_window_is_open)
            if (pellavo::Button* ok = d->goals_ok_button.get()) {
                ok->click();
                pellavo::Engine::advance(3.0);
            }
        return d;
    }
    // The game's own state after the taps: the cards left, the pile and the pick.
    std::string after(const std::shared_ptr<board::scene_design>& s, std::uint64_t seed,
                      const std::vector<json>& taps, bool& won) {
        deal(s, seed);
        for (const json& t : taps) {
            if (t.is_number_integer())
                ask({{"cmd", "tap_card"}, {"index", t}});
            else if (t == "stock")
                ask({{"cmd", "tap_stock"}});
            else
                ask({{"cmd", "tap_pile"}});
            pellavo::Engine::advance(1.5);
        }
        const json b = ask({{"cmd", "state"}})["board"];
        won = b["player_win"].get<bool>();
        json sig = json::array();
        for (const json& c : b["cards"]) sig.push_back(c["active"]);
        return sig.dump() + b["pile"].dump() + b["selected"].dump() + b["stock_left"].dump();
    }
    fs::path dir;
};

}  // namespace

TEST_F(LostBoards, ALostVerdictHasNoWinningTapSequenceInTheGame) {
    // Every tap from every state the game reaches, until nothing new comes of a tap.
    auto some_line_wins = [&](const std::shared_ptr<board::scene_design>& s) {
        const std::vector<json> taps = {0, 1, 2, "stock", "pile"};
        std::set<std::string> seen;
        bool won = false;
        std::function<void(std::vector<json>&, const std::string&)> explore = [&](std::vector<json>& line,
                                                                                  const std::string& here) {
            if (line.size() > 8 || won) return;
            for (const json& t : taps) {
                line.push_back(t);
                bool w = false;
                const std::string next = after(s, 1, line, w);
                won = won || w;
                if (next != here && seen.insert(next).second) explore(line, next);
                line.pop_back();
            }
        };
        std::vector<json> line;
        bool w = false;
        seen.insert(after(s, 1, line, w));
        explore(line, *seen.begin());
        return won;
    };
    using R = card::card_rank;
    // The search itself finds a win where there is one: an Ace and a Queen make 13, a King goes alone.
    EXPECT_TRUE(some_line_wins(fixture(deck::main_rule::sum13, {R::_A, R::_Q, R::_K})));

    struct Case {
        deck::main_rule rule;
        std::vector<card::card_rank> ranks;
    };
    const std::vector<Case> cases = {
        {deck::main_rule::chain, {R::_A, R::_5, R::_9}},
        {deck::main_rule::sum13, {R::_A, R::_3, R::_5}},
        {deck::main_rule::matchSameRank, {R::_A, R::_3, R::_5}},
    };
    for (const Case& c : cases) {
        const auto s = fixture(c.rule, c.ranks);
        deck* d = deal(s, 1);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->game_started);
        const solver::Result r = solver::solve(solver::from_live(*d));
        ASSERT_EQ(r.verdict, solver::Verdict::lost) << static_cast<int>(c.rule);
        // No winning line: the hint names no move and marks nothing.
        const solver::HintResult h = solver::show_hint(*d);
        EXPECT_FALSE(h.found);
        EXPECT_EQ(h.verdict, solver::Verdict::lost);
        EXPECT_FALSE(some_line_wins(s)) << "rule " << static_cast<int>(c.rule);
    }
}

TEST_F(LostBoards, ABoardOnlyABoosterWinsIsWonByItsLineAndTheHintNamesTheButton) {
    using R = card::card_rank;
    struct Case {
        deck::main_rule rule;
        std::vector<int> charges;
        std::string booster;
    };
    // Three cards that never go together and no stock: destroy_some_card takes all three at once.
    const std::vector<Case> cases = {
        {deck::main_rule::chain, {0, 1, 0, 0}, "bonus:destroy_some_card"},
        {deck::main_rule::sum13, {0, 1, 0, 0}, "bonus:destroy_some_card"},
        {deck::main_rule::matchSameRank, {0, 1, 0, 0}, "bonus:destroy_some_card"},
    };
    for (const Case& c : cases) {
        auto s = fixture(c.rule, {R::_A, R::_5, R::_9});
        s->current_bonus_quantity = c.charges;
        deck* d = deal(s, 1);
        ASSERT_NE(d, nullptr);
        const solver::Result r = solver::solve(solver::from_live(*d));
        ASSERT_EQ(r.verdict, solver::Verdict::won) << static_cast<int>(c.rule);
        std::string line;
        for (const solver::Tap& t : r.line) line += solver::tap_name(t) + " ";
        EXPECT_NE(line.find(c.booster), std::string::npos) << line;
        const solver::HintResult h = solver::show_hint(*d);
        ASSERT_TRUE(h.found);
        EXPECT_EQ(h.tap, r.line.front());
        ask({{"cmd", "advance"}, {"seconds", 0.02}});
        if (h.tap.kind == solver::Tap::bonus) {
            // The ring sits on the button: the same point of the screen.
            json ring, button;
            const json objects = ask({{"cmd", "objects"}, {"decoration", true}})["objects"];
            for (const json& o : objects) {
                if (o["name"] == "hint_marker") ring = o["screen"];
                if (o["name"] == "bonus_" + c.booster.substr(6)) button = o["screen"];
            }
            ASSERT_FALSE(button.is_null());
            EXPECT_EQ(ring, button);
        }
        for (const solver::Tap& t : r.line) {
            ASSERT_TRUE(ask(solver::tap_command(t)).value("ok", false)) << solver::tap_name(t);
            pellavo::Engine::advance(1.5);
        }
        pellavo::Engine::advance(5.0);
        EXPECT_TRUE(ask({{"cmd", "state"}})["board"]["player_win"].get<bool>()) << static_cast<int>(c.rule);
    }
}

// An armed booster the line spends is kept: the hint names the card it takes, not the button
// that disarms it (which would have the next hint arm it again, forever).
TEST_F(LostBoards, WithABoosterArmedTheHintNamesTheCardItTakes) {
    using R = card::card_rank;
    for (deck::main_rule rule :
         {deck::main_rule::chain, deck::main_rule::sum13, deck::main_rule::matchSameRank}) {
        auto s = fixture(rule, {R::_A, R::_5, R::_9});
        s->current_bonus_quantity = {3, 0, 0, 0};
        deck* d = deal(s, 1);
        ASSERT_NE(d, nullptr);
        ask({{"cmd", "tap_bonus"}, {"kind", "destroy_one"}});
        ask({{"cmd", "advance"}, {"seconds", 0.1}});
        ASSERT_NE(d->current_bonus_selected, bonus_type::none) << static_cast<int>(rule);
        const solver::HintResult h = solver::show_hint(*d);
        ASSERT_TRUE(h.found) << static_cast<int>(rule);
        EXPECT_EQ(h.tap.kind, solver::Tap::card) << static_cast<int>(rule) << ": " << solver::tap_name(h.tap);
    }
}
