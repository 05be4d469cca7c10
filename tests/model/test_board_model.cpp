// The board model alone: taps under each rule with its obstacles and boosters, the bombs' clock,
// and undo, as tables over small boards.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/booster_logic.hpp"
#include "model_support.hpp"

using namespace model_test;
using model::Event;
using model::Input;
using model::Refusal;

namespace {

// Two cards on top, each lying on one card below it: 0 (a 6) on 2 (a 5), 1 (a 10) on 3 (a 9).
// Ranks count from 0 (Ace).
model::Board chain_board() {
    // The pile starts on rank 6 and the draws bring 8, then 3. So card 0 (rank 5) plays at once
    // and frees card 2 (rank 4), which follows it, while card 1 (rank 9) has to wait for the 8.
    return board(rules::kChain, {{0, 5, {2}}, {1, 9, {3}}, {2, 4}, {3, 8}}, {f(0, 6), f(1, 8), f(2, 3)});
}

}  // namespace

TEST(BoardModel, ChainTapsPlayRefuseOrAreBlocked) {
    // Each row is a list of taps and the state they lead to. The refusal is that of the last tap;
    // an earlier tap that went wrong shows in the cards gone or in the pile's top.
    struct Row {
        const char* what;
        std::vector<Input> taps;
        Refusal last;
        std::vector<int> gone;
        int pile_top_rank;
    };
    // Pile starts on 6 (index 0 of the stock).
    const Row rows[] = {
        {"a rank next to the pile's goes onto it", {card(0)}, Refusal::none, {0}, 5},
        {"the card under it is then free", {card(0), card(2)}, Refusal::none, {0, 2}, 4},
        {"a rank three away says no", {card(1)}, Refusal::wrong_card, {}, 6},
        {"a covered card says no", {card(2)}, Refusal::covered, {}, 6},
        {"a drawn card takes its neighbour", {stock(), card(1)}, Refusal::none, {1}, 9},
        {"a card already gone", {card(0), card(0)}, Refusal::no_such_card, {0}, 5},
        {"the pile does nothing under chain", {pile()}, Refusal::nothing_to_do, {}, 6},
    };
    for (const Row& r : rows) {
        // A new model for each row, so the rows do not depend on one another or on their order.
        model::Model m{chain_board()};
        model::Events e;
        for (const Input& in : r.taps) e = model::apply(m, in);
        EXPECT_EQ(e.refused, r.last) << r.what;
        // Cards stay in the vector when they leave the board and are just marked inactive, so
        // indexes keep their meaning. Comparing sets makes the order within a row irrelevant.
        std::set<int> gone;
        for (std::size_t i = 0; i < m.board.cards.size(); ++i)
            if (!m.board.cards[i].active) gone.insert(static_cast<int>(i));
        EXPECT_EQ(gone, std::set<int>(r.gone.begin(), r.gone.end())) << r.what;
        EXPECT_EQ(m.board.pile.back().rank, r.pile_top_rank) << r.what;
    }
}

// Card 0 (rank 5) goes onto the 6 and card 2 (rank 4) onto the 5, so the second card is paid at
// streak 2. The draw sets the streak to 0 but leaves the coins already earned.
TEST(BoardModel, StreakPaysEachCardAndADrawEndsIt) {
    model::Model m{chain_board()};
    EXPECT_TRUE(model::apply(m, card(0)).accepted());
    EXPECT_TRUE(model::apply(m, card(2)).accepted());
    EXPECT_EQ(m.board.streak, 2);
    EXPECT_EQ(m.board.coins, rules::streak_value(1) + rules::streak_value(2));
    EXPECT_TRUE(model::apply(m, stock()).accepted());
    EXPECT_EQ(m.board.streak, 0);
    EXPECT_EQ(m.board.coins, rules::streak_value(1) + rules::streak_value(2));
}

