#pragma once
// The hint bar: one line at the top of the play screen explaining a feature the first time the
// player meets it, with markers on the cards or buttons it is about. The periodic check finds
// nine hints on the board; the undo button and the stalemate offers raise the other two.
#include <array>
#include <string_view>
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"
#include "profile/tutorial_step.hpp"

class card;

class TutorialScript : public pellavo::Component {
  public:
    using TutorialStep = ::TutorialStep;

    // The bar's anchored y while shown and while hidden, and the slide between them.
    // Shown under the top bar's coins and level (which stay in view), over the board's top edge.
    static constexpr float kShownY = -108;
    static constexpr float kHiddenY = 80;
    static constexpr float kSlideSeconds = 0.4f;
    // The marker's size, in sizes of what it marks.
    static constexpr float kMarkerScale = 1.45f;
    // A tap the step refused shakes its markers this long and this far (world units).
    static constexpr float kRefusedShakeSeconds = 0.35f;
    static constexpr float kRefusedShakeStrength = 0.25f;

    pellavo::Ref<pellavo::RectTransform> tutorialBar;
    pellavo::Ref<pellavo::Text> tutorialText;
    // Copied once per highlighted object, as its child; kept inactive.
    pellavo::Ref<pellavo::GameObject> highLightTemplate;
    pellavo::Ref<pellavo::Image> highlightUndo;

    // One line per step, indexed by the step's value.
    static const std::array<std::string_view, 12> tutorialTexts;

    // The step showing now (None: no hint). A step that is ending still counts as showing.
    TutorialStep TutorialIndex = TutorialStep::None;

    // Some step from HowToPlay to Down is not done yet.
    static bool IsHaveTutorial();
    // The periodic search: the first step not done whose trigger fires.
    void TriggerTutorials();
    // The undo button became usable (the position is not needed).
    void TriggerUndo(pellavo::Vec2 position);
    // A stalemate: points at the two offers. Replaces whatever step shows.
    void TriggerMoreCard(pellavo::Ref<pellavo::Image> highlight1, pellavo::Ref<pellavo::Image> highlight2);
    // Ends the step showing: markers off now, the bar goes after a pause.
    void EndTutorial();

    // The step is showing but its ending has started.
    bool ending() const { return ending_step_ != TutorialStep::None && ending_step_ == TutorialIndex; }
    // Whether one of the current step's markers sits on `g`: a flag left from an earlier showing
    // has none, and holds nothing.
    bool marks(const pellavo::GameObject& g) const;
    // The cards whose markers hold the stock now: while the first two lessons show, the stock
    // waits until a card they mark is tapped (or none of them is left on the board). Cards are
    // in board order. The stock tap, the solver and the hint all read the hold here.
    std::vector<const card*> stock_holders() const;
    bool holds_stock() const { return !stock_holders().empty(); }
    // A tap the step refused: its markers shake, to show what it waits for.
    void pulse_markers();
    // Marker copies of the current step, in the order they were made.
    const std::vector<pellavo::Ref<pellavo::GameObject>>& markers() const { return highlightList; }

  private:
    bool IsTrigger(int index);
    bool IsTriggerHowToPlay();
    bool IsTriggerHowToWin();
    bool IsTriggerFlipDeck();
    bool IsTriggerWildCard();
    bool IsTriggerWeb();
    bool IsTriggerKnifeSnake();
    bool IsTriggerBomb();
    bool IsTriggerUp();
    bool IsTriggerDown();
    void hightlightCardList(const std::vector<card*>& cards);
    void highlight_object(pellavo::GameObject& parent);
    std::vector<card*> current_moves();
    void show(TutorialStep step);
    void slide_bar(float y);
    pellavo::Routine finish(TutorialStep step, float wait);

    std::vector<pellavo::Ref<pellavo::GameObject>> highlightList;
    TutorialStep ending_step_ = TutorialStep::None;
};
