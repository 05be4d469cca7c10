// The end of a board: the result dialog's lines and buttons, the award paid with the win and
// shown arriving once the dialog has slid in, cancelling a loss by a press outside, and the three
// out-of-moves offers.
#include "frontend/dialog_action.hpp"
#include "frontend/end_screen.hpp"
#include "platform/ads.hpp"
#include "platform/analytics.hpp"
#include "profile/constants.hpp"
#include "profile/number_format.hpp"
#include "profile/save/profile_file.hpp"
#include "profile/tutorial_step.hpp"
#include "rules_support.hpp"
#include "services/ads_manager.hpp"
#include "services/analytics_events.hpp"

using namespace rules_test;
using pellavo::GameObject;

namespace {

constexpr auto kHowToPlay = static_cast<std::size_t>(TutorialStep::HowToPlay);

bool shown(const pellavo::Ref<GameObject>& g) { return g && g->active_in_hierarchy(); }

int live_coins() {
    int n = 0;
    for (GameObject* g : pellavo::Engine::world().objects())
        if (!g->destroyed() && g->active_in_hierarchy() && g->name() == "flyGold") ++n;
    return n;
}

// Presses the primary pointer at a screen corner, outside every dialog, for one frame.
void press_outside() {
    pellavo::input_pointer_down({8, 8});
    pellavo::Engine::step(pellavo::kFixedStep);
    pellavo::input_pointer_up({8, 8});
    pellavo::Engine::step(pellavo::kFixedStep);
}

class EndOfBoard : public RulesTest {
  protected:
    // One 5 on the board and a 4 flipped first, `stock` cards counted in the stock (the one
    // on the pile among them): tapping card 0 clears the board.
    void one_card_board(int stock) {
        std::vector<std::pair<int, int>> s{{0, 4}};
        for (int i = 1; i < stock; ++i) s.push_back({1, 9});
        play(deck::main_rule::chain, {at(0, 0, 5)}, s);
    }
    // Two cards that never fit a 9 on the pile, and a stock of two: the second draw leaves the
    // last stock card and the offers come.
    void stalemate() {
        play(deck::main_rule::chain, {at(0, 0, 5), at(1, 1, 2)}, {{0, 0}, {1, 9}, {2, 9}});
        draw();
        draw();
        settle();
        ASSERT_TRUE(offers_shown());
    }
    end_screen& screen() { return *d->my_end_screen; }
    // Frames until the result dialog is up (it comes after the last card's flight).
    void settle_for_result() {
        for (int i = 0; i < 240 && !(d->my_end_screen && screen().showing()); ++i) step();
        ASSERT_TRUE(d->my_end_screen && screen().showing()) << "no result dialog";
    }
    std::string text_of(const pellavo::Ref<pellavo::Text>& t) { return t ? t->text : "<none>"; }
};

}  // namespace

