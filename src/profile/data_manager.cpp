#include "profile/data_manager.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <string>

#include "platform/data_dir.hpp"
#include "platform/input_router.hpp"
#include "platform/log.hpp"
#include "platform/not_saved.hpp"
#include "platform/save_flush.hpp"
#include "profile/epoch.hpp"
#include "profile/save/profile_codec.hpp"
#include "profile/save/profile_file.hpp"
#include "profile/stored_values.hpp"

namespace fs = std::filesystem;

namespace {

fs::path g_data_dir;
std::function<void()> g_sound_loader;
std::function<void()> g_load_listener;
// Set when the save file on disk must not be written over (it could not be read or kept
// aside); says why, for the line every refused save prints.
std::string g_save_blocked;

void log_line(const std::string& line) { pellavo::log_warning("profile: " + line); }

int saturating_add(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

// A file can hold any 32-bit values; the game only works with those it could have written.
// Each value out of its range is put back in range and logged; the rest of the profile stays.
void correct_loaded_values(DataInfo& d, const fs::path& path) {
    std::string fixed;
    auto note = [&](const char* field, long long from, int to, const std::string& why) {
        fixed += std::string(fixed.empty() ? "" : "; ") + field + " " + std::to_string(from) + " -> " +
                 std::to_string(to) + " (" + why + ")";
    };
    const std::string where = path.string();
    d.MaxLevel = stored_values::check_int(stored_values::Value::max_level, d.MaxLevel, where, {}, &fixed);
    // Without a level won, Load starts at level 1 of area 1 whatever the file says.
    const bool placed_by_load = d.MaxLevel == 0;
    // One past the last level is where continuing from the last one leaves the profile.
    if (!placed_by_load && (d.CurrentLevel < 1 || d.CurrentLevel > Constants::totalLevel + 1)) {
        const int to = std::min(d.MaxLevel + 1, Constants::totalLevel);
        note("CurrentLevel", d.CurrentLevel, to,
             "levels run from 1 to " + std::to_string(Constants::totalLevel));
        d.CurrentLevel = to;
    }
    constexpr int areas = Constants::totalLevel / Constants::levelsPerArea;
    const int area =
        std::clamp((d.CurrentLevel + Constants::levelsPerArea - 1) / Constants::levelsPerArea, 1, areas);
    if (!placed_by_load && d.currentArea != area) {
        note("currentArea", d.currentArea, area,
             "level " + std::to_string(d.CurrentLevel) + " is in area " + std::to_string(area));
        d.currentArea = area;
    }
    using stored_values::Value;
    d.Golds = stored_values::check_int(Value::golds, d.Golds, where, {}, &fixed);
    d.freeTick = stored_values::check_int(Value::free_ticks, d.freeTick, where, {}, &fixed);
    d.lastDailyBonusDate =
        stored_values::check_int(Value::daily_bonus_date, d.lastDailyBonusDate, where, {}, &fixed);
    // timeBonusCoinBegin holds the low 32 bits of a moment (from 2038 on they read negative):
    // it is judged by its distance back from now. 0 is "not yet set" and set by Load.
    if (d.timeBonusCoinBegin != 0)
        d.timeBonusCoinBegin = stored_values::check_int(Value::time_bonus_start, d.timeBonusCoinBegin, where,
                                                        {0, Epoch::CurrentSeconds()}, &fixed);
    if (!fixed.empty()) log_line(path.string() + ": corrected out-of-range values: " + fixed);
}

}  // namespace

void DataManager::set_data_dir(fs::path dir) {
    g_data_dir = std::move(dir);
    g_save_blocked.clear();
}

fs::path DataManager::data_dir() {
    if (!g_data_dir.empty()) return g_data_dir;
    try {
        return pellavo::data_dir();
    } catch (const std::exception& e) {
        log_line(std::string("no data directory: ") + e.what());
        return {};
    }
}

fs::path DataManager::save_path() {
    const fs::path dir = data_dir();
    if (dir.empty()) return {};
    return dir / "gamesave.save";
}

void DataManager::set_sound_loader(std::function<void()> loader) { g_sound_loader = std::move(loader); }

void DataManager::set_load_listener(std::function<void()> listener) { g_load_listener = std::move(listener); }

bool DataManager::IsShowDialog() { return pellavo::modal_screen_up(); }

void DataManager::reset() {
    Data = DataInfo{};
    Streak = 0;
    UndoFee = 0;
    MoreCardFee = 0;
    GoToPlaying = false;
    StopCardMoving = false;
    PaidMarks.clear();
    g_save_blocked.clear();
}

namespace {

// The play scene picks the board by the level's place in the area, so an area that does not
// hold the level leaves no board to play: the level's own area is taken instead.
void keep_area_with_level() {
    DataInfo& d = DataManager::Data;
    if (d.CurrentLevel < 1) return;
    const int area = std::clamp((d.CurrentLevel - 1) / Constants::levelsPerArea + 1, 1,
                                Constants::totalLevel / Constants::levelsPerArea);
    if (d.currentArea == area) return;
    log_line("level " + std::to_string(d.CurrentLevel) + " is not in area " + std::to_string(d.currentArea) +
             "; playing it in area " + std::to_string(area));
    d.currentArea = area;
}

}  // namespace

void DataManager::Load() {
    if (g_sound_loader) g_sound_loader();

    const fs::path path = save_path();
    if (!path.empty()) {
        auto outcome = profile_file::read(path);
        if (outcome.status == profile_file::ReadStatus::ok) {
            Data = outcome.data;
            PaidMarks = outcome.marks;
            correct_loaded_values(Data, path);
        } else if (outcome.status == profile_file::ReadStatus::inaccessible) {
            // Possibly a good save we just can't reach now: never move it or write over it.
            g_save_blocked = "it could not be read at start (" + outcome.reason + ")";
            pellavo::report_not_saved("the profile is not saved: " + path.string() + ": " + g_save_blocked);
            log_line(path.string() + " cannot be read now (" + outcome.reason +
                     "); playing without saving in this session so it is not overwritten");
        } else if (outcome.status == profile_file::ReadStatus::unreadable) {
            std::string error;
            if (auto kept = profile_file::keep_aside(path, error)) {
                log_line(path.string() + " is unreadable (" + outcome.reason + "); kept it as " +
                         kept->string() + " and started a new profile");
            } else {
                g_save_blocked = "it holds an unreadable profile that could not be kept aside";
                pellavo::report_not_saved("the profile is not saved: " + path.string() + ": " +
                                          g_save_blocked + " (" + error + ")");
                log_line(path.string() + " is unreadable (" + outcome.reason +
                         ") and could not be kept aside (" + error + "); not saving over it in this session");
            }
        }
    }

    if (Data.MaxLevel == 0) {
        Data.currentArea = 1;
        Data.CurrentLevel = 1;
    }
    keep_area_with_level();
    bool changed = false;
    if (!Data.IAmNew) {
        Data.IAmNew = true;
        Data.Golds = Constants::beginGold;
        changed = true;
    }
    if (Data.timeBonusCoinBegin == 0) {
        Data.timeBonusCoinBegin = Epoch::low32(Epoch::CurrentSeconds());
        changed = true;
    }
    if (changed) Save();
    if (g_load_listener) g_load_listener();
}

bool DataManager::Save() {
    const fs::path path = save_path();
    if (path.empty()) {
        log_line("not saved: no data directory");
        pellavo::report_not_saved("the profile is not saved: there is no data directory");
        return false;
    }
    if (!g_save_blocked.empty()) {
        log_line("not saved over " + path.string() + ": " + g_save_blocked);
        return false;
    }
    // A folder removed under the game is made again and locked again before anything is
    // written into it; one that another copy took meanwhile is left to that copy.
    if (std::string refused = pellavo::hold_data_dir(path.parent_path()); !refused.empty()) {
        g_save_blocked = "the data directory was made again and " + refused;
        log_line("not saved over " + path.string() + ": " + g_save_blocked);
        pellavo::report_not_saved("the profile is not saved: " + g_save_blocked);
        return false;
    }
    const auto bytes = profile_codec::encode(Data, PaidMarks);
    std::string error;
    if (!profile_file::write_atomically(path, bytes, error)) {
        log_line("not saved: " + error);
        pellavo::report_not_saved("the profile is not saved: " + error);
        return false;
    }
    pellavo::flush_saves();
    return true;
}

void DataManager::AddGolds(int coins) { Data.Golds = saturating_add(Data.Golds, coins); }

bool DataManager::HasPaidMark(const std::string& mark) {
    return std::find(PaidMarks.begin(), PaidMarks.end(), mark) != PaidMarks.end();
}

void DataManager::DropPaidMark(const std::string& mark) {
    PaidMarks.erase(std::remove(PaidMarks.begin(), PaidMarks.end(), mark), PaidMarks.end());
}

bool DataManager::RoomFor(long long coins) { return static_cast<long long>(Data.Golds) + coins <= INT_MAX; }

DataManager::PayResult DataManager::PayOnce(int coins, const std::string& mark) {
    if (HasPaidMark(mark)) return PayResult::already_paid;
    if (!RoomFor(coins)) return PayResult::no_room;
    Data.Golds += coins;
    PaidMarks.push_back(mark);
    return Save() ? PayResult::paid : PayResult::not_saved;
}

void DataManager::IncreaseStreak() {
    Streak = Streak + 1;
    if (Streak > static_cast<int>(Constants::streakReward.size()))
        Streak = static_cast<int>(Constants::streakReward.size());
}

void DataManager::DecreaseStreak() {
    Streak = Streak - 1;
    if (Streak < 0) Streak = 0;
}

void DataManager::updateMaxLevel() {
    if (Data.MaxLevel < Data.CurrentLevel) {
        Data.MaxLevel = Data.CurrentLevel;
        Save();
    }
}

bool DataManager::FreeForPlay(int /*area*/, int level) {
    // Level numbers run across areas, so the area does not matter.
    return static_cast<long long>(level) <= static_cast<long long>(Data.MaxLevel) + 1;
}

int DataManager::GetUndoIndex() {
    const int level = Data.CurrentLevel;
    if (level == 1) return 0;
    if (level <= 2) return 1;
    if (level <= 9) return 2;
    if (level <= 19) return 3;
    if (level <= 39) return 4;
    return 5;
}

void DataManager::CalculateUndoFee() {
    const auto i = static_cast<std::size_t>(GetUndoIndex());
    if (UndoFee == 0)
        UndoFee = Constants::undoCost[i];
    else
        UndoFee = saturating_add(UndoFee, Constants::undoCostAdd[i]);
}

int DataManager::GetMoreCardIndex() {
    const int level = Data.CurrentLevel;
    if (level < 5) return 0;
    if (level <= 10) return 1;
    if (level <= 20) return 2;
    if (level <= 40) return 3;
    return 4;
}

void DataManager::CalculateMoreCardFee() {
    const auto i = static_cast<std::size_t>(GetMoreCardIndex());
    if (MoreCardFee == 0)
        MoreCardFee = Constants::moreCardCost[i];
    else
        MoreCardFee = saturating_add(MoreCardFee, Constants::moreCardAdd[i]);
}
