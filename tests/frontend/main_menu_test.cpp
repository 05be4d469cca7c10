// The menu scene on the headless engine: level buttons and their locks, the play confirmation and
// what Yes pays, the messages, the coin counter, the area cells' layout, the list under dialogs,
// the circle transitions, keys, and the faults a closing scene must not let through.
#include "frontend/main_menu.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "board/play_scene.hpp"
#include "frontend/circle_transition.hpp"
#include "frontend/dialog_action.hpp"
#include "frontend/dialog_registry.hpp"
#include "frontend/launcher.hpp"
#include "frontend/options.hpp"
#include "platform/ads.hpp"
#include "platform/analytics.hpp"
#include "platform/clock.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/scene.hpp"
#include "platform/screen.hpp"
#include "platform/tween.hpp"
#include "profile/data_manager.hpp"
#include "profile/save/profile_file.hpp"
#include "services/ads_manager.hpp"
#include "services/analytics_events.hpp"
#include "services/noti_manager.hpp"
#include "services/sound_clips.hpp"
#include "services/sound_manager.hpp"
#include "support/game_env.hpp"

namespace {

namespace fs = std::filesystem;
using namespace pellavo;
using frontend::MainMenuScript;

// The fixture boots an engine and a profile at one fixed time; a test writes its starting state
// into the global DataManager::Data, loads a scene, drives it by taps, keys and dialog buttons,
// and reads back the profile, the saved file, sounds and events. The live menu is reached through
// the static MainMenuScript::this_main, which changes with a load and is null once an area is
// running, so it is fetched anew and not kept. Input needs an engine step to be acted on, and
// dialogs and circles need time. Sound and analytics reports are emptied by reading, so they are
// drained before the action being measured.
constexpr double kNow = 1700000000;

// Much of what a menu touches is global: the scene registry, the clock, the analytics and advert
// services, the shop opener and the screen area. boot() sets up what the tests share, and TearDown
// has to put back whatever any test changed.
class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-menu");
        boot();
    }
    // A fresh engine and profile, as at a boot.
    void boot() {
        // A test may call boot() a second time after shutting the engine down, so the registry and
        // the analytics state are cleared before they are filled and not assumed to be empty.
        test_support::boot_game(dir, 5);
        SoundClips::load();
        set_wall_clock_now();
        set_analytics_service(std::make_unique<FakeAnalyticsService>());
        AnalyticsEvents::reset();
        AnalyticsEvents::Init();
        detail::clear_scene_registry();
        frontend::register_launcher_scene();
        frontend::register_main_menu_scene();
        ASSERT_EQ(board::register_play_scenes(), "");
        // The opener captures this fixture, so TearDown must remove it before the fixture is
        // destroyed.
        frontend::set_shop_opener([this] { ++shop_opened; });
        DataManager::Data.IAmNew = true;
        DataManager::Data.Golds = 13000;
        // The time bonus starts filling at this very moment, so together with the claimed daily
        // bonus the menu opens with nothing to collect. The value 1700000000 fits a 32-bit int,
        // whose limit is 2147483647.
        DataManager::Data.timeBonusCoinBegin = static_cast<int>(kNow);
        DataManager::Data.lastDailyBonusDate = 20231114;  // the day of kNow: claimed
    }
    void TearDown() override {
        // The engine must go before the services are replaced by null, because objects living in
        // it may still use them while they are being destroyed.
        Engine::shutdown();
        detail::clear_scene_registry();
        frontend::set_shop_opener(nullptr);
        pellavo::reset_screen_area();
        set_analytics_service(nullptr);
        set_ads_service(nullptr);
        AnalyticsEvents::reset();
        DataManager::reset();
        fs::remove_all(dir);
    }
    static void set_wall_clock_now() { set_wall_clock(kNow); }

    // The menu, opened and settled (its circle open, the music on).
    MainMenuScript* open_menu(double settle = 1.1) {
        // Puts the values a test has written into Data on disk before the scene loads, so that
        // saved() and the file's time have a file that matches them.
        DataManager::Save();
        load_scene(frontend::kMenuScene);
        // One step is enough for this_main to be the new menu. With settle 0 the caller gets it at
        // the start of its opening circle; the default 1.1 s outlasts the circle's one second.
        Engine::step(kFixedStep);
        if (settle > 0) Engine::advance(settle);
        return MainMenuScript::this_main;
    }
    static MainMenuScript* menu() { return MainMenuScript::this_main; }
    static void wait(double s) { Engine::advance(s); }

    // Only cells that are live at the moment are searched, and cells without an AreaCellScript,
    // such as the logo, are passed over. A level on a page without a live cell gives null. Cells
    // are reused for other areas, so the pointer should not be kept across a change of page.
    static frontend::LevelButtonScript* level_button(int level) {
        ScrollList* list = menu()->list.get();
        for (int item : list->live_items()) {
            auto* area = list->cell(item)->get_component<frontend::AreaCellScript>();
            if (!area) continue;
            for (auto* b :
                 area->container->game_object().get_components_in_children<frontend::LevelButtonScript>())
                if (b->level == level) return b;
        }
        return nullptr;
    }
    static void tap_level(int level) {
        auto* b = level_button(level);
        // An ASSERT in a helper ends only the helper: the failure is recorded, but the calling
        // test runs on.
        ASSERT_NE(b, nullptr) << "level " << level << " has no live button";
        tap_object(b->game_object());
        Engine::step(kFixedStep);
    }
    // An empty string stands for no open dialog. A dialog that has started to slide out no longer
    // counts, so this turns empty as soon as its button is pressed.
    static std::string top() {
        frontend::DialogInfo* d = frontend::top_dialog();
        return d ? d->name : "";
    }
    static void press(const std::string& button) {
        frontend::DialogInfo* d = frontend::top_dialog();
        ASSERT_NE(d, nullptr) << "no dialog to press " << button << " on";
        // Works through the registry's button names and not through screen positions, so it does
        // not depend on where the dialog is in its slide. The step lets the press take effect.
        ASSERT_TRUE(d->press(button)) << button;
        Engine::step(kFixedStep);
    }
    static void key(const std::string& name) {
        input_key(KeyPress{name});
        Engine::step(kFixedStep);
    }
    // Empties the report as it reads it. A null clip is kept as an empty string, so the number of
    // entries still equals the number of effects played.
    static std::vector<std::string> effects() {
        std::vector<std::string> out;
        const Json report = SoundManager::Instance().TakeSoundsReport();
        for (const auto& e : report["effects"])
            out.push_back(e["clip"].is_null() ? "" : e["clip"].get<std::string>());
        return out;
    }
    // Matches any clip whose name contains the given text, so a short name also accepts longer
    // ones.
    static bool played(const std::vector<std::string>& fx, const std::string& clip) {
        for (auto& f : fx)
            if (f.find(clip) != std::string::npos) return true;
        return false;
    }
    // Reads the file on disk, not Data in memory, and so shows what would survive a restart. A
    // failed read is reported and whatever data came with it is still returned.
    DataInfo saved() const {
        auto r = profile_file::read(DataManager::save_path());
        EXPECT_EQ(r.status, profile_file::ReadStatus::ok);
        return r.data;
    }

    fs::path dir;
    int shop_opened = 0;
};

