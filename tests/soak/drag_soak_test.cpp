// Random drags at random moments: cards of every kind (free, covered, gone) carried to the pile,
// to other cards and to random points, quick or held across other inputs (keys, taps, draws,
// undo, Escape and the goals window opening mid-drag), the keys' carry too, under the three
// rules. Once everything has landed: nothing is lifted, every card's pictures are back on it, no
// card's object ever moved, the board's counts agree, and under a dialog that stayed up the
// board did not change at all. PELLAVO_SOAK_SEED=N runs another sequence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "board/deck.hpp"
#include "input/input_support.hpp"
#include "platform/routine.hpp"

namespace input_test {
namespace {

using DragSoak = GameProtocol;

class Driver {
  public:
    explicit Driver(std::uint32_t seed) : rng_(seed) {}
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    double between(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }

    json target(int cards) {
        switch (pick(4)) {
            case 0:
            case 1:
                return "pile";
            case 2:
                return {{"card", pick(cards)}};
            default:
                return json::array({pick(1900) + 10, pick(1060) + 10});
        }
    }

    // One random input; the requests sent are kept for the failure message.
    void send(const json& s) {
        const int cards = static_cast<int>(s["board"]["cards"].size());
        const bool held = s["board"]["drag"].is_object() && s["board"]["drag"]["by"] == "pointer" &&
                          s["board"]["drag"]["card"].is_number();
        static const char* keys[] = {"m",  "m",    "enter", "escape", "left", "right",
                                     "up", "down", "d",     "u",      "space"};
        const int roll = pick(100);
        json r;
        if (roll < 40) {
            // A drag: from a card (often one that can be played), or on from a held press.
            const json& moves = s["board"]["moves"];
            const int card =
                !moves.empty() && pick(2)
                    ? moves[static_cast<std::size_t>(pick(static_cast<int>(moves.size())))].get<int>()
                    : pick(cards);
            r = {{"cmd", "drag"},
                 {"to", target(cards)},
                 {"seconds", pick(3) == 0 ? 0.0 : between(0, 0.3)},
                 {"hold", pick(3) == 0}};
            if (!pellavo::input().pointer_down) r["card"] = card;
        } else if (roll < 55) {
            r = {{"cmd", "key"}, {"key", keys[pick(11)]}, {"ctrl", pick(8) == 0}};
        } else if (roll < 70 && !s["board"]["moves"].empty()) {
            const json& moves = s["board"]["moves"];
            r = {{"cmd", "tap_card"},
                 {"index", moves[static_cast<std::size_t>(pick(static_cast<int>(moves.size())))]}};
        } else if (roll < 78) {
            r = {{"cmd", pick(3) ? "tap_stock" : "tap_undo"}};
        } else if (roll < 82 && held) {
            // The game opens a window by itself while a card is carried.
            if (deck* d = deck::this_deck; d && !d->goals_window_is_open)
                pellavo::start_routine(*d, d->Update_goals_window(0));
            r = {{"cmd", "advance"}, {"seconds", 0}};
        } else {
            r = {{"cmd", "advance"}, {"seconds", 0.05 * pick(8)}};
        }
        sent.push_back(r);
        const json a = GameProtocol::ask(r);
        if (a.contains("drop")) ++(a["drop"]["back"] == true ? put_back : dropped);
    }

    json sent = json::array();
    int dropped = 0, put_back = 0;

