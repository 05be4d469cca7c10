// The rule tables as plain functions: every row of the next-rank test, the joker table and the
// web table, and the pair-aware move search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/match_logic.hpp"

using namespace rules;

namespace {

// Builds a face with an ordinary card as the default. Ranks run from 0 for the Ace to 12 for the
// King, so F(0, 4) is a 5. Suits 0 and 1 are the black clubs and spades, 2 and 3 the red diamonds
// and hearts; the jokers in the tables carry 100, 101 and 102 in place of a suit.
face F(int suit, int rank, int type = kNormalType, int joker = kNoJoker) {
    return face{suit, rank, type, joker};
}
// A default-made face stands for no card: an empty selection or an empty pile. The tables expect
// it to fit nothing by rank.
const face kEmpty{};

// Turns an action into a word so that a failed row prints "play" against "refuse" rather than two
// numbers. A new action needs its own case here: expected and actual value both pass through this
// function, and two unnamed ones would both read "?".
const char* name(tap_action a) {
    switch (a) {
        case tap_action::play:
            return "play";
        case tap_action::refuse:
            return "refuse";
        case tap_action::compare:
            return "compare";
        case tap_action::match:
            return "match";
        case tap_action::select_then_match:
            return "select_then_match";
        case tap_action::select_then_refuse:
            return "select_then_refuse";
    }
    return "?";
}
// The same for the web table. The overload is picked by the enum type, so both tables can use
// name() in their checks.
const char* name(web_action a) {
    switch (a) {
        case web_action::nothing:
            return "nothing";
        case web_action::pile_kill:
            return "pile_kill";
        case web_action::refuse:
            return "refuse";
        case web_action::damage:
            return "damage";
        case web_action::compare:
            return "compare";
    }
    return "?";
}

}  // namespace

// Goes through all 13 x 13 = 169 pairs and holds both functions to the same formula, because the
// tap and the move search must agree on which cards are neighbours.
TEST(NextRank, EveryRankAgainstEveryRank) {
    // (r - s) mod 13 is 1 or 12: Ace and King are neighbours.
    for (int r = 0; r <= 12; ++r)
        for (int s = 0; s <= 12; ++s) {
            // The % operator keeps the sign of its left side, so 13 is added before the second %.
            // For an Ace on a King, (0 - 12) % 13 is -12, which becomes 1; for an Ace on a 2, -1
            // becomes 12.
            int d = ((r - s) % 13 + 13) % 13;
            EXPECT_EQ(next_rank(r, s), d == 1 || d == 12) << "r=" << r << " s=" << s;
            EXPECT_EQ(chain_move_rank(r, s), d == 1 || d == 12) << "r=" << r << " t=" << s;
        }
}

