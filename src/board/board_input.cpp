// Which layer of the input router the board is: what it owns, and when it takes input.
#include "board/board_keys.hpp"
#include "board/deck.hpp"

using namespace pellavo;

namespace {
// The canvas an element sits on: the whole bar or panel goes into the layer.
GameObject* top_of(GameObject* g) {
    if (!g) return nullptr;
    Transform* t = &g->transform();
    while (t->parent()) t = t->parent();
    return &t->game_object();
}
}  // namespace

bool deck::takes_moves() const { return game_started && !game_end && !bomb_exploded; }

void deck::join_input_router() {
    pop_input_layer(board_layer);
    // The stock is the controller's own object, which also carries the scene's controller: it
    // stays with the scene, and its tap checks takes_moves() itself.
    std::vector<GameObject*> roots;
    if (Transform* b = board.get()) roots.push_back(&b->game_object());
    if (SpriteRenderer* pile = target_new_card.get()) roots.push_back(&pile->game_object());
    roots.push_back(top_of(bonus_container.get()));
    if (wild_card_deck* row = my_wild_card_deck.get()) roots.push_back(top_of(&row->game_object()));
    roots.push_back(top_of(wildCardObj.get()));
    if (Button* undo = undo_button.get()) roots.push_back(top_of(&undo->game_object()));
    if (board::board_keys* k = board::board_keys::in_scene()) roots.push_back(&k->game_object());
    board_layer = push_input_layer("board", LayerKind::board, roots);
    Ref<deck> self(this);
    set_input_layer_taking_check(board_layer, [self] {
        const deck* d = self.get();
        return d && d->takes_moves();
    });
}

std::string deck::input_refused_by() const {
    if (const InputLayerInfo* top = top_modal_layer()) return top->name;
    return takes_moves() ? std::string() : std::string("board");
}
