// Content files: every shipped file loads, and a bad one stops with one message naming the file,
// the card and the field.
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>

#include "board_support.hpp"
#include "platform/scene.hpp"

using namespace board_test;

namespace {

// The one valid card the bad cases start from. Tests change it by exact text, so a change in its
// spacing, field order or values must be carried into the fragments they pass to with().
const char* kGoodCard =
    R"({"name": "c0", "x": 0, "y": 0, "z": 0, "rotation_z": 0, "my_setup_selected": "automatic",
        "card_type_selected": "normal", "collectable_bonus_selected": "none", "joker_type_selected": "none",
        "card_suit_selected": "random", "card_rank_selected": "random", "my_suit": 0, "my_rank": 0,
        "always_face_up": false, "big_radius": 0.5, "small_radius": 0.2, "overlap_small": [[-0.6, 0.9]],
        "padlock_model_selected": "none", "padlock_hp": 0, "collider": {"width": 1.5, "height": 2.1}})";

// Wraps card text in an otherwise valid board. The argument goes between the brackets as it
// stands, so it may be empty, hold several cards parted by commas, or hold something that is no
// card at all. The text must end in "]}", because board_with_goals cuts off that last brace.
std::string board_text(const std::string& card_json) {
    return std::string(
               R"({"level_script": {"totalCard": 10, "maxUselessCard": 3, "firstCardAlwaysUsual": true,
        "neverSameCardRankTwiceInARow": false, "allowCheatWhenGiveANewCard": true,
        "useMinimumAmountOfDecksToFillBoardAndBottomDeck": false}, "cards": [)") +
           card_json + "]}";
}

// Returns the good card with the first match of one fragment replaced; an empty replacement
// removes a field. A fragment that is not there fails the test, so a case can't quietly run on an
// unspoiled card.
std::string with(const std::string& from, const std::string& to) {
    std::string s = kGoodCard;
    auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
}

// n good cards with names c0, c1, ...
std::string many_cards(std::size_t n) {
    std::string out;
    // The comma goes before each card but the first, so the result fits a JSON list; n = 0 gives
    // an empty string.
    for (std::size_t i = 0; i < n; ++i)
        out += (i ? ", " : "") + with("\"name\": \"c0\"", "\"name\": \"c" + std::to_string(i) + "\"");
    return out;
}

}  // namespace

TEST(Content, ShippedScenesAndBoardsLoad) {
    const auto dir = board::content_dir();
    // The registry is shared by the whole process. Clearing it first makes sure the scenes found
    // below come from this call, and clearing it at the end keeps them out of later tests.
    pellavo::detail::clear_scene_registry();
    // The return value is the error message, so an empty string means that everything loaded.
    EXPECT_EQ(board::register_play_scenes(dir), "");
    for (const char* s : {"area_1", "area_2", "area_3"}) EXPECT_TRUE(pellavo::scene_exists(s)) << s;
    board::board_library lib(dir / "boards");
    auto peaks = lib.get("area1_three_peaks");
    // A load result tests true when it holds a value; otherwise its error says why, and the value
    // must not be used. That is why an ASSERT comes before each read of it.
    ASSERT_TRUE(peaks) << peaks.error;
    EXPECT_EQ(peaks.value->cards.size(), 28u);
    auto pyramid = lib.get("area1_pyramid");
    ASSERT_TRUE(pyramid) << pyramid.error;
    EXPECT_EQ(pyramid.value->cards.size(), 28u);
    pellavo::detail::clear_scene_registry();
}

TEST(Content, GoodBoardParses) {
    // The control for the bad cases below: the unchanged card parses, so a refusal there comes
    // from the one fragment that was changed.
    auto b = board::parse_board(board_text(kGoodCard), "good.json", "good");
    ASSERT_TRUE(b) << b.error;
    EXPECT_EQ(b.value->cards[0].overlap_small.size(), 1u);
    EXPECT_EQ(b.value->level_script.totalCard, 10);
}

