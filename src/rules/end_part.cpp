// The end of a board: deciding the result, the win and loss sequences, cancelling a loss, the
// three out-of-moves offers, the message dialog and the result buttons.
#include "rules/end_part.hpp"

#include <algorithm>
#include <string>

#include "board/deck.hpp"
#include "board/stock_container.hpp"
#include "frontend/dialog_action.hpp"
#include "frontend/end_game_offer.hpp"
#include "frontend/end_screen.hpp"
#include "frontend/launcher.hpp"
#include "platform/log.hpp"
#include "platform/resources.hpp"
#include "platform/scene.hpp"
#include "platform/ui.hpp"
#include "profile/constants.hpp"
#include "profile/data_manager.hpp"
#include "profile/statistics.hpp"
#include "profile/tutorial_step.hpp"
#include "services/ads_manager.hpp"
#include "services/analytics_events.hpp"
#include "services/sound_clips.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace {

constexpr auto kHowToPlay = static_cast<std::size_t>(TutorialStep::HowToPlay);
constexpr auto kHowToWin = static_cast<std::size_t>(TutorialStep::HowToWin);

// Areas count from 1 and the clip list from 0, so area 1 plays musicArea[0]. An area outside the
// list leaves the music as it is.
void play_area_music() {
    const int area = DataManager::Data.currentArea;
    if (area < 1 || area > static_cast<int>(SoundClips::musicArea.size())) return;
    SoundManager::Instance().PlayMusic(SoundClips::musicArea[static_cast<std::size_t>(area - 1)]);
}

}  // namespace

// ---- the result ---------------------------------------------------------------------------------

void end_part::hide_end_screen() {
    if (end_screen* es = my_end_screen.get()) es->Show_end_screen(false, false);
}

void end_part::Show_end_screen(bool allowCancel) {
    deck& d = self();
    // A board ends once: a second end (a pause's Quit after the result) would count and report
    // it again.
    if (d.game_end) return;
    log_debug("Show_end_screen: " + std::to_string(d.current_board + 1) + "/" +
              std::to_string(d.board_array_length));
    if (d.current_board + 1 == d.board_array_length) d.last_board = true;

    const bool won = d.win_conditions_indispensable_selected == ::win_conditions_indispensable::all
                         ? d.All_win_condition_are_satisfied()
                         : d.How_many_win_conditons_are_satisfied() > 0;
    if (won) {
        AnalyticsEvents::TrackEventPlay(Track::Category::SCENE_PLAYING, Track::Result::Play::PLAY_COMPLETED);
        start_routine(d, You_win());
    } else {
        AnalyticsEvents::TrackEventPlay(Track::Category::SCENE_PLAYING, Track::Result::Play::PLAY_FAIL);
        start_routine(d, You_lose(allowCancel));
    }
}

// The progress of a won board and its award land in one save: a stop at any moment after the
// win keeps both or, before it, neither. The result dialog only shows the coins arrive.
void end_part::pay_win(int award) {
    deck& d = self();
    profile::Statistics::board_coins(award);
    if (d.keeper_exists()) {
        d.keeper_board_won(award);
        return;
    }
    DataInfo& data = DataManager::Data;
    if (data.CurrentLevel == 1) {
        data.Tutorials[kHowToPlay] = true;
        data.Tutorials[kHowToWin] = true;
    }
    if (data.MaxLevel < data.CurrentLevel) data.MaxLevel = data.CurrentLevel;
    DataManager::AddGolds(award);  // what the balance cannot hold waits as a credit
    DataManager::Save();
}

Routine end_part::You_win() {
    deck& d = self();
    if (d.game_end) co_return;
    log_debug("win");
    d.game_end = true;
    d.player_win = true;
    d.player_can_move = false;
    make_end_screen();
    end_screen* es = my_end_screen.get();
    if (es) es->End_screen_type(true, false);
    SoundManager::Instance().PlaySoundWin();
    if (es) {
        es->UpdateFinalInfo(true, std::max(0, d.deck_card_left - 1));
    }
    const int award = es ? es->award() : 0;
    const int before = DataManager::Data.Golds;
    pay_win(award);
    if (es) es->set_balance_before(before);
    profile::Statistics::board_won(d.current_deck_position, award);
    if (es) es->ShowEndScreenWithSoundWin();
    co_await next_frame();
}

// Mirrors You_win for a loss, with the same game_end guard. The loss is entered in the statistics
// straight away, and CancelEndGame reports the board as resumed if the player goes back to it.
Routine end_part::You_lose(bool allowCancel) {
    deck& d = self();
    if (d.game_end) co_return;
    log_debug("lose");
    d.game_end = true;
    d.player_can_move = false;
    d.player_win = false;
    profile::Statistics::board_lost();
    make_end_screen();
    end_screen* es = my_end_screen.get();
    if (es) es->End_screen_type(false, false);
    SoundManager::Instance().PlaySoundLose();
    if (es) {
        es->UpdateFinalInfo(false, 0);
        es->ShowEndScreenWithSoundLose(allowCancel);
    }
    co_await next_frame();
}

