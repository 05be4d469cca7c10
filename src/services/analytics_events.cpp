/*
 * Turns moments in the game into named events with typed parameters and passes them to the
 * analytics service. Init asks the service to check its dependencies, and the callback sets the
 * static analyticsReady flag when the status is Available. Both the send helper and TrackEvent
 * test that flag before they log. reset withdraws readiness and makes the answer of a running
 * check stale, so Init has to run again afterwards.
 */
#include "services/analytics_events.hpp"

#include <cstdint>

#include "platform/automation.hpp"
#include "platform/log.hpp"
#include "profile/data_manager.hpp"

using pellavo::AnalyticsParameter;

namespace {

// Bumped by reset(), so the answer of a check made before it changes nothing.
int g_generation = 0;

AnalyticsParameter text(const char* key, const std::string& value) { return {key, value}; }
// The level is read while the event is built, so a call made after CurrentLevel changes reports
// the new level.
AnalyticsParameter level() {
    return {Track::Keys::LEVEL, static_cast<std::int64_t>(DataManager::Data.CurrentLevel)};
}

void send(const char* name, std::vector<AnalyticsParameter> params) {
    if (!AnalyticsEvents::analyticsReady) return;
    pellavo::analytics_service().log_event(name, std::move(params));
}

}  // namespace

void AnalyticsEvents::Init() {
    const int generation = g_generation;
    pellavo::analytics_service().check_and_fix_dependencies([generation](pellavo::DependencyStatus status) {
        // A check started at generation 0 and overtaken by one reset finds 0 against 1 and leaves
        // both fields alone.
        if (generation != g_generation) return;
        dependencyStatus = status;
        if (status == pellavo::DependencyStatus::Available) {
            analyticsReady = true;
        } else {
            pellavo::log_error(std::string("Could not resolve all analytics dependencies: ") +
                               pellavo::to_string(status));
        }
    });
}

void AnalyticsEvents::TrackEventPlay(const std::string& category, const std::string& result) {
    send(Track::Action::PLAY,
         {text(Track::Keys::CATEGORY, category), level(), text(Track::Keys::RESULT, result)});
}

void AnalyticsEvents::TrackEventWatch(const std::string& category, const std::string& result) {
    send(Track::Action::WATCH,
         {text(Track::Keys::CATEGORY, category), level(), text(Track::Keys::RESULT, result)});
}

// Unlike play and watch events, a click carries no level.
void AnalyticsEvents::TrackEventClick(const std::string& category, const std::string& buttonName) {
    send(Track::Action::CLICK,
         {text(Track::Keys::CATEGORY, category), text(Track::Keys::BUTTON_NAME, buttonName)});
}

// The dialog name is fixed here; the caller's reason travels as the label.
void AnalyticsEvents::TrackEventNotEnoughCoins(const std::string& category, const std::string& why) {
    send(Track::Action::DIALOG,
         {text(Track::Keys::CATEGORY, category), level(), text(Track::Keys::DIALOG_NAME, "NotEnoughCoin"),
          text(Track::Keys::LABEL, why)});
}

void AnalyticsEvents::TrackEvent(const std::string& category, const std::string& action,
                                 const std::string& label, float value) {
    // The action is a std::string and send takes a const char*, so the readiness test is repeated
    // here.
    if (!analyticsReady) return;
    pellavo::analytics_service().log_event(
        action, {text(Track::Keys::CATEGORY, category), text(Track::Keys::LABEL, label),
                 AnalyticsParameter{Track::Keys::VALUE, static_cast<double>(value)}});
}

void AnalyticsEvents::reset() {
    // Clearing the flags alone would not be enough: a late answer could set analyticsReady again.
    ++g_generation;
    analyticsReady = false;
    dependencyStatus = pellavo::DependencyStatus::UnavailableOther;
}

void register_analytics_commands() {
    pellavo::register_command("analytics", [](const pellavo::Json&) {
        pellavo::Json events = pellavo::Json::array();
        for (const auto& e : pellavo::analytics_service().take_sent()) events.push_back(pellavo::to_json(e));
        return pellavo::Json{
            {"ok", true}, {"ready", AnalyticsEvents::analyticsReady}, {"events", std::move(events)}};
    });
}
