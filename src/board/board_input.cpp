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

bool input_part::takes_moves() const {
    const deck& d = self();
    return d.game_started && !d.game_end && !d.bomb_exploded;
}

void input_part::join_input_router() {
    deck& d = self();
    pop_input_layer(board_layer);
    // The stock is the controller's own object, which also carries the scene's controller: it
    // stays with the scene, and its tap checks takes_moves() itself.
    std::vector<GameObject*> roots;
    if (Transform* b = d.board.get()) roots.push_back(&b->game_object());
    if (SpriteRenderer* pile = d.target_new_card.get()) roots.push_back(&pile->game_object());
    roots.push_back(top_of(d.bonus_container.get()));
    if (wild_card_deck* row = d.my_wild_card_deck.get()) roots.push_back(top_of(&row->game_object()));
    roots.push_back(top_of(d.wildCardObj.get()));
    if (Button* undo = d.undo_button.get()) roots.push_back(top_of(&undo->game_object()));
    if (board::board_keys* k = board::board_keys::in_scene()) roots.push_back(&k->game_object());
    board_layer = push_input_layer("board", LayerKind::board, roots);
    Ref<deck> live(&d);
    set_input_layer_taking_check(board_layer, [live] {
        const deck* on = live.get();
        return on && on->takes_moves();
    });
}

std::string input_part::input_refused_by() const {
    if (const InputLayerInfo* top = top_modal_layer()) return top->name;
    return takes_moves() ? std::string() : std::string("board");
}
