// The hint bar drawn in a real (offscreen) window: level 1's how-to-play hint with its markers,
// and the stalemate hint over the two highlighted offers.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "board/play_scene.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/sdl/view_math.hpp"
#include "profile/data_manager.hpp"
#include "rules/rules_support.hpp"
#include "support/desktop_events.hpp"
#include "tutorial/tutorial_script.hpp"

using namespace pellavo;
namespace fs = std::filesystem;

namespace {

// One run of the parameterised test: the board and stock to lay out, how long to run it, and the
// step and sentence expected on the deck when the run is over.
struct Shot {
    const char* name;
    int level;
    // Written to Tutorials[3] and Tutorials[4] before the scene is built; the stalemate case sets
    // it so that the how-to-play step does not take the bar first.
    bool how_to_play_done;
    std::vector<rules_test::card_plan> cards;
    std::vector<std::pair<int, int>> stock;
    int tap_stock_at;  // frame of a stock tap, or -1
    // The length of the run. It has to leave time after the stock tap: 330 frames with a tap at
    // 200 gives the hint 130 frames to appear.
    int frames;
    TutorialStep step;
    const char* text;
};

class TutorialScreen : public ::testing::TestWithParam<Shot> {};

TEST_P(TutorialScreen, DrawsTheBarAtTheTop) {
    const Shot& c = GetParam();
    // The process id and the case name keep runs side by side from deleting each other's folder.
    const fs::path dir =
        fs::temp_directory_path() / ("pellavo_tutorial_screen_" + std::to_string(::getpid()) + "_" + c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    test_support::use_offscreen_desktop();
    // When this variable is set, the picture is saved under the case's name in that folder, and
    // the scratch folder is left in place as well.
    const char* keep = std::getenv("PELLAVO_KEEP_SHOT_DIR");
    const fs::path shot = keep ? fs::path(keep) / (std::string(c.name) + ".png") : dir / "shot.png";
    // Filled in by the scene builder inside sdl::run, then read by the frame hook and by the
    // checks after the run. The hook returns early while it is still null.
    deck* d = nullptr;
    sdl::HostOptions o;
    o.width = 1280;
    o.height = 720;
    o.fit_display = false;
    o.screenshot = shot.string();
    o.frames = c.frames;
    o.before_frame = [&](int frame) {
        if (!d) return;
        // The planned stock replaces the dealt one on frame 1, before the tap at frame 200 can
        // draw from it. The second bound stops the loop if the deck holds fewer cards than the
        // plan.
        if (frame == 1)
            for (std::size_t i = 0; i < c.stock.size() && i < d->deck_cards.size(); ++i)
                d->deck_cards[i] = new_card_class(c.stock[i].first, c.stock[i].second);
        // In the stalemate case this draws the 2, the last of two stock cards. Neither 5 nor 2 is
        // one step from a 9 or an 11, so no move is left and the hint follows.
        if (frame == c.tap_stock_at) tap_object(d->game_object());
    };
    int rc = sdl::run(o, [&] {
        test_support::boot_game(dir, 4);
        DataManager::Data.CurrentLevel = c.level;
        DataManager::Data.Tutorials[3] = DataManager::Data.Tutorials[4] = c.how_to_play_done;
        auto s = std::make_shared<board::scene_design>();
        s->name = "area_1";
        s->main_rule_selected = deck::main_rule::chain;
        s->boards_to_use_selected = deck::boards_to_use::current_only;
        s->board = rules_test::make_board(c.cards);
        s->deck_card_left = static_cast<int>(c.stock.size());
        s->show_goals_window_at_start_selected = show_goals_window_at_start::no;
        d = board::build_play_scene(s);
        d->give_an_useful_card_not_less_than_n_new_card_from_the_deck = 100;
    });
    ASSERT_EQ(rc, sdl::kExitOk);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->IsTutorial(), c.step);
    EXPECT_EQ(d->tutorialScript->tutorialText->text, c.text);
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr);
    // A fixed RGBA32 layout makes byte 0 red and byte 2 blue, whatever pixel format the PNG was
    // loaded in.
    SDL_Surface* px = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    // Reads one pixel of the picture from a layout position: layout to screen, then through the
    // 1280 by 720 letterbox, then row times pitch plus four bytes for each column.
    auto at = [&](float x, float y) {
        Vec2 p = sdl::letterbox(1280, 720).to_pixels(layout_to_screen({x, y}));
        return static_cast<const Uint8*>(px->pixels) + static_cast<int>(p.y) * px->pitch +
               static_cast<int>(p.x) * 4;
    };
    // The bar's dark panel hangs from the top, right of its centred line.
    const Uint8* bar = at(960 + 660, 1080 - 8 - 38);
    // The sampled point is layout (1620, 1034), with y growing upward, so it lies 46 units below
    // the top edge.
    EXPECT_LT(bar[0], 90);
    EXPECT_GT(bar[2], bar[0]) << "a dark blue";
    SDL_FreeSurface(px);
    if (!keep) fs::remove_all(dir);
}

using rules_test::at;

// Each name becomes part of the test name, the scratch folder and the kept picture, so names must
// differ and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tutorial, TutorialScreen,
    ::testing::Values(Shot{"level1_how_to_play",
                           1,
                           false,
                           {at(1, 0, 6), at(3, 1, 4), at(5, 2, 9), at(7, 3, 11), at(2, 1, 1, 1),
                            at(6, 2, 6, 1)},
                           {{0, 5}, {1, 2}, {2, 3}},
                           -1,
                           240,
                           TutorialStep::HowToPlay,
                           "Tap on a card one digit higher or lower than the bottom card."},
                      Shot{"stalemate_more_cards",
                           2,
                           true,
                           {at(1, 0, 9), at(3, 1, 11), at(5, 2, 9)},
                           {{0, 5}, {1, 2}},
                           200,
                           330,
                           TutorialStep::MoreCard,
                           "You may pay coins or watch an ad to add more cards to the deck!"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