// A level is locked when it is greater than MaxLevel + 1. With MaxLevel 45 in area 3 the cell
// starts at (3 - 1) * 20 + 1 = 41, levels 41 to 46 are open and 47 is the first locked one.
TEST_F(MenuTest, LevelsUnlockInTurnAndLockedOnesSayWhy) {
    struct Case {
        int max_level;
        int area;
        int open_level;    // the last unlocked level in the cell
        int locked_level;  // the first locked one
    };
    const Case cases[] = {{0, 1, 1, 2}, {20, 2, 21, 22}, {45, 3, 46, 47}};
    for (const Case& c : cases) {
        SCOPED_TRACE("MaxLevel " + std::to_string(c.max_level));
        DataManager::Data.MaxLevel = c.max_level;
        DataManager::Data.currentArea = c.area;
        DataManager::Data.CurrentLevel = c.max_level + 1;
        ASSERT_NE(open_menu(), nullptr);
        EXPECT_EQ(menu()->list->page(), c.area - 1) << "the list opens on the current area";
        const int first = (c.area - 1) * 20 + 1;
        for (int level = first; level < first + 20; ++level) {
            auto* b = level_button(level);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->IsLock, level > c.max_level + 1) << level;
            // The lock picture and the number exclude each other: a button shows exactly one of
            // them.
            EXPECT_EQ(b->imgLock->active_self(), b->IsLock) << level;
            EXPECT_EQ(b->text->game_object().active_self(), !b->IsLock) << level;
        }
        // Drops the sounds of opening the menu, so that the button sound found next belongs to the
        // tap.
        effects();
        tap_level(c.locked_level);
        EXPECT_TRUE(played(effects(), "soundButton"));
        EXPECT_EQ(top(), "message");
        EXPECT_EQ(menu()->dialogTitle->text, " Level " + std::to_string(c.locked_level));
        EXPECT_EQ(menu()->description->text, "Complete previous\nlevel to unlock");
        press("ok");
        // The message has to be gone first, as the board of levels takes no taps under a dialog.
        wait(0.5);
        tap_level(c.open_level);
        // This dialog stays up at the end of the round; loading the menu again for the next case
        // starts with none.
        EXPECT_EQ(top(), "confirm");
        EXPECT_EQ(menu()->confirm_level(), c.open_level);
        EXPECT_EQ(menu()->confirm_area(), c.area);
    }
}

// The coin price is 100 for levels 1 and 2, 500 for level 3, 750 for level 21 in area 2 and 1000
// for level 41 in area 3. A ticket changes what is shown and makes the level playable with no
// coins, but the coin price is still worked out: with 1 ticket and 0 coins confirm_cost() is 500.
// The balance may equal the price, so 500 coins are enough where 400 are not.
TEST_F(MenuTest, TheConfirmationShowsWhatALevelCosts) {
    struct Case {
        int area, level, tickets, golds;
        bool ticket_shown;
        int coins_cost;
        bool can_play;
    };
    const Case cases[] = {
        {1, 1, 0, 13000, false, 100, true},   {1, 2, 0, 13000, false, 100, true},
        {1, 3, 0, 13000, false, 500, true},   {2, 21, 0, 13000, false, 750, true},
        {3, 41, 0, 13000, false, 1000, true}, {1, 3, 1, 0, true, 500, true},
        {1, 3, 4, 0, true, 500, true},        {1, 3, 0, 400, false, 500, false},
        {1, 3, 0, 500, false, 500, true},
    };
    DataManager::Data.MaxLevel = 60;
    ASSERT_NE(open_menu(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.tickets) + " tickets, " +
                     std::to_string(c.golds) + " coins");
        // Changed with the menu already open, so GoPlay has to read the balance when it is called
        // and not one remembered from the start of the scene.
        DataManager::Data.freeTick = c.tickets;
        DataManager::Data.Golds = c.golds;
        menu()->GoPlay(c.area, c.level);
        Engine::step(kFixedStep);
        EXPECT_EQ(top(), "confirm");
        EXPECT_EQ(menu()->headerText->text, "Level " + std::to_string(c.level));
        EXPECT_EQ(menu()->dialogTitle->text, " Level " + std::to_string(c.level)) << "with the leading space";
        EXPECT_EQ(menu()->confirm_cost(), c.coins_cost);
        EXPECT_EQ(menu()->amountCoinText->text, std::to_string(c.coins_cost));
        EXPECT_EQ(menu()->costTicket->active_self(), c.ticket_shown);
        // Ticket and coin price are alternatives: exactly one of the two is visible.
        EXPECT_EQ(menu()->costCoin->active_self(), !c.ticket_shown);
        if (c.ticket_shown) {
            EXPECT_EQ(menu()->amountTicketText->text, "1") << "a level takes one ticket";
            EXPECT_EQ(menu()->ticketsLeftText->text, "of " + std::to_string(c.tickets) + " left");
        }
        EXPECT_EQ(menu()->confirm_can_play(), c.can_play);
        press("no");
        // Lets the dialog slide out fully before the next case opens it again; otherwise two
        // rounds would overlap.
        wait(0.5);
        EXPECT_EQ(DialogAction::NumDialogShown(), 0);
        EXPECT_EQ(DataManager::Data.Golds, c.golds) << "No pays nothing";
    }
}

