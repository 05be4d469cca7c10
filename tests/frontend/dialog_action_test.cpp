// Dialogs slide in and out the one way: the count of open dialogs, the dialog flag that blocks
// the board, where a dialog comes to rest, the sounds, and taps outside an open dialog.
#include "frontend/dialog_action.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "board/board_support.hpp"
#include "frontend/dialog_registry.hpp"
#include "frontend/message_dialog.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/ui.hpp"
#include "profile/data_manager.hpp"
#include "services/sound_manager.hpp"
#include "support/game_env.hpp"

namespace {

namespace fs = std::filesystem;
using namespace pellavo;

// The helpers and fixtures here drive DialogAction directly on hand-built dialogs. make_dialog
// gives a hidden backdrop and dialog; MoveIn and MoveOut start their slides, and Engine::advance
// lets time pass so that a slide ends and its callback runs. The open-dialog count and the dialog
// flag are static state shared between tests, which is why the DialogActionTest fixture resets
// them on both sides of a test. The count changes when a slide starts but the flag falls only when
// the last slide-out ends, and many checks sit between those two moments.
struct TestDialog {
    GameObject* panel = nullptr;
    RectTransform* dialog = nullptr;
    Image* backdrop = nullptr;
};

// A full-screen backdrop and a 600 x 400 dialog in the middle, both hidden, as scenes build them.
TestDialog make_dialog(const std::string& name, Vec2 at = {0, 0}) {
    // Kept across calls so that the two dialogs of one test hang under one canvas. It is held as a
    // Ref, and a null reading leads to a new canvas; a bare static pointer would still name an
    // object of an engine that TearDown has shut down.
    static Ref<GameObject> canvas_ref;
    GameObject* canvas = canvas_ref.get();
    if (!canvas) {
        canvas = GameObject::create("dialogs");
        canvas->add_component<Canvas>();
        canvas->add_component<RectTransform>()->stretch();
        canvas_ref = canvas;
    }
    TestDialog d;
    // The backdrop is a sibling of the dialog and not its parent, so each has its own active flag
    // and the tests check both.
    d.panel = GameObject::create(name + "_model", &canvas->transform());
    d.panel->add_component<RectTransform>()->stretch();
    d.backdrop = d.panel->add_component<Image>();
    // Starts opaque on purpose: when a test then reads alpha 0 right after MoveIn, that value can
    // only have come from MoveIn.
    d.backdrop->color = Color(0, 0, 0, 1);
    GameObject* g = GameObject::create(name, &canvas->transform());
    d.dialog = g->add_component<RectTransform>();
    d.dialog->place({0.5f, 0.5f}, {0.5f, 0.5f}, at, {600, 400});
    g->add_component<Image>();
    d.panel->set_active(false);
    g->set_active(false);
    return d;
}

class DialogActionTest : public ::testing::Test {
  protected:
    // Static dialog state is cleared after the engine is up, and the sound report is taken once
    // and thrown away, so a test sees only the sounds it caused itself.
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-dialog");
        test_support::boot_game(dir, 1);
        DialogAction::ResetForNewScene();
        SoundManager::Instance().TakeSoundsReport();
    }
    // The engine goes first, so no slide is left running when the dialog state and the profile are
    // cleared; the profile's directory goes last.
    void TearDown() override {
        Engine::shutdown();
        DialogAction::ResetForNewScene();
        DataManager::reset();
        fs::remove_all(dir);
    }
    // Taking the report empties it, so two calls in a row give the list and then nothing. A clip
    // that is null would throw here, since the JSON value is converted straight to a string.
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        const nlohmann::json report = SoundManager::Instance().TakeSoundsReport();
        for (const auto& e : report["effects"]) out.push_back(e["clip"]);
        return out;
    }
    fs::path dir;
};

