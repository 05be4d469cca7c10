#pragma once
// The board controller's enumerations, apart from the controller itself so that the content
// model and the feature parts can name them without the whole of deck.hpp. `deck` keeps
// aliases: `deck::main_rule::chain` is `board::main_rule::chain`.
#include <cstdint>

namespace board {

enum class main_rule : std::int32_t { chain = 0, sum13 = 1, matchSameRank = 2 };
enum class boards_to_use : std::int32_t { current_only = 0, multiple = 1 };
enum class distribute_card_metod : std::int32_t {
    none = 0,
    random_roll_for_each_card = 1,
    as_percentage_on_total_cards = 2,
};
// Kind of a recorded move (undo history).
enum class last_move : std::int32_t {
    none = 0,
    ask_new_card_from_deck = 1,
    take_card_from_board_and_put_it_into_target_deck = 2,
    take_card_from_board_and_put_it_into_wild_deck = 3,
    take_card_from_wild_deck = 4,
    target_deck_kill_card_on_board = 5,
    knife_card_kill_snake_card = 6,
    damage_padlock = 7,
    use_bonus = 8,
    sum13_destroy_K_on_board = 9,
    cards_matched = 10,
};

}  // namespace board
