#pragma once
// Card motion settings and the ghost card that flies between the board and the pile
// (board/deck_motion.cpp, board/card_motion.cpp).
#include "platform/curve.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"

// The scene's design values of card motion (read by the scene content, board/content_scenes.cpp).
struct motion_design {
    float animation_duration = 0.25f;
    float rotation_duration = 0.25f;
    bool enhanced_animation = false;
    pellavo::AnimationCurve verticalVariation;
    float verticalVariationMultiplier = 0;
};

class motion_part : public motion_design {
  public:
    pellavo::Ref<pellavo::Transform> ghost_card;
    pellavo::Ref<pellavo::SpriteRenderer> ghost_card_SpriteRenderer;
};
