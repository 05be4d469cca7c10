/*
 * Builds two JSON snapshots from DataManager's static state, one of the persistent profile and one
 * of the run-time economy, and hooks both builders into the automation state reply. The builders
 * take no arguments and keep nothing between calls, so each call shows the values of that moment.
 */
#include "profile/profile_state.hpp"

#include "platform/automation.hpp"
#include "profile/data_manager.hpp"

namespace profile {

nlohmann::json profile_state_json() {
    const DataInfo& d = DataManager::Data;
    return {
        {"IAmNew", d.IAmNew},
        {"MusicOff", d.MusicOff},
        {"SoundOff", d.SoundOff},
        {"currentArea", d.currentArea},
        {"CurrentLevel", d.CurrentLevel},
        {"MaxLevel", d.MaxLevel},
        {"UsedFreeWildCard", d.UsedFreeWildCard},
        {"Golds", d.Golds},
        {"Tutorials", d.Tutorials},
        {"timeBonusCoinBegin", d.timeBonusCoinBegin},
        {"lastDailyBonusDate", d.lastDailyBonusDate},
        {"freeTick", d.freeTick},
    };
}

nlohmann::json economy_state_json() {
    return {
        {"Streak", DataManager::Streak},
        {"UndoFee", DataManager::UndoFee},
        {"MoreCardFee", DataManager::MoreCardFee},
        {"GoToPlaying", DataManager::GoToPlaying},
        {"StopCardMoving", DataManager::StopCardMoving},
        {"IsShowDialog", DataManager::IsShowDialog()},
    };
}

// Hands over the functions themselves, not their results, so no JSON is built at registration.
void register_profile_state_sections() {
    pellavo::register_state_section("profile", profile_state_json);
    pellavo::register_state_section("economy", economy_state_json);
}

}  // namespace profile
