/*
 * Boots the game on a scratch directory and gives the flow tests short helpers to drive it step by
 * step and read what is showing. SetUp boots once, and a test may call boot() again to start
 * another case on the same directory. open_level() writes the level and area into the profile,
 * loads that area's scene and runs the clock, after which script() and top_dialog() look at the
 * live scene. The scene registry and the data manager are shared by the whole process, so TearDown
 * resets them.
 */
#pragma once
// A booted game with the real area scenes and a stand-in menu that does what the menu does
// with GoToPlaying set: it goes straight back into the area of CurrentLevel (here without a
// confirmation or a cost, which the menu's own tests cover).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "board/deck.hpp"
#include "board/play_scene.hpp"
#include "frontend/dialog_action.hpp"
#include "frontend/flow_dialog.hpp"
#include "frontend/options.hpp"
#include "frontend/play_scene_script.hpp"
#include "platform/ads.hpp"
#include "platform/engine.hpp"
#include "platform/null_audio.hpp"
#include "platform/scene.hpp"
#include "platform/screen.hpp"
#include "platform/time.hpp"
#include "platform/tween.hpp"
#include "profile/data_manager.hpp"
#include "services/ads_manager.hpp"
#include "services/sound_manager.hpp"
#include "support/game_env.hpp"

namespace flow_test {

namespace fs = std::filesystem;
using namespace pellavo;

class FlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-flow");
        boot();
    }
    // The MainMenu loader captures this fixture, so the registry must be emptied before the
    // fixture goes away. The directory is removed last, once the engine is shut down and the data
    // manager no longer points at it.
    void TearDown() override {
        Engine::shutdown();
        detail::clear_scene_registry();
        navigation_part::set_coin_shop_opener(nullptr);
        reset_screen_area();
        DataManager::set_sound_loader({});
        DataManager::set_data_dir({});
        DataManager::reset();
        fs::remove_all(dir);
    }

    // A failed ASSERT in here only returns from boot(), so the calling test still carries on. Each
    // boot sets menu_loads back to zero but leaves menu_goes_on as the test set it.
    void boot(bool ads_ready = false) {
        test_support::boot_game(dir, 7);
        set_audio_device(nullptr);
        set_ads_service(std::make_unique<FakeAdsService>(ads_ready));
        detail::clear_scene_registry();
        ASSERT_EQ(board::register_play_scenes(), "");
        menu_loads = 0;
        register_scene("MainMenu", [this] {
            ++menu_loads;
            GameObject::create("menu_stand_in");
            if (!menu_goes_on || !DataManager::GoToPlaying) return;
            // Cleared before the load, so the next visit to the menu stays there unless the flag
            // is set again.
            DataManager::GoToPlaying = false;
            load_scene("area_" + std::to_string(DataManager::Data.currentArea));
        });
        DataManager::Load();
        AdsManager::Instance();  // loads its adverts from its first frame on
    }

    // Into the level's play scene, as the menu would start it, until its board takes taps.
    void open_level(int level) {
        DataManager::Data.CurrentLevel = level;
        DataManager::Data.MaxLevel = std::max(DataManager::Data.MaxLevel, level - 1);
        // Integer division: with twenty levels to an area, level 20 gives 19 / 20 + 1 = 1 and
        // level 21 gives 20 / 20 + 1 = 2.
        DataManager::Data.currentArea = (level - 1) / Constants::levelsPerArea + 1;
        ASSERT_TRUE(load_scene("area_" + std::to_string(DataManager::Data.currentArea)));
        run(3.5);
        ASSERT_NE(board(), nullptr);
    }
    static void run(double seconds) {
        // The small tolerance in the loop keeps rounding in the summed steps from adding one step
        // too many.
        const double until = time().time + seconds;
        while (time().time + 1e-6 < until) Engine::step(kFixedStep);
    }
    static deck* board() { return deck::this_deck; }
    static frontend::PlaySceneScript* script() {
        deck* d = board();
        return d ? d->game_object().get_component<frontend::PlaySceneScript>() : nullptr;
    }
    static frontend::DialogInfo* top_dialog() {
        auto infos = frontend::shown_dialog_infos();
        return infos.empty() ? nullptr : infos.back();
    }
    static std::string top_name() {
        frontend::DialogInfo* d = top_dialog();
        return d ? d->name : std::string();
    }
    static void key(const std::string& name) {
        input_key({name});
        Engine::step(kFixedStep);
    }
    // A save file that does not exist reads as an empty string.
    std::string save_bytes() const {
        std::ifstream in(dir / "gamesave.save", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static int effect_plays(const std::string& clip) {
        int n = 0;
        for (auto& p : null_audio_device()->log())
            if (p.clip == clip) ++n;
        return n;
    }

    fs::path dir;
    int menu_loads = 0;
    bool menu_goes_on = false;
};

}  // namespace flow_test
