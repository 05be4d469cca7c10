// Tutorial steps that the stock tap, the card tap and the stalemate check ask and end. Empty
// until the tutorial is built: no step is ever showing.
#include "board/deck.hpp"

TutorialStep deck::IsTutorial() { return TutorialStep::None; }
void deck::EndTutorial() {}
void deck::TriggerMoreCard(pellavo::Ref<pellavo::Image>, pellavo::Ref<pellavo::Image>) {}
