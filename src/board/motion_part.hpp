#pragma once
// Card motion settings and the ghost card that flies between the board and the pile
// (board/deck_motion.cpp, board/card_motion.cpp).
#include "platform/curve.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"

class motion_part {
  public:
    float animation_duration = 0.25f;
    float rotation_duration = 0.25f;
    bool enhanced_animation = false;
    pellavo::AnimationCurve verticalVariation;
    float verticalVariationMultiplier = 0;
    pellavo::Ref<pellavo::Transform> ghost_card;
    pellavo::Ref<pellavo::SpriteRenderer> ghost_card_SpriteRenderer;
};
