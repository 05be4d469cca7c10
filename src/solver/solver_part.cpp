/*
 * Judges a fresh deal with the solver and, when the stored option is nonzero, redeals the board in
 * place until a deal is judged won or a bound is hit. The judge goes through a replaceable
 * function, and a null one switches the loop off. deals_made starts at 1 and ends at 8 at most.
 */
#include "solver/solver_part.hpp"

#include <chrono>
#include <string>

#include "board/deck.hpp"
#include "platform/kv_store.hpp"
#include "platform/log.hpp"
#include "solver/hint.hpp"
#include "solver/solver.hpp"

bool solver_part::deal_won_by_solver(deck& d) {
    solver::Budget b;
    b.ms = 15;
    // Any verdict but won gives false, so a deal the search could not settle within 15 ms is dealt
    // again.
    return solver::solve(solver::from_live_before_first_draw(d), b).verdict == solver::Verdict::won;
}

void solver_part::show_hint() { solver::show_hint(self()); }

void solver_part::make_winnable_deal() {
    deals_made = 1;
    if (!deal_is_winnable || pellavo::prefs().get_int(kWinnableDealsKey, 0) == 0) return;
    // Bounded twice: a few deals at most, and well under a frame's worth of noticeable wait.
    constexpr int kMaxDeals = 8;
    constexpr double kBudgetMs = 120.0;
    const auto start = std::chrono::steady_clock::now();
    while (!deal_is_winnable(self())) {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Time is read only between judgements: one begun at 119 ms still runs to its own end.
        if (deals_made >= kMaxDeals || ms >= kBudgetMs) {
            pellavo::log_info("winnable deals: kept deal " + std::to_string(deals_made) + " undecided");
            return;
        }
        self().redeal_in_place();
        ++deals_made;
    }
}
