#pragma once
// Deck composition: which cards a board and its stock get, out of composed 52-card decks or
// free draws, and which covered cards start face up (board/deck_composition.cpp).
#include <vector>

#include "board/board_enums.hpp"
#include "board/card.hpp"

// The scene's design values of composition (read by the scene content, board/content_scenes.cpp).
struct composition_design {
    board::distribute_card_metod distribute_card_metod_for_turn_up_a_covered_card =
        board::distribute_card_metod::none;
    int chance_of_turn_up_a_covered_card_at_start = 0;
    int percentage_of_turn_up_a_covered_card_at_start = 0;
    board::distribute_card_metod distribute_card_metod_for_wild_card_on_board =
        board::distribute_card_metod::none;
    int chance_of_wild_card_on_board = 0;
    int percentage_of_wild_card_on_board = 0;
    board::distribute_card_metod distribute_card_metod_for_wild_card_on_deck =
        board::distribute_card_metod::none;
    int chance_of_wild_card_on_deck = 0;
    int percentage_of_wild_card_on_deck = 0;
    board::distribute_card_metod distribute_card_metod_for_joker_on_board =
        board::distribute_card_metod::none;
    int chance_of_joker_on_board = 0;
    int percentage_of_joker_card_on_board = 0;
    board::distribute_card_metod distribute_card_metod_for_joker_on_deck = board::distribute_card_metod::none;
    int chance_of_joker_on_deck = 0;
    int percentage_of_joker_card_on_deck = 0;
    bool useMinimumAmountOfDecksToFillBoardAndBottomDeck = false;
};

class composition_part : public composition_design {
  public:
    void BuildBucketDecks(int totalCardNeeded);
    void RemoveCardFromBucketDecks(int suit, int rank);
    bool OnlyKLeftInBucketDecks() const;
    card_record PickRandomCardFromBucketDecks(bool avoidK);
    const std::vector<card_record>& bucket_decks() const { return bucketDecks; }

  protected:
    std::vector<card_record> bucketDecks;
};
