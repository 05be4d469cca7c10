// The desktop's help: How to play per rule (from the pause dialog and the options, and once on
// an area's first level), the Controls page, and the option switches kept in the store.
#include <set>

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
    // Both settings outlive a test. The hints pointer may still name a local of a test that an
    // ASSERT ended early, so it is dropped before the base class shuts the engine down.
    void TearDown() override {
        frontend::auto_how_to_play = false;
        frontend::PlaySceneScript::set_tutorial_hints(nullptr);
        FlowTest::TearDown();
    }
};

// The cases share one boot and run in order, so the second visit to level 1 or 41 finds the mark
// left by the first. Level 2 expects nothing because it does not open an area.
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
        // An empty rule string starts with the terminating zero, so it means that no dialog is
        // expected.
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
        // Time for the dialog to finish closing; the next case counts on none being left over.
        run(1.2);
        EXPECT_FALSE(frontend::how_to_play_showing());
        EXPECT_EQ(DialogAction::NumDialogShown(), 0);
    }
    // The mark is kept per first level: 21 is where area 2 begins.
    EXPECT_EQ(prefs().get_int("pellavo.how_to_play_seen.21"), 1);
}

// Counts calls to check() through a stub: there must be none during a second with the rule on
// screen, and at least one after Enter has closed it.
TEST_F(HelpTest, NoTutorialCheckRunsWhileTheRuleIsShown) {
    frontend::auto_how_to_play = true;
    int checks = 0;
    open_level(21);
    // After the scene is built: building it registers the tutorial's own hints.
    struct Counting : frontend::PlaySceneScript::TutorialHints {
        int* checks;
        explicit Counting(int* c) : checks(c) {}
        void check() override { ++*checks; }
        // The stub never claims to have a hint up, so only the rule dialog can be what holds the
        // checks back.
        bool showing() const override { return false; }
    } counting(&checks);
    frontend::PlaySceneScript::set_tutorial_hints(&counting);
    ASSERT_TRUE(frontend::how_to_play_showing());
    // Set by hand so that the script is ready to check at once; a count of zero then comes from
    // the open dialog and not from a script that was not ready yet.
    script()->ReadyForCheckTutorial = true;
    run(1.0);
    EXPECT_EQ(checks, 0) << "the hint waits for the rule";
    input_key({"enter"});
    run(1.5);
    EXPECT_GT(checks, 0);
    // counting is a local, so the script must let go of it before it goes out of scope.
    frontend::PlaySceneScript::set_tutorial_hints(nullptr);
}

// Walks two stacks of dialogs, pause with the rule on top and options with the controls on top.
// Closing the upper one must bring back the one below, and each run gives a dialog time to finish
// opening or closing before the next check.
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
    // control_lines() reports the number of lines through its argument, so n holds the count only
    // after the call.
    int n = 0;
    frontend::control_lines(n);
    EXPECT_GE(n, 5);
    input_key({"enter"});
    run(1.1);
    EXPECT_FALSE(frontend::controls_showing());
    EXPECT_EQ(top_dialog()->name, "options");
}

// One page per rule, then each obstacle, booster and wild card, each with a picture that exists;
// the ends of the book show no button past them, and the arrows turn pages too.
TEST_F(HelpTest, TheHelpBookHasAPageForEachRuleObstacleBoosterAndWildCard) {
    // Level 25 lies in area 2, so the book opens on page 2, the Sum 13 page, which leaves one page
    // before it for the left arrow to reach.
    open_level(25);
    board()->showPauseDialog();
    run(1.1);
    top_dialog()->press("how_to_play");
    run(1.1);
    ASSERT_EQ(top_name(), "how_to_play");
    // Looks up the top dialog afresh at each call, so it shows the page as it is now. It needs a
    // dialog to be open, since the pointer is not checked.
    auto page = [] { return top_dialog()->describe(); };
    // Sum 13 gives the card values and an example.
    EXPECT_EQ(page()["page"], 2);
    // The two lines are joined so that a value may stand in either of them.
    const std::string values =
        page()["lines"][0].get<std::string>() + " " + page()["lines"][1].get<std::string>();
    for (const char* v : {"A = 1", "J = 11", "Q = 12", "King goes alone", "6 + 7"})
        EXPECT_NE(values.find(v), std::string::npos) << v << " in: " << values;

    const int pages = page()["pages"].get<int>();
    std::set<std::string> names;
    // From page 2 the first press goes to page 1 and the second must change nothing, as the loop
    // below expects to start at 1.
    input_key({"left"});
    input_key({"left"});  // no page before the first
    run(0.1);
    for (int i = 1; i <= pages; ++i) {
        const Json p = page();
        SCOPED_TRACE(p.dump());
        EXPECT_EQ(p["page"], i);
        names.insert(p["rule"].get<std::string>());
        const std::string pic = p["picture"].get<std::string>();
        // The picture is named relative to the assets directory and without its extension.
        EXPECT_TRUE(fs::is_regular_file(fs::path(PELLAVO_ASSETS_DIR) / (pic + ".png"))) << pic;
        EXPECT_EQ(p["lines"].size(), 2u);
        const Json buttons = p["buttons"];
        auto has = [&buttons](const char* b) {
            return std::find(buttons.begin(), buttons.end(), b) != buttons.end();
        };
        EXPECT_EQ(has("previous"), i > 1);
        EXPECT_EQ(has("next"), i < pages);
        // Odd pages turn with the button and even ones with the arrow key: 1 to 2 by button, 2 to
        // 3 by key. Nothing is pressed on the last page.
        if (i < pages) {
            if (i % 2)
                top_dialog()->press("next");
            else
                input_key({"right"});
            run(0.05);
        }
    }
    // Only these names are required; a book with further pages still passes.
    for (const char* n :
         {"Chain", "Sum 13", "Same rank", "Webs", "Bombs", "Up and down cards", "Snake and knife", "Target",
          "Burst", "Key", "Shuffle", "Wild card", "Wild-card row"})
        EXPECT_TRUE(names.count(n)) << n;
    input_key({"escape"});
    run(1.1);
    EXPECT_EQ(top_name(), "pause");

    // Controls lists every key, the hint's H among them.
    int n = 0;
    const char* const* lines = frontend::control_lines(n);
    std::string all;
    // The line break after each entry keeps a search from matching across two entries.
    for (int i = 0; i < n; ++i) all += std::string(lines[i]) + "\n";
    for (const char* k : {"H:", "Ctrl+Z", "D or Tab", "P:", "F11", "Ctrl+Q", "Page Up", "Escape"})
        EXPECT_NE(all.find(k), std::string::npos) << k;
}

TEST_F(HelpTest, OptionSwitchesFlipTheirLabelAndAreKeptInTheStoreNotTheProfile) {
    open_level(3);
    EXPECT_TRUE(frontend::dim_blocked_cards()) << "on by default";
    EXPECT_FALSE(frontend::four_colour_suits()) << "off by default";
    frontend::ShowOptions();
    run(1.1);
    // Reads the text component on the button's first child. The options dialog must be on top,
    // since nothing on the way is checked for null.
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
    // No step runs between the presses and the checks, so a press must change both the label and
    // the setting at once.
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
    // A switch that is on is stored as the integer 1.
    EXPECT_EQ(prefs().get_int(frontend::kFourColourKey), 1);
    // A fresh start reads them back from the store.
    open_prefs(dir);
    EXPECT_FALSE(frontend::dim_blocked_cards());
    EXPECT_TRUE(frontend::four_colour_suits());
    EXPECT_TRUE(frontend::fast_animations());
}

}  // namespace
}  // namespace flow_test
