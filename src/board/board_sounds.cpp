// Board sounds through the sound manager.
#include "board/board_sounds.hpp"

#include "services/sound_manager.hpp"

namespace board_sounds {

void new_deck() { SoundManager::instance().PlaySoundNewDeck(); }
void level_intro() { SoundManager::instance().PlaySoundLevelIntro(); }

}  // namespace board_sounds