TEST(Content, BadBoardGivesOneMessageNamingFileCardAndField) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> says;
    };
    // Each case spoils one thing and lists the pieces its message must hold. A fixed rank "_K"
    // needs my_rank 12, but the good card stores 0. The NUL case gives its length, 10, because a
    // plain string literal would end at the NUL; quotes, "bad", the NUL and "name" make 2 + 3 + 1
    // + 4. The last case has 201 cards, one more than the limit of 200.
    const Case cases[] = {
        {"not JSON", "{\"cards\": [", {"bad.json", "not valid JSON"}},
        {"missing field",
         board_text(with("\"big_radius\": 0.5, ", "")),
         {"bad.json", "card \"c0\"", "\"big_radius\"", "missing"}},
        {"mistyped field",
         board_text(with("\"x\": 0", "\"x\": \"left\"")),
         {"card \"c0\"", "\"x\"", "expected a number"}},
        {"unknown enum name",
         board_text(with("\"card_suit_selected\": \"random\"", "\"card_suit_selected\": \"Hearts\"")),
         {"card \"c0\"", "\"card_suit_selected\"", "unknown value \"Hearts\"", "hearts"}},
        {"rank written as a number",
         board_text(with("\"card_rank_selected\": \"random\"", "\"card_rank_selected\": 3")),
         {"\"card_rank_selected\"", "a number"}},
        {"card without collider",
         board_text(with(", \"collider\": {\"width\": 1.5, \"height\": 2.1}", "")),
         {"card \"c0\"", "\"collider\"", "needs a collider"}},
        {"misspelt field",
         board_text(with("\"padlock_hp\": 0", "\"padlock_hp\": 0, \"padlok_hp\": 1")),
         {"card \"c0\"", "\"padlok_hp\"", "unknown field"}},
        {"fixed rank not stored",
         board_text(with("\"card_rank_selected\": \"random\"", "\"card_rank_selected\": \"_K\"")),
         {"\"my_rank\"", "12"}},
        {"collider of no size", board_text(with("\"width\": 1.5", "\"width\": 0")), {"\"collider.width\""}},
        {"bad point", board_text(with("[[-0.6, 0.9]]", "[[-0.6]]")), {"\"overlap_small[0]\""}},
        {"no cards", board_text(""), {"\"cards\"", "at least one card"}},
        {"missing level script", "{\"cards\": []}", {"\"level_script\"", "missing"}},
        {"card not an object", board_text("7"), {"card #0", "expected an object"}},
        {"card right of the screen",
         board_text(with("\"x\": 0", "\"x\": 9")),
         {"\"x\"", "outside the screen"}},
        {"card below the screen",
         board_text(with("\"y\": 0", "\"y\": -4.5")),
         {"\"y\"", "outside the screen"}},
        {"a NUL in a field name",
         board_text(with("\"padlock_hp\": 0", "\"padlock_hp\": 0, \"bad\\u0000name\": 1")),
         {std::string("\"bad\0name\"", 10), "unknown field"}},
        {"more cards than a board holds",
         board_text(many_cards(board::max_board_cards + 1)),
         {"\"cards\"", "at most 200 cards", "201"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = board::parse_board(c.text, "bad.json", "bad");
        EXPECT_FALSE(b);
        // A single line keeps the message whole when it goes to a terminal or a log; even the
        // parse error of the JSON library must not bring in a line break.
        EXPECT_EQ(b.error.find('\n'), std::string::npos) << "one line: " << b.error;
        // rfind with position 0 can match only at the start, so the message has to begin with the
        // file name.
        EXPECT_EQ(b.error.rfind("bad.json", 0), 0u) << b.error;
        for (const auto& s : c.says)
            EXPECT_NE(b.error.find(s), std::string::npos) << "\"" << s << "\" in: " << b.error;
    }
}

TEST(Content, BadSceneNamesTheSceneAndTheBoard) {
    // The process id in the directory name keeps test processes running side by side from deleting
    // each other's files.
    const auto tmp = fs::temp_directory_path() / ("pellavo-content-" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    fs::create_directories(tmp / "boards");
    fs::create_directories(tmp / "scenes");
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before the library reads it.
    std::ofstream(tmp / "boards" / "ok.json") << board_text(kGoodCard);
    // The board is spoiled in its z field, so an error met while loading a scene has to carry the
    // board's file, card and field along with the scene's name.
    std::ofstream(tmp / "boards" / "broken.json") << board_text(with("\"z\": 0", "\"z\": null"));
    board::board_library lib(tmp / "boards");
    // The fixed part ends in a comma, so deck_fields must hold at least one field. It has to
    // supply board_array, which is left out here because most cases are about it or build on it.
    auto scene = [&](const std::string& deck_fields) {
        return std::string(R"({"deck": {"main_rule_selected": "chain", "boards_to_use_selected": "multiple",
            "arrayLength": 1, "board_array_length": 1, "deck_card_left": 5, "animation_duration": 0.25,
            "rotation_duration": 0.25, "enhanced_animation": false, "verticalVariation": [],
            "verticalVariationMultiplier": 0, "distribute_card_metod_for_turn_up_a_covered_card": "none",
            "chance_of_turn_up_a_covered_card_at_start": 0, "percentage_of_turn_up_a_covered_card_at_start": 0,
            "useMinimumAmountOfDecksToFillBoardAndBottomDeck": false, "card_back_sprite": "Textures/Cards/back_0",
            "background_image": "Textures/UI/table_0", )") +
               deck_fields + "}}";
    };
    // One name plus nineteen more make the twenty boards an area needs. The bracket is closed
    // here, so cases can append further deck fields after it.
    std::string twenty = R"("board_array": ["ok")";
    for (int i = 1; i < 20; ++i) twenty += R"(, "ok")";
    twenty += "]";
    // Both controls must pass: a scene with twenty boards, and a board with exactly the largest
    // number of cards. The second shows that the limit itself is allowed and only one more is
    // refused.
    EXPECT_TRUE(board::parse_scene(scene(twenty), "area_9.json", "area_9", lib));
    EXPECT_TRUE(board::parse_board(board_text(many_cards(board::max_board_cards)), "big.json", "big"));
    struct Case {
        std::string fields;
        std::vector<std::string> says;
    };
    // The first cases get the board list wrong; those that start from twenty have a good list, so
    // their error must come from the added field. The name "../ok" is refused for its characters,
    // before it can lead out of the boards directory. An index such as [1] in a message counts
    // from 0, so it points at the second goal.
    const Case cases[] = {
        {R"("board_array": ["nowhere"])",
         {"area_9.json", "deck.board_array[0]", "nowhere.json", "cannot be read"}},
        {R"("board_array": ["broken"])",
         {"area_9.json", "broken.json", "card \"c0\"", "\"z\"", "expected a number"}},
        {R"("board_array": ["../ok"])", {"deck.board_array[0]", "letters, digits"}},
        {R"("board_array": [], "main_rule_selected2": 1)", {"deck.board_array", "one per level"}},
        // Levels 2 to 20 of the area would find no board.
        {R"("board_array": ["ok"])", {"area_9.json", "deck.board_array", "20 boards", "names 1"}},
        {twenty + R"(, "extra": 5)", {"deck.extra", "expected an object"}},
        {twenty + R"(, "first_card_is_always_useful": 1)",
         {"area_9.json", "deck.first_card_is_always_useful", "expected true or false"}},
        {twenty + R"(, "give_an_useful_card_not_less_than_n_new_card_from_the_deck": -1)",
         {"deck.give_an_useful_card_not_less_than_n_new_card_from_the_deck", "from 0 to 1000"}},
        {twenty + R"(, "extra": {"first_card_is_always_useful": true})",
         {"deck.extra", "first_card_is_always_useful", "in \"deck\" itself"}},
        {twenty + R"(, "win_condition_selected": ["collect_all_cards", "collect_everything"])",
         {"deck.win_condition_selected[1]", "\"collect_everything\"", "reach_this_combo_sum"}},
        {twenty + R"(, "win_condition_selected": "collect_all_cards")",
         {"deck.win_condition_selected", "a list of goal names"}},
        {twenty + R"(, "win_condition_selected": ["collect_all_cards"], "number_of_win_conditions": 2)",
         {"deck.number_of_win_conditions", "from 0 to 1"}},
        {twenty + R"(, "show_goals_window_at_start_selected": "sometimes")",
         {"deck.show_goals_window_at_start_selected", "only_on_first_board"}},
    };
    for (const Case& c : cases) {
        auto s = board::parse_scene(scene(c.fields), "area_9.json", "area_9", lib);
        EXPECT_FALSE(s) << c.fields;
        for (const auto& w : c.says)
            EXPECT_NE(s.error.find(w), std::string::npos) << "\"" << w << "\" in: " << s.error;
    }
    // The quotes in the pattern limit the change to the rule's value. The message must name the
    // field and also list matchSameRank, one of the accepted rules, so that a content writer sees
    // what to choose from.
    auto rule = board::parse_scene(std::regex_replace(scene(twenty), std::regex("\"chain\""), "\"chains\""),
                                   "area_9.json", "area_9", lib);
    EXPECT_NE(rule.error.find("deck.main_rule_selected"), std::string::npos) << rule.error;
    EXPECT_NE(rule.error.find("matchSameRank"), std::string::npos) << rule.error;
    // A goal list sets how many goals are used.
    auto goals = board::parse_scene(
        scene(twenty + R"(, "win_condition_selected": ["collect_all_cards", "reach_this_combo_length"],
            "reach_this_combo_length_target": 3, "win_conditions_indispensable_selected": "just_one")"),
        "area_9.json", "area_9", lib);
    ASSERT_TRUE(goals) << goals.error;
    // number_of_win_conditions was not written in the scene: it comes from the length of the list,
    // here 2.
    EXPECT_EQ(goals.value->number_of_win_conditions, 2);
    EXPECT_EQ(goals.value->win_condition_selected[1], win_condition::reach_this_combo_length);
    EXPECT_EQ(goals.value->reach_this_combo_length_target, 3);
    EXPECT_EQ(goals.value->win_conditions_indispensable_selected, win_conditions_indispensable::just_one);
    fs::remove_all(tmp);
}

TEST(Content, FieldsWithADesignedDefaultMayBeLeftOut) {
    // The first card has only the fields without a default: name, place, radii, overlap points and
    // collider. The second adds a fixed suit and rank but leaves out my_suit and my_rank, which
    // must then be filled in from them.
    auto b = board::parse_board(board_text(R"({"name": "c0", "x": 1, "y": 2, "z": -0.1, "big_radius": 0.5,
        "small_radius": 0.2, "overlap_small": [], "collider": {"width": 1.5, "height": 2.1}},
        {"name": "k", "x": 3, "y": 2, "z": 0, "card_suit_selected": "hearts", "card_rank_selected": "_K",
        "big_radius": 0.5, "small_radius": 0.2, "overlap_small": [], "collider": {"width": 1.5, "height": 2.1}})"),
                                "lean.json", "lean");
    ASSERT_TRUE(b) << b.error;
    const board::card_design& c = b.value->cards[0];
    EXPECT_EQ(c.rotation_z, 0);
    EXPECT_EQ(c.my_setup_selected, card::my_setup::automatic);
    EXPECT_EQ(c.card_type_selected, card_class::card_type::normal);
    EXPECT_EQ(c.collectable_bonus_selected, bonus_type::none);
    EXPECT_EQ(c.joker_type_selected, card_class::joker_type::none);
    EXPECT_EQ(c.card_suit_selected, card::card_suit::random);
    EXPECT_EQ(c.card_rank_selected, card::card_rank::random);
    EXPECT_FALSE(c.always_face_up);
    EXPECT_EQ(c.padlock_model_selected, card::padlock_model::none);
    EXPECT_EQ(c.padlock_hp, 0);
    const board::card_design& k = b.value->cards[1];
    EXPECT_EQ(k.my_suit, 3) << "a fixed suit left out of my_suit is the fixed one";
    // The stored rank counts from 0, so the king is 12. Leaving my_rank out is allowed, while the
    // bad board case above, which writes 0 beside "_K", is refused.
    EXPECT_EQ(k.my_rank, 12);

    // A scene with only the board's own fields: every feature section keeps its designed default.
    const auto tmp = fs::temp_directory_path() / ("pellavo-lean-" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    fs::create_directories(tmp / "boards");
    std::ofstream(tmp / "boards" / "ok.json") << board_text(kGoodCard);
    board::board_library lib(tmp / "boards");
    auto s =
        board::parse_scene(R"({"deck": {"main_rule_selected": "sum13", "boards_to_use_selected": "multiple",
        "arrayLength": 20, "board_array": ["ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok"],
        "board_array_length": 1, "deck_card_left": 5,
        "card_back_sprite": "Textures/Cards/back_0", "background_image": "Textures/UI/table_0",
        "show_unused_card_when_player_take_a_new_card_from_the_deck": true}})",
                           "area_9.json", "area_9", lib);
    // Removed before the ASSERT, which would leave the test early and keep the directory. The
    // parsed scene no longer needs the files.
    fs::remove_all(tmp);
    ASSERT_TRUE(s) << s.error;
    EXPECT_FLOAT_EQ(s.value->animation_duration, 0.25f);
    EXPECT_FLOAT_EQ(s.value->rotation_duration, 0.25f);
    EXPECT_FALSE(s.value->enhanced_animation);
    EXPECT_EQ(s.value->distribute_card_metod_for_turn_up_a_covered_card, board::distribute_card_metod::none);
    EXPECT_FALSE(s.value->useMinimumAmountOfDecksToFillBoardAndBottomDeck);
    EXPECT_TRUE(s.value->allowCheatWhenGiveANewCard);
    EXPECT_EQ(s.value->give_an_useful_card_not_less_than_n_new_card_from_the_deck, 0);
    EXPECT_TRUE(s.value->show_unused_card_when_player_take_a_new_card_from_the_deck);
    // A scene that names no goals still has one, collecting all cards, so that its boards can be
    // won.
    EXPECT_EQ(s.value->win_condition_selected, std::vector<win_condition>{win_condition::collect_all_cards});
    EXPECT_EQ(s.value->number_of_win_conditions, 1);
    EXPECT_EQ(s.value->show_goals_window_at_start_selected, show_goals_window_at_start::only_on_first_board);
    EXPECT_EQ(s.value->min_combo_lenght_to_trigger_the_multiplier, 1);
}

