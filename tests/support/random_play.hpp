#pragma once
// Random play through the automation protocol, for property tests: inputs of every kind (cards,
// stock, pile, undo, boosters, the board wild card and the row, offers, keys, dialogs, waits) at
// random moments, by default in the middle of flights and under dialogs too; after each burst the
// board is left to land and the invariants the protocol state can show are checked. A run that
// breaks one is written as a replay file (docs/replays.md), so a fault found becomes a replay.
//
//   test_support::RandomPlay play(send, {"level": 6, "seed": 3}, "rules", 17);
//   auto broken = play.run(40, 8);         // 40 bursts of up to 8 inputs
//   if (!broken.empty()) play.write_replay(dir / "found.json", broken);
//
// `send` is one protocol request to its answer: Automation::handle in-process, or a pipe to
// `pellavo --headless`.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

using Send = std::function<nlohmann::json(const nlohmann::json&)>;

class RandomPlay {
  public:
    // `boot`: the boot request's fields without cmd and data_dir (the caller's send must give the
    // run a data directory of its own); `content`: "levels" or a fixture name, written to the file.
    RandomPlay(Send send, nlohmann::json boot, std::string content, std::uint64_t seed, std::string data_dir)
        : send_(std::move(send)),
          boot_(std::move(boot)),
          content_(std::move(content)),
          rng_(seed),
          data_dir_(std::move(data_dir)) {}

    // When false, each input waits until the board is at rest (no flight, no hold): sequential
    // play. True (the default) sends inputs at any moment.
    bool mid_flight = true;
    // Booster kinds left out of the inputs (while a known fault of theirs waits to be mended).
    std::set<std::string> left_out;

    // Boots, then plays `bursts` bursts of 1 to `burst` inputs, landing and checking after each;
    // stops at the first broken invariant or at the end of the board. The broken invariants, one
    // line each ("" when none).
    std::vector<std::string> run(int bursts, int burst) {
        nlohmann::json req = boot_;
        req["cmd"] = "boot";
        req["data_dir"] = data_dir_;
        if (!req.contains("now")) req["now"] = 1700000000;
        if (!boot_.contains("now")) boot_["now"] = 1700000000;
        const nlohmann::json answer = send_(req);
        if (!answer.value("ok", false)) return {"boot refused: " + answer.dump()};
        input({{"cmd", "advance"}, {"seconds", 3.5}});
        land();
        const nlohmann::json s = state();
        start_coins_ = s["profile"]["Golds"].get<int>();
        for (const nlohmann::json& c : s["board"]["cards"])
            if (c.value("active", false)) start_places_.insert(place(c));
        for (int b = 0; b < bursts; ++b) {
            const int n = 1 + static_cast<int>(rng_() % static_cast<unsigned>(std::max(1, burst)));
            for (int i = 0; i < n; ++i) {
                if (!mid_flight) land();
                random_input();
            }
            land();
            std::vector<std::string> broken = check(state());
            if (!broken.empty()) return broken;
            const nlohmann::json b_state = state()["board"];
            if (!b_state.is_object() || b_state.value("game_end", false)) break;
        }
        return {};
    }

    // The run so far as a replay file. Its end is the digest the game ended in, so edit it to the
    // correct state before filing it under tests/replays/pending/.
    void write_replay(const std::filesystem::path& file, const std::vector<std::string>& broken) {
        nlohmann::json r{
            {"description", "Found by random play: " + (broken.empty() ? std::string("-") : broken[0])},
            {"content", content_},
            {"boot", boot_},
            {"inputs", inputs_},
            {"settle", 0},
            {"end", digest()},
            {"broken", broken}};
        std::ofstream(file) << r.dump(1) << "\n";
    }

    const nlohmann::json& inputs() const { return inputs_; }

    // The invariants that hold once everything has landed, on one state answer.
    std::vector<std::string> check(const nlohmann::json& s) const {
        std::vector<std::string> out;
        const nlohmann::json& b = s["board"];
        if (!b.is_object()) return out;
        // The scene showed every move the model took: nothing had to be corrected at rest.
        if (b["model"].is_object() && b["model"].value("divergences", 0) != 0)
            out.push_back("the scene differed from the model " +
                          std::to_string(b["model"]["divergences"].get<int>()) +
                          " time(s): " + b["model"]["divergence_notes"].dump());
        // Cards plus web hit points on the board are the count that ends it.
        int active = 0, web_hp = 0;
        std::map<std::string, int> places;
        for (const nlohmann::json& c : b["cards"]) {
            if (!c.value("active", false)) continue;
            ++active;
            if (c.value("padlock", "") == "web") web_hp += std::max(0, c.value("hp", 0));
            places[place(c)] += 1;
        }
        const int count =
            b["current_total_card_on_board"].get<int>() + b["current_total_padlock_hp_on_board"].get<int>();
        if (active + web_hp != count)
            out.push_back("cards and web hit points on the board are " + std::to_string(active + web_hp) +
                          ", the count that ends it " + std::to_string(count));
        if (b.value("game_end", false) && b.value("player_win", false) && active > 0)
            out.push_back("the board is won with " + std::to_string(active) + " card(s) on it");
        // A card on the pile has left the board, but for a web card a joker's hit left standing.
        const nlohmann::json& cur = b["current"];
        if (cur.is_object() && cur["board_card"].is_number_integer()) {
            const nlohmann::json& c = b["cards"][cur["board_card"].get<std::size_t>()];
            if (c.value("active", false) && c.value("padlock", "") != "web")
                out.push_back("card " + std::to_string(c.value("index", -1)) +
                              " is both on the pile and on the board");
        }
        // Cards only ever lie on the places the board was dealt with, one card a place.
        for (const auto& [p, n] : places) {
            if (n > 1) out.push_back(std::to_string(n) + " cards lie on one place (" + p + ")");
            if (!start_places_.count(p)) out.push_back("a card lies off the dealt places (" + p + ")");
        }
        // Coins: the start plus what the board's moves paid less the fees it took, which is
        // the board's score (the combo-sum bonus, in the score too, pays nothing).
        const nlohmann::json& score = s["score"];
        if (score.is_object() && !score.value("combo_sum_bonus_obtained", false)) {
            const int coins = s["profile"]["Golds"].get<int>();
            const int expected = start_coins_ + score["current_score"].get<int>();
            if (coins != expected)
                out.push_back("coins are " + std::to_string(coins) + ", the start plus the board's score " +
                              std::to_string(expected));
        }
        return out;
    }

