// A fresh profile played through the real binary's automation protocol, as a player with only
// the Enter key would: the launcher, level 1 for free, then each level won, its result answered
// with Enter (Continue) and the next level's confirmation with Enter (Yes), up to level 21 in
// area 2. Every award is paid once and every cost taken once: the balance ends at the start plus
// what each board paid (its moves and its award) minus each confirmation's price. The boards are the
// fixtures' three loose cards, so each level is won in a few moves.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "profile/data_manager.hpp"
#include "support/game_env.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The headless game on two pipes: one request line in, one answer line out.
class Game {
  public:
    Game(const fs::path& content, const fs::path& err) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            if (FILE* e = std::fopen(err.c_str(), "w")) dup2(fileno(e), 2);
            close(in[1]);
            close(out[0]);
            setenv("PELLAVO_CONTENT_DIR", content.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            execl(PELLAVO_BINARY, PELLAVO_BINARY, "--headless", "--assets-dir", PELLAVO_ASSETS_DIR,
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
    }
    ~Game() { quit(); }
    void quit() {
        if (to_) {
            std::fputs("{\"cmd\":\"quit\"}\n", to_);
            std::fclose(to_);
            to_ = nullptr;
        }
        if (from_) {
            std::fclose(from_);
            from_ = nullptr;
        }
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }
    bool running() const { return to_ && from_; }

    json ask(const json& request) {
        std::fputs((request.dump() + "\n").c_str(), to_);
        std::fflush(to_);
        std::string line;
        for (int c; (c = std::fgetc(from_)) != EOF && c != '\n';) line.push_back(static_cast<char>(c));
        json answer = json::parse(line, nullptr, false);
        EXPECT_TRUE(answer.is_object() && answer.value("ok", false)) << request.dump() << " -> " << line;
        return answer;
    }

  private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

json advance(double seconds) { return {{"cmd", "advance"}, {"seconds", seconds}}; }

TEST(LevelsInARow, AFreshProfileWinsEachLevelWithEnterOnlyUpToLevel21InArea2) {
    const fs::path dir = test_support::fresh_test_dir("pellavo-levels-in-a-row");
    const fs::path content = fs::path(PELLAVO_FIXTURES_DIR) / "flow" / "content";
    Game game(content, dir / "err.txt");
    ASSERT_TRUE(game.running());

    ASSERT_TRUE(game.ask(
        {{"cmd", "boot"}, {"data_dir", (dir / "data").string()}, {"seed", 11}, {"now", 1700000000}})["ok"]);
    json st = game.ask({{"cmd", "state"}});
    EXPECT_EQ(st["scene"], "Launcher");
    game.ask(advance(0.1));
    const int start = game.ask({{"cmd", "state"}})["profile"]["Golds"].get<int>();

    int awards = 0, costs = 0, goals_windows = 0, rules_shown = 0;
    std::map<int, int> results, confirms;  // level -> showings answered
    bool reached = false;
    for (int step = 0; step < 20000 && !reached; ++step) {
        st = game.ask({{"cmd", "state"}});
        const int level = st["profile"]["CurrentLevel"].get<int>();
        const json& dialogs = st["dialogs"];
        if (!dialogs.empty()) {
            // Let it settle as a player would see it whole, then answer it with Enter.
            game.ask(advance(1.2));
            st = game.ask({{"cmd", "state"}});
            const json top = st["dialogs"].back();
            const std::string name = top["name"];
            if (name == "result") {
                ASSERT_EQ(st["result"]["title"], "YOU WIN") << "level " << level;
                ASSERT_EQ(top["main"], "continue");
                // The board's score is every coin it paid: the moves' and the award.
                const int paid = st["score"]["current_score"].get<int>();
                EXPECT_GE(paid, st["result"]["award"].get<int>()) << "level " << level;
                awards += paid;
                ++results[level];
            } else if (name == "confirm") {
                const json& confirm = st["menu"]["confirm"];
                ASSERT_EQ(confirm["level"], level);
                ASSERT_TRUE(confirm["can_play"].get<bool>());
                if (confirm["cost"].contains("coins")) costs += confirm["cost"]["coins"].get<int>();
                ++confirms[level];
            } else if (name == "how_to_play") {
                ++rules_shown;  // the first level of an area says its rule once
            } else {
                ASSERT_EQ(name, "goals") << "an unexpected dialog: " << top.dump();
                ++goals_windows;
            }
            game.ask({{"cmd", "key"}, {"key", "enter"}});
            game.ask(advance(0.3));
            continue;
        }
        const json& board = st["board"];
        if (!st["transition"].is_null() || board.is_null() || !board["player_can_move"].get<bool>()) {
            game.ask(advance(0.1));
            continue;
        }
        if (level == 21) {
            reached = true;
            break;
        }
        if (!board["moves"].empty())
            game.ask({{"cmd", "tap_card"}, {"index", board["moves"][0]}});
        else
            game.ask({{"cmd", "tap_stock"}});
        game.ask(advance(0.3));
    }
    ASSERT_TRUE(reached) << st.dump();
    EXPECT_EQ(st["scene"], "area_2");
    EXPECT_EQ(st["profile"]["currentArea"], 2);
    for (int level = 1; level <= 20; ++level) EXPECT_EQ(results[level], 1) << "result of level " << level;
    EXPECT_EQ(confirms.count(1), 0u) << "level 1 of a new player is free, with no confirmation";
    for (int level = 2; level <= 21; ++level) EXPECT_EQ(confirms[level], 1) << "confirmation of " << level;
    EXPECT_EQ(goals_windows, 2) << "the goals open the first board of each area";
    EXPECT_EQ(rules_shown, 2) << "the rule is said on the first level of each area";
    EXPECT_GT(awards, 0);
    EXPECT_GT(costs, 0);
    EXPECT_EQ(st["profile"]["Golds"].get<int>(), start + awards - costs);

    game.quit();

    // The file holds what the game held.
    DataManager::set_data_dir(dir / "data");
    DataManager::reset();
    DataManager::Load();
    EXPECT_EQ(DataManager::Data.Golds, start + awards - costs);
    EXPECT_EQ(DataManager::Data.CurrentLevel, 21);
    EXPECT_EQ(DataManager::Data.currentArea, 2);
    DataManager::reset();
    DataManager::set_data_dir({});
    fs::remove_all(dir);
}

}  // namespace
