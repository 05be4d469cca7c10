// The solver against the real game: a winning line replayed tap by tap through the protocol
// wins the board it was found on, and the two random streams keep the deal apart from the
// animations.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "board/deck.hpp"
#include "board/play_scene.hpp"
#include "frontend/dialog_action.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/kv_store.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"
#include "profile/data_manager.hpp"
#include "rules/score_automation.hpp"
#include "rules/target_deck.hpp"
#include "services/sound_clips.hpp"
#include "solver/hint.hpp"
#include "solver/solver_automation.hpp"
#include "support/game_env.hpp"
#include "support/protocol_env.hpp"
#include "tutorial/tutorial_automation.hpp"
#include "tutorial/tutorial_script.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using test_support::send_ok;

json board_now() { return send_ok({{"cmd", "state"}})["board"]; }

// Steps until the board takes taps again (or is over), answering the goals window.
json settle() {
    json b;
    for (int i = 0; i < 400; ++i) {
        b = board_now();
        if (b["game_end"].get<bool>()) return b;
        if (b["goals_window_is_open"].get<bool>()) {
            send_ok({{"cmd", "goals_ok"}});
            continue;
        }
        if (b["player_can_move"].get<bool>()) return b;
        send_ok({{"cmd", "advance"}, {"seconds", 0.05}});
    }
    return b;
}

void tap(const json& t) {
    send_ok(solver::tap_command(t));
    // Cards spinning out still cover the ones under them: the line is replayed on a settled board.
    send_ok({{"cmd", "advance"}, {"seconds", 1.5}});
}

class SolverGame : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-solver");
        pellavo::detail::clear_automation_registry();
        pellavo::detail::clear_scene_registry();
        DataManager::set_data_dir(dir);
        DataManager::set_sound_loader(SoundClips::load);
        DataManager::reset();
        ASSERT_EQ(board::register_play_scenes(), "");
        board::register_board_automation();
        rules::register_score_automation();
        solver::register_solver_automation();
        pellavo::set_boot_hook([](const json& req) {
            std::string scene = board::boot_with_level(req);
            tutorial::apply_boot_tutorials(req);
            return scene;
        });
        pellavo::set_boot_check([](const json& req) { return board::boot_level_scene(req); });
    }
    void TearDown() override {
        pellavo::set_boot_hook(nullptr);
        pellavo::set_boot_check(nullptr);
        test_support::end_fixture_game(dir);
    }
    // A new player's profile, or with `lessons_done` one past every lesson.
    void boot(int level, int seed, bool winnable = false, bool lessons_done = false) {
        pellavo::Engine::shutdown();
        fs::remove_all(dir);
        fs::create_directories(dir);
        json req = {{"cmd", "boot"},
                    {"data_dir", dir.string()},
                    {"seed", seed},
                    {"now", 1700000000},
                    {"level", level}};
        if (lessons_done) req["tutorials"] = std::vector<bool>(12, true);
        send_ok(req);
        // Set before the deal lands, as the options switch would have been.
        if (winnable) pellavo::prefs().set_int(deck::kWinnableDealsKey, 1);
        settle();
    }
    // Plays the line tap by tap; true when the board ends won.
    bool replay(const json& line) {
        json b = board_now();
        for (const json& t : line) {
            tap(t);
            b = settle();
            if (b["game_end"].get<bool>()) break;
        }
        for (int i = 0; i < 100 && !b["game_end"].get<bool>(); ++i) {
            send_ok({{"cmd", "advance"}, {"seconds", 0.1}});
            b = board_now();
        }
        return b["player_win"].get<bool>();
    }
    fs::path dir;
};

}  // namespace

TEST_F(SolverGame, AWinningLineReplayedWinsTheRealGameOnEveryLevel) {
    int won = 0;
    std::string undecided;
    for (int level = 1; level <= 60; ++level) {
        boot(level, 1);
        const json r = send_ok({{"cmd", "solve"}, {"budget_ms", 1500}});
        ASSERT_TRUE(r.contains("nodes"));
        if (r["verdict"] != "won") {
            undecided += " " + std::to_string(level) + ":" + r["verdict"].get<std::string>();
            continue;
        }
        ++won;
        EXPECT_TRUE(replay(r["line"])) << "level " << level << " line " << r["line"].dump();
    }
    std::printf("solver won %d of 60 shipped deals; not won:%s\n", won, undecided.c_str());
    // At least nine shipped deals in ten are decided within the budget.
    EXPECT_GE(won, 54);
}

