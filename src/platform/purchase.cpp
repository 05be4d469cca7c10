/*
 * Runs a make-believe store: a purchase opens, waits for an answer or a deferral, and its outcome
 * is both written to a ledger and told to listeners. The base class holds the listeners and passes
 * outcomes to them, while the local store moves ledger rows from open to complete, failed or
 * deferred, from deferred to complete, and from complete to finished. Each of these moves is
 * followed by a save, and construction reads the file back. Being told of a completed purchase
 * does not settle it: the row stays owed until it is finished by its transaction id.
 */
#include "platform/purchase.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/atomic_file.hpp"
#include "platform/log.hpp"
#include "platform/save_flush.hpp"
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

// Ids start at 1 and are not reused, which leaves 0 free to mean "every listener" as an owner.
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

// A listener may add or remove listeners while it runs: a copy is walked. An owner that has
// gone hears nothing, and nobody else does in its place.
void PurchaseService::notify_completed(const Product& p, int owner) {
    auto now = listeners_;
    // With owner 3 only entry 3 is called; with 0 all are. The callback is tested first because
    // calling an empty std::function throws.
    for (auto& e : now)
        if ((owner == 0 || e.id == owner) && e.l.completed) e.l.completed(p);
}

void PurchaseService::notify_failed(const Product& p, const std::string& reason, int owner) {
    auto now = listeners_;
    for (auto& e : now)
        if ((owner == 0 || e.id == owner) && e.l.failed) e.l.failed(p, reason);
}

void PurchaseService::notify_deferred(const Product& p, int owner) {
    auto now = listeners_;
    for (auto& e : now)
        if ((owner == 0 || e.id == owner) && e.l.deferred) e.l.deferred(p);
}

// Reads through the virtual ledger(), so it works for any store that overrides that; the base
// ledger is empty and gives an empty list.
std::vector<Transaction> PurchaseService::unfinished() const {
    std::vector<Transaction> out;
    for (const auto& t : ledger())
        if (t.state == "complete") out.push_back(t);
    return out;
}

std::vector<std::string> PurchaseService::finish_all(const std::vector<std::string>& transactions) {
    std::vector<std::string> done;
    for (const auto& t : transactions)
        if (finish(t)) done.push_back(t);
    return done;
}

// Without an installed service the first call creates a store that is not ready, so callers get a
// usable reference and their purchases fail through the normal route.
PurchaseService& purchase_service() {
    auto& s = service_slot();
    if (!s) s = std::make_unique<LocalPurchaseService>(false, std::vector<Product>{});
    return *s;
}

// Replacing the service destroys the previous one along with its listeners, so references taken
// earlier dangle and listeners must be added again. After a null, the next purchase_service() call
// builds the default store.
void set_purchase_service(std::unique_ptr<PurchaseService> service) { service_slot() = std::move(service); }

LocalPurchaseService::LocalPurchaseService(bool ready_, std::vector<Product> products_,
                                           std::string ledger_file)
    : ready(ready_), products(std::move(products_)), ledger_file_(std::move(ledger_file)) {
    load_ledger();
}

LocalPurchaseService::~LocalPurchaseService() { *alive_ = false; }

// The result points into products, so it holds only until that vector is changed.
const Product* LocalPurchaseService::product(const std::string& id) const {
    if (!ready) return nullptr;
    for (const auto& p : products)
        if (p.id == id) return &p;
    return nullptr;
}

void LocalPurchaseService::purchase(const std::string& id, int owner) {
    started.push_back(id);
    const Product* p = product(id);
    std::string reason;
    if (!ready)
        reason = "the store is not available";
    else if (!p)
        reason = "unknown product";
    else if (open_)
        reason = "a purchase is already in progress";
    // The failure goes through a zero-length tween so that the caller returns before a listener
    // hears of it. The lambda shares alive_, which the destructor sets to false, so a store
    // destroyed in the meantime is not touched.
    if (!reason.empty()) {
        auto t = tween::delay(0);
        t->set_unscaled();
        // p is null for an unknown id or a store that is not ready; a bare product with the
        // requested id still tells the listener what failed.
        Product failed = p ? *p : Product{id, ""};
        t->on_complete([this, a = alive_, failed, reason, owner] {
            if (*a) notify_failed(failed, reason, owner);
        });
        return;
    }
    // The open row is saved before on_purchase runs, so a game stopped with the sheet showing
    // leaves a trace that the next load can settle.
    open_ = true;
    open_product_ = *p;
    open_product_.transaction = "T" + std::to_string(next_transaction_++);
    open_owner_ = owner;
    ledger_.push_back({open_product_.transaction, id, "open"});
    save_ledger();
    if (on_purchase) on_purchase(open_product_);
}

// The pointer goes into ledger_ and is invalid once purchase() appends a row.
Transaction* LocalPurchaseService::find(const std::string& transaction) {
    for (auto& t : ledger_)
        if (t.id == transaction) return &t;
    return nullptr;
}

