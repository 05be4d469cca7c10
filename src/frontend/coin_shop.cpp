/*
 * Sells coin packs in a dialog and credits each paid purchase to the profile. Results arrive by
 * two routes: the store's listener reports them one at a time to the shop, and DeliverUnfinished
 * sweeps up whatever the store still lists as owed. Both share the set of handled transactions and
 * the paid marks in the profile, and both follow one order: credit with a mark, save, finish in
 * the store, then drop the mark. The rest builds the dialog for the current scene, opens it and
 * reports its state.
 */
#include "frontend/coin_shop.hpp"

#include <vector>

#include "board/deck.hpp"
#include "frontend/dialog_action.hpp"
#include "frontend/flow_dialog.hpp"
#include "frontend/fly_coins.hpp"
#include "frontend/main_menu.hpp"
#include "platform/automation.hpp"
#include "platform/log.hpp"
#include "platform/resources.hpp"
#include "profile/data_manager.hpp"
#include "profile/number_format.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace {

// Transactions whose result the game has handled: a repeated report of one pays nothing.
std::set<std::string>& handled() {
    // Held for the whole run, not by one shop: each scene can build its own IAPManager, and a
    // transaction reported to one must not be paid again through the next. reset() empties it.
    static std::set<std::string> h;
    return h;
}
int g_untracked = 0;

// A failure that never reached the store has no transaction: each report counts on its own.
std::string transaction_key(const Product& p) {
    // Calling this with an empty transaction uses up a number, so two such reports get
    // "untracked-1" and "untracked-2" and both count as new. Call it once per report: a second
    // call for the same report would give a different key.
    return p.transaction.empty() ? "untracked-" + std::to_string(++g_untracked) : p.transaction;
}

const Color kDark = Color::rgb8(74, 44, 12);

// DeliverUnfinished cuts the transaction back out of this text by the length of the prefix, so the
// two must change together.
std::string purchase_mark(const std::string& transaction) { return "purchase:" + transaction; }

constexpr const char* kBalanceFull =
    "Your coins are at the most a balance can hold. Spend some first, then buy more.";

// A message in whichever scene is up.
void show_scene_message(const std::string& title, const std::string& text) {
    // The menu is asked before the board; with neither up the message is dropped.
    if (frontend::MainMenuScript* m = frontend::MainMenuScript::this_main)
        m->ShowMessage(title, text);
    else if (deck* d = deck::this_deck)
        d->show_message(title, text);
}

Text* label(GameObject* parent, const std::string& name, Vec2 at, Vec2 size, float font, Color c) {
    GameObject* g = GameObject::create(name, &parent->transform());
    g->add_component<RectTransform>()->place({0.5f, 0.5f}, {0.5f, 0.5f}, at, size);
    auto* t = g->add_component<Text>();
    t->font_size = font;
    t->bold = true;
    t->color = c;
    return t;
}

// The store's price for the pack, or a dash while it has none to show.
std::string price_of(int pack) {
    // The index is used unchecked, so pack must be 0 to 4. Before the store is initialized no
    // product is asked for, which gives the dash as well.
    PurchaseService& s = purchase_service();
    const Product* p =
        s.initialized() ? s.product(IAPPackages::all[static_cast<std::size_t>(pack)]) : nullptr;
    return p && !p->localized_price.empty() ? p->localized_price : std::string("-");
}

}  // namespace

void IAPManager::awake() { current = this; }

void IAPManager::start() {
    // Pack numbers run 0 to 4 and index the product ids, rewards, price texts and coin piles
    // alike, so their order must stay the same.
    for (int i = 0; i < 5; ++i) iapPackages[IAPPackages::all[static_cast<std::size_t>(i)]] = i;
    listen();
}

// Registers with the current purchase service once. The address of the service is the test, so
// repeated calls cost nothing, while a newly installed service gets a listener of its own and
// listener_ then belongs to that one.
void IAPManager::listen() {
    PurchaseService& s = purchase_service();
    if (&s == listening_to_) return;
    // The service can outlive the scene's shop, so the callbacks hold a Ref and do nothing once
    // the shop is gone.
    Ref<IAPManager> self(this);
    listening_to_ = &s;
    listener_ = s.add_listener({[self](const Product& p) {
                                    if (IAPManager* m = self.get()) m->OnPurchaseComplete(p);
                                },
                                [self](const Product& p, const std::string& reason) {
                                    if (IAPManager* m = self.get()) m->OnPurchaseFail(p, reason);
                                },
                                nullptr});
}

