// Automation of the progress keeper: the "keeper" state section and its commands.
#include "progress/keeper_automation.hpp"

#include <stdexcept>

#include "board/deck.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/kv_store.hpp"
#include "progress/game_master.hpp"
#include "progress/skin_manager.hpp"

using namespace pellavo;
using json = nlohmann::json;

namespace progress {

namespace {

// Looks the keeper up afresh on each call, because ending stage mode can remove it between two
// commands. With none alive it throws before the command has changed anything, whereas
// keeper_state answers the same situation with null.
GameMaster& live_keeper() {
    GameMaster* k = GameMaster::my_GameMaster.get();
    if (!k) throw std::invalid_argument("no keeper: stage mode is not running");
    return *k;
}

// The numbers are the section indices that SkinManager takes: keeper_state reads chosen(0),
// chosen(1) and chosen(2) in this same order, so both places must change together. Matching is
// exact, and an absent field fails like an unknown name.
int section_of(const std::string& name) {
    if (name == "card") return 0;
    if (name == "back") return 1;
    if (name == "background") return 2;
    throw std::invalid_argument("field 'section' must be \"card\", \"back\" or \"background\"");
}

// The cast to T matters for std::vector<bool>, whose elements may be proxy objects; it makes them
// plain booleans in the JSON. Starting from json::array() makes an empty vector come out as [] and
// not as null.
template <typename T>
json list(const std::vector<T>& v) {
    json out = json::array();
    for (const auto& x : v) out.push_back(static_cast<T>(x));
    return out;
}

}  // namespace

// Builds a snapshot by reading the keeper's records and changing nothing. Without a keeper the
// whole section is JSON null, so a reader can tell "not in stage mode" from "no stages".
json keeper_state() {
    GameMaster* k = GameMaster::my_GameMaster.get();
    if (!k) return nullptr;
    json icons = json::array();
    for (auto& ref : k->stageButton_array) {
        stageButton* b = ref.get();
        // Skipped icons leave no gap, so a position in this list can differ from the index in
        // stageButton_array that tap_stage_icon expects.
        if (!b) continue;
        // "marked" is what the icon shows and "solved" what the record holds, so the two can be
        // compared. stage_solved is indexed by icon number when each board has its own icon,
        // otherwise by stage. Without a text object the progress is composed here: progress 3 of
        // 10 gives "3/10".
        icons.push_back(
            {{"stage", b->stage_number},
             {"progress", b->progress},
             {"total", b->total_boards_in_this_stage},
             {"locked", b->padlock},
             {"marked", b->completed_mark && b->completed_mark->active_self()},
             {"solved", k->create_a_stage_icon_for_each_board
                            ? static_cast<bool>(k->stage_solved[static_cast<std::size_t>(b->number)])
                            : static_cast<bool>(k->stage_solved[static_cast<std::size_t>(b->stage_number)])},
             {"progress_text", b->progress_text ? b->progress_text->text
                                                : std::to_string(b->progress) + "/" +
                                                      std::to_string(b->total_boards_in_this_stage)}});
    }
    // The per-stage vectors run in parallel and are indexed unchecked, so each must hold at least
    // max_stages entries.
    json stages = json::array();
    for (int s = 0; s < k->max_stages; ++s) {
        const auto i = static_cast<std::size_t>(s);
        json goals = json::array();
        // The goal flags sit in a fixed array of kMaxGoals, so the count is capped: 12 conditions
        // would list 10 flags, and 0 gives an empty list.
        for (int j = 0; j < std::min(k->number_of_win_conditons[i], GameMaster::kMaxGoals); ++j)
            goals.push_back(k->win_conditions_satisfied[i][static_cast<std::size_t>(j)]);
        json rec = {{"current_board", k->current_board_in_this_stage[i]},
                    {"number_of_win_conditons", k->number_of_win_conditons[i]},
                    {"win_conditions_satisfied", goals},
                    {"best_combo", k->best_combo[i]},
                    {"combo_count", k->combo_count[i]},
                    {"total_combo_sum", k->total_combo_sum[i]},
                    {"score_multiplier", k->score_multiplier[i]},
                    {"total_star_score", k->total_star_score[i]},
                    {"current_stage_total_score", k->current_stage_total_score[i]},
                    {"star_score", list(k->star_score[i])},
                    {"all_cards_collected_in_this_board", list(k->all_cards_collected_in_this_board[i])}};
        // These outer vectors can be empty, depending on the save mode, and indexing them then
        // would be out of bounds. The key is left out in that case.
        if (!k->bonus_quantity.empty()) rec["bonus_quantity"] = list(k->bonus_quantity[i]);
        if (!k->wild_cards.empty()) rec["wild_cards"] = list(k->wild_cards[i]);
        stages.push_back(rec);
    }
    json skin = nullptr;
    if (SkinManager* sm = k->skinManager.get())
        skin = {{"card", sm->chosen(0)}, {"back", sm->chosen(1)}, {"background", sm->chosen(2)}};
    return {{"screen", GameMaster::screen_name(k->current_screen_selected)},
            {"current_stage", k->current_stage},
            {"audio_on", k->audio_on},
            {"icons", icons},
            {"stages", stages},
            {"general",
             {{"bonus", list(k->general_bonus)},
              {"wild_cards", list(k->general_wild_card)},
              {"wild_cards_quantity", k->general_wild_cards_quantity}}},
            {"skin", skin}};
}

// The lambdas capture nothing and find the keeper when they run, so registration can come before
// stage mode starts.
void register_keeper_automation() {
    register_state_section("keeper", [] { return keeper_state(); });
    register_command("tap_stage_icon", [](const json& r) {
        GameMaster& k = live_keeper();
        if (!r.contains("icon") || !r["icon"].is_number_integer())
            throw std::invalid_argument("field 'icon' must be an icon number");
        const int i = r["icon"].get<int>();
        // The range test must come first, since it guards the indexing in the null test. With 5
        // icons, 0 to 4 pass, while -1 and 5 are refused.
        if (i < 0 || i >= static_cast<int>(k.stageButton_array.size()) ||
            !k.stageButton_array[static_cast<std::size_t>(i)])
            throw std::invalid_argument("no stage icon " + std::to_string(i));
        k.stageButton_array[static_cast<std::size_t>(i)]->Click_me();
        return json{{"ok", true}};
    });
    register_command("keeper_screen", [](const json& r) {
        GameMaster& k = live_keeper();
        GameMaster::current_screen s{};
        if (!r.contains("screen") || !r["screen"].is_string() ||
            !GameMaster::screen_from_name(r["screen"].get<std::string>(), s))
            throw std::invalid_argument("field 'screen' must name a keeper screen (home, stage, skin, ...)");
        // The cast to int picks the overload meant for interface buttons, the one with the tap
        // sound.
        k.Show_this_screen(static_cast<int>(s));
        return json{{"ok", true}};
    });
    register_command("keeper", [](const json& r) {
        GameMaster& k = live_keeper();
        const std::string a = r.value("action", std::string());
        if (a == "pause")
            k.Open_pause();
        else if (a == "resume") {
            // Closing first gives back the state that Open_pause stored; only then is the game
            // screen selected, through the enum overload.
            k.Close_pause();
            k.Show_this_screen(GameMaster::current_screen::game);
        } else if (a == "retry")
            k.Retry();
        else if (a == "sound")
            k.Sfx_on_off();
        else if (a == "erase_saves")
            k.Erase_saves();
        else
            throw std::invalid_argument("field 'action' must be pause, resume, retry, sound or erase_saves");
        return json{{"ok", true}};
    });
    register_command("skin", [](const json& r) {
        SkinManager* sm = live_keeper().skinManager.get();
        if (!sm) throw std::invalid_argument("the keeper has no skin chooser");
        const int section = section_of(r.value("section", std::string()));
        // choose() runs only once the index is known to be an integer, and its false return is
        // reported with the same error as a missing index.
        if (!r.contains("index") || !r["index"].is_number_integer() ||
            !sm->choose(section, r["index"].get<int>()))
            throw std::invalid_argument("field 'index' must be one of the section's choices");
        return json{{"ok", true}};
    });
    register_command("skin_ok", [](const json&) {
        SkinManager* sm = live_keeper().skinManager.get();
        if (!sm) throw std::invalid_argument("the keeper has no skin chooser");
        sm->OK_button();
        return json{{"ok", true}};
    });
    register_command("skin_cancel", [](const json&) {
        SkinManager* sm = live_keeper().skinManager.get();
        if (!sm) throw std::invalid_argument("the keeper has no skin chooser");
        sm->Cancel();
        return json{{"ok", true}};
    });
}

}  // namespace progress