TEST_F(BoardTest, SceneDrawValuesReachTheController) {
    // The callback changes the scene before the board is built from it. The 4, the false for
    // allowCheatWhenGiveANewCard and the 0.5 differ from the parsed defaults of 0, true and 0.25,
    // so a controller left at those values would fail the checks.
    build_board(spread_board(3), 10, [](board::scene_design& s) {
        s.give_an_useful_card_not_less_than_n_new_card_from_the_deck = 4;
        s.never_give_same_card_rank_twice_in_a_row = true;
        s.allowCheatWhenGiveANewCard = false;
        s.show_unused_card_when_player_take_a_new_card_from_the_deck = true;
        s.animation_duration = 0.5f;
    });
    EXPECT_EQ(d->give_an_useful_card_not_less_than_n_new_card_from_the_deck, 4);
    EXPECT_TRUE(d->never_give_same_card_rank_twice_in_a_row);
    EXPECT_FALSE(d->allowCheatWhenGiveANewCard);
    EXPECT_TRUE(d->show_unused_card_when_player_take_a_new_card_from_the_deck);
    EXPECT_FLOAT_EQ(d->animation_duration, 0.5f);
}

TEST(Content, GameStopsOnBadContentWithTheMessageAndNonZeroExit) {
    const auto tmp = fs::temp_directory_path() / ("pellavo-badcontent-" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    // The game is run on a copy, so the shipped content stays as it is while one of its boards is
    // spoiled.
    fs::copy(board::content_dir(), tmp, fs::copy_options::recursive);
    {
        std::ifstream in(tmp / "boards" / "level_01.json");
        std::stringstream ss;
        // The whole file is read into memory first, because opening the same path for writing
        // further down empties it.
        ss << in.rdbuf();
        std::string s = ss.str();
        // Only the first match is removed, so exactly one card lacks the field: p0_0, the name the
        // message must give. If the board file is ever written with other spacing, find() no
        // longer matches and replace() throws.
        s.replace(s.find("\"small_radius\": 0.2, "), std::string("\"small_radius\": 0.2, ").size(), "");
        std::ofstream(tmp / "boards" / "level_01.json") << s;
    }
    // The environment variable points the real binary at the spoiled copy. Input comes from
    // /dev/null, so the run can't wait for requests, and stderr goes to a file because the message
    // is expected there.
    const std::string cmd = "PELLAVO_CONTENT_DIR='" + tmp.string() + "' '" + PELLAVO_BINARY +
                            "' --headless </dev/null 2>'" + (tmp / "err.txt").string() + "' >/dev/null";
    // system() returns a wait status, not the plain exit code. Comparing it with 0 is enough here;
    // the test of the pipe further down takes it apart with the W macros.
    const int status = std::system(cmd.c_str());
    EXPECT_NE(status, 0);
    std::ifstream err(tmp / "err.txt");
    std::string all((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("level_01.json"), std::string::npos) << all;
    EXPECT_NE(all.find("card \"p0_0\""), std::string::npos) << all;
    EXPECT_NE(all.find("\"small_radius\""), std::string::npos) << all;
    fs::remove_all(tmp);
}

TEST(Content, ExampleInTheContentGuideLoads) {
    // The guide is found from the fixtures directory, two levels up and then into docs. If it
    // can't be opened the text stays empty, and the search for the opening fence stops the test.
    std::ifstream in(fs::path(PELLAVO_FIXTURES_DIR) / ".." / ".." / "docs" / "content.md");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string doc = ss.str();
    // Only the first json block of the guide is checked, so the complete board example has to stay
    // ahead of any other json block.
    const auto start = doc.find("```json\n");
    ASSERT_NE(start, std::string::npos);
    const auto end = doc.find("```", start + 8);
    // The opening fence "```json" with its line break is 8 characters long. The JSON therefore
    // starts at start + 8 and runs for end - start - 8 characters, up to the closing fence.
    auto b = board::parse_board(doc.substr(start + 8, end - start - 8), "content.md", "example");
    ASSERT_TRUE(b) << b.error;
    EXPECT_EQ(b.value->cards.size(), 3u);
}

// Whatever sits where content should be, the start ends at once with one line naming it.
TEST(Content, ContentThatIsNotAFileOrIsMissingStopsTheStartWithOneLine) {
    const auto tmp = fs::temp_directory_path() / ("pellavo-content-kinds-" + std::to_string(::getpid()));
    struct Case {
        const char* what;
        // Changes a fresh copy of the content in one way. It returns void because ASSERT_EQ needs
        // that; a failed ASSERT leaves only the lambda, not the test around it.
        std::function<void(const fs::path&)> spoil;
        std::vector<std::string> says;
    };
    // Opening a pipe to read waits until someone opens it to write, which nobody does here, so the
    // loader has to look at the kind of file before opening it. Area 3 covers levels 41 to 60,
    // twenty for each area, and the message names them so that the gap is clear.
    const Case cases[] = {
        {"a pipe named like a scene",
         [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "scenes" / "area_4.json").c_str(), 0644), 0); },
         {"area_4.json", "not a regular file"}},
        {"a pipe in place of a board",
         [](const fs::path& d) {
             fs::remove(d / "boards" / "level_01.json");
             ASSERT_EQ(::mkfifo((d / "boards" / "level_01.json").c_str(), 0644), 0);
         },
         {"level_01.json", "not a regular file"}},
        {"a directory named like a scene",
         [](const fs::path& d) { fs::create_directories(d / "scenes" / "area_5.json"); },
         {"area_5.json", "a directory"}},
        {"an area without its scene",
         [](const fs::path& d) { fs::remove(d / "scenes" / "area_3.json"); },
         {"area_3.json", "missing", "levels 41 to 60"}},
    };
    // A read that blocks fails the test instead of hanging the suite.
    ::alarm(30);
    // The alarm is set once for all the cases together, not anew for each, so a slower case added
    // here takes from the same 30 seconds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a clean copy, or the pipe left by the first would be reported
        // again in place of the next fault.
        fs::remove_all(tmp);
        fs::copy(board::content_dir(), tmp, fs::copy_options::recursive);
        c.spoil(tmp);
        // The call runs inside the test process, where a blocked read would stop the whole suite;
        // the separate run of the game below is guarded by timeout instead.
        const std::string error = board::register_play_scenes(tmp);
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        for (const auto& w : c.says)
            EXPECT_NE(error.find(w), std::string::npos) << "\"" << w << "\" in: " << error;
    }
    ::alarm(0);

    // The game itself: a pipe among the scenes stops it at once, before any request is read.
    fs::remove_all(tmp);
    fs::copy(board::content_dir(), tmp, fs::copy_options::recursive);
    ASSERT_EQ(::mkfifo((tmp / "scenes" / "area_4.json").c_str(), 0644), 0);
    // The quit request makes a game that did start end by itself, so it can't be mistaken for a
    // hang. The shell reports the status of the last command in the pipeline, which is timeout,
    // and that passes on the game's own exit code unless the 20 seconds run out.
    const std::string cmd = "echo '{\"cmd\":\"quit\"}' | PELLAVO_CONTENT_DIR='" + tmp.string() +
                            "' timeout 20 '" + PELLAVO_BINARY + "' --headless 2>'" +
                            (tmp / "err.txt").string() + "' >/dev/null";
    const int status = std::system(cmd.c_str());
    // WEXITSTATUS has a meaning only when the process exited normally, so that is asserted first.
    ASSERT_TRUE(WIFEXITED(status));
    // 124 is what timeout returns when it had to stop the command. It is checked apart from 0
    // because a hang would otherwise pass as a refusal.
    EXPECT_NE(WEXITSTATUS(status), 124) << "the start hung on the pipe";
    EXPECT_NE(WEXITSTATUS(status), 0);
    std::ifstream err(tmp / "err.txt");
    std::string all((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("area_4.json"), std::string::npos) << all;
    fs::remove_all(tmp);
    // The calls of register_play_scenes above ran in this process, so the registry is emptied for
    // the tests that follow.
    pellavo::detail::clear_scene_registry();
}

