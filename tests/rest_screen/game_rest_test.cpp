// The real game in the desktop host (offscreen driver, real time) comes to rest: once the
// opening, the deal and the goals window have settled, nothing is drawn until something
// happens. A component that asks for every frame with nothing to do shows up here as presents
// counting on by the frame rate.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/game_setup.hpp"
#include "board/deck.hpp"
#include "frontend/help_dialogs.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/sdl/view_math.hpp"
#include "platform/ui.hpp"
#include "profile/data_manager.hpp"
#include "support/desktop_game.hpp"

using namespace pellavo;
using namespace test_support;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 960, kHeight = 540;
// Rest: the engine has had no work for this long (real seconds); then presents are watched
// for kWatch seconds. A phase that never rests gives up after kSettleLimit.
constexpr double kQuiet = 0.5, kWatch = 2.0, kSettleLimit = 15.0;

double now_s() { return SDL_GetTicks64() / 1000.0; }

// One watch at rest: how many frames were drawn over kWatch seconds, and what kept the engine
// busy if it never rested.
struct Watch {
    bool rested = false;
    int drawn = -1;
    std::vector<std::string> busy;
};

class GameRest : public test_support::DesktopGame {
  protected:
    GameRest() : DesktopGame("pellavo_game_rest") {}

    // Boots the game into `scene` as the desktop does and watches it at rest; `between(i)` runs
    // after watch i (it may press something) and says whether to watch again.
    std::vector<Watch> run(const std::string& scene, const std::function<bool(int)>& between) {
        std::vector<Watch> watches(1);
        sdl::HostOptions::Stats stats;
        double quiet_since = -1, phase_began = -1, watch_began = -1;
        int presents_at = 0;
        bool done = false;
        sdl::HostOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.fit_display = false;
        o.seconds = 4 * kSettleLimit;
        o.stats = &stats;
        o.before_frame = [&](int) {
            if (done || !Engine::booted()) return;
            const double t = now_s();
            if (phase_began < 0) phase_began = t;
            Watch& w = watches.back();
            if (watch_began < 0) {
                const bool quiet = Engine::next_work_in() > 0;
                if (!quiet) quiet_since = -1;
                if (quiet && quiet_since < 0) quiet_since = t;
                const bool settled = quiet && t - quiet_since >= kQuiet;
                if (!settled && t - phase_began < kSettleLimit) return;
                w.rested = settled;
                if (!settled) w.busy = Engine::busy_with();
                watch_began = t;
                presents_at = stats.presents;
                return;
            }
            if (t - watch_began < kWatch) return;
            w.drawn = stats.presents - presents_at;
            const int index = static_cast<int>(watches.size()) - 1;
            if (between && between(index)) {
                watches.emplace_back();
                watch_began = quiet_since = -1;
                phase_began = t;
                return;
            }
            done = true;
            push_quit();
        };
        const int rc = sdl::run(o, [&] {
            app::register_game();
            app::use_desktop_services();
            EngineConfig config;
            config.data_dir = dir / "data";
            config.assets_dir = PELLAVO_ASSETS_DIR;
            config.seed = 7;
            Engine::boot(config);
            // A player past the lessons and the first rule dialog: what rests here is the board
            // itself (the hint's pulsing marker moves on purpose; the rule dialog has its own
            // tests).
            frontend::auto_how_to_play = false;
            app::game_boot(Json{{"scene", scene}, {"tutorials", Json(std::vector<bool>(12, true))}});
            load_scene(scene);
        });
        EXPECT_EQ(rc, sdl::kExitOk);
        return watches;
    }

    static std::string joined(const std::vector<std::string>& lines) {
        std::string s;
        for (const auto& l : lines) s += "\n  " + l;
        return s;
    }
};

// Clicks a button where the window shows it (two turns: press, then release).
struct Click {
    int step = 0;
    Vec2 px{};
    void aim(const RectTransform& rt) {
        px = sdl::letterbox(kWidth, kHeight).to_pixels(layout_to_screen(rt.rect().center()));
    }
};

}  // namespace

TEST_F(GameRest, ThePlaySceneRestsWithTheGoalsWindowUpAndAfterItsOk) {
    bool window_was_open = false, window_closed = false;
    const auto watches = run("area_1", [&](int index) {
        if (index > 0) {
            const deck* d = deck::this_deck;
            window_closed = d && !(d->goals_screen.get() && d->goals_screen->active_in_hierarchy());
            return false;
        }
        deck* d = deck::this_deck;
        Button* ok = d ? d->goals_ok_button.get() : nullptr;
        window_was_open = d && d->goals_screen.get() && d->goals_screen->active_in_hierarchy();
        auto* rt = ok ? ok->game_object().get_component<RectTransform>() : nullptr;
        if (!rt) return false;
        Click c;
        c.aim(*rt);
        push_button(SDL_MOUSEBUTTONDOWN, c.px);
        push_button(SDL_MOUSEBUTTONUP, c.px);
        return true;
    });
    ASSERT_EQ(watches.size(), 2u) << "the goals window's OK button was not found";
    EXPECT_TRUE(window_was_open) << "level 1 opens with its goals window";
    EXPECT_TRUE(window_closed) << "the OK click closed the goals window";
    for (std::size_t i = 0; i < watches.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "the goals window up" : "after its OK");
        EXPECT_TRUE(watches[i].rested) << "busy:" << joined(watches[i].busy);
        EXPECT_EQ(watches[i].drawn, 0) << "frames drawn over " << kWatch << " s at rest";
    }
}

TEST_F(GameRest, TheMenuRests) {
    const auto watches = run("MainMenu", {});
    ASSERT_EQ(watches.size(), 1u);
    EXPECT_TRUE(watches[0].rested) << "busy:" << joined(watches[0].busy);
    EXPECT_EQ(watches[0].drawn, 0) << "frames drawn over " << kWatch << " s at rest";
}