TEST(BoardModel, PairingPicksPairsAndRefuses) {
    // sum13: ranks adding to 11 (face values to 13); 12 is the King.
    const std::vector<Spec> cards = {{0, 3}, {1, 8}, {2, 12}, {3, 5, {4}}, {0, 7}};
    // pick is the index of the card waiting for a partner, or -1 for none. pile_size starts at 1,
    // so 0 means the pile's card went with a pair.
    struct Row {
        const char* what;
        int rule;
        std::vector<Input> taps;
        std::vector<int> gone;
        int pick;
        int pile_size;
    };
    // Worked sums: cards 0 and 1 have ranks 3 + 8 = 11 and go; cards 0 and 3 have 3 + 5 = 8 and do
    // not. The order matters with the pile: card 0 and then the pile removes both, but pile, card
    // 0, pile leaves card 0 picked and the pile's card in place, although their ranks add to 11.
    const Row rows[] = {
        {"a tap picks", rules::kSum13, {card(0)}, {}, 0, 1},
        {"the pick tapped again is dropped", rules::kSum13, {card(0), card(0)}, {}, -1, 1},
        {"two cards making 13 go", rules::kSum13, {card(0), card(1)}, {0, 1}, -1, 1},
        {"a wrong partner drops the pick", rules::kSum13, {card(0), card(3)}, {}, -1, 1},
        {"a King goes alone", rules::kSum13, {card(0), card(2)}, {2}, -1, 1},
        // The pile's rank 8 pairs with card 0's rank 3.
        {"the pile's card pairs with the pick", rules::kSum13, {card(0), pile()}, {0}, -1, 0},
        {"the pile tapped first is marked, then unmarked",
         rules::kSum13,
         {pile(), card(0), pile()},
         {},
         0,
         1},
        {"same rank pairs equal ranks only", rules::kMatchSameRank, {card(0), card(1)}, {}, -1, 1},
        {"a covered card is not picked", rules::kSum13, {card(4)}, {}, -1, 1},
    };
    for (const Row& r : rows) {
        model::Model m{board(r.rule, cards, {f(1, 8), f(2, 2)})};
        // The refusals are not looked at here: a wrong partner is judged by the dropped pick and
        // the cards left on the board.
        for (const Input& in : r.taps) model::apply(m, in);
        std::set<int> gone;
        for (std::size_t i = 0; i < m.board.cards.size(); ++i)
            if (!m.board.cards[i].active) gone.insert(static_cast<int>(i));
        EXPECT_EQ(gone, std::set<int>(r.gone.begin(), r.gone.end())) << r.what;
        EXPECT_EQ(m.board.pick, r.pick) << r.what;
        EXPECT_EQ(static_cast<int>(m.board.pile.size()), r.pile_size) << r.what;
    }
}

TEST(BoardModel, PairPaysBothCardsAndCountsTheCombo) {
    // Two pairs are on offer: ranks 3 + 8 on the board, and then card 2's 4 with the 7 on the
    // pile.
    model::Model m{board(rules::kSum13, {{0, 3}, {1, 8}, {2, 4}}, {f(3, 7)})};
    model::apply(m, card(0));
    model::apply(m, card(1));
    // One pair moves the streak on by two, a step for each card, while the combo counts the pair
    // once.
    EXPECT_EQ(m.board.coins, rules::streak_value(1) + rules::streak_value(2));
    EXPECT_EQ(m.board.combo, 1);
    // The pile's card pays a fixed amount.
    model::apply(m, card(2));
    // Read after card 2 is picked, so the difference is what the pair itself pays: the third
    // streak step for the board card plus the pile's fixed amount.
    const int before = m.board.coins;
    EXPECT_TRUE(model::apply(m, pile()).accepted());
    EXPECT_EQ(m.board.coins - before, rules::streak_value(3) + m.board.pile_card_score);
}

