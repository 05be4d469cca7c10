// Where the play scene goes after a board: the next level, the same one, or the menu, each only
// once the circle has closed; after the last level the congratulation and nothing saved.
#include "flow_support.hpp"

namespace flow_test {
namespace {

TEST_F(FlowTest, EachRouteLoadsItsSceneOnlyAtTheEndOfTheClosing) {
    enum class Act { cont, retry, quit };
    struct Case {
        const char* what;
        int level;
        bool how_to_play_done;
        Act act;
        const char* to;  // the scene loaded when the circle has closed
        int level_after, area_after;
        bool going_to_play;
        bool saved;
    };
    const Case cases[] = {
        {"continue from 20", 20, true, Act::cont, "MainMenu", 21, 2, true, true},
        {"continue from 40", 40, true, Act::cont, "MainMenu", 41, 3, true, true},
        {"continue from 7", 7, true, Act::cont, "MainMenu", 8, 1, true, true},
        {"retry of level 1 never won", 1, false, Act::retry, "area_1", 1, 1, true, false},
        {"retry of level 1 once won", 1, true, Act::retry, "MainMenu", 1, 1, true, false},
        {"retry of level 33", 33, true, Act::retry, "MainMenu", 33, 2, true, false},
        {"quit", 12, true, Act::quit, "MainMenu", 12, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot();
        DataManager::Data.Tutorials[3] = c.how_to_play_done;
        open_level(c.level);
        ASSERT_TRUE(DataManager::Save());
        const std::string before = save_bytes();
        switch (c.act) {
            case Act::cont:
                script()->DoContinue();
                break;
            case Act::retry:
                script()->DoRetry();
                break;
            case Act::quit:
                script()->DoQuit();
                break;
        }
        EXPECT_EQ(DataManager::Data.CurrentLevel, c.level_after);
        EXPECT_EQ(DataManager::Data.currentArea, c.area_after);
        EXPECT_EQ(DataManager::GoToPlaying, c.going_to_play);
        EXPECT_EQ(save_bytes() != before, c.saved);
        EXPECT_TRUE(script()->closing());
        EXPECT_EQ(script()->next_scene(), c.to);
        const std::string from = active_scene_name();
        run(0.95);
        EXPECT_EQ(active_scene_name(), from) << "nothing loads before the circle has shut";
        EXPECT_EQ(menu_loads, 0);
        run(0.1);
        EXPECT_EQ(active_scene_name(), c.to);
        EXPECT_TRUE(frontend::shown_dialog_infos().empty()) << "no dialog comes along";
        if (c.saved) {
            DataManager::reset();
            DataManager::Load();
            EXPECT_EQ(DataManager::Data.CurrentLevel, c.level_after) << "as saved";
            EXPECT_EQ(DataManager::Data.currentArea, c.area_after) << "as saved";
        }
    }
}

TEST_F(FlowTest, ContinuingFromTheLastLevelCongratulatesSavesNothingAndItsOkGoesToTheMenu) {
    open_level(60);
    ASSERT_TRUE(DataManager::Save());
    const std::string before = save_bytes();
    script()->DoContinue();
    EXPECT_EQ(DataManager::Data.CurrentLevel, 61) << "in memory";
    EXPECT_EQ(DataManager::Data.currentArea, 3);
    EXPECT_FALSE(script()->closing()) << "the scene stays";
    run(1.2);
    EXPECT_EQ(top_name(), "congratulation");
    EXPECT_EQ(save_bytes(), before) << "the file is unchanged";
    EXPECT_EQ(active_scene_name(), "area_3");

    // Its OK twice while it slides out: one quit.
    ASSERT_TRUE(top_dialog()->press("ok"));
    ASSERT_TRUE(top_dialog() == nullptr || !top_dialog()->press("ok"));
    run(2.5);
    EXPECT_EQ(active_scene_name(), "MainMenu");
    EXPECT_EQ(menu_loads, 1);
    EXPECT_FALSE(DataManager::GoToPlaying);
    EXPECT_EQ(save_bytes(), before);
}

// The result dialog stays live while it slides out: a second Continue must not skip a level.
TEST_F(FlowTest, AResultButtonActsOncePerShowing) {
    open_level(5);
    int hides = 0;
    board()->hide_result_screen = [&hides](std::function<void()> then) {
        ++hides;
        tween::delay(0.3f)->on_complete(std::move(then));
    };
    board()->Go_to_next_board();
    run(0.1);
    board()->Go_to_next_board();
    board()->Retry();
    run(0.5);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(DataManager::Data.CurrentLevel, 6);
    // The scene script takes one ending too, whoever asks.
    script()->DoContinue();
    script()->DoQuit();
    EXPECT_EQ(DataManager::Data.CurrentLevel, 6);
    EXPECT_TRUE(DataManager::GoToPlaying);
    run(1.2);
    EXPECT_EQ(active_scene_name(), "MainMenu");
    EXPECT_EQ(menu_loads, 1);
}

TEST_F(FlowTest, FromTheClosingsStartTheSceneTakesNoTapsNorKeys) {
    open_level(3);
    script()->DoQuit();
    run(0.2);
    key("escape");
    EXPECT_EQ(top_name(), "") << "no pause while closing";
    GameObject* pause = GameObject::find("pause_button");
    ASSERT_NE(pause, nullptr);
    const Vec2 at = layout_to_screen(pause->get_component<RectTransform>()->rect().center());
    tap_point(at);
    run(0.1);
    EXPECT_EQ(top_name(), "") << "the pause button is shielded";
    const int left = board()->deck_card_left;
    const Vec3 stock = board()->transform().position();
    tap_point(layout_to_screen(world_to_layout(stock)));
    run(0.5);
    EXPECT_EQ(board()->deck_card_left, left) << "the stock is shielded too";
    run(1.0);
    EXPECT_EQ(active_scene_name(), "MainMenu");
}

// Every board of every shipped area can be won and continued from: a fresh profile goes from
// level 1 to the congratulation after 60, through each area's scene, saving each step and never 61.
TEST_F(FlowTest, AFreshProfileContinuesThroughAllSixtyLevels) {
    menu_goes_on = true;
    ASSERT_EQ(DataManager::Data.CurrentLevel, 1);
    ASSERT_TRUE(load_scene("area_1"));
    for (int level = 1; level <= Constants::totalLevel; ++level) {
        SCOPED_TRACE(level);
        run(3.5);
        ASSERT_NE(board(), nullptr);
        const int area = (level - 1) / Constants::levelsPerArea + 1;
        EXPECT_EQ(active_scene_name(), "area_" + std::to_string(area));
        EXPECT_EQ(DataManager::Data.CurrentLevel, level);
        EXPECT_EQ(board()->current_board, (level - 1) % Constants::levelsPerArea);
        // Clearing this board wins the level, whatever its own goals add: the goals count per
        // board, not summed over the area's twenty, where only the last board could ever be won.
        board()->board_cleared_goals();
        const bool one =
            board()->win_conditions_indispensable_selected == win_conditions_indispensable::just_one;
        EXPECT_TRUE(one ? board()->How_many_win_conditons_are_satisfied() > 0
                        : board()->All_win_condition_are_satisfied());
        // What a win records: the level unlocked, and for level 1 the how-to-play step.
        DataManager::Data.Tutorials[3] = true;
        DataManager::updateMaxLevel();
        board()->Go_to_next_board();
        if (level < Constants::totalLevel) run(1.1);
    }
    run(1.2);
    EXPECT_EQ(top_name(), "congratulation");
    EXPECT_EQ(DataManager::Data.CurrentLevel, 61);
    DataManager::reset();
    DataManager::Load();
    EXPECT_EQ(DataManager::Data.CurrentLevel, 60);
    EXPECT_EQ(DataManager::Data.currentArea, 3);
    EXPECT_EQ(menu_loads, 59);
}

// An area is one run of twenty boards. Its last board (levels 20 and 40) and one in the middle
// each end won when cleared, as boards of their own, and Continue opens the next level on the
// board of its place in its area.
TEST_F(FlowTest, TheLastAndAMiddleBoardOfTheRunEachFinishAndContinue) {
    menu_goes_on = true;
    for (int level : {10, 20, 40}) {
        SCOPED_TRACE(level);
        boot();
        menu_goes_on = true;
        DataManager::Data.Tutorials[3] = true;
        open_level(level);
        deck* d = board();
        if (d->goals_window_is_open) d->Goals_window_ok_button();
        run(0.5);
        EXPECT_EQ(d->board_array_length, Constants::levelsPerArea);
        EXPECT_EQ(d->current_board, (level - 1) % Constants::levelsPerArea);
        // The last match leaves no card and no web on the board.
        d->current_total_card_on_board = 0;
        d->current_total_padlock_hp_on_board = 0;
        d->Check_how_many_card_remain_on_board();
        run(2.0);
        EXPECT_TRUE(d->game_end);
        EXPECT_TRUE(d->player_win);
        EXPECT_EQ(d->last_board, level % Constants::levelsPerArea == 0);
        EXPECT_EQ(DataManager::Data.MaxLevel, level);
        ASSERT_EQ(top_name(), "result");
        ASSERT_TRUE(top_dialog()->press("continue"));
        run(6.0);  // the dialog slides out, the circle shuts, the menu opens the next level
        const int next = level + 1;
        EXPECT_EQ(active_scene_name(), "area_" + std::to_string((next - 1) / Constants::levelsPerArea + 1));
        EXPECT_EQ(DataManager::Data.CurrentLevel, next);
        ASSERT_NE(board(), nullptr);
        EXPECT_EQ(board()->current_board, (next - 1) % Constants::levelsPerArea);
        EXPECT_FALSE(board()->game_end);
        EXPECT_FALSE(board()->last_board);
        DataManager::reset();
        DataManager::Load();
        EXPECT_EQ(DataManager::Data.CurrentLevel, next) << "as saved";
    }
}

}  // namespace
}  // namespace flow_test
