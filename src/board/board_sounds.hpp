#pragma once
// The sounds the board plays, in one place so the board's files name each only once.
namespace board_sounds {
void new_deck();     // a card turns (and a new deck card)
void level_intro();  // the deal begins
}  // namespace board_sounds
