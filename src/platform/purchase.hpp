#pragma once
// The in-app purchase service the game reaches through: whether it has finished initialising,
// product lookup with a localised price text, the start of a purchase, and its outcome told to
// every listener. Outcomes are delivered on the main thread, never from inside the call that
// started the purchase, so a listener may start another at once.
//
// The engine has one implementation: a local store that charges nothing, scriptable by tests and
// automation. The game puts a sheet in front of it (the game's services draw it, marked as a
// test store) through on_purchase. Install one with set_purchase_service(); until then
// purchase_service() is a store that never finishes initialising.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellavo {

struct Product {
    std::string id;
    std::string localized_price;  // as the store shows it, e.g. "$0.99"
    // In a purchase's outcome: the store's transaction id ("" for a failure that never reached
    // the store: not ready, unknown product, one already open).
    std::string transaction = {};
};

struct PurchaseListener {
    std::function<void(const Product&)> completed;
    std::function<void(const Product&, const std::string& reason)> failed;
    // The player chose to pay later: the purchase stays pending in the store and completes
    // some other time, at the next delivery (deliver_deferred).
    std::function<void(const Product&)> deferred = {};
};

// One purchase as the store's ledger keeps it. state: "open" (the sheet asks), "deferred"
// (waits for the store), "complete" (paid in the store, not yet given to the player),
// "finished" (given), "failed".
struct Transaction {
    std::string id;
    std::string product;
    std::string state;
};

class PurchaseService {
  public:
    virtual ~PurchaseService() = default;
    virtual bool initialized() const = 0;
    // The product of that id, or null when the store does not know it (or is not initialised).
    virtual const Product* product(const std::string& id) const = 0;
    // Starts a purchase. One purchase is open at a time: a second start while one is open
    // fails ("a purchase is already in progress"); so does an unknown product or a store that
    // is not initialised.
    //
    // With `owner` (an id from add_listener) only that listener hears the outcome: a coin pack
    // must not reach the board's wild card. Without (0), every listener does.
    virtual void purchase(const std::string& id, int owner = 0) = 0;

    // The ledger, oldest first; the completed purchases not yet given to the player; marking one
    // given (once the game has credited and saved it). finish is false for an id that is not
    // complete (unknown, or already finished).
    virtual std::vector<Transaction> ledger() const { return {}; }
    std::vector<Transaction> unfinished() const;
    virtual bool finish(const std::string&) { return false; }
    // Finishes many at once (one ledger write); returns those now finished.
    virtual std::vector<std::string> finish_all(const std::vector<std::string>& transactions);
    // The store completes every deferred purchase (it does so at start and when told to).
    // Returns how many it completed; they are then unfinished.
    virtual int deliver_deferred() { return 0; }

    // Listeners get every outcome meant for them. The id is for remove_listener.
    int add_listener(PurchaseListener l);
    void remove_listener(int id);

    // For drivers (the test-store sheet, automation, tests): answers the open purchase, as the
    // store would. False when none is open.
    virtual bool answer(bool success, const std::string& reason = "cancelled") = 0;
    // For drivers: the open purchase is deferred ("Later"). False when none is open.
    virtual bool defer() { return false; }
    // The product id of the open purchase, or "".
    virtual std::string open_purchase() const = 0;

  protected:
    void notify_completed(const Product& p, int owner = 0);
    void notify_failed(const Product& p, const std::string& reason, int owner = 0);
    void notify_deferred(const Product& p, int owner = 0);

  private:
    struct Entry {
        int id;
        PurchaseListener l;
    };
    std::vector<Entry> listeners_;
    int next_id_ = 1;
};

PurchaseService& purchase_service();
void set_purchase_service(std::unique_ptr<PurchaseService> service);

// A local store: knows the products it is given, charges nothing. A started purchase stays open
// until answer() or defer(); with on_purchase set it is called with the product when one opens
// (the test-store sheet). Failures that need no answer (not ready, unknown product, one already
// open) are delivered at the next engine frame.
//
// With a ledger file every purchase that reaches the store is a transaction ("T1", "T2", ...)
// written there, replaced atomically at every change, and read back when the store is made, so
// a purchase completed or deferred in one run is still owed in the next.
class LocalPurchaseService : public PurchaseService {
  public:
    LocalPurchaseService(bool ready, std::vector<Product> products, std::string ledger_file = {});
    ~LocalPurchaseService() override;

    bool ready = true;
    std::vector<Product> products;
    std::vector<std::string> started;  // every purchase asked for, in order
    std::function<void(const Product&)> on_purchase;
    // Called when the open purchase is answered or deferred, by whoever did it (a sheet closes).
    std::function<void()> on_settled;

    bool initialized() const override { return ready; }
    const Product* product(const std::string& id) const override;
    void purchase(const std::string& id, int owner = 0) override;
    bool answer(bool success, const std::string& reason = "cancelled") override;
    bool defer() override;
    std::string open_purchase() const override;
    std::vector<Transaction> ledger() const override { return ledger_; }
    // False too when the ledger could not be written: the store may still owe it next time.
    bool finish(const std::string& transaction) override;
    std::vector<std::string> finish_all(const std::vector<std::string>& transactions) override;
    int deliver_deferred() override;
    const std::string& ledger_file() const { return ledger_file_; }

  private:
    Transaction* find(const std::string& transaction);
    void load_ledger();
    bool save_ledger() const;

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool open_ = false;
    Product open_product_;
    int open_owner_ = 0;
    std::vector<Transaction> ledger_;
    int next_transaction_ = 1;
    std::string ledger_file_;
    bool ledger_writable_ = true;
};

// The note written at the top of a ledger file.
inline constexpr const char* kStoreLedgerNote = "test store: no money is taken";

}  // namespace pellavo
