/*
 * Turns the game's own types into the plain ints that the rule tables compare. Both face_of
 * overloads reduce a card, whether a record or an object on the board, to the same four values,
 * and rule_of does the like for the board's main rule. The casts translate nothing, so they hold
 * only while both sides number their values alike; the static_asserts stop the build when they
 * drift apart.
 */
#pragma once
// Card records and board cards as the rule tables read them.
#include "board/board_enums.hpp"
#include "board/card.hpp"
#include "board/deck.hpp"
#include "model/match_logic.hpp"

namespace rules {

// The rule tables hold the game's enumeration values as ints; these keep the two in step.
static_assert(kChain == static_cast<int>(board::main_rule::chain));
static_assert(kSum13 == static_cast<int>(board::main_rule::sum13));
static_assert(kMatchSameRank == static_cast<int>(board::main_rule::matchSameRank));
static_assert(kNormalType == static_cast<int>(card_class::card_type::normal));
static_assert(kWildCard == static_cast<int>(card_class::card_type::WildCard));
static_assert(kKnifeCard == static_cast<int>(card_class::card_type::KnifeCard));
static_assert(kSnakeCard == static_cast<int>(card_class::card_type::SnakeCard));
static_assert(kSuitOnlyCard == static_cast<int>(card_class::card_type::SuitOnlyCard));
static_assert(kNoJoker == static_cast<int>(card_class::joker_type::none));
static_assert(kNormalJoker == static_cast<int>(card_class::joker_type::normal));
static_assert(kRedJoker == static_cast<int>(card_class::joker_type::red));
static_assert(kBlackJoker == static_cast<int>(card_class::joker_type::black));
static_assert(kNoPadlock == static_cast<int>(card::padlock_model::none));
static_assert(kWeb == static_cast<int>(card::padlock_model::web));
static_assert(kBomb == static_cast<int>(card::padlock_model::bomb));
static_assert(kUp == static_cast<int>(card::padlock_model::up));
static_assert(kDown == static_cast<int>(card::padlock_model::down));
static_assert(kKing == static_cast<int>(card::card_rank::_K));
// Ranks run from the ace at 0 up to the king, so their number is the king's value plus one.
static_assert(kRankCount == static_cast<int>(card::card_rank::_K) + 1);
static_assert(0 == static_cast<int>(card::card_rank::_A));

inline face face_of(const card_class& c) {
    return {c.suit, c.rank, static_cast<int>(c.card_type_selected), static_cast<int>(c.joker_type_selected)};
}

// Must fill the fields in the same order as the record's overload, or a board card and its own
// record would give different faces.
inline face face_of(const card& c) {
    return {c.my_suit, c.my_rank, static_cast<int>(c.card_type_selected),
            static_cast<int>(c.joker_type_selected)};
}

inline int rule_of(const deck& d) { return static_cast<int>(d.main_rule_selected); }

}  // namespace rules
