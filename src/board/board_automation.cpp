// The board as the automation protocol sees it, read from the live objects, and the taps a
// finger would make on it.
#include <algorithm>
#include <stdexcept>

#include "board/board_digest.hpp"
#include "board/board_keys.hpp"
#include "board/board_template.hpp"
#include "board/booster_automation.hpp"
#include "board/card_drag.hpp"
#include "board/drag_automation.hpp"
#include "board/play_scene.hpp"
#include "frontend/play_settings.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "profile/constants.hpp"
#include "profile/data_manager.hpp"
#include "rules/target_deck.hpp"

using namespace pellavo;
using nlohmann::json;

namespace board {

namespace {

// Gives null for a missing record and for an empty one, so callers can pass any record without
// checking it first. The kind fields are optional: the stock list leaves them out, while the pile,
// the removed pile, the current card and the selected card carry them.
json record_json(const card_record& r, bool with_kind) {
    // A wild card's record has no rank, yet it is a card.
    if (!r || (r->is_empty() && r->card_type_selected != card_class::card_type::WildCard)) return nullptr;
    json j{{"suit", r->suit}, {"rank", r->rank}};
    if (with_kind) {
        j["type"] = name_of(r->card_type_selected);
        j["joker"] = name_of(r->joker_type_selected);
    }
    return j;
}

// Adds to the record the index of the board card it is linked to, found by comparing pointers
// across cards_on_board. The index is null when the record has no board card or when that card is
// not in the list.
json full_record_json(const card_record& r, const deck& d) {
    json j = record_json(r, true);
    // This return also covers a null record, which the next step would otherwise dereference.
    if (j.is_null()) return j;
    int index = -1;
    if (card* c = r->board_card.get())
        for (std::size_t i = 0; i < d.cards_on_board.size(); ++i)
            if (d.cards_on_board[i].get() == c) index = static_cast<int>(i);
    j["board_card"] = index >= 0 ? json(index) : json(nullptr);
    return j;
}

// Matches by the address of the game object and skips empty slots. The result is -1 when the
// object belongs to no card on the board, which board_state uses to drop covers it cannot name by
// index.
int index_of(const deck& d, const GameObject* g) {
    for (std::size_t i = 0; i < d.cards_on_board.size(); ++i)
        if (card* c = d.cards_on_board[i].get(); c && &c->game_object() == g) return static_cast<int>(i);
    return -1;
}

// For commands that make no sense without a board: the exception carries the reason. board_state
// does not go through here, because it answers null when there is no play scene instead of
// failing.
deck& live_deck() {
    deck* d = deck::this_deck;
    if (!d) throw std::invalid_argument("no board: the active scene is not a play scene");
    return *d;
}

// The board is looked up first, so a tap outside a play scene throws before anything is routed. g
// may be null, since tap_undo and tap_pile pass nullptr when their object is missing.
json tap_and_step(GameObject* g, const char* what) { return routed_tap_and_step(live_deck(), g, what); }

}  // namespace

namespace {
json sprite_of(const SpriteRenderer* sr) { return sr && sr->sprite ? json(sr->sprite->path) : json(nullptr); }

// Active in the hierarchy, not just on its own: an enabled component under a switched-off parent
// is not on screen.
bool drawn(const Component* c) { return c && c->enabled() && c->game_object().active_in_hierarchy(); }

// The obstacle's picture as drawn now: the front one, else the back one; null when neither shows.
json obstacle_image(const card& c) {
    if (drawn(c.padlock_front.get())) return sprite_of(c.padlock_front.get());
    if (drawn(c.padlock_back.get())) return sprite_of(c.padlock_back.get());
    return nullptr;
}

// The text as drawn, front before back, so it stays a string even when it reads as a number. The
// digest relies on that and adds it only when it is a string.
json obstacle_number(const card& c) {
    for (const Text* t : {c.padlock_front_text.get(), c.padlock_back_text.get()})
        if (drawn(t)) return t->text;
    return nullptr;
}
}  // namespace

namespace {
// Three shapes for one field: the string "pile", a card's board index as a number, or null for no
// target. A reader has to check the type before using it.
json target_json(const drop_target& t) {
    if (t.what == drop_target::kind::pile) return "pile";
    if (t.what == drop_target::kind::card) return t.card;
    return nullptr;
}

// The card carried now, as drawn: null when none is lifted.
json drag_state() {
    const card_drag* drag = card_drag::in_scene();
    // A card on its way back still counts as a drag. In that phase carried() can be negative, so
    // "card" and "over" are null while "returning" is true.
    if (!drag || (drag->carried() < 0 && !drag->returning())) return nullptr;
    // The card's place is a world point, reported in screen coordinates, the same space as the
    // pointer position that is converted the other way below.
    const Vec2 at = main_camera().world_to_screen(drag->drawn_at());
    const bool keys = drag->carried_by_keys();
    json j{{"card", drag->carried() >= 0 ? json(drag->carried()) : json(nullptr)},
           {"by", keys ? "keys" : "pointer"},
           {"returning", drag->returning()},
           {"at", json::array({json_float(at.x), json_float(at.y)})}};
    // With the keys, the target is the one the keys have chosen. With the pointer, it is whatever
    // lies under the pointer while it is down, and under the drawn card once it is up.
    j["over"] = drag->carried() < 0 ? json(nullptr)
                : keys              ? target_json(drag->key_target())
                                    : target_json(drag->target_at(
                                          input().pointer_down ? main_camera().screen_to_world(input().pointer_position)
                                                               : drag->drawn_at()));
    return j;
}
}  // namespace

// Builds the whole "board" section anew on each call, or null without a board. The digest command
// reads this same JSON by key name, so renaming a key such as "cards", "pile" or "undo" means
// changing end_state_digest too.
json board_state() {
    deck* dp = deck::this_deck;
    if (!dp) return nullptr;
    const deck& d = *dp;
    json b;
    b["rule"] = name_of(d.main_rule_selected);
    b["current_board"] = d.current_board;
    b["game_started"] = d.game_started;
    b["game_end"] = d.game_end;
    b["player_win"] = d.player_win;
    b["player_can_move"] = d.player_can_move;
    b["goals_window_is_open"] = d.goals_window_is_open;
    b["total_card_on_board"] = d.total_card_on_board;
    // With the board's model on, the count that ends the board is the model's: its cards, and
    // the web points, in the two fields the scene's counters fill otherwise.
    if (d.truth_live) {
        // The model's total holds cards and web points together, so the web points are taken out
        // to get the cards. With 12 left, one web of 3 and 1 joker web hit, the fields are 8 and
        // 4, and their sum is still 12. A negative hp counts as 0.
        const int left = model::cards_and_webs_left(d.truth.board);
        int webs = 0;
        for (const model::Card& c : d.truth.board.cards)
            if (c.active && c.padlock == rules::kWeb) webs += std::max(0, c.hp);
        const int jokers = d.truth.board.joker_web_hits;
        b["current_total_card_on_board"] = left - webs - jokers;
        b["current_total_padlock_hp_on_board"] = webs + jokers;
    } else {
        b["current_total_card_on_board"] = d.current_total_card_on_board;
        b["current_total_padlock_hp_on_board"] = d.current_total_padlock_hp_on_board;
    }
    b["stock_left"] = d.deck_card_left;
    json stock = json::array();
    // Starts at the next card to be drawn: position 3 of 10 lists records 3 to 9. A negative
    // position is raised to 0 before the cast, as it would otherwise become a huge index and the
    // list would come out empty.
    for (std::size_t i = static_cast<std::size_t>(std::max(0, d.current_deck_position));
         i < d.deck_cards.size(); ++i)
        stock.push_back(record_json(d.deck_cards[i], false));
    b["stock"] = std::move(stock);
    json pile = json::array();
    // Empty entries are kept as null, so an index in this array is the same index in
    // target_deck_cards.
    for (const auto& r : d.target_deck_cards) pile.push_back(r ? record_json(r, true) : json(nullptr));
    b["pile"] = std::move(pile);
    json removed = json::array();
    if (const Target_deck* t = d.target_deck_scrip.get())
        for (const auto& r : t->garbage_cards) removed.push_back(r ? record_json(r, true) : json(nullptr));
    b["pile_removed"] = std::move(removed);
    b["current"] = full_record_json(d.current_deck_card, d);
    b["selected"] = full_record_json(d.selected_card, d);
    json cards = json::array();
    for (std::size_t i = 0; i < d.cards_on_board.size(); ++i) {
        const card* c = d.cards_on_board[i].get();
        // An empty slot still gets an entry, so a position in "cards" always equals the board
        // index that tap_card takes. It has only an index and a null name, so readers must test
        // the name before the other fields.
        if (!c) {
            cards.push_back(json{{"index", i}, {"name", nullptr}});
            continue;
        }
        const Vec3 p = c->transform().position();
        json covered = json::array();
        for (const auto& t : c->current_cards_over_me) {
            const Transform* tt = t.get();
            // Only the cards that still lie on it: removed ones no longer cover anything.
            if (!tt || !tt->game_object().active_in_hierarchy()) continue;
            // Covers are reported as board indices; one that is not in cards_on_board is left out.
            int k = index_of(d, &tt->game_object());
            if (k >= 0) covered.push_back(k);
        }
        // Two pairs here are read from different sources. "face_up" is the card's own flag while
        // "image" follows shows_face_now(), and "dimmed" looks at the red of the drawn face
        // colour. "bomb_count" is null for anything but a bomb, so 0 can only mean a bomb's count.
        cards.push_back(json{{"index", i},
                             {"name", c->game_object().name()},
                             {"suit", c->my_suit},
                             {"rank", c->my_rank},
                             {"type", name_of(c->card_type_selected)},
                             {"joker", name_of(c->joker_type_selected)},
                             {"padlock", name_of(c->padlock_model_selected)},
                             {"hp", c->current_padlock_hp},
                             {"bomb_count", c->padlock_model_selected == card::padlock_model::bomb
                                                ? json(json_float(c->bomb_count()))
                                                : json(nullptr)},
                             {"active", c->game_object().active_in_hierarchy()},
                             {"free", c->This_card_is_free()},
                             {"face_up", c->face_up},
                             {"dimmed", c->my_face && c->my_face->color.r < 1.0f},
                             {"x", json_float(p.x)},
                             {"y", json_float(p.y)},
                             {"z", json_float(p.z)},
                             {"covered_by", std::move(covered)},
                             {"image", sprite_of(c->shows_face_now() ? c->my_face.get() : c->my_back.get())},
                             {"obstacle_image", obstacle_image(*c)},
                             {"obstacle_number", obstacle_number(*c)}});
    }
    b["cards"] = std::move(cards);
    // What the skin shows: the back, the table and the pile's face.
    b["images"] = {{"card_back", d.card_back_sprite ? json(d.card_back_sprite->path) : json(nullptr)},
                   {"background", sprite_of(d.background_image.get())},
                   {"pile", sprite_of(d.target_new_card.get())}};
    // The move list for the selection and the useless-draw count (drawing and match rules).
    b["moves"] = d.truth_live ? model::card_moves(d.truth.board) : dp->CheckAllAvaibleMoves(*d.selected_card);
    b["unused_card_count"] = d.Unused_card_count();
    // The board's model: the inputs the scene has still to show, and the corrections the scene
    // needed at rest (0 when every animation showed its move).
    json waiting = json::array();
    for (const model::Input& in : d.waiting_inputs()) waiting.push_back(model::input_name(in));
    json notes = json::array();
    for (const std::string& n : d.divergence_notes) notes.push_back(n);
    b["model"] = json{{"live", d.truth_live},
                      {"waiting", std::move(waiting)},
                      {"at_rest", d.scene_at_rest()},
                      {"divergences", d.divergences},
                      {"divergence_notes", std::move(notes)}};
    const Button* undo = d.undo_button.get();
    const Text* price = d.undo_count_text.get();
    // "records" is the depth of the move history and "offered" is whether the button can be
    // pressed, so one does not imply the other. Without a button, "offered" is false.
    b["undo"] = json{{"records", d.last_Moves.size()},
                     {"offered", undo && undo->interactable},
                     {"fee", DataManager::UndoFee},
                     {"label", price ? json(price->text) : json(nullptr)}};
    add_booster_state(b, d);
    // The keyboard focus, the mouse's lifted card and the dimming, as drawn.
    const board_keys* k = board_keys::in_scene();
    // The ring counts as shown only when the keys want it shown and its object is switched on.
    // Without board_keys in the scene the card is null and the ring false.
    b["focus"] =
        json{{"card", k && k->focused() >= 0 ? json(k->focused()) : json(nullptr)},
             {"ring_shown", k && k->ring_shown() && k->ring && k->ring->game_object().active_self()}};
    b["hover"] = k && k->hovered() >= 0 ? json(k->hovered()) : json(nullptr);
    b["dim_blocked_cards"] =
        json{{"on", frontend::dim_blocked_cards()}, {"dimmed", k ? k->dimmed_count() : 0}};
    b["four_colour_suits"] = frontend::four_colour_suits();
    b["drag"] = drag_state();
    return b;
}

// The handlers look up the deck when they run, not here, so registering needs no board and the
// commands keep working as play scenes come and go.
void register_board_automation() {
    register_state_section("board", [] { return board_state(); });
    register_digest_command();
    register_command("tap_card", [](const json& req) {
        deck& d = live_deck();
        const int index = json_int(req, "index");
        card* c = d.GetCardByIndex(index);
        // A null card becomes an error that names the valid range: a board of 30 slots reports 0
        // to 29.
        if (!c)
            throw std::invalid_argument("field 'index' must be a board card index from 0 to " +
                                        std::to_string(static_cast<int>(d.cards_on_board.size()) - 1));
        return tap_and_step(&c->game_object(), ("card " + std::to_string(index)).c_str());
    });
    register_command("tap_stock",
                     [](const json&) { return tap_and_step(&live_deck().game_object(), "the stock"); });
    register_command("tap_undo", [](const json&) {
        Button* undo = live_deck().undo_button.get();
        return tap_and_step(undo ? &undo->game_object() : nullptr, "the undo button");
    });
    register_command("tap_pile", [](const json&) {
        deck& d = live_deck();
        SpriteRenderer* pile = d.target_new_card.get();
        return tap_and_step(pile ? &pile->game_object() : nullptr, "the pile");
    });
    register_booster_commands();
    register_drag_command();
}

// Run this before apply_boot_board_model: it turns a value such as 1 or "true" into a clear
// message, where get<bool>() there would throw the JSON library's type error.
void check_boot_board_model(const json& request) {
    if (request.contains("board_model") && !request["board_model"].is_boolean())
        throw std::invalid_argument("field 'board_model' must be true or false");
}

// A request without the field resets the setting instead of leaving it, so a choice made by an
// earlier boot does not carry over.
void apply_boot_board_model(const json& request) {
    if (request.contains("board_model"))
        model_part::set_drives_input(request["board_model"].get<bool>());
    else
        model_part::reset_drives_input();
}

// A missing level is valid and means no level was asked for. Both ends of the range, 1 and
// totalLevel, are accepted.
void check_boot_level(const json& request) {
    if (!request.contains("level")) return;
    const int level = json_int(request, "level");
    if (level < 1 || level > Constants::totalLevel)
        throw std::invalid_argument("field 'level' must be from 1 to " +
                                    std::to_string(Constants::totalLevel));
}

namespace {
// Levels and areas both count from 1, hence the shift before and after the division. If an area
// held 20 levels, level 20 would give 19 / 20 + 1 = 1 and level 21 would give 2.
int boot_area(int level) { return (level - 1) / Constants::levelsPerArea + 1; }
}  // namespace

// Only works out the scene name and changes nothing; an empty string means the request names no
// level. It checks the level itself, so an invalid one throws here.
std::string boot_level_scene(const json& request) {
    if (!request.contains("level")) return {};
    check_boot_level(request);
    return "area_" + std::to_string(boot_area(json_int(request, "level")));
}

// The scene name comes first because that step validates the level: a bad request throws before
// the profile is loaded or changed. Level and area are then set together, so the profile agrees
// with the scene returned.
std::string boot_with_level(const json& request) {
    const std::string scene = boot_level_scene(request);
    if (scene.empty()) return {};
    // The profile is read first, so the level set here is what the play scene sees.
    DataManager::Load();
    const int level = json_int(request, "level");
    DataManager::Data.CurrentLevel = level;
    DataManager::Data.currentArea = boot_area(level);
    return scene;
}

}  // namespace board
