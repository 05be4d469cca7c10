#pragma once
// The one live player profile, its save file, and the economy state that lives only while
// the game runs (streak, undo and more-cards prices, cross-scene flags).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "profile/constants.hpp"
#include "profile/data_info.hpp"

class DataManager {
  public:
    static inline DataInfo Data{};
    static inline int Streak = 0;
    static inline int UndoFee = 0;
    static inline int MoreCardFee = 0;
    static inline bool GoToPlaying = false;
    static inline bool StopCardMoving = false;
    // A dialog, window, advert or screen is up over the scene: read from the input router.
    static bool IsShowDialog();
    // Payments made and saved with the coins they paid (a purchase's transaction id, an award's
    // key): the save file holds both, so a stop at any moment leaves neither or both. A mark is
    // dropped once whoever asked for the payment has recorded it done on its side.
    static inline std::vector<std::string> PaidMarks{};

    // Loads the sound clips (through the sound loader) and the profile, then applies the
    // first-run rules. A save file that exists but cannot be read is kept aside (never
    // overwritten) and the game goes on as for a missing one.
    static void Load();
    // Writes Data to the save file, replacing it atomically. False (and one log line) on failure.
    static bool Save();

    // Adds coins (or takes them when negative). What would pass 2,147,483,647 is kept as a
    // pending credit (saved with the profile, as the mark "credit:N") and paid in as soon as
    // spending makes room; never dropped. Does not save.
    static void AddGolds(int coins);
    // The coins waiting for room in the balance.
    static long long PendingCredit();

    // Pays `coins` under `mark` and saves both in one write. A mark already held pays nothing
    // (it was paid before). no_room: the balance would pass the maximum, nothing changes and the
    // payment stays owed. not_saved: credited in this run, but not on disk (the caller must not
    // record the payment done elsewhere; the mark goes with the next save that lands).
    enum class PayResult { paid, already_paid, no_room, not_saved };
    static PayResult PayOnce(int coins, const std::string& mark);
    static bool HasPaidMark(const std::string& mark);
    // Forgets a mark (does not save: the next save drops it).
    static void DropPaidMark(const std::string& mark);
    // Whether the balance can take `coins` more without passing the maximum.
    static bool RoomFor(long long coins);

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

    // Step 1 of Load, loading the sound clips. The profile knows no sounds: the game installs
    // its clip loader here (SoundClips::load). Without one (an empty function), Load loads none.
    static void set_sound_loader(std::function<void()> loader);
    // Run at the end of every Load, once the profile is in place (the store pays what it owes).
    static void set_load_listener(std::function<void()> listener);

    // Back to the state at process start: default profile, run-time state cleared. The data
    // directory, sound loader and clock stay.
    static void reset();
};
