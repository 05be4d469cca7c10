#pragma once
// The coin shop's dialog (IAPManager, services/iap_manager.hpp): five coin piles growing with the
// pack, each with its coins and a buy button showing the store's price, and a close button.
#include "services/iap_manager.hpp"

namespace frontend {

// Builds the shop, hidden, in the current scene. `icon` is where the bought coins fly to.
IAPManager* build_coin_shop(pellavo::RectTransform* icon);

}  // namespace frontend
