// The local store: products, one open purchase at a time, answers told to every listener, and
// failures that need no answer delivered at the next frame.
#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/purchase.hpp"

using namespace pellavo;

namespace {

// Collects what one listener hears. The callbacks hold this, so the object must stay in place for
// as long as the store may call them.
struct Outcomes {
    std::vector<std::string> done, failed;
    PurchaseListener listener() {
        return {
            [this](const Product& p) { done.push_back(p.id); },
            [this](const Product& p, const std::string& reason) { failed.push_back(p.id + ": " + reason); }};
    }
};

class Store : public ::testing::Test {
  protected:
    // The engine must be booted because failures are delivered by its next step.
    void SetUp() override { Engine::boot(EngineConfig{}); }
    void TearDown() override { Engine::shutdown(); }
    // Built anew for each test, so no purchase stays open from one to the next.
    LocalPurchaseService store{true, {{"a", "$1"}, {"b", "2 €"}}};
};

}  // namespace

TEST_F(Store, APurchaseStaysOpenUntilAnsweredAndEveryListenerHears) {
    Outcomes one, two;
    store.add_listener(one.listener());
    const int id = store.add_listener(two.listener());
    ASSERT_NE(store.product("b"), nullptr);
    EXPECT_EQ(store.product("b")->localized_price, "2 €");
    EXPECT_EQ(store.product("c"), nullptr);
    store.purchase("a");
    EXPECT_EQ(store.open_purchase(), "a");
    // A step alone must not settle an open purchase.
    Engine::step(kFixedStep);
    EXPECT_TRUE(one.done.empty()) << "nothing until it is answered";
    EXPECT_TRUE(store.answer(true));
    EXPECT_EQ(one.done, std::vector<std::string>{"a"});
    EXPECT_EQ(two.done, std::vector<std::string>{"a"});
    EXPECT_FALSE(store.answer(true)) << "nothing is open any more";
    // From here only the first listener hears, so the second one's failed list stays empty below.
    store.remove_listener(id);
    store.purchase("b");
    store.answer(false, "cancelled");
    EXPECT_EQ(one.failed, std::vector<std::string>{"b: cancelled"});
    EXPECT_TRUE(two.failed.empty());
}

TEST_F(Store, FailuresWithoutAnAnswerComeAtTheNextFrame) {
    Outcomes o;
    store.add_listener(o.listener());
    store.purchase("a");
    store.purchase("a");  // one already open
    // "a" is still open here, yet the reason given is the unknown product, so that check wins over
    // the one for an open purchase.
    store.purchase("zzz");
    EXPECT_TRUE(o.failed.empty()) << "never from inside the call";
    Engine::step(kFixedStep);
    EXPECT_EQ(o.failed,
              (std::vector<std::string>{"a: a purchase is already in progress", "zzz: unknown product"}));
    // The refused calls leave the first purchase open.
    EXPECT_EQ(store.open_purchase(), "a");

    // The false flag makes the store unavailable: even a listed product is not found, and a
    // purchase fails at the next step with its own reason.
    LocalPurchaseService offline(false, {{"a", "$1"}});
    Outcomes off;
    offline.add_listener(off.listener());
    EXPECT_FALSE(offline.initialized());
    EXPECT_EQ(offline.product("a"), nullptr);
    offline.purchase("a");
    Engine::step(kFixedStep);
    EXPECT_EQ(off.failed, std::vector<std::string>{"a: the store is not available"});
}
