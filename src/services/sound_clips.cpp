/*
 * Loads each path of sound_clip_paths and stores the clip in the static member that stands at the
 * same index of a local pointer list.
 */
#include "services/sound_clips.hpp"

#include <cstddef>
#include <iterator>
#include <string>

void SoundClips::load() {
    pellavo::AudioClip* const members[] = {
        &musicMain,       &musicArea[0],      &musicArea[1],   &musicArea[2],     &soundButton,
        &soundCircleIn,   &soundCircleOut,    &soundUndo,      &soundWhoosh,      &soundDialogIn,
        &soundLevelIntro, &soundTakeWildCard, &soundWin,       &soundLose,        &soundNewDeck,
        &soundFlip,       &soundCombo,        &soundWrongCard, &soundMissCard,    &soundKnifeKillSnake,
        &soundUp,         &soundDown,         &soundBombTick,  &soundBombExplode, &soundWeb,
        &soundCoin,
    };
    // Only the counts are compared here, so the order of the list above must be kept equal to the
    // table's by hand; two swapped entries would still compile.
    static_assert(std::size(members) == sound_clip_paths.size(), "one member per table row");
    for (std::size_t i = 0; i < sound_clip_paths.size(); ++i)
        *members[i] = pellavo::load_audio_clip(std::string(sound_clip_paths[i].path));
}
