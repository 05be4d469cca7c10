// The coin shop in the menu and on the board: what each pack pays, through which counter, with
// which coin fly, and that every purchase is paid exactly once.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "board/deck.hpp"
#include "board/play_scene.hpp"
#include "frontend/coin_shop.hpp"
#include "frontend/dialog_action.hpp"
#include "frontend/dialog_registry.hpp"
#include "frontend/main_menu.hpp"
#include "frontend/navigation_part.hpp"
#include "platform/automation.hpp"
#include "platform/clock.hpp"
#include "platform/engine.hpp"
#include "platform/purchase.hpp"
#include "platform/resources.hpp"
#include "platform/scene.hpp"
#include "profile/data_manager.hpp"
#include "profile/number_format.hpp"
#include "services/iap_manager.hpp"
#include "support/game_env.hpp"

namespace {

namespace fs = std::filesystem;
using namespace pellavo;

// Fixture that runs the shop against a local store whose ledger is a file in a fresh directory. A
// test calls boot() first, which installs the store and opens the shop, and then either buys
// through the shop with buy() or drives the store directly to reach states the shop's own button
// would not produce. Balances are read from DataManager, and what the store still owes from the
// ledger states.
class ShopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-shop");
        set_assets_dir(PELLAVO_ASSETS_DIR);
        ASSERT_EQ(board::register_play_scenes(), "");
        frontend::register_main_menu_scene();
        // Both hooks get the same boot request that boot() builds, so its optional level key is
        // what separates a start on the board from one that goes on to the menu.
        set_boot_hook([](const nlohmann::json& req) { return board::boot_with_level(req); });
        set_boot_check([](const nlohmann::json& req) { return board::boot_level_scene(req); });
        // A loader that does nothing takes the place of the sound loading; TearDown removes it
        // again.
        DataManager::set_sound_loader([] {});
        // The menu and the navigation part each hold their own opener, so both are pointed at the
        // same shop here and both are cleared in TearDown.
        frontend::set_shop_opener(open_coin_shop);
        navigation_part::set_coin_shop_opener(open_coin_shop);
        IAPManager::reset();
    }
    // Openers, registries, the purchase service and the profile are process-wide and would
    // otherwise carry over into the next test. The directory goes last, after the engine is shut
    // down and DataManager no longer points into it.
    void TearDown() override {
        frontend::set_shop_opener(nullptr);
        navigation_part::set_coin_shop_opener(nullptr);
        detail::clear_automation_registry();
        detail::clear_scene_registry();
        Engine::shutdown();
        set_purchase_service(nullptr);
        DataManager::set_sound_loader({});
        DataManager::set_data_dir({});
        DataManager::reset();
        fs::remove_all(dir);
    }
    // The menu, or the play scene of level 1, with the store ready and its ledger in the data dir.
    void boot(bool menu) {
        nlohmann::json req{{"cmd", "boot"}, {"data_dir", dir.string()}, {"seed", 3}, {"now", 1700000000}};
        if (!menu) req["level"] = 1;
        ASSERT_TRUE(Automation::handle(req)["ok"]);
        std::vector<Product> products;
        for (const char* id : IAPPackages::all) products.push_back({id, "$1", ""});
        products.push_back({WildCard::wildcard_product_id, "$0.99", ""});
        // A product the store can sell but the shop has no pack for, used to check that an unknown
        // purchase is left unpaid.
        products.push_back({"com.quorvane.pellavo.other", "$5", ""});
        auto s = std::make_unique<LocalPurchaseService>(true, products, (dir / "store.json").string());
        // The raw pointer is taken before the move, because ownership passes to the purchase
        // service and the tests still need to answer, defer and inspect purchases.
        store = s.get();
        set_purchase_service(std::move(s));
        if (menu) {
            // The profile is read back from the test's own directory before the menu scene loads,
            // so the menu starts from that data.
            DataManager::set_data_dir(dir);
            DataManager::reset();
            DataManager::Load();
            load_scene(frontend::kMenuScene);
        }
        // Simulated time, not real time: the scene gets 2.5 seconds to settle before the shop
        // opens, and the shop 1.2 seconds before a test touches it.
        Engine::advance(2.5);
        open_coin_shop();
        Engine::advance(1.2);
        ASSERT_NE(IAPManager::current, nullptr);
    }
    IAPManager& shop() { return *IAPManager::current; }
    // Buys the pack as its button does and answers the sheet.
    void buy(int pack, bool confirm = true) {
        // The pack number is a zero-based index into IAPPackages::all, so buy(2) is the third
        // pack. The store must have that product's sheet open before it is answered, which is why
        // a short advance comes first.
        shop().Buy(pack);
        Engine::advance(0.1);
        ASSERT_EQ(store->open_purchase(), IAPPackages::all[static_cast<std::size_t>(pack)]);
        store->answer(confirm);
    }
    // The flying coins under the shop's backdrop.
    static std::vector<Transform*> coins() {
        // Lists the children of the shop's model except flyGold itself, which shares the same
        // parent and is not one of the coins in flight. Inactive coins are included;
        // active_coins() filters them.
        std::vector<Transform*> out;
        Transform& holder = IAPManager::current->modelIAP->transform();
        for (int i = 0; i < holder.child_count(); ++i)
            if (&holder.child(i)->game_object() != IAPManager::current->flyGold.get())
                out.push_back(holder.child(i));
        return out;
    }
    int active_coins() const {
        int n = 0;
        for (Transform* c : coins()) n += c->game_object().active_self() ? 1 : 0;
        return n;
    }
    fs::path dir;
    // Not owned. It is valid only while the service it points to is installed, so a test that
    // installs another one must reassign it.
    LocalPurchaseService* store = nullptr;
};

