// Random inputs of every kind (taps anywhere, keys, wheel, drags, the protocol's game commands,
// two in one frame, in mid-flight) while random layers are up (pause, the goals window, a
// rewarded video, the gift window, a bare modal layer). Under a modal layer that stays up
// nothing of the board changes; once everything has landed the counts read from the router
// agree with what is on screen, and no layer outlives what it stands for.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "board/deck.hpp"
#include "input/input_support.hpp"
#include "platform/input.hpp"
#include "platform/input_router.hpp"
#include "platform/routine.hpp"
#include "services/ads_manager.hpp"
#include "services/reward_part.hpp"

namespace input_test {
namespace {

using Soak = GameProtocol;

class Driver {
  public:
    explicit Driver(std::uint32_t seed) : rng_(seed) {}

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    float between(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
    json point() {
        return json::array({static_cast<int>(between(1, 1919)), static_cast<int>(between(1, 1079))});
    }

    // One random input, through the protocol or straight into the host's queue.
    void send(const json& s) {
        static const char* keys[] = {"escape", "enter", "space", "left", "right", "up", "down",
                                     "d",      "p",     "u",     "h",    "tab",   "z"};
        const int cards = s["board"].is_null() ? 0 : static_cast<int>(s["board"]["cards"].size());
        switch (pick(13)) {
            case 0:
            case 1: {
                const json p = point();
                GameProtocol::ask({{"cmd", "tap_point"}, {"x", p[0]}, {"y", p[1]}});
                break;
            }
            case 2:
            case 3:
                GameProtocol::ask({{"cmd", "key"}, {"key", keys[pick(13)]}, {"ctrl", pick(4) == 0}});
                break;
            case 4:
                GameProtocol::ask(
                    {{"cmd", "wheel"}, {"x", point()[0]}, {"y", point()[1]}, {"steps", pick(3) - 1}});
                break;
            case 5:
                GameProtocol::ask(
                    {{"cmd", "drag"}, {"from", point()}, {"to", point()}, {"seconds", between(0, 0.3f)}});
                break;
            case 6:
                if (cards > 0) GameProtocol::ask({{"cmd", "tap_card"}, {"index", pick(cards)}});
                break;
            case 7:
                GameProtocol::ask({{"cmd", pick(2) ? "tap_stock" : "tap_pile"}});
                break;
            case 8: {
                static const char* kinds[] = {"destroy_one", "destroy_some_card", "bonus_key", "shuffle"};
                if (pick(2))
                    GameProtocol::ask({{"cmd", "tap_bonus"}, {"kind", kinds[pick(4)]}});
                else
                    GameProtocol::ask({{"cmd", pick(2) ? "tap_wild_card" : "tap_undo"}});
                break;
            }
            case 9:
                GameProtocol::ask({{"cmd", "offer"}, {"id", pick(3)}});
                break;
            case 10:
                GameProtocol::ask({{"cmd", "press"}, {"button", pick(2) ? "pause" : "continue"}});
                break;
            default: {
                // Two presses and releases in one frame, at random points.
                for (int i = 0; i < 2; ++i) {
                    const json p = point();
                    const pellavo::Vec2 at{p[0].get<float>(), p[1].get<float>()};
                    pellavo::input_pointer_down(at);
                    pellavo::input_pointer_up(at);
                }
                pellavo::Engine::step(pellavo::kFixedStep);
                break;
            }
        }
    }

    // Puts one layer up over the board at rest, or none.
    void cover(pellavo::InputLayerId& bare) {
        deck* d = deck::this_deck;
        if (!d) return;
        switch (pick(6)) {
            case 0:
                GameProtocol::ask({{"cmd", "key"}, {"key", "escape"}});
                break;
            case 1:
                if (d->takes_moves() && !d->goals_window_is_open)
                    pellavo::start_routine(*d, d->Update_goals_window(0));
                break;
            case 2:
                if (AdsManager::Instance().IsRewardAdLoaded())
                    AdsManager::Instance().ShowRewardedAd("", nullptr, nullptr);
                break;
            case 3:
                if (VantisAds* v = VantisAds::my_vantis_ads.get(); v && !v->shown()) {
                    v->time_of_latest_ad_showed = -1e6;
                    v->chance_to_show_me = 100;
                    v->Check_if_show_vantisADS();
                }
                break;
            case 4:
                if (!bare) bare = pellavo::push_input_layer("soak cover", pellavo::LayerKind::window);
                break;
            default:
                break;
        }
    }

  private:
    std::mt19937 rng_;
};

// What covers the board as the screen shows it (not as the router says): the advert, the gift
// window, the goals window, the newest dialog, the test's bare layer; "" when nothing does.
std::string cover_on_screen(const json& s, pellavo::InputLayerId bare) {
    if (!s["ads"]["showing"].is_null()) return "advert";
    if (!s["reward"].is_null()) return "gift window";
    if (!s["dialogs"].empty()) return s["dialogs"].back()["name"];
    if (bare) return "soak cover";
    return "";
}

// What the router says agrees with what shows, once everything has landed.
void expect_consistent(const json& s, int step) {
    SCOPED_TRACE("step " + std::to_string(step));
    int dialogs = 0;
    bool modal = false;
    for (const auto& l : s["input_layers"]) {
        if (l["kind"] == "dialog" && l["closing"] == false) ++dialogs;
        if (l["modal"] == true && l["kind"] != "transition") modal = true;
        // A dialog still up after everything landed is one the player sees and can answer.
        if (l["kind"] == "dialog") EXPECT_EQ(l["closing"], false) << l.dump();
    }
    EXPECT_EQ(s["dialogs_shown"], dialogs);
    EXPECT_EQ(s["economy"]["IsShowDialog"], modal) << s["input_layers"].dump();
    int listed = 0;
    for (const auto& d : s["dialogs"])
        if (d["name"] != "goals") ++listed;
    EXPECT_EQ(listed, dialogs) << s["dialogs"].dump() << s["input_layers"].dump();
}

}  // namespace

TEST_F(Soak, NothingBelowTheTopModalLayerChanges) {
    Driver drive(20270104);
    play(3, {{"ads", "ready"}});
    AdsManager::Instance();
    advance(0.5);
    pellavo::InputLayerId bare = 0;
    int checked = 0;
    std::map<std::string, int> under;
    for (int step = 0; step < 800; ++step) {
        deck* board = deck::this_deck;
        // A board that ended, or a scene that moved on, starts again.
        if (!board || board->game_end) {
            if (bare) pellavo::pop_input_layer(bare);
            bare = 0;
            play(3 + drive.pick(2), {{"ads", "ready"}, {"seed", drive.pick(1000) + 1}});
            AdsManager::Instance();
            continue;
        }
        const bool at_rest = drive.pick(4) != 0;
        if (at_rest) {
            advance(1.5);
            // The windows a player would answer, now and then.
            const json s = state();
            if (!s["ads"]["showing"].is_null() && drive.pick(2) == 0)
                ok({{"cmd", "ad"}, {"action", drive.pick(2) ? "close" : "watch"}});
            if (s["goals"]["open"] == true && drive.pick(2) == 0) ok({{"cmd", "goals_ok"}});
            if (!s["reward"].is_null() && drive.pick(2) == 0 && !s["reward"]["buttons"].empty()) {
                const json& b = s["reward"]["buttons"];
                ask({{"cmd", "reward"}, {"button", b[drive.pick(static_cast<int>(b.size()))]}});
            }
            if (bare && drive.pick(2) == 0) {
                pellavo::pop_input_layer(bare);
                bare = 0;
            }
            // Mostly one cover at a time, so each is the only thing between the inputs and
            // the board; now and then one over another.
            if (drive.pick(2) && (cover_on_screen(state(), bare).empty() || drive.pick(5) == 0))
                drive.cover(bare);
            advance(0.5);  // a dialog told to close by the cover's key has slid out
            expect_consistent(state(), step);
        }
        const json before = state();
        const std::string covered = cover_on_screen(before, bare);
        // Under a cover, longer bursts: the claim is worth more inputs.
        const int burst = covered.empty() ? 1 + drive.pick(3) : 2 + drive.pick(6);
        for (int i = 0; i < burst; ++i) drive.send(before);
        if (!at_rest || covered.empty()) continue;
        advance(1.5);
        // Only a cover that stayed up over a board that was at rest makes a claim.
        if (deck::this_deck.get() != board || cover_on_screen(state(), bare) != covered) continue;
        SCOPED_TRACE("step " + std::to_string(step) + " under " + covered);
        EXPECT_EQ(board_digest(state()), board_digest(before));
        ++checked;
        ++under[covered];
    }
    if (bare) pellavo::pop_input_layer(bare);
    // Enough steps ran under a layer, and under each kind of layer, to mean something.
    EXPECT_GT(checked, 40);
    for (const char* name : {"pause", "goals", "advert", "gift window", "soak cover"})
        EXPECT_GT(under[name], 4) << name;
}

}  // namespace input_test