// Under sum13 (level 21) and same rank (level 45): the board wild card on the pile, then the
// solver's line from there wins the game when replayed.
TEST_F(SolverGame, AfterTheBoardWildCardTheLinesWinWhenReplayed) {
    int won = 0;
    for (int level : {21, 45})
        for (int seed = 1; seed <= 4; ++seed) {
            boot(level, seed, false, true);
            DataManager::Data.UsedFreeWildCard = false;
            deck::this_deck->model_reread();  // the free use given back by hand
            send_ok({{"cmd", "tap_wild_card"}});
            const json b = settle();
            ASSERT_EQ(b["current"]["type"], "WildCard") << "level " << level << " seed " << seed;
            const json r = send_ok({{"cmd", "solve"}, {"budget_ms", 1500}});
            if (r["verdict"] != "won") continue;
            ++won;
            EXPECT_TRUE(replay(r["line"]))
                << "level " << level << " seed " << seed << " line " << r["line"].dump();
        }
    EXPECT_GE(won, 6);
}

TEST_F(SolverGame, AHintNamesTheFirstMoveOfAWinningLineAndPlaysNothing) {
    boot(1, 1);
    const json before = board_now();
    const json h = send_ok({{"cmd", "hint"}});
    const json r = send_ok({{"cmd", "solve"}, {"budget_ms", 150}});
    ASSERT_EQ(h["verdict"], "won");
    EXPECT_EQ(h["move"], r["line"][0]);
    // The ring sits on the card (or the stock, or the pile) the hint names.
    const json objects = send_ok({{"cmd", "objects"}})["objects"];
    const json* ring = nullptr;
    for (const json& o : objects)
        if (o["name"] == "hint_marker") ring = &o;
    ASSERT_NE(ring, nullptr);
    if (h["move"].is_number_integer()) {
        const json c = before["cards"][h["move"].get<std::size_t>()];
        EXPECT_NEAR((*ring)["x"].get<double>(), c["x"].get<double>(), 1e-3);
        EXPECT_NEAR((*ring)["y"].get<double>(), c["y"].get<double>(), 1e-3);
    }
    const json after = board_now();
    EXPECT_EQ(after["current_total_card_on_board"], before["current_total_card_on_board"]);
    EXPECT_EQ(after["stock_left"], before["stock_left"]);
}

TEST_F(SolverGame, AHintOnAnEndedBoardSaysSoAndShowsNothing) {
    boot(1, 1);
    const json r = send_ok({{"cmd", "solve"}});
    ASSERT_EQ(r["verdict"], "won");
    ASSERT_TRUE(replay(r["line"]));
    ASSERT_TRUE(board_now()["game_end"].get<bool>());
    const int dialogs = DialogAction::NumDialogShown();
    const json h = send_ok({{"cmd", "hint"}});
    EXPECT_EQ(h["verdict"], "ended");
    EXPECT_TRUE(h["move"].is_null());
    EXPECT_EQ(DialogAction::NumDialogShown(), dialogs) << "no message over the result";
    if (pellavo::Text* t = deck::this_deck->descriptionOK.get()) {
        EXPECT_EQ(t->text.find("No winning"), std::string::npos);
    }
    for (const json& o : send_ok({{"cmd", "objects"}})["objects"]) EXPECT_NE(o["name"], "hint_marker");
}

TEST_F(SolverGame, ALineFromAPickAndAMarkedPileDropsThemFirstAndWins) {
    for (int level : {22, 42}) {
        boot(level, 2);
        // The pile marked with nothing picked, then a free card picked.
        send_ok({{"cmd", "tap_pile"}});
        const json b = board_now();
        for (const json& c : b["cards"])
            if (c["free"].get<bool>() && c["rank"] != 12) {
                send_ok({{"cmd", "tap_card"}, {"index", c["index"]}});
                break;
            }
        ASSERT_FALSE(board_now()["selected"].is_null()) << "level " << level;
        ASSERT_TRUE(deck::this_deck->target_deck_scrip->is_selected()) << "level " << level;
        const json r = send_ok({{"cmd", "solve"}, {"budget_ms", 1000}});
        ASSERT_EQ(r["verdict"], "won") << "level " << level;
        EXPECT_TRUE(replay(r["line"])) << "level " << level << " line " << r["line"].dump();
    }
}

