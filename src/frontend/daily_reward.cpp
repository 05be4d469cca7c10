/*
 * Runs the free coins dialog with its three rewards: a time bonus that grows with the clock, a
 * daily one of coins and tickets, and one for watching a video. ShowMe and the per-frame update
 * turn the profile's stored times into button states, and each claim checks its condition again
 * before paying. Claims pay through the main menu when there is one; the time and daily claims
 * otherwise add to the profile and save it themselves. The builder wires the items in a fixed
 * order, which the coin flights rely on.
 */
#include "frontend/daily_reward.hpp"

#include <algorithm>
#include <cstdio>

#include "frontend/dialog_action.hpp"
#include "frontend/dialog_registry.hpp"
#include "frontend/flow_dialog.hpp"
#include "frontend/fly_coins.hpp"
#include "frontend/main_menu.hpp"
#include "platform/automation.hpp"
#include "platform/resources.hpp"
#include "profile/constants.hpp"
#include "profile/data_manager.hpp"
#include "profile/epoch.hpp"
#include "profile/number_format.hpp"
#include "services/ads_manager.hpp"

using namespace pellavo;

namespace frontend {

namespace {

const Color kDark = Color::rgb8(74, 44, 12);
const Color kWhite(1, 1, 1, 1);
// Its red of 0.5 lies below the 0.75 limit in colour_name, which is how a report tells grey from
// white.
const Color kGrey(0.5f, 0.5f, 0.5f, 1);

Text* label(GameObject* parent, const std::string& name, Vec2 at, Vec2 size, float font, Color c) {
    GameObject* g = GameObject::create(name, &parent->transform());
    g->add_component<RectTransform>()->place({0.5f, 0.5f}, {0.5f, 0.5f}, at, size);
    auto* t = g->add_component<Text>();
    t->font_size = font;
    t->bold = true;
    t->color = c;
    return t;
}

Json colour_name(const Image* img) {
    if (!img) return nullptr;
    return img->color.r < 0.75f ? "grey" : "white";
}

}  // namespace

void DailyRewardScript::awake() { this_bonus = this; }

void DailyRewardScript::on_destroy() {
    // A newer dialog may have taken the pointer already; it must not be cleared for that one.
    if (this_bonus == this) this_bonus = nullptr;
}

void DailyRewardScript::start() {
    // The advert manager loads a video as it is created: by the first claim one can be ready.
    AdsManager::Instance();
    // These amounts are constants, so they are written once. The texts that change are left to the
    // two status methods.
    if (Text* t = timeBonusMaxCoinText.get()) t->text = "Max " + std::to_string(Constants::maxTimeBonusCoin);
    if (Text* t = dailyBonusCoinText.get()) t->text = std::to_string(Constants::dailyBonusCoin);
    if (Text* t = dailyBonusTicketText.get()) t->text = std::to_string(Constants::dailyBonusTicket);
    if (Text* t = videoBonusCoinText.get()) t->text = std::to_string(Constants::videoBonusCoin);
}

// The elapsed time is itself the coin count, capped at the maximum. There is no lower limit: a
// clock set back before the stored start gives a negative number, which the claim's minimum turns
// away.
int DailyRewardScript::GetTimeBonusCoin() {
    return std::min<int>(Epoch::elapsed_since(DataManager::Data.timeBonusCoinBegin),
                         Constants::maxTimeBonusCoin);
}

bool DailyRewardScript::IsDailyBonusEffective() {
    // A claim stores the current date, so a second one on that date fails the strict comparison.
    // So does one made after the clock was set back, until the stored date has passed.
    return DataManager::Data.lastDailyBonusDate < Epoch::CurrentDate();
}

bool DailyRewardScript::is_open() const { return dialog_is_up(dialogDaily.get()); }

void DailyRewardScript::ShowMe() {
    // Set by Close to hold off outside taps while the dialog moves out.
    isBeingBusy = false;
    if (Button* b = timeBonusButton.get()) b->interactable = false;  // the next update recomputes it
    UpdateDailyBonusStatus();
    DialogAction::MoveIn(modelDaily.get(), dialogDaily.get(), nullptr, true);
    // The button was switched off above, so this call gets past the early return and shows a fresh
    // state at once, without waiting for a frame.
    UpdateTimeBonusStatus();
}

void DailyRewardScript::Close() {
    // A press that comes when the dialog is no longer up must not start a second move out.
    if (!is_open()) return;
    isBeingBusy = true;
    DialogAction::MoveOut(modelDaily.get(), dialogDaily.get(), nullptr, true);
}

void DailyRewardScript::update() { UpdateTimeBonusStatus(); }

void DailyRewardScript::UpdateTimeBonusStatus() {
    const int c = GetTimeBonusCoin();
    // Written before the early return, so the amount keeps growing while "Claim" is shown.
    if (Text* t = timeBonusCoinText.get()) t->text = std::to_string(c);
    Button* b = timeBonusButton.get();
    if (b && b->interactable) return;  // "Claim" stays until reopened or claimed
    if (c >= Constants::TimeBonusClaimMinute) {
        if (b) b->interactable = true;
        if (Image* i = timeBonusBgk.get()) i->color = kWhite;
        if (Text* t = TimeBonusText.get()) t->text = "Claim";
    } else {
        if (b) b->interactable = false;
        if (Image* i = timeBonusBgk.get()) i->color = kGrey;
        // The clock set back makes more than 20 minutes remain; the digits just grow.
        const long long remaining = static_cast<long long>(Constants::TimeBonusClaimMinute) - c;
        // Room for two 64-bit numbers with sign, the colon and the closing zero.
        char buf[48];
        std::snprintf(buf, sizeof buf, "%02lld:%02lld", remaining / 60, remaining % 60);
        if (Text* t = TimeBonusText.get()) t->text = buf;
    }
}

void DailyRewardScript::UpdateDailyBonusStatus() {
    // One test drives the button, the colour and the text, so the three cannot disagree.
    const bool e = IsDailyBonusEffective();
    if (Button* b = dailyBonusButton.get()) b->interactable = e;
    if (Image* i = dailyBonusBgk.get()) i->color = e ? kWhite : kGrey;
    if (Text* t = dailyBonusText.get()) t->text = e ? "Claim" : "Completed";
}

// The entry is the item's place in the builder's list: 0 time, 1 daily, 2 video. If a part is
// missing no coins fly, and the claim still pays.
void DailyRewardScript::Fly(int entry) {
    GameObject* holder = modelDaily.get();
    RectTransform* from = trans[static_cast<std::size_t>(entry)].get();
    if (holder && from && iconGold && flyGold) FlyCoins(*holder, *flyGold, *from, *iconGold);
}

void DailyRewardScript::ClaimTimeBonusCoin() {
    Button* b = timeBonusButton.get();
    // Switched off first, because UpdateTimeBonusStatus leaves an active button as it is and would
    // go on showing "Claim".
    if (b) b->interactable = false;
    // Read once, before the start time is moved: after that the count begins again near zero.
    const int coins = GetTimeBonusCoin();
    // The clock may have gone back since "Claim" showed: then nothing is paid.
    if (coins < Constants::TimeBonusClaimMinute) {
        UpdateTimeBonusStatus();
        return;
    }
    Fly(0);
    // The new start is set before the coins are paid, so without a menu the single save below
    // holds both. The profile keeps the low 32 bits of the seconds.
    DataManager::Data.timeBonusCoinBegin = Epoch::low32(Epoch::CurrentSeconds());
    if (MainMenuScript* m = main.get())
        m->UpdateCoins(coins);
    else {
        DataManager::AddGolds(coins);
        DataManager::Save();
    }
    // Shows the countdown for the next bonus straight away.
    UpdateTimeBonusStatus();
}

void DailyRewardScript::ClaimDailyBonus() {
    // Tested again here because the button's state dates from the last refresh, and update() does
    // not refresh the daily item.
    if (!IsDailyBonusEffective()) {  // claimed today already (the clock went back)
        UpdateDailyBonusStatus();
        return;
    }
    Fly(1);
    // Tickets and date change ahead of the coins, so the save in the branch without a menu writes
    // the whole claim at once.
    DataManager::Data.freeTick += Constants::dailyBonusTicket;
    DataManager::Data.lastDailyBonusDate = Epoch::CurrentDate();
    if (MainMenuScript* m = main.get())
        m->UpdateCoins(Constants::dailyBonusCoin);
    else {
        DataManager::AddGolds(Constants::dailyBonusCoin);
        DataManager::Save();
    }
    UpdateDailyBonusStatus();
}

void DailyRewardScript::ClaimVideoBonus() {
    MainMenuScript* m = main.get();
    // The advert runs through the menu, so without one there is nothing to claim.
    if (!m) return;
    // The answer may come after this dialog has gone with its scene; the Ref then turns the
    // callback into nothing.
    Ref<DailyRewardScript> self(this);
    // Coins are paid inside the callback and nowhere else, and the menu is looked up again there,
    // as it may have gone by then.
    m->ClaimVideoBonus([self] {
        DailyRewardScript* s = self.get();
        if (!s) return;
        s->Fly(2);
        if (MainMenuScript* menu = s->main.get()) menu->UpdateCoins(Constants::videoBonusCoin);
    });
}

DailyRewardScript* build_daily_reward(MainMenuScript* menu, RectTransform* icon) {
    built_dialog d = make_dialog("bonus", {1400, 780});
    d.title->text = "FREE COINS";
    auto* s = d.dialog->game_object().add_component<DailyRewardScript>();
    s->modelDaily = Ref<GameObject>(d.modelPanel);
    s->dialogDaily = Ref<RectTransform>(d.dialog);
    s->main = Ref<MainMenuScript>(menu);
    s->iconGold = Ref<RectTransform>(icon);

    // The hidden model for the flying coins, which Fly hands to FlyCoins.
    GameObject* fly = GameObject::create("flyGold", &d.modelPanel->transform());
    fly->add_component<RectTransform>()->size_delta = {64, 64};
    auto* fly_img = fly->add_component<Image>();
    fly_img->sprite = load_sprite("Textures/UI/coin");
    fly_img->preserve_aspect = true;
    fly->set_active(false);
    s->flyGold = Ref<GameObject>(fly);

    Ref<DailyRewardScript> self(s);
    struct Item {
        const char* name;
        const char* heading;
        const char* icon;
        const char* button;
        // A pointer to the claim method lets one loop wire all three buttons.
        void (DailyRewardScript::*claim)();
    };
    // The order is fixed: the loop's branches and the numbers passed to Fly both count on time,
    // daily, video.
    const Item items[3] = {
        {"time", "TIME BONUS", "Textures/UI/icon_clock", "claim_time",
         &DailyRewardScript::ClaimTimeBonusCoin},
        {"daily", "DAILY BONUS", "Textures/UI/icon_gift", "claim_daily", &DailyRewardScript::ClaimDailyBonus},
        {"video", "VIDEO BONUS", "Textures/UI/icon_video", "claim_video",
         &DailyRewardScript::ClaimVideoBonus}};
    for (int i = 0; i < 3; ++i) {
        // Three columns 430 apart: -430, 0 and 430.
        const float x = (static_cast<float>(i) - 1) * 430;
        GameObject* item = GameObject::create(items[i].name, &d.dialog->transform());
        auto* rt = item->add_component<RectTransform>();
        rt->place({0.5f, 0.5f}, {0.5f, 0.5f}, {x, -40}, {400, 560});
        auto* bgk = item->add_component<Image>();
        bgk->sprite = load_sprite("Textures/UI/panel");
        bgk->type = Image::Type::sliced;
        bgk->slice_border = 40;
        s->trans[static_cast<std::size_t>(i)] = Ref<RectTransform>(rt);
        label(item, "heading", {0, 230}, {380, 60}, 40, kDark)->text = items[i].heading;
        GameObject* ic = GameObject::create("icon", &item->transform());
        ic->add_component<RectTransform>()->place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 90}, {170, 170});
        auto* ic_img = ic->add_component<Image>();
        ic_img->sprite = load_sprite(items[i].icon);
        ic_img->preserve_aspect = true;
        Text* amount = label(item, "amount", {0, -40}, {380, 70}, 52, kDark);
        Text* extra = label(item, "extra", {0, -110}, {380, 50}, 34, kDark);
        // Copied out because the button's callback outlives this local list.
        const auto claim = items[i].claim;
        // A claim counts only while the dialog is up, so a press during or after closing pays
        // nothing. The label starts empty and is filled by the status methods, or below for the
        // video.
        Button* b = add_dialog_button(d, items[i].button, "", "Textures/UI/button_green", {x, -240},
                                      {300, 96}, [self, claim] {
                                          if (DailyRewardScript* r = self.get(); r && r->is_open())
                                              (r->*claim)();
                                      });
        // The button's label is its first child, and the status methods write to it from here on.
        Text* status = b->game_object().transform().child(0)->game_object().get_component<Text>();
        if (i == 0) {
            s->timeBonusButton = Ref<Button>(b);
            s->timeBonusCoinText = Ref<Text>(amount);
            s->timeBonusMaxCoinText = Ref<Text>(extra);
            s->timeBonusBgk = Ref<Image>(bgk);
            s->TimeBonusText = Ref<Text>(status);
        } else if (i == 1) {
            s->dailyBonusButton = Ref<Button>(b);
            s->dailyBonusCoinText = Ref<Text>(amount);
            s->dailyBonusTicketText = Ref<Text>(extra);
            s->dailyBonusBgk = Ref<Image>(bgk);
            s->dailyBonusText = Ref<Text>(status);
        } else {
            s->videoBonusButton = Ref<Button>(b);
            s->videoBonusCoinText = Ref<Text>(amount);
            // Set once: no status method touches the video item, whose button stays as built.
            status->text = "Watch";
        }
    }
    add_dialog_button(d, "close", "Close", "Textures/UI/button_orange", {560, 330}, {220, 90}, [self] {
        if (DailyRewardScript* r = self.get()) r->Close();
    });
    // The name must match the close button added just above.
    d.info->back = "close";

    // An outside tap closes it only while it is the one dialog shown.
    auto* outside = d.dialog->game_object().add_component<DialogOutsideTap>();
    outside->modelPanel = Ref<GameObject>(d.modelPanel);
    outside->dialog = Ref<RectTransform>(d.dialog);
    // A message or other dialog on top raises the count above 1, so a tap meant for it leaves this
    // one open. The busy test keeps a second tap from closing it again while it moves out.
    outside->may_close = [self] {
        DailyRewardScript* r = self.get();
        return r && DialogAction::NumDialogShown() == 1 && r->modelDaily && r->modelDaily->active_self() &&
               !r->busy();
    };
    outside->on_outside = [self] {
        if (DailyRewardScript* r = self.get()) r->Close();
    };
    return s;
}