TEST(BoardModel, WebsTakeHitsUnderEachRule) {
    // Chain: the pile's top card flies at a webbed card it would take (pile-kill).
    {
        // The web takes 2 hits and the card under it has rank 5, so a 4 or a 6 on the pile can be
        // thrown at it.
        model::Model m{board(rules::kChain, {{0, 5, {}, rules::kNormalType, 0, rules::kWeb, 2}},
                             {f(1, 6), f(1, 9), f(1, 4)})};
        EXPECT_TRUE(model::apply(m, stock()).accepted());  // pile: 6, 9
        // The pile shows 9, no neighbour of 5, so the throw is refused and the web keeps its 2
        // hits.
        EXPECT_EQ(model::apply(m, card(0)).refused, Refusal::wrong_card);
        model::apply(m, stock());  // 6, 9, 4
        const auto e = model::apply(m, card(0));
        EXPECT_TRUE(e.has(Event::pile_kill));
        // The 4 is used up by the throw: the pile goes from 3 cards to 2 and the web from 2 hits
        // to 1, and the card stays on the board.
        EXPECT_EQ(m.board.cards[0].hp, 1);
        EXPECT_EQ(m.board.pile.size(), 2u);
        EXPECT_EQ(m.board.cards[0].active, true);
    }
    // The pile's only card: the stock gives the next one at once.
    {
        // Here the 6 is the whole pile, and the web takes a single hit.
        model::Model m{board(rules::kChain, {{0, 5, {}, rules::kNormalType, 0, rules::kWeb, 1}},
                             {f(1, 6), f(2, 9), f(1, 2)})};
        const auto e = model::apply(m, card(0));
        EXPECT_TRUE(e.has(Event::pile_kill));
        EXPECT_TRUE(e.has(Event::drawn));
        EXPECT_EQ(m.board.pile.size(), 1u);
        // The throw empties the pile and the 9 comes up in its place: the position in the stock
        // goes from 0 to 1 and the cards left from 3 to 2. The 9 is no neighbour of rank 5, so the
        // next tap is refused as for an ordinary card.
        EXPECT_EQ(m.board.pos, 1);
        EXPECT_EQ(m.board.deck_card_left, 2);
        EXPECT_EQ(m.board.cards[0].hp, 0);
        // The web is gone: now it plays as an open card.
        EXPECT_EQ(model::apply(m, card(0)).refused, Refusal::wrong_card);
    }
    // Pairing: a pair with a webbed card takes a hit off the web and leaves the card.
    {
        // Three cards of rank 5, the first under a web with one hit. That hit costs card 1, so
        // card 2 is needed to take card 0 away.
        model::Model m{board(rules::kMatchSameRank,
                             {{0, 5, {}, rules::kNormalType, 0, rules::kWeb, 1}, {1, 5}, {2, 5}}, {f(1, 1)})};
        model::apply(m, card(1));
        EXPECT_TRUE(model::apply(m, card(0)).accepted());
        EXPECT_FALSE(m.board.cards[1].active);
        EXPECT_TRUE(m.board.cards[0].active);
        EXPECT_EQ(m.board.cards[0].hp, 0);
        // With the web at 0 hits, an ordinary pair takes both cards and empties the board.
        model::apply(m, card(2));
        model::apply(m, card(0));
        EXPECT_TRUE(m.board.won());
    }
}

TEST(BoardModel, KnifeTakesTheFirstFreeSnake) {
    model::Model m{
        board(rules::kSum13,
              {{0, 1, {}, rules::kKnifeCard}, {0, 2, {}, rules::kSnakeCard}, {0, 3, {}, rules::kSnakeCard}},
              {f(1, 1)})};
    // A snake cannot be picked by itself; it takes the knife to remove it.
    EXPECT_EQ(model::apply(m, card(1)).refused, Refusal::wrong_card);
    const auto e = model::apply(m, card(0));
    ASSERT_TRUE(e.has(Event::knife));
    EXPECT_FALSE(m.board.cards[0].active);
    // Both snakes are free, and the one with the lower index goes. The knife is spent along with
    // it.
    EXPECT_FALSE(m.board.cards[1].active);
    EXPECT_TRUE(m.board.cards[2].active);
}

