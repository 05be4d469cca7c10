#include "frontend/test_store.hpp"

#include <stdexcept>

#include "frontend/dialog_registry.hpp"
#include "frontend/message_dialog.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "services/iap_manager.hpp"

using namespace pellavo;

std::unique_ptr<LocalPurchaseService> make_test_store(std::vector<Product> products, std::string ledger_file,
                                                      bool ready) {
    auto store = std::make_unique<LocalPurchaseService>(ready, std::move(products), std::move(ledger_file));
    auto sheet = std::make_shared<message_dialog>();
    store->on_purchase = [sheet](const Product& p) {
        // The sheet of the purchase before has slid out by now: one sheet at a time.
        if (GameObject* old = sheet->canvas.get()) GameObject::destroy(old);
        // The buttons answer whatever store is installed when they are pressed: a boot may have
        // replaced this one meanwhile.
        *sheet = message_dialog::build(
            "test_store_sheet", "Buy " + p.localized_price + "?",
            "Product " + p.id + "\nTransaction " + p.transaction +
                ". Later: the store completes it another time.",
            {{"Confirm", [] { purchase_service().answer(true); }},
             {"Cancel", [] { purchase_service().answer(false, kTestStoreCancelReason); }},
             {"Later", [] { purchase_service().defer(); }}},
            600, kTestStoreBadge);
        // Keys and automation know it as "test_store" (confirm, cancel, later); it counts as a
        // dialog, so pressing it never closes the shop beneath. Escape cancels rather than defers.
        if (auto* info = sheet->dialog->game_object().get_component<frontend::DialogInfo>()) {
            info->name = "test_store";
            info->main = "confirm";
            info->back = "cancel";
        }
        sheet->show();
    };
    // Answered some other way (the `purchase` command): the sheet goes too, not left asking.
    store->on_settled = [sheet] {
        if (sheet->dialog && sheet->shown()) sheet->hide();
    };
    return store;
}

void register_store_commands() {
    register_state_section("store", [] {
        PurchaseService& s = purchase_service();
        const std::string open = s.open_purchase();
        Json ledger = Json::array();
        for (const auto& t : s.ledger())
            ledger.push_back({{"transaction", t.id}, {"product", t.product}, {"state", t.state}});
        return Json{{"ready", s.initialized()},
                    {"initialized", s.initialized()},
                    {"open", open.empty() ? Json(nullptr) : Json(open)},
                    {"ledger", ledger}};
    });
    register_command("purchase", [](const Json& req) {
        const std::string result = json_string(req, "result");
        if (result != "success" && result != "fail" && result != "defer")
            throw std::invalid_argument("field 'result' must be \"success\", \"fail\" or \"defer\"");
        if (purchase_service().open_purchase().empty()) throw std::invalid_argument("no purchase is open");
        if (result == "defer")
            purchase_service().defer();
        else
            purchase_service().answer(result == "success", "failed as the automation asked");
        Engine::step(kFixedStep);
        return Json{{"ok", true}};
    });
    register_command("store_deliver", [](const Json&) {
        const int completed = purchase_service().deliver_deferred();
        IAPManager::DeliverUnfinished();
        Engine::step(kFixedStep);
        return Json{{"ok", true}, {"completed", completed}};
    });
}