// Hint, tap, hint: the hint alone plays each deal the solver wins (at the hint's own budget) to a
// win under every rule. A standing pick the line uses is kept: tapping it away would have the
// next hint pick it again, forever.
TEST_F(SolverGame, FollowingTheHintAloneWinsEachDealTheSolverWins) {
    int won = 0;
    for (int level : {2, 13, 22, 33, 43, 53})  // chain, sum13 and same rank
        for (int seed = 1; seed <= 2; ++seed) {
            boot(level, seed);
            const json r = send_ok({{"cmd", "solve"}, {"budget_nodes", solver::kHintBudgetNodes}});
            if (r["verdict"] != "won") continue;
            ++won;
            json b = board_now();
            std::string taps;
            for (int step = 0; step < 300 && !b["game_end"].get<bool>(); ++step) {
                const json h = send_ok({{"cmd", "hint"}});
                ASSERT_EQ(h["verdict"], "won") << "level " << level << " seed " << seed << " after" << taps;
                taps += " " + h["move"].dump();
                tap(h["move"]);
                b = settle();
            }
            for (int i = 0; i < 100 && !b["game_end"].get<bool>(); ++i) {
                send_ok({{"cmd", "advance"}, {"seconds", 0.1}});
                b = board_now();
            }
            EXPECT_TRUE(b["player_win"].get<bool>()) << "level " << level << " seed " << seed << ":" << taps;
        }
    EXPECT_GE(won, 9);
}

// A new player's first two lessons hold the stock while a card they mark is on the board. The
// solver and the hint see the hold: a line that draws under it taps a marked card first (which
// ends the lesson), so no hinted tap is a stock tap the lesson refuses, and following the hint
// wins each deal the solver wins. Taps come at two tempos, so the lessons show at different
// moments of the line.
TEST_F(SolverGame, ANewPlayersLessonsHoldTheStockAndFollowingTheHintStillWins) {
    int won = 0, held = 0;
    for (double wait : {1.5, 0.4})
        for (int level = 6; level <= 10; ++level)
            for (int seed = 1; seed <= 2; ++seed) {
                boot(level, seed);  // a fresh profile: no lesson done
                const json r = send_ok({{"cmd", "solve"}, {"budget_nodes", solver::kHintBudgetNodes}});
                if (r["verdict"] != "won") continue;
                ++won;
                const std::string where = "level " + std::to_string(level) + " seed " + std::to_string(seed);
                json b = board_now();
                std::string taps;
                for (int step = 0; step < 300 && !b["game_end"].get<bool>(); ++step) {
                    const TutorialScript* lesson = deck::this_deck->tutorialScript.get();
                    const bool holds = lesson && lesson->holds_stock();
                    if (holds) {
                        ++held;
                        // The solver's own line from here ends the hold before its first draw.
                        const std::vector<int> marked = solver::held_cards(*deck::this_deck);
                        const json line = send_ok({{"cmd", "solve"}})["line"];
                        for (const json& t : line) {
                            if (t == "stock") {
                                ADD_FAILURE() << where << ": a draw under the hold in " << line.dump();
                                break;
                            }
                            if (t.is_number_integer() &&
                                std::find(marked.begin(), marked.end(), t.get<int>()) != marked.end())
                                break;
                        }
                    }
                    const json h = send_ok({{"cmd", "hint"}});
                    ASSERT_EQ(h["verdict"], "won") << where << " after" << taps;
                    taps += " " + h["move"].dump();
                    const int stock = b["stock_left"].get<int>();
                    send_ok(solver::tap_command(h["move"]));
                    send_ok({{"cmd", "advance"}, {"seconds", wait}});
                    b = settle();
                    if (h["move"] == "stock")
                        ASSERT_TRUE(b["game_end"].get<bool>() || b["stock_left"].get<int>() < stock)
                            << where << ": the hinted draw was refused after" << taps;
                }
                for (int i = 0; i < 100 && !b["game_end"].get<bool>(); ++i) {
                    send_ok({{"cmd", "advance"}, {"seconds", 0.1}});
                    b = board_now();
                }
                EXPECT_TRUE(b["player_win"].get<bool>()) << where << ":" << taps;
            }
    EXPECT_GE(won, 16);
    // The lessons did hold the stock on the way.
    EXPECT_GT(held, 0);
}

