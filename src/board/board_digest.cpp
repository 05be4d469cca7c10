/*
 * Shrinks the board state JSON to short text lines and a few counts, and lists where two such
 * digests differ. Cards and pile records each become one line of text, so a change in any detail
 * shows up as a plain string difference. Everything is read by key from what board_state produces,
 * and no state is kept between calls. The live command feeds it the current board and the coin
 * balance.
 */
#include "board/board_digest.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "board/play_scene.hpp"
#include "platform/automation.hpp"
#include "profile/data_manager.hpp"

using nlohmann::json;

namespace board {

namespace {

// Two decimals, and never "-0.00": places compare as the player would see them.
std::string place(const json& c) {
    std::string out;
    for (const char* axis : {"x", "y", "z"}) {
        double v = c.value(axis, 0.0);
        v = std::round(v * 100.0) / 100.0;
        // Rounding -0.004 gives negative zero, which compares equal to 0; assigning 0 drops the
        // sign, so it prints as "0.00".
        if (v == 0) v = 0;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", v);
        out += (out.empty() ? "" : ",") + std::string(buf);
    }
    return out;
}

// The null name is tested first because an empty slot's entry has no other fields but its index. A
// card on the board reads like "4 on up 1.00,2.00,0.00 web:2", while one that has left is just "4
// off", so its last position cannot cause a difference.
std::string card_line(const json& c) {
    const std::string index = std::to_string(c.value("index", -1));
    if (c["name"].is_null()) return index + " gone";
    if (!c.value("active", false)) return index + " off";
    std::string line = index + " on " + (c.value("face_up", false) ? "up " : "down ") + place(c);
    const std::string padlock = c.value("padlock", "none");
    if (padlock != "none") line += " " + padlock + ":" + std::to_string(c.value("hp", 0));
    // What the player sees of the obstacle: its picture, and the number on it.
    if (c.contains("obstacle_image") && !c["obstacle_image"].is_null()) {
        line += " pic";
        if (c.contains("obstacle_number") && c["obstacle_number"].is_string())
            line += "=" + c["obstacle_number"].get<std::string>();
    }
    return line;
}

// Ordinary kinds are left out: suit 2, rank 7 gives "2/7", and only a special type or joker adds
// words. A null entry in the pile becomes "none".
std::string record_line(const json& r) {
    if (!r.is_object()) return "none";
    std::string line = std::to_string(r.value("suit", 0)) + "/" + std::to_string(r.value("rank", 0));
    if (const std::string type = r.value("type", "normal"); type != "normal") line += " " + type;
    if (const std::string joker = r.value("joker", "none"); joker != "none") line += " joker:" + joker;
    return line;
}

// Walks both values together and builds the path as it goes, such as "undo" or "cards[3]". A key
// missing from the actual side is compared as null, so it passes if null was expected. Keys found
// only on the actual side are reported without going deeper.
void compare(const std::string& where, const json& e, const json& a, std::vector<std::string>& out) {
    if (e.is_object() && a.is_object()) {
        for (auto it = e.begin(); it != e.end(); ++it)
            compare(where.empty() ? it.key() : where + "." + it.key(), it.value(),
                    a.contains(it.key()) ? a[it.key()] : json(), out);
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!e.contains(it.key()))
                out.push_back((where.empty() ? "" : where + ".") + it.key() + ": not expected");
        return;
    }
    if (e.is_array() && a.is_array()) {
        // The shorter array is padded with nulls, so each surplus element gets its own line.
        const std::size_t n = std::max(e.size(), a.size());
        for (std::size_t i = 0; i < n; ++i)
            compare(where + "[" + std::to_string(i) + "]", i < e.size() ? e[i] : json(),
                    i < a.size() ? a[i] : json(), out);
        return;
    }
    // Values of different kinds, such as an array against null, also end here and are printed
    // whole.
    if (e != a) out.push_back(where + ": expected " + e.dump() + ", got " + a.dump());
}

}  // namespace

json end_state_digest(const json& b, int coins) {
    if (!b.is_object()) return nullptr;
    json cards = json::array();
    std::set<std::string> places;
    int stacked = 0, on_board = 0;
    for (const json& c : b["cards"]) {
        cards.push_back(card_line(c));
        if (c.value("active", false) && !c["name"].is_null()) {
            // Counts as the board's own counters do, one for the card plus its web points: a card
            // under a web of 2 adds 3. This is the figure count_gap is measured against.
            on_board += 1;
            if (c.value("padlock", "") == "web") on_board += std::max(0, c.value("hp", 0));
            json flat = c;
            flat["z"] = 0;  // a place is where a card lies on the table, whatever its layer
            // The insert fails when the place is already taken, so the first card there is not
            // counted: three cards on one spot give 2.
            if (!places.insert(place(flat)).second) ++stacked;
        }
    }
    json pile = json::array();
    for (const json& r : b["pile"]) pile.push_back(record_line(r));
    const bool over = b.value("game_end", false);
    // count_gap is 0 when the counters match the cards: 8 cards and 3 web points against 10
    // counted gives 1. The result stays "playing" until game_end is set, whatever player_win says.
    return json{{"cards", std::move(cards)},
                {"cards_left", b["current_total_card_on_board"]},
                {"web_hp_left", b["current_total_padlock_hp_on_board"]},
                {"pile", std::move(pile)},
                {"stock_left", b["stock_left"]},
                {"coins", coins},
                {"undo", b["undo"]["records"]},
                {"stacked", stacked},
                {"count_gap", b["current_total_card_on_board"].get<int>() +
                                  b["current_total_padlock_hp_on_board"].get<int>() - on_board},
                // The corrections the scene needed to show the board's model (0 without it).
                {"divergences", b["model"].is_object() ? b["model"].value("divergences", 0) : 0},
                {"result", !over                          ? "playing"
                           : b.value("player_win", false) ? "won"
                                                          : "lost"}};
}

std::vector<std::string> digest_differences(const json& expected, const json& actual) {
    std::vector<std::string> out;
    compare("", expected, actual, out);
    return out;
}

void register_digest_command() {
    pellavo::register_command("digest", [](const json&) {
        return json{{"digest", end_state_digest(board_state(), DataManager::Data.Golds)}};
    });
}

}  // namespace board
