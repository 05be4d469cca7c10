// Play-scene design values: reading content/scenes/area_N.json.
#include <cctype>

#include "board/board_template.hpp"
#include "platform/content_read.hpp"
#include "profile/constants.hpp"

namespace board {

using content::bad_content;
using content::enum_name;
using content::json;
using content::object_reader;

namespace {

// The string is what a scene file writes, the enumerator what the code gets, so changing a string
// here breaks the scene files that use it. The same holds for the two tables below.
const std::initializer_list<enum_name<main_rule>> kRules{
    {"chain", main_rule::chain}, {"sum13", main_rule::sum13}, {"matchSameRank", main_rule::matchSameRank}};
const std::initializer_list<enum_name<boards_to_use>> kBoardsToUse{
    {"current_only", boards_to_use::current_only}, {"multiple", boards_to_use::multiple}};
const std::initializer_list<enum_name<distribute_card_metod>> kMethods{
    {"none", distribute_card_metod::none},
    {"random_roll_for_each_card", distribute_card_metod::random_roll_for_each_card},
    {"as_percentage_on_total_cards", distribute_card_metod::as_percentage_on_total_cards}};

// Turns a list of key objects into a curve. The order of the list is the order of the keys,
// nothing is sorted, and an empty list passes and gives a curve without keys.
pellavo::AnimationCurve read_curve(object_reader& r, const char* key) {
    const json& v = r.raw(key);
    if (!v.is_array()) r.fail(key, std::string("expected a list of keys, got ") + content::type_name(v));
    std::vector<pellavo::CurveKey> keys;
    // Lies far below the lowest time allowed, -1000, so the first key passes the rising test
    // whatever its time.
    float last = -1e30f;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Each key gets a reader of its own whose prefix carries the index, so that an error
        // inside the third key of verticalVariation is reported under
        // "deck.verticalVariation[2].".
        object_reader k(v[i], r.where(), r.prefix() + key + "[" + std::to_string(i) + "].");
        pellavo::CurveKey ck;
        ck.time = k.number("time", -1000, 1000);
        ck.value = k.number("value", -1000, 1000);
        // Tangents are optional, and a key without them is flat on that side.
        ck.in_tangent = k.has("in_tangent") ? k.number("in_tangent", -1e6, 1e6) : 0.0f;
        ck.out_tangent = k.has("out_tangent") ? k.number("out_tangent", -1e6, 1e6) : 0.0f;
        k.finish();
        // Equal times are refused as well: 0, 0.5, 0.5 fails at the third key.
        if (ck.time <= last) r.fail(key, "key times must rise from key to key");
        last = ck.time;
        keys.push_back(ck);
    }
    // The curve holds its last value after its keys; anything but 0 would keep the flying card
    // from ever settling on the pile.
    if (!keys.empty() && keys.back().value != 0)
        r.fail(key, "must end at value 0, or the flying card never lands");
    return pellavo::AnimationCurve(std::move(keys));
}

// A resource path as the game names its images: no way out of the assets folder.
std::string read_resource(object_reader& r, const char* key) {
    // The path is 1 to 255 characters long. A dot is not among the permitted characters, so a name
    // with its extension, such as "back_0.png", is refused too.
    std::string s = r.string(key);
    bool ok = !s.empty() && s.size() < 256 && s.front() != '/' && s.find("..") == std::string::npos;
    // The cast matters: isalnum is undefined for negative values, which a byte above 127 becomes
    // where char is signed.
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/')) ok = false;
    if (!ok) r.fail(key, "must be a resource path such as \"Textures/Cards/back_0\"");
    return s;
}

// What a scene asks of its boards' own goals, and what its way of counting asks of itself.
void check_boards_against_scene(object_reader& d, const scene_design& s, bool stage) {
    // When true, the goals are counted over all the boards together; each test below that uses it
    // guards against a goal this makes impossible or too easy.
    const bool summed = s.win_condition_must_be_reach_selected ==
                        win_condition_must_be_reach::as_sum_of_all_boards_into_array;
    // Each level of an area is a scene of its own: nothing carries from one level's board to
    // the next, so goals summed over the area's boards could never be met.
    if (!stage && summed && s.boards_to_use_selected == boards_to_use::multiple)
        d.fail("win_condition_must_be_reach_selected",
               "\"as_sum_of_all_boards_into_array\" needs boards played in one run (a stage); each level "
               "of an area is played on its own, so use \"independently_in_each_board\"");
    // Counted over the stage, a goal of "n boards" that the earlier boards alone can meet is met
    // before a later board has begun: giving that board up would count as a win.
    if (stage && summed && s.boards_to_use_selected == boards_to_use::multiple)
        for (int j = 0;
             j < s.number_of_win_conditions && j < static_cast<int>(s.win_condition_selected.size()); ++j) {
            // Just two kinds of goal carry a number of boards. The others get target 0, which the
            // test below lets through.
            const win_condition c = s.win_condition_selected[static_cast<std::size_t>(j)];
            const int target = c == win_condition::collect_all_cards_in_n_boards
                                   ? s.collect_all_cards_in_n_boards_target
                               : c == win_condition::collect_all_gold_cards_in_n_boards
                                   ? s.collect_all_gold_cards_in_n_boards_target
                                   : 0;
            // With 5 boards in the stage, a target of 3 is refused because board 4 would begin
            // with the goal already met; a target of 5 passes, since the last board is still
            // needed.
            if (target > 0 && target < s.board_array_length)
                d.fail("win_condition_selected[" + std::to_string(j) + "]",
                       "is met after " + std::to_string(target) + " of the stage's " +
                           std::to_string(s.board_array_length) + " boards, so board " +
                           std::to_string(target + 1) +
                           " would start with it already met; count it \"independently_in_each_board\" or "
                           "give a target of at least " +
                           std::to_string(s.board_array_length));
        }
    // For a stage parse_scene has already demanded equal numbers, so here this can only stop an
    // area scene, for example one with board_array_length 12 and 10 names. Extra names are allowed
    // there.
    if (s.boards_to_use_selected == boards_to_use::multiple &&
        s.board_array.size() < static_cast<std::size_t>(s.board_array_length))
        d.fail("board_array_length", "is " + std::to_string(s.board_array_length) +
                                         ", but board_array names " + std::to_string(s.board_array.size()) +
                                         " boards");
    // Tests one board's own goals against the scene; `field` is the place in the scene file that
    // named the board, so the error points there as well as to the board's file.
    auto check = [&](const board_template& b, const std::string& field) {
        // Without goals of its own a board brings nothing that could clash with the scene.
        if (!b.goals) return;
        if (summed)
            d.fail(field, b.file +
                              " has goals of its own, but this scene counts its goals over all its "
                              "boards: they come from the scene");
        const goals_design& g = *b.goals;
        // The combo test below concerns the chain rule alone; under sum13 and matchSameRank the
        // board is accepted at this point.
        if (s.main_rule_selected != main_rule::chain) return;
        for (int j = 0; j < g.number_of_win_conditions; ++j)
            if (needs_pairs(g.win_condition_selected[static_cast<std::size_t>(j)]))
                d.fail(field, b.file + ": field \"goals.win_condition_selected[" + std::to_string(j) +
                                  "]\": a combo goal is never met under the chain rule (combos are made "
                                  "of pairs)");
    };
    // The list is checked whole, even under "current_only" and beyond board_array_length, so a
    // clashing board is refused although this scene might not play it.
    for (std::size_t i = 0; i < s.board_array.size(); ++i)
        if (s.board_array[i]) check(*s.board_array[i], "board_array[" + std::to_string(i) + "]");
    if (s.board) check(*s.board, "board");
}

}  // namespace

