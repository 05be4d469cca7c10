// Drag and drop of board cards through the automation protocol on the real game: a drop on the
// pile or on a partner plays as the click would, a drop anywhere else or a refused one flies the
// card back, nothing is carried under a dialog, a dialog opening mid-drag puts the card back and
// its release does nothing, a drop during another card's flight is taken as a click would be, and
// the keys carry a card too. The card's object never moves: only its pictures do.
#include <string>
#include <vector>

#include "board/card_drag.hpp"
#include "board/deck.hpp"
#include "input_support.hpp"

namespace input_test {
namespace {

using Drag = GameProtocol;

std::vector<int> free_cards(const json& s) {
    std::vector<int> out;
    for (const auto& c : s["board"]["cards"])
        if (c["active"] == true && c["free"] == true && c["face_up"] == true) out.push_back(c["index"]);
    return out;
}

bool in(const json& list, int i) {
    for (const auto& v : list)
        if (v == i) return true;
    return false;
}

// Once a drag is over: nothing lifted, and every card's pictures back on it, drawn as before.
void expect_all_down(const json& s) {
    EXPECT_TRUE(s["board"]["drag"].is_null()) << s["board"]["drag"].dump();
    deck* d = deck::this_deck;
    ASSERT_NE(d, nullptr);
    for (const auto& r : d->cards_on_board) {
        const card* c = r.get();
        if (!c || !c->my_face) continue;
        const pellavo::Vec3 p = c->my_face->transform().local_position();
        EXPECT_EQ(p.x, 0.0f) << c->game_object().name();
        EXPECT_LT(c->my_face->sorting_order, 30) << c->game_object().name();
        if (c->my_back) EXPECT_EQ(c->my_back->transform().local_position().x, 0.0f);
    }
}

}  // namespace

TEST_F(Drag, UnderChainADropOnThePilePlaysAndEveryOtherDropFliesBack) {
    json s = play(5);
    const json moves = s["board"]["moves"];
    ASSERT_FALSE(moves.empty());
    const int fits = moves[0];
    int misfit = -1, other = -1;
    for (int i : free_cards(s)) {
        if (!in(moves, i) && misfit < 0) misfit = i;
        if (i != fits && other < 0) other = i;
    }
    ASSERT_GE(other, 0);

    struct Case {
        const char* what;
        int card;
        json to;
    };
    std::vector<Case> back = {{"onto another card", fits, {{"card", other}}},
                              {"onto the table", fits, json::array({960, 600})}};
    if (misfit >= 0) back.push_back({"a card that does not fit, onto the pile", misfit, "pile"});
    for (const Case& c : back) {
        SCOPED_TRACE(c.what);
        const json before = board_digest(state(), true);
        const json a = ok({{"cmd", "drag"}, {"card", c.card}, {"to", c.to}});
        EXPECT_EQ(a["picked_up"], c.card);
        EXPECT_EQ(a["drop"]["back"], true);
        EXPECT_TRUE(state()["board"]["drag"]["returning"] == true) << "it flies back";
        advance(1.5);
        EXPECT_EQ(board_digest(state(), true), before);
        expect_all_down(state());
    }
    // Out onto the table and back onto its own place: nothing to play there either.
    {
        const json before = board_digest(state(), true);
        ok({{"cmd", "drag"}, {"card", fits}, {"to", json::array({960, 600})}, {"hold", true}});
        const json a = ok({{"cmd", "drag"}, {"to", {{"card", fits}}}});
        EXPECT_EQ(a["drop"]["back"], true);
        advance(1.5);
        EXPECT_EQ(board_digest(state(), true), before);
    }

    // Held over the pile, the card is drawn there above everything, while its object stays put.
    const json home = s["board"]["cards"][fits];
    json a = ok({{"cmd", "drag"}, {"card", fits}, {"to", "pile"}, {"hold", true}});
    EXPECT_EQ(a["carrying"], fits);
    s = state();
    EXPECT_EQ(s["board"]["drag"]["over"], "pile");
    EXPECT_EQ(s["board"]["cards"][fits]["x"], home["x"]);
    EXPECT_EQ(s["board"]["cards"][fits]["active"], true);
    EXPECT_EQ(s["board"]["current"], state()["board"]["current"]) << "nothing played yet";
    {
        card* c = deck::this_deck->GetCardByIndex(fits);
        EXPECT_GE(c->my_face->sorting_order, 30) << "drawn over the table's cards and the flights";
    }
    // Let go: played as a click plays it, its flight starting where it was let go.
    a = ok({{"cmd", "drag"}, {"to", "pile"}, {"seconds", 0}});
    EXPECT_EQ(a["drop"]["on"], "pile");
    EXPECT_EQ(a["drop"]["back"], false);
    s = state();
    EXPECT_EQ(s["board"]["cards"][fits]["active"], false);
    EXPECT_EQ(s["board"]["current"]["board_card"], fits);
    EXPECT_EQ(s["board"]["undo"]["records"], 1);
    advance(1.5);
    expect_all_down(state());
}

TEST_F(Drag, AClickOnACardStillPlaysItAtOnce) {
    json s = play(5);
    const int fits = s["board"]["moves"][0];
    const json at = screen_of(s["board"]["cards"][fits]["name"].get<std::string>());
    // A press and a release a few points apart, under the drag threshold, in one request.
    ok({{"cmd", "drag"},
        {"from", at},
        {"to", json::array({at[0].get<float>() + 6, at[1].get<float>() + 4})}});
    s = state();
    EXPECT_EQ(s["board"]["cards"][fits]["active"], false);
    EXPECT_EQ(s["board"]["current"]["board_card"], fits);
}

TEST_F(Drag, UnderThePairingRulesADropOnItsPartnerOrOnThePileRemovesThePair) {
    // A deal with a pair of free cards (sum 13, no king) and a free card that pairs with the pile.
    for (int seed = 1; seed < 40; ++seed) {
        json s = play(25, {{"seed", seed}});
        ASSERT_EQ(s["board"]["rule"], "sum13");
        const std::vector<int> free = free_cards(s);
        const json cards = s["board"]["cards"];
        auto rank = [&](int i) { return cards[i]["rank"].get<int>(); };
        auto plain = [&](int i) {
            return cards[i]["type"] == "normal" && cards[i]["joker"] == "none" &&
                   cards[i]["padlock"] == "none";
        };
        int a = -1, b = -1, lone = -1;
        for (int i : free)
            for (int j : free)
                if (i < j && plain(i) && plain(j) && rank(i) != 12 && rank(i) + rank(j) == 11 && a < 0)
                    a = i, b = j;
        if (a < 0) continue;
        for (int i : free)
            if (i != a && i != b && plain(i) && rank(i) != 12 && rank(i) + rank(a) != 11) lone = i;
        if (lone < 0) continue;
        SCOPED_TRACE("seed " + std::to_string(seed));

        // Not a partner: the pick it made goes with the refusal, and the card flies back.
        const json before = board_digest(state(), true);
        json r = ok({{"cmd", "drag"}, {"card", a}, {"to", {{"card", lone}}}});
        EXPECT_EQ(r["drop"]["back"], true);
        advance(1.5);
        EXPECT_EQ(board_digest(state(), true), before);

        // Another card picked first: the drop pairs the carried card with its target all the same.
        ok({{"cmd", "tap_card"}, {"index", lone}});
        EXPECT_EQ(state()["board"]["selected"]["board_card"], lone);
        r = ok({{"cmd", "drag"}, {"card", a}, {"to", {{"card", b}}}});
        EXPECT_EQ(r["drop"]["on"], b);
        EXPECT_EQ(r["drop"]["back"], false);
        advance(1.5);
        s = state();
        EXPECT_EQ(s["board"]["cards"][a]["active"], false);
        EXPECT_EQ(s["board"]["cards"][b]["active"], false);
        EXPECT_EQ(s["board"]["cards"][lone]["active"], true);
        EXPECT_TRUE(s["board"]["selected"].is_null());
        expect_all_down(s);

        // Onto the pile: a free card that pairs with the pile's top card takes it off with it.
        const int top = s["board"]["current"]["rank"];
        int with_pile = -1;
        for (int i : free_cards(s))
            if (plain(i) && rank(i) != 12 && rank(i) + top == 11) with_pile = i;
        if (with_pile >= 0) {
            const std::size_t pile = s["board"]["pile"].size();
            r = ok({{"cmd", "drag"}, {"card", with_pile}, {"to", "pile"}});
            EXPECT_EQ(r["drop"]["on"], "pile");
            advance(1.5);
            s = state();
            EXPECT_EQ(s["board"]["cards"][with_pile]["active"], false);
            EXPECT_EQ(s["board"]["pile"].size(), pile - 1);
        }
        return;
    }
    FAIL() << "no deal of the first seeds has a free pair";
}

TEST_F(Drag, NothingIsCarriedUnderADialogAndADialogOpeningMidDragPutsTheCardBack) {
    json s = play(5);
    const int fits = s["board"]["moves"][0];
    const json before = board_digest(s, true);

    // Under the pause dialog the press reaches nothing: no carry, no play.
    ok({{"cmd", "key"}, {"key", "escape"}});
    advance(1.1);
    json a = ok({{"cmd", "drag"}, {"card", fits}, {"to", "pile"}});
    EXPECT_EQ(a["layer"], "pause");
    EXPECT_FALSE(a.contains("picked_up"));
    EXPECT_TRUE(state()["board"]["drag"].is_null());
    ok({{"cmd", "press"}, {"button", "continue"}});
    advance(1.0);
    EXPECT_EQ(board_digest(state(), true), before);

    // Held over the pile when the pause opens (Escape, as a player would press it): the card flies
    // back, and letting go over the pile afterwards plays nothing, under the dialog or after it.
    a = ok({{"cmd", "drag"}, {"card", fits}, {"to", "pile"}, {"hold", true}});
    ASSERT_EQ(a["carrying"], fits);
    ok({{"cmd", "key"}, {"key", "escape"}});
    s = state();
    EXPECT_EQ(s["dialogs"][0]["name"], "pause");
    EXPECT_EQ(s["board"]["drag"]["returning"], true);
    a = ok({{"cmd", "drag"}, {"to", "pile"}});
    EXPECT_FALSE(a.contains("drop")) << a.dump();
    ok({{"cmd", "press"}, {"button", "continue"}});
    advance(1.0);
    EXPECT_EQ(board_digest(state(), true), before);
    expect_all_down(state());

    // The same with a window the game opens by itself (the goals window) while the card is held.
    a = ok({{"cmd", "drag"}, {"card", fits}, {"to", "pile"}, {"hold", true}});
    ASSERT_EQ(a["carrying"], fits);
    pellavo::start_routine(*deck::this_deck, deck::this_deck->Update_goals_window(0));
    advance(0.1);
    EXPECT_EQ(layer_names().back(), "goals");
    ok({{"cmd", "drag"}, {"to", "pile"}});
    ok({{"cmd", "goals_ok"}});
    advance(1.0);
    EXPECT_EQ(board_digest(state(), true), before);
    expect_all_down(state());
}

TEST_F(Drag, ADropDuringAnotherCardsFlightIsTakenAsAClickWouldBe) {
    // A deal where one free card, played, makes another free card fit: the second is dropped on
    // the pile while the first is still flying there.
    for (int seed = 1; seed < 40; ++seed) {
        json s = play(5, {{"seed", seed}});
        const json cards = s["board"]["cards"];
        int first = -1, second = -1;
        for (const auto& m : s["board"]["moves"])
            for (int j : free_cards(s)) {
                const int r1 = cards[m.get<int>()]["rank"], r2 = cards[j]["rank"];
                const int gap = (r1 - r2 + 13) % 13;
                if (j != m && (gap == 1 || gap == 12) && cards[j]["type"] == "normal" &&
                    cards[j]["padlock"] == "none" && first < 0)
                    first = m, second = j;
            }
        if (first < 0) continue;
        SCOPED_TRACE("seed " + std::to_string(seed));
        ok({{"cmd", "tap_card"}, {"index", first}});
        EXPECT_EQ(state()["board"]["player_can_move"], false) << "the first card is flying";
        const json a = ok({{"cmd", "drag"}, {"card", second}, {"to", "pile"}, {"seconds", 0}});
        EXPECT_EQ(a["drop"]["on"], "pile");
        advance(2);
        s = state();
        EXPECT_EQ(s["board"]["cards"][first]["active"], false);
        EXPECT_EQ(s["board"]["cards"][second]["active"], false);
        EXPECT_EQ(s["board"]["current"]["board_card"], second);
        EXPECT_EQ(s["board"]["undo"]["records"], 2);
        expect_all_down(s);
        return;
    }
    FAIL() << "no deal of the first seeds has two cards to play in a row";
}

TEST_F(Drag, TheKeysCarryTheFocusedCardToThePile) {
    json s = play(5);
    const json moves = s["board"]["moves"];
    // The focus on a card that fits: arrows until the ring is on one.
    ok({{"cmd", "key"}, {"key", "right"}});
    int focused = state()["board"]["focus"]["card"];
    for (const char* dir : {"right", "left", "up", "down", "right", "down"})
        for (int i = 0; i < 8 && !in(moves, focused); ++i) {
            ok({{"cmd", "key"}, {"key", dir}});
            focused = state()["board"]["focus"]["card"];
        }
    ASSERT_TRUE(in(moves, focused));
    const json before = board_digest(state(), true);

    // M lifts it over the pile; Escape puts it back.
    EXPECT_EQ(ok({{"cmd", "key"}, {"key", "m"}})["taken"], true);
    s = state();
    EXPECT_EQ(s["board"]["drag"]["by"], "keys");
    EXPECT_EQ(s["board"]["drag"]["card"], focused);
    EXPECT_EQ(s["board"]["drag"]["over"], "pile");
    ok({{"cmd", "key"}, {"key", "escape"}});
    EXPECT_TRUE(state()["dialogs"].empty()) << "Escape puts the card back rather than pausing";
    advance(1.0);
    EXPECT_EQ(board_digest(state(), true), before);
    expect_all_down(state());

    // M again, and Enter drops it on the pile: played.
    ok({{"cmd", "key"}, {"key", "m"}});
    ok({{"cmd", "key"}, {"key", "enter"}});
    s = state();
    EXPECT_EQ(s["board"]["cards"][focused]["active"], false);
    EXPECT_EQ(s["board"]["current"]["board_card"], focused);
    advance(1.5);
    expect_all_down(state());
}

TEST_F(Drag, BadDragRequestsAreRefusedNamingTheField) {
    play(5);
    const json a = ask({{"cmd", "drag"}, {"card", 999}, {"to", "pile"}});
    EXPECT_EQ(a["ok"], false);
    EXPECT_NE(a["error"].get<std::string>().find("card"), std::string::npos) << a.dump();
    const json b = ask({{"cmd", "drag"}, {"card", 0}, {"to", "nowhere"}});
    EXPECT_EQ(b["ok"], false);
    EXPECT_NE(b["error"].get<std::string>().find("'to'"), std::string::npos) << b.dump();
    const json c = ask({{"cmd", "drag"}, {"to", "pile"}});
    EXPECT_EQ(c["ok"], false) << "nothing held and no start";
    ok({{"cmd", "drag"}, {"from", json::array({100, 100})}, {"to", json::array({120, 130})}, {"hold", true}});
    const json d = ask({{"cmd", "drag"}, {"from", json::array({100, 100})}, {"to", json::array({120, 130})}});
    EXPECT_EQ(d["ok"], false) << "a drag is held";
    ok({{"cmd", "drag"}, {"to", json::array({120, 130})}});
}

}  // namespace input_test