  private:
    nlohmann::json state() { return send_({{"cmd", "state"}}); }
    nlohmann::json digest() { return send_({{"cmd", "digest"}})["digest"]; }
    double now() { return send_({{"cmd", "advance"}, {"seconds", 0}}).value("unscaled_time", 0.0); }

    static std::string place(const nlohmann::json& c) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f,%.2f", std::round(c.value("x", 0.0) * 100) / 100 + 0.0,
                      std::round(c.value("y", 0.0) * 100) / 100 + 0.0);
        return buf;
    }

    nlohmann::json input(nlohmann::json req) {
        nlohmann::json kept = req;
        kept["at"] = now();
        inputs_.push_back(std::move(kept));
        return send_(req);
    }

    // Until no move holds the board (or it is over), answering the goals window; at most 10 s.
    void land() {
        for (int i = 0; i < 100; ++i) {
            const nlohmann::json s = state();
            const nlohmann::json& b = s["board"];
            if (!b.is_object() || b.value("game_end", false)) return;
            if (b.value("goals_window_is_open", false)) {
                input({{"cmd", "goals_ok"}});
                continue;
            }
            // With the board's model on, until the scene has shown what it took and come to rest.
            const nlohmann::json& m = b["model"];
            const bool shown = !m.is_object() || !m.value("live", false) || m.value("at_rest", false);
            if (shown && b.value("player_can_move", false) && !s["economy"].value("IsShowDialog", false))
                return;
            // A dialog up with nothing moving: take it down as a player would.
            if (s["dialogs"].is_array() && !s["dialogs"].empty() && i > 20) {
                const nlohmann::json& top = s["dialogs"].back();
                if (top["back"].is_string())
                    input({{"cmd", "press"}, {"button", top["back"]}});
                else if (top["main"].is_string())
                    input({{"cmd", "press"}, {"button", top["main"]}});
            }
            input({{"cmd", "advance"}, {"seconds", 0.1}});
        }
    }

    int pick(int n) { return n <= 0 ? 0 : static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    void random_input() {
        const nlohmann::json b = state()["board"];
        const int cards = b.is_object() ? static_cast<int>(b["cards"].size()) : 0;
        static const char* kKinds[] = {"destroy_one", "destroy_some_card", "bonus_key", "shuffle"};
        static const char* kKeys[] = {"left",  "right", "up", "down", "enter",
                                      "space", "d",     "p",  "u",    "escape"};
        const int roll = pick(100);
        if (roll < 35 && b.is_object() && !b["moves"].empty())
            input(
                {{"cmd", "tap_card"},
                 {"index", b["moves"][static_cast<std::size_t>(pick(static_cast<int>(b["moves"].size())))]}});
        else if (roll < 45)
            input({{"cmd", "tap_card"}, {"index", pick(cards)}});
        else if (roll < 55)
            input({{"cmd", "tap_stock"}});
        else if (roll < 60)
            input({{"cmd", "tap_pile"}});
        else if (roll < 70)
            input({{"cmd", "tap_undo"}});
        else if (const char* kind = kKinds[pick(4)]; roll < 77 && !left_out.count(kind))
            input({{"cmd", "tap_bonus"}, {"kind", kind}});
        else if (roll < 77)
            input({{"cmd", "tap_pile"}});
        else if (roll < 79)
            input({{"cmd", "tap_wild_card"}});
        else if (roll < 81)
            input({{"cmd", "tap_wild_row"}, {"slot", pick(3)}});
        else if (roll < 84)
            input({{"cmd", "offer"}, {"id", pick(3)}});
        else if (roll < 88)
            input({{"cmd", "key"}, {"key", kKeys[pick(10)]}});
        else if (roll < 90)
            input({{"cmd", "tap_outside"}});
        else
            input({{"cmd", "advance"}, {"seconds", 0.05 * pick(16)}});
    }

    Send send_;
    nlohmann::json boot_;
    std::string content_;
    std::mt19937_64 rng_;
    std::string data_dir_;
    nlohmann::json inputs_ = nlohmann::json::array();
    std::set<std::string> start_places_;
    int start_coins_ = 0;
};

}  // namespace test_support