// Each value already in `out` is handed to the reader as the default, so a field left out of the
// file keeps what the struct was initialised with. The other overloads here work the same way.
void read_design(object_reader& d, motion_design& out) {
    // Zero is a valid duration: card::Move_me and card::Rotate_me test for it before dividing and
    // then finish in a single step.
    out.animation_duration = d.number_or("animation_duration", out.animation_duration, 0, 60);
    out.rotation_duration = d.number_or("rotation_duration", out.rotation_duration, 0, 60);
    out.enhanced_animation = d.boolean_or("enhanced_animation", out.enhanced_animation);
    // The curve has no variant with a default, so its presence is tested first; without the key
    // the curve already in `out` stays.
    if (d.has("verticalVariation")) out.verticalVariation = read_curve(d, "verticalVariation");
    out.verticalVariationMultiplier =
        d.number_or("verticalVariationMultiplier", out.verticalVariationMultiplier, -1000, 1000);
}

void read_design(object_reader& d, composition_design& out) {
    // `m` serves as the default and as the destination, so an absent key writes back the method
    // that was there.
    auto method = [&](const char* k, distribute_card_metod& m) { m = d.enumeration_or(k, m, kMethods); };
    // Percentages are whole numbers from 0 to 100, both ends meaningful; an absent key keeps the
    // old value, as above.
    auto percent = [&](const char* k, int& v) { v = d.integer_or(k, v, 0, 100); };
    method("distribute_card_metod_for_turn_up_a_covered_card",
           out.distribute_card_metod_for_turn_up_a_covered_card);
    // Both numbers are read and range-checked whichever method was chosen, even "none", so an
    // unused one must still be valid.
    percent("chance_of_turn_up_a_covered_card_at_start", out.chance_of_turn_up_a_covered_card_at_start);
    percent("percentage_of_turn_up_a_covered_card_at_start",
            out.percentage_of_turn_up_a_covered_card_at_start);
    // No rule reads the wild-card and joker distributions yet; they are kept with the scene.
    method("distribute_card_metod_for_wild_card_on_board", out.distribute_card_metod_for_wild_card_on_board);
    percent("chance_of_wild_card_on_board", out.chance_of_wild_card_on_board);
    percent("percentage_of_wild_card_on_board", out.percentage_of_wild_card_on_board);
    method("distribute_card_metod_for_wild_card_on_deck", out.distribute_card_metod_for_wild_card_on_deck);
    percent("chance_of_wild_card_on_deck", out.chance_of_wild_card_on_deck);
    percent("percentage_of_wild_card_on_deck", out.percentage_of_wild_card_on_deck);
    method("distribute_card_metod_for_joker_on_board", out.distribute_card_metod_for_joker_on_board);
    percent("chance_of_joker_on_board", out.chance_of_joker_on_board);
    percent("percentage_of_joker_card_on_board", out.percentage_of_joker_card_on_board);
    method("distribute_card_metod_for_joker_on_deck", out.distribute_card_metod_for_joker_on_deck);
    percent("chance_of_joker_on_deck", out.chance_of_joker_on_deck);
    percent("percentage_of_joker_card_on_deck", out.percentage_of_joker_card_on_deck);
    out.useMinimumAmountOfDecksToFillBoardAndBottomDeck =
        d.boolean_or("useMinimumAmountOfDecksToFillBoardAndBottomDeck",
                     out.useMinimumAmountOfDecksToFillBoardAndBottomDeck);
}

