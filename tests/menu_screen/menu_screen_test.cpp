// The menu as the desktop host draws it (SDL's offscreen driver, software renderer): the level
// grid, the confirmation with a coin cost and with a ticket, and the circle half shut. The
// pictures stay in the build's menu_screens/ for a look (per build: several checkouts may run
// their tests at once).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "board/play_scene.hpp"
#include "frontend/dialog_registry.hpp"
#include "frontend/main_menu.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "profile/data_manager.hpp"
#include "services/sound_clips.hpp"
#include "support/picture.hpp"
#include "support/screen_shot.hpp"

namespace {

namespace fs = std::filesystem;
using namespace pellavo;

using test_support::Picture;
using test_support::Rgb;

class MenuScreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        test_support::use_offscreen_desktop();
        shots = fs::path(PELLAVO_ASSETS_DIR).parent_path() / "menu_screens";
        fs::create_directories(shots);
    }
    void TearDown() override {
        Engine::shutdown();
        detail::clear_scene_registry();
        DataManager::reset();
    }

    // Runs the menu for `frames` frames with a profile of `golds` coins and `tickets`; `at` is
    // called before each frame.
    fs::path shoot(const std::string& name, int frames, int golds, int tickets,
                   std::function<void(int frame)> at = {}) {
        return test_support::shoot_game(
            shots / (name + ".png"), frames,
            [&] {
                DataManager::Data.MaxLevel = 6;
                DataManager::Data.Golds = golds;
                DataManager::Data.freeTick = tickets;
                detail::clear_scene_registry();
                frontend::register_main_menu_scene();
                EXPECT_EQ(board::register_play_scenes(), "");
                load_scene(frontend::kMenuScene);
            },
            std::move(at));
    }
    static void press(const std::string& button) {
        if (frontend::DialogInfo* d = frontend::top_dialog()) d->press(button);
    }
    static bool dark(Rgb c) { return c.r + c.g + c.b < 30; }
    static bool light(Rgb c) { return c.r > 200 && c.g > 180 && c.b > 140; }

    static inline fs::path shots;
};

TEST_F(MenuScreen, TheLevelGrid) {
    frontend::set_shop_opener([] {});  // shows the shop button
    Picture p(shoot("menu", 80, 13000, 0));
    frontend::set_shop_opener(nullptr);
    ASSERT_TRUE(p.ok());
    EXPECT_FALSE(dark(p.at(960, 540))) << "the circle is open";
    EXPECT_FALSE(dark(p.at(20, 20))) << "corners too";
    // Level 1's button is green.
    const Rgb open = p.at(180, 505);
    EXPECT_GT(open.g, open.r + 30);
}

TEST_F(MenuScreen, TheLogoPageFollowsTheAreas) {
    Picture p(shoot("logo_page", 100, 13000, 0, [](int frame) {
        if (frame == 70) frontend::MainMenuScript::this_main->list->go_to_page(3);
    }));
    ASSERT_TRUE(p.ok());
    const Rgb word = p.at(1035, 580);  // a stem of the gold wordmark
    EXPECT_GT(word.r, 150);
}

TEST_F(MenuScreen, TheConfirmationWithCoinsAndWithATicket) {
    for (int tickets : {0, 2}) {
        SCOPED_TRACE(tickets);
        Picture p(shoot(tickets ? "confirm_ticket" : "confirm_coins", 150, 13000, tickets, [](int frame) {
            if (frame == 70) frontend::MainMenuScript::this_main->GoPlay(1, 3);
        }));
        ASSERT_TRUE(p.ok());
        EXPECT_TRUE(light(p.at(960, 400))) << "the panel is up, in the middle";
        EXPECT_LT(p.at(100, 900).g, 90) << "the backdrop dims the list";
    }
}

TEST_F(MenuScreen, TheCircleHalfShut) {
    Picture p(shoot("circle_half", 178, 13000, 0, [](int frame) {
        if (frame == 70) frontend::MainMenuScript::this_main->GoPlay(1, 2);
        if (frame == 140) press("yes");
    }));
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(dark(p.at(30, 30)));
    EXPECT_TRUE(dark(p.at(1890, 1050)));
    EXPECT_FALSE(dark(p.at(960, 540)));
}

}  // namespace
