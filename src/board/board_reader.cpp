// The live board read into the model's value, from the scene's own objects.
#include "board/board_reader.hpp"

#include <algorithm>

#include "board/card.hpp"
#include "board/deck.hpp"
#include "profile/data_manager.hpp"
#include "profile/tutorial_step.hpp"
#include "rules/rule_faces.hpp"
#include "rules/target_deck.hpp"

namespace board {

// Copies the board into a value. Cards keep their places from cards_on_board, and an empty slot
// gives a default card with nothing over it, so a board index means the same in the scene and in
// the model.
model::Board read_live_board(deck& d) {
    model::Board p;
    p.rule = rules::rule_of(d);
    const bool pairing = rules::is_pairing(p.rule);
    auto covered = std::make_shared<std::vector<std::vector<int>>>();
    const auto& board = d.cards_on_board;
    for (std::size_t i = 0; i < board.size(); ++i) {
        model::Card m;
        std::vector<int> over;
        if (const card* c = board[i].get()) {
            m.f = rules::face_of(*c);
            m.padlock = static_cast<int>(c->padlock_model_selected);
            m.hp = c->current_padlock_hp;
            m.start_hp = c->padlock_hp;
            // A leaving card counts as gone, even while its object is still active in the scene.
            m.active = c->game_object().active_in_hierarchy() && !c->leaving;
            m.face_up = c->face_up;
            m.always_up = c->always_face_up || c->causal_face_up;
            if (m.padlock == rules::kBomb) m.bomb_time = c->bomb_count();
            // Turns the covering transforms into board indices: if cards 4 and 7 lie over card 0,
            // the first list becomes {4, 7}. A transform that belongs to no board card is left
            // out.
            for (const auto& t : c->current_cards_over_me) {
                const pellavo::Transform* tt = t.get();
                if (!tt) continue;
                for (std::size_t k = 0; k < board.size(); ++k)
                    if (const card* o = board[k].get(); o && &o->transform() == tt)
                        over.push_back(static_cast<int>(k));
            }
        }
        p.cards.push_back(m);
        covered->push_back(std::move(over));
    }
    // Both fields share one set of lists. This copy has to come before the move below, which
    // leaves covered empty.
    p.over_spot = covered;
    p.covered_by = std::move(covered);
    // A missing stock card becomes an empty face instead of being skipped, so the places after it
    // do not shift.
    for (const auto& r : d.deck_cards) p.stock.push_back(r ? rules::face_of(*r) : rules::face{});
    p.pos = d.current_deck_position;
    p.deck_card_left = d.deck_card_left;
    for (const auto& r : d.target_deck_cards) p.pile.push_back(r ? rules::face_of(*r) : rules::face{});
    p.top_from_board = !p.pile.empty() && d.current_deck_card && d.current_deck_card->board_card;
    // Closed means that the last pile card has a face while the controller's current card is
    // missing or empty.
    p.pile_closed = !p.pile.empty() && (!d.current_deck_card || d.current_deck_card->is_empty()) &&
                    !p.pile.back().empty();
    p.unused = d.Unused_card_count();
    if (p.rule == rules::kChain) {
        int live_web = 0;
        for (const model::Card& c : p.cards)
            if (c.active && c.padlock == rules::kWeb) live_web += std::max(0, c.hp);
        // What remains of the padlock total after the webs on active cards: a total of 5 with webs
        // of 2 and 1 leaves 2. It never goes below 0.
        p.joker_web_hits = std::max(0, d.current_total_padlock_hp_on_board - live_web);
    }
    p.draw = d.draw_rules_now();
    p.rng = pellavo::board_random();

    // Stops at the shorter of the two lists, and a negative quantity is read as 0.
    for (std::size_t k = 0; k < d.current_bonus_quantity.size() && k < p.charges.size(); ++k)
        p.charges[k] = std::max(0, d.current_bonus_quantity[k]);
    for (std::size_t k = 0; k < d.this_bonus_allows_undo.size() && k < p.undoable.size(); ++k)
        p.undoable[k] = d.this_bonus_allows_undo[k];
    p.destroy_some_quantity = d.destroy_some_card_quantity;
    if (const pellavo::GameObject* w = d.wildCardObj.get())
        p.wild_free = w->active_in_hierarchy() && d.wild_card_out && !DataManager::Data.UsedFreeWildCard;
    if (const wild_card_deck* row = d.my_wild_card_deck.get())
        for (int s = 0; s < row->current_wild_cards; ++s)
            if (const wild_card* w = row->slot(s)) {
                if (w->my_joker != card_class::joker_type::none) {
                    const int j = static_cast<int>(w->my_joker);
                    // A joker value of 1 gives 100 and 2 gives 101; a wild card without a joker
                    // takes the other branch and keeps its rank.
                    p.row.push_back({100 + j - 1, 0, rules::kNormalType, j});
                } else {
                    p.row.push_back({-99, w->my_rank, rules::kNormalType, rules::kNoJoker});
                }
            }
    p.pile_card_score = d.target_deck_card_score;
    p.streak = DataManager::Streak;
    p.combo = d.combo_count;

    if (d.current_bonus_selected != bonus_type::none) p.armed = static_cast<int>(d.current_bonus_selected);
    if (pairing) {
        // Looks up the selected card's board index; pick keeps its default when no board card
        // matches.
        if (const card* c = d.selected_card->board_card.get())
            for (std::size_t i = 0; i < board.size(); ++i)
                if (board[i].get() == c) p.pick = static_cast<int>(i);
        p.pile_marked = d.target_deck_scrip && d.target_deck_scrip->is_selected();
    }
    return p;
}

}  // namespace board