TEST(BoardModel, BoostersArmTakeOrRefuse) {
    // Card 0 is free under a web of 2 hits, card 1 is covered by card 2, and card 2 is free
    // without a web, so each booster has a card it can take and one it cannot.
    const std::vector<Spec> cards = {{0, 5, {}, rules::kNormalType, 0, rules::kWeb, 2}, {1, 3}, {2, 8, {1}}};
    struct Row {
        const char* what;
        std::vector<Input> taps;
        Refusal last;
        // The counts stand in the order destroy one, destroy some, key, shuffle.
        std::array<int, model::kBoosterKinds> charges;
        // The booster waiting for a card, or -1. A charge is spent when the booster acts, not when
        // it is armed: disarming keeps it, and a key tapped on a card without a web stays armed
        // with its charge.
        int armed;
    };
    const Row rows[] = {
        {"destroy_one arms and takes a covered card",
         {bonus(model::kDestroyOne), card(1)},
         Refusal::none,
         {0, 1, 1, 0},
         -1},
        {"a second tap on the button disarms",
         {bonus(model::kDestroyOne), bonus(model::kDestroyOne)},
         Refusal::none,
         {1, 1, 1, 0},
         -1},
        {"the key needs a web",
         {bonus(model::kKey), card(2)},
         Refusal::wrong_card,
         {1, 1, 1, 0},
         model::kKey},
        {"the key takes one hit", {bonus(model::kKey), card(0)}, Refusal::none, {1, 1, 0, 0}, -1},
        {"no charge, nothing", {bonus(model::kShuffle)}, Refusal::no_charge, {1, 1, 1, 0}, -1},
        {"destroy_some takes free unwebbed cards at once",
         {bonus(model::kDestroySome)},
         Refusal::none,
         {1, 0, 1, 0},
         -1},
    };
    for (const Row& r : rows) {
        model::Board b = board(rules::kChain, cards, {f(1, 1)});
        // The shuffle starts with no charge, which its row needs to be refused.
        b.charges = {1, 1, 1, 0};
        model::Model m{b};
        model::Events e;
        for (const Input& in : r.taps) e = model::apply(m, in);
        EXPECT_EQ(e.refused, r.last) << r.what;
        EXPECT_EQ(m.board.charges, r.charges) << r.what;
        EXPECT_EQ(m.board.armed, r.armed) << r.what;
    }
}

// The key takes one hit off a web, but this booster removes the card whatever hits are left, here
// 2. It is the last card, so the same tap wins the board.
TEST(BoardModel, DestroyOneOnAWebbedCardTakesItsWebWithIt) {
    model::Board b = board(rules::kChain, {{0, 5, {}, rules::kNormalType, 0, rules::kWeb, 2}}, {f(1, 1)});
    b.charges = {1, 0, 0, 0};
    model::Model m{b};
    model::apply(m, bonus(model::kDestroyOne));
    const auto e = model::apply(m, card(0));
    EXPECT_TRUE(e.has(Event::board_won));
    EXPECT_TRUE(m.board.won());
}

TEST(BoardModel, ShufflePlacesEveryCardOnItsOwnSpot) {
    // A placing that gives up leaves no two cards on one spot.
    for (int count : {2, 5, 20, 40})
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            pellavo::RandomStream rng(seed);
            bool gave_up = false;
            const auto spot = obstacles::shuffle_spots(count, rng, &gave_up);
            std::set<int> taken(spot.begin(), spot.end());
            // These three checks together prove a permutation: count different values with 0 the
            // lowest and count - 1 the highest can only be 0 to count - 1, one each.
            EXPECT_EQ(static_cast<int>(taken.size()), count) << count << " seed " << seed;
            EXPECT_EQ(*taken.begin(), 0);
            EXPECT_EQ(*taken.rbegin(), count - 1);
        }
    // On a board: the cards end on the spots they had between them, and covering follows.
    std::vector<Spec> cards;
    // Cards 6 to 11 lie on cards 0 to 5, so six cards are free and six are covered before the
    // shuffle.
    for (int i = 0; i < 12; ++i)
        cards.push_back({i % 4, i, i >= 6 ? std::vector<int>{i - 6} : std::vector<int>{}});
    model::Board b = board(rules::kChain, cards, {f(1, 1)});
    b.charges = {0, 0, 0, 1};
    model::Model m{b};
    ASSERT_TRUE(model::apply(m, bonus(model::kShuffle)).has(Event::shuffled));
    std::set<int> spots(m.board.spot_of.begin(), m.board.spot_of.end());
    EXPECT_EQ(spots.size(), 12u);
    int free = 0;
    for (int i = 0; i < 12; ++i) free += m.board.free(i) ? 1 : 0;
    // Covering belongs to the spots, not to the cards, so there are still six free cards wherever
    // each card ends up.
    EXPECT_EQ(free, 6);
}