// A ticket is spent before any coins: 2 tickets and 900 coins become 1 and 900. Without a ticket
// level 2 costs 100, and 900 becomes 800.
TEST_F(MenuTest, YesPaysATicketFirstThenTheCircleClosesIntoTheArea) {
    struct Case {
        int tickets, golds, level, area;
        int tickets_after, golds_after;
    };
    const Case cases[] = {{1, 0, 3, 1, 0, 0}, {2, 900, 22, 2, 1, 900}, {0, 900, 2, 1, 0, 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        DataManager::Data.MaxLevel = 40;
        DataManager::Data.freeTick = c.tickets;
        DataManager::Data.Golds = c.golds;
        DataManager::Data.currentArea = c.area;
        ASSERT_NE(open_menu(), nullptr);
        const std::string coins_shown = menu()->coinText->text;
        tap_level(c.level);
        // Lets the confirmation finish sliding in, so that the drain on the next line removes its
        // sound as well.
        wait(1.0);
        effects();
        press("yes");
        EXPECT_EQ(DataManager::Data.Golds, c.golds) << "pays once the dialog is gone";
        // Long enough for the dialog to be gone and the payment made, but far short of the
        // circle's second, so the menu is still there to be inspected.
        wait(0.35);
        EXPECT_EQ(DataManager::Data.freeTick, c.tickets_after);
        EXPECT_EQ(DataManager::Data.Golds, c.golds_after);
        EXPECT_EQ(DataManager::Data.CurrentLevel, c.level);
        EXPECT_EQ(DataManager::Data.currentArea, c.area);
        // The payment and the chosen level must already be on disk while the circle is closing,
        // before the area's scene starts.
        DataInfo file = saved();
        EXPECT_EQ(file.Golds, c.golds_after);
        EXPECT_EQ(file.freeTick, c.tickets_after);
        EXPECT_EQ(file.CurrentLevel, c.level);
        EXPECT_EQ(menu()->coinText->text, coins_shown) << "the counter is not animated for a level start";
        auto fx = effects();
        EXPECT_TRUE(played(fx, "soundWhoosh"));
        EXPECT_TRUE(played(fx, "soundCircleOut"));
        const Json t = frontend::transition_state();
        // The state is null when no circle is moving, so this has to hold before its fields are
        // read.
        ASSERT_TRUE(t.is_object());
        EXPECT_EQ(t["phase"], "closing");
        EXPECT_EQ(t["to"], "area_" + std::to_string(c.area));
        wait(0.9);
        EXPECT_EQ(active_scene_name(), frontend::kMenuScene)
            << "the scene loads only when the circle has shut";
        wait(0.2);
        EXPECT_EQ(active_scene_name(), "area_" + std::to_string(c.area));
        // The pointer is cleared when the menu goes, so menu() must not be used after this.
        EXPECT_EQ(MainMenuScript::this_main, nullptr);
    }
}

// Follows the refusal through its steps: 400 coins against a price of 500, the confirmation out,
// the message in, its OK, and the shop once the message has gone. A plain message uses the same
// dialog and the same OK button, so the menu has to know which message it is showing.
TEST_F(MenuTest, ShortOfCoinsTheOKOpensTheShopOnlyFromTheNotEnoughMessage) {
    DataManager::Data.MaxLevel = 5;
    DataManager::Data.Golds = 400;
    ASSERT_NE(open_menu(), nullptr);
    // Throws away the events sent so far, so that only those caused by the refused purchase are
    // compared.
    analytics_service().take_sent();
    tap_level(3);
    wait(1.0);
    press("yes");
    EXPECT_EQ(top(), "") << "the confirmation slides out first";
    wait(0.4);
    EXPECT_EQ(top(), "message");
    EXPECT_EQ(menu()->description->text, "Not enought coin");
    EXPECT_EQ(menu()->dialogTitle->text, " Level 3") << "the title GoPlay set";
    EXPECT_EQ(DataManager::Data.Golds, 400);
    std::vector<std::string> labels;
    for (const auto& e : analytics_service().take_sent())
        if (e.name == "track_dialog")
            for (const auto& p : e.parameters)
                if (p.name == "Label") labels.push_back(std::get<std::string>(p.value));
    // The whole list is compared, so a second dialog event for the same refusal would fail here.
    EXPECT_EQ(labels, std::vector<std::string>{"Play New Level"});
    press("ok");
    EXPECT_EQ(shop_opened, 0) << "the shop opens once the message is gone";
    wait(0.4);
    EXPECT_EQ(shop_opened, 1);
    EXPECT_EQ(frontend::shop_requests() > 0, true);

    // A plain message's OK opens nothing.
    tap_level(7);
    // With MaxLevel 5 the last open level is 6, so the tap on level 7 brings the lock message and
    // not the one about coins.
    wait(1.0);
    press("ok");
    wait(0.4);
    EXPECT_EQ(shop_opened, 1);

    // The shop button beside the coins opens it too, with its click event.
    ASSERT_TRUE(menu()->shopButton->active_self());
    analytics_service().take_sent();
    tap_object(*menu()->shopButton.get());
    Engine::step(kFixedStep);
    EXPECT_EQ(shop_opened, 2);
    std::vector<std::string> clicks;
    for (const auto& e : analytics_service().take_sent())
        if (e.name == "track_click")
            for (const auto& p : e.parameters)
                if (p.name == "ButtonName") clicks.push_back(std::get<std::string>(p.value));
    EXPECT_EQ(clicks, std::vector<std::string>{"Shop Button"});

    // With no shop installed there is no button, and a request opens nothing.
    frontend::set_shop_opener(nullptr);
    ASSERT_NE(open_menu(), nullptr);
    EXPECT_FALSE(menu()->shopButton->active_self());
    // Requests are counted whether or not a shop is installed and add up across tests, so the
    // check compares with the count just before.
    const int before = frontend::shop_requests();
    menu()->ShowIAPDialog();
    EXPECT_EQ(frontend::shop_requests(), before + 1);
    EXPECT_EQ(shop_opened, 2);
    EXPECT_EQ(top(), "");
}

// The flag asks for the confirmation of CurrentLevel, here 10, and is cleared when used, so it
// works once. Until the dialog comes up the menu must not let a tap start another level.
TEST_F(MenuTest, FromAPlaySceneTheMenuReopensTheConfirmationAndIgnoresLevelTapsMeanwhile) {
    DataManager::Data.MaxLevel = 9;
    DataManager::Data.CurrentLevel = 10;
    DataManager::Data.currentArea = 1;
    DataManager::GoToPlaying = true;
    // Stops 0.2 s into the opening circle, the moment at which the tap below must be ignored.
    ASSERT_NE(open_menu(0.2), nullptr);
    effects();
    tap_level(4);
    EXPECT_TRUE(effects().empty()) << "no sound for an ignored tap";
    EXPECT_EQ(DialogAction::NumDialogShown(), 0);
    // Brings the total to 1.1 s: the circle is open, and the confirmation comes up by itself.
    wait(0.9);
    EXPECT_FALSE(DataManager::GoToPlaying);
    EXPECT_EQ(top(), "confirm");
    EXPECT_EQ(menu()->confirm_level(), 10);
    EXPECT_EQ(menu()->confirm_cost(), 500);

    // Without the flag the menu opens with no dialog.
    DataManager::GoToPlaying = false;
    ASSERT_NE(open_menu(), nullptr);
    EXPECT_EQ(top(), "");
    EXPECT_FALSE(DataManager::IsShowDialog());
}

// The mask's width is the circle: it grows from 0 to 1000 in one second and shrinks back in one
// second. Each half is looked at after 0.5 s and after 1.05 s, just past the end.
TEST_F(MenuTest, TheCirclesTimingsAndSounds) {
    DataManager::Data.MaxLevel = 3;
    ASSERT_NE(open_menu(0), nullptr);
    auto fx = effects();
    EXPECT_TRUE(played(fx, "soundCircleIn"));
    Json t = frontend::transition_state();
    ASSERT_TRUE(t.is_object());
    EXPECT_EQ(t["phase"], "opening");
    wait(0.5);
    const float half = menu()->mask->size_delta.x;
    EXPECT_GT(half, 0);
    EXPECT_LT(half, 1000);
    // The menu's music waits for the circle, so halfway through there is still none.
    EXPECT_EQ(SoundManager::Instance().TakeSoundsReport()["music"], nullptr);
    wait(0.55);
    EXPECT_FLOAT_EQ(menu()->mask->size_delta.x, 1000);
    EXPECT_TRUE(frontend::transition_state().is_null());
    EXPECT_EQ(SoundManager::Instance().TakeSoundsReport()["music"], "musicMain");

    // A closing: the circle-out sound, the mask shut after 1 s, then the after-close step, once
    // however often the close is asked for.
    effects();
    int closed = 0;
    GameObject& owner = menu()->game_object();
    EXPECT_TRUE(frontend::close_circle(owner, menu()->mask.get(), "area_1", [&closed] { ++closed; }));
    // The second request is refused and leaves nothing behind: the target stays area_1, and since
    // both callbacks raise the same counter, a final value of 1 shows that just one of them ran.
    EXPECT_FALSE(frontend::close_circle(owner, menu()->mask.get(), "area_2", [&closed] { ++closed; }));
    fx = effects();
    EXPECT_EQ(std::count(fx.begin(), fx.end(), "soundCircleOut"), 1);
    EXPECT_EQ(frontend::transition_state()["to"], "area_1");
    wait(0.5);
    EXPECT_GT(menu()->mask->size_delta.x, 0);
    EXPECT_LT(menu()->mask->size_delta.x, 1000);
    EXPECT_EQ(closed, 0);
    wait(0.55);
    EXPECT_FLOAT_EQ(menu()->mask->size_delta.x, 0);
    EXPECT_EQ(closed, 1);
}

// The numbers come from the cell's place in the list. Index 2 is area 3, and with 20 buttons to a
// cell its first level is (3 - 1) * 20 + 1 = 41 and its last 60.
TEST_F(MenuTest, ACellNumbersItsButtonsFromItsIndex) {
    DataManager::Data.MaxLevel = 60;
    DataManager::Data.currentArea = 3;
    ASSERT_NE(open_menu(), nullptr);
    auto* cell = menu()->list->cell(2)->get_component<frontend::AreaCellScript>();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->MyIndex, 2);
    EXPECT_EQ(cell->areaText->text, "3");
    std::vector<int> levels;
    for (auto* b : cell->container->game_object().get_components_in_children<frontend::LevelButtonScript>())
        levels.push_back(b->level);
    ASSERT_EQ(levels.size(), 20u);
    EXPECT_EQ(levels.front(), 41);
    EXPECT_EQ(levels.back(), 60);
    EXPECT_EQ(frontend::first_level_of_cell(3, 20), 41);
    // The logo cell follows the areas and says how far the player has come.
    auto* logo = menu()->list->cell(3)->get_component<frontend::LogoCellScript>();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->progressText->text, "Every level won! Stages wait at the top");
    DataManager::Data.MaxLevel = 7;
    // The text is written by Refresh and does not follow the profile by itself, so the changed
    // MaxLevel shows only after this call.
    logo->Refresh();
    EXPECT_EQ(logo->progressText->text, "7 of 60 levels won");
}