// Traces count and flag apart: 2 after both open, 1 as soon as the first starts out, 0 as soon as
// the second does, with the flag up until that last slide has finished.
TEST_F(DialogActionTest, TheFlagStaysUpUntilTheLastOpenDialogHasSlidOut) {
    TestDialog a = make_dialog("first"), b = make_dialog("second");
    int landed = 0;
    DialogAction::MoveIn(a.panel, a.dialog, [&] { ++landed; });
    DialogAction::MoveIn(b.panel, b.dialog);
    EXPECT_EQ(DialogAction::NumDialogShown(), 2);
    EXPECT_TRUE(DataManager::IsShowDialog());
    EXPECT_TRUE(a.panel->active_self() && a.dialog->game_object().active_self());
    // A slide-in is over within 1.1 s and a slide-out within 0.5 s; the tests wait at least that
    // long before they look at a resting state.
    Engine::advance(1.1);
    EXPECT_EQ(landed, 1);

    int gone = 0;
    DialogAction::MoveOut(a.panel, a.dialog, [&] { ++gone; });
    EXPECT_EQ(DialogAction::NumDialogShown(), 1);  // counted down at once
    Engine::advance(0.5);
    EXPECT_EQ(gone, 1);
    EXPECT_FALSE(a.panel->active_self());
    EXPECT_FALSE(a.dialog->game_object().active_self());
    EXPECT_TRUE(DataManager::IsShowDialog());

    // No callback is passed this time: hiding the objects and dropping the flag must not depend on
    // there being one.
    DialogAction::MoveOut(b.panel, b.dialog);
    EXPECT_EQ(DialogAction::NumDialogShown(), 0);
    EXPECT_TRUE(DataManager::IsShowDialog());  // until the slide has ended
    Engine::advance(0.5);
    EXPECT_FALSE(DataManager::IsShowDialog());
    EXPECT_FALSE(b.panel->active_self());
}

TEST_F(DialogActionTest, ClosingTwiceNeverCountsBelowZero) {
    TestDialog a = make_dialog("first");
    DialogAction::MoveIn(a.panel, a.dialog);
    Engine::advance(1.1);
    DialogAction::MoveOut(a.panel, a.dialog);
    // Sent while the first slide-out is still running, the moment at which a plain counter would
    // go from 0 to -1.
    DialogAction::MoveOut(a.panel, a.dialog);
    // Read from the router's stack: the second close finds nothing more to count down.
    EXPECT_EQ(DialogAction::NumDialogShown(), 0);
    EXPECT_TRUE(DataManager::IsShowDialog());  // sliding out
    Engine::advance(0.5);
    EXPECT_EQ(DialogAction::NumDialogShown(), 0);
    EXPECT_FALSE(DataManager::IsShowDialog());
}

// The x of the starting place is kept and the y is not. From {30, -200} the dialog begins at y
// 1080, not at -200 + 1080 = 880, and comes to rest at 0, not back at -200.
TEST_F(DialogActionTest, ADialogDropsFromOneBackdropHeightAboveAndRestsAtZero) {
    TestDialog a = make_dialog("first", {30, -200});
    DialogAction::MoveIn(a.panel, a.dialog, nullptr, false);
    EXPECT_FLOAT_EQ(a.dialog->anchored_position.x, 30);
    EXPECT_FLOAT_EQ(a.dialog->anchored_position.y, 1080);  // the backdrop's height above home
    EXPECT_FLOAT_EQ(a.backdrop->color.a, 0);
    Engine::advance(0.5);
    // Half way in, the backdrop must be strictly between its start at 0 and its resting alpha of
    // 0.7, which shows a fade and not a jump.
    EXPECT_GT(a.backdrop->color.a, 0.1f);
    EXPECT_LT(a.backdrop->color.a, 0.7f);
    Engine::advance(0.6);
    EXPECT_FLOAT_EQ(a.dialog->anchored_position.x, 30);
    EXPECT_FLOAT_EQ(a.dialog->anchored_position.y, 0);
    EXPECT_NEAR(a.backdrop->color.a, 0.7f, 1e-5);

    // Out: a hop of 50 up in the first tenth of a second, then away by the backdrop's height.
    DialogAction::MoveOut(a.panel, a.dialog, nullptr, false);
    Engine::advance(0.1);
    EXPECT_NEAR(a.dialog->anchored_position.y, 50, 1);
    Engine::advance(0.3);
    // The way out leads down: after the hop the dialog goes on to -1080, the opposite side from
    // the one it came in by.
    EXPECT_FLOAT_EQ(a.dialog->anchored_position.y, -1080);
}

// The last argument turns the sound on or off and is on by default. Each half mixes one sounding
// and one silent slide and compares the whole list, so a sound from the silent slide would show up
// as an extra entry.
TEST_F(DialogActionTest, SoundsPlayOnlyWhenAskedAndTheBackdropFadesEitherWay) {
    TestDialog a = make_dialog("first");
    DialogAction::MoveIn(a.panel, a.dialog);
    Engine::advance(1.1);
    DialogAction::MoveOut(a.panel, a.dialog, nullptr, false);
    Engine::advance(0.6);
    EXPECT_EQ(sounds(), std::vector<std::string>{"soundDialogIn"});
    EXPECT_NEAR(a.backdrop->color.a, 0, 1e-5);

    DialogAction::MoveIn(a.panel, a.dialog, nullptr, false);
    Engine::advance(1.1);
    DialogAction::MoveOut(a.panel, a.dialog);
    Engine::advance(0.6);
    EXPECT_EQ(sounds(), std::vector<std::string>{"soundWhoosh"});
}

