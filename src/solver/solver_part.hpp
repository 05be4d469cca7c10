#pragma once
// The solver as the board controller uses it: the hint and the winnable-deals option
// (solver/solver_part.cpp).
#include <cstdint>
#include <functional>

#include "board/deck_part.hpp"

class deck;

class solver_part : public deck_part<solver_part> {
  public:
    // The option's key in the settings store; off unless set.
    static constexpr const char* kWinnableDealsKey = "winnable_deals";
    // Positions the judge of one deal may search, and the deals made before one is kept
    // unproved. A won deal is mostly proved within a few hundred positions; one that needs more
    // is dealt again, which costs less than searching on. At most half a million positions in
    // all, on a board where nearly every deal is lost.
    static constexpr std::int64_t kJudgeNodes = 5'000;
    static constexpr int kMaxDeals = 100;
    // Whether the deal just made, before its first draw, has a winning line the solver proves
    // within kJudgeNodes positions. A test may put a stricter judge in its place.
    static bool deal_won_by_solver(deck& d);
    static inline std::function<bool(deck&)> deal_is_winnable = deal_won_by_solver;
    // Deals made at this board start (1 with the option off).
    int deals_made = 0;

    // Rings the next move of a winning line, or says in the message dialog that none was found.
    // It never plays and costs nothing.
    void show_hint();
    // With the option on, deals again (the board stream's next seed) until the solver proves a
    // win; after kMaxDeals deals without one the last is kept, and a warning says so.
    void make_winnable_deal();
};