// Page 0 is visited again at the end, so that an arrow hidden at one end is also seen to come back
// after leaving it.
TEST_F(MenuTest, ThePagingArrowsHideAtTheListsEnds) {
    ASSERT_NE(open_menu(), nullptr);
    auto shown = [](const Ref<RectTransform>& r) { return r->game_object().active_in_hierarchy(); };
    const struct {
        int page;
        bool left, right;
    } cases[] = {
        {0, false, true}, {1, true, true}, {frontend::kMenuItems - 1, true, false}, {0, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        menu()->list->go_to_page(c.page);
        // Paging is animated; the arrows are judged once the list has come to rest.
        wait(0.5);
        EXPECT_EQ(shown(menu()->buttonLeft), c.left);
        EXPECT_EQ(shown(menu()->buttonRigh), c.right);
    }
}

// Adding 0 starts no tween and writes no file. A real amount changes the balance and the file at
// once, and only the shown number takes its time: it swells to 1.2 with the old number, counts up,
// and has settled 1.5 s after the call.
TEST_F(MenuTest, UpdateCoinsSavesAndCountsUpButZeroDoesNothing) {
    ASSERT_NE(open_menu(), nullptr);
    const auto mtime = fs::last_write_time(DataManager::save_path());
    // Other tweens may be running, so the number before the call is compared and not zero.
    const std::size_t tweens = live_tween_count();
    menu()->UpdateCoins(0);
    EXPECT_EQ(live_tween_count(), tweens);
    EXPECT_EQ(fs::last_write_time(DataManager::save_path()), mtime);
    EXPECT_EQ(menu()->coinText->text, "13,000");

    menu()->UpdateCoins(1500);
    EXPECT_EQ(DataManager::Data.Golds, 14500);
    EXPECT_EQ(saved().Golds, 14500);
    wait(0.2);
    EXPECT_NEAR(menu()->coinText->transform().local_scale().x, 1.2f, 0.02f);
    // The number does not start to run until the text has grown, so a reader sees where the
    // counting begins.
    EXPECT_EQ(menu()->coinText->text, "13,000");
    wait(0.6);
    const std::string mid = menu()->coinText->text;
    EXPECT_NE(mid, "13,000");
    EXPECT_NE(mid, "14,500");
    wait(0.7);
    EXPECT_EQ(menu()->coinText->text, "14,500");
    EXPECT_NEAR(menu()->coinText->transform().local_scale().x, 1.0f, 1e-4f);
}

// For the 1920 x 1080 row the height under the title is 1080 - 336 - 2 = 742. Three rows of 202
// take 606, and the remaining 136 is split into three gaps of about 45.3. Across, seven cells take
// 1414, and 1840 - 120 - 1414 - 40 = 266 is split into six gaps of about 44.3.
TEST_F(MenuTest, AreaCellLayoutForListSizesAndACutOut) {
    struct Case {
        Vec2 size;
        // Widths in screen pixels, not layout units: the whole screen and the part of it left free
        // by a cut-out. Equal values mean that there is none.
        float screen, safe;
        // Expected results in layout units. The top margin grows with the height: 336 at 1080
        // gives 280 at 900. The side margin is 60 plus the cut-out, 60 + 70.4 = 130.4 in the last
        // row.
        float top, side, cell, spacing_x, spacing_y;
    };
    // The three rows share the height under the title: a gap between rows and under the last,
    // never rows touching.
    const Case cases[] = {
        {{1920, 1080}, 1920, 1920, 336, 60, 202, (1840 - 120 - 1414 - 40) / 6.0f, (742 - 3 * 202) / 3.0f},
        {{1600, 900}, 1920, 1920, 280, 60, 166, 33, (618 - 3 * 166) / 3.0f},
        {{1000, 1400},
         1920,
         1920,
         336 * 1400 / 1080.0f,
         60,
         920 / 9.0f,
         (920 - 120 - 7 * 920 / 9.0f - 40) / 6,
         (1400 - 336 * 1400 / 1080.0f - 2 - 3 * 920 / 9.0f) / 3},
        // 88 px cut out of 2400: 70.4 reference units on each side.
        {{1920, 1080}, 2400, 2312, 336, 130.4f, 202, (1840 - 260.8f - 1414 - 40) / 6, (742 - 3 * 202) / 3.0f},
    };
    ASSERT_NE(open_menu(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.x) + " x " + std::to_string(c.size.y) + ", safe " +
                     std::to_string(c.safe));
        // Centres the free part: 2400 and 2312 leave 44 px on the left and 44 on the right.
        set_screen_area({c.screen, {(c.screen - c.safe) / 2, 0, c.safe, 1080}});
        GameObject* holder = GameObject::create("holder", &menu()->list->game_object().transform());
        holder->add_component<RectTransform>()->stretch();
        // The callback needs these three parts: the element tells the list how large the cell is,
        // the container gets the margins, and the grid gets cell size and spacing.
        auto* element = holder->add_component<frontend::LayoutElement>();
        GameObject* box = GameObject::create("container", &holder->transform());
        auto* rt = box->add_component<RectTransform>();
        rt->stretch();
        auto* grid = box->add_component<GridLayout>();
        auto* cb = holder->add_component<frontend::ScrollAreaCallback>();
        cb->element = Ref<frontend::LayoutElement>(element);
        cb->container = Ref<RectTransform>(rt);
        cb->content = Ref<GridLayout>(grid);
        cb->ScrollCellIndex(c.size);
        EXPECT_FLOAT_EQ(element->preferred_width, c.size.x);
        EXPECT_FLOAT_EQ(element->preferred_height, c.size.y);
        // The container is stretched, so its offsets are measured from the parent's edges and the
        // top and right ones are negative when it lies inside; hence the change of sign.
        EXPECT_NEAR(-rt->offset_max().y, c.top, 1e-3);
        EXPECT_NEAR(rt->offset_min().y, 2, 1e-4);
        EXPECT_NEAR(rt->offset_min().x, c.side, 1e-3);
        EXPECT_NEAR(-rt->offset_max().x, c.side, 1e-3);
        EXPECT_NEAR(grid->cell_size.x, c.cell, 1e-3);
        EXPECT_NEAR(grid->cell_size.y, c.cell, 1e-3);
        EXPECT_NEAR(grid->spacing.x, c.spacing_x, 1e-3);
        EXPECT_NEAR(grid->spacing.y, c.spacing_y, 1e-3);
        // Once per cell: a second message changes nothing.
        cb->ScrollCellIndex({640, 480});
        EXPECT_NEAR(grid->cell_size.x, c.cell, 1e-3);
        EXPECT_EQ(cb->layouts(), 1);
        // Removes the hand-made cell from the list's object before the next size is tried.
        GameObject::destroy(holder);
    }
    // The paging buttons move inward by the cut-out when the menu starts.
    set_screen_area({2400, {44, 0, 2312, 1080}});
    ASSERT_NE(open_menu(), nullptr);
    // The cut-out of 88 px on a 2400 px screen is 88 * 1920 / 2400 = 70.4 layout units. Both
    // buttons move by that amount towards the middle, which gives opposite signs.
    EXPECT_NEAR(menu()->buttonLeft->anchored_position.x, 70.4f, 1e-3);
    EXPECT_NEAR(menu()->buttonRigh->anchored_position.x, -70.4f, 1e-3);
}

