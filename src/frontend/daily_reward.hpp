#pragma once
// The menu's bonus dialog: the time bonus (a coin a second since the last claim, up to 5000,
// claimable after 20 minutes), the daily bonus (once per UTC day: 3000 coins and 2 tickets) and
// the video bonus (1000 coins for a rewarded video watched to the end). Each claim sends the coin
// fly from its item to the coin icon while the menu's counter counts up.
//
// Every claim checks its condition again when pressed: a clock set back while "Claim" shows, or
// a second daily claim in one UTC day, pays nothing and changes nothing.
#include <array>

#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace frontend {

class MainMenuScript;

class DailyRewardScript : public pellavo::Component {
  public:
    static inline DailyRewardScript* this_bonus = nullptr;

    pellavo::Ref<pellavo::GameObject> modelDaily;
    pellavo::Ref<pellavo::RectTransform> dialogDaily;
    std::array<pellavo::Ref<pellavo::RectTransform>, 3> trans;
    pellavo::Ref<MainMenuScript> main;
    pellavo::Ref<pellavo::RectTransform> iconGold;
    pellavo::Ref<pellavo::GameObject> flyGold;
    pellavo::Ref<pellavo::Button> timeBonusButton;
    pellavo::Ref<pellavo::Text> timeBonusCoinText, timeBonusMaxCoinText, TimeBonusText;
    pellavo::Ref<pellavo::Image> timeBonusBgk;
    pellavo::Ref<pellavo::Button> dailyBonusButton;
    pellavo::Ref<pellavo::Text> dailyBonusCoinText, dailyBonusTicketText, dailyBonusText;
    pellavo::Ref<pellavo::Image> dailyBonusBgk;
    pellavo::Ref<pellavo::Button> videoBonusButton;
    pellavo::Ref<pellavo::Text> videoBonusCoinText;

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    void ShowMe();
    void Close();
    void ClaimTimeBonusCoin();
    void ClaimDailyBonus();
    void ClaimVideoBonus();
    static int GetTimeBonusCoin();
    static bool IsDailyBonusEffective();

    void UpdateTimeBonusStatus();
    void UpdateDailyBonusStatus();
    bool is_open() const;
    bool busy() const { return isBeingBusy; }

  private:
    void Fly(int entry);
    bool isBeingBusy = false;
};

// Builds the dialog, hidden, in the menu scene; `icon` is the menu's coin icon.
DailyRewardScript* build_daily_reward(MainMenuScript* menu, pellavo::RectTransform* icon);

// Automation: state["bonus"].
void register_bonus_commands();

}  // namespace frontend
