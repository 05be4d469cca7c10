// The goals window drawn in a real (offscreen) window over a dealt board: the panel, one line
// per goal with its box, the tick of a goal already met, and the OK button.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "board/play_scene.hpp"
#include "platform/engine.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/sdl/view_math.hpp"
#include "profile/data_manager.hpp"
#include "rules/rules_support.hpp"
#include "support/desktop_events.hpp"

using namespace pellavo;
namespace fs = std::filesystem;

// Builds a board with three goals inside the host's start callback, marks the second goal as met,
// and lets the host run to its exit and write a screenshot. The picture is then loaded back and
// sampled at a handful of layout points, each compared by colour rather than against a stored
// image. The goals set on the scene and the geometry worked out for sampling must agree, since
// rows and panel height follow from the goal list.
TEST(GoalsWindowScreen, ShowsItsLinesWithTheMetGoalTicked) {
    const fs::path dir = fs::temp_directory_path() / ("pellavo_goals_screen_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    test_support::use_offscreen_desktop();
    // A path in PELLAVO_KEEP_SHOT replaces the one in the temporary directory, so the picture can
    // outlive the cleanup at the end.
    const fs::path shot =
        std::getenv("PELLAVO_KEEP_SHOT") ? fs::path(std::getenv("PELLAVO_KEEP_SHOT")) : dir / "shot.png";
    // Declared outside the callback, which fills it by reference, so the check after the run can
    // tell that a board was built.
    deck* d = nullptr;
    sdl::HostOptions o;
    o.width = 1280;
    o.height = 720;
    o.fit_display = false;
    o.screenshot = shot.string();
    o.frames = 150;
    int rc = sdl::run(o, [&] {
        test_support::boot_game(dir, 4);
        using rules_test::at;
        auto s = std::make_shared<board::scene_design>();
        s->name = "area_2";
        s->main_rule_selected = deck::main_rule::matchSameRank;
        s->boards_to_use_selected = deck::boards_to_use::current_only;
        s->board = rules_test::make_board({at(1, 0, 3), at(2, 1, 3), at(3, 2, 8), at(4, 3, 8), at(5, 0, 11),
                                           at(6, 2, 11), at(2, 1, 6, 1), at(4, 3, 6, 1)});
        s->deck_card_left = 12;
        // The order matters below: the combo length is at index 1, so its row is sampled for the
        // tick, and index 0 is sampled as an open goal.
        s->win_condition_selected = {win_condition::collect_all_cards, win_condition::reach_this_combo_length,
                                     win_condition::reach_this_combo_sum};
        s->number_of_win_conditions = 3;
        s->reach_this_combo_length_target = 3;
        s->reach_this_combo_sum_target = 1500;
        s->show_goals_window_at_start_selected = show_goals_window_at_start::always;
        // Goals counted over the level keep what was met before this board started.
        s->win_condition_must_be_reach_selected =
            win_condition_must_be_reach::as_sum_of_all_boards_into_array;
        d = board::build_play_scene(s);
        d->This_win_condition_is_satisfied(win_condition::reach_this_combo_length);
    });
    ASSERT_EQ(rc, sdl::kExitOk);
    ASSERT_NE(d, nullptr);
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr);
    // RGBA32 fixes the byte order whatever the PNG held: byte 0 is red, 1 green, 2 blue, four
    // bytes a pixel.
    SDL_Surface* px = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    auto at = [&](float x, float y) {
        Vec2 p = sdl::letterbox(1280, 720).to_pixels(layout_to_screen({x, y}));
        return static_cast<const Uint8*>(px->pixels) + static_cast<int>(p.y) * px->pitch +
               static_cast<int>(p.x) * 4;
    };
    // Panel: 1100 wide, its lines from 190 below its top, 96 apart; the box at the line's left.
    const float panel_h = 190 + 190 + 3 * 96;
    // Layout y grows upwards here: panel_h is 668, so the top is 874 and the bottom 206.
    const float top = 540 + panel_h / 2;
    const float box_x = 960 - 460 + 38;
    // Row 0 comes to 656 and row 1 to 560.
    auto line_y = [&](int j) { return top - 190 + 20 - 48 - 96.0f * static_cast<float>(j); };
    const Uint8* cream = at(960 + 300, line_y(0));
    EXPECT_GT(cream[0], 220);
    EXPECT_GT(cream[1], 200);
    const Uint8* tick = at(box_x, line_y(1) - 6);
    EXPECT_GT(tick[1], tick[0] + 40) << "the met goal's box holds the green tick";
    const Uint8* open_box = at(box_x, line_y(0));
    EXPECT_GT(open_box[0], 200) << "an open goal's box is empty";
    const Uint8* ok = at(960, 540 - panel_h / 2 + 56 + 30);
    EXPECT_GT(ok[1], ok[0]) << "the green OK button";
    // The panel spans x from 410 to 1510, so x 40 lies outside it.
    const Uint8* dimmed = at(40, 300);
    EXPECT_LT(dimmed[0] + dimmed[1] + dimmed[2], 150) << "the table under the backdrop is dimmed";
    // The sampled pointers point into px, so it is freed only after the last check.
    SDL_FreeSurface(px);
    Engine::shutdown();
    DataManager::reset();
    fs::remove_all(dir);
}