// Reusing a cell must renew its level numbers and locks but not its layout. The test shows area 3
// first, goes back to page 0, and then plays from the same cell object.
TEST_F(MenuTest, ListCellsAreLaidOutOnceAndARecycledCellOpensItsOwnLevels) {
    DataManager::Data.MaxLevel = 0;
    ASSERT_NE(open_menu(), nullptr);
    ScrollList* list = menu()->list.get();
    // Goes there without the animation, so a single step is enough to bring the cell to life.
    menu()->list->go_to_page(2, false);
    Engine::step(kFixedStep);
    GameObject* third = list->cell(2);
    menu()->list->go_to_page(0, false);
    Engine::step(kFixedStep);
    EXPECT_EQ(list->cell(0), third) << "item 0 reuses the cell that showed area 3";
    // A bound on how many cells exist at all: paging back and forth must reuse them and not add
    // new ones.
    EXPECT_LE(list->cells_made(), 4);
    auto* cb = third->get_component<frontend::ScrollAreaCallback>();
    EXPECT_EQ(cb->layouts(), 1) << "laid out once, however often it is reused";
    tap_level(1);
    EXPECT_EQ(top(), "confirm");
    EXPECT_EQ(menu()->confirm_level(), 1);
    EXPECT_EQ(menu()->confirm_area(), 1);
    press("no");
    wait(0.5);
    tap_level(2);
    EXPECT_EQ(top(), "message") << "level 2 is locked, whatever the cell showed before";
    EXPECT_EQ(menu()->dialogTitle->text, " Level 2");
}

