/*
 * Lets automation tap the boosters of the play scene and read their state as JSON. Each command
 * finds its object on the live board and passes it to routed_tap_and_step, which asks the board
 * and then the input router, steps the engine once and reports whether the tap was taken. A
 * refused tap is a normal answer that names the refusing layer, while a wrong request or a hidden
 * object throws std::invalid_argument. The state part only reads the deck and fills three keys of
 * the caller's object.
 */
#include "board/booster_automation.hpp"

#include <stdexcept>
#include <string>

#include "board/board_enums.hpp"
#include "board/deck.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/input_router.hpp"

using namespace pellavo;
using nlohmann::json;

namespace board {

namespace {

// Throws instead of returning null, so the commands can use the result without a test.
deck& live_deck() {
    deck* d = deck::this_deck;
    if (!d) throw std::invalid_argument("no board: the active scene is not a play scene");
    return *d;
}

json tap_and_step(GameObject* g, const std::string& what) {
    return routed_tap_and_step(live_deck(), g, what);
}

const char* joker_name(card_class::joker_type j) {
    switch (j) {
        case card_class::joker_type::normal:
            return "normal";
        case card_class::joker_type::red:
            return "red";
        case card_class::joker_type::black:
            return "black";
        default:
            return "none";
    }
}

}  // namespace

json routed_tap_and_step(const deck& d, GameObject* g, const std::string& what) {
    if (!g || g->destroyed() || !g->active_in_hierarchy())
        throw std::invalid_argument(what + " is not shown");
    // The stock is the controller's own object: the board's answer covers it too.
    std::string by = d.input_refused_by();
    // The router gets the tap only when the board itself does not refuse; otherwise the object is
    // never touched.
    if (by.empty()) {
        switch (route_tap(*g)) {
            case RouteResult::taken:
                break;
            case RouteResult::refused:
                by = refusing_layer_name(*g);
                // An empty name means taken further down, so a refusal without a layer name needs
                // this stand-by word.
                if (by.empty()) by = "scene";
                break;
            case RouteResult::not_shown:
                throw std::invalid_argument(what + " is not shown");
        }
    }
    // Runs for a refused tap too, so either answer moves the game on by one fixed step; the throws
    // above leave it where it was.
    Engine::step(kFixedStep);
    if (!by.empty()) return json{{"ok", true}, {"taken", false}, {"layer", by}};
    return json{{"ok", true}, {"taken", true}};
}

void add_booster_state(json& b, const deck& d) {
    json bonus = json::array();
    for (std::size_t i = 0; i < d.current_bonus_quantity.size(); ++i) {
        // One index links quantity, button and maximum. Where the other lists are shorter, the
        // entry reports not visible and a maximum of 0.
        const bonus_button* btn = i < d.bonus_button_script.size() ? d.bonus_button_script[i].get() : nullptr;
        bonus.push_back({{"kind", bonus_kind_name(static_cast<int>(i))},
                         {"charges", d.current_bonus_quantity[i]},
                         {"max", i < d.max_bonus_quantity.size() ? d.max_bonus_quantity[i] : 0},
                         {"armed", static_cast<int>(d.current_bonus_selected) == static_cast<int>(i)},
                         {"visible", btn && btn->game_object().active_in_hierarchy()}});
    }
    b["bonus"] = std::move(bonus);
    // Slots without a card are left out, so a place in this array need not equal the slot number
    // that tap_wild_row takes.
    json row = json::array();
    if (const wild_card_deck* r = d.my_wild_card_deck.get())
        for (int i = 0; i < r->current_wild_cards; ++i)
            if (const wild_card* w = r->slot(i))
                row.push_back({{"rank", w->my_rank},
                               {"joker", joker_name(w->my_joker)},
                               {"image", [w]() -> json {
                                    const auto* sr = w->game_object().get_component<SpriteRenderer>();
                                    return sr && sr->sprite ? json(sr->sprite->path) : json(nullptr);
                                }()}});
    b["wild_row"] = std::move(row);
    const GameObject* w = d.wildCardObj.get();
    const WildCard* wc = w ? w->get_component<WildCard>() : nullptr;
    b["wild_card"] = {{"visible", w && w->active_in_hierarchy() && d.wild_card_out},
                      {"label", wc ? wc->label() : std::string()}};
}

void register_booster_commands() {
    register_command("tap_bonus", [](const json& req) {
        deck& d = live_deck();
        const std::string kind = json_string(req, "kind");
        for (std::size_t i = 0; i < d.bonus_button_script.size(); ++i)
            if (kind == bonus_kind_name(static_cast<int>(i))) {
                // A known kind whose button is missing goes on as null and ends in the "is not
                // shown" error, not in the one about the field.
                bonus_button* b = d.bonus_button_script[i].get();
                return tap_and_step(b ? &b->game_object() : nullptr, "the " + kind + " button");
            }
        throw std::invalid_argument(
            "field 'kind' must be \"destroy_one\", \"destroy_some_card\", \"bonus_key\" or \"shuffle\"");
    });
    register_command("tap_wild_card", [](const json&) {
        return tap_and_step(live_deck().wildCardObj.get(), "the wild card");
    });
    register_command("tap_wild_row", [](const json& req) {
        deck& d = live_deck();
        const int slot = json_int(req, "slot");
        wild_card_deck* r = d.my_wild_card_deck.get();
        const int n = r ? r->current_wild_cards : 0;
        // With three filled slots, 0 to 2 pass; with no row or an empty one n is 0 and every slot
        // is turned down.
        if (slot < 0 || slot >= n)
            throw std::invalid_argument(
                "field 'slot' must be a filled slot of the wild-card row, from 0 to " +
                std::to_string(n - 1));
        wild_card* w = r->slot(slot);
        return tap_and_step(w ? &w->game_object() : nullptr, "wild-card slot " + std::to_string(slot));
    });
}

}  // namespace board
