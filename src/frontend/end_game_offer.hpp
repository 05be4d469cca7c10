#pragma once
// One of the three out-of-moves offers at a stalemate: end the board (id 0), five more stock
// cards for coins (id 1), three more for a rewarded video (id 2). The offers slide up from below
// the screen when shown and back down when hidden.
#include <string>
#include <vector>

#include "platform/object.hpp"
#include "platform/ui.hpp"

class EndGame : public pellavo::Component {
  public:
    pellavo::Ref<pellavo::Image> highlight;                   // the tutorial's marker on this offer
    std::vector<pellavo::Ref<pellavo::RectTransform>> cards;  // 2 or 4 small cards that fan out
    pellavo::Ref<pellavo::Text> text;                         // price of the coin offer
    int my_id = 0;

    void Show_me();
    void HideMe();
    // What a tap on the offer does (defined with the end of the board).
    void Click_me();

    bool shown() const { return shown_; }

    // Above the booster bar (whose buttons reach layout y 196 at the bottom right), not over it.
    static constexpr float kShownY = 215.0f;
    static constexpr float kHiddenY = -120.0f;

  private:
    void Slide(float y, bool fan_out);
    bool shown_ = false;
};
