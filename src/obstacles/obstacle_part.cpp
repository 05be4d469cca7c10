// The board controller's obstacle hooks that the board's life and the draw call: the up and
// down drift over the whole board, the snake search and the face-card hooks.
#include "obstacles/obstacle_part.hpp"

#include "board/card.hpp"
#include "board/deck.hpp"
#include "platform/tween.hpp"

using namespace pellavo;

void obstacle_part::restart_obstacles() {
    if (bomb_exploded)
        for (auto& r : self().cards_on_board)
            if (card* c = r.get()) kill_tweens(c->game_object());  // the fall stops where it is
    bomb_exploded = false;
    pile_kill_last_cards_.clear();
    // Flights stopped by the restart leave their card images behind.
    if (Transform* ghost = self().ghost_card.get())
        if (Transform* parent = ghost->parent())
            for (int i = parent->child_count() - 1; i >= 0; --i) {
                GameObject& g = parent->child(i)->game_object();
                if (g.name() == "ghost_card_clone") GameObject::destroy(&g);
            }
    if (stock_moved_by_fall_) {
        deck& d = self();
        kill_tweens(d.game_object());
        d.transform().set_position(stock_position_before_fall_);
        stock_moved_by_fall_ = false;
    }
}

void obstacle_part::RunningPadlockCards() {
    for (auto& r : self().cards_on_board)
        if (card* c = r.get()) c->RunningPadLock();
}

void obstacle_part::UndoRunningPadlockCards() {
    for (auto& r : self().cards_on_board)
        if (card* c = r.get()) c->UndoRunningPadLock();
}

// No card of this game carries a royal padlock: both hooks stay empty.
void obstacle_part::Damage_all_free_royal_padlocks() {}
void obstacle_part::Repair_last_royal_padlocks_damaged() {}

int obstacle_part::FoundSnakeCard() {
    const auto& cards_on_board = self().cards_on_board;
    for (int i = 0; i < static_cast<int>(cards_on_board.size()); ++i) {
        card* c = cards_on_board[static_cast<std::size_t>(i)].get();
        if (c && c->card_type_selected == card_class::card_type::SnakeCard && c->This_card_is_free())
            return i;
    }
    return -1;
}