void read_design(object_reader& d, draw_design& out) {
    // Zero is accepted and a negative count is not.
    out.give_an_useful_card_not_less_than_n_new_card_from_the_deck =
        d.integer_or("give_an_useful_card_not_less_than_n_new_card_from_the_deck",
                     out.give_an_useful_card_not_less_than_n_new_card_from_the_deck, 0, 1000);
    out.first_card_is_always_useful =
        d.boolean_or("first_card_is_always_useful", out.first_card_is_always_useful);
    out.never_give_same_card_rank_twice_in_a_row = d.boolean_or("never_give_same_card_rank_twice_in_a_row",
                                                                out.never_give_same_card_rank_twice_in_a_row);
    out.allowCheatWhenGiveANewCard =
        d.boolean_or("allowCheatWhenGiveANewCard", out.allowCheatWhenGiveANewCard);
    out.show_unused_card_when_player_take_a_new_card_from_the_deck =
        d.boolean_or("show_unused_card_when_player_take_a_new_card_from_the_deck",
                     out.show_unused_card_when_player_take_a_new_card_from_the_deck);
}

// Builds a scene from its JSON text. `name` is more than a label: it decides whether the stage
// rules or the area rules apply, and `boards` turns the board names into loaded templates.
loaded<scene_design> parse_scene(const std::string& text, const std::string& file, const std::string& name,
                                 board_library& boards) {
    // The scene is handed over only by the last line of this lambda, so a failure on the way
    // yields an error and not a half-filled design.
    return content::read_document<scene_design>(text, file, [&](const json& doc) {
        auto s = std::make_shared<scene_design>();
        s->name = name;
        s->file = file;
        object_reader top(doc, file);
        // Two readers share the document: `top` for the outer fields and `d` for those inside
        // "deck". The prefix makes errors name a field in full, as in "deck.board_array".
        object_reader d(top.raw("deck"), file, "deck.");

        s->main_rule_selected = d.enumeration("main_rule_selected", kRules);
        s->boards_to_use_selected = d.enumeration("boards_to_use_selected", kBoardsToUse);
        s->arrayLength = d.integer("arrayLength", 0, 10000);
        // Looks a board up in the library by name. A board that cannot be had fails the whole
        // scene, with the library's own error reported under the field that named it.
        auto board_ref = [&](const std::string& bname, const char* field) {
            auto b = boards.get(bname);
            if (!b) d.fail(field, b.error);
            return b.value;
        };
        const json& arr = d.raw("board_array");
        if (!arr.is_array())
            d.fail("board_array",
                   std::string("expected a list of board names, got ") + content::type_name(arr));
        // The field name is built anew for each entry, such as "board_array[3]", and lives through
        // the calls that use its c_str(). Order is kept, because boards are chosen by their place
        // in the list.
        for (std::size_t i = 0; i < arr.size(); ++i) {
            std::string field = "board_array[" + std::to_string(i) + "]";
            if (!arr[i].is_string())
                d.fail(field.c_str(),
                       std::string("expected a board name, got ") + content::type_name(arr[i]));
            s->board_array.push_back(board_ref(arr[i].get<std::string>(), field.c_str()));
        }
        s->board_array_length = d.integer("board_array_length", 1, 10000);
        // An explicit null counts the same as leaving the field out. A board given here is loaded
        // and checked even when "multiple" is selected.
        if (d.has("board") && !d.raw("board").is_null()) s->board = board_ref(d.string("board"), "board");
        // The level picks its board by its place in the area, so every place needs one.
        // A stage scene plays its boards in order, one per board of the stage.
        const bool stage = name.rfind("stage_", 0) == 0;
        // The name must begin with "stage_" for this: "stage_2" is a stage, "area_2" is not. The
        // numbers must agree both ways, so for 4 boards a list of 3 or of 5 names is refused.
        if (stage && s->boards_to_use_selected == boards_to_use::multiple &&
            s->board_array.size() != static_cast<std::size_t>(s->board_array_length))
            d.fail("board_array", "a stage names one board per board of the stage: " +
                                      std::to_string(s->board_array.size()) + " names, board_array_length " +
                                      std::to_string(s->board_array_length));
        // This is a minimum only: an area may name more boards than it has levels.
        if (!stage && s->boards_to_use_selected == boards_to_use::multiple &&
            s->board_array.size() < static_cast<std::size_t>(Constants::levelsPerArea))
            d.fail("board_array", "must name " + std::to_string(Constants::levelsPerArea) +
                                      " boards, one per level of the area, when boards_to_use_selected is "
                                      "\"multiple\" (names " +
                                      std::to_string(s->board_array.size()) + ")");
        // Under "multiple" the field may stay empty, since the boards come from the list.
        if (s->boards_to_use_selected == boards_to_use::current_only && !s->board)
            d.fail("board", "missing: \"current_only\" plays the board placed in the scene");
        s->deck_card_left = d.integer("deck_card_left", 1, 10000);

        // The casts choose the overload. The scene derives from all of these design structs, so
        // passing it bare would be ambiguous. All of them read from `d`, because their fields lie
        // side by side in "deck".
        read_design(d, static_cast<motion_design&>(*s));
        read_design(d, static_cast<composition_design&>(*s));
        read_design(d, static_cast<draw_design&>(*s));
        read_design(d, static_cast<scoring_design&>(*s));
        read_design(d, static_cast<goals_design&>(*s));
        read_design(d, static_cast<bonus_design&>(*s));
        read_design(d, static_cast<wild_design&>(*s));

        // Has to follow the reads above: it compares the scene's rule, goals and board counts with
        // one another and with the loaded boards, and would otherwise see defaults.
        check_boards_against_scene(d, *s, stage);

        s->card_back = read_resource(d, "card_back_sprite");
        s->background = read_resource(d, "background_image");
        if (d.has("extra")) {
            // Design values used to live here untyped; they are fields of "deck" now.
            const json& e = d.raw("extra");
            // Must come before the test below, which takes the first key and so needs an object.
            if (!e.is_object())
                d.fail("extra", std::string("expected an object, got ") + content::type_name(e));
            // An empty object is still accepted. If several keys are left in it, the error names
            // just the first.
            if (!e.empty())
                d.fail("extra", "must be empty: write \"" + e.begin().key() + "\" in \"deck\" itself");
        }
        // Closes the reading of "deck", so a new field of it has to be read above this line. The
        // same goes for `top` and its finish further down.
        d.finish();
        // The description is optional and the design does not keep it; reading it checks that it
        // is a string.
        if (top.has("description")) (void)top.string("description");
        // Without this object the scene keeps the reward offer it was constructed with.
        if (top.has("reward_offer")) {
            object_reader r(top.raw("reward_offer"), file, "reward_offer.");
            read_design(r, s->reward_offer);
        }
        top.finish();
        return s;
    });
}

// Takes the scene's name from the file name without its extension, so "stage_1.json" becomes
// "stage_1". Renaming a file can therefore move it from the area rules to the stage rules.
loaded<scene_design> load_scene_file(const std::filesystem::path& path, board_library& boards) {
    loaded<scene_design> out;
    std::string text;
    // When the file cannot be read, the result goes back with the error filled in and no scene,
    // and parsing is not tried.
    if (!content::read_text_file(path, text, out.error)) return out;
    return parse_scene(text, path.string(), path.stem().string(), boards);
}

}  // namespace board
