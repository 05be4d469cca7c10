#pragma once
// Keeps the side menus clear of screen cut-outs: when the screen's safe area changes, the left
// menus move right by the left cut-out and the right menus left by the right one, in layout
// units of our 1920-wide canvas. Without cut-outs every menu rests at anchored x 0.
#include <functional>
#include <string>

#include "platform/automation.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace frontend {

class SafeAreaScript : public pellavo::Component {
  public:
    struct Menus {
        pellavo::Ref<pellavo::RectTransform> leftMenuTop, leftMenuBottom, rightMenuTop, rightMenuBottom;
    };

    pellavo::Ref<pellavo::RectTransform> Panel;
    pellavo::Rect LastSafeArea{0, 0, 0, 0};
    pellavo::Ref<pellavo::RectTransform> leftMenuTop, leftMenuBottom, rightMenuTop, rightMenuBottom;
    // The board controller's wild-card row, when a board exists.
    std::function<void()> reposition_wild_card;
    // How many times the layout was applied (a safe area that stays the same applies nothing).
    int applied = 0;

    explicit SafeAreaScript(Menus menus = {})
        : leftMenuTop(menus.leftMenuTop),
          leftMenuBottom(menus.leftMenuBottom),
          rightMenuTop(menus.rightMenuTop),
          rightMenuBottom(menus.rightMenuBottom) {}

    void awake() override;
    void update() override { Refresh(); }
    // Due only when the screen's safe area or width moved since it was applied.
    double update_due_in() const override;
    void Refresh();
    void ApplySafeArea(pellavo::Rect r);

    // Our canvas width, which the cut-outs are scaled to.
    static constexpr float kCanvasWidth = 1920;

  private:
    float screen_width_ = 0;
};

// Automation: state["safe_area"] ({"screen_width","rect":[x,y,w,h]}) and
// {"cmd":"set_safe_area","screen_width":W,"rect":[x,y,w,h]}.
void register_safe_area_commands();

}  // namespace frontend
