// Tutorial steps that the stock tap, the card tap and the stalemate check ask and end, and the
// readiness after the first flip. Empty until the tutorial is built: no step is ever showing.
#include "tutorial/tutorial_part.hpp"

TutorialStep tutorial_part::IsTutorial() { return TutorialStep::None; }
void tutorial_part::EndTutorial() {}
void tutorial_part::set_tutorial_readiness() {}
void tutorial_part::TriggerMoreCard(pellavo::Ref<pellavo::Image>, pellavo::Ref<pellavo::Image>) {}
void tutorial_part::TriggerUndo(pellavo::Vec2) {}
