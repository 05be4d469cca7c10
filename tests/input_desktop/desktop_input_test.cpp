// The real game in the desktop host (offscreen driver): a mouse click on the menu's gift opens the
// bonus dialog, a press and release in one frame over the shop button (as touchpads send) opens
// the shop and leaves it open, and Ctrl+Q (or the Quit button's request) quits from the launcher and the
// menu's opening circle; the advert between boards closes at the end of its countdown.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/game_setup.hpp"
#include "board/card_drag.hpp"
#include "board/deck.hpp"
#include "frontend/dialog_registry.hpp"
#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/sdl/view_math.hpp"
#include "platform/ui.hpp"
#include "profile/data_manager.hpp"
#include "services/ads_manager.hpp"
#include "support/desktop_game.hpp"

using namespace pellavo;
using namespace test_support;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 960, kHeight = 540;

// Where the window shows an object's rectangle.
Vec2 pixel_of(const char* name) {
    GameObject* g = GameObject::find(name);
    auto* rt = g ? g->get_component<RectTransform>() : nullptr;
    if (!rt) return {-1, -1};
    return sdl::letterbox(kWidth, kHeight).to_pixels(layout_to_screen(rt->rect().center()));
}

std::string top_dialog_name() {
    frontend::DialogInfo* d = frontend::top_dialog();
    return d ? d->name : "";
}

class DesktopInput : public test_support::DesktopGame {
  protected:
    DesktopInput() : DesktopGame("pellavo_desktop_input") {}

    // Runs the game from `scene`; `turn(i)` runs at the start of each turn of the loop (which
    // turns at least every 1/60 s while it is set) and may push events.
    int run(const std::string& scene, const std::function<void(int)>& turn, sdl::HostOptions::Stats* stats,
            Json request = Json::object()) {
        sdl::HostOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.fit_display = false;
        o.seconds = 30;
        o.stats = stats;
        o.before_frame = [&](int i) {
            if (Engine::booted()) turn(i);
        };
        return sdl::run(o, [&] {
            app::register_game();
            app::use_desktop_services();
            EngineConfig config;
            config.data_dir = dir / "data";
            config.assets_dir = PELLAVO_ASSETS_DIR;
            config.seed = 7;
            Engine::boot(config);
            request["scene"] = scene;
            request["tutorials"] = Json(std::vector<bool>(12, true));
            app::game_boot(request);
            load_scene(scene);
        });
    }
};

}  // namespace

TEST_F(DesktopInput, TheGiftTakesAClickAndAOneFrameClickOpensTheShopForGood) {
    std::vector<std::string> seen;
    int phase = 0, at = 0;
    sdl::HostOptions::Stats stats;
    const int rc = run(
        "MainMenu",
        [&](int i) {
            // Each phase waits a second and a half of turns (the opening circle, a slide-in).
            if (i - at < 90) return;
            at = i;
            switch (phase++) {
                case 0:
                    push_button(SDL_MOUSEBUTTONDOWN, pixel_of("bonus"));
                    push_button(SDL_MOUSEBUTTONUP, pixel_of("bonus"));
                    break;
                case 1:
                    seen.push_back(top_dialog_name());
                    push_key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
                    break;
                case 2:
                    seen.push_back(top_dialog_name());
                    // Both in one turn: the host hands them to one engine frame.
                    push_button(SDL_MOUSEBUTTONDOWN, pixel_of("shopButton"));
                    push_button(SDL_MOUSEBUTTONUP, pixel_of("shopButton"));
                    break;
                case 3:
                case 4:
                    seen.push_back(top_dialog_name());
                    break;
                default:
                    push_quit();
            }
        },
        &stats);
    EXPECT_EQ(rc, sdl::kExitOk);
    EXPECT_EQ(seen, (std::vector<std::string>{"bonus", "", "shop", "shop"}));
}

// The stage screens' Quit asks the host to close (sdl::request_quit): it goes as soon as Ctrl+Q.
TEST_F(DesktopInput, CtrlQAndQuitGoAtOnceFromTheLauncherAndTheOpeningCircle) {
    struct Case {
        const char* scene;
        int press_at;  // turns after start: inside the launcher's logo, the menu's circle
        void (*ask)();
    };
    const auto push_ctrl_q = [] { push_key(SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL); };
    for (const Case c : {Case{"Launcher", 10, +push_ctrl_q}, Case{"MainMenu", 5, +push_ctrl_q},
                         Case{"Launcher", 10, sdl::request_quit}}) {
        SCOPED_TRACE(c.scene);
        sdl::HostOptions::Stats stats;
        int pressed_at = -1;
        const int rc = run(
            c.scene,
            [&](int i) {
                if (i == c.press_at) {
                    pressed_at = i;
                    c.ask();
                }
            },
            &stats);
        EXPECT_EQ(rc, sdl::kExitOk);
        ASSERT_GE(pressed_at, 0);
        EXPECT_LE(stats.turns - pressed_at, 2) << "turns after Ctrl+Q";
        Engine::shutdown();
        detail::clear_scene_registry();
    }
}

