// The coin counter, the board score and the goals as the automation protocol sees them, and the
// press on the goals window's OK button.
#include "rules/score_automation.hpp"

#include <stdexcept>

#include "board/deck.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"

using namespace pellavo;
using nlohmann::json;

namespace rules {

namespace {

// The switch has no default, so a compiler that checks coverage can point at a newly added goal
// that has no name here.
const char* goal_name(win_condition c) {
    switch (c) {
        case win_condition::collect_all_cards:
            return "collect_all_cards";
        case win_condition::collect_all_cards_in_n_boards:
            return "collect_all_cards_in_n_boards";
        case win_condition::collect_all_gold_cards:
            return "collect_all_gold_cards";
        case win_condition::collect_all_gold_cards_in_n_boards:
            return "collect_all_gold_cards_in_n_boards";
        case win_condition::collect_n_gold_cards:
            return "collect_n_gold_cards";
        case win_condition::reach_target_score:
            return "reach_target_score";
        case win_condition::reach_this_combo_multiplier:
            return "reach_this_combo_multiplier";
        case win_condition::reach_this_combo_length:
            return "reach_this_combo_length";
        case win_condition::reach_this_combo_sum:
            return "reach_this_combo_sum";
        case win_condition::reach_this_star_score_sum:
            return "reach_this_star_score_sum";
    }
    // Reached only by a value outside the cases above; it still gets a printable name rather than
    // running off the end of the function.
    return "unknown";
}

// A window that was never made counts as closed, and so does one whose parent is hidden, even if
// its own flag is on.
bool window_shown(const deck& d) {
    const GameObject* g = d.goals_screen.get();
    return g && g->active_in_hierarchy();
}

}  // namespace

// Gives the text as displayed, not the balance: while the counter is still counting up after a
// payout, this is an intermediate number. Null means either no board or no counter text.
json coins_text_state() {
    const deck* d = deck::this_deck;
    if (!d) return nullptr;
    const Text* t = d->score_text.get();
    return t ? json(t->text) : json(nullptr);
}

json score_state() {
    const deck* d = deck::this_deck;
    if (!d) return nullptr;
    const Text* combo = d->combo_text.get();
    // Update_combo_text writes the text even when it hides it, so without this test a hidden
    // "Combo: 0" would be reported as if the player saw it.
    const bool combo_shown = combo && combo->game_object().active_in_hierarchy();
    return json{{"current_score", d->current_score},
                {"combo_count", d->combo_count},
                {"best_combo", d->best_combo},
                {"combo_text", combo_shown ? json(combo->text) : json(nullptr)},
                {"total_combo_sum", d->total_combo_sum},
                {"combo_sum_bonus_obtained", d->combo_sum_bonus_obtained}};
}

json goals_state() {
    const deck* d = deck::this_deck;
    if (!d) return nullptr;
    json goals = json::array();
    // The count and the list are set separately, so the smaller one bounds the loop: a count of 3
    // with 2 entries reads indices 0 and 1 only, and a count of 0 or less gives an empty array.
    const int n = std::min(d->number_of_win_conditions, static_cast<int>(d->win_condition_selected.size()));
    for (int j = 0; j < n; ++j) {
        const auto at = static_cast<std::size_t>(j);
        // The satisfied list may be shorter than the goals; the size test comes first, so a goal
        // without an entry reads as false and nothing is read past the end.
        goals.push_back(
            json{{"goal", goal_name(d->win_condition_selected[at])},
                 {"satisfied", at < d->win_conditions_satisfied.size() && d->win_conditions_satisfied[at]}});
    }
    // The window's lines as built: its text and whether its tick shows.
    json lines = json::array();
    // Lines that no longer exist are skipped, so an index in this array need not match the same
    // index in the goals array.
    for (const auto& ref : d->goal_toggle_list) {
        const goal_toggle* line = ref.get();
        if (!line) continue;
        const Text* name = line->my_name.get();
        lines.push_back(json{{"text", name ? json(name->text) : json(nullptr)}, {"done", line->is_done()}});
    }
    return json{{"open", window_shown(*d)}, {"goals", std::move(goals)}, {"lines", std::move(lines)}};
}

void register_score_automation() {
    register_state_section("coins_text", [] { return coins_text_state(); });
    register_state_section("score", [] { return score_state(); });
    register_state_section("goals", [] { return goals_state(); });
    register_command("goals_ok", [](const json&) {
        deck* d = deck::this_deck;
        if (!d) throw std::invalid_argument("no board: the active scene is not a play scene");
        Button* ok = d->goals_ok_button.get();
        // The order matters: the tap is tried only once the window is known to be visible and the
        // button to exist. A tap that fails ends in the same error.
        if (!window_shown(*d) || !ok || !tap_object(ok->game_object()))
            throw std::invalid_argument("the goals window is not open");
        // One fixed step runs before the answer, so the reply follows a frame in which the game
        // could react to the tap.
        Engine::step(kFixedStep);
        return json{{"ok", true}};
    });
}

}  // namespace rules
