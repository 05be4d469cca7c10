#pragma once
// The game's sound clips under their member names, and the resource path of each. They are
// loaded once, as the first step of DataManager::Load: the profile knows no sounds, so the game
// installs load() as its sound loader.
#include <array>
#include <string_view>

#include "platform/audio.hpp"

struct SoundClipPath {
    std::string_view member;
    std::string_view path;
};

struct SoundClips {
    // Filled by load in the order of sound_clip_paths.
    static inline pellavo::AudioClip musicMain;
    static inline std::array<pellavo::AudioClip, 3> musicArea;
    static inline pellavo::AudioClip soundButton;
    static inline pellavo::AudioClip soundCircleIn;
    static inline pellavo::AudioClip soundCircleOut;
    static inline pellavo::AudioClip soundUndo;
    static inline pellavo::AudioClip soundWhoosh;
    static inline pellavo::AudioClip soundDialogIn;
    static inline pellavo::AudioClip soundLevelIntro;
    static inline pellavo::AudioClip soundTakeWildCard;
    static inline pellavo::AudioClip soundWin;
    static inline pellavo::AudioClip soundLose;
    static inline pellavo::AudioClip soundNewDeck;
    static inline pellavo::AudioClip soundFlip;
    static inline pellavo::AudioClip soundCombo;
    static inline pellavo::AudioClip soundWrongCard;
    static inline pellavo::AudioClip soundMissCard;
    static inline pellavo::AudioClip soundKnifeKillSnake;
    static inline pellavo::AudioClip soundUp;
    static inline pellavo::AudioClip soundDown;
    static inline pellavo::AudioClip soundBombTick;
    static inline pellavo::AudioClip soundBombExplode;
    static inline pellavo::AudioClip soundWeb;
    static inline pellavo::AudioClip soundCoin;

    static constexpr std::array<SoundClipPath, 26> sound_clip_paths{{
        {"musicMain", "SoundOgg/soundBgmMenu"},
        {"musicArea[0]", "SoundOgg/soundBgmArea1"},
        {"musicArea[1]", "SoundOgg/soundBgmArea2"},
        {"musicArea[2]", "SoundOgg/soundBgmArea3"},
        {"soundButton", "SoundOgg/soundButton"},
        {"soundCircleIn", "SoundOgg/soundCircleIn"},
        {"soundCircleOut", "SoundOgg/soundCircleOut"},
        {"soundUndo", "SoundOgg/soundUndo"},
        {"soundWhoosh", "SoundOgg/soundWhoosh"},
        {"soundDialogIn", "SoundOgg/soundDialogIn"},
        {"soundLevelIntro", "SoundOgg/soundLevelIntro"},
        {"soundTakeWildCard", "SoundOgg/soundTakeWildCard"},
        {"soundWin", "SoundOgg/soundWin"},
        {"soundLose", "SoundOgg/soundLose"},
        {"soundNewDeck", "SoundOgg/soundNewDeck"},
        {"soundFlip", "SoundOgg/soundFlip"},
        {"soundCombo", "SoundOgg/soundCombo"},
        {"soundWrongCard", "SoundOgg/soundWrongCard"},
        {"soundMissCard", "SoundOgg/soundMissCard"},
        {"soundKnifeKillSnake", "SoundOgg/soundKnifeKillSnake"},
        {"soundUp", "SoundOgg/soundUp"},
        {"soundDown", "SoundOgg/soundDown"},
        {"soundBombTick", "SoundOgg/soundBombTick"},
        {"soundBombExplode", "SoundOgg/soundBombExplode"},
        {"soundWeb", "SoundOgg/soundWeb"},
        {"soundCoin", "SoundOgg/soundCoin"},
    }};

    // Loads every clip above from its resource path, in table order.
    static void load();
};
