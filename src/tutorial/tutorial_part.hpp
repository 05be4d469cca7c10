#pragma once
// The tutorial as the board controller asks it: the running step, ending it, the steps the board
// raises, and the periodic check (tutorial/tutorial_part.cpp). The hint bar itself is
// TutorialScript (tutorial/tutorial_script.hpp).
#include "board/deck_part.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"
#include "profile/tutorial_step.hpp"

class TutorialScript;

class tutorial_part : public deck_part<tutorial_part> {
  public:
    pellavo::Ref<TutorialScript> tutorialScript;

    TutorialStep IsTutorial();
    // At a stalemate hint the offers' highlights go off too.
    void EndTutorial();
    // After the first flip (automatic or through the goals window's OK): the scene starts its
    // periodic check if a step is still to be taught.
    void set_tutorial_readiness();
    // Raises the more-cards step at a stalemate.
    void TriggerMoreCard(pellavo::Ref<pellavo::Image> highlight1, pellavo::Ref<pellavo::Image> highlight2);
    // Raises the undo step when the undo button first slides in.
    void TriggerUndo(pellavo::Vec2 position);
    // The periodic check: looks for a hint while the board is live and takes moves.
    void CheckTutorials();

    // Makes the hint bar, the marker template (sized for a board card of `card_size`) and the
    // controller, and connects the play scene's check to this board. Called once when the play
    // scene is built.
    void build_tutorial(pellavo::Vec2 card_size);

  private:
    // The undo button is made at the board's start, after the bar: its highlight goes on it then.
    void attach_undo_highlight();
};