namespace {

// Cuts the closing brace off the board text and puts the goals in as one more top-level field, so
// {... "cards": [...]} becomes {... "cards": [...], "goals": ...}. The goals text goes in
// unchecked, which lets a case pass a list where an object belongs.
std::string board_with_goals(const std::string& goals, std::size_t cards = 1) {
    std::string b = board_text(many_cards(cards));
    return b.substr(0, b.size() - 1) + ", \"goals\": " + goals + "}";
}

}  // namespace

TEST(Content, ABoardsOwnGoalsAreReadAndCheckedNamingTheField) {
    // The board has six cards because a combo target may not exceed the number of cards; the 4
    // used here fits into 1 to 6.
    auto good = board::parse_board(
        board_with_goals(R"({"win_condition_selected": ["collect_all_cards", "reach_this_combo_length"],
            "win_conditions_indispensable_selected": "just_one", "reach_this_combo_length_target": 4,
            "show_goals_window_at_start_selected": "always"})",
                         6),
        "good.json", "good");
    ASSERT_TRUE(good) << good.error;
    ASSERT_TRUE(good.value->goals.has_value());
    // As in a scene, the number of goals comes from the list when it is not written.
    EXPECT_EQ(good.value->goals->number_of_win_conditions, 2);
    EXPECT_EQ(good.value->goals->reach_this_combo_length_target, 4);
    EXPECT_EQ(good.value->goals->win_conditions_indispensable_selected,
              win_conditions_indispensable::just_one);
    EXPECT_EQ(good.value->goals->show_goals_window_at_start_selected, show_goals_window_at_start::always);
    // A board without a goals field leaves the optional empty instead of filling it with defaults.
    // That difference is what lets such a board keep its scene's goals.
    EXPECT_FALSE(board::parse_board(board_text(kGoodCard), "plain.json", "plain").value->goals.has_value());

    struct Case {
        const char* what;
        std::string goals;
        std::vector<std::string> says;
    };
    // The cases run on six cards, so a combo of 7 is one too long and the message gives the range
    // 1 to 6. The score target of 2000000 is refused although the goal that would use it is not
    // listed: ranges are checked for unused targets too. Other cases are well formed but can't
    // work on a single board, such as counting three boards or asking for gold cards where there
    // are none.
    const Case cases[] = {
        {"unknown goal",
         R"({"win_condition_selected": ["collect_everything"]})",
         {"\"goals.win_condition_selected[0]\"", "unknown value \"collect_everything\""}},
        {"no list",
         R"({"reach_this_combo_length_target": 3})",
         {"\"goals.win_condition_selected\"", "missing"}},
        {"no goal used",
         R"({"win_condition_selected": ["collect_all_cards"], "number_of_win_conditions": 0})",
         {"\"goals.number_of_win_conditions\"", "at least one goal"}},
        {"combo longer than the board",
         R"({"win_condition_selected": ["reach_this_combo_length"], "reach_this_combo_length_target": 7})",
         {"\"goals.reach_this_combo_length_target\"", "from 1 to 6", "got 7"}},
        {"combo sum of 0",
         R"({"win_condition_selected": ["reach_this_combo_sum"], "reach_this_combo_sum_target": 0})",
         {"\"goals.reach_this_combo_sum_target\"", "from 1 to 6"}},
        {"target beyond any range",
         R"({"win_condition_selected": ["collect_all_cards"], "win_target_score": 2000000})",
         {"\"goals.win_target_score\"", "from 0 to 1000000"}},
        {"gold cards on a board without any",
         R"({"win_condition_selected": ["collect_n_gold_cards"]})",
         {"\"goals.win_condition_selected[0]\"", "needs gold cards", "has none"}},
        {"a goal nothing meets",
         R"({"win_condition_selected": ["collect_all_cards", "reach_target_score"]})",
         {"\"goals.win_condition_selected[1]\"", "never met"}},
        {"the same goal twice",
         R"({"win_condition_selected": ["collect_all_cards", "collect_all_cards"]})",
         {"\"goals.win_condition_selected[1]\"", "the same goal"}},
        {"more boards than one",
         R"({"win_condition_selected": ["collect_all_cards_in_n_boards"], "collect_all_cards_in_n_boards_target": 3})",
         {"\"goals.collect_all_cards_in_n_boards_target\"", "this board alone"}},
        {"the scene's counting",
         R"({"win_condition_selected": ["collect_all_cards"],
            "win_condition_must_be_reach_selected": "independently_in_each_board"})",
         {"\"goals.win_condition_must_be_reach_selected\"", "set by the scene"}},
        {"bad window setting",
         R"({"win_condition_selected": ["collect_all_cards"], "show_goals_window_at_start_selected": "often"})",
         {"\"goals.show_goals_window_at_start_selected\"", "only_on_first_board"}},
        {"misspelt field",
         R"({"win_condition_selected": ["collect_all_cards"], "win_target": 3})",
         {"\"goals.win_target\"", "unknown field"}},
        {"not an object", "[]", {"\"goals\"", "expected an object"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = board::parse_board(board_with_goals(c.goals, 6), "bad.json", "bad");
        EXPECT_FALSE(b);
        EXPECT_EQ(b.error.rfind("bad.json", 0), 0u) << b.error;
        for (const auto& s : c.says)
            EXPECT_NE(b.error.find(s), std::string::npos) << "\"" << s << "\" in: " << b.error;
    }
}

