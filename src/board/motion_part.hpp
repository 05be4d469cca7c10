#pragma once
// Card motion settings and the ghost card that flies between the board and the pile
// (board/deck_motion.cpp, board/card_motion.cpp).
#include "board/deck_part.hpp"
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

class motion_part : public motion_design, public deck_part<motion_part> {
  public:
    // The player's animation speed over the design's timings (frontend/motion_speed.hpp), taken at
    // every board start: the one place the flights' and the deal's durations learn it.
    float motion_scale = 1;
    void apply_motion_speed();

    pellavo::Ref<pellavo::Transform> ghost_card;
    pellavo::Ref<pellavo::SpriteRenderer> ghost_card_SpriteRenderer;

    // Moves still animating (draws, flights to the pile, spin-outs). Overlapping moves each hold
    // control; it comes back with the last one, so no move finishes into another's state.
    int moves_running = 0;
    void begin_move();
    void end_move();
    // Held by a move's routine while it runs; the move ends however the routine does (a routine
    // stopped with its object ends its move too).
    class move_hold {
      public:
        explicit move_hold(deck& d);
        ~move_hold();
        move_hold(const move_hold&) = delete;
        move_hold& operator=(const move_hold&) = delete;

      private:
        pellavo::Ref<deck> d_;
    };

  private:
    // The design's durations, and what apply_motion_speed last made of them: a value set from
    // outside since then is the new design value.
    float design_animation_ = 0, design_rotation_ = 0;
    float applied_animation_ = -1, applied_rotation_ = -1;
};