void IAPManager::on_destroy() {
    // Another shop may have become current in the meantime; its pointer must stay.
    if (current == this) current = nullptr;
    PurchaseService& s = purchase_service();
    // listener_ means something only to the service that issued it, so nothing is removed from a
    // different one.
    if (&s == listening_to_) s.remove_listener(listener_);
}

// Gives -1 for an id that is no coin pack. Callers must test for it before they index reward.
int IAPManager::pack_of(const std::string& product_id) {
    for (int i = 0; i < 5; ++i)
        if (product_id == IAPPackages::all[static_cast<std::size_t>(i)]) return i;
    return -1;
}

bool IAPManager::is_open() const { return frontend::dialog_is_up(dialogIAP.get()); }

void IAPManager::ShowMe() {
    // Close sets this flag to hold off outside taps during the move out; opening again clears it.
    isBeingBusy = false;
    // Prices are read afresh at each opening, so a store that became ready after the dialog was
    // built replaces its dashes.
    for (int i = 0; i < 5; ++i)
        if (Text* t = priceText[static_cast<std::size_t>(i)].get()) t->text = price_of(i);
    DialogAction::MoveIn(modelIAP.get(), dialogIAP.get(), nullptr, true);
}

void IAPManager::Close() {
    // A second press while the dialog is already gone must not start another move out.
    if (!is_open()) return;
    isBeingBusy = true;
    DialogAction::MoveOut(modelIAP.get(), dialogIAP.get(), nullptr, true);
}

// The buttons stay live while the shop is open, whatever else is shown.
void IAPManager::Buy(int pack) {
    // The range test comes first because pack indexes reward and the product ids below.
    if (pack < 0 || pack > 4 || !is_open()) return;
    SoundManager::Instance().PlaySoundButton();
    // Room is checked before the store is asked, so the player is not charged for coins the
    // balance cannot take. It can still run out before the result arrives, which
    // OnPurchaseComplete handles.
    if (!DataManager::RoomFor(reward[static_cast<std::size_t>(pack)])) {
        show_scene_message("Purchase", kBalanceFull);
        return;
    }
    PurchaseService& s = purchase_service();
    listen();  // before the first frame, or a boot installed a new store meanwhile
    s.purchase(IAPPackages::all[static_cast<std::size_t>(pack)], listener_);
}

// The coins are already in the profile: this only shows them arrive.
void IAPManager::ShowCredit(int pack, int before) {
    // `before` is the balance ahead of the credit, which the scene needs to count up from. The
    // flying coins are optional: without a pile, an icon or the coin model the counter is still
    // updated.
    GameObject* holder = modelIAP.get();
    RectTransform* from = pack >= 0 ? trans[static_cast<std::size_t>(pack)].get() : nullptr;
    if (holder && from && iconGold && flyGold) frontend::FlyCoins(*holder, *flyGold, *from, *iconGold);
    if (auto* m = dynamic_cast<frontend::MainMenuScript*>(main.get()))
        m->ShowCoinsFrom(before);
    else if (auto* d = dynamic_cast<deck*>(play.get()))
        d->show_credit(before);
}

namespace {
// An open shop shows the credit itself, with coins flying from the pack. Otherwise the scene's
// counter does it alone, as a delivery can come while no shop is open.
void show_credit_in_scene(int before, int pack) {
    if (IAPManager* shop = IAPManager::current; shop && shop->is_open())
        shop->ShowCredit(pack, before);
    else if (frontend::MainMenuScript* m = frontend::MainMenuScript::this_main)
        m->ShowCoinsFrom(before);
    else if (deck* d = deck::this_deck)
        d->show_credit(before);
}
}  // namespace

