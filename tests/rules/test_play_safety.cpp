// Taps at awkward moments, made through the automation protocol on small boards: during the
// deal, on a card already spinning out, while two flights overlap, on the last stock card; the
// pile's spin-out beside the next pick's marker; jokers in the chain move list; what covered_by
// reports.
#include "platform/automation.hpp"
#include "rules/score_automation.hpp"
#include "rules_support.hpp"

using namespace rules_test;
using nlohmann::json;

namespace {

class PlaySafety : public RulesTest {
  protected:
    void SetUp() override {
        RulesTest::SetUp();
        board::register_board_automation();
        rules::register_score_automation();
    }
    void TearDown() override {
        pellavo::detail::clear_automation_registry();
        RulesTest::TearDown();
    }

    // Builds the scene and runs only its first frame: the deal has begun, nothing has landed.
    template <typename Setup>
    deck* start_deal(deck::main_rule rule, const std::vector<card_plan>& cards,
                     const std::vector<std::pair<int, int>>& stock, Setup setup) {
        auto s = std::make_shared<board::scene_design>();
        s->name = "rules_test";
        s->main_rule_selected = rule;
        s->boards_to_use_selected = deck::boards_to_use::current_only;
        s->board = make_board(cards);
        s->deck_card_left = static_cast<int>(stock.size());
        d = board::build_play_scene(s);
        d->give_an_useful_card_not_less_than_n_new_card_from_the_deck = 100;
        setup(*d);
        step();
        for (std::size_t i = 0; i < stock.size() && i < d->deck_cards.size(); ++i)
            d->deck_cards[i] = new_card_class(stock[i].first, stock[i].second);
        return d;
    }

    static json ask(json req) { return pellavo::Automation::handle(req); }
    static json board_state() { return ask({{"cmd", "state"}})["board"]; }
    void p_tap_card(int n) {
        ask({{"cmd", "tap_card"}, {"index", index_of(n)}});
        collect_scores();
    }
    void p_tap_stock() { ask({{"cmd", "tap_stock"}}); }
    void p_tap_pile() {
        ask({{"cmd", "tap_pile"}});
        collect_scores();
    }
    void p_advance(double s) {
        ask({{"cmd", "advance"}, {"seconds", s}});
        collect_scores();
    }
    int active_cards() const {
        int n = 0;
        for (auto& c : d->cards_on_board) n += c->game_object().active_self();
        return n;
    }
    pellavo::GameObject* live_object(const std::string& name) const {
        for (pellavo::GameObject* g : pellavo::Engine::world().objects())
            if (!g->destroyed() && g->active_in_hierarchy() && g->name() == name) return g;
        return nullptr;
    }
};

struct DealCase {
    const char* name;
    deck::main_rule rule;
};

class TapsDuringTheDeal : public PlaySafety, public ::testing::WithParamInterface<DealCase> {};

}  // namespace

// Before the landing no card knows what covers it, so every card would count as free: a King, a
// pair, a wild card could leave mid-deal, and a draw would move the stock under the first flip.
TEST_P(TapsDuringTheDeal, DoNothingUntilTheFirstFlip) {
    card_plan wild = at(4, 0, 2);
    wild.type = card_type::WildCard;
    const std::vector<card_plan> cards = {at(0, 0, 12), at(1, 1, 5), at(2, 2, 5),
                                          at(3, 3, 6),  wild,        over(0, 1, 7)};
    start_deal(GetParam().rule, cards, {{1, 3}, {2, 9}, {3, 10}}, [](deck&) {});
    const int n = static_cast<int>(cards.size());
    // Taps all through the deal, the goals window that opens when it lands and the first flip,
    // each in its own frame; the window is closed by its OK once it has taken some taps.
    int taps = 0, taps_on_window = 0;
    while (!d->game_started && taps < 1000) {
        if (d->goals_window_is_open && ++taps_on_window > 20) {
            ASSERT_TRUE(ask({{"cmd", "goals_ok"}})["ok"]);
            continue;
        }
        const int k = taps++ % (n + 2);
        if (k < n)
            p_tap_card(k);
        else if (k == n)
            p_tap_stock();
        else
            p_tap_pile();
    }
    ASSERT_GT(taps, 60);
    ASSERT_GT(taps_on_window, 20) << "the shipped default opens the goals window on the first board";
    settle_until_can_move();
    settle();
    const json b = board_state();
    EXPECT_EQ(b["current_total_card_on_board"], n);
    EXPECT_EQ(active_cards(), n);
    EXPECT_EQ(b["stock_left"], 3);
    EXPECT_EQ(d->current_deck_position, 0) << "the first flip draws stock card 0";
    ASSERT_EQ(b["pile"].size(), 1u);
    EXPECT_EQ(b["pile"][0]["rank"], 3);
    EXPECT_EQ(b["pile"][0]["suit"], 1);
    EXPECT_TRUE(scores.empty());
    EXPECT_EQ(plays_of("SoundOgg/soundKnifeKillSnake"), 0);
    EXPECT_TRUE(b["player_can_move"]);
}

