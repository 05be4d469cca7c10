#pragma once
// The coin shop: five coin packs bought through the store, paid with the coin fly into the
// scene's coin counter (the menu's or the board's). The shop's dialog and its payments live in
// frontend/coin_shop.cpp; what other screens need of it is here.
//
// Every purchase is a transaction and is paid exactly once: a result already handled is
// ignored, and a purchase the store completed while no shop could pay it (the shop closed, the
// game not running) is paid at the next delivery (DeliverUnfinished), then finished in the store.
#include <array>
#include <map>
#include <set>
#include <string>

#include "platform/object.hpp"
#include "platform/purchase.hpp"
#include "platform/ui.hpp"

struct IAPPackages {
    static constexpr const char* package1 = "com.quorvane.pellavo.pack1";
    static constexpr const char* package2 = "com.quorvane.pellavo.pack2";
    static constexpr const char* package3 = "com.quorvane.pellavo.pack3";
    static constexpr const char* package4 = "com.quorvane.pellavo.pack4";
    static constexpr const char* package5 = "com.quorvane.pellavo.pack5";
    static constexpr std::array<const char*, 5> all{package1, package2, package3, package4, package5};
};

class IAPManager : public pellavo::Component {
  public:
    static constexpr std::array<int, 5> reward{15000, 39500, 187500, 390000, 1060000};
    // The board's wild card's failure report: handled once per purchase it starts.
    static inline bool isGetPurchaseResult = false;
    // The scene's shop, while there is one.
    static inline IAPManager* current = nullptr;

    pellavo::Ref<pellavo::GameObject> modelIAP;
    pellavo::Ref<pellavo::RectTransform> dialogIAP;
    std::array<pellavo::Ref<pellavo::RectTransform>, 5> trans;
    std::array<pellavo::Ref<pellavo::Text>, 5> priceText;
    pellavo::Ref<pellavo::Component> main;  // the menu controller, in the menu only
    pellavo::Ref<pellavo::Component> play;  // the board controller, in the play scenes only
    pellavo::Ref<pellavo::RectTransform> iconGold;
    pellavo::Ref<pellavo::GameObject> flyGold;
    std::map<std::string, int> iapPackages;

    void awake() override;
    void start() override;
    void on_destroy() override;
    void ShowMe();
    void Close();
    void Buy(int pack);  // 0 to 4
    void OnPurchaseComplete(const pellavo::Product& product);
    void OnPurchaseFail(const pellavo::Product& product, const std::string& reason);
    // Shows coins already credited arrive: the fly from the pack (-1: none) and the counter
    // running up from `before`.
    void ShowCredit(int pack, int before);
    bool is_open() const;
    int listener() const { return listener_; }
    bool busy() const { return isBeingBusy; }

    // The pack of a product id, or -1.
    static int pack_of(const std::string& product_id);
    // Pays every purchase the store has completed and the game not yet given, all in one save
    // that also holds each transaction's mark, then finishes them in the store; the open shop,
    // else the scene's counter, shows the coins arrive. A bought wild card becomes the board
    // wild card's free use (one waits at a time). A pack the balance has no room for, and an
    // unknown product, stay owed.
    static void DeliverUnfinished();
    // Forgets which transactions were handled (a new boot).
    static void reset();

  private:
    void listen();
    bool isBeingBusy = false;
    int listener_ = 0;
    pellavo::PurchaseService* listening_to_ = nullptr;
};

// Opens the scene's shop, building it first when the scene has none: in the menu it pays into
// the menu's counter, in a play scene into the board's.
void open_coin_shop();

// Automation: state["shop"].
void register_shop_commands();