// Pays one completed purchase. The handled set stops repeats within this run; the mark saved with
// the coins stops them across runs.
void IAPManager::OnPurchaseComplete(const Product& product) {
    if (!handled().insert(transaction_key(product)).second) return;  // this one is already paid
    const int i = pack_of(product.id);
    if (i < 0) {
        log_warning("shop: completed purchase of unknown product " + product.id + " pays nothing");
        return;
    }
    const int coins = reward[static_cast<std::size_t>(i)];
    const int before = DataManager::Data.Golds;
    // With no transaction there is nothing to mark or to finish in the store, so the coins are
    // added and saved directly.
    if (product.transaction.empty()) {
        DataManager::AddGolds(coins);
        DataManager::Save();
        ShowCredit(i, before);
        return;
    }
    const std::string mark = purchase_mark(product.transaction);
    switch (DataManager::PayOnce(coins, mark)) {
        case DataManager::PayResult::no_room:
            // Paid in the store, not yet given: it stays owed and is paid once there is room.
            handled().erase(product.transaction);
            log_warning("shop: transaction " + product.transaction +
                        " stays owed: the balance would pass the maximum");
            show_scene_message("Purchase", kBalanceFull);
            return;
        case DataManager::PayResult::not_saved:
            // Credited in this run; the store keeps it owed until a save holds it.
            ShowCredit(i, before);
            return;
        case DataManager::PayResult::paid:
            ShowCredit(i, before);
            break;
        // The coins came with an earlier payment, so nothing is shown, but the store still has to
        // be told below.
        case DataManager::PayResult::already_paid:
            break;
    }
    // The mark goes only once the store confirms. If finishing fails it remains, and
    // DeliverUnfinished then finishes the transaction without paying.
    if (purchase_service().finish(product.transaction)) DataManager::DropPaidMark(mark);
}

void IAPManager::OnPurchaseFail(const Product& product, const std::string& reason) {
    // Failures share the handled set with completions, so one transaction shows its failure dialog
    // once.
    if (!handled().insert(transaction_key(product)).second) return;
    log_info("shop: purchase failed: " + reason);
    if (auto* m = dynamic_cast<frontend::MainMenuScript*>(main.get()))
        m->ShowPurchaseFailDialog();
    else if (auto* d = dynamic_cast<deck*>(play.get()))
        d->ShowPurchaseFailDialog();
}