// Reopens 0.1 s into the slide-out. If the old slide were left to run, its end would hide the
// dialog again under the new slide-in; the 1.5 s wait is long enough for such a late hide to be
// seen.
TEST_F(DialogActionTest, ADialogShownAgainWhileSlidingOutStaysUp) {
    TestDialog a = make_dialog("first");
    DialogAction::MoveIn(a.panel, a.dialog, nullptr, false);
    Engine::advance(1.1);
    int gone = 0;
    DialogAction::MoveOut(
        a.panel, a.dialog, [&] { ++gone; }, false);
    Engine::advance(0.1);
    DialogAction::MoveIn(a.panel, a.dialog, nullptr, false);
    EXPECT_EQ(gone, 1);  // the slide-out ended first, its action ran once
    Engine::advance(1.5);
    EXPECT_TRUE(a.dialog->game_object().active_in_hierarchy());
    EXPECT_FLOAT_EQ(a.dialog->anchored_position.y, 0);
    EXPECT_EQ(DialogAction::NumDialogShown(), 1);
    EXPECT_TRUE(DataManager::IsShowDialog());
}

// The dialog is 600 x 400 around {960, 540}, so it covers x 660 to 1260 and y 340 to 740; {20, 20}
// is well outside it.
TEST_F(DialogActionTest, APressOutsideTheDialogIsSeenAndOneInsideIsNot) {
    TestDialog a = make_dialog("first");
    DialogAction::MoveIn(a.panel, a.dialog, nullptr, false);
    Engine::advance(1.1);

    GameObject* watcher = GameObject::create("watcher");
    auto* w = watcher->add_component<DialogOutsideTap>();
    w->modelPanel = a.panel;
    w->dialog = a.dialog;
    bool busy = false;
    int outside = 0;
    // Asked before a press outside is acted on. on_outside sets busy itself, which makes this rule
    // false for the later frames of the same press.
    w->may_close = [&] { return DialogAction::NumDialogShown() == 1 && !busy; };
    w->on_outside = [&] {
        busy = true;
        ++outside;
    };

    tap_point({960, 540});  // the dialog's middle
    Engine::step(kFixedStep);
    EXPECT_EQ(outside, 0);

    // Held outside over several frames: acted on once, thanks to the screen's busy flag.
    input_pointer_down({20, 20});
    Engine::advance(0.1);
    input_pointer_up({20, 20});
    Engine::step(kFixedStep);
    EXPECT_EQ(outside, 1);

    // A second dialog on top: the first one's rule (exactly one open) keeps it from closing.
    busy = false;
    // busy is false again, so from here only the count, now 2, can stop the first dialog from
    // closing.
    TestDialog b = make_dialog("second");
    DialogAction::MoveIn(b.panel, b.dialog, nullptr, false);
    tap_point({20, 20});
    Engine::step(kFixedStep);
    EXPECT_EQ(outside, 1);
}

TEST_F(DialogActionTest, TheProtocolTapsOutsideTheNewestOpenDialogAndCountsDialogs) {
    // The command registry is global, so it is emptied before registering and again at the end, to
    // leave nothing behind for the next test.
    detail::clear_automation_registry();
    register_dialog_commands();
    auto send = [](const nlohmann::json& r) {
        return nlohmann::json::parse(Automation::handle_line(r.dump()));
    };

    // With nothing open the command answers with ok false and a reason instead of failing the
    // call.
    auto none = send({{"cmd", "tap_outside"}});
    EXPECT_EQ(none["ok"], false);
    EXPECT_EQ(none["error"], "tap_outside: no dialog is open");

    TestDialog a = make_dialog("first");
    GameObject* watcher = GameObject::create("watcher");
    auto* w = watcher->add_component<DialogOutsideTap>();
    w->modelPanel = a.panel;
    w->dialog = a.dialog;
    // may_close is left unset, and the dialog is still expected to close: without a rule a press
    // outside is enough.
    w->on_outside = [&] { DialogAction::MoveOut(a.panel, a.dialog); };

    DialogAction::MoveIn(a.panel, a.dialog);
    EXPECT_EQ(send({{"cmd", "state"}})["dialogs_shown"], 1);
    // Sent while the dialog is still sliding in. The reply comes after the tap has been acted on,
    // which is why the very next state already counts 0.
    auto tapped = send({{"cmd", "tap_outside"}});
    ASSERT_EQ(tapped["ok"], true) << tapped.dump();
    // The dialog is named by its path, the shared canvas and then the object's own name.
    EXPECT_EQ(tapped["dialog"], "dialogs/first");
    EXPECT_EQ(send({{"cmd", "state"}})["dialogs_shown"], 0);
    detail::clear_automation_registry();
}

