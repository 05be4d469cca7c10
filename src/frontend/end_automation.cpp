// The end of a board as the automation protocol sees it, read from the live result dialog and
// offers, and the press of an offer a finger would make.
#include <stdexcept>
#include <string>

#include "board/deck.hpp"
#include "frontend/end_game_offer.hpp"
#include "frontend/end_screen.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/input_router.hpp"
#include "rules/end_part.hpp"

using namespace pellavo;

namespace {

bool visible(const Ref<GameObject>& g) { return g && g->active_in_hierarchy(); }

// Null without a board or while the end screen is not showing, so a client can tell "no result
// yet" from a result with empty lists.
Json result_state() {
    deck* d = deck::this_deck;
    const end_screen* es = d ? d->my_end_screen.get() : nullptr;
    if (!es || !es->showing()) return nullptr;
    Json lines = Json::array();
    // Skips lines that are missing or hidden, so "lines" holds only what the player can see, in
    // this fixed order, and an index does not identify a particular line.
    auto line = [&](const Ref<Text>& t) {
        if (t && t->game_object().active_in_hierarchy()) lines.push_back(t->text);
    };
    line(es->card_saved);
    line(es->levelBonusText);
    line(es->final_score);
    Json buttons = Json::array();
    // Points at the Refs rather than copying them; visible() then tests for both a destroyed and a
    // hidden button.
    const std::pair<const Ref<GameObject>*, const char*> named[] = {{&es->replay_button, "replay"},
                                                                    {&es->continue_button, "continue"},
                                                                    {&es->retry_button, "retry"},
                                                                    {&es->quit_button, "quit"}};
    for (auto [b, name] : named)
        if (visible(*b)) buttons.push_back(name);
    // The award is reported as 0 after a loss, without asking the end screen.
    return Json{{"title", es->end_screen_name ? Json(es->end_screen_name->text) : Json(nullptr)},
                {"lines", std::move(lines)},
                {"buttons", std::move(buttons)},
                {"award", d->player_win ? Json(es->award()) : Json(0)},
                {"cancellable", !es->busy()}};
}

::EndGame* offer_of(deck& d, int id) {
    switch (id) {
        case 0:
            return d.gameEndButton.get();
        case 1:
            return d.freeFiveCardButton.get();
        case 2:
            return d.freeThreeCardButton.get();
        default:
            return nullptr;
    }
}

// On a board there are three entries, ids 0 to 2 in order; an offer the board lacks is listed as
// not shown rather than left out.
Json offers_state() {
    deck* d = deck::this_deck;
    if (!d) return nullptr;
    Json out = Json::array();
    for (int id = 0; id < 3; ++id) {
        const ::EndGame* e = offer_of(*d, id);
        out.push_back(Json{{"id", id}, {"shown", e && e->shown()}});
    }
    return out;
}

}  // namespace

void register_end_commands() {
    register_state_section("result", result_state);
    register_state_section("offers", offers_state);
    register_command("offer", [](const Json& req) {
        deck* d = deck::this_deck;
        if (!d) throw std::invalid_argument("no board: the active scene is not a play scene");
        const int id = json_int(req, "id");
        // Checked before offer_of so a bad id gets its own message instead of "is not shown".
        if (id < 0 || id > 2) throw std::invalid_argument("field 'id' must be 0, 1 or 2");
        ::EndGame* e = offer_of(*d, id);
        if (!e || !e->shown()) throw std::invalid_argument("offer " + std::to_string(id) + " is not shown");
        // As a finger: nothing under a dialog or a result is bought.
        const RouteResult r = route_tap(e->game_object());
        // The router can still find the button not shown although the offer's own flag says it is.
        if (r == RouteResult::not_shown)
            throw std::invalid_argument("offer " + std::to_string(id) + " is not shown");
        // Taken before the step, because the frame that follows may close the layer that refused
        // the tap.
        const std::string by = r == RouteResult::refused ? refusing_layer_name(e->game_object()) : "";
        Engine::step(kFixedStep);
        if (r == RouteResult::refused) return Json{{"ok", true}, {"taken", false}, {"layer", by}};
        return Json{{"ok", true}, {"taken", true}};
    });
}