// Tries each way of paging in turn under an open confirmation: the wheel, a drag, a key and the
// arrow button. The end of the test repeats the wheel and the keys without a dialog, which shows
// that these inputs do page when allowed.
TEST_F(MenuTest, NothingMovesUnderADialog) {
    DataManager::Data.MaxLevel = 60;
    ASSERT_NE(open_menu(), nullptr);
    ScrollList* list = menu()->list.get();
    tap_level(5);
    wait(1.0);
    ASSERT_EQ(top(), "confirm");
    input_wheel({960, 700}, 1);
    Engine::step(kFixedStep);
    input_pointer_down({1500, 900});
    Engine::step(kFixedStep);
    for (int i = 1; i <= 10; ++i) {
        // Drags from x 1500 to x 500 in ten steps of 100, more than half the 1920 width, so that
        // it would be a clear swipe if the list took it.
        input_pointer_move({1500.0f - 100.0f * i, 900});
        Engine::step(kFixedStep);
    }
    input_pointer_up({500, 900});
    Engine::step(kFixedStep);
    key("right");
    tap_object(menu()->buttonRigh->game_object());
    Engine::step(kFixedStep);
    wait(0.5);
    EXPECT_EQ(list->page(), 0);
    // The position is checked as well as the page, because a list pulled a little to one side
    // would still report page 0.
    EXPECT_FLOAT_EQ(list->position(), 0);
    EXPECT_EQ(top(), "confirm");
    // With the dialog gone the same inputs page.
    press("no");
    wait(0.5);
    key("right");
    wait(0.5);
    EXPECT_EQ(list->page(), 1);
    key("left");
    wait(0.5);
    EXPECT_EQ(list->page(), 0);
    input_wheel({960, 700}, 1);
    Engine::step(kFixedStep);
    wait(0.5);
    EXPECT_EQ(list->page(), 1);
}

