#pragma once
// The in-app purchase service the game reaches through: whether it has finished initialising,
// product lookup with a localised price text, the start of a purchase, and its outcome told to
// every listener. Outcomes are delivered on the main thread, never from inside the call that
// started the purchase, so a listener may start another at once.
//
// The engine has one implementation: a local store that charges nothing, scriptable by tests and
// automation. The desktop puts a sheet in front of it (the game's services draw it, marked as a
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
};

struct PurchaseListener {
    std::function<void(const Product&)> completed;
    std::function<void(const Product&, const std::string& reason)> failed;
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
    virtual void purchase(const std::string& id) = 0;

    // Listeners get every outcome. The id is for remove_listener.
    int add_listener(PurchaseListener l);
    void remove_listener(int id);

    // For drivers (the test-store sheet, automation, tests): answers the open purchase, as the
    // store would. False when none is open.
    virtual bool answer(bool success, const std::string& reason = "cancelled") = 0;
    // The product id of the open purchase, or "".
    virtual std::string open_purchase() const = 0;

  protected:
    void notify_completed(const Product& p);
    void notify_failed(const Product& p, const std::string& reason);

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
// until answer(); with on_purchase set it is called with the product when one opens (the
// desktop's sheet). Failures that need no answer (not ready, unknown product, one already open)
// are delivered at the next engine frame.
class LocalPurchaseService : public PurchaseService {
  public:
    LocalPurchaseService(bool ready, std::vector<Product> products);
    ~LocalPurchaseService() override;

    bool ready = true;
    std::vector<Product> products;
    std::vector<std::string> started;  // every purchase asked for, in order
    std::function<void(const Product&)> on_purchase;

    bool initialized() const override { return ready; }
    const Product* product(const std::string& id) const override;
    void purchase(const std::string& id) override;
    bool answer(bool success, const std::string& reason = "cancelled") override;
    std::string open_purchase() const override;

  private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool open_ = false;
    Product open_product_;
};

}  // namespace pellavo
