// The play scene's dialogs and the result buttons' hand-over: the interstitial step, the replay
// in place, the message dialog and the shop, pause and options with their switches, and the
// keys each dialog answers.
#include <regex>

#include "flow_support.hpp"
#include "frontend/safe_area.hpp"
#include "platform/app_version.hpp"
#include "profile/statistics.hpp"

namespace flow_test {
namespace {

// Calls Replay() directly, without a result dialog. The board's name and index and the balance are
// noted first, then compared once 3.5 seconds have let the new deal finish.
TEST_F(FlowTest, ReplayDealsTheSameBoardAgainKeepingTheCoinsWithTheScoreAtZero) {
    open_level(4);
    deck* d = board();
    const std::string board_name = d->board ? d->board->game_object().name() : "";
    const int board_index = d->current_board;
    DataManager::Data.Golds += 120;  // what the first attempt earned
    d->current_score = 120;
    const int golds = DataManager::Data.Golds;

    d->Replay();
    EXPECT_EQ(d->current_score, 0);
    EXPECT_EQ(DataManager::Data.Golds, golds) << "coins earned stay";
    EXPECT_FALSE(script()->closing()) << "same scene";
    run(3.5);
    // The same deck object is still in charge, so the replay reset it in place and did not load
    // the scene again.
    EXPECT_EQ(deck::this_deck.get(), d);
    EXPECT_EQ(d->current_board, board_index);
    EXPECT_EQ(d->board ? d->board->game_object().name() : "", board_name);
    EXPECT_EQ(d->current_total_card_on_board, d->total_card_on_board) << "dealt in full again";
    EXPECT_TRUE(d->player_can_move);
    // The next result takes a press again.
    d->Quit();
    EXPECT_TRUE(script()->closing());
}

// The same Quit is run twice. Without an advert the scene is already closing when the call
// returns; with one, closing waits until the advert has finished.
TEST_F(FlowTest, AReadyInterstitialShowsBeforeTheHandOverAndNoneHandsOverAtOnce) {
    for (bool ready : {false, true}) {
        SCOPED_TRACE(ready ? "advert ready" : "no advert");
        boot(ready);
        open_level(8);
        ASSERT_EQ(AdsManager::Instance().IsInterstitialLoaded(), ready);
        board()->Quit();
        EXPECT_EQ(script()->closing(), !ready);
        if (ready) {
            // The cast is unchecked and relies on boot having installed a FakeAdsService.
            auto& fake = static_cast<FakeAdsService&>(ads_service());
            EXPECT_EQ(fake.showing(), "interstitial");
            // This is longer than the 1.1 seconds the change to the menu is given below, so still
            // being in area_1 shows that the advert holds it back.
            run(1.5);
            EXPECT_EQ(active_scene_name(), "area_1") << "waits for the advert";
            ASSERT_TRUE(fake.finish_showing(false));
            run(0.05);
            EXPECT_TRUE(script()->closing());
        }
        run(1.1);
        EXPECT_EQ(active_scene_name(), "MainMenu");
    }
}

TEST_F(FlowTest, OnlyTheNotEnoughCoinsOkOpensTheShop) {
    open_level(2);
    int shops = 0;
    // The opener just counts, so a case can tell one opening from two and no real shop covers the
    // board.
    navigation_part::set_coin_shop_opener([&shops] { ++shops; });
    struct Case {
        const char* title;
        const char* text;
        bool ask;
        int shops;
    };
    // The ask flag decides, not the title or the text: the case that sets it expects one shop, the
    // two without it none.
    const Case cases[] = {
        {"Level 2", "Not enought coin", true, 1},
        {"VIDEO", "No video availble", false, 0},
        {"VIDEO", "Cancel watching video", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The opener holds this variable by reference, so setting it to zero starts the count anew
        // for each case.
        shops = 0;
        board()->show_message(c.title, c.text, c.ask);
        run(1.1);
        ASSERT_EQ(top_name(), "message");
        auto entry = top_dialog()->describe();
        EXPECT_EQ(entry["title"], c.title);
        EXPECT_EQ(entry["text"], c.text);
        EXPECT_EQ(entry["buttons"], nlohmann::json::array({"ok"}));
        EXPECT_TRUE(DataManager::IsShowDialog());
        top_dialog()->press("ok");
        // Had the second press been taken too, the first case would count two shops.
        board()->OnOKButtonClicked();  // a second press while it slides out
        run(0.5);
        EXPECT_EQ(shops, c.shops);
        EXPECT_EQ(top_name(), "");
        EXPECT_FALSE(DataManager::IsShowDialog());
    }
    board()->ShowPurchaseFailDialog();
    run(1.1);
    EXPECT_EQ(top_dialog()->describe()["title"], "Purchase");
    EXPECT_EQ(top_dialog()->describe()["text"], "Purchasing Fail");
}

// Enter presses a dialog's main button, Escape its back; with no dialog Escape pauses the board.
// The result dialog has no back: Enter continues a win and retries a loss, Escape cancels a loss
// that may be cancelled and does nothing else.
TEST_F(FlowTest, EachDialogAnswersEnterAndEscape) {
    // The defaults describe a dialog that closes and leaves the level at 6, the one opened below,
    // so a row names just what differs.
    struct Case {
        const char* dialog;
        const char* key;
        const char* then_scene;  // null: the scene stays
        bool closes = true;
        int level_after = 6;
    };
    const Case cases[] = {
        {"message", "enter", nullptr},
        {"message", "escape", nullptr},
        {"pause", "enter", nullptr},
        {"pause", "escape", nullptr},
        {"congratulation", "enter", "MainMenu"},
        {"congratulation", "escape", "MainMenu"},
        {"options", "enter", nullptr},
        {"options", "escape", nullptr},
        {"goals", "enter", nullptr},
        {"goals", "escape", nullptr},
        {"result won", "enter", "MainMenu", true, 7},
        {"result won", "escape", nullptr, false},
        {"result lost", "enter", "MainMenu"},
        {"result lost", "escape", nullptr, false},
        {"result lost, may be cancelled", "enter", "MainMenu"},
        {"result lost, may be cancelled", "escape", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.key);
        // Each case starts from a fresh game, as some of them leave for the menu or move the level
        // on.
        boot();
        DataManager::Data.Tutorials[3] = true;
        open_level(6);
        const std::string name = c.dialog;
        std::string shown = name;
        if (name == "message") board()->show_message("Level 6", "Not enought coin", true);
        // Opened by key, not by a call, so these two cases also check that Escape pauses a board
        // with no dialog up.
        if (name == "pause") key("escape");
        if (name == "congratulation") board()->showCongratulationDialog();
        if (name == "options") frontend::ShowOptions();
        if (name == "goals") start_routine(*board(), board()->Update_goals_window(-1));
        // The three result cases share one dialog named "result". Just the won one meets the win
        // condition first, and the flag given to Show_end_screen says whether a loss may be
        // cancelled.
        if (name.starts_with("result")) {
            shown = "result";
            if (name == "result won")
                board()->This_win_condition_is_satisfied(win_condition::collect_all_cards);
            board()->Show_end_screen(name == "result lost, may be cancelled");
        }
        run(2.5);
        ASSERT_EQ(top_name(), shown);
        key(c.key);
        run(1.5);
        if (!c.closes) {
            EXPECT_EQ(top_name(), shown) << "the key does nothing here";
            continue;
        }
        EXPECT_EQ(top_name(), "") << "closed";
        // A null scene stands for staying on the board, and level 6 is played in area_1.
        EXPECT_EQ(active_scene_name(), c.then_scene ? c.then_scene : "area_1");
        // Winning level 6 moves the profile on to 7; the losses and the other dialogs leave it at
        // 6.
        EXPECT_EQ(DataManager::Data.CurrentLevel, c.level_after);
        // A closed dialog that still took the keys would swallow this Escape, and no pause dialog
        // would come up.
        if (!c.then_scene) {
            key("escape");
            EXPECT_EQ(top_name(), "pause") << "back in play, Escape pauses";
        }
    }
}

TEST_F(FlowTest, PauseQuitAsksFirstAndEndsTheBoardOnlyOnceConfirmed) {
    open_level(3);
    int ended = 0;
    ASSERT_NE(board()->pauseDialog.get(), nullptr);
    // The hook is replaced by a counter, so confirming the question does not end the real board
    // and a double ending would show as 2.
    board()->pauseDialog->end_board = [&ended] { ++ended; };
    // The pause button is tapped as a player would tap it, which also checks that nothing lies
    // over it.
    GameObject* pause = GameObject::find("pause_button");
    ASSERT_TRUE(tap_object(*pause));
    run(1.1);
    ASSERT_EQ(top_name(), "pause");
    {
        GameObject* model = board()->pauseDialog->modelPause.get();
        auto* dim = model->get_component<Image>();
        EXPECT_NEAR(dim->color.a, 0.7f, 1e-3f) << "the backdrop dims the board";
        EXPECT_TRUE(model->active_in_hierarchy());
        // The backdrop has to cover the whole 1920 by 1080 layout, or part of the board would stay
        // bright.
        auto r = model->get_component<RectTransform>()->rect();
        EXPECT_EQ(r.width, 1920);
        EXPECT_EQ(r.height, 1080);
    }
    // JSON arrays compare in order, so moving a button in the dialog breaks this check as much as
    // removing one.
    EXPECT_EQ(top_dialog()->describe()["buttons"],
              nlohmann::json::array(
                  {"sound", "music", "how_to_play", "statistics", "restart", "continue", "hint", "quit"}));

    // Cancel (or Escape) goes back to the pause dialog and ends nothing.
    for (const char* answer : {"no", "escape"}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(top_dialog()->press("quit"));
        run(1.1);
        ASSERT_EQ(top_name(), "quit");
        EXPECT_NE(top_dialog()->describe()["text"].get<std::string>().find("lost"), std::string::npos);
        if (std::string(answer) == "escape")
            key("escape");
        else
            ASSERT_TRUE(top_dialog()->press("no"));
        run(1.1);
        EXPECT_EQ(top_name(), "pause");
        EXPECT_EQ(ended, 0);
    }

    // Quit pressed twice, and again from code, asks once; Yes ends the board once the
    // question has gone.
    top_dialog()->press("quit");
    // After the first press the top dialog may be gone for a moment, so the pointer is tested
    // before it is used.
    top_dialog() && top_dialog()->press("quit");
    board()->pauseDialog->OnQuitButtonClicked();
    run(1.1);
    ASSERT_EQ(top_name(), "quit");
    ASSERT_TRUE(top_dialog()->press("yes"));
    // A second confirmation while the question slides out must not end the board twice.
    board()->pauseDialog->OnQuitConfirmed();
    // The board ends when the question has slid out, not at the press: the count is still 0 here
    // and 1 after 0.4 seconds.
    EXPECT_EQ(ended, 0) << "after the slide";
    run(0.4);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(DataManager::IsShowDialog());
}

TEST_F(FlowTest, StatisticsFromThePauseDialogResetOnlyOnceConfirmed) {
    open_level(3);
    // The two calls record one won board straight in the statistics, so nothing has to be played.
    profile::Statistics::board_moved(0);
    profile::Statistics::board_won(4, 100);
    board()->showPauseDialog();
    run(1.1);
    ASSERT_TRUE(top_dialog()->press("statistics"));
    run(1.1);
    ASSERT_EQ(top_name(), "statistics");
    // The chart lists the kinds of result that have occurred: one win gives "won" alone, and after
    // the reset the list is empty.
    EXPECT_EQ(top_dialog()->describe()["chart"], nlohmann::json::array({"won"}));
    ASSERT_TRUE(top_dialog()->press("reset"));
    run(1.1);
    ASSERT_EQ(top_name(), "reset_statistics");
    key("escape");  // No
    run(1.1);
    ASSERT_EQ(top_name(), "statistics");
    EXPECT_EQ(profile::Statistics::overall().won, 1) << "kept without the confirmation";
    ASSERT_TRUE(top_dialog()->press("reset"));
    run(1.1);
    key("enter");  // Yes
    run(1.1);
    EXPECT_EQ(profile::Statistics::overall().played, 0);
    // Answering the question leads back to the statistics, not to the pause dialog, whether the
    // answer was yes or no.
    ASSERT_EQ(top_name(), "statistics");
    EXPECT_EQ(top_dialog()->describe()["chart"], nlohmann::json::array());
    key("escape");  // Close
    run(1.1);
    EXPECT_EQ(top_name(), "pause");
}

TEST_F(FlowTest, ABoardGivenUpThroughThePauseDialogCountsAsAbandoned) {
    open_level(3);
    profile::Statistics::board_moved(0);  // as the first move does
    board()->showPauseDialog();
    run(1.1);
    ASSERT_TRUE(top_dialog()->press("quit"));
    run(1.1);
    key("enter");  // Yes
    run(2);
    ASSERT_TRUE(board()->game_end);
    EXPECT_FALSE(board()->player_win);
    // The result of a given up board is first held under "open"; it joins the overall figures when
    // settle() is called.
    EXPECT_EQ(profile::statistics_json()["open"]["result"], "abandoned");
    profile::Statistics::settle();
    EXPECT_EQ(profile::Statistics::overall().abandoned, 1);
    // An abandoned board is counted as lost too, so this one board adds 1 to both figures.
    EXPECT_EQ(profile::Statistics::overall().lost, 1);
}

TEST_F(FlowTest, RestartAsksFirstAndCountsALossOnlyWhenConfirmed) {
    open_level(4);
    // A first move opens the board in the statistics; without it there would be no loss for the
    // restart to count.
    profile::Statistics::board_moved(0);
    deck* d = board();
    // Coins and tickets are noted because a restart must neither pay nor charge for the new deal.
    const int golds = DataManager::Data.Golds;
    const int tickets = DataManager::Data.freeTick;
    d->current_score = 80;

    // Cancel (or Escape) goes back to the pause dialog and counts nothing.
    for (const char* answer : {"no", "escape"}) {
        SCOPED_TRACE(answer);
        // The Escape at the end of each pass closes the pause dialog, so it has to be opened again
        // here.
        board()->showPauseDialog();
        run(1.1);
        ASSERT_TRUE(top_dialog()->press("restart"));
        run(1.1);
        ASSERT_EQ(top_name(), "restart");
        EXPECT_NE(top_dialog()->describe()["text"].get<std::string>().find("lost"), std::string::npos);
        if (std::string(answer) == "escape")
            key("escape");
        else
            ASSERT_TRUE(top_dialog()->press("no"));
        run(1.1);
        EXPECT_EQ(top_name(), "pause");
        EXPECT_EQ(profile::Statistics::overall().played, 0);
        EXPECT_TRUE(profile::Statistics::board_open()) << "the board is still being played";
        key("escape");  // Continue
        run(1.1);
        EXPECT_EQ(DialogAction::NumDialogShown(), 0);
        EXPECT_EQ(d->current_score, 80);
    }

    // Confirmed: the board is lost once and dealt again in place, as a replay deals it.
    board()->showPauseDialog();
    run(1.1);
    ASSERT_TRUE(top_dialog()->press("restart"));
    run(1.1);
    ASSERT_TRUE(top_dialog()->press("yes"));
    // The question may still be sliding out, and is then pressed again, or may be gone, in which
    // case the pointer is null.
    if (frontend::DialogInfo* still = top_dialog()) still->press("yes");  // a second Yes counts nothing more
    run(3.5);
    // One board is behind these three figures: it was played once, and being abandoned is a kind
    // of loss. A second Yes that counted would make them 2.
    EXPECT_EQ(profile::Statistics::overall().played, 1);
    EXPECT_EQ(profile::Statistics::overall().lost, 1);
    EXPECT_EQ(profile::Statistics::overall().abandoned, 1);
    // The new deal is not open in the statistics until its first move, so leaving it now would
    // cost no loss.
    EXPECT_FALSE(profile::Statistics::board_open());
    EXPECT_EQ(deck::this_deck.get(), d) << "same scene";
    EXPECT_FALSE(script()->closing());
    EXPECT_EQ(d->current_score, 0);
    EXPECT_FALSE(d->game_end);
    EXPECT_EQ(d->current_total_card_on_board, d->total_card_on_board) << "dealt in full again";
    EXPECT_TRUE(d->player_can_move);
    EXPECT_EQ(DataManager::Data.Golds, golds) << "nothing paid";
    EXPECT_EQ(DataManager::Data.freeTick, tickets);
    EXPECT_EQ(DialogAction::NumDialogShown(), 0);
}

TEST_F(FlowTest, SwitchesClickOnlyWhenSoundTurnsOnAndMusicFollowsTheScene) {
    open_level(25);  // area 2
    run(0.5);
    // Taking the report empties it, so sounds from opening the level are not counted later.
    SoundManager::Instance().TakeSoundsReport();
    board()->showPauseDialog();
    run(1.1);
    // The pointer is used across several presses, which holds because the switches leave the
    // dialog up. The options dialog further down needs a pointer of its own.
    frontend::DialogInfo* pause = top_dialog();
    ASSERT_EQ(pause->name, "pause");
    EXPECT_EQ(pause->describe()["icons"]["sound"], frontend::kSoundIcon);
    EXPECT_EQ(pause->describe()["icons"]["music"], frontend::kMusicIcon);

    // Counts the button clicks since the report was last taken. Each call empties the report, so
    // two calls in a row give the count and then 0.
    auto clicks = [] {
        int n = 0;
        auto r = SoundManager::Instance().TakeSoundsReport();
        for (auto& e : r["effects"]) n += e["clip"] == "soundButton";
        return n;
    };
    // The result is thrown away: this clears whatever opening the pause dialog played.
    clicks();
    pause->press("sound");
    EXPECT_TRUE(DataManager::Data.SoundOff);
    EXPECT_EQ(clicks(), 0) << "turning sound off is silent";
    EXPECT_EQ(pause->describe()["icons"]["sound"], frontend::kMuteIcon);
    pause->press("sound");
    EXPECT_FALSE(DataManager::Data.SoundOff);
    EXPECT_EQ(clicks(), 1) << "turning it on clicks, after the flag is cleared";
    DataManager::reset();
    DataManager::Load();
    EXPECT_FALSE(DataManager::Data.SoundOff) << "saved";

    pause->press("music");
    EXPECT_TRUE(DataManager::Data.MusicOff);
    // With the music off, the report holds a JSON null in place of a clip name.
    EXPECT_EQ(SoundManager::Instance().TakeSoundsReport()["music"], nullptr);
    EXPECT_EQ(pause->describe()["icons"]["music"], frontend::kMusicOffIcon);
    pause->press("music");
    // The index counts from zero, so area 2 plays entry 1.
    EXPECT_EQ(SoundManager::Instance().TakeSoundsReport()["music"], "musicArea[1]") << "the area's music";
    EXPECT_EQ(top_name(), "pause") << "switches leave the dialog up";

    // The options play the menu's music.
    pause->press("continue");
    run(0.5);
    frontend::ShowOptions();
    run(1.1);
    frontend::DialogInfo* options = top_dialog();
    ASSERT_EQ(options->name, "options");
    // Pressed twice, off and on again, because the clip is chosen when the music starts. The board
    // of area 2 is still underneath, yet the menu's music is what starts.
    options->press("music");
    options->press("music");
    EXPECT_EQ(SoundManager::Instance().TakeSoundsReport()["music"], "musicMain");
    options->press("sound");
    EXPECT_EQ(clicks(), 0);
    options->press("sound");
    EXPECT_EQ(clicks(), 1);
}

TEST(AudioIco, FollowsTheKeepersAudioAndDoesNothingWithoutOne) {
    // No fixture is used here, so the test boots the engine itself and has to shut it down at the
    // end.
    Engine::boot(EngineConfig{fs::temp_directory_path(), {}, 1, 0.0});
    struct Case {
        bool keeper, audio_on;
        float fill;
    };
    // 0.25 is the fill the image is given below, so finding it again means the icon was left
    // alone. With a keeper the fill becomes 1 for audio on and 0.5 for off.
    const Case cases[] = {{false, false, 0.25f}, {true, true, 1.0f}, {true, false, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keeper ? "keeper" : "no keeper") + (c.audio_on ? " on" : " off"));
        // The keeper is shared by the whole process, so the one from the case before must go
        // first.
        frontend::audio_ico::set_keeper_audio(nullptr);
        if (c.keeper)
            frontend::audio_ico::set_keeper_audio([on = c.audio_on](bool& audio_on) {
                // The callback hands the state back through its argument; the returned true says
                // that there is a keeper to follow.
                audio_on = on;
                return true;
            });
        GameObject* g = GameObject::create("audio_ico");
        auto* img = g->add_component<Image>();
        img->fill_amount = 0.25f;
        auto* ico = g->add_component<frontend::audio_ico>();
        ico->my_image = img;
        Engine::step(kFixedStep);  // it starts
        EXPECT_FLOAT_EQ(img->fill_amount, c.fill);
    }
    frontend::audio_ico::set_keeper_audio(nullptr);
    Engine::shutdown();
}

TEST(VersionLine, IsTheProjectVersionAndTheBuildNumber) {
    const std::string line = frontend::version_line();
    EXPECT_EQ(line, std::string("Version ") + pellavo::app_version() + "- Build " +
                        std::to_string(pellavo::app_version_code()));
    // Checks the shape by itself, as the comparison above would also accept a version that is not
    // three numbers.
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(Version \d+\.\d+\.\d+- Build \d+)"))) << line;
    // The program prints the same line.
    FILE* p = ::popen((std::string(PELLAVO_BINARY) + " --version").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256] = {};
    // One byte less than the buffer is read, and the string is built from the count, so no
    // terminator is relied on.
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    EXPECT_EQ(::pclose(p), 0);
    // The whole output is compared with its line end, so anything else printed to standard output
    // fails the test.
    EXPECT_EQ(std::string(buf, n), line + "\n");
}

TEST(SafeAreaOption, ABadRectangleIsRefusedWithTheOptionsName) {
    struct Case {
        const char* value;
        bool ok;
    };
    // The four numbers are x, y, width and height inside a 1920 by 1080 view. 88 + 1832 = 1920
    // just fits, while 100 + 1900 = 2000 runs past the edge. The rest have too few numbers, no
    // width, letters or a negative x.
    const Case cases[] = {{"88,0,1832,1080", true}, {"0,0,1920,1080", true}, {"1,2", false},
                          {"0,0,0,1080", false},    {"a,b,c,d", false},      {"100,0,1900,1080", false},
                          {"-1,0,100,100", false}};
    for (const Case& c : cases) {
        // Standard error is joined to standard output because popen reads just the latter, and the
        // refusal has to be found in the text.
        SCOPED_TRACE(c.value);
        // --version ends the run once the options are read, so a good value just prints the line.
        const std::string cmd = std::string(PELLAVO_BINARY) + " --safe-area '" + c.value + "' --version 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[4096] = {};
        const std::string out(buf, std::fread(buf, 1, sizeof buf - 1, p));
        const int status = ::pclose(p);
        EXPECT_EQ(status == 0, c.ok) << out;
        if (!c.ok) {
            EXPECT_NE(out.find("--safe-area"), std::string::npos) << out;
        }
    }
}

TEST_F(FlowTest, TheOptionsShowTheVersionLine) {
    frontend::ShowOptions();
    run(1.1);
    ASSERT_EQ(top_name(), "options");
    auto entry = top_dialog()->describe();
    EXPECT_EQ(entry["title"], "OPTIONS");
    EXPECT_EQ(entry["version"], frontend::version_line());
    // Main and back name the same button, so Enter and Escape both close the options.
    EXPECT_EQ(entry["main"], "close");
    EXPECT_EQ(entry["back"], "close");
}

TEST_F(FlowTest, SafeAreaMovesTheSideMenusOnlyWhenItChanges) {
    open_level(2);
    GameObject* g = GameObject::find("hud/safe_area");
    ASSERT_NE(g, nullptr);
    auto* safe = g->get_component<frontend::SafeAreaScript>();
    ASSERT_NE(safe, nullptr);
    int repositions = 0;
    // The hook is replaced by a counter, to see how often the wild-card row is told to move.
    safe->reposition_wild_card = [&repositions] { ++repositions; };
    RectTransform* left = safe->leftMenuTop.get();
    RectTransform* right = safe->rightMenuTop.get();
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->anchored_position.x, 0) << "whole view: at rest";
    EXPECT_EQ(right->anchored_position.x, 0);
    // The count is compared after half a second of steps, so work repeated on each frame would
    // show at once.
    const int applied = safe->applied;
    run(0.5);
    EXPECT_EQ(safe->applied, applied) << "an unchanged safe area does no work";

