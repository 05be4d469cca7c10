#pragma once
// The tutorial as the board controller asks it: the running step, ending it, and the steps the
// board raises (tutorial/tutorial_part.cpp). Empty until the tutorial is built: no step is ever
// showing.
#include "board/deck_part.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"
#include "tutorial/tutorial_step.hpp"

class TutorialScript;

class tutorial_part : public deck_part<tutorial_part> {
  public:
    pellavo::Ref<TutorialScript> tutorialScript;

    TutorialStep IsTutorial();
    void EndTutorial();
    // Tutorial readiness after the first flip.
    void set_tutorial_readiness();
    // Raises the more-cards step at a stalemate.
    void TriggerMoreCard(pellavo::Ref<pellavo::Image> highlight1, pellavo::Ref<pellavo::Image> highlight2);
    // Raises the undo step when the undo button first slides in.
    void TriggerUndo(pellavo::Vec2 position);
};
