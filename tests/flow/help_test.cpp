// The desktop's help: How to play per rule (from the pause dialog and the options, and once on
// an area's first level), the Controls page, and the option switches kept in the store.
#include "flow_support.hpp"
#include "frontend/help_dialogs.hpp"
#include "frontend/motion_speed.hpp"
#include "frontend/options.hpp"
#include "frontend/play_settings.hpp"
#include "platform/kv_store.hpp"

namespace flow_test {
namespace {

class HelpTest : public FlowTest {
  protected:
    void TearDown() override {
        frontend::auto_how_to_play = false;
        frontend::PlaySceneScript::tutorial_check = nullptr;
        FlowTest::TearDown();
    }
};

TEST_F(HelpTest, EachAreasFirstLevelSaysItsRuleOnceAndOtherLevelsDoNot) {
    frontend::auto_how_to_play = true;
    struct Case {
        int level;
        const char* rule;  // "" = not shown
    };
    for (const Case& c : {Case{1, "Chain"}, Case{1, ""}, Case{2, ""}, Case{21, "Sum 13"},
                          Case{41, "Same rank"}, Case{41, ""}}) {
        SCOPED_TRACE(c.level);
        open_level(c.level);
        const bool expected = *c.rule != 0;
        EXPECT_EQ(frontend::how_to_play_showing(), expected);
        if (!expected) continue;
        ASSERT_NE(top_dialog(), nullptr);
        EXPECT_EQ(top_dialog()->name, "how_to_play");
        const auto d = top_dialog()->describe();
        EXPECT_EQ(d["rule"], c.rule);
        EXPECT_EQ(d["lines"].size(), 2u);
        EXPECT_NE(d["picture"].get<std::string>().find("Textures/UI/howto_"), std::string::npos);
        // Enter answers it, and the board plays on.
        input_key({"enter"});
        run(1.2);
        EXPECT_FALSE(frontend::how_to_play_showing());
        EXPECT_EQ(DialogAction::NumDialogShown(), 0);
    }
    EXPECT_EQ(prefs().get_int("pellavo.how_to_play_seen.21"), 1);
}

TEST_F(HelpTest, NoTutorialCheckRunsWhileTheRuleIsShown) {
    frontend::auto_how_to_play = true;
    int checks = 0;
    open_level(21);
    // After the scene is built: building it installs the tutorial's own check.
    frontend::PlaySceneScript::tutorial_check = [&checks] { ++checks; };
    ASSERT_TRUE(frontend::how_to_play_showing());
    script()->ReadyForCheckTutorial = true;
    run(1.0);
    EXPECT_EQ(checks, 0) << "the hint waits for the rule";
    input_key({"enter"});
    run(1.5);
    EXPECT_GT(checks, 0);
}

TEST_F(HelpTest, PauseAndOptionsOpenTheRuleAndTheControlsOverThemselves) {
    open_level(25);  // area 2: sum 13
    board()->showPauseDialog();
    run(1.1);
    ASSERT_EQ(top_dialog()->name, "pause");
    top_dialog()->press("how_to_play");
    run(1.1);
    ASSERT_EQ(top_dialog()->name, "how_to_play");
    EXPECT_EQ(top_dialog()->describe()["rule"], "Sum 13");
    input_key({"escape"});  // back to the pause dialog, not past it
    run(1.1);
    ASSERT_NE(top_dialog(), nullptr);
    EXPECT_EQ(top_dialog()->name, "pause");
    top_dialog()->press("continue");
    run(1.1);

    frontend::ShowOptions();
    run(1.1);
    ASSERT_EQ(top_dialog()->name, "options");
    top_dialog()->press("controls");
    run(1.1);
    ASSERT_EQ(top_dialog()->name, "controls");
    EXPECT_TRUE(frontend::controls_showing());
    int n = 0;
    frontend::control_lines(n);
    EXPECT_GE(n, 5);
    input_key({"enter"});
    run(1.1);
    EXPECT_FALSE(frontend::controls_showing());
    EXPECT_EQ(top_dialog()->name, "options");
}

TEST_F(HelpTest, OptionSwitchesFlipTheirLabelAndAreKeptInTheStoreNotTheProfile) {
    open_level(3);
    EXPECT_TRUE(frontend::dim_blocked_cards()) << "on by default";
    EXPECT_FALSE(frontend::four_colour_suits()) << "off by default";
    frontend::ShowOptions();
    run(1.1);
    auto label = [&](const char* button) {
        return top_dialog()
            ->button(button)
            ->game_object()
            .transform()
            .child(0)
            ->game_object()
            .get_component<Text>()
            ->text;
    };
    EXPECT_EQ(label("dim_blocked"), "Dim blocked cards: On");
    EXPECT_EQ(label("four_colour"), "Four-colour suits: Off");
    EXPECT_EQ(label("animation_speed"), "Animations: Normal") << "the design's timings by default";
    top_dialog()->press("dim_blocked");
    top_dialog()->press("four_colour");
    top_dialog()->press("animation_speed");
    EXPECT_EQ(label("dim_blocked"), "Dim blocked cards: Off");
    EXPECT_EQ(label("four_colour"), "Four-colour suits: On");
    EXPECT_EQ(label("animation_speed"), "Animations: Fast");
    EXPECT_FALSE(frontend::dim_blocked_cards());
    EXPECT_TRUE(frontend::four_colour_suits());
    EXPECT_TRUE(frontend::fast_animations());
    EXPECT_EQ(top_dialog()->describe()["dim_blocked_cards"], false);
    EXPECT_EQ(top_dialog()->describe()["animation_speed"], "fast");
    EXPECT_EQ(prefs().get_int(frontend::kFourColourKey), 1);
    // A fresh start reads them back from the store.
    open_prefs(dir);
    EXPECT_FALSE(frontend::dim_blocked_cards());
    EXPECT_TRUE(frontend::four_colour_suits());
    EXPECT_TRUE(frontend::fast_animations());
}

}  // namespace
}  // namespace flow_test
