// Keyboard play: the focus ring between the free cards, keys that stand for taps, a level won
// with keys alone, and the pointer aids (covered face-up cards dimmed and shaken).
#include "board/board_keys.hpp"
#include "board_support.hpp"
#include "frontend/dialog_action.hpp"
#include "frontend/play_settings.hpp"
#include "platform/kv_store.hpp"

using namespace board_test;
using board::focus_dir;
using nlohmann::json;
using pellavo::Vec2;

// Checks that a board can be played from the keyboard and that the focus ring, the hover lift and
// the dimming follow the input. The direction search is tested alone on bare points; the other
// tests need a dealt board. KeyboardBoard works on the scene directly: it feeds a key or a pointer
// move, steps a frame, then reads focus, hover and card faces. KeysAndTaps sends JSON commands
// instead and lets game time pass with an advance command before it compares boards. Focus and
// hover are card indices in both, with -1 for no card.
TEST(FocusDirection, NearestFreeCardThatWayOrNone) {
    // A plus: centre 0, right 1 (near) and 2 (far), left 3, up 4, down-right 5 (too far aside
    // for "down"? no: within the cone), far up-left 6.
    const std::vector<Vec2> pts{{0, 0}, {2, 0}, {4, 0.2f}, {-2, 0.5f}, {0, 2.5f}, {0.8f, -2}, {-6, 1}};
    // A want of -1 means no point lies that way. From 1 at (2, 0), right gives 2 at (4, 0.2); from
    // 2 nothing is further right. A from of -1, no starting card, must also give -1.
    struct Case {
        int from;
        focus_dir dir;
        int want;
    };
    const Case cases[] = {
        {0, focus_dir::right, 1}, {0, focus_dir::left, 3},  {0, focus_dir::up, 4},
        {0, focus_dir::down, 5},  {1, focus_dir::right, 2}, {2, focus_dir::right, -1},
        {3, focus_dir::left, 6},  {6, focus_dir::left, -1}, {4, focus_dir::up, -1},
        {5, focus_dir::down, -1}, {-1, focus_dir::up, -1},  {0, focus_dir::right, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(board::nearest_in_direction(pts, c.from, c.dir), c.want)
            << "from " << c.from << " dir " << static_cast<int>(c.dir);
    EXPECT_EQ(board::nearest_in_direction({{0, 0}}, 0, focus_dir::left), -1) << "a lone card";
}

namespace {

pellavo::KeyPress key(const char* name, bool ctrl = false) {
    pellavo::KeyPress k;
    k.name = name;
    k.ctrl = ctrl;
    return k;
}

}  // namespace

class KeyboardBoard : public BoardTest {
  protected:
    // Steps one frame after the key so that the board has handled it and the caller can read the
    // focus at once.
    void press(const char* name) {
        pellavo::input_key(key(name));
        step();
    }
    // Uses in_scene() without a null check, so a board must have been built first.
    int focus() const { return board::board_keys::in_scene()->focused(); }
};

TEST_F(KeyboardBoard, ArrowsWalkTheFreeCardsOfARowAndSkipCoveredOnes) {
    // Three free cards in a row, and a fourth card lying under the middle one.
    auto b = spread_board(3);
    // Appended last, so the row keeps its order c0, c1, c2. The walk below must pass from one to
    // the next without stopping on this card.
    b->cards.push_back(plain_card("under", -6.0f, 3.0f, 0.5f));
    build_board(b);
    deal();
    ASSERT_TRUE(d->player_can_move);
    board::board_keys* k = board::board_keys::in_scene();
    ASSERT_NE(k, nullptr);
    EXPECT_FALSE(k->ring_shown()) << "no ring before a key";
    press("right");  // the first arrow only shows the ring
    EXPECT_TRUE(k->ring_shown());
    const int first = focus();
    // The focus is -1 when no card has it, so this guards the at(first) lookup.
    ASSERT_GE(first, 0);
    EXPECT_TRUE(at(first).This_card_is_free());
    // Three presses reach c0 from any start in a row of three: two steps at most are needed, and a
    // surplus press must leave the focus there.
    for (int i = 0; i < 3; ++i) press("left");
    EXPECT_EQ(at(focus()).game_object().name(), "c0") << "the leftmost free card";
    press("right");
    EXPECT_EQ(at(focus()).game_object().name(), "c1");
    press("right");
    EXPECT_EQ(at(focus()).game_object().name(), "c2");
    press("right");
    EXPECT_EQ(at(focus()).game_object().name(), "c2") << "nothing further right: the focus stays";
    // No free card lies above the row, so up has no target and the focus stays, as it did at the
    // right end.
    press("up");
    EXPECT_EQ(at(focus()).game_object().name(), "c2");
    // The mouse takes over: the ring hides until the next key.
    pellavo::input_pointer_move({5, 5});
    step();
    EXPECT_FALSE(k->ring_shown());
    press("left");
    EXPECT_TRUE(k->ring_shown());
}

TEST_F(KeyboardBoard, ACoveredFaceUpCardIsDimmedShakenAndKnocksUnlessDimmingIsOff) {
    SoundClips::soundWrongCard = pellavo::AudioClip("SoundOgg/soundWrongCard");
    auto b = spread_board(2);
    b->cards.push_back(plain_card("under", -8.0f, 3.0f, 0.5f));
    // Without this the covered card could lie face down, and the dimming under test concerns
    // covered cards that show their face.
    b->cards.back().always_face_up = true;
    build_board(b);
    deal();
    card& under = named("under");
    ASSERT_TRUE(under.face_up);
    ASSERT_FALSE(under.This_card_is_free());
    step();
    EXPECT_LT(under.my_face->color.r, 1.0f) << "dimmed while covered";
    EXPECT_EQ(named("c1").my_face->color.r, 1.0f) << "a free card is not dimmed";
    // Taken just before the tap, so the check counts one new knock whatever was played earlier.
    const int knocks = plays_of("SoundOgg/soundWrongCard");
    pellavo::tap_object(under.game_object());
    step();
    EXPECT_EQ(plays_of("SoundOgg/soundWrongCard"), knocks + 1) << "the wrong-card knock";
    EXPECT_TRUE(under.game_object().active_in_hierarchy()) << "and it stays on the board";

    frontend::set_dim_blocked_cards(false);
    step();
    EXPECT_EQ(under.my_face->color.r, 1.0f) << "drawn as before with the option off";
    // Off is stored as 2, not 0, because a missing key reads as 0 and would look the same as a
    // player's choice.
    EXPECT_EQ(pellavo::prefs().get_int(frontend::kDimBlockedKey), 2);
    frontend::set_dim_blocked_cards(true);
    step();
    EXPECT_LT(under.my_face->color.r, 1.0f);
}

// Each key against the tap it stands for, on two boots of the same deal.
class KeysAndTaps : public ProtocolTest {
  protected:
    // Boots afresh, clears the opening windows, sends one action and returns the board state 1.5
    // seconds later. An action may carry focus_first, a marker for this helper: the ring is then
    // shown first, so that the key and its tap both act on the focused card.
    json board_after(const json& action) {
        EXPECT_TRUE(boot(1)["ok"]);
        // The lessons are done: the first one holds the stock until its marked card is played.
        for (auto&& done : DataManager::Data.Tutorials) done = true;
        ask({{"cmd", "advance"}, {"seconds", 6.0}});
        settle_dialogs();
        if (action.contains("focus_first")) {
            ask({{"cmd", "key"}, {"key", "left"}});  // the ring shows on the focused card
            const int f = board::board_keys::in_scene()->focused();
            EXPECT_GE(f, 0);
            // Works on a copy: the marker is removed before sending, and a tap_card gets the
            // focused index, the card that Enter or Space would act on.
            json tap = action;
            tap.erase("focus_first");
            if (tap["cmd"] == "tap_card") tap["index"] = f;
            ask(tap);
        } else {
            ask(action);
        }
        ask({{"cmd", "advance"}, {"seconds", 1.5}});
        json b = ask({{"cmd", "state"}})["board"];
        // Focus and hover tell which input was used last, not how the game stands, so they are
        // left out of the comparison.
        for (const char* k : {"focus", "hover"}) b.erase(k);
        return b;
    }
    // Presses Enter until no dialog is counted and the goals window is shut; that window has its
    // own flag, so both are tested. Ten rounds at most, so a dialog that ignores Enter cannot hang
    // the test.
    void settle_dialogs() {
        for (int i = 0;
             i < 10 && (DialogAction::NumDialogShown() > 0 || deck::this_deck->goals_window_is_open); ++i) {
            ask({{"cmd", "key"}, {"key", "enter"}});
            ask({{"cmd", "advance"}, {"seconds", 1.0}});
        }
    }
};

TEST_F(KeysAndTaps, EachKeyLeavesTheStateItsTapLeaves) {
    struct Pair {
        json by_key, by_tap;
    };
    const Pair pairs[] = {
        {{{"cmd", "key"}, {"key", "enter"}, {"focus_first", true}},
         {{"cmd", "tap_card"}, {"focus_first", true}}},
        {{{"cmd", "key"}, {"key", "space"}, {"focus_first", true}},
         {{"cmd", "tap_card"}, {"focus_first", true}}},
        {{{"cmd", "key"}, {"key", "d"}}, {{"cmd", "tap_stock"}}},
        {{{"cmd", "key"}, {"key", "tab"}}, {{"cmd", "tap_stock"}}},
        {{{"cmd", "key"}, {"key", "p"}}, {{"cmd", "tap_pile"}}},
    };
    // Both runs start from their own boot, so nothing one action did can leak into the other's
    // board.
    for (const Pair& p : pairs) {
        const json a = board_after(p.by_key);
        const json b = board_after(p.by_tap);
        EXPECT_EQ(a, b) << p.by_key.dump();
    }
    // The key did something: a draw changes the stock.
    const json before = board_after({{"cmd", "advance"}, {"seconds", 0.0}});
    // The board it is compared with took a zero-second advance as its action, so the two runs
    // differ by the draw alone. Without this check the pairs above would also match if neither the
    // key nor the tap did anything.
    const json drawn = board_after({{"cmd", "key"}, {"key", "d"}});
    EXPECT_NE(before["stock_left"], drawn["stock_left"]);
}

TEST_F(KeysAndTaps, LevelOneIsWonWithKeysAlone) {
    ASSERT_TRUE(ask(
        {{"cmd", "boot"}, {"data_dir", dir.string()}, {"seed", 1}, {"now", 1700000000}, {"level", 1}})["ok"]);
    ask({{"cmd", "advance"}, {"seconds", 6.0}});
    ASSERT_TRUE(deck::this_deck->goals_window_is_open);
    ask({{"cmd", "key"}, {"key", "enter"}});  // the goals window's OK
    ask({{"cmd", "advance"}, {"seconds", 2.0}});
    // A failed ASSERT returns from this lambda, not from the test, so play goes on after a refused
    // key.
    auto send_key = [&](const char* name) {
        json r = ask({{"cmd", "key"}, {"key", name}});
        ASSERT_TRUE(r["ok"]) << r.dump();
    };
    int keys = 0;
    // The cap ends a game that makes no progress. Rounds spent waiting for player_can_move count
    // towards it too.
    for (int round = 0; round < 600; ++round) {
        if (DialogAction::NumDialogShown() > 0) break;  // the result screen
        json b = ask({{"cmd", "state"}})["board"];
        if (b["player_win"].get<bool>() || b["current_total_card_on_board"] == 0) break;
        if (!b["player_can_move"].get<bool>()) {
            ask({{"cmd", "advance"}, {"seconds", 0.2}});
            continue;
        }
        // Indices into the cards array that can be played now. They stay valid while the arrows
        // walk, since moving the focus plays nothing.
        const auto moves = b["moves"].get<std::vector<int>>();
        if (moves.empty()) {
            ASSERT_GT(b["stock_left"].get<int>(), 0) << "stuck";
            send_key("d");
            ++keys;
            ask({{"cmd", "advance"}, {"seconds", 0.6}});
            continue;
        }
        send_key("left");  // shows the ring, or moves it
        ++keys;
        // Walk the focus towards the first playable card.
        // The playable card that lies on the most others frees the most.
        int target = moves.front(), best = -1;
        // Counts how often m appears in the covered_by lists: if cards 1 and 2 both name card 4,
        // then 4 scores 2. Starting from -1 lets a card that covers nothing be chosen, and the
        // strict comparison keeps the earlier card on a tie.
        for (int m : moves) {
            int covers = 0;
            for (const json& c : b["cards"])
                for (const json& k : c["covered_by"]) covers += k.get<int>() == m;
            if (covers > best) best = covers, target = m;
        }
        // Steers by comparing positions, up to 16 times with one or two keys a time. Failing to
        // arrive is allowed for after the loop.
        for (int tries = 0; tries < 16; ++tries) {
            const int f = board::board_keys::in_scene()->focused();
            if (f == target) break;
            json s = ask({{"cmd", "state"}})["board"];
            const json& from = s["cards"][f];
            const json& to = s["cards"][target];
            const double dx = to["x"].get<double>() - from["x"].get<double>();
            const double dy = to["y"].get<double>() - from["y"].get<double>();
            // The longer axis goes first: with dx 2 and dy -1 the key is right, and down is the
            // fallback.
            const char* dir =
                std::abs(dx) >= std::abs(dy) ? (dx > 0 ? "right" : "left") : (dy > 0 ? "up" : "down");
            send_key(dir);
            ++keys;
            // An unchanged focus means there was no free card that way, so the shorter axis is
            // tried before the next round.
            if (board::board_keys::in_scene()->focused() == f) {
                const char* other =
                    std::abs(dx) >= std::abs(dy) ? (dy > 0 ? "up" : "down") : (dx > 0 ? "right" : "left");
                send_key(other);
                ++keys;
            }
        }
        const int f = board::board_keys::in_scene()->focused();
        // The target is a preference: Enter is pressed on whichever playable card the walk ended
        // on.
        if (std::find(moves.begin(), moves.end(), f) == moves.end()) {
            // Unreachable this way: any playable focused card will do; else draw.
            send_key("d");
        } else {
            send_key("enter");
        }
        ++keys;
        ask({{"cmd", "advance"}, {"seconds", 0.6}});
    }
    ask({{"cmd", "advance"}, {"seconds", 3.0}});
    json b = ask({{"cmd", "state"}})["board"];
    EXPECT_TRUE(b["player_win"].get<bool>()) << b["current_total_card_on_board"] << " cards left";
    EXPECT_GT(keys, 21);
}

TEST_F(KeyboardBoard, FourColourSuitsRedrawClubsAndDiamondsOnTheBoard) {
    build_board(spread_board(8));
    deal();
    // A null sprite reads as an empty path, so comparing does not dereference it.
    auto path = [](const pellavo::Sprite& s) { return s ? s->path : std::string(); };
    EXPECT_EQ(path(d->face_sprite(0, 4)).find("/four/"), std::string::npos) << "off by default";
    // No step runs between this call and the checks on the dealt cards, so the redraw has to
    // happen inside the call.
    frontend::set_four_colour_suits(true);
    EXPECT_NE(path(d->face_sprite(0, 4)).find("Cards/four/"), std::string::npos) << "clubs";
    EXPECT_NE(path(d->face_sprite(2, 11)).find("Cards/four/"), std::string::npos) << "diamonds";
    // Spades and hearts must come straight from the normal deck table, not from a second copy in
    // the four-colour set.
    EXPECT_EQ(path(d->face_sprite(1, 4)), path(d->card_deck_sprite[1][4])) << "spades as they were";
    EXPECT_EQ(path(d->face_sprite(3, 4)), path(d->card_deck_sprite[3][4])) << "hearts as they were";
    // The cards already dealt take the new faces at once.
    for (auto& r : d->cards_on_board)
        if (r->face_up) {
            EXPECT_EQ(path(r->my_face->sprite), path(d->face_sprite(r->my_suit, r->my_rank)));
        }
    frontend::set_four_colour_suits(false);
    for (auto& r : d->cards_on_board)
        if (r->face_up) {
            EXPECT_EQ(r->my_face->sprite->path.find("/four/"), std::string::npos);
        }
}

TEST_F(KeyboardBoard, TheFreeCardUnderTheMouseLiftsAndSettlesWhenTheMouseLeaves) {
    auto b = spread_board(2);
    b->cards.push_back(plain_card("under", -8.0f, 3.0f, 0.5f));
    b->cards.back().always_face_up = true;
    build_board(b);
    deal();
    // Aims half a world unit above the card's position and goes through the camera, because the
    // pointer takes screen coordinates.
    auto over = [&](const card& c) {
        const pellavo::Vec3 p = c.transform().position();
        pellavo::input_pointer_move(pellavo::main_camera().world_to_screen({p.x, p.y + 0.5f}));
        step();
    };
    board::board_keys* k = board::board_keys::in_scene();
    card& c1 = named("c1");
    over(c1);
    ASSERT_GE(k->hovered(), 0);
    EXPECT_EQ(&at(k->hovered()), &c1);
    EXPECT_GT(c1.my_face->transform().local_position().y, 0.0f) << "lifted";
    json state = board::board_state();
    EXPECT_EQ(state["hover"], k->hovered());
    over(named("under"));  // c0 lies on it: c0 lifts, never the covered card
    EXPECT_EQ(&at(k->hovered()), &named("c0"));
    EXPECT_EQ(named("under").my_face->transform().local_position().y, 0.0f);
    pellavo::input_pointer_move({1900, 1060});  // the empty table
    step();
    EXPECT_EQ(k->hovered(), -1);
    EXPECT_EQ(c1.my_face->transform().local_position().y, 0.0f) << "back in place";
    // Lifts c1 again first; it was already down, so the key would otherwise have nothing to undo.
    // The pointer then stays on the card while the key clears the hover.
    over(c1);
    press("left");  // a key hides the lift: the ring leads
    EXPECT_EQ(k->hovered(), -1);
    EXPECT_EQ(c1.my_face->transform().local_position().y, 0.0f);
}

TEST_F(KeyboardBoard, AtRestTheAidsAskForNoFramesAndAMouseMoveWakesThem) {
    build_board(spread_board(3));
    deal();
    // Lets the board come to rest before the idle state is read.
    step(5);
    board::board_keys* k = board::board_keys::in_scene();
    // Infinity means no update is wanted until input arrives; 0 means one is due now.
    EXPECT_EQ(k->update_due_in(), std::numeric_limits<double>::infinity()) << "the desktop may sleep";
    pellavo::input_pointer_move({400, 300});
    step();  // the move is delivered
    step();
    EXPECT_EQ(k->update_due_in(), std::numeric_limits<double>::infinity());
    pellavo::input_pointer_move({420, 300});
    // Takes in the waiting move without running the board's update, which would answer it and
    // return the due time to infinity before it could be read.
    pellavo::detail::input_begin_frame();
    EXPECT_EQ(k->update_due_in(), 0.0);
}
