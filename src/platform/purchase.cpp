#include "platform/purchase.hpp"

#include <algorithm>

#include "platform/tween.hpp"

namespace pellavo {

namespace {

// Never destroyed: objects destroyed at exit (a wild card letting go of its listener) may still
// ask for the service after the statics are gone.
std::unique_ptr<PurchaseService>& service_slot() {
    static auto* s = new std::unique_ptr<PurchaseService>();
    return *s;
}

}  // namespace

int PurchaseService::add_listener(PurchaseListener l) {
    const int id = next_id_++;
    listeners_.push_back({id, std::move(l)});
    return id;
}

void PurchaseService::remove_listener(int id) {
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [id](const Entry& e) { return e.id == id; }),
        listeners_.end());
}

// A listener may add or remove listeners while it runs: a copy is walked.
void PurchaseService::notify_completed(const Product& p) {
    auto now = listeners_;
    for (auto& e : now)
        if (e.l.completed) e.l.completed(p);
}

void PurchaseService::notify_failed(const Product& p, const std::string& reason) {
    auto now = listeners_;
    for (auto& e : now)
        if (e.l.failed) e.l.failed(p, reason);
}

PurchaseService& purchase_service() {
    auto& s = service_slot();
    if (!s) s = std::make_unique<LocalPurchaseService>(false, std::vector<Product>{});
    return *s;
}

void set_purchase_service(std::unique_ptr<PurchaseService> service) { service_slot() = std::move(service); }

LocalPurchaseService::LocalPurchaseService(bool ready_, std::vector<Product> products_)
    : ready(ready_), products(std::move(products_)) {}

LocalPurchaseService::~LocalPurchaseService() { *alive_ = false; }

const Product* LocalPurchaseService::product(const std::string& id) const {
    if (!ready) return nullptr;
    for (const auto& p : products)
        if (p.id == id) return &p;
    return nullptr;
}

void LocalPurchaseService::purchase(const std::string& id) {
    started.push_back(id);
    const Product* p = product(id);
    std::string reason;
    if (!ready)
        reason = "the store is not available";
    else if (!p)
        reason = "unknown product";
    else if (open_)
        reason = "a purchase is already in progress";
    if (!reason.empty()) {
        auto t = tween::delay(0);
        t->set_unscaled();
        Product failed = p ? *p : Product{id, ""};
        t->on_complete([this, a = alive_, failed, reason] {
            if (*a) notify_failed(failed, reason);
        });
        return;
    }
    open_ = true;
    open_product_ = *p;
    if (on_purchase) on_purchase(open_product_);
}

bool LocalPurchaseService::answer(bool success, const std::string& reason) {
    if (!open_) return false;
    open_ = false;
    const Product p = open_product_;
    if (success)
        notify_completed(p);
    else
        notify_failed(p, reason);
    return true;
}

std::string LocalPurchaseService::open_purchase() const { return open_ ? open_product_.id : std::string(); }

}  // namespace pellavo