  private:
    std::mt19937 rng_;
};

// The board at rest after the drags: let go of a held press, answer what is up, let it land.
void land(Driver& drive) {
    if (pellavo::input().pointer_down) GameProtocol::ask({{"cmd", "drag"}, {"to", json::array({960, 540})}});
    // A card left hanging on the keys is put back as a player would, by Escape.
    if (const json dr = GameProtocol::state()["board"]["drag"]; dr.is_object() && dr["by"] == "keys")
        GameProtocol::ask({{"cmd", "key"}, {"key", "escape"}});
    for (int i = 0; i < 60; ++i) {
        GameProtocol::advance(0.25);
        const json s = GameProtocol::state();
        if (s["board"].is_null() || s["board"]["game_end"] == true) return;
        if (s["board"]["goals_window_is_open"] == true) {
            GameProtocol::ask({{"cmd", "goals_ok"}});
            continue;
        }
        if (!s["dialogs"].empty()) {
            const json& top = s["dialogs"].back();
            if (top["back"].is_string()) GameProtocol::ask({{"cmd", "press"}, {"button", top["back"]}});
            continue;
        }
        if (s["board"]["player_can_move"] == true) {
            GameProtocol::advance(0.5);  // a card flying back lands
            return;
        }
    }
    (void)drive;
}

std::vector<std::string> broken(const json& s, const json& places) {
    std::vector<std::string> out;
    const json& b = s["board"];
    if (!b["drag"].is_null()) out.push_back("a card is still lifted: " + b["drag"].dump());
    int active = 0, web = 0;
    for (const auto& c : b["cards"]) {
        if (c["active"] != true) continue;
        ++active;
        if (c["padlock"] == "web") web += std::max(0, c["hp"].get<int>());
        const std::size_t i = c["index"];
        if (c["x"] != places[i][0] || c["y"] != places[i][1])
            out.push_back("card " + std::to_string(i) + "'s object moved");
    }
    if (active + web !=
        b["current_total_card_on_board"].get<int>() + b["current_total_padlock_hp_on_board"].get<int>())
        out.push_back("the board's count disagrees with its cards");
    const json& cur = b["current"];
    if (cur.is_object() && cur["board_card"].is_number_integer()) {
        const json& c = b["cards"][cur["board_card"].get<std::size_t>()];
        if (c["active"] == true && c["padlock"] != "web")
            out.push_back("a card is on the pile and on the board");
    }
    if (deck* d = deck::this_deck)
        for (const auto& r : d->cards_on_board)
            if (const card* c = r.get(); c && c->my_face) {
                const pellavo::Vec3 p = c->my_face->transform().local_position();
                // At its place, or lifted a little under the mouse (the hover).
                const bool home = p.x == 0 && p.z == 0 && (p.y == 0 || std::abs(p.y - 0.08f) < 1e-4f);
                if (!home || c->my_face->sorting_order >= 30)
                    out.push_back(c->game_object().name() + "'s pictures are not back on it");
            }
    return out;
}

}  // namespace

TEST_F(DragSoak, RandomDragsAtRandomMomentsLandWhole) {
    Driver drive(std::getenv("PELLAVO_SOAK_SEED")
                     ? static_cast<std::uint32_t>(std::atoi(std::getenv("PELLAVO_SOAK_SEED")))
                     : 20270105);
    int bursts = 0, under_dialog = 0;
    for (int level : {5, 25, 45, 8, 30}) {
        for (int round = 0; round < 3; ++round) {
            const int seed = drive.pick(1000) + 1;
            play(level, {{"seed", seed}});
            json s = state();
            json places = json::array();
            for (const auto& c : s["board"]["cards"]) places.push_back(json::array({c["x"], c["y"]}));
            for (int burst = 0; burst < 25; ++burst) {
                s = state();
                if (s["board"].is_null() || s["board"]["game_end"] == true) break;
                // Now and then the whole burst runs under the pause dialog: nothing may change.
                const bool paused = drive.pick(5) == 0;
                if (paused) {
                    ask({{"cmd", "key"}, {"key", "escape"}});
                    advance(1.1);
                    s = state();
                }
                const bool covered =
                    paused && !s["dialogs"].empty() && s["dialogs"].back()["name"] == "pause";
                const json before = board_digest(s);
                drive.sent.clear();
                const int n = 1 + drive.pick(8);
                for (int i = 0; i < n; ++i) drive.send(state());
                if (covered && !state()["dialogs"].empty() && state()["dialogs"].back()["name"] == "pause") {
                    if (pellavo::input().pointer_down) ask({{"cmd", "drag"}, {"to", "pile"}});
                    advance(1.0);
                    EXPECT_EQ(board_digest(state()), before) << "under the pause: " << drive.sent.dump();
                    ++under_dialog;
                }
                land(drive);
                s = state();
                if (s["board"].is_null()) break;
                const std::vector<std::string> faults = broken(s, places);
                EXPECT_TRUE(faults.empty()) << "level " << level << " seed " << seed << ": " << faults.front()
                                            << "\nafter " << drive.sent.dump();
                if (!faults.empty()) return;
                ++bursts;
            }
        }
    }
    EXPECT_GT(bursts, 150);
    // The drags did land somewhere, and came back too.
    EXPECT_GT(drive.dropped, 10);
    EXPECT_GT(drive.put_back, 30);
    EXPECT_GT(under_dialog, 10);
}

}  // namespace input_test