TEST(BoardModel, BombStepsOnlyWhileFreeAndExplodes) {
    // Two equal bombs, one free and one under card 2, so the ticks show what covering does to the
    // clock.
    model::Model m{board(rules::kChain,
                         {{0, 5, {}, rules::kNormalType, 0, rules::kBomb, 2},
                          {1, 7, {}, rules::kNormalType, 0, rules::kBomb, 2},
                          {2, 1, {1}}},
                         {f(1, 1)})};
    model::Events e;
    // 1.5 seconds take one hit off the free bomb. The half second left over and the 0.5 of the
    // next tick make the second step, which brings it to 0.
    model::tick(m, 1.5f, &e);
    EXPECT_EQ(m.board.cards[0].hp, 1);
    EXPECT_EQ(m.board.cards[1].hp, 2);  // covered: its clock waits
    EXPECT_EQ(m.board.cards[1].bomb_time, 0.0f);
    EXPECT_FALSE(m.board.exploded);
    model::tick(m, 0.5f, &e);
    EXPECT_TRUE(m.board.exploded);
    EXPECT_TRUE(e.has(Event::exploded));
    EXPECT_EQ(model::apply(m, stock()).refused, Refusal::board_over);
    // Undo is refused as well, so an explosion cannot be taken back.
    EXPECT_EQ(model::apply(m, undo()).refused, Refusal::board_over);
}

TEST(BoardModel, UndoRestoresEveryMoveExactly) {
    // Each move from a position, then undone, gives the position back (covering, stream, streak,
    // coins, charges, row and wild card included).
    std::vector<Spec> cards = {
        {0, 5, {}, rules::kNormalType, 0, rules::kWeb, 1}, {1, 7}, {2, 8, {1}}, {3, 10}, {0, 2, {3}},
        {1, 6, {}, rules::kNormalType, 0, rules::kUp},     {2, 4}, {3, 3},      {0, 9}};
    // Each of the 13 moves is tried under all three rules, though not every one is possible under
    // each. The taps that make a move under one rule may be refused under another.
    for (int rule : {rules::kChain, rules::kSum13, rules::kMatchSameRank}) {
        model::Board b = board(rule, cards, {f(1, 6), f(2, 8), f(0, 4), f(3, 3)});
        b.charges = {1, 1, 1, 1};
        b.wild_free = true;
        b.row = {f(-99, 4)};
        b.draw.n = 1;
        std::vector<std::vector<Input>> moves = {{stock()},
                                                 {card(6)},
                                                 {card(1), card(3)},
                                                 {card(8), card(8)},
                                                 {card(6), pile()},
                                                 {card(3)},
                                                 {card(7), card(6)},
                                                 {bonus(model::kShuffle)},
                                                 {bonus(model::kDestroySome)},
                                                 {bonus(model::kKey), card(0)},
                                                 {bonus(model::kDestroyOne), card(4)},
                                                 {{Input::wild_card, -1}},
                                                 {{Input::wild_row, 0}}};
        for (const auto& taps : moves) {
            model::Model m{b};
            // The draw puts one record in the history before the move, so the undo has to take
            // back the move and leave the draw alone.
            model::apply(m, stock());
            const model::Board start = m.board;
            const std::size_t records = m.history.size();
            for (const Input& in : taps) model::apply(m, in);
            if (m.history.size() == records) continue;  // not a move under this rule
            // Two taps still make one record. Under chain, card 8 (rank 9) goes onto the 8 drawn
            // above, and the second tap finds it gone and adds nothing.
            EXPECT_EQ(m.history.size(), records + 1) << rule << " " << model::input_name(taps.back());
            const auto e = model::apply(m, undo());
            EXPECT_TRUE(e.has(Event::undone));
            EXPECT_TRUE(same(m.board, start))
                << rule << " " << model::input_name(taps.front()) << " " << model::input_name(taps.back());
            // same() does not compare the spots directly, so they are checked here; the shuffle is
            // the move that changes them.
            EXPECT_EQ(m.board.spot_of, start.spot_of);
        }
    }
}

