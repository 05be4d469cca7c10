// The result dialog (won, coins in flight, and lost) and the board's message dialog as the
// desktop draws them over a real play scene: the dimmed table around, the light panel in the
// middle. Set
// PELLAVO_KEEP_SHOT=DIR to keep the pictures.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "board/deck.hpp"
#include "board/play_scene.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/sdl/view_math.hpp"
#include "platform/ui.hpp"
#include "profile/data_manager.hpp"
#include "profile/tutorial_step.hpp"
#include "services/sound_clips.hpp"
#include "support/desktop_events.hpp"

using namespace pellavo;
namespace fs = std::filesystem;

namespace {

struct Shot {
    SDL_Surface* s = nullptr;
    explicit Shot(const fs::path& f) {
        if (SDL_Surface* l = IMG_Load(f.c_str())) {
            s = SDL_ConvertSurfaceFormat(l, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(l);
        }
    }
    ~Shot() {
        if (s) SDL_FreeSurface(s);
    }
    // Brightness (0..765) at a layout point.
    int at(float x, float y) const {
        Vec2 p = sdl::letterbox(s->w, s->h).to_pixels(layout_to_screen({x, y}));
        auto* px = static_cast<const Uint8*>(s->pixels) + static_cast<int>(p.y) * s->pitch +
                   static_cast<int>(p.x) * 4;
        return px[0] + px[1] + px[2];
    }
};

enum class Show { win, loss, message };

// Renders area 1 and, `frames_after` frames before the picture, ends its board (won or lost) or
// shows the no-video message.
fs::path render(const fs::path& dir, Show what, int frames_after) {
    const fs::path keep = std::getenv("PELLAVO_KEEP_SHOT") ? fs::path(std::getenv("PELLAVO_KEEP_SHOT")) : dir;
    const char* names[] = {"result_win.png", "result_lose.png", "message.png"};
    const fs::path shot = keep / names[static_cast<int>(what)];
    sdl::HostOptions o;
    o.width = 1280;
    o.height = 720;
    o.fit_display = false;
    o.screenshot = shot.string();
    constexpr int kEndAt = 200;
    o.frames = kEndAt + frames_after;
    o.before_frame = [what](int frame) {
        if (frame != kEndAt) return;
        deck* d = deck::this_deck;
        if (!d) return;
        // The first board's goals window has had its look: closed as a player would.
        if (d->goals_window_is_open) d->Goals_window_ok_button();
        if (what == Show::message) return d->showNoVideoDialog("No video availble");
        if (what == Show::win) d->This_win_condition_is_satisfied(win_condition::collect_all_cards);
        d->Show_end_screen(true);
    };
    const int rc = sdl::run(o, [&] {
        EngineConfig config;
        config.data_dir = dir / "data";
        config.assets_dir = PELLAVO_ASSETS_DIR;
        config.seed = 3;
        Engine::boot(config);
        DataManager::set_data_dir(dir / "data");
        DataManager::reset();
        DataManager::Data.CurrentLevel = 1;
        DataManager::Data.currentArea = 1;
        DataManager::Data.Golds = 1250;
        DataManager::Data.Tutorials[static_cast<std::size_t>(TutorialStep::HowToPlay)] = true;
        ASSERT_EQ(board::register_play_scenes(), "");
        load_scene("area_1");
    });
    EXPECT_EQ(rc, sdl::kExitOk);
    return shot;
}

}  // namespace

TEST(ResultDialogShot, AWinALossAndAMessageDrawOverADimmedTable) {
    test_support::use_offscreen_desktop();
    const fs::path dir = fs::temp_directory_path() / ("pellavo_result_shot_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (Show what : {Show::win, Show::loss, Show::message}) {
        SCOPED_TRACE(static_cast<int>(what));
        // Win: mid-flight, the coins just leaving the total line. The others: settled.
        Shot s(render(dir, what, what == Show::win ? 75 : 90));
        ASSERT_NE(s.s, nullptr);
        EXPECT_LT(s.at(1800, 540), 200) << "the table beside the dialog is dimmed";
        EXPECT_GT(s.at(960, 640), 450) << "the panel is light";
        pellavo::detail::clear_scene_registry();
    }
    fs::remove_all(dir);
}