INSTANTIATE_TEST_SUITE_P(EveryRule, TapsDuringTheDeal,
                         ::testing::Values(DealCase{"chain", deck::main_rule::chain},
                                           DealCase{"sum13", deck::main_rule::sum13},
                                           DealCase{"matchSameRank", deck::main_rule::matchSameRank}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaySafety, ALoneKingSpinningOutTakesNoSecondTap) {
    play(deck::main_rule::sum13, {at(0, 0, 12), at(1, 1, 3)}, {{2, 9}, {3, 9}});
    p_tap_card(0);
    p_advance(0.1);
    // Mid-spin the King is still on the table but no longer free, nor a move.
    json b = board_state();
    EXPECT_TRUE(b["cards"][index_of(0)]["active"]);
    EXPECT_FALSE(b["cards"][index_of(0)]["free"]);
    for (auto& m : b["moves"]) EXPECT_NE(m.get<int>(), index_of(0));
    p_tap_card(0);
    p_advance(0.1);
    p_tap_card(0);
    settle();
    b = board_state();
    EXPECT_EQ(b["current_total_card_on_board"], 1);
    EXPECT_EQ(active_cards(), 1);
    EXPECT_EQ(scores, std::vector<int>{4}) << "scored once";
    EXPECT_EQ(DataManager::Streak, 1);
    EXPECT_EQ(plays_of("SoundOgg/soundKnifeKillSnake"), 1);
    EXPECT_TRUE(b["player_can_move"]);
}

TEST_F(PlaySafety, APairCardSpinningOutCannotBePickedOrPairedAgain) {
    play(deck::main_rule::matchSameRank, {at(0, 0, 6), at(1, 1, 6), at(2, 2, 6), at(3, 3, 1)},
         {{2, 9}, {3, 9}});
    p_tap_card(0);
    p_tap_card(1);  // the pair starts its spin-out
    p_advance(0.1);
    p_tap_card(0);  // ignored: on its way out
    EXPECT_TRUE(d->selected_card->is_empty());
    p_tap_card(2);  // a first pick, not a partner of the leaving card
    // Shown once the pair has left (the old scene showed the pick at once, mid-spin).
    settle();
    EXPECT_EQ(d->selected_card->board_card.get(), &planned_card(2));
    const json b = board_state();
    EXPECT_EQ(b["current_total_card_on_board"], 2);
    EXPECT_EQ(active_cards(), 2);
    EXPECT_TRUE(active(2));
    EXPECT_EQ(plays_of("SoundOgg/soundKnifeKillSnake"), 2);
}

// Two chain plays in flight at once: the first landing must not hand control back while the
// second card still flies, or a draw slips in and the second landing clears its count.
TEST_F(PlaySafety, ControlWaitsForTheLastFlight) {
    play(deck::main_rule::chain, {at(0, 0, 4), at(1, 1, 5), at(2, 2, 10)}, {{2, 3}, {3, 8}, {1, 8}},
         [](deck& dk) { dk.enhanced_animation = true; });
    p_tap_card(0);  // a 5 on the 4
    step(4);
    p_tap_card(1);  // a 6 on the 5, while the 5 still flies
    ASSERT_NE(live_object("ghost_card_clone"), nullptr);
    int frames_with_control_in_flight = 0;
    for (int f = 0; f < 240 && live_object("ghost_card_clone"); ++f) {
        if (d->player_can_move) {
            ++frames_with_control_in_flight;
            p_tap_stock();  // a draw here would be cleared by the second landing
        } else {
            step();
        }
    }
    EXPECT_EQ(frames_with_control_in_flight, 0);
    settle();
    json b = board_state();
    EXPECT_EQ(b["current_total_card_on_board"], 1);
    EXPECT_TRUE(b["player_can_move"]);
    EXPECT_EQ(b["stock_left"], 3) << "no draw while a card flew";
    EXPECT_EQ(b["current"]["rank"], 5);
    // After both landings a draw that covers the 6 (nothing plays on it) counts, and stays counted.
    p_tap_stock();
    settle();
    b = board_state();
    EXPECT_EQ(b["stock_left"], 2);
    EXPECT_EQ(b["unused_card_count"], 1);
}

// The pile's card spins out on its own object; the selection marker is free for the next pick.
TEST_F(PlaySafety, ThePileSpinsOutOnItsOwnAndTheNextPickKeepsItsMarker) {
    play(deck::main_rule::sum13, {at(0, 0, 4), at(1, 1, 2), at(2, 2, 8)}, {{3, 7}, {3, 9}});
    p_tap_card(0);  // a 5, for the 8 on the pile
    p_tap_pile();
    pellavo::GameObject* spin = live_object("pile_spin");
    ASSERT_NE(spin, nullptr) << "the pile card spins out where it lay";
    EXPECT_NE(spin, &d->ghost_card->game_object());
    p_advance(0.1);
    p_tap_card(1);  // the next pick, while the pile card still spins
    // The pick shows once the spin has landed (the old scene marked it at once, mid-spin).
    EXPECT_LT(spin->transform().local_scale().x, 1.0f) << "still spinning, shrinking";
    settle();
    EXPECT_EQ(live_object("pile_spin"), nullptr) << "gone once its spin is over";
    EXPECT_EQ(d->selected_card->board_card.get(), &planned_card(1));
    ASSERT_TRUE(d->ghost_card->game_object().active_self()) << "the spin's end leaves the marker alone";
    EXPECT_FLOAT_EQ(d->ghost_card->position().x, planned_card(1).transform().position().x);
    EXPECT_FLOAT_EQ(d->ghost_card->local_scale().x, 1.0f);
}

TEST_F(PlaySafety, TheLastStockTapDeselectsAndEmptiesThePile) {
    play(deck::main_rule::sum13, {at(0, 0, 4), at(1, 1, 2)}, {{3, 9}});
    ASSERT_EQ(d->deck_card_left, 1);
    p_tap_card(0);
    ASSERT_TRUE(d->ghost_card->game_object().active_self());
    p_tap_stock();
    json b = board_state();
    EXPECT_TRUE(b["selected"].is_null());
    EXPECT_TRUE(b["current"].is_null());
    EXPECT_FALSE(d->ghost_card->game_object().active_self()) << "no marker over an unselected card";
    EXPECT_FALSE(d->target_new_card->enabled()) << "the pile shows no card that can be paired";
}

TEST_F(PlaySafety, TheLastStockTapUnmarksAMarkedPile) {
    play(deck::main_rule::matchSameRank, {at(0, 0, 4)}, {{3, 4}});
    p_tap_pile();
    ASSERT_TRUE(d->target_deck_scrip->is_selected());
    p_tap_stock();
    EXPECT_FALSE(d->target_deck_scrip->is_selected());
    EXPECT_FALSE(d->target_deck_scrip->selected->game_object().active_self());
}

// Jokers play by colour, not rank: the chain move list and the stalemate follow the tap.
TEST_F(PlaySafety, ChainMovesAndStalemateAgreeWithJokerTaps) {
    card_plan joker = at(0, 100, 9);
    joker.joker = joker_type::normal;
    card_plan red_joker = at(1, 101, 9);
    red_joker.joker = joker_type::red;
    play(deck::main_rule::chain, {joker, red_joker, at(2, 1, 11)}, {{2, 0}, {0, 3}});
    p_tap_stock();  // a black 4, the last card: the stalemate check runs now
    settle_until_can_move();
    settle();
    json b = board_state();
    ASSERT_EQ(b["stock_left"], 1);
    EXPECT_EQ(b["moves"], json::array({index_of(0)})) << "the normal joker plays; the red one not on black";
    EXPECT_FALSE(offers_shown()) << "no stalemate while a tap would play";
    p_tap_card(1);
    settle();
    EXPECT_TRUE(active(1)) << "the red joker is refused on a black card";
    p_tap_card(0);
    settle();
    EXPECT_FALSE(active(0));
    // A joker on the pile takes any plain card; the red joker accepts it (its suit is 100).
    b = board_state();
    EXPECT_EQ(b["moves"], json::array({index_of(1), index_of(2)}));
    EXPECT_FALSE(offers_shown());
    p_tap_card(2);
    settle();
    EXPECT_FALSE(active(2));
    b = board_state();
    EXPECT_TRUE(b["moves"].empty()) << "a red joker on a black Queen: nothing plays";
    EXPECT_TRUE(offers_shown());
}

TEST_F(PlaySafety, CoveredByListsOnlyTheCardsStillLyingOnIt) {
    play(deck::main_rule::chain, {at(0, 0, 9), over(0, 1, 4)}, {{2, 3}, {3, 9}});
    json b = board_state();
    EXPECT_EQ(b["cards"][index_of(0)]["covered_by"], json::array({index_of(1)}));
    p_tap_card(1);
    settle();
    b = board_state();
    EXPECT_EQ(b["cards"][index_of(0)]["covered_by"], json::array());
    EXPECT_TRUE(b["cards"][index_of(0)]["free"]);
}

// Flights use the ghost card too: under the pairing rules the pick keeps its marker through a
// wild card's flight, and a King taken off the pile takes the pick's marker with the pick.
TEST_F(PlaySafety, APickKeepsItsMarkerThroughAFlightAndLosesItWithThePick) {
    card_plan wild = at(1, 0, 2);
    wild.type = card_type::WildCard;
    play(deck::main_rule::sum13, {at(0, 0, 4), wild, at(2, 1, 2)}, {{1, 4}, {2, 12}, {3, 9}},
         [](deck& dk) { dk.enhanced_animation = true; });
    p_tap_card(0);
    p_tap_card(1);  // the wild card flies to the pile; the 5 stays picked
    ASSERT_NE(live_object("ghost_card_clone"), nullptr);
    auto marks_pick = [&] {
        return d->ghost_card->game_object().active_self() &&
               d->ghost_card_SpriteRenderer->sprite == d->card_selected_sprite &&
               std::abs(d->ghost_card->position().x - planned_card(0).transform().position().x) < 1e-4f;
    };
    EXPECT_TRUE(marks_pick()) << "during the flight";
    settle();
    EXPECT_FALSE(active(1));
    EXPECT_EQ(d->selected_card->board_card.get(), &planned_card(0));
    EXPECT_TRUE(marks_pick()) << "after the landing";

    // A King drawn onto the pile under sum13 is tapped away: the pick goes, its marker too.
    p_tap_stock();
    settle_until_can_move();
    ASSERT_EQ(d->current_deck_card->rank, 12);
    p_tap_card(2);
    ASSERT_TRUE(d->ghost_card->game_object().active_self());
    p_tap_pile();
    EXPECT_TRUE(d->selected_card->is_empty());
    EXPECT_FALSE(d->ghost_card->game_object().active_self());
}

TEST_F(PlaySafety, AReplayDuringSpinOutsStartsTheBoardClean) {
    play(deck::main_rule::sum13, {at(0, 0, 4), at(1, 1, 2)}, {{3, 7}, {3, 9}});
    p_tap_card(0);
    p_tap_pile();
    p_advance(0.1);
    ASSERT_NE(live_object("pile_spin"), nullptr);
    d->Restart(true);
    settle_until_can_move();
    EXPECT_EQ(live_object("pile_spin"), nullptr) << "the cut-short spin stays hidden with the new pile";
    // The card that was spinning out is back, and the old spin's end no longer counts it off.
    settle();
    EXPECT_TRUE(active(0));
    EXPECT_EQ(d->current_total_card_on_board, 2);
    EXPECT_EQ(d->moves_running, 0);
}
