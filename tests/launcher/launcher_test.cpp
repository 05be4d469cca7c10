// The launcher in the engine: what it reads on its first frame, when it closes and where it goes.
#include "frontend/launcher.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/circle_transition.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/object.hpp"
#include "platform/scene.hpp"
#include "platform/time.hpp"
#include "profile/constants.hpp"
#include "profile/data_manager.hpp"
#include "services/sound_manager.hpp"

namespace {

namespace fs = std::filesystem;
using namespace pellavo;

class LauncherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("pellavo-launcher-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        EngineConfig config;
        config.data_dir = dir;
        config.assets_dir = PELLAVO_ASSETS_DIR;
        config.seed = 7;
        config.now = 1700000000;
        Engine::boot(config);
        frontend::boot_profile(false);
        // Clearing first leaves just the launcher and the plain area_1 below; a test that needs
        // the menu registers it itself.
        detail::clear_scene_registry();
        frontend::register_launcher_scene();
        register_scene("area_1", [] { GameObject::create("area_1 table"); });
    }
    void TearDown() override {
        Engine::shutdown();
        detail::clear_scene_registry();
        DataManager::reset();
        fs::remove_all(dir);
    }

    static void register_menu() {
        register_scene("MainMenu", [] { GameObject::create("menu"); });
    }
    // A profile on disk as an earlier session left it.
    void save_profile(int max_level) {
        // IAmNew is set here because that is how the launcher leaves a profile after its first
        // frame. The bonus time equals the engine's start time.
        DataManager::Data.IAmNew = true;
        DataManager::Data.timeBonusCoinBegin = 1700000000;
        DataManager::Data.MaxLevel = max_level;
        DataManager::Data.CurrentLevel = max_level + 1;
        DataManager::Data.Golds = 777;
        ASSERT_TRUE(DataManager::Save());
        // Wipes the values in memory, so a later check that finds them again proves they were read
        // from disk.
        DataManager::reset();
    }
    static void start_launcher() {
        // Only loads the scene and steps no frame, so callers can still look at or change things
        // before the profile is read.
        ASSERT_TRUE(load_scene(frontend::kLauncherScene));
        ASSERT_EQ(active_scene_name(), frontend::kLauncherScene);
    }
    // Steps frames until engine time reaches t seconds since boot.
    static void run_until(double t) {
        while (time().time + 1e-6 < t) Engine::step(kFixedStep);
    }

    fs::path dir;
};

TEST_F(LauncherTest, FirstFrameReadsTheProfileAndANewPlayerGoesStraightToArea1AfterFourSeconds) {
    start_launcher();
    // Guards the order: reading belongs to the first frame, not to the building of the scene.
    EXPECT_FALSE(fs::exists(DataManager::save_path())) << "nothing is read or written before the first frame";

    Engine::step(kFixedStep);
    EXPECT_TRUE(fs::exists(DataManager::save_path())) << "the first-run grant is saved on the first frame";
    EXPECT_TRUE(DataManager::Data.IAmNew);
    EXPECT_EQ(DataManager::Data.Golds, Constants::beginGold) << "nothing paid on the way in";
    EXPECT_EQ(DataManager::Data.CurrentLevel, 1);
    EXPECT_EQ(DataManager::Data.currentArea, 1);

    // The two looks at 3.95 and 4.05 seconds pin the change of scene to 4 seconds, give or take
    // 0.05.
    run_until(3.95);
    EXPECT_EQ(active_scene_name(), frontend::kLauncherScene) << "still closing at " << time().time << " s";
    run_until(4.05);
    EXPECT_EQ(active_scene_name(), "area_1");
    EXPECT_EQ(DataManager::Data.Golds, Constants::beginGold);
}

TEST_F(LauncherTest, RoutesByTheSavedProfile) {
    struct Case {
        int max_level;
        bool menu_registered;
        const char* expected;
    };
    const Case cases[] = {
        {0, true, "area_1"},    // never won a level: no menu, no fee
        {3, true, "MainMenu"},  // a returning player sees the menu
        {60, true, "MainMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("MaxLevel " + std::to_string(c.max_level) + (c.menu_registered ? " with" : " without") +
                     " a menu");
        // Removes the save of the case before, then boots again so that the clock and the run
        // start afresh. The loop does not register the launcher again; it relies on the
        // registration made in set-up.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Engine::boot(EngineConfig{dir, PELLAVO_ASSETS_DIR, 7, 1700000000.0});
        frontend::boot_profile(false);
        if (c.menu_registered) register_menu();
        // Level 0 writes no file at all, so that case is a player without a save.
        if (c.max_level > 0) save_profile(c.max_level);

        start_launcher();
        run_until(4.1);
        EXPECT_EQ(active_scene_name(), c.expected);
        EXPECT_EQ(DataManager::Data.MaxLevel, c.max_level) << "the launcher read the saved profile";
    }
}

