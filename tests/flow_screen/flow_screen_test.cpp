// The pause and options dialogs as the desktop host draws them, written as PNGs into the build
// tree (flow_screens/) for looking at, and checked for the panel's colours where it should be.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "board/deck.hpp"
#include "board/play_scene.hpp"
#include "frontend/launcher.hpp"
#include "frontend/options.hpp"
#include "frontend/statistics_dialog.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/resources.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "profile/data_manager.hpp"
#include "profile/statistics.hpp"
#include "services/sound_clips.hpp"
#include "support/game_env.hpp"

namespace {

namespace fs = std::filesystem;
using namespace pellavo;

// Runs area_1 on a fresh profile for `frames` frames; `act` runs before frame `at`.
fs::path shoot(const std::string& name, int at, std::function<void()> act) {
    const fs::path dir = test_support::fresh_test_dir("pellavo-flow-screen");
    const fs::path out = fs::path(PELLAVO_ASSETS_DIR).parent_path() / "flow_screens" / (name + ".png");
    fs::create_directories(out.parent_path());
    sdl::HostOptions host;
    host.width = 1280;
    host.height = 720;
    host.fit_display = false;
    host.screenshot = out.string();
    host.frames = at + 90;
    host.before_frame = [at, act](int frame) {
        if (frame == at) act();
    };
    set_assets_dir(PELLAVO_ASSETS_DIR);
    const int rc = sdl::run(host, [dir] {
        test_support::boot_game(dir, 4);
        detail::clear_scene_registry();
        EXPECT_EQ(board::register_play_scenes(), "");
        DataManager::Load();
        load_scene("area_1");
    });
    EXPECT_EQ(rc, sdl::kExitOk);
    Engine::shutdown();
    detail::clear_scene_registry();
    DataManager::reset();
    fs::remove_all(dir);
    return out;
}

// The colour at a point of the 1280 x 720 shot, given in layout units of the 1920 x 1080 view.
SDL_Color pixel_at(const fs::path& png, float lx, float ly) {
    SDL_Surface* s = IMG_Load(png.string().c_str());
    EXPECT_NE(s, nullptr);
    SDL_Color c{};
    if (!s) return c;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    const int x = static_cast<int>(lx * rgba->w / 1920), y = static_cast<int>((1080 - ly) * rgba->h / 1080);
    const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
    c = {p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    return c;
}

TEST(FlowScreens, PauseAndOptionsDrawOnTheirPanel) {
    if (!sdl::display_expected()) GTEST_SKIP() << "no display";
    // The first Escape answers the goals window that opens level 1, the second pauses.
    const fs::path pause = shoot("pause", 240, [] {
        input_key({"escape"});
        input_key({"escape"});
    });
    // Over a board in play, not over the goals window of level 1.
    const fs::path options = shoot("options", 240, [] {
        if (deck* d = deck::this_deck) d->Goals_window_ok_button();
        frontend::ShowOptions();
    });
    for (const fs::path& p : {pause, options}) {
        SCOPED_TRACE(p.string());
        ASSERT_TRUE(fs::exists(p));
        // The panel's cream face just below the title, left of the middle.
        const SDL_Color c = pixel_at(p, 700, 780);
        EXPECT_GT(c.r, 200);
        EXPECT_GT(c.g, 190);
    }
}

TEST(FlowScreens, StatisticsDialogChartsTheLastBoards) {
    if (!sdl::display_expected()) GTEST_SKIP() << "no display";
    const fs::path shot = shoot("statistics", 240, [] {
        // Twelve boards: won, won, lost, then the same again, the sixth given up.
        for (int i = 0; i < 12; ++i) {
            profile::Statistics::board_moved(i % 3);
            if (i % 3 != 2) {
                profile::Statistics::board_won(10 + i, 600);
            } else {
                if (i == 5) profile::Statistics::board_given_up();
                profile::Statistics::board_lost();
                profile::Statistics::settle();
            }
        }
        frontend::ShowStatistics();
    });
    ASSERT_TRUE(fs::exists(shot));
    // The first bar (a win) stands above the chart's baseline, the third (a loss) hangs below it.
    const SDL_Color won = pixel_at(shot, 525, 360);
    EXPECT_GT(won.g, won.r + 40) << "green bar";
    const SDL_Color lost = pixel_at(shot, 585, 300);
    EXPECT_GT(lost.r, lost.g + 60) << "red bar";
}

}  // namespace
