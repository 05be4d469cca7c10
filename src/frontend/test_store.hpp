#pragma once
// The store of the desktop game and of automation: a local store that charges nothing. A sheet
// clearly marked as a test store asks to confirm, cancel or defer each purchase; confirming
// succeeds, cancelling fails with a reason, Later leaves it to the store. Automation presses the
// sheet's buttons, or answers with a command (which closes the sheet too).
#include <memory>
#include <string>
#include <vector>

#include "platform/purchase.hpp"

// The game's store, with its sheet, on the desktop and headless alike. Its ledger is kept in
// `ledger_file` (none when empty); not `ready`, it never initialises (an offline store).
std::unique_ptr<pellavo::LocalPurchaseService> make_test_store(std::vector<pellavo::Product> products,
                                                               std::string ledger_file = {},
                                                               bool ready = true);

inline constexpr const char* kTestStoreBadge = "TEST STORE \xE2\x80\x93 no money is taken";
inline constexpr const char* kTestStoreCancelReason = "cancelled in the test store";

// Automation: state["store"] ({"ready":B,"initialized":B,"open":ID|null,"ledger":[...]}),
// {"cmd":"purchase","result":"success"|"fail"|"defer"}, which answers the open purchase, and
// {"cmd":"store_deliver"}, which completes the deferred purchases and pays what is owed.
void register_store_commands();
