#pragma once
// The one live player profile, its save file, and the economy state that lives only while
// the game runs (streak, undo and more-cards prices, cross-scene flags).
#include <array>
#include <filesystem>
#include <functional>
#include <string_view>

#include "profile/constants.hpp"
#include "profile/data_info.hpp"
#include "platform/audio.hpp"

struct SoundClipPath {
    std::string_view member;
    std::string_view path;
};

class DataManager {
  public:
    static inline DataInfo Data{};
    static inline int Streak = 0;
    static inline int UndoFee = 0;
    static inline int MoreCardFee = 0;
    static inline bool GoToPlaying = false;
    static inline bool StopCardMoving = false;
    static inline bool IsShowDialog = false;

    // Sound clips, filled by Load in the order of sound_clip_paths.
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

    // Loads the sound clips and the profile, then applies the first-run rules. A save file
    // that exists but cannot be read is kept aside (never overwritten) and the game goes on
    // as for a missing one.
    static void Load();
    // Writes Data to the save file, replacing it atomically. False (and one log line) on failure.
    static bool Save();

    static void IncreaseStreak();
    static void DecreaseStreak();
    static void updateMaxLevel();
    static bool FreeForPlay(int area, int level);
    static void CalculateUndoFee();
    static int GetUndoIndex();
    static void CalculateMoreCardFee();
    static int GetMoreCardIndex();

    // Where the save file lives; the host passes its per-user data directory. Until one is
    // set, the engine's data directory is used.
    static void set_data_dir(std::filesystem::path dir);
    static std::filesystem::path data_dir();
    // The data directory with "/gamesave.save" appended; empty when there is no data directory.
    static std::filesystem::path save_path();

    // Replaces step 1 of Load (the sound clips); by default the clips above are loaded with
    // pellavo::load_audio_clip. An empty function restores the default.
    static void set_sound_loader(std::function<void()> loader);

    // Back to the state at process start: default profile, run-time state cleared. The data
    // directory, sound loader and clock stay.
    static void reset();

  private:
    static void load_sound_clips();
};
