#include "frontend/test_store.hpp"

#include <stdexcept>

#include "frontend/message_dialog.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/object.hpp"

using namespace pellavo;

std::unique_ptr<LocalPurchaseService> make_test_store(std::vector<Product> products) {
    auto store = std::make_unique<LocalPurchaseService>(true, std::move(products));
    store->on_purchase = [last = Ref<GameObject>()](const Product& p) mutable {
        // The sheet of the purchase before has slid out by now: one sheet at a time.
        if (GameObject* old = last.get()) GameObject::destroy(old);
        // The buttons answer whatever store is installed when they are pressed: a boot may have
        // replaced this one meanwhile.
        message_dialog m = message_dialog::build(
            "test_store_sheet", "Buy " + p.localized_price + "?",
            "Product " + p.id + "\nNo money is charged: this is a test store.",
            {{"Confirm", [] { purchase_service().answer(true); }},
             {"Cancel", [] { purchase_service().answer(false, kTestStoreCancelReason); }}},
            600, kTestStoreBadge);
        m.show();
        last = m.canvas;
    };
    return store;
}

void register_store_commands() {
    register_state_section("store", [] {
        PurchaseService& s = purchase_service();
        const std::string open = s.open_purchase();
        return Json{{"initialized", s.initialized()}, {"open", open.empty() ? Json(nullptr) : Json(open)}};
    });
    register_command("purchase", [](const Json& req) {
        const std::string result = json_string(req, "result");
        if (result != "success" && result != "fail")
            throw std::invalid_argument("field 'result' must be \"success\" or \"fail\"");
        if (purchase_service().open_purchase().empty()) throw std::invalid_argument("no purchase is open");
        purchase_service().answer(result == "success", "failed as the automation asked");
        Engine::step(kFixedStep);
        return Json{{"ok", true}};
    });
}