TEST_F(ShopTest, PackThreeInTheMenuPaysWithThirtyCoinsAndTheCounterCountsUp) {
    boot(true);
    EXPECT_EQ(DialogAction::NumDialogShown(), 1);
    const int before = DataManager::Data.Golds;
    buy(2);
    EXPECT_EQ(DataManager::Data.Golds, before + 187500);
    EXPECT_EQ(active_coins(), 30);
    // A single fixed step keeps the coins close to where they started; after a longer advance
    // their positions would no longer tell which pack they left from.
    Engine::step(kFixedStep);
    const Rect from = shop().trans[2]->rect();
    int near_start = 0;
    // Compares centres within 80 layout units of pack index 2, the one just bought. Asking for 25
    // of the 30 leaves room for a few coins that start further out.
    for (Transform* c : coins())
        if ((c->game_object().get_component<RectTransform>()->rect().center() - from.center()).length() < 80)
            ++near_start;
    EXPECT_GE(near_start, 25) << "the coins leave from the third pack";
    Text* counter = frontend::MainMenuScript::this_main->coinText.get();
    // The counter is sampled twice: at about 0.6 seconds it must still differ from the final
    // balance, and at about 1.6 seconds it must have reached it. The balance itself was already
    // complete before the first sample.
    Engine::advance(0.6);
    EXPECT_NE(counter->text, profile::format_n0(before + 187500)) << "still counting";
    Engine::advance(1.0);
    EXPECT_EQ(counter->text, profile::format_n0(before + 187500));
    EXPECT_TRUE(shop().is_open()) << "the shop stays open after a purchase";
    // Saved.
    DataManager::reset();
    // The reset dropped the balance held in memory, so the amount checked next can only come from
    // the save file.
    DataManager::Load();
    EXPECT_EQ(DataManager::Data.Golds, before + 187500);
    EXPECT_EQ(store->ledger().back().state, "finished");
}

