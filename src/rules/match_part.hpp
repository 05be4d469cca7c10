#pragma once
// The match rules' state on the board controller: the selection marker, the last removed pair
// and the feedback templates. The rules' operations work on the whole controller and are
// declared with it (rules/deck_match.cpp, rules/card_tap.cpp).
#include "board/card.hpp"
#include "board/deck_part.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"

class match_part : public deck_part<match_part> {
  public:
    pellavo::Sprite card_selected_sprite;
    // The last removed pair (or the King and an empty record), kept for undo.
    card_record previous_match_card_A = new_card_class();
    card_record previous_match_card_B = new_card_class();
    // Templates of the coin burst and of the floating score (a text whose first child has a
    // sprite); made on creation when the scene gives none.
    pellavo::Ref<pellavo::GameObject> ghost_gold;
    pellavo::Ref<pellavo::GameObject> addScoreText;

    void restart_feedback_templates();
};