// Everything owed is credited and saved in one write, with the mark of each transaction, and
// only then finished in the store: a stop between the two pays nothing twice.
void IAPManager::DeliverUnfinished() {
    // Works in three steps: sort the owed transactions and add up their coins, drop stale marks,
    // then credit, save and finish together.
    PurchaseService& s = purchase_service();
    const int before = DataManager::Data.Golds;
    // The balance itself is changed after the loop, so each pack is tested against the running
    // sum. With 1000 coins already accepted, a pack of 5000 asks for room for 6000.
    long long credit = 0;
    int last_pack = -1;  // the coins fly from it in the open shop
    bool wild_given = false;
    std::vector<std::string> done;  // paid now or before: to finish in the store
    // Takes in every transaction the store lists, including those skipped below, so that none of
    // their marks counts as stale.
    std::set<std::string> owed;
    for (const Transaction& t : s.unfinished()) {
        owed.insert(t.id);
        const std::string mark = purchase_mark(t.id);
        // Credited and saved earlier but not finished in the store: it is finished now and adds no
        // coins.
        if (DataManager::HasPaidMark(mark)) {
            done.push_back(t.id);
            continue;
        }
        if (t.product == WildCard::wildcard_product_id) {
            // A bought wild card is the board wild card's free use; one can wait at a time.
            if (!DataManager::Data.UsedFreeWildCard) {
                log_info("store: transaction " + t.id +
                         " (a wild card) stays owed until the free wild card is used");
                continue;
            }
            // Clearing the flag gives the free use back. A second wild card in the same list then
            // finds it unused and waits.
            DataManager::Data.UsedFreeWildCard = false;
            DataManager::PaidMarks.push_back(mark);
            done.push_back(t.id);
            wild_given = true;
            continue;
        }
        const int i = pack_of(t.product);
        if (i < 0) {
            log_warning("store: transaction " + t.id + " of unknown product " + t.product +
                        " pays nothing and stays unfinished");
            continue;
        }
        // The listener has already dealt with this one in this run, so it is neither paid nor
        // finished here.
        if (!handled().insert(t.id).second) continue;
        const int coins = reward[static_cast<std::size_t>(i)];
        if (!DataManager::RoomFor(credit + coins)) {
            // Undoes the insert above so a later call can take it up again. The loop goes on, as a
            // smaller pack may still fit.
            handled().erase(t.id);
            log_warning("store: transaction " + t.id + " (" + std::to_string(coins) +
                        " coins) stays owed: the balance would pass the maximum");
            continue;
        }
        credit += coins;
        last_pack = i;
        DataManager::PaidMarks.push_back(mark);
        done.push_back(t.id);
    }
    // Marks of transactions the store no longer owes have done their work.
    std::vector<std::string> stale;
    // The prefix is 9 characters long, so "purchase:T1" gives "T1" to look up. Marks of other
    // kinds are left alone. The stale ones are gathered first so that the list does not change
    // while it is walked.
    for (const auto& m : DataManager::PaidMarks)
        if (m.rfind("purchase:", 0) == 0 && !owed.count(m.substr(9))) stale.push_back(m);
    for (const auto& m : stale) DataManager::DropPaidMark(m);
    if (done.empty()) {
        // With nothing to pay, the profile is written only if marks were dropped.
        if (!stale.empty()) DataManager::Save();
        return;
    }
    // The coins, the wild card's flag and the marks are all in place before the one save below, so
    // the profile holds all of them or none.
    DataManager::Data.Golds += static_cast<int>(credit);
    if (!DataManager::Save()) {
        log_warning("store: " + std::to_string(done.size()) +
                    " purchases credited in this run only: the profile is not saved, so the store keeps "
                    "them owed");
        if (credit > 0) show_credit_in_scene(before, last_pack);
        return;
    }
    // Only the ids handed back lose their marks; the others keep theirs, so a later call finishes
    // them without paying.
    for (const auto& id : s.finish_all(done)) DataManager::DropPaidMark(purchase_mark(id));
    if (credit > 0) {
        show_credit_in_scene(before, last_pack);
        log_info("store: " + std::to_string(done.size()) + " transactions paid " + std::to_string(credit) +
                 " coins");
    }
    if (wild_given) {
        if (WildCard* w = WildCard::live) w->refresh_label();
        // The free use came back outside the inputs: the board's model reads it again.
        if (deck* d = deck::this_deck) d->model_reread();
    }
}

void IAPManager::reset() {
    // After this a transaction can be handled again in the same run; the marks in the profile are
    // not touched. The counter for untracked reports keeps running.
    handled().clear();
    isGetPurchaseResult = false;
}