TEST_F(ShopTest, EachTransactionPaysOnceAndTwoInOneOpeningPayTwice) {
    boot(true);
    const int before = DataManager::Data.Golds;
    buy(0);
    buy(1);
    EXPECT_EQ(DataManager::Data.Golds, before + 15000 + 39500);
    const Transaction first = store->ledger()[0];
    // The repeat carries the same transaction id as the first purchase, and the id is what makes
    // it a repeat: the balance must stay at 54,500 above the start, not rise to 69,500.
    shop().OnPurchaseComplete({first.product, "$1", first.id});  // a repeated report
    EXPECT_EQ(DataManager::Data.Golds, before + 15000 + 39500);

    // A product the shop does not sell pays nothing and stays owed in the store.
    store->purchase("com.quorvane.pellavo.other");
    // Bought at the store directly, since Buy() takes only pack numbers. Confirming leaves the
    // transaction "complete", meaning paid for but not delivered; "finished" would mean the coins
    // were handed over.
    store->answer(true);
    IAPManager::DeliverUnfinished();
    EXPECT_EQ(DataManager::Data.Golds, before + 15000 + 39500);
    EXPECT_EQ(store->ledger().back().state, "complete");

    // A pack the balance has no room for is refused before the store is asked, with a message;
    // one completed meanwhile stays owed rather than being cut to the maximum.
    DataManager::Data.Golds = INT_MAX - 10;
    const std::size_t asked = store->started.size();
    // The balance has room for 10 more coins, so the pack cannot fit.
    shop().Buy(4);
    Engine::advance(1.2);
    EXPECT_EQ(store->started.size(), asked) << "no purchase opened";
    ASSERT_NE(frontend::top_dialog(), nullptr);
    EXPECT_NE(frontend::top_dialog()->text->text.find("most a balance can hold"), std::string::npos);
    frontend::top_dialog()->press("ok");
    Engine::advance(1.0);
    // Going straight to the store skips the check in Buy(), so this covers the second guard, the
    // one at delivery time.
    store->purchase(IAPPackages::package1);
    store->answer(true);
    EXPECT_EQ(DataManager::Data.Golds, INT_MAX - 10);
    EXPECT_EQ(store->ledger().back().state, "complete") << "still owed";
    Engine::advance(1.2);
    frontend::top_dialog()->press("ok");
    Engine::advance(1.0);
    DataManager::Data.Golds = 100;
    // Nothing new is bought here: the transaction left "complete" above is picked up again, and
    // 100 + 15,000 gives 15,100.
    IAPManager::DeliverUnfinished();
    EXPECT_EQ(DataManager::Data.Golds, 100 + 15000) << "paid once there is room";
    EXPECT_EQ(store->ledger().back().state, "finished");
}

TEST_F(ShopTest, AFailureShowsTheMessageAndADeferredPackIsPaidInTheOpenShop) {
    boot(true);
    const int before = DataManager::Data.Golds;
    buy(0, false);
    Engine::advance(1.2);
    ASSERT_NE(frontend::top_dialog(), nullptr);
    EXPECT_EQ(frontend::top_dialog()->text->text, "Purchasing Fail");
    EXPECT_TRUE(shop().is_open()) << "a second dialog never closes the shop beneath";
    frontend::top_dialog()->press("ok");
    Engine::advance(1.0);

    // Buy() is called directly because the buy() helper would answer the sheet, and this purchase
    // has to be deferred instead.
    shop().Buy(2);
    Engine::advance(0.1);
    store->defer();
    EXPECT_EQ(DataManager::Data.Golds, before);
    EXPECT_EQ(store->deliver_deferred(), 1);
    IAPManager::DeliverUnfinished();
    EXPECT_EQ(DataManager::Data.Golds, before + 187500);
    EXPECT_EQ(active_coins(), 30) << "with the fly, in the open shop";
    // A second delivery pass finds nothing left to pay, so calling it repeatedly must not change
    // the balance.
    IAPManager::DeliverUnfinished();
    EXPECT_EQ(DataManager::Data.Golds, before + 187500);
}

TEST_F(ShopTest, OnTheBoardAPackGoesThroughTheBoardsUpdateAndNeverReachesTheWildCard) {
    boot(false);
    deck* d = deck::this_deck;
    ASSERT_NE(d, nullptr);
    // The flag has to be set before the purchase, so that finding it still set afterwards shows
    // the purchase left it alone.
    ASSERT_TRUE(DataManager::IsShowDialog());
    const int before = DataManager::Data.Golds;
    buy(1);
    EXPECT_EQ(DataManager::Data.Golds, before + 39500);
    EXPECT_TRUE(DataManager::IsShowDialog()) << "the wild card did not hear the pack and clear the flag";
    Engine::advance(1.6);
    EXPECT_EQ(d->score_text->text, profile::format_n0(before + 39500));
    buy(3, false);
    Engine::advance(1.2);
    ASSERT_NE(frontend::top_dialog(), nullptr);
    EXPECT_EQ(frontend::top_dialog()->text->text, "Purchasing Fail");
}

}  // namespace

