// Which board cards can be played now, and the stalemate with its three offers once the stock is
// down to its last card and nothing plays.
//
// Under chain the move list is the rule's own adjacency test. Under the pairing rules that test
// says nothing about pairs, so the list there holds the cards a tap can remove or hit now: a
// partner of the selection, of the pile card or of another free card, a King alone under sum13,
// and the wild, knife and suit-only cases.
#include <string>
#include <vector>

#include "board/card.hpp"
#include "board/deck.hpp"
#include "frontend/end_game_offer.hpp"
#include "model/match_logic.hpp"
#include "platform/resources.hpp"
#include "platform/ui.hpp"
#include "profile/data_manager.hpp"
#include "profile/tutorial_step.hpp"
#include "rules/rule_faces.hpp"

using namespace pellavo;

namespace {

// Index of the MoreCard step in the profile's tutorial flags.
constexpr std::size_t kMoreCardFlag = static_cast<std::size_t>(TutorialStep::MoreCard);

}  // namespace

std::vector<int> deck::CheckAllAvaibleMoves(const card_class& target_card) {
    thread_local std::vector<rules::board_entry> entries;
    entries.clear();
    int selection_index = -1;
    const card* selected_board_card = selected_card->board_card.get();
    for (std::size_t i = 0; i < cards_on_board.size(); ++i) {
        const card* c = cards_on_board[i].get();
        if (!c) continue;
        const int index = static_cast<int>(i);
        if (c == selected_board_card) selection_index = static_cast<int>(entries.size());
        entries.push_back({index, rules::face_of(*c), static_cast<int>(c->padlock_model_selected),
                           c->current_padlock_hp, c->This_card_is_free()});
    }
    std::vector<int> out;
    const int rule = rules::rule_of(*this);
    if (!rules::is_pairing(rule)) {
        rules::chain_moves(entries, rules::face_of(target_card), rules::face_of(*selected_card), out);
    } else {
        // Asked for the selection, the pile partner is the current card; the draw asks for the
        // card it is about to cover.
        const bool for_selection = &target_card == selected_card.get() || target_card.is_empty();
        const card_class& pile = for_selection ? *current_deck_card : target_card;
        rules::pairing_moves(rule, entries, rules::face_of(*selected_card), selection_index,
                             rules::face_of(pile), out);
    }
    return out;
}

bool deck::NoAvailbleAndMinFaceUp() {
    if (!CheckAllAvaibleMoves(*selected_card).empty()) return false;
    int free_cards = 0;
    for (auto& r : cards_on_board) {
        card* c = r.get();
        if (c && c->This_card_is_free() && ++free_cards > 2) return false;
    }
    return true;
}

void deck::CheckToShowEndGame() {
    // A board falling apart after an explosion ends without the offers.
    if (game_end || bomb_exploded || deck_card_left != 1) return;
    if (auto* own = game_object().get_component<SpriteRenderer>()) own->set_enabled(false);
    if (!CheckAllAvaibleMoves(*selected_card).empty()) return;

    make_end_game_offers();
    if (::EndGame* e = gameEndButton.get()) e->Show_me();
    if (::EndGame* e = freeFiveCardButton.get()) e->Show_me();
    if (isShowFreeThreeCard)
        if (::EndGame* e = freeThreeCardButton.get()) e->Show_me();

    if (!DataManager::Data.Tutorials[kMoreCardFlag]) {
        Ref<Image> five = freeFiveCardButton ? freeFiveCardButton->highlight : Ref<Image>();
        Ref<Image> three = freeThreeCardButton ? freeThreeCardButton->highlight : Ref<Image>();
        TriggerMoreCard(five, three);
    }
}