// The small message dialogs (the desktop's test-store sheet, the purchase failure) answer the
// keys too: Enter the first button, Escape the last; a lone OK is both.
TEST_F(DialogActionTest, AMessageDialogAnswersEnterWithItsFirstButtonAndEscapeWithItsLast) {
    struct Case {
        const char* key;
        int buttons;
        const char* pressed;
    };
    const Case cases[] = {
        {"enter", 2, "Confirm"}, {"escape", 2, "Cancel"}, {"enter", 1, "Confirm"}, {"escape", 1, "Confirm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " with " + std::to_string(c.buttons) + " buttons");
        std::vector<std::string> pressed;
        std::vector<message_dialog::button_spec> specs = {{"Confirm", [&] { pressed.push_back("Confirm"); }}};
        if (c.buttons == 2) specs.push_back({"Cancel", [&] { pressed.push_back("Cancel"); }});
        message_dialog m = message_dialog::build("sheet", "Buy $0.99?", "No money is charged.", specs);
        m.show();
        Engine::advance(1.1);
        // The newest dialog is the last in the list. Its main entry is the button Enter presses
        // and its back entry the one Escape presses, both in lower case; with a single button the
        // two are the same.
        const nlohmann::json listed = frontend::dialogs_state().back();
        EXPECT_EQ(listed["name"], "sheet");
        EXPECT_EQ(listed["main"], "confirm");
        EXPECT_EQ(listed["back"], c.buttons == 2 ? "cancel" : "confirm");
        input_key({c.key});
        input_key({c.key});  // a second press while it slides out does nothing
        Engine::step(kFixedStep);
        EXPECT_EQ(pressed, std::vector<std::string>{c.pressed});
        Engine::advance(0.6);
        EXPECT_FALSE(m.shown());
        // Every round builds a canvas of its own with a dialog called sheet. It is removed, with a
        // step for the removal to take effect, before the next round builds its own.
        GameObject::destroy(m.canvas.get());
        Engine::step(kFixedStep);
    }
}

// The reset comes in the middle of a slide-in and without a MoveOut: count, flag and list must be
// clear at once, with no time passing.
TEST_F(DialogActionTest, ANewSceneStartsWithNoDialogUp) {
    TestDialog a = make_dialog("first");
    DialogAction::MoveIn(a.panel, a.dialog, nullptr, false);
    DialogAction::ResetForNewScene();
    EXPECT_EQ(DialogAction::NumDialogShown(), 0);
    EXPECT_FALSE(DataManager::IsShowDialog());
    EXPECT_TRUE(DialogAction::shown().empty());
}

using BoardUnderDialog = board_test::BoardTest;

// While a dialog is up, the board's cards and its stock ignore taps; once it has gone they work.
TEST_F(BoardUnderDialog, CardAndStockTapsWaitForTheDialogToGo) {
    build_board(board_test::spread_board(4), 10);
    deal();
    // Without this the taps below could be ignored for another reason, and the test would prove
    // nothing about the dialog.
    ASSERT_TRUE(d->player_can_move);
    const int stock = d->deck_card_left;
    TestDialog a = make_dialog("message");
    DialogAction::MoveIn(a.panel, a.dialog, nullptr, false);
    Engine::advance(1.1);

    tap_object(d->game_object());
    for (auto& c : d->cards_on_board) tap_object(c->game_object());
    // Long enough for an accepted tap to have finished its move, so unchanged numbers mean that no
    // tap was taken.
    Engine::advance(1.5);
    EXPECT_EQ(d->deck_card_left, stock);
    EXPECT_EQ(d->current_total_card_on_board, 4);

    DialogAction::MoveOut(a.panel, a.dialog, nullptr, false);
    Engine::advance(0.5);
    tap_object(d->game_object());
    Engine::advance(1.5);
    // One tap takes one card from the stock, so exactly one less also shows that the earlier,
    // blocked taps were not queued up.
    EXPECT_EQ(d->deck_card_left, stock - 1);
}

}  // namespace