// The level costs 500, so 13000 must end at 12500 however many times Yes arrives: twice in one
// frame, once in the next, and once more through Enter.
TEST_F(MenuTest, ASecondYesPaysOnce) {
    DataManager::Data.MaxLevel = 5;
    ASSERT_NE(open_menu(), nullptr);
    tap_level(4);
    wait(1.0);
    frontend::DialogInfo* d = frontend::top_dialog();
    ASSERT_NE(d, nullptr);
    d->press("yes");
    d->press("yes");
    Engine::step(kFixedStep);
    // Pressed through the pointer taken earlier, since a dialog that is sliding out is no longer
    // returned by top_dialog().
    d->press("yes");
    key("enter");
    wait(0.5);
    EXPECT_EQ(DataManager::Data.Golds, 12500);
    EXPECT_EQ(saved().Golds, 12500);
}

// Level 2 costs 100, so the balance is 12900 once the circle starts to close. From then until the
// area has loaded no input may change it, play a sound, open a dialog or turn a page.
TEST_F(MenuTest, AClosingMenuTakesNoTapsOrKeysAndTheNextSceneStartsWithNoDialog) {
    DataManager::Data.MaxLevel = 5;
    ASSERT_NE(open_menu(), nullptr);
    tap_level(2);
    wait(1.0);
    press("yes");
    wait(0.4);
    // The checks that follow mean something only while the circle is closing, so the test stops
    // here if it is not.
    ASSERT_TRUE(frontend::scene_closing());
    effects();
    tap_level(3);
    tap_level(6);  // locked
    key("right");
    key("escape");
    input_wheel({960, 700}, 1);
    Engine::step(kFixedStep);
    tap_object(*menu()->optionButton.get());
    Engine::step(kFixedStep);
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(DialogAction::NumDialogShown(), 0);
    EXPECT_EQ(menu()->list->page(), 0);
    EXPECT_EQ(DataManager::Data.Golds, 12900);
    // A dialog that did come up now (as a late callback might) stays in the old scene.
    menu()->ShowLockDialog(1, 6);
    EXPECT_TRUE(DataManager::IsShowDialog());
    wait(1.0);
    ASSERT_EQ(active_scene_name(), "area_1");
    // The flag was up when the old scene ended. If it were carried over, the new board would
    // refuse taps with no dialog there to close.
    EXPECT_FALSE(DataManager::IsShowDialog());
    EXPECT_EQ(DialogAction::NumDialogShown(), 0);
    EXPECT_EQ(DataManager::Data.Golds, 12900);
    EXPECT_EQ(DataManager::Data.CurrentLevel, 2);
}

