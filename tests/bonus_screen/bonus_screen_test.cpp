// The bonus dialog and the coin shop as the desktop host draws them (SDL's offscreen driver,
// software renderer). The pictures stay in $TMPDIR/pellavo-bonus-shots-PID for a look.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "board/play_scene.hpp"
#include "frontend/coin_shop.hpp"
#include "frontend/daily_reward.hpp"
#include "frontend/main_menu.hpp"
#include "frontend/test_store.hpp"
#include "platform/engine.hpp"
#include "platform/purchase.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "profile/data_manager.hpp"
#include "services/sound_clips.hpp"
#include "support/picture.hpp"
#include "support/screen_shot.hpp"

namespace {

namespace fs = std::filesystem;
using namespace pellavo;

using test_support::Rgb;

// The picture is loaded anew on each call. One that fails to load reads as black, and black
// against black misses the margin of 60 in both tests, so they fail instead of crashing.
Rgb pixel(const fs::path& file, float x, float y) {
    const test_support::Picture picture(file);
    return picture.ok() ? picture.at(x, y) : Rgb{0, 0, 0};
}

class BonusScreen : public ::testing::Test {
  protected:
    // The process id in the folder's name keeps two runs at the same time from overwriting each
    // other's pictures.
    static void SetUpTestSuite() {
        test_support::use_offscreen_desktop();
        shots = fs::temp_directory_path() / ("pellavo-bonus-shots-" + std::to_string(::getpid()));
        fs::create_directories(shots);
    }
    // The shop opener, the purchase service and the profile outlive a test, so they are put back
    // here; otherwise the next test in this process would start with them.
    void TearDown() override {
        Engine::shutdown();
        detail::clear_scene_registry();
        frontend::set_shop_opener(nullptr);
        set_purchase_service(nullptr);
        DataManager::reset();
    }
    fs::path shoot(const std::string& name, int frames, std::function<void(int frame)> at) {
        return test_support::shoot_game(
            shots / (name + ".png"), frames,
            [] {
                DataManager::Data.MaxLevel = 6;
                // 1700000000 is 14 November 2023 in UTC, the same day as the date below, and the
                // countdown began 300 seconds, or five minutes, before it.
                DataManager::Data.timeBonusCoinBegin = 1700000000 - 300;
                DataManager::Data.lastDailyBonusDate = 20231114;  // claimed today
                std::vector<Product> products;
                const char* prices[] = {"$0.99", "$1.99", "$4.99", "$9.99", "$19.99"};
                // Packages and prices are paired by index, so IAPPackages::all needs at least five
                // entries.
                for (int i = 0; i < 5; ++i)
                    products.push_back({IAPPackages::all[static_cast<std::size_t>(i)], prices[i], ""});
                set_purchase_service(make_test_store(products));
                frontend::set_shop_opener(open_coin_shop);
                detail::clear_scene_registry();
                frontend::register_main_menu_scene();
                EXPECT_EQ(board::register_play_scenes(), "");
                load_scene(frontend::kMenuScene);
            },
            std::move(at));
    }
    static inline fs::path shots;
};

TEST_F(BonusScreen, TheBonusDialogWithTheCountdownGreyAndTheDailyCompleted) {
    const fs::path f = shoot("bonus", 150, [](int frame) {
        // Opened at frame 70 of 150, which leaves 80 frames for the dialog to come to rest.
        if (frame == 70) frontend::DailyRewardScript::this_bonus->ShowMe();
    });
    ASSERT_TRUE(fs::exists(f));
    const Rgb video = pixel(f, 960 + 430, 620);  // the video item stays white
    const Rgb time = pixel(f, 960 - 430, 620);   // the time item is greyed
    // The channels are summed, so the margin of 60 means about 20 in each of red, green and blue.
    EXPECT_GT(video.r + video.g + video.b, time.r + time.g + time.b + 60);
}

TEST_F(BonusScreen, TheShopUnderTheTestStoreSheet) {
    const fs::path f = shoot("shop_sheet", 170, [](int frame) {
        if (frame == 70) frontend::MainMenuScript::this_main->ShowIAPDialog();
        // The purchase starts 40 frames after the shop was asked for, so that the sheet comes up
        // over an open shop.
        if (frame == 110) IAPManager::current->Buy(2);
    });
    ASSERT_TRUE(fs::exists(f));
    const Rgb badge = pixel(f, 960 - 200, 540 - 240);  // the red badge across the sheet's top
    // A white or grey pixel has nearly equal channels and would fail this, so a missing badge is
    // noticed.
    EXPECT_GT(badge.r, badge.g + 60);
}

}  // namespace