TEST(BoardModel, UndoingADrawGivesBackTheStreakAndTheCoinsComeBack) {
    model::Model m{chain_board()};
    model::apply(m, card(0));
    model::apply(m, card(2));
    const int coins = m.board.coins;
    model::apply(m, stock());
    EXPECT_EQ(m.board.streak, 0);
    // The draw had set the streak to 0; its undo brings back 2 and leaves the coins, because a
    // draw pays nothing.
    model::apply(m, undo());
    EXPECT_EQ(m.board.streak, 2);
    EXPECT_EQ(m.board.coins, coins);
    // The second undo takes back card 2, leaving the coins of card 0 alone.
    const auto e = model::apply(m, undo());
    EXPECT_EQ(m.board.coins, rules::streak_value(1));
    bool refund = false;
    // has() looks for a kind of event, and here the amount matters too, so the list is searched
    // for a coins event that gives back what the second card paid.
    for (const Event& x : e.list)
        refund = refund || (x.kind == Event::coins && x.a == -rules::streak_value(2));
    EXPECT_TRUE(refund);
}

TEST(BoardModel, NoMoveWipesEarlierRecords) {
    // The pile's only card thrown at a web, a King off the pile: each is one more record, and
    // undoing them all gives the first board back.
    model::Model m{board(rules::kChain,
                         {{0, 5, {}, rules::kNormalType, 0, rules::kWeb, 1}, {1, 7}, {2, 8, {1}}},
                         {f(1, 7), f(2, 9), f(1, 2), f(0, 3)})};
    const model::Board start = m.board;
    model::apply(m, card(2));  // 8 onto 7
    model::apply(m, card(1));  // 7 onto 8
    model::apply(m, stock());  // 9
    model::apply(m, stock());  // 2
    model::apply(m, stock());  // 3
    // Two plays and three draws, each with its own record.
    EXPECT_EQ(m.history.size(), 5u);
    while (!m.history.empty()) model::apply(m, undo());
    EXPECT_TRUE(same(m.board, start));

    // Ranks 3 + 8 = 11 make the pair, and the pile's rank 12 is a King, which goes alone when
    // tapped.
    model::Model k{board(rules::kSum13, {{0, 3}, {1, 8}, {2, 4}}, {f(1, 12), f(2, 5)})};
    model::apply(k, card(0));
    model::apply(k, card(1));
    EXPECT_TRUE(model::apply(k, pile()).has(Event::king_removed));
    // One record for the pair and one for the King: picking the first card of a pair does not add
    // a record of its own.
    EXPECT_EQ(k.history.size(), 2u);
}

TEST(BoardModel, CheckChangesNothingAndAgreesWithApply) {
    // Card 9 is beyond the four cards of the board, bonus(3) has no charge and undo has no
    // history, so refusals are compared as well as moves.
    std::vector<Input> inputs = {card(0), card(1), card(2),  card(3),  card(9),
                                 stock(), pile(),  bonus(0), bonus(3), {Input::wild_card, -1},
                                 undo()};
    for (int rule : {rules::kChain, rules::kSum13}) {
        model::Model m{chain_board()};
        m.board.rule = rule;
        m.board.charges = {1, 0, 0, 0};
        for (const Input& in : inputs) {
            const model::Board before = m.board;
            const Refusal said = model::check(m, in);
            EXPECT_TRUE(same(m.board, before));
            // The tap is made on a copy, so m stays at the starting position and each input is
            // judged from the same board.
            model::Model copy = m;
            EXPECT_EQ(model::apply(copy, in).refused, said) << rule << " " << model::input_name(in);
        }
    }
}
