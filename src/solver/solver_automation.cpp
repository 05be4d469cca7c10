/*
 * Registers two protocol commands that run the solver on the live board and answer in JSON, and
 * turns single taps into the commands that play them. Both handlers get the board through
 * live_deck, which throws when there is none. The first searches within a budget and returns a
 * whole line; the second returns one move. The taps written by tap_json are the forms the json
 * overload of tap_command reads back, so the two have to change together.
 */
#include "solver/solver_automation.hpp"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "board/deck.hpp"
#include "platform/automation.hpp"
#include "solver/hint.hpp"
#include "solver/solver.hpp"

using nlohmann::json;

namespace solver {

namespace {

json tap_json(const Tap& t) {
    if (t.kind == Tap::card) return t.index;
    return tap_name(t);
}

// Enough for any board we ship many times over; a bound keeps a typo from running for hours.
constexpr std::int64_t kMaxNodes = 100'000'000;

deck& live_deck() {
    deck* d = deck::this_deck;
    if (!d) throw std::invalid_argument("no board: the active scene is not a play scene");
    return *d;
}

}  // namespace

json tap_command(const Tap& t) {
    switch (t.kind) {
        case Tap::card:
            return {{"cmd", "tap_card"}, {"index", t.index}};
        case Tap::stock:
            return {{"cmd", "tap_stock"}};
        case Tap::pile:
            return {{"cmd", "tap_pile"}};
        case Tap::bonus:
            // The name of a bonus tap has to begin with the six characters of "bonus:", so that
            // "bonus:shuffle" leaves "shuffle".
            return {{"cmd", "tap_bonus"}, {"kind", tap_name(t).substr(6)}};
        case Tap::wild_card:
            return {{"cmd", "tap_wild_card"}};
        case Tap::wild_row:
            return {{"cmd", "tap_wild_row"}, {"slot", t.index}};
        case Tap::undo:
            return {{"cmd", "tap_undo"}};
    }
    return {};
}

json tap_command(const json& line_tap) {
    if (line_tap.is_number_integer()) return {{"cmd", "tap_card"}, {"index", line_tap}};
    const std::string s = line_tap.is_string() ? line_tap.get<std::string>() : std::string();
    if (s == "stock") return {{"cmd", "tap_stock"}};
    if (s == "pile") return {{"cmd", "tap_pile"}};
    if (s == "wild_card") return {{"cmd", "tap_wild_card"}};
    if (s.rfind("bonus:", 0) == 0) return {{"cmd", "tap_bonus"}, {"kind", s.substr(6)}};
    // The prefix is 9 characters, so a size of 10 to 14 leaves one to five digits: never empty and
    // at most 99999, which std::stoi can always convert. The digit test also refuses the signs and
    // spaces that std::stoi would accept.
    if (s.rfind("wild_row:", 0) == 0 && s.size() > 9 && s.size() < 15 &&
        s.find_first_not_of("0123456789", 9) == std::string::npos)
        return {{"cmd", "tap_wild_row"}, {"slot", std::stoi(s.substr(9))}};
    throw std::invalid_argument("not a tap of a solver line: " + line_tap.dump());
}

void register_solver_automation() {
    pellavo::register_command("solve", [](const json& req) {
        deck& d = live_deck();
        Budget b;
        if (req.contains("budget_ms")) {
            const auto& v = req["budget_ms"];
            if (!v.is_number() || v.get<double>() <= 0 || v.get<double>() > 600000)
                throw std::invalid_argument(
                    "field 'budget_ms' must be a number of milliseconds from 1 to 600000");
            b.ms = v.get<double>();
            // With a time budget the node limit is lifted, so that time decides. This has to come
            // before budget_nodes is read: a request with both fields then keeps its own node
            // count too.
            b.nodes = INT64_MAX;
        }
        if (req.contains("budget_nodes")) {
            const auto& v = req["budget_nodes"];
            // The type is tested first because get throws its own error for a value that is not a
            // number.
            if (!v.is_number_integer() || v.get<std::int64_t>() < 1 || v.get<std::int64_t>() > kMaxNodes)
                throw std::invalid_argument(
                    "field 'budget_nodes' must be a whole number of positions from 1 to " +
                    std::to_string(kMaxNodes));
            b.nodes = v.get<std::int64_t>();
        }
        const Result r = solve(from_live(d), b);
        json line = json::array();
        for (const Tap& t : r.line) line.push_back(tap_json(t));
        return json{{"ok", true},
                    {"verdict", verdict_name(r.verdict)},
                    {"line", std::move(line)},
                    {"nodes", r.nodes}};
    });
    pellavo::register_command("hint", [](const json&) {
        deck& d = live_deck();
        const HintResult h = show_hint(d);
        // An ended board reports "ended" in place of a solver verdict, and a missing move is null
        // rather than an absent field.
        return json{{"ok", true},
                    {"verdict", h.ended ? "ended" : verdict_name(h.verdict)},
                    {"move", h.found ? tap_json(h.tap) : json(nullptr)}};
    });
}

}  // namespace solver