// Enter presses the main button and Escape the one that leaves. Only Enter on the confirmation
// costs anything, 13000 - 500 = 12500, and starts a scene change; the other rows must leave coins
// and scene as they were.
TEST_F(MenuTest, EachDialogAnswersEscapeAndEnter) {
    struct Case {
        const char* what;
        std::function<void()> open;
        const char* dialog;
        const char* key;
        bool closes;
        int golds_after;
        int shop_after;
        bool closing_after;
    };
    const std::vector<Case> cases = {
        {"confirm, escape = No", [] { menu()->GoPlay(1, 3); }, "confirm", "escape", true, 13000, 0, false},
        {"confirm, enter = Yes", [] { menu()->GoPlay(1, 3); }, "confirm", "enter", true, 12500, 0, true},
        {"lock message, escape = OK", [] { menu()->ShowLockDialog(1, 9); }, "message", "escape", true, 13000,
         0, false},
        {"lock message, enter = OK", [] { menu()->ShowLockDialog(1, 9); }, "message", "enter", true, 13000, 0,
         false},
        {"not enough, enter = OK, then the shop",
         [] {
             // Lowers the balance under the price of 500, lets Yes fail, and waits until the
             // confirmation has made way for the message under test.
             DataManager::Data.Golds = 300;
             menu()->GoPlay(1, 3);
             wait(1.0);
             frontend::top_dialog()->press("yes");
             wait(0.4);
         },
         "message", "enter", true, 300, 1, false},
        {"options, escape = Close", [] { frontend::ShowOptions(); }, "options", "escape", true, 13000, 0,
         false},
        {"options, enter = Close", [] { frontend::ShowOptions(); }, "options", "enter", true, 13000, 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataManager::Data.MaxLevel = 5;
        DataManager::Data.Golds = 13000;
        // The engine lives on through all the rows, so coins and the shop counter are put back by
        // hand before each one.
        shop_opened = 0;
        ASSERT_NE(open_menu(), nullptr);
        c.open();
        wait(1.0);
        ASSERT_EQ(top(), c.dialog);
        key(c.key);
        // Long enough for a dialog to slide out and its action to run, but shorter than the
        // circle's second, so that after a Yes the menu is still there for the checks below.
        wait(0.5);
        EXPECT_EQ(top(), c.closes ? "" : c.dialog);
        EXPECT_EQ(DataManager::Data.Golds, c.golds_after);
        EXPECT_EQ(shop_opened, c.shop_after);
        EXPECT_EQ(frontend::scene_closing(), c.closing_after);
        EXPECT_EQ(menu()->list->page(), 0) << "keys for a dialog do not page";
    }
}

// The time bonus is ready after 1200 s, not before: 1199 counts nothing and 1200 counts one. The
// daily bonus counts when the stored date is not the day of kNow, and a stored 0 counts too. Both
// ready make 2, as in the last row.
TEST_F(MenuTest, BadgeCountsClaimableBonuses) {
    struct Case {
        double begin_ago;  // seconds since the time bonus started filling
        int last_daily;
        int badge;
    };
    const Case cases[] = {
        {0, 20231114, 0}, {1199, 20231114, 0}, {1200, 20231114, 1}, {10, 20231113, 1}, {5000, 0, 2}};
    for (const Case& c : cases) {
        DataManager::Data.timeBonusCoinBegin = static_cast<int>(kNow - c.begin_ago);
        DataManager::Data.lastDailyBonusDate = c.last_daily;
        // Sets the clock back to exactly kNow, so that the age of the bonus is begin_ago to the
        // second and the step from 1199 to 1200 can be told apart.
        set_wall_clock_now();
        ASSERT_NE(open_menu(0), nullptr);
        EXPECT_EQ(menu()->badge_count(), c.badge) << c.begin_ago << " " << c.last_daily;
        // The badge is hidden at zero, though its text is still written as 0.
        EXPECT_EQ(menu()->inBox->active_self(), c.badge > 0);
        EXPECT_EQ(menu()->inBoxText->text, std::to_string(c.badge));
    }
}

// Covers the three ways a request can end: no advert to show, watched to the end, and closed
// early. The reward and the message exclude each other, and only a watched advert gives the
// reward.
TEST_F(MenuTest, VideoBonusThroughTheAdverts) {
    struct Case {
        bool fill;
        bool watched;
        int rewards;
        const char* message;
    };
    const Case cases[] = {{false, false, 0, "No video availble"},
                          {true, true, 1, nullptr},
                          {true, false, 0, "Cancel watching video"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill ? (c.watched ? "watched" : "closed early") : "no video");
        auto ads = std::make_unique<FakeAdsService>(c.fill);
        // Ownership moves to the service registry two lines on; this plain pointer is kept to
        // steer the fake and is valid until another service is set.
        FakeAdsService* fake = ads.get();
        Engine::shutdown();  // the advert manager goes with the engine, before its service
        set_ads_service(std::move(ads));
        // The shutdown above took the scenes and the profile setup with it, so everything is set
        // up again, now with the new advert service in place.
        boot();
        ASSERT_NE(open_menu(), nullptr);
        // The first use creates the manager, which then starts loading an advert; the claim comes
        // only after it has had time to load.
        AdsManager::Instance();
        wait(0.5);  // the advert loads
        int rewards = 0;
        menu()->ClaimVideoBonus([&rewards] { ++rewards; });
        // Ends the advert on the fake's side. Without a fill nothing is showing, so there is
        // nothing to finish.
        if (c.fill) fake->finish_showing(c.watched);
        wait(0.1);
        EXPECT_EQ(rewards, c.rewards);
        if (c.message) {
            EXPECT_EQ(top(), "message");
            EXPECT_EQ(menu()->dialogTitle->text, "VIDEO");
            EXPECT_EQ(menu()->description->text, c.message);
        } else {
            EXPECT_EQ(top(), "");
        }
    }
}

// The times add up to the four seconds: opening at 0.5 s, at rest at 1.5 s, closing at 3.1 s,
// still the launcher at 3.9 s and in area 1 at 4.1 s. The closing therefore starts at about 3 s
// and takes one.
TEST_F(MenuTest, FirstLaunchGoesStraightIntoAreaOneAtFourSecondsPayingNothing) {
    // Drops the values that boot() wrote into the profile, so the launcher starts from a profile
    // no test has prepared.
    DataManager::reset();
    set_wall_clock_now();
    load_scene(frontend::kLauncherScene);
    Engine::step(kFixedStep);
    EXPECT_TRUE(NotiManager::Instance().Initialized()) << "the notification hook ran";
    EXPECT_FALSE(played(effects(), "soundCircleIn")) << "the launcher opens silently";
    Engine::advance(0.5);
    EXPECT_EQ(frontend::transition_state()["phase"], "opening");
    Engine::advance(1.0);
    EXPECT_TRUE(frontend::transition_state().is_null()) << "open at 250 x 250, waiting";
    Engine::advance(1.6);
    EXPECT_TRUE(played(effects(), "soundCircleOut"));
    EXPECT_EQ(frontend::transition_state()["phase"], "closing");
    EXPECT_EQ(frontend::transition_state()["to"], "area_1");
    Engine::advance(0.8);
    EXPECT_EQ(active_scene_name(), frontend::kLauncherScene);
    Engine::advance(0.2);
    EXPECT_EQ(active_scene_name(), "area_1");
    EXPECT_EQ(frontend::transition_state()["phase"], "opening") << "the area's own circle";
    // Level 1 would cost 100 from the menu; the untouched balance shows that this way in does not
    // go through the payment.
    EXPECT_EQ(DataManager::Data.Golds, 13000);
    EXPECT_EQ(DataManager::Data.freeTick, 0);
    EXPECT_EQ(DataManager::Data.CurrentLevel, 1);
}

// What can be afforded is decided again when Yes is carried out, not taken from what the dialog
// found when it opened. Otherwise the missing ticket would turn into a price of 500 charged to a
// balance of 0.
TEST_F(MenuTest, AYesNeverTakesTheBalanceBelowZero) {
    // The confirmation opened with a ticket; the ticket is gone by the time Yes lands.
    DataManager::Data.MaxLevel = 5;
    DataManager::Data.Golds = 0;
    DataManager::Data.freeTick = 1;
    ASSERT_NE(open_menu(), nullptr);
    tap_level(3);
    wait(1.0);
    // With 0 coins it is the ticket alone that makes the level playable, so taking the ticket away
    // leaves nothing to pay with.
    ASSERT_TRUE(menu()->confirm_can_play());
    DataManager::Data.freeTick = 0;
    press("yes");
    wait(0.4);
    EXPECT_EQ(DataManager::Data.Golds, 0);
    // A refused Yes must not start the circle either, or the level would be entered unpaid.
    EXPECT_FALSE(frontend::scene_closing());
    EXPECT_EQ(top(), "message");
    EXPECT_EQ(menu()->description->text, "Not enought coin");
}

}  // namespace