// Deck fields for a stage of three boards whose goals are counted over all of them. The target is
// left out so that each use can add its own, and there is no comma at the end, so the addition has
// to bring one.
constexpr const char* kSummedStage =
    R"("board_array_length": 3, "win_condition_must_be_reach_selected": "as_sum_of_all_boards_into_array",
       "win_condition_selected": ["collect_all_cards_in_n_boards"], "number_of_win_conditions": 1)";

TEST(Content, ASceneRefusesBoardGoalsItCannotPlayAndCountingThatCannotAddUp) {
    const auto tmp = fs::temp_directory_path() / ("pellavo-goals-" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    fs::create_directories(tmp / "boards");
    std::ofstream(tmp / "boards" / "ok.json") << board_text(kGoodCard);
    // The combo goal is valid for the board itself, 2 out of 4 cards, so any refusal below comes
    // from the scene that uses the board and not from the board file.
    std::ofstream(tmp / "boards" / "combo.json") << board_with_goals(
        R"({"win_condition_selected": ["collect_all_cards", "reach_this_combo_length"],
            "win_conditions_indispensable_selected": "just_one", "reach_this_combo_length_target": 2})",
        4);
    board::board_library lib(tmp / "boards");
    // Builds a scene whose first board is chosen by the caller and whose others are the plain one.
    // The count fills both arrayLength and the list, so these two agree and a case can only break
    // what it passes in more.
    auto scene = [&](const std::string& name, const std::string& rule, const std::string& first,
                     const std::string& more, int boards = 20) {
        std::string array = "\"" + first + "\"";
        for (int i = 1; i < boards; ++i) array += ", \"ok\"";
        return board::parse_scene(R"({"deck": {"main_rule_selected": ")" + rule +
                                      R"(", "boards_to_use_selected": "multiple", "arrayLength": )" +
                                      std::to_string(boards) + R"(,
            "board_array": [)" + array +
                                      R"(], "deck_card_left": 5, "card_back_sprite": "Textures/Cards/back_0",
            "background_image": "Textures/UI/table_0", )" +
                                      more + "}}",
                                  name + ".json", name, lib);
    };
    // The same board and run length are accepted under sum13, so the first case below, which
    // differs only in its rule, is refused because of chain.
    EXPECT_TRUE(scene("area_9", "sum13", "combo", R"("board_array_length": 20)"));
    struct Case {
        const char* what;
        // Holds the finished parse result: the scenes are parsed while the array is being filled,
        // and the loop below only looks at the outcomes.
        board::loaded<board::scene_design> s;
        std::vector<std::string> says;
    };
    // A refused goal is traced through both files: the scene's entry, the board's file and the
    // goal's place inside it. The too long run asks for 21 boards where 20 are named. An area may
    // not sum its goals over its boards, since each of them is a level of its own.
    const Case cases[] = {
        {"a combo goal under chain",
         scene("area_9", "chain", "combo", R"("board_array_length": 20)"),
         {"area_9.json", "\"deck.board_array[0]\"", "combo.json", "goals.win_condition_selected[1]",
          "chain"}},
        {"an area summing its goals",
         scene(
             "area_9", "sum13", "ok",
             R"("board_array_length": 20, "win_condition_must_be_reach_selected": "as_sum_of_all_boards_into_array")"),
         {"\"deck.win_condition_must_be_reach_selected\"", "independently_in_each_board"}},
        {"a run longer than the boards",
         scene("area_9", "sum13", "ok", R"("board_array_length": 21)"),
         {"\"deck.board_array_length\"", "names 20"}},
        // Board 1 would start with the stage's goal met: giving it up would count as a win.
        {"a stage goal the first board meets for all",
         scene("stage_9", "sum13", "ok",
               std::string(kSummedStage) + R"(, "collect_all_cards_in_n_boards_target": 1)", 3),
         {"\"deck.win_condition_selected[0]\"", "met after 1 of the stage's 3 boards",
          "board 2 would start with it already met"}},
    };
    // With a target of 3 the goal is met only when the third and last board is cleared, so no
    // board starts with it already met. Only the target differs from the refused case above.
    EXPECT_TRUE(scene("stage_9", "sum13", "ok",
                      std::string(kSummedStage) + R"(, "collect_all_cards_in_n_boards_target": 3)", 3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.s);
        for (const auto& w : c.says)
            EXPECT_NE(c.s.error.find(w), std::string::npos) << "\"" << w << "\" in: " << c.s.error;
    }
    fs::remove_all(tmp);
}