TEST_F(EndOfBoard, AWinPaysTheAwardWithTheLevelAndShowsItArriveOnceSlidIn) {
    struct Case {
        int area, stock;
        const char *saved, *bonus, *total;
        int award;
    };
    const Case cases[] = {
        {2, 5, "Card Saved: 4 x 10", "Level Bonus: 800", "Total: 840", 840},
        {1, 1, "Card Saved: 0", "Level Bonus: 500", "Total: 500", 500},
        {3, 2, "Card Saved: 1 x 10", "Level Bonus: 1,100", "Total: 1,110", 1110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        DataManager::Data.currentArea = c.area;
        DataManager::Data.Golds = 1000;
        one_card_board(c.stock);
        ASSERT_EQ(d->deck_card_left, c.stock);
        tap_card(0);
        settle_for_result();
        // The last card paid its streak value as it left; the award is paid on top of it at
        // once, in the save that marks the level won, so a stop now keeps both.
        const int paid = DataManager::Data.Golds;
        const int score = d->current_score;
        EXPECT_EQ(paid, 1000 + 4 + c.award);
        EXPECT_GE(DataManager::Data.MaxLevel, DataManager::Data.CurrentLevel);
        {
            const auto saved = profile_file::read(DataManager::save_path());
            ASSERT_EQ(saved.status, profile_file::ReadStatus::ok);
            EXPECT_EQ(saved.data.Golds, paid);
            EXPECT_EQ(saved.data.MaxLevel, DataManager::Data.MaxLevel);
        }
        const std::string counter_before = d->score_text ? d->score_text->text : "";
        ASSERT_TRUE(d->my_end_screen);
        EXPECT_TRUE(d->game_end);
        EXPECT_TRUE(d->player_win);
        EXPECT_EQ(text_of(screen().end_screen_name), "YOU WIN");
        EXPECT_TRUE(shown(screen().card_count));
        EXPECT_FALSE(shown(screen().space));
        EXPECT_FALSE(shown(screen().tree_star_element));
        EXPECT_EQ(text_of(screen().card_saved), c.saved);
        EXPECT_EQ(text_of(screen().levelBonusText), c.bonus);
        EXPECT_EQ(text_of(screen().final_score), c.total);
        EXPECT_TRUE(shown(screen().replay_button));
        EXPECT_TRUE(shown(screen().continue_button));
        EXPECT_FALSE(shown(screen().retry_button));
        EXPECT_FALSE(shown(screen().quit_button));

        EXPECT_EQ(live_coins(), 0);
        if (d->score_text) EXPECT_EQ(d->score_text->text, counter_before) << "shown once slid in";
        advance(1.0);
        EXPECT_EQ(DataManager::Data.Golds, paid);
        EXPECT_EQ(d->current_score, score + c.award);
        EXPECT_EQ(live_coins(), 30);
        advance(2.5);
        EXPECT_EQ(live_coins(), 0) << "each coin goes when it lands";
        EXPECT_EQ(DataManager::Data.Golds, paid) << "paid once";
        if (d->score_text) EXPECT_EQ(d->score_text->text, profile::format_n0(paid));
        EXPECT_GE(DataManager::Data.MaxLevel, DataManager::Data.CurrentLevel);

        // A win is not dismissed by a press outside.
        press_outside();
        advance(1.0);
        EXPECT_TRUE(d->game_end);
        EXPECT_TRUE(screen().showing());
        pellavo::Engine::shutdown();
        test_support::boot_game(dir, 11);
    }
}

TEST_F(EndOfBoard, ALossBeforeTheFirstLessonOffersOnlyACentredRetry) {
    DataManager::Data.Tutorials[kHowToPlay] = false;
    stalemate();
    d->gameEndButton->Click_me();
    settle_for_result();
    EXPECT_TRUE(d->game_end);
    EXPECT_FALSE(d->player_win);
    EXPECT_EQ(text_of(screen().end_screen_name), "YOU LOSE");
    EXPECT_TRUE(shown(screen().space));
    EXPECT_FALSE(shown(screen().card_count));
    EXPECT_EQ(text_of(screen().levelBonusText), "Level Bonus: 0");
    EXPECT_EQ(text_of(screen().final_score), "Total: 0");
    EXPECT_TRUE(shown(screen().retry_button));
    EXPECT_FALSE(shown(screen().quit_button));
    EXPECT_FALSE(shown(screen().replay_button));
    EXPECT_FALSE(shown(screen().continue_button));
    const float home = -150;  // where the dialog places retry beside quit
    EXPECT_EQ(screen().retry_button->get_component<pellavo::RectTransform>()->anchored_position.x, 0);
    const int golds = DataManager::Data.Golds;
    advance(1.5);
    EXPECT_EQ(DataManager::Data.Golds, golds) << "a loss pays nothing";

    // Once the lesson is done, a later loss on the same screen shows retry and quit side by side.
    press_outside();
    advance(1.0);
    ASSERT_FALSE(d->game_end);
    DataManager::Data.Tutorials[kHowToPlay] = true;
    d->gameEndButton->Click_me();
    settle_for_result();
    EXPECT_TRUE(shown(screen().retry_button));
    EXPECT_TRUE(shown(screen().quit_button));
    EXPECT_EQ(screen().retry_button->get_component<pellavo::RectTransform>()->anchored_position.x, home);
}

TEST_F(EndOfBoard, APressOutsideACancellableLossResumesPlay) {
    DataManager::Data.Tutorials[kHowToPlay] = true;
    stalemate();
    const int left = d->current_total_card_on_board;
    const auto pile = d->target_deck_cards.size();
    d->gameEndButton->Click_me();
    settle_for_result();
    ASSERT_TRUE(d->game_end);
    EXPECT_EQ(DialogAction::NumDialogShown(), 1);
    SoundClips::musicArea[0] = pellavo::AudioClip("SoundOgg/soundBgmArea1");
    const int music_before = plays_of(SoundClips::musicArea[0].path());

    press_outside();
    EXPECT_FALSE(d->game_end);
    EXPECT_TRUE(d->player_can_move);
    advance(1.0);
    EXPECT_FALSE(screen().showing());
    EXPECT_EQ(DialogAction::NumDialogShown(), 0);
    EXPECT_FALSE(DataManager::IsShowDialog());
    EXPECT_EQ(d->current_total_card_on_board, left) << "the board is as it was";
    EXPECT_EQ(d->target_deck_cards.size(), pile);
    EXPECT_GT(plays_of(SoundClips::musicArea[0].path()), music_before) << "the area music again";
    EXPECT_TRUE(offers_shown()) << "the offers are still there to choose from";

    // A loss that may not be cancelled (a bomb) stays.
    d->Show_end_screen(false);
    settle_for_result();
    press_outside();
    advance(1.0);
    EXPECT_TRUE(d->game_end);
    EXPECT_TRUE(screen().showing());
}

TEST_F(EndOfBoard, FiveCardsForCoinsRaiseTheFeeEvenWhenRefused) {
    stalemate();
    const int fee = DataManager::MoreCardFee;
    ASSERT_GT(fee, 0);
    EXPECT_EQ(d->freeFiveCardButton->text->text, profile::format_n0(fee));

    DataManager::Data.Golds = fee - 1;
    d->freeFiveCardButton->Click_me();
    EXPECT_GT(DataManager::MoreCardFee, fee) << "asking raises the price";
    EXPECT_EQ(d->deck_card_left, 1) << "no cards without the coins";
    EXPECT_TRUE(offers_shown());
    ASSERT_TRUE(d->modelOK && d->dialogTitle && d->descriptionOK);
    EXPECT_TRUE(d->modelOK->active_in_hierarchy());
    EXPECT_EQ(d->dialogTitle->text, "Level " + std::to_string(DataManager::Data.CurrentLevel));
    EXPECT_EQ(d->descriptionOK->text, "Not enought coin");
    advance(1.0);
    d->OnOKButtonClicked();
    advance(1.0);
    EXPECT_FALSE(d->modelOK->active_in_hierarchy());
    EXPECT_FALSE(DataManager::IsShowDialog());

    const int second = DataManager::MoreCardFee;
    DataManager::Data.Golds = 100000;
    d->freeFiveCardButton->Click_me();
    EXPECT_GT(DataManager::MoreCardFee, second);
    EXPECT_EQ(d->deck_card_left, 6);
    EXPECT_EQ(d->deck_card_left_text->text, "5");
    EXPECT_TRUE(d->game_object().get_component<pellavo::SpriteRenderer>()->enabled())
        << "the stock top is back";
    EXPECT_FALSE(d->gameEndButton->shown());
    EXPECT_FALSE(d->freeFiveCardButton->shown());
    EXPECT_FALSE(d->freeThreeCardButton->shown());
    draw();
    EXPECT_EQ(d->deck_card_left, 5) << "the bought cards draw";
}

TEST_F(EndOfBoard, TheAdvertOfferIsGoneForTheRestOfTheBoardOnceUsed) {
    auto* ads = new pellavo::FakeAdsService(true);
    pellavo::set_ads_service(std::unique_ptr<pellavo::AdsService>(ads));
    AdsManager::Instance();
    stalemate();
    ASSERT_TRUE(AdsManager::Instance().IsRewardAdLoaded());

    // Closed early: no cards, and the message says so.
    d->freeThreeCardButton->Click_me();
    step(2);
    EXPECT_EQ(ads->showing(), "rewarded");
    ads->finish_showing(false);
    step(2);
    EXPECT_EQ(d->deck_card_left, 1);
    EXPECT_EQ(d->descriptionOK->text, "Cancel watching video");
    d->OnOKButtonClicked();
    advance(1.0);

    // Watched: three cards, no coins, and the offer does not come back on this board.
    const int golds = DataManager::Data.Golds;
    step(2);
    ASSERT_TRUE(AdsManager::Instance().IsRewardAdLoaded());
    d->freeThreeCardButton->Click_me();
    step(2);
    ads->finish_showing(true);
    step(2);
    EXPECT_EQ(d->deck_card_left, 4);
    EXPECT_EQ(DataManager::Data.Golds, golds);
    EXPECT_FALSE(d->isShowFreeThreeCard);
    for (int i = 0; i < 3; ++i) draw();
    settle();
    EXPECT_EQ(d->deck_card_left, 1);
    EXPECT_TRUE(offers_shown());
    EXPECT_FALSE(d->freeThreeCardButton->shown());

    // A new deal brings it back.
    d->Restart(true);
    EXPECT_TRUE(d->isShowFreeThreeCard);
    // The manager lets go of the service when the engine stops.
    pellavo::Engine::shutdown();
    pellavo::set_ads_service(nullptr);
}

TEST_F(EndOfBoard, NoAdvertReadySaysSo) {
    pellavo::set_ads_service(std::make_unique<pellavo::FakeAdsService>(false));
    stalemate();
    d->freeThreeCardButton->Click_me();
    EXPECT_EQ(d->dialogTitle->text, "VIDEO");
    EXPECT_EQ(d->descriptionOK->text, "No video availble");
    EXPECT_EQ(d->deck_card_left, 1);
    // The manager lets go of the service when the engine stops.
    pellavo::Engine::shutdown();
    pellavo::set_ads_service(nullptr);
}

// Replay deals the same board again in place; Retry, Continue and Quit hand over to the scene
// flow (tested with the play scene in tests/flow).
TEST_F(EndOfBoard, ReplayDealsTheBoardAgainInPlace) {
    DataManager::Data.Tutorials[kHowToPlay] = true;
    stalemate();
    d->This_win_condition_is_satisfied(win_condition::collect_all_cards);
    d->Show_end_screen(true);
    settle_for_result();
    ASSERT_TRUE(d->player_win);
    advance(1.5);
    const int coins = DataManager::Data.Golds;
    ASSERT_TRUE(shown(screen().replay_button));
    pellavo::tap_object(*screen().replay_button);
    pellavo::tap_object(*screen().replay_button);  // a second press while it slides out does nothing
    advance(1.0);
    EXPECT_FALSE(screen().showing());
    EXPECT_FALSE(d->game_end);
    EXPECT_EQ(DialogAction::NumDialogShown(), 0);
    settle_until_can_move();
    EXPECT_EQ(d->current_total_card_on_board, 2) << "the board is dealt again";
    EXPECT_EQ(d->current_score, 0);
    EXPECT_EQ(DataManager::Data.Golds, coins) << "a replay keeps the coins";
    EXPECT_FALSE(offers_shown());
}

TEST_F(EndOfBoard, TheEndOfABoardReportsItsEvents) {
    pellavo::set_ads_service(std::make_unique<pellavo::FakeAdsService>(false));
    AnalyticsEvents::Init();
    step();
    ASSERT_TRUE(AnalyticsEvents::analyticsReady);
    // Each event as "name Category/what", what being its Result or Label.
    auto events = [] {
        std::vector<std::string> out;
        for (const auto& e : pellavo::analytics_service().take_sent()) {
            std::string category, what;
            for (const auto& p : e.parameters) {
                const auto* v = std::get_if<std::string>(&p.value);
                if (!v) continue;
                if (p.name == "Category") category = *v;
                if (p.name == "Result" || p.name == "Label") what = *v;
            }
            out.push_back(e.name + " " + category + "/" + what);
        }
        return out;
    };
    stalemate();
    events();
    DataManager::Data.Golds = 0;
    d->freeFiveCardButton->Click_me();
    d->freeThreeCardButton->Click_me();
    d->gameEndButton->Click_me();
    step();
    EXPECT_EQ(events(), (std::vector<std::string>{"track_dialog scene_menu/Free Five Cards",
                                                  "track_watch scene_menu/watch_no_ads",
                                                  "track_play scene_playing/play_fail"}));

    // A board cleared by play, where the clearing also meets a goal that ends the board at once:
    // one result, one event.
    pellavo::Engine::shutdown();
    test_support::boot_game(dir, 11);
    AnalyticsEvents::Init();
    step();
    play(deck::main_rule::chain, {at(0, 0, 5)}, {{0, 4}, {1, 9}}, [](deck& dk) {
        dk.win_condition_selected = {win_condition::collect_all_cards_in_n_boards,
                                     win_condition::collect_all_cards};
        dk.number_of_win_conditions = 2;
        dk.win_conditions_indispensable_selected = win_conditions_indispensable::just_one;
        dk.collect_all_cards_in_n_boards_target = 1;
        dk.create_goal_arrays();
    });
    events();
    tap_card(0);
    settle_for_result();
    advance(1.5);
    EXPECT_TRUE(d->player_win);
    EXPECT_EQ(events(), std::vector<std::string>{"track_play scene_playing/play_completed"});
    pellavo::Engine::shutdown();
    pellavo::set_ads_service(nullptr);
    AnalyticsEvents::reset();
}
