// Which cards a board gets: the composed decks, the stock, and the covered cards that start
// face up.
#include <string>

#include "board/deck.hpp"
#include "model/match_logic.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"

using namespace pellavo;

// Builds a pool of cards, bucketDecks, and draws the stock from it. CreateBucketDecks sizes the
// pool and removes the cards fixed by hand on the board; Fill_deck and AddMoreDeckCard then take
// random cards out through stock_record, or roll suit and rank freely when composing is off. The
// pool must be created before the stock is filled, and a pool that runs dry gets 52 more cards.
// Separately, Setup_board_card_by_percentage marks board cards to start face up.
void composition_part::BuildBucketDecks(int totalCardNeeded) {
    // Standard deck order, repeated: clubs Ace..King, spades, diamonds, hearts, clubs again.
    for (int i = 0; i < totalCardNeeded; ++i) bucketDecks.push_back(new_card_class((i / 13) % 4, i % 13));
}

void deck::CreateBucketDecks() {
    bucketDecks.clear();
    if (!useMinimumAmountOfDecksToFillBoardAndBottomDeck) return;
    // One pool card per place: 28 on the board and 24 in the stock make one full deck of 52.
    const int needed = total_card_on_board + deck_card_left;
    BuildBucketDecks(needed);
    for (auto& r : cards_on_board) {
        card* c = r.get();
        if (!c || c->my_setup_selected != card::my_setup::manual) continue;
        if (c->card_suit_selected == card::card_suit::random ||
            c->card_rank_selected == card::card_rank::random)
            continue;
        // The manual card uses up its copy, so the pool cannot deal that copy again.
        RemoveCardFromBucketDecks(static_cast<int>(c->card_suit_selected),
                                  static_cast<int>(c->card_rank_selected));
    }
    log_debug("CreateBucketDecks() " + std::to_string(needed));
    log_debug("bucketDecks.Count: " + std::to_string(bucketDecks.size()));
}

void composition_part::RemoveCardFromBucketDecks(int suit, int rank) {
    for (auto it = bucketDecks.begin(); it != bucketDecks.end(); ++it) {
        if ((*it)->suit == suit && (*it)->rank == rank) {
            bucketDecks.erase(it);
            return;
        }
    }
}

// An empty pool also gives true, so a king-free pick refills it as well.
bool composition_part::OnlyKLeftInBucketDecks() const {
    for (const auto& c : bucketDecks)
        if (!rules::is_king(c->rank)) return false;
    return true;
}

card_record composition_part::PickRandomCardFromBucketDecks(bool avoidK) {
    if (avoidK && OnlyKLeftInBucketDecks()) BuildBucketDecks(52);
    if (bucketDecks.empty()) BuildBucketDecks(52);
    const int count = static_cast<int>(bucketDecks.size());
    const int i = board_random().range(0, count);
    int chosen = i;
    if (avoidK) {
        chosen = -1;
        // Searches from the random index to the end, then wraps to the front, so any non-king in
        // the pool is found.
        for (int j = i; j < count && chosen < 0; ++j)
            if (!rules::is_king(bucketDecks[j]->rank)) chosen = j;
        for (int j = 0; j < i && chosen < 0; ++j)
            if (!rules::is_king(bucketDecks[j]->rank)) chosen = j;
        if (chosen < 0) {
            log_warning("Can't find a card to pick!");
            return nullptr;
        }
    }
    // The suit and rank are copied before the erase, which shifts the later entries down.
    card_record picked = new_card_class(bucketDecks[chosen]->suit, bucketDecks[chosen]->rank);
    bucketDecks.erase(bucketDecks.begin() + chosen);
    return picked;
}

void deck::Setup_board_card_by_percentage() {
    if (distribute_card_metod_for_turn_up_a_covered_card !=
        distribute_card_metod::as_percentage_on_total_cards)
        return;
    const int total = total_card_on_board;
    if (total <= 0 || cards_on_board.empty()) return;
    // Rounded up, in whole numbers so 10 % of 28 is exactly 3.
    const int n = (percentage_of_turn_up_a_covered_card_at_start * total + 99) / 100;
    if (n <= 0) return;
    const int count = static_cast<int>(cards_on_board.size());
    const int s = board_random().range(0, total);
    // Marks a run of neighbours that wraps: with 28 cards, s = 26 and n = 3, it takes indices 26,
    // 27 and 0. The k < count bound keeps a card from being taken twice.
    for (int k = 0; k < n && k < count; ++k)
        if (card* c = cards_on_board[(s + k) % count].get()) c->causal_face_up = true;
}

namespace {

card_record stock_record(deck& d, bool composed, bool avoid_kings) {
    card_record r;
    if (composed) {
        card_record taken = d.PickRandomCardFromBucketDecks(avoid_kings);
        r = new_card_class(taken ? taken->suit : 0, taken ? taken->rank : 0);
    } else {
        const int suit = board_random().range(0, 4);
        // The upper bound is exclusive, so kKing leaves the king out.
        const int rank = board_random().range(0, avoid_kings ? rules::kKing : rules::kRankCount);
        r = new_card_class(suit, rank);
    }
    return r;
}

void show_stock_count(deck& d) {
    if (Text* t = d.deck_card_left_text.get()) t->text = std::to_string(d.deck_card_left - 1);
}

}  // namespace

void deck::Fill_deck() {
    deck_cards = {};
    const bool no_kings = main_rule_selected == main_rule::sum13;
    for (int i = 0; i < deck_card_left; ++i)
        deck_cards.push_back(stock_record(*this, useMinimumAmountOfDecksToFillBoardAndBottomDeck, no_kings));
    show_stock_count(*this);
}

// New cards go on the end, so current_deck_position and the cards already drawn keep their places.
void deck::AddMoreDeckCard(int numCard) {
    if (numCard <= 0) return;
    deck_card_left += numCard;
    for (int i = 0; i < numCard; ++i)
        deck_cards.push_back(stock_record(*this, useMinimumAmountOfDecksToFillBoardAndBottomDeck, false));
    show_stock_count(*this);
}
