// Stage mode as the desktop host draws it: the stage screen with open and locked icons, the skin
// screen, and a stage board in each face set. The pictures stay in $TMPDIR/pellavo-stage-shots-PID.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "board/play_scene.hpp"
#include "platform/engine.hpp"
#include "platform/kv_store.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "profile/data_manager.hpp"
#include "progress/game_master.hpp"
#include "progress/skin_manager.hpp"
#include "progress/stage_scene.hpp"
#include "services/sound_clips.hpp"
#include "support/picture.hpp"
#include "support/screen_shot.hpp"

namespace {

namespace fs = std::filesystem;
using namespace pellavo;

using test_support::Picture;
using test_support::Rgb;

// Each test gives `shoot` two callbacks, one that fills the store before the scene loads and one
// that acts at chosen frame numbers, then reads the resulting file back as a `Picture`.
class StageScreen : public ::testing::Test {
  protected:
    // The process id in the directory name keeps two runs at the same time from overwriting each
    // other's pictures.
    static void SetUpTestSuite() {
        test_support::use_offscreen_desktop();
        shots = fs::temp_directory_path() / ("pellavo-stage-shots-" + std::to_string(::getpid()));
        fs::create_directories(shots);
    }
    void TearDown() override {
        Engine::shutdown();
        detail::clear_scene_registry();
        DataManager::reset();
        GameMaster::my_GameMaster = nullptr;
    }

    // Boots into "stages" with `prepare` run on the fresh store, then `at` before each frame.
    fs::path shoot(const std::string& name, int frames, std::function<void()> prepare,
                   std::function<void(int frame)> at) {
        // The setup lambda holds `shoot`'s parameters by reference, so it may only run before this
        // call returns.
        return test_support::shoot_game(
            shots / (name + ".png"), frames,
            [&] {
                // A test may shoot twice with no TearDown between, so what the first run left in
                // these globals is dropped before the scenes are registered again.
                GameMaster::my_GameMaster = nullptr;
                detail::clear_scene_registry();
                EXPECT_EQ(board::register_play_scenes(), "");
                EXPECT_EQ(progress::register_stage_mode(board::content_dir()), "");
                // Some tests pass `{}` here, and calling an empty std::function throws. The store
                // is filled before `load_scene`, so the scene starts with these values in place.
                if (prepare) prepare();
                load_scene("stages");
            },
            std::move(at));
    }
    // There is no null check, and `shoot` clears the pointer first, so call this only from a frame
    // callback late enough for the scene to have set it.
    static GameMaster& k() { return *GameMaster::my_GameMaster; }
    static inline fs::path shots;
};

TEST_F(StageScreen, OpenAndLockedIcons) {
    Picture p(shoot(
        "stage_screen", 120,
        [] {
            prefs().set_int("savestate", 1);
            prefs().set_int("padlock_0", 1);
            prefs().set_int("current_progress_in_stage_0", 2);
        },
        [](int frame) {
            // Switching at frame 80 of 120 leaves about 40 frames for the new screen to be drawn
            // before the run ends.
            if (frame == 80) k().Show_this_screen(GameMaster::current_screen::stage);
        }));
    ASSERT_TRUE(p.ok());
}

TEST_F(StageScreen, SkinScreen) {
    Picture p(shoot("skin_screen", 120, {}, [](int frame) {
        if (frame == 80) {
            k().Show_this_screen(GameMaster::current_screen::skin);
            k().skinManager->choose(0, 1);
        }
    }));
    ASSERT_TRUE(p.ok());
}

TEST_F(StageScreen, ABoardInEachFaceSet) {
    for (int set : {0, 1, 2}) {
        SCOPED_TRACE(set);
        Picture p(shoot(
            "board_faces_" + std::to_string(set), 420,
            [set] {
                // One index goes to all three keys, so set 1 means card, back and background 1;
                // mixed choices are not pictured.
                prefs().set_int("skin_selected_card", set);
                prefs().set_int("skin_selected_card_back", set);
                prefs().set_int("skin_selected_background", set);
            },
            [](int frame) {
                if (frame == 80) k().stageButton_array[0]->Click_me();
            }));
        ASSERT_TRUE(p.ok());
    }
}

TEST_F(StageScreen, HomeAndPause) {
    Picture home(shoot("home", 100, {}, {}));
    ASSERT_TRUE(home.ok());
    Picture pause(shoot("pause", 420, {}, [](int frame) {
        if (frame == 80) k().stageButton_array[0]->Click_me();
        // The board gets 320 frames after the click at 80 before the pause opens, and the pause
        // about 20 more.
        if (frame == 400) k().Open_pause();
    }));
    ASSERT_TRUE(pause.ok());
}

// A board's end leads somewhere: the end screen has its panel and a way back to the stages.
TEST_F(StageScreen, EndScreenLeadsBackToTheStages) {
    Picture p(shoot("end_screen", 100, {}, [](int frame) {
        if (frame == 80) k().Show_this_screen(GameMaster::current_screen::end);
    }));
    ASSERT_TRUE(p.ok());
    const Rgb panel = p.at(960, 440);  // the panel's cream face, above the button
    EXPECT_GT(panel.r, 200);
    EXPECT_GT(panel.g, 180);
    const Rgb button = p.at(812, 615);  // left of the caption
    EXPECT_GT(button.r, 200);
    // The low blue bound is what tells the button from a white or pale pixel, which would pass the
    // red check too.
    EXPECT_LT(button.b, 120);

    // Being static, the flag can be set by the frame lambda without a capture.
    static bool went_back = false;
    shoot("end_screen_left", 100, {}, [](int frame) {
        if (frame == 80) k().Show_this_screen(GameMaster::current_screen::end);
        if (frame == 90) {
            Transform* t = k().screens_array[6]->transform().find("panel/stages");
            // If the path or its Button is missing, nothing is clicked, the end screen stays and
            // the flag stays false, so the test fails without a null dereference.
            if (Button* b = t ? t->game_object().get_component<Button>() : nullptr) b->click();
            // Read in the same frame as the click, so the button has to change the screen at once,
            // not on a later frame.
            went_back = k().current_screen_selected == GameMaster::current_screen::stage;
        }
    });
    EXPECT_TRUE(went_back);
}

}  // namespace