// Reopens a lost board by reversing what You_lose set. Clearing game_end is essential: while it is
// set, neither You_win nor You_lose would run when the board ends again.
void end_part::CancelEndGame() {
    deck& d = self();
    d.game_end = false;
    d.player_can_move = true;
    profile::Statistics::board_resumed();
    if (end_screen* es = my_end_screen.get()) es->hideMe(nullptr);
    // The lose sound stopped the music.
    play_area_music();
}

// ---- the offers ---------------------------------------------------------------------------------

void EndGame::Click_me() {
    deck* d = deck::this_deck;
    // A hidden offer still sliding away takes no tap.
    if (!d || !shown_) return;
    if (my_id == 0) {
        d->EndGame();
    } else if (my_id == 1) {
        // Must come before the fee is recalculated, because FreeFiveCard checks and charges
        // MoreCardFee as it stands, the price the player was shown.
        d->FreeFiveCard();
        // Asking raises the price, whether the cards were bought or not.
        DataManager::CalculateMoreCardFee();
    } else {
        d->FreeThreeCard();
    }
    d->EndTutorial();
}

// Ending the board from the offer passes true, so a loss reached this way can be cancelled.
void end_part::EndGame() { Show_end_screen(true); }

// Only the two card offers have a highlight to give; id 0 and unknown ids return an empty Ref, as
// does an offer that is not set.
Ref<Image> end_part::offer_highlight(int id) const {
    const ::EndGame* e = id == 1 ? freeFiveCardButton.get() : (id == 2 ? freeThreeCardButton.get() : nullptr);
    return e ? e->highlight : Ref<Image>();
}

namespace {

// More stock cards: the counter, the stack display, and the stock top that the stalemate hid.
void add_stock_cards(deck& d, int count) {
    d.AddMoreDeckCard(count);
    if (GameObject* s = d.stock_container.get())
        if (auto* sc = s->get_component<stock_container>()) sc->AddMoreCards(count, d.card_back_sprite);
    if (auto* own = d.game_object().get_component<SpriteRenderer>()) own->set_enabled(true);
    d.model_reread(count);
}

}  // namespace

// Too few coins ends it before anything changes, with the offers still up. A balance equal to the
// fee is enough: 500 coins pay a fee of 500 and leave 0.
void end_part::FreeFiveCard() {
    deck& d = self();
    if (DataManager::Data.Golds < DataManager::MoreCardFee) {
        AnalyticsEvents::TrackEventNotEnoughCoins(Track::Category::SCENE_MENU_HOME, "Free Five Cards");
        showNotEnoughDialog();
        return;
    }
    SoundManager::Instance().PlaySoundButton();
    hide_end_game_offers();
    add_stock_cards(d, 5);
    // A fee, not a move's score: kept out of the newest undo record, whose undo would refund it.
    d.UpdateCoins(-DataManager::MoreCardFee);
}

// Grants nothing itself: the cards come from AfterShowRewardAds once the video reports back.
void end_part::FreeThreeCard() {
    AdsManager& ads = AdsManager::Instance();
    if (ads.IsRewardAdLoaded()) {
        // The callbacks may run after the board is gone, so they hold a handle and do nothing when
        // it comes back empty.
        deck_handle board(&self());
        ads.ShowRewardedAd(
            "",
            [board] {
                if (deck* d = board.get()) d->AfterShowRewardAds();
            },
            [board] {
                if (deck* d = board.get()) d->OnAdsClosed();
            });
        return;
    }
    AnalyticsEvents::TrackEventWatch(Track::Category::SCENE_MENU_HOME, Track::Result::Watch::NOVIDEO);
    showNoVideoDialog("No video availble");
}

// The reward step, the counterpart of FreeFiveCard without a charge: the offers go away and three
// cards join the stock.
void end_part::AfterShowRewardAds() {
    SoundManager::Instance().PlaySoundButton();
    hide_end_game_offers();
    isShowFreeThreeCard = false;
    add_stock_cards(self(), 3);
}

// Shows a message only: no cards are added and the offers are not hidden, so the player can still
// choose one.
void end_part::OnAdsClosed() { showNoVideoDialog("Cancel watching video"); }

// Hides all three together, whichever was taken; HideMe clears the shown flag at once, so a second
// tap during the slide is ignored by Click_me.
void end_part::hide_end_game_offers() {
    for (::EndGame* e : {gameEndButton.get(), freeFiveCardButton.get(), freeThreeCardButton.get()})
        if (e) e->HideMe();
}

// ---- messages -----------------------------------------------------------------------------------

void end_part::showNotEnoughDialog() {
    self().show_message("Level " + std::to_string(DataManager::Data.CurrentLevel), "Not enought coin", true);
}

void end_part::showNoVideoDialog(const std::string& description) {
    self().show_message("VIDEO", description);
}
