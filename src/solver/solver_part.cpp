/*
 * Lets the board ask the solver for a hint and, with the setting on, redeals until a judge accepts
 * the deal or the limit is reached.
 */
#include "solver/solver_part.hpp"

#include <string>

#include "board/deck.hpp"
#include "platform/kv_store.hpp"
#include "platform/log.hpp"
#include "solver/hint.hpp"
#include "solver/solver.hpp"

bool solver_part::deal_won_by_solver(deck& d) {
    solver::Budget b;
    b.nodes = kJudgeNodes;
    return solver::solve(solver::from_live_before_first_draw(d), b).verdict == solver::Verdict::won;
}

void solver_part::show_hint() { solver::show_hint(self()); }

void solver_part::make_winnable_deal() {
    deals_made = 1;
    // An empty judge also turns the option off, since calling an empty std::function throws.
    if (!deal_is_winnable || pellavo::prefs().get_int(kWinnableDealsKey, 0) == 0) return;
    // Every bound is a count, never a time: a seed gives the same deal on any machine.
    while (!deal_is_winnable(self())) {
        // The first deal is counted, so a limit of 100 allows 99 redeals, and the last is judged
        // too.
        if (deals_made >= kMaxDeals) {
            pellavo::log_warning("winnable deals: no win proved in " + std::to_string(deals_made) +
                                 " deals; the last one is kept");
            return;
        }
        self().redeal_in_place();
        ++deals_made;
    }
}