TEST_F(BoardTest, ALevelsBoardBringsItsOwnGoalsAndOneWithoutKeepsTheScenes) {
    auto plain = spread_board(6);
    // A copy of the template, so that giving it goals leaves the plain board without any.
    auto own = std::make_shared<board::board_template>(*spread_board(6));
    goals_design g;
    g.win_condition_selected = {win_condition::collect_all_cards, win_condition::reach_this_combo_length};
    // Set by hand, because the parser, which would take the number from the list, is not involved
    // here.
    g.number_of_win_conditions = 2;
    g.win_conditions_indispensable_selected = win_conditions_indispensable::just_one;
    g.reach_this_combo_length_target = 3;
    g.show_goals_window_at_start_selected = show_goals_window_at_start::always;
    own->goals = g;
    // Level 4 plays board 3, the plain one, and level 5 plays board 4, the one with its own goals.
    // Both are in the same area and use the same kind of scene, so a difference between them comes
    // from the board.
    for (int level : {4, 5}) {
        SCOPED_TRACE(level);
        DataManager::Data.CurrentLevel = level;
        DataManager::Data.currentArea = 1;
        auto s = scene_with(nullptr);
        s->main_rule_selected = board::main_rule::sum13;
        s->boards_to_use_selected = deck::boards_to_use::multiple;
        // Boards count from 0, so i == 4 is the board of level 5.
        for (int i = 0; i < 20; ++i) s->board_array.push_back(i == 4 ? own : plain);
        s->board_array_length = 20;
        // The scene says no to the goals window. If it opens on level 5, that can only come from
        // the board's own setting.
        s->show_goals_window_at_start_selected = show_goals_window_at_start::no;
        build(s);
        deal();
        ASSERT_EQ(d->current_board, level - 1);
        if (level == 5) {
            EXPECT_EQ(d->win_condition_selected, g.win_condition_selected);
            // One entry for each goal in use: the array has to follow the board's two goals and
            // not stay at the scene's one.
            EXPECT_EQ(d->win_conditions_satisfied.size(), 2u);
            EXPECT_EQ(d->reach_this_combo_length_target, 3);
            EXPECT_TRUE(d->goals_window_is_open) << "the board's window setting opens it on board 4";
            // Goal 1 is the second in the list; its text must show the board's own target of 3.
            EXPECT_EQ(d->goal_text(1), "Reach this combo: 3");
        } else {
            EXPECT_EQ(d->win_condition_selected,
                      std::vector<win_condition>{win_condition::collect_all_cards});
            EXPECT_EQ(d->win_conditions_satisfied.size(), 1u);
            EXPECT_FALSE(d->goals_window_is_open);
        }
        // The game is shut down and booted again so that the second level doesn't start with the
        // controller or the goals left by the first. The level and area are set again at the top
        // of the loop.
        pellavo::Engine::shutdown();
        test_support::boot_game(dir, 7);
    }
}

