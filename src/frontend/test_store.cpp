#include "frontend/test_store.hpp"

#include <stdexcept>

#include "frontend/dialog_registry.hpp"
#include "frontend/message_dialog.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "services/iap_manager.hpp"

using namespace pellavo;

std::unique_ptr<LocalPurchaseService> make_test_store(std::vector<Product> products,
                                                      std::string ledger_file) {
    auto store = std::make_unique<LocalPurchaseService>(true, std::move(products), std::move(ledger_file));
    store->on_purchase = [last = Ref<GameObject>()](const Product& p) mutable {
        // The sheet of the purchase before has slid out by now: one sheet at a time.
        if (GameObject* old = last.get()) GameObject::destroy(old);
        // The buttons answer whatever store is installed when they are pressed: a boot may have
        // replaced this one meanwhile.
        message_dialog m = message_dialog::build(
            "test_store_sheet", "Buy " + p.localized_price + "?",
            "Product " + p.id + "\nTransaction " + p.transaction +
                ". Later: the store completes it another time.",
            {{"Confirm", [] { purchase_service().answer(true); }},
             {"Cancel", [] { purchase_service().answer(false, kTestStoreCancelReason); }},
             {"Later", [] { purchase_service().defer(); }}},
            600, kTestStoreBadge);
        // Keys and automation know the sheet as a dialog; it counts as one, so pressing it never
        // closes the shop beneath.
        auto* info = m.dialog->game_object().add_component<frontend::DialogInfo>();
        info->name = "test_store";
        info->title = m.title;
        info->text = m.message;
        const char* names[] = {"confirm", "cancel", "later"};
        for (std::size_t i = 0; i < m.buttons.size() && i < 3; ++i)
            info->buttons.push_back({names[i], m.buttons[i]});
        info->main = "confirm";
        info->back = "cancel";
        m.show();
        last = m.canvas;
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