// With a card picked, the hint names the tap that completes the pair the line makes, not the
// pick again.
TEST_F(SolverGame, AHintAfterItsOwnPickNamesTheCardThatCompletesIt) {
    for (int level : {22, 43}) {
        boot(level, 1);
        bool picked = false;
        for (int step = 0; step < 40 && !picked; ++step) {
            const json h = send_ok({{"cmd", "hint"}});
            ASSERT_EQ(h["verdict"], "won") << "level " << level;
            tap(h["move"]);
            settle();
            picked = !board_now()["selected"].is_null();
            if (!picked) continue;
            const json next = send_ok({{"cmd", "hint"}});
            ASSERT_EQ(next["verdict"], "won") << "level " << level;
            EXPECT_NE(next["move"], h["move"]) << "level " << level << " names its pick again";
        }
        EXPECT_TRUE(picked) << "level " << level << ": no pick in the first hints";
    }
}

TEST_F(SolverGame, ABadBudgetIsRefusedNamingTheField) {
    boot(1, 1);
    const std::pair<const char*, const char*> bad[] = {
        {R"({"cmd":"solve","budget_ms":-3})", "budget_ms"},
        {R"({"cmd":"solve","budget_nodes":0})", "budget_nodes"},
        {R"({"cmd":"solve","budget_nodes":2.5})", "budget_nodes"},
        {R"({"cmd":"solve","budget_nodes":"many"})", "budget_nodes"},
        {R"({"cmd":"solve","budget_nodes":1000000000000})", "budget_nodes"},
    };
    for (const auto& [request, field] : bad) {
        const std::string line = pellavo::Automation::handle_line(request);
        EXPECT_NE(line.find(field), std::string::npos) << line;
        EXPECT_NE(line.find("\"ok\":false"), std::string::npos) << line;
    }
    // A node budget is a count: the same position gets the same answer every time.
    const json a = send_ok({{"cmd", "solve"}, {"budget_nodes", 40}});
    const json b = send_ok({{"cmd", "solve"}, {"budget_nodes", 40}});
    EXPECT_EQ(a, b);
    EXPECT_LE(a["nodes"].get<int>(), 40);
}

TEST_F(SolverGame, WinnableDealsGiveBoardsTheSolverWinsAndOffLeavesTheDesignedDeal) {
    for (int level : {2, 22, 42})
        for (int seed = 1; seed <= 4; ++seed) {
            boot(level, seed);
            const json designed = board_now();
            EXPECT_EQ(deck::this_deck->deals_made, 1);
            boot(level, seed);
            EXPECT_EQ(board_now()["stock"], designed["stock"]) << "off, the same seed deals the same";

            boot(level, seed, true);
            const int deals = deck::this_deck->deals_made;
            EXPECT_GE(deals, 1);
            EXPECT_LE(deals, deck::kMaxDeals);
            const json r = send_ok({{"cmd", "solve"}, {"budget_ms", 1000}});
            ASSERT_EQ(r["verdict"], "won") << "level " << level << " seed " << seed;
            EXPECT_TRUE(replay(r["line"])) << "level " << level << " seed " << seed;
        }
}

TEST_F(SolverGame, ADealRefusedIsDealtAgainInPlaceAndTheNewDealPlaysAsSolved) {
    // Refuse the first two deals, so the board deals twice more before the solver's answer counts.
    const auto solver_says = deck::deal_is_winnable;
    int asked = 0;
    deck::deal_is_winnable = [&](deck& d) { return ++asked > 2 && solver_says(d); };
    for (int level : {5, 22, 42}) {
        asked = 0;
        boot(level, 3, true);
        const json first = board_now();
        EXPECT_GE(deck::this_deck->deals_made, 3) << "level " << level;
        const json r = send_ok({{"cmd", "solve"}, {"budget_ms", 1000}});
        ASSERT_EQ(r["verdict"], "won") << "level " << level;
        EXPECT_TRUE(replay(r["line"])) << "level " << level;
        boot(level, 3);
        EXPECT_NE(board_now()["stock"], first["stock"]) << "a new deal, not the designed one";
    }
    deck::deal_is_winnable = solver_says;
}