// After a won board, the placeholder advert between boards closes by itself at the end of its
// countdown, and the game goes on.
TEST_F(DesktopInput, AfterAWinTheAdvertBetweenBoardsClosesAtTheEndOfItsCountdown) {
    int phase = 0;
    Uint64 shown_at = 0, closed_at = 0;
    std::string after;
    sdl::HostOptions::Stats stats;
    const int rc = run(
        "area_1",
        [&](int i) {
            deck* d = deck::this_deck;
            const std::string showing = ads_service().showing();
            switch (phase) {
                case 0:
                    if (d && d->game_started && AdsManager::Existing() &&
                        AdsManager::Existing()->IsInterstitialLoaded()) {
                        start_routine(*d, d->You_win());
                        phase = 1;
                    } else if (i % 60 == 0) {
                        push_key(SDLK_RETURN,
                                 SDL_SCANCODE_RETURN);  // the lesson and the goals window wait for a press
                    }
                    break;
                case 1:
                    if (top_dialog_name() == "result" && i % 60 == 0) {
                        push_key(SDLK_RETURN, SDL_SCANCODE_RETURN);
                        phase = 2;
                    }
                    break;
                case 2:
                    if (!showing.empty()) {
                        shown_at = SDL_GetTicks64();
                        phase = 3;
                    }
                    break;
                case 3:
                    if (showing.empty()) {
                        closed_at = SDL_GetTicks64();
                        phase = 4;
                    } else if (SDL_GetTicks64() - shown_at > 15000) {
                        push_quit();
                    }
                    break;
                default:
                    push_quit();
            }
        },
        &stats, Json{{"level", 1}});
    EXPECT_EQ(rc, sdl::kExitOk);
    EXPECT_EQ(phase, 4);
    EXPECT_LT(closed_at - shown_at, 7000u);
}

// A card dragged by the mouse in the desktop host: lifted over everything while its object stays
// put, and played when it is let go on the pile.
TEST_F(DesktopInput, AMouseDragCarriesACardOntoThePile) {
    int phase = 0, fits = -1, step = 0;
    Vec2 from{}, to{};
    Vec3 home{};
    bool lifted_over_pile = false, played = false;
    auto pixel = [](Vec3 world) {
        return sdl::letterbox(kWidth, kHeight).to_pixels(main_camera().world_to_screen(world.xy()));
    };
    sdl::HostOptions::Stats stats;
    const int rc = run(
        "area_1",
        [&](int i) {
            deck* d = deck::this_deck;
            if (!d) return;
            switch (phase) {
                case 0: {
                    if (!d->game_started || !d->player_can_move || d->goals_window_is_open) {
                        if (i % 60 == 0) push_key(SDLK_RETURN, SDL_SCANCODE_RETURN);
                        return;
                    }
                    const std::vector<int> moves = d->CheckAllAvaibleMoves(*d->selected_card);
                    if (moves.empty()) return;
                    fits = moves.front();
                    home = d->GetCardByIndex(fits)->transform().position();
                    from = pixel(home);
                    to = pixel(d->target_new_card->transform().position());
                    push_button(SDL_MOUSEBUTTONDOWN, from);
                    phase = 1;
                    break;
                }
                case 1:
                    if (++step <= 12) {
                        push_motion(from + (to - from) * (static_cast<float>(step) / 12));
                        return;
                    }
                    if (board::card_drag* drag = board::card_drag::in_scene();
                        drag && drag->carried() == fits) {
                        card* c = d->GetCardByIndex(fits);
                        const Vec3 face = c->my_face->transform().position();
                        const Vec3 pile = d->target_new_card->transform().position();
                        lifted_over_pile =
                            c->transform().position() == home && c->my_face->sorting_order >= 30 &&
                            std::abs(face.x - pile.x) < 0.3f && std::abs(face.y - pile.y) < 0.3f;
                    }
                    push_button(SDL_MOUSEBUTTONUP, to);
                    phase = 2;
                    break;
                case 2:
                    played = !d->GetCardByIndex(fits)->game_object().active_self() &&
                             d->current_deck_card->board_card.get() == d->GetCardByIndex(fits);
                    push_quit();
                    phase = 3;
                    break;
                default:
                    break;
            }
        },
        &stats, Json{{"level", 5}});
    EXPECT_EQ(rc, sdl::kExitOk);
    ASSERT_GE(fits, 0) << "the board never took moves";
    EXPECT_TRUE(lifted_over_pile) << "carried over the pile, drawn above the table";
    EXPECT_TRUE(played);
}