void register_bonus_commands() {
    register_state_section("bonus", []() -> Json {
        DailyRewardScript* s = DailyRewardScript::this_bonus;
        if (!s) return nullptr;
        // A text that was not built is reported as null, which keeps it apart from an empty one.
        auto text = [](const Ref<Text>& t) { return t ? Json(t->text) : Json(nullptr); };
        const Button* tb = s->timeBonusButton.get();
        const Button* db = s->dailyBonusButton.get();
        // "amount" is worked out from the clock at the time of the report, while "shown" is what
        // the last refresh wrote, so the two can differ slightly.
        return Json{{"open", s->is_open()},
                    {"time",
                     {{"amount", DailyRewardScript::GetTimeBonusCoin()},
                      {"shown", text(s->timeBonusCoinText)},
                      {"status", text(s->TimeBonusText)},
                      {"max_text", text(s->timeBonusMaxCoinText)},
                      {"interactive", tb && tb->interactable},
                      {"grey", colour_name(s->timeBonusBgk.get()) == "grey"}}},
                    {"daily",
                     {{"coin_text", text(s->dailyBonusCoinText)},
                      {"ticket_text", text(s->dailyBonusTicketText)},
                      {"status", text(s->dailyBonusText)},
                      {"interactive", db && db->interactable},
                      {"grey", colour_name(s->dailyBonusBgk.get()) == "grey"}}},
                    {"video", {{"coin_text", text(s->videoBonusCoinText)}}}};
    });
}

}  // namespace frontend
