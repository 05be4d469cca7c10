#pragma once
// Card records and board cards as the rule tables read them.
#include "board/card.hpp"
#include "board/deck.hpp"
#include "rules/match_logic.hpp"

namespace rules {

inline face face_of(const card_class& c) {
    return {c.suit, c.rank, static_cast<int>(c.card_type_selected), static_cast<int>(c.joker_type_selected)};
}

inline face face_of(const card& c) {
    return {c.my_suit, c.my_rank, static_cast<int>(c.card_type_selected),
            static_cast<int>(c.joker_type_selected)};
}

inline int rule_of(const deck& d) { return static_cast<int>(d.main_rule_selected); }

inline bool royal_rank(int rank) { return rank >= 10 && rank <= 12; }

}  // namespace rules