// A skip starts the closing at once, from wherever the circle is; the next scene loads only once
// it has shut, and a second tap changes nothing.
TEST_F(LauncherTest, AnyTapOrKeyClosesTheCircleAtOnceAndTheNextSceneLoadsWhenItHasShut) {
    struct Case {
        const char* name;
        double at;  // seconds since start
        bool key;
        double loaded_by;  // the scene has loaded at this time, and not 0.1 s before
    };
    // The closing time depends on how far the circle has opened: 0.75 s after a tap at 0.5 s, but
    // a full 1.0 s at 1.5 s, when it is wide open. Each sum adds 0.05 s of slack. A tap at 3.5 s
    // falls into the regular closing and leaves the end at 4 s.
    const Case cases[] = {
        {"a tap on the first frame", 0, false, 0.1},
        {"a tap while the logo turns", 0.5, false, 0.5 + 0.75 + 0.05},
        {"a key while the logo turns", 1.5, true, 1.5 + 1.0 + 0.05},
        {"a tap while it closes", 3.5, false, 4.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        Engine::boot(EngineConfig{dir, PELLAVO_ASSETS_DIR, 7, 1700000000.0});
        frontend::boot_profile(false);
        start_launcher();
        // For the first case this steps nothing, so the tap is waiting before the first frame
        // runs.
        run_until(c.at);
        if (c.key)
            input_key_down();
        else
            tap_point({400, 300});
        Engine::step(kFixedStep);
        // A tap on the first frame finds the circle still shut, and the launcher may already have
        // moved on; the second tap is made only while it is still there.
        if (active_scene_name() == frontend::kLauncherScene) {
            EXPECT_EQ(frontend::transition_state()["phase"], "closing");
            tap_point({400, 300});
            Engine::step(kFixedStep);
        }
        // Leaves out the first case, whose earlier look would fall at 0 s, a time already past.
        if (c.loaded_by > 0.2) {
            run_until(c.loaded_by - 0.1);
            EXPECT_EQ(active_scene_name(), frontend::kLauncherScene) << "the circle is still closing";
        }
        run_until(c.loaded_by);
        EXPECT_EQ(active_scene_name(), "area_1");
        // Even a skip on the first frame must not overtake the reading of the profile and the
        // first-run grant.
        EXPECT_TRUE(fs::exists(DataManager::save_path())) << "the profile was read before going on";
        EXPECT_EQ(DataManager::Data.Golds, Constants::beginGold);
    }
}

TEST_F(LauncherTest, AReturningPlayerGoesOnAsSoonAsTheProfileIsRead) {
    register_menu();
    save_profile(4);
    start_launcher();
    Engine::step(kFixedStep);
    run_until(0.1);
    // At 0.1 s this is far short of the 4 seconds a new player waits, though nothing was tapped.
    EXPECT_EQ(active_scene_name(), "MainMenu") << "the circle had hardly opened";
    EXPECT_EQ(DataManager::Data.MaxLevel, 4);
    EXPECT_EQ(SoundManager::Instance().TakeSoundsReport()["effects"].size(), 0u) << "no closing sound";

    // A save that cannot be read is kept aside: that player starts afresh, with the whole launcher.
    Engine::boot(EngineConfig{dir, PELLAVO_ASSETS_DIR, 7, 1700000000.0});
    frontend::boot_profile(false);
    // The temporary stream closes at the end of this statement, so the broken text is on disk
    // before the launcher looks for it.
    std::ofstream(DataManager::save_path(), std::ios::binary | std::ios::trunc) << "not a profile";
    start_launcher();
    ::testing::internal::CaptureStderr();
    // Standard error is held back for just this frame, the one that meets the broken save.
    Engine::step(kFixedStep);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(active_scene_name(), frontend::kLauncherScene);
    run_until(4.05);
    // The menu is still registered, so going to area_1 shows that the saved level 4 no longer
    // counts.
    EXPECT_EQ(active_scene_name(), "area_1");
}

TEST_F(LauncherTest, OpensSilentlyIntoTheCircleAndClosesWithTheCircleOutSoundAndTheFade) {
    start_launcher();
    GameObject* logo = GameObject::find("logo");
    GameObject* mask = GameObject::find("mask");
    GameObject* image = GameObject::find("image");
    ASSERT_TRUE(logo && mask && image);
    auto* mask_rt = mask->get_component<RectTransform>();
    auto* circle = mask->get_component<frontend::CircleMask>();
    auto* image_sr = image->get_component<SpriteRenderer>();
    ASSERT_TRUE(mask_rt && circle && image_sr);
    // Looked at before any frame has run; the opening grows from this zero radius.
    EXPECT_EQ(circle->radius(), 0.0f) << "the table opens out of black";

    run_until(1.05);
    // The opening lasts one second and ends at size 250; the extra 0.05 s lets its last frame
    // pass.
    EXPECT_NEAR(mask_rt->size().x, 250, 0.01);
    EXPECT_NEAR(mask_rt->size().y, 250, 0.01);
    EXPECT_NEAR(logo->transform().local_scale().x, 1, 1e-4);
    run_until(2.05);
    // The logo turns by whole turns: it ends upright.
    const float z = logo->transform().local_euler_angles().z;
    // An angle just below 360 is as upright as one just above 0: 359.995 gives 0.005, where a
    // plain comparison with 0 would fail.
    EXPECT_NEAR(std::min(z, 360 - z), 0, 0.01);

    // Just before the closing starts at 3 s, both its sound and its fade must still be absent.
    run_until(2.95);
    EXPECT_EQ(SoundManager::Instance().TakeSoundsReport()["effects"].size(), 0u) << "no sound while opening";
    EXPECT_EQ(image_sr->color.a, 0.0f);

    run_until(3.5);
    // Half a second into the closing, one sound has been reported, the fade has begun and the
    // circle is between open and shut.
    auto effects = SoundManager::Instance().TakeSoundsReport()["effects"];
    ASSERT_EQ(effects.size(), 1u) << effects.dump();
    EXPECT_EQ(effects[0]["clip"], "soundCircleOut");
    EXPECT_GT(image_sr->color.a, 0.2f);
    EXPECT_LT(mask_rt->size().x, 250);
    EXPECT_GT(mask_rt->size().x, 0);

    // The last look before the scene changes at 4 s. The component pointers belong to the
    // launcher's scene, so they should not be used after that.
    run_until(3.99);
    EXPECT_NEAR(image_sr->color.a, 1, 0.05);
    EXPECT_LT(circle->radius(), 0.5f);
}

}  // namespace