bool LocalPurchaseService::answer(bool success, const std::string& reason) {
    if (!open_) return false;
    // The purchase is closed and its product copied before any callback, since a listener may
    // start another purchase, which overwrites open_product_.
    open_ = false;
    const Product p = open_product_;
    if (Transaction* t = find(p.transaction)) t->state = success ? "complete" : "failed";
    save_ledger();
    if (on_settled) on_settled();
    if (success)
        notify_completed(p, open_owner_);
    else
        notify_failed(p, reason, open_owner_);
    return true;
}

bool LocalPurchaseService::defer() {
    if (!open_) return false;
    open_ = false;
    const Product p = open_product_;
    if (Transaction* t = find(p.transaction)) t->state = "deferred";
    save_ledger();
    if (on_settled) on_settled();
    notify_deferred(p, open_owner_);
    return true;
}

bool LocalPurchaseService::finish(const std::string& transaction) {
    Transaction* t = find(transaction);
    if (!t || t->state != "complete") return false;
    t->state = "finished";
    return save_ledger();
}

// A repeated id counts once: with T1 complete, {T1, T1} returns {T1}, as the second pass finds it
// finished. If the single write fails, nothing is reported as finished.
std::vector<std::string> LocalPurchaseService::finish_all(const std::vector<std::string>& transactions) {
    std::vector<std::string> done;
    for (const auto& id : transactions) {
        Transaction* t = find(id);
        if (!t || t->state != "complete") continue;
        t->state = "finished";
        done.push_back(id);
    }
    if (!done.empty() && !save_ledger()) return {};
    return done;
}

// No listener is called here; the caller finds the completed rows through unfinished().
int LocalPurchaseService::deliver_deferred() {
    int n = 0;
    for (auto& t : ledger_)
        if (t.state == "deferred") {
            t.state = "complete";
            ++n;
        }
    if (n > 0) save_ledger();
    return n;
}

// A sheet still open when the game stopped was never answered: the store counts it as failed.
void LocalPurchaseService::load_ledger() {
    namespace fs = std::filesystem;
    if (ledger_file_.empty()) return;
    const fs::path path(ledger_file_);
    std::error_code ec;
    // symlink_status does not follow links, so a link is seen as a link and refused below. A
    // missing file simply means an empty ledger.
    const auto status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) return;
    if (!fs::is_regular_file(status)) {
        log_warning(
            "store: " + ledger_file_ +
            " is not a regular file (or is a symbolic link); left alone, the ledger is kept in memory");
        ledger_writable_ = false;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    std::string error;
    try {
        const auto j = nlohmann::json::parse(buf.str());
        // Rows gather in a local list and replace ledger_ only once all have parsed, so one bad
        // row rejects the whole file instead of loading half of it.
        std::vector<Transaction> read;
        int next = 1;
        for (const auto& e : j.at("transactions")) {
            Transaction t{e.at("transaction").get<std::string>(), e.at("product").get<std::string>(),
                          e.at("state").get<std::string>()};
            if (t.state != "open" && t.state != "deferred" && t.state != "complete" &&
                t.state != "finished" && t.state != "failed")
                throw std::runtime_error("transaction " + t.id + ": field 'state' has unknown value " +
                                         t.state);
            if (t.state == "open") t.state = "failed";
            // Numbering continues past the highest id read: T3 and T7 make the next one T8.
            if (t.id.size() > 1 && t.id[0] == 'T') next = std::max(next, std::atoi(t.id.c_str() + 1) + 1);
            read.push_back(std::move(t));
        }
        ledger_ = std::move(read);
        next_transaction_ = next;
        return;
    } catch (const std::exception& e) {
        error = e.what();
    }
    // Kept aside, never written over: a purchase it records may still be owed.
    fs::path aside;
    for (int i = 1; i < 1000; ++i) {
        aside = path;
        aside += ".broken-" + std::to_string(i);
        if (!fs::exists(aside, ec)) break;
    }
    fs::rename(path, aside, ec);
    log_warning("store: " + ledger_file_ + " cannot be read (" + error + "); " +
                (ec ? "left alone, the ledger is kept in memory" : "kept aside as " + aside.string()));
    // The unreadable file is still in place, so saving is switched off to keep it from being
    // overwritten.
    if (ec) ledger_writable_ = false;
}

// A store without a file counts as saved, so finish() can succeed in memory; one whose file was
// refused returns false each time.
bool LocalPurchaseService::save_ledger() const {
    if (ledger_file_.empty()) return true;
    if (!ledger_writable_) return false;
    nlohmann::json list = nlohmann::json::array();
    for (const auto& t : ledger_)
        list.push_back({{"transaction", t.id}, {"product", t.product}, {"state", t.state}});
    const std::string text =
        nlohmann::json{{"note", kStoreLedgerNote}, {"transactions", list}}.dump(2) + "\n";
    std::string error;
    if (write_file_atomically(ledger_file_, text, error)) {
        flush_saves();
        return true;
    }
    log_warning("store: the ledger is not saved: " + error);
    return false;
}

std::string LocalPurchaseService::open_purchase() const { return open_ ? open_product_.id : std::string(); }

}  // namespace pellavo