    // Offsets are in layout units, 1920 across. On a view 2400 wide the scale is 1920 / 2400 =
    // 0.8, so 88 px on the left become 70.4, and 2400 - 2300 = 100 px on the right become -80,
    // towards the middle.
    struct Case {
        float width;
        Rect r;
        float left, right;
    };
    const Case cases[] = {
        {2400, {88, 0, 2312, 1080}, 70.4f, 0},  // a left cut-out of 88 px
        {2400, {0, 0, 2300, 1080}, 0, -80},     // a right one of 100 px
        {1920, {40, 0, 1840, 1080}, 40, -40},   // both sides
        {1920, {0, 0, 1920, 1080}, 0, 0},       // back to none
    };
    // Each case differs from the one before it, which matters: the same area twice in a row would
    // cause no repositioning and the count of 2 would fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r.x);
        repositions = 0;
        set_screen_area({c.width, c.r});
        // One step is enough for the script to notice the new area and move both menus.
        Engine::step(kFixedStep);
        EXPECT_NEAR(left->anchored_position.x, c.left, 1e-3f);
        EXPECT_NEAR(right->anchored_position.x, c.right, 1e-3f);
        EXPECT_EQ(repositions, 2) << "the wild-card row follows each right menu";
        const int now = safe->applied;
        run(0.2);
        // Once applied, the area is left alone until it changes again, so further steps do not
        // raise the count.
        EXPECT_EQ(safe->applied, now);
    }
}

}  // namespace
}  // namespace flow_test