// What a store owes after a long time away is paid in one save, each transaction with its mark:
// the mark alone settles a transaction whose coins a save already holds.
TEST_F(ShopTest, ThousandsOfOwedPacksArePaidInOneSaveAndAMarkedOneIsNotPaidAgain) {
    boot(true);
    Engine::advance(1.2);
    // The shop is closed first, so the owed packs are paid with no shop open to show them.
    shop().Close();
    Engine::advance(1.2);
    DataManager::Data.Golds = 0;
    constexpr int kOwed = 3000;
    nlohmann::json list = nlohmann::json::array();
    // Odd numbers are "complete" and even ones "deferred": T1 can be delivered at once, T2 only
    // after deliver_deferred(), with 1,500 of each.
    for (int i = 1; i <= kOwed; ++i)
        list.push_back({{"transaction", "T" + std::to_string(i)},
                        {"product", IAPPackages::package1},
                        {"state", i % 2 ? "complete" : "deferred"}});
    {
        // The inner scope closes the stream, so the whole ledger is on disk before the new service
        // is built from that path.
        std::ofstream out(dir / "store.json");
        out << nlohmann::json{{"transactions", list}}.dump();
    }
    std::vector<Product> products{{IAPPackages::package1, "$1", ""}};
    auto fresh = std::make_unique<LocalPurchaseService>(true, products, (dir / "store.json").string());
    store = fresh.get();
    set_purchase_service(std::move(fresh));
    EXPECT_EQ(store->deliver_deferred(), kOwed / 2);
    // The first one was paid before a stop that came ahead of its "finished".
    DataManager::Data.Golds = 15000;
    // The front entry is T1, so its mark is "purchase:T1" and its 15,000 coins are already in the
    // balance. The other 2,999 packs add 44,985,000, which makes 45,000,000; paying T1 again would
    // give 45,015,000.
    DataManager::PaidMarks.push_back("purchase:" + store->ledger().front().id);
    const auto saved_at = fs::last_write_time(DataManager::save_path());
    IAPManager::DeliverUnfinished();
    EXPECT_EQ(DataManager::Data.Golds, 15000 * kOwed);
    for (const auto& t : store->ledger()) ASSERT_EQ(t.state, "finished") << t.id;
    EXPECT_NE(fs::last_write_time(DataManager::save_path()), saved_at);
    EXPECT_TRUE(DataManager::PaidMarks.empty()) << "finished in the store: the marks have done their work";
    DataManager::reset();
    DataManager::Load();
    EXPECT_EQ(DataManager::Data.Golds, 15000 * kOwed);
}

// A wild card bought with "Later" cannot wait on a board that is gone: it comes as the board
// wild card's free use, and a second one waits until that is used.
TEST_F(ShopTest, AWildCardPaidLaterBecomesTheFreeWildCardOneAtATime) {
    boot(true);
    // The free wild card counts as used, which leaves a place for a paid one to fill.
    DataManager::Data.UsedFreeWildCard = true;
    for (int i = 0; i < 2; ++i) {
        store->purchase(WildCard::wildcard_product_id);
        store->defer();
    }
    store->deliver_deferred();
    IAPManager::DeliverUnfinished();
    // False means a free use is available again. One flag can hold only one such use, so the
    // second purchase has to stay owed.
    EXPECT_FALSE(DataManager::Data.UsedFreeWildCard);
    EXPECT_EQ(store->ledger()[0].state, "finished");
    EXPECT_EQ(store->ledger()[1].state, "complete") << "waits for the free one to be used";
    DataManager::reset();
    DataManager::Load();
    EXPECT_FALSE(DataManager::Data.UsedFreeWildCard) << "saved";
    // Using up the free card makes room, and the next delivery pass turns the waiting transaction
    // into a new free use.
    DataManager::Data.UsedFreeWildCard = true;
    IAPManager::DeliverUnfinished();
    EXPECT_FALSE(DataManager::Data.UsedFreeWildCard);
    EXPECT_EQ(store->ledger()[1].state, "finished");
}