TEST(NextRank, NamedCasesAndTheEmptyCard) {
    struct Row {
        int r, s;
        bool ok;
    };
    // Covers the wrap between Ace and King in both directions, equal ranks, and gaps of two: 0
    // against 11 and 12 against 1 show that the wrap reaches just one step. The rank -99 is
    // refused whichever card is put on it.
    const Row rows[] = {
        {0, 12, true},   {0, 1, true},     {12, 0, true},   {12, 11, true}, {6, 5, true},
        {6, 7, true},    {4, 4, false},    {6, 8, false},   {0, 11, false}, {12, 1, false},
        {0, -99, false}, {12, -99, false}, {5, -99, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(next_rank(row.r, row.s), row.ok) << row.r << " on " << row.s;
        EXPECT_EQ(chain_move_rank(row.r, row.s), row.ok) << row.r << " on " << row.s;
    }
    // Ranks outside the deck never pass the move search.
    EXPECT_FALSE(chain_move_rank(-99, -98));
    // 13 and 12 differ by one, as -99 and -98 do, so a test of the difference alone would accept
    // both calls. The range 0 to 12 has to be checked as well.
    EXPECT_FALSE(chain_move_rank(13, 12));
}

// Under chain a tap is settled at once as play or refuse. The pairing rules may first have to
// compare two cards or select the tapped one, so the same two faces lead to other actions there.
TEST(JokerTable, EveryRowUnderBothRuleFamilies) {
    struct Row {
        const char* what;
        face tapped, sel;
        // One expected value per rule family: the pairing column is checked for both kSum13 and
        // kMatchSameRank, so a row where those two differed would not fit this table.
        tap_action chain, pairing;
    };
    using A = tap_action;
    // A tapped joker goes by its own colour even when the selection is a joker too: red on a
    // normal joker plays, red on a black one is refused. With an empty selection the normal joker
    // still plays but the black one does not. A selected joker's colour comes before the ranks: in
    // "none/red, tapped black" ranks 4 and 7 stand for 5 + 8 = 13, yet kSum13 refuses as well.
    const Row rows[] = {
        // tapped none, selection none: by the selection's type under chain, compare when pairing
        {"none/none wild selection", F(0, 4), F(-99, -99, kWildCard), A::play, A::compare},
        {"none/none knife selection", F(0, 4), F(-99, 3, kKnifeCard), A::refuse, A::compare},
        {"none/none snake selection", F(0, 4), F(-99, 3, kSnakeCard), A::refuse, A::compare},
        {"none/none suit-only same suit", F(2, 4), F(2, 9, kSuitOnlyCard), A::play, A::compare},
        {"none/none suit-only other suit", F(2, 4), F(3, 9, kSuitOnlyCard), A::refuse, A::compare},
        {"none/none next rank", F(0, 4), F(3, 5), A::play, A::compare},
        {"none/none not next", F(0, 4), F(3, 6), A::refuse, A::compare},
        {"none/none empty selection", F(0, 4), kEmpty, A::refuse, A::compare},
        // tapped none, selection a joker
        {"none/normal", F(0, 4), F(100, 7, kNormalType, kNormalJoker), A::play, A::match},
        {"none/red, tapped red", F(3, 4), F(101, 7, kNormalType, kRedJoker), A::play, A::match},
        {"none/red, tapped black", F(1, 4), F(101, 7, kNormalType, kRedJoker), A::refuse, A::refuse},
        {"none/black, tapped black", F(0, 4), F(102, 7, kNormalType, kBlackJoker), A::play, A::match},
        {"none/black, tapped red", F(2, 4), F(102, 7, kNormalType, kBlackJoker), A::refuse, A::refuse},
        // tapped joker, any selection
        {"normal/any", F(100, 4, kNormalType, kNormalJoker), F(1, 9), A::play, A::select_then_match},
        {"normal/empty", F(100, 4, kNormalType, kNormalJoker), kEmpty, A::play, A::select_then_match},
        {"red/diamonds", F(101, 4, kNormalType, kRedJoker), F(2, 9), A::play, A::select_then_match},
        {"red/hearts", F(101, 4, kNormalType, kRedJoker), F(3, 9), A::play, A::select_then_match},
        {"red/red joker", F(101, 4, kNormalType, kRedJoker), F(101, 9, kNormalType, kRedJoker), A::play,
         A::select_then_match},
        {"red/normal joker", F(101, 4, kNormalType, kRedJoker), F(100, 9, kNormalType, kNormalJoker), A::play,
         A::select_then_match},
        {"red/clubs", F(101, 4, kNormalType, kRedJoker), F(0, 9), A::refuse, A::select_then_refuse},
        {"red/black joker", F(101, 4, kNormalType, kRedJoker), F(102, 9, kNormalType, kBlackJoker), A::refuse,
         A::select_then_refuse},
        {"black/clubs", F(102, 4, kNormalType, kBlackJoker), F(0, 9), A::play, A::select_then_match},
        {"black/spades", F(102, 4, kNormalType, kBlackJoker), F(1, 9), A::play, A::select_then_match},
        {"black/black joker", F(102, 4, kNormalType, kBlackJoker), F(102, 9, kNormalType, kBlackJoker),
         A::play, A::select_then_match},
        {"black/normal joker", F(102, 4, kNormalType, kBlackJoker), F(100, 9, kNormalType, kNormalJoker),
         A::play, A::select_then_match},
        {"black/hearts", F(102, 4, kNormalType, kBlackJoker), F(3, 9), A::refuse, A::select_then_refuse},
        {"black/empty", F(102, 4, kNormalType, kBlackJoker), kEmpty, A::refuse, A::select_then_refuse},
    };
    // The words are compared with EXPECT_STREQ because name() returns C strings, whose addresses
    // say nothing about equal text. The row's label and the rule go into the message, since many
    // rows share one check.
    for (const auto& row : rows) {
        EXPECT_STREQ(name(open_card_action(kChain, row.tapped, row.sel)), name(row.chain))
            << row.what << " (chain)";
        for (int rule : {kSum13, kMatchSameRank})
            EXPECT_STREQ(name(open_card_action(rule, row.tapped, row.sel)), name(row.pairing))
                << row.what << " (rule " << rule << ")";
    }
}

// The tapped card lies under a web here. Under chain a fitting card gives pile_kill, while the
// pairing rules leave the decision to a comparison. A selected joker that accepts the card's
// colour gives damage in both families.
TEST(WebTable, EveryRowUnderBothRuleFamilies) {
    struct Row {
        const char* what;
        face tapped, sel;
        web_action chain, pairing;
    };
    using W = web_action;
    // The first two rows show that a joker under a web does not react at all, even where colour
    // would allow it: the red joker faces a diamond. In the joker selection rows both ranks are 4,
    // which are not neighbours, so the damage under chain cannot come from the rank test.
    const Row rows[] = {
        {"joker under a web", F(100, 4, kNormalType, kNormalJoker), F(0, 5), W::nothing, W::nothing},
        {"red joker under a web", F(101, 4, kNormalType, kRedJoker), F(2, 5), W::nothing, W::nothing},
        {"wild selection", F(0, 4), F(-99, -99, kWildCard), W::pile_kill, W::compare},
        {"knife selection", F(0, 4), F(-99, 1, kKnifeCard), W::refuse, W::compare},
        {"snake selection", F(0, 4), F(-99, 1, kSnakeCard), W::refuse, W::compare},
        {"suit-only same suit", F(3, 4), F(3, 0, kSuitOnlyCard), W::pile_kill, W::compare},
        {"suit-only other suit", F(3, 4), F(1, 0, kSuitOnlyCard), W::refuse, W::compare},
        {"next rank", F(0, 4), F(1, 3), W::pile_kill, W::compare},
        {"not next", F(0, 4), F(1, 4), W::refuse, W::compare},
        {"normal joker selection", F(0, 4), F(100, 4, kNormalType, kNormalJoker), W::damage, W::damage},
        {"red joker, red card", F(2, 4), F(101, 4, kNormalType, kRedJoker), W::damage, W::damage},
        {"red joker, black card", F(0, 4), F(101, 4, kNormalType, kRedJoker), W::refuse, W::refuse},
        {"black joker, black card", F(1, 4), F(102, 4, kNormalType, kBlackJoker), W::damage, W::damage},
        {"black joker, red card", F(3, 4), F(102, 4, kNormalType, kBlackJoker), W::refuse, W::refuse},
    };
    // Each row is run three times, once for chain and once for each pairing rule, as in the joker
    // table.
    for (const auto& row : rows) {
        EXPECT_STREQ(name(web_card_action(kChain, row.tapped, row.sel)), name(row.chain))
            << row.what << " (chain)";
        for (int rule : {kSum13, kMatchSameRank})
            EXPECT_STREQ(name(web_card_action(rule, row.tapped, row.sel)), name(row.pairing))
                << row.what << " (rule " << rule << ")";
    }
}

// pile_joker_accepts() looks at the first face's joker and the second face's colour, whereas
// pile_rule_accepts() looks at the ranks of two plain cards. The first argument is the selection,
// so swapping the two changes the answer.
TEST(PileTests, JokerAndRuleChecks) {
    // The selection's joker decides first; otherwise the ranks by the rule.
    EXPECT_TRUE(pile_joker_accepts(F(100, 3, kNormalType, kNormalJoker), F(0, 0)));
    EXPECT_TRUE(pile_joker_accepts(F(101, 3, kNormalType, kRedJoker), F(2, 0)));
    EXPECT_FALSE(pile_joker_accepts(F(101, 3, kNormalType, kRedJoker), F(1, 0)));
    EXPECT_TRUE(pile_joker_accepts(F(102, 3, kNormalType, kBlackJoker), F(1, 0)));
    EXPECT_FALSE(pile_joker_accepts(F(102, 3, kNormalType, kBlackJoker), F(3, 0)));
    // Two identical plain cards are refused because neither is a joker. A false answer here means
    // that no joker decides, not that the cards cannot pair: by kMatchSameRank they would.
    EXPECT_FALSE(pile_joker_accepts(F(0, 3), F(0, 3)));
    EXPECT_TRUE(pile_rule_accepts(kSum13, F(0, 4), F(2, 7)));  // 5 + 8
    // Ranks 4 and 8 are a 5 and a 9, which make 14. Ranks count from 0, so two of them pair when
    // their indexes add up to 11.
    EXPECT_FALSE(pile_rule_accepts(kSum13, F(0, 4), F(2, 8)));
    EXPECT_TRUE(pile_rule_accepts(kMatchSameRank, F(0, 4), F(2, 4)));
    // Ranks 4 and 5 are neighbours and would fit in a chain, yet the answer is false: this check
    // serves the pairing rules, and chain has its own test in next_rank().
    EXPECT_FALSE(pile_rule_accepts(kChain, F(0, 4), F(2, 5)));
}

TEST(Ranks, WantedRanksAndTheObstacleTick) {
    // chain wants a neighbour, sum13 the complement to 13 (a King asks for a 2), same rank itself.
    EXPECT_TRUE(fits_wanted_rank(kChain, 0, 12));
    EXPECT_TRUE(fits_wanted_rank(kChain, 0, 1));
    EXPECT_TRUE(fits_wanted_rank(kChain, 12, 0));
    EXPECT_TRUE(fits_wanted_rank(kChain, 12, 11));
    EXPECT_FALSE(fits_wanted_rank(kChain, 5, 5));
    // Ranks 3 and 8 are a 4 and a 9, which make 13; with rank 7 in the last call they make 12. A
    // King is 13 by itself and has no complement, hence the fixed answer of rank 1 for it.
    EXPECT_TRUE(fits_wanted_rank(kSum13, 3, 8));
    EXPECT_TRUE(fits_wanted_rank(kSum13, 12, 1));
    EXPECT_FALSE(fits_wanted_rank(kSum13, 3, 7));
    EXPECT_TRUE(fits_wanted_rank(kMatchSameRank, 9, 9));
    EXPECT_FALSE(fits_wanted_rank(kMatchSameRank, 9, 10));
    // A tick up from the King wraps to the Ace and a tick down from the Ace wraps to the King, so
    // the result stays a rank of the deck. A web is an obstacle without a direction and leaves the
    // rank as it was.
    EXPECT_EQ(rank_after_tick(12, kUp), 0);
    EXPECT_EQ(rank_after_tick(0, kDown), 12);
    EXPECT_EQ(rank_after_tick(5, kUp), 6);
    EXPECT_EQ(rank_after_tick(5, kWeb), 5);
}

TEST(Ranks, KindsOfRankAndTheSum13Partner) {
    // Starts one below the Ace and includes kRankCount itself, so that values outside the ranks
    // are tested together with the ranks.
    for (int r = -1; r <= kRankCount; ++r) {
        SCOPED_TRACE("rank " + std::to_string(r));
        EXPECT_EQ(is_rank(r), r >= 0 && r <= 12);
        EXPECT_EQ(is_king(r), r == 12);
        EXPECT_EQ(royal_rank(r), r == 10 || r == 11 || r == 12);
        // Every rank below the King has a partner that the pairing test accepts.
        if (r >= 0 && r < kKing) {
            // The partner of rank r is 11 - r: a 5, rank 4, gets rank 7, an 8. The Queen, rank 11,
            // gets the Ace, rank 0.
            EXPECT_TRUE(ranks_pair(kSum13, r, sum13_partner(r)));
        }
    }
    EXPECT_FALSE(is_rank(kEmptyRank));
    // For the King 11 - r would be -1, which is no rank, so this case needs an answer of its own.
    EXPECT_EQ(sum13_partner(12), 1) << "a King is turned into a 2, as the stock guarantee does";
}

// The value grows with the place in the streak and stays at 30 from the tenth card on. The first
// card pays 4, an amount that the end-of-board tests count on as well.
TEST(Streak, ValuesOfTheTableAndTheCap) {
    const int expected[] = {4, 6, 7, 9, 11, 14, 17, 21, 25, 30, 30, 30};
    int total = 0;
    for (int n = 1; n <= 12; ++n) {
        EXPECT_EQ(streak_value(n), expected[n - 1]) << n;
        total += streak_value(n);
    }
    // Adds up twelve cards in a row: the first nine give 114, and three at the cap give 90 more. A
    // streak of 0 pays nothing.
    EXPECT_EQ(total, 204);
    EXPECT_EQ(streak_value(0), 0);
}

namespace {

// The defaults describe a free card without a padlock, so a row spells out just what is special
// about it. The index is what the move lists return, which makes the expected lists readable
// against the rows.
board_entry E(int index, face f, int model = kNoPadlock, int hp = 0, bool free = true) {
    return board_entry{index, f, model, hp, free};
}

// Wraps the output parameter so that a result can be compared in one expression. The comparison is
// by vector, so the order of the moves counts too: the expected lists follow the order of the
// board entries.
std::vector<int> chain_list(const std::vector<board_entry>& cards, face target, face sel) {
    std::vector<int> out;
    chain_moves(cards, target, sel, out);
    return out;
}

// Does the same for the pairing rules. sel_index gives the board index of the selected card and is
// -1 when nothing is selected.
std::vector<int> pair_list(int rule, const std::vector<board_entry>& cards, face sel, int sel_index,
                           face pile) {
    std::vector<int> out;
    pairing_moves(rule, cards, sel, sel_index, pile, out);
    return out;
}

}  // namespace

// Each kind of card has its own way in: plain cards by rank, the wild card without a condition,
// the knife through a free snake. A covered card stays out even when its rank fits, as the 8 at
// index 1 does.
TEST(ChainMoves, SpecialTypesAndCoveredCards) {
    const face seven = F(0, 6);
    const std::vector<board_entry> cards = {
        E(0, F(1, 5)),                                  // a 6 on a 7: plays
        E(1, F(1, 7), kNoPadlock, 0, false),            // an 8, covered
        E(2, F(2, 12)),                                 // a King: not on a 7
        E(3, F(-99, -99, kWildCard)),                   // wild: always
        E(4, F(-99, 0, kKnifeCard)),                    // knife: no free snake yet
        E(5, F(3, 7, kNormalType, kNoJoker), kWeb, 2),  // webbed 8: by rank
    };
    EXPECT_EQ(chain_list(cards, seven, seven), (std::vector<int>{0, 3, 5}));
    // The copy keeps the first list free of a snake, so the change in the result comes from the
    // added card alone. The knife at index 4 joins the moves while the snake itself does not. With
    // a knife of rank 0 as the current card, the King at index 2 enters as the neighbour of an
    // Ace.
    auto with_snake = cards;
    with_snake.push_back(E(6, F(-99, 0, kSnakeCard)));
    EXPECT_EQ(chain_list(with_snake, seven, seven), (std::vector<int>{0, 3, 4, 5}));
    // The snake passes only on a knife selection; a suit-only selection asks for its suit.
    EXPECT_EQ(chain_list(with_snake, F(-99, 0, kKnifeCard), F(-99, 0, kKnifeCard)),
              (std::vector<int>{2, 3, 4, 6}));
    // The King at index 2 has suit 2 and passes although rank 12 is nowhere near rank 3. The knife
    // stays out because this board has no snake.
    EXPECT_EQ(chain_list(cards, F(2, 3, kSuitOnlyCard), F(2, 3, kSuitOnlyCard)), (std::vector<int>{2, 3}));
    // An empty target lets only the wild card through.
    EXPECT_EQ(chain_list(cards, kEmpty, kEmpty), (std::vector<int>{3}));
}

// The move search must offer exactly what a tap would accept; otherwise a board could be called
// stuck with a move left, or the other way round. The cases therefore follow the rows of the joker
// and web tables.
TEST(ChainMoves, JokersGoByTheTapsTablesNotByRank) {
    const std::vector<board_entry> cards = {
        E(0, F(100, 9, kNormalType, kNormalJoker)),           // plays on anything
        E(1, F(101, 9, kNormalType, kRedJoker)),              // on red cards and jokers only
        E(2, F(102, 9, kNormalType, kBlackJoker)),            // on black cards and jokers only
        E(3, F(2, 11)),                                       // a red Queen
        E(4, F(0, 4)),                                        // a black 5
        E(5, F(100, 4, kNormalType, kNormalJoker), kWeb, 2),  // a joker under a web: untouchable
    };
    const face black4 = F(0, 3);
    // The 5 at index 4 fits the 4 by rank and the Queen does not. The normal and the black joker
    // accept a black card, the red one does not, and the joker under a web stays out although it
    // would accept any card without it.
    EXPECT_EQ(chain_list(cards, black4, black4), (std::vector<int>{0, 2, 4}));
    // A joker as the current card: the normal one takes every plain card, the coloured ones
    // their colour; jokers on the board go by their own table.
    const face joker = F(100, 9, kNormalType, kNormalJoker);
    EXPECT_EQ(chain_list(cards, joker, joker), (std::vector<int>{0, 1, 2, 3, 4}));
    const face red = F(101, 9, kNormalType, kRedJoker);
    // On a red joker, the normal and the red joker play and the red Queen is taken for its colour.
    // The black joker and the black 5 are left out.
    EXPECT_EQ(chain_list(cards, red, red), (std::vector<int>{0, 1, 3}));
    // A plain webbed card under a joker current card takes a hit: that is a move too.
    const std::vector<board_entry> webbed = {E(0, F(3, 6), kWeb, 2), E(1, F(0, 6), kWeb, 2)};
    // Both cards have rank 6, so colour alone makes the difference: the heart can be hit and the
    // club is refused.
    EXPECT_EQ(chain_list(webbed, red, red), (std::vector<int>{0}));
}

// A card is listed when it has a free partner on the board, on the pile or in the selection. When
// two board cards pair, both indexes appear, since the player can start with either one.
TEST(PairingMoves, PartnersOnTheBoardThePileAndTheSelection) {
    struct Case {
        const char* what;
        int rule;
        std::vector<board_entry> cards;
        face sel;
        int sel_index;
        face pile;
        std::vector<int> expected;
    };
    // An empty face together with index -1 means that nothing is selected.
    const face nothing{};
    // Most rows hold a near miss beside the move. The lone King needs to be free and without a
    // web, and a partner that is covered does not count. The suit-only card stays out although the
    // pile has its suit, because it looks for a selection or a free board card. With a selection
    // at index 0, the list keeps that card as well as its partner at index 2.
    const std::vector<Case> cases = {
        {"sum13: 5 and 8 on the board pair",
         kSum13,
         {E(0, F(0, 4)), E(1, F(1, 7)), E(2, F(2, 2))},
         nothing,
         -1,
         F(3, 0),
         {0, 1}},
        {"sum13: a card pairs with the pile",
         kSum13,
         {E(0, F(0, 4)), E(1, F(1, 2))},
         nothing,
         -1,
         F(3, 7),
         {0}},
        {"sum13: a free King goes alone, a covered one does not",
         kSum13,
         {E(0, F(0, 12)), E(1, F(1, 12), kNoPadlock, 0, false), E(2, F(0, 3))},
         nothing,
         -1,
         F(3, 3),
         {0}},
        {"sum13: a King under a web does not go alone",
         kSum13,
         {E(0, F(0, 12), kWeb, 1), E(1, F(0, 3))},
         nothing,
         -1,
         F(2, 3),
         {}},
        {"sum13: nothing pairs",
         kSum13,
         {E(0, F(0, 4)), E(1, F(1, 4)), E(2, F(2, 9))},
         nothing,
         -1,
         F(3, 4),
         {}},
        {"sum13: a covered partner does not count",
         kSum13,
         {E(0, F(0, 4)), E(1, F(1, 7), kNoPadlock, 0, false)},
         nothing,
         -1,
         F(3, 4),
         {}},
        {"same rank: two sevens",
         kMatchSameRank,
         {E(0, F(0, 6)), E(1, F(1, 2)), E(2, F(2, 6))},
         nothing,
         -1,
         F(3, 9),
         {0, 2}},
        {"same rank: the pile's rank",
         kMatchSameRank,
         {E(0, F(0, 6)), E(1, F(1, 2))},
         nothing,
         -1,
         F(3, 2),
         {1}},
        {"same rank: the selection's partner",
         kMatchSameRank,
         {E(0, F(0, 6)), E(1, F(1, 2)), E(2, F(2, 6))},
         F(0, 6),
         0,
         F(3, 9),
         {0, 2}},
        {"same rank: a King is a rank like any other",
         kMatchSameRank,
         {E(0, F(0, 12)), E(1, F(1, 12))},
         nothing,
         -1,
         F(3, 1),
         {0, 1}},
        {"same rank: a webbed card matches and takes the hit",
         kMatchSameRank,
         {E(0, F(0, 6), kWeb, 2), E(1, F(1, 6))},
         nothing,
         -1,
         F(3, 1),
         {0, 1}},
        {"same rank: a joker under a web cannot be hit",
         kMatchSameRank,
         {E(0, F(100, 6, kNormalType, kNormalJoker), kWeb, 2), E(1, F(1, 9))},
         nothing,
         -1,
         F(3, 1),
         {}},
        {"a normal joker pairs with anything",
         kMatchSameRank,
         {E(0, F(100, 6, kNormalType, kNormalJoker)), E(1, F(1, 9))},
         nothing,
         -1,
         kEmpty,
         {0, 1}},
        {"a red joker pairs only with red",
         kSum13,
         {E(0, F(101, 6, kNormalType, kRedJoker)), E(1, F(1, 9)), E(2, F(0, 3))},
         nothing,
         -1,
         F(1, 0),
         {}},
        {"a red joker and a heart",
         kSum13,
         {E(0, F(101, 6, kNormalType, kRedJoker)), E(1, F(3, 9))},
         nothing,
         -1,
         F(1, 0),
         {0, 1}},
        {"a wild card always counts",
         kMatchSameRank,
         {E(0, F(-99, -99, kWildCard)), E(1, F(1, 9))},
         nothing,
         -1,
         F(1, 0),
         {0}},
        {"a suit-only card needs a selection or a free card of its suit",
         kSum13,
         {E(0, F(2, 0, kSuitOnlyCard)), E(1, F(2, 9)), E(2, F(0, 3))},
         nothing,
         -1,
         F(1, 0),
         {0}},
        {"a suit-only card with no card of its suit",
         kSum13,
         {E(0, F(2, 0, kSuitOnlyCard)), E(1, F(0, 3))},
         nothing,
         -1,
         F(2, 0),
         {}},
        {"a knife counts with a free snake, the snake not",
         kSum13,
         {E(0, F(-99, 0, kKnifeCard)), E(1, F(-99, 0, kSnakeCard))},
         nothing,
         -1,
         F(2, 0),
         {0}},
        {"the empty pile pairs with nothing", kMatchSameRank, {E(0, F(0, 5))}, nothing, -1, kEmpty, {}},
    };
    // The rows run in one loop, so the text of the case in the message is what tells a failed row
    // from the others.
    for (const auto& c : cases)
        EXPECT_EQ(pair_list(c.rule, c.cards, c.sel, c.sel_index, c.pile), c.expected) << c.what;
}