// The tutorial's hints fire on the first free card of their kind, so each kind must first come
// on the level the lessons are planned for, in the documented order; and each area is one run
// of its twenty boards.
TEST(Content, TheCampaignBringsEachObstacleFirstOnTheLevelItsHintTeachesIt) {
    const auto dir = board::content_dir();
    board::board_library lib(dir / "boards");
    // Maps each kind of obstacle to the lowest level that has it.
    std::map<std::string, int> first;
    for (int level = 1; level <= 60; ++level) {
        char name[16];
        // The level is padded to two digits to match the file names: 1 gives level_01 and 60 gives
        // level_60.
        std::snprintf(name, sizeof name, "level_%02d", level);
        auto b = lib.get(name);
        ASSERT_TRUE(b) << b.error;
        for (const board::card_design& c : b.value->cards) {
            // A card counts for one kind only: its type if that is not normal, otherwise its
            // padlock. A plain card leaves the name empty and is passed over.
            std::string kind;
            if (c.card_type_selected != card_class::card_type::normal)
                kind = board::name_of(c.card_type_selected);
            else if (c.padlock_model_selected != card::padlock_model::none)
                kind = board::name_of(c.padlock_model_selected);
            // emplace leaves an existing entry alone. As the levels go upwards, the level stored
            // first is the lowest one, and later cards of that kind change nothing.
            if (!kind.empty()) first.emplace(kind, level);
        }
    }
    const std::map<std::string, int> planned{{"web", 4},      {"bomb", 6},       {"up", 8},
                                             {"down", 8},     {"SnakeCard", 10}, {"KnifeCard", 10},
                                             {"WildCard", 12}};
    // The whole maps are compared, so it also fails when a planned kind is missing from the
    // campaign or when a kind without a planned level turns up.
    EXPECT_EQ(first, planned);
    for (const char* area : {"area_1", "area_2", "area_3"}) {
        auto s = board::load_scene_file(dir / "scenes" / (std::string(area) + ".json"), lib);
        ASSERT_TRUE(s) << s.error;
        // The run length and the number of boards are separate fields, and both have to be 20:
        // three areas of twenty give the 60 levels walked above.
        EXPECT_EQ(s.value->board_array_length, 20) << area;
        EXPECT_EQ(s.value->board_array.size(), 20u) << area;
    }
}
