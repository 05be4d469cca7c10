#pragma once
// The game's side of the store: the flag that one purchase's outcome has been handled, so a
// failure reported twice shows its dialog once.
struct IAPManager {
    static inline bool isGetPurchaseResult = false;
};
