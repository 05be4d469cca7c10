#pragma once
// The store of the desktop game and of automation: a local store that charges nothing. On the
// desktop a sheet clearly marked as a test store asks to confirm or cancel each purchase;
// confirming succeeds, cancelling fails with a reason. Automation answers with a command.
#include <memory>
#include <string>
#include <vector>

#include "platform/purchase.hpp"

// The desktop's store, with its sheet.
std::unique_ptr<pellavo::LocalPurchaseService> make_test_store(std::vector<pellavo::Product> products);

inline constexpr const char* kTestStoreBadge = "TEST STORE";
inline constexpr const char* kTestStoreCancelReason = "cancelled in the test store";

// Automation: state["store"] ({"initialized":B,"open":ID|null}) and
// {"cmd":"purchase","result":"success"|"fail"}, which answers the open purchase.
void register_store_commands();