TEST_F(SolverGame, AWinnableDealDependsOnTheSeedAloneNotOnHowLongTheJudgeTook) {
    // The same judgements, once at once and once on a machine so loaded that each takes 40 ms:
    // the same deals are made and the same one is kept.
    const auto solver_says = deck::deal_is_winnable;
    int asked = 0;
    bool slow = false;
    deck::deal_is_winnable = [&](deck& d) {
        if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(40));
        return ++asked > 4 && solver_says(d);
    };
    json kept[2];
    int deals[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        slow = run == 1;
        asked = 0;
        boot(22, 5, true);
        deals[run] = deck::this_deck->deals_made;
        kept[run] = board_now()["stock"];
    }
    deck::deal_is_winnable = solver_says;
    EXPECT_GE(deals[0], 5);
    EXPECT_EQ(deals[1], deals[0]);
    EXPECT_EQ(kept[1], kept[0]);
}

TEST_F(SolverGame, WithNoDealProvedTheLastOfTheBoundIsKeptAndTheLogSaysSo) {
    const auto solver_says = deck::deal_is_winnable;
    deck::deal_is_winnable = [](deck&) { return false; };
    pellavo::start_log_capture();
    boot(2, 1, true);
    const std::vector<std::string> log = pellavo::stop_log_capture();
    deck::deal_is_winnable = solver_says;
    EXPECT_EQ(deck::this_deck->deals_made, deck::kMaxDeals);
    int warned = 0;
    for (const std::string& l : log) warned += l.find("no win proved in") != std::string::npos;
    EXPECT_EQ(warned, 1);
    EXPECT_TRUE(board_now()["player_can_move"].get<bool>()) << "the kept deal is played as usual";
}

TEST_F(SolverGame, SameSeedAndTapsGiveTheSameDrawsWhateverTheAnimationsDrew) {
    // The second run spends cosmetic numbers during the deal and between taps, as a longer coin
    // scatter or spin would.
    json seen[2];
    for (int run = 0; run < 2; ++run) {
        // The board left in play is settled into the old store, so it goes before its file does.
        pellavo::Engine::shutdown();
        fs::remove_all(dir);
        fs::create_directories(dir);
        send_ok(
            {{"cmd", "boot"}, {"data_dir", dir.string()}, {"seed", 7}, {"now", 1700000000}, {"level", 22}});
        // A fresh profile's hints hold the stock while a card is marked: this is about the draws.
        DataManager::Data.Tutorials.fill(true);
        auto animate = [&] {
            if (run == 1)
                for (int i = 0; i < 500; ++i) pellavo::cosmetic_random().range(-60.0f, 60.0f);
        };
        for (int f = 0; f < 40; ++f) {
            animate();
            send_ok({{"cmd", "advance"}, {"seconds", 0.05}});
        }
        settle();
        for (int k = 0; k < 10; ++k) {
            animate();
            tap("stock");
            settle();
        }
        const json b = board_now();
        json faces = json::array();
        for (const json& c : b["cards"]) faces.push_back({c["rank"], c["suit"], c["face_up"]});
        seen[run] = {b["pile"], faces};
    }
    EXPECT_EQ(seen[0][0].size(), 11u);
    EXPECT_EQ(seen[0], seen[1]);
}

TEST(RandomStreams, CosmeticDrawsNeverMoveTheBoardStream) {
    // Same seed, one run spending cosmetic numbers (a coin scatter) between the board's draws.
    for (bool coins : {false, true}) {
        pellavo::random_seed(99);
        pellavo::board_random().seed(pellavo::random_next());
        std::vector<int> deal;
        for (int i = 0; i < 50; ++i) {
            if (coins)
                for (int k = 0; k < 7; ++k) pellavo::cosmetic_random().range(-60.0f, 60.0f);
            deal.push_back(pellavo::board_random().range(0, 52));
        }
        static std::vector<int> first;
        if (!coins)
            first = deal;
        else
            EXPECT_EQ(deal, first);
    }
}