namespace frontend {

IAPManager* build_coin_shop(RectTransform* icon) {
    built_dialog d = make_dialog("shop", {1560, 800});
    d.title->text = "SHOP";
    d.text->text = "Coins for your next levels";
    auto* shop = d.dialog->game_object().add_component<IAPManager>();
    shop->modelIAP = Ref<GameObject>(d.modelPanel);
    shop->dialogIAP = Ref<RectTransform>(d.dialog);
    shop->iconGold = Ref<RectTransform>(icon);

    // The model for the flying coins: it stays hidden, and ShowCredit hands it to FlyCoins.
    GameObject* fly = GameObject::create("flyGold", &d.modelPanel->transform());
    fly->add_component<RectTransform>()->size_delta = {64, 64};
    auto* fly_img = fly->add_component<Image>();
    fly_img->sprite = load_sprite("Textures/UI/coin");
    fly_img->preserve_aspect = true;
    fly->set_active(false);
    shop->flyGold = Ref<GameObject>(fly);

    Ref<IAPManager> self(shop);
    for (int i = 0; i < 5; ++i) {
        // Five columns 290 apart around the middle: pack 0 sits at -580, pack 2 at 0 and pack 4 at
        // 580.
        const float x = (static_cast<float>(i) - 2) * 290;
        GameObject* item = GameObject::create("pack_" + std::to_string(i + 1), &d.dialog->transform());
        item->add_component<RectTransform>()->place({0.5f, 0.5f}, {0.5f, 0.5f}, {x, -40}, {270, 520});
        auto* plate = item->add_component<Image>();
        plate->sprite = load_sprite("Textures/UI/board_panel");
        plate->type = Image::Type::sliced;
        plate->slice_border = 40;
        GameObject* pile = GameObject::create("pile", &item->transform());
        auto* pile_rt = pile->add_component<RectTransform>();
        pile_rt->place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 110}, {220, 220});
        auto* pile_img = pile->add_component<Image>();
        pile_img->sprite = load_sprite("Textures/UI/coin_pack_" + std::to_string(i + 1));
        pile_img->preserve_aspect = true;
        // The pile, not the whole plate, is where this pack's coins start their flight.
        shop->trans[static_cast<std::size_t>(i)] = Ref<RectTransform>(pile_rt);
        label(item, "coins", {0, -40}, {262, 70}, 38, kDark)->text =
            profile::format_n0(IAPManager::reward[static_cast<std::size_t>(i)]);
        // Made with an empty label, which ShowMe fills with the store's price.
        Button* buy = add_dialog_button(d, "buy_" + std::to_string(i + 1), "", "Textures/UI/button_green",
                                        {x, -220}, {230, 96}, [self, i] {
                                            if (IAPManager* m = self.get()) m->Buy(i);
                                        });
        // The button's label is its first child; a change to that layout in add_dialog_button
        // breaks the price texts.
        shop->priceText[static_cast<std::size_t>(i)] =
            Ref<Text>(buy->game_object().transform().child(0)->game_object().get_component<Text>());
    }
    add_dialog_button(d, "close", "Close", "Textures/UI/button_orange", {620, 330}, {220, 90}, [self] {
        if (IAPManager* m = self.get()) m->Close();
    });
    // Must match the name of the close button added just above.
    d.info->back = "close";

    // A tap outside closes the shop while it is the top layer: never while the store's sheet,
    // a message or an advert is over it.
    auto* outside = d.dialog->game_object().add_component<DialogOutsideTap>();
    outside->modelPanel = Ref<GameObject>(d.modelPanel);
    outside->dialog = Ref<RectTransform>(d.dialog);
    outside->may_close = [self] {
        IAPManager* m = self.get();
        return m && m->modelIAP && m->modelIAP->active_self() && !m->busy();
    };
    outside->on_outside = [self] {
        if (IAPManager* m = self.get()) m->Close();
    };
    return shop;
}

}  // namespace frontend

void open_coin_shop() {
    IAPManager* shop = IAPManager::current;
    // One shop serves a scene: it is built at the first opening and reused while it lives.
    if (!shop) {
        // The coin icon sits beside the scene's counter.
        Text* counter = nullptr;
        if (frontend::MainMenuScript* m = frontend::MainMenuScript::this_main)
            counter = m->coinText.get();
        else if (deck* d = deck::this_deck)
            counter = d->score_text.get();
        // Each step allows for a missing object. Without an icon the shop still opens and sells,
        // only no coins fly.
        Transform* bar = counter ? counter->transform().parent() : nullptr;
        Transform* coin = bar ? bar->find("coin") : nullptr;
        RectTransform* icon = coin ? coin->game_object().get_component<RectTransform>() : nullptr;
        shop = frontend::build_coin_shop(icon);
    }
    // Set at each opening, because ShowCredit and OnPurchaseFail pick the scene to update by these
    // two.
    shop->main = Ref<Component>(frontend::MainMenuScript::this_main);
    shop->play = Ref<Component>(deck::this_deck);
    shop->ShowMe();
}

void register_shop_commands() {
    register_state_section("shop", [] {
        // Looked up at each report, so the section follows the current shop and is null while
        // there is none.
        IAPManager* shop = IAPManager::current;
        if (!shop) return Json(nullptr);
        Json packs = Json::array();
        for (int i = 0; i < 5; ++i) {
            const Text* t = shop->priceText[static_cast<std::size_t>(i)].get();
            packs.push_back({{"product", IAPPackages::all[static_cast<std::size_t>(i)]},
                             {"coins", IAPManager::reward[static_cast<std::size_t>(i)]},
                             {"price", t ? t->text : std::string()}});
        }
        return Json{{"open", shop->is_open()}, {"packs", packs}};
    });
}
