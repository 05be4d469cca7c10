#pragma once
// The game's analytics events: fixed event, parameter and value names, sent only once the
// analytics service has said it is ready. Events raised before that are dropped, not queued.
#include <string>

#include "platform/analytics.hpp"

namespace Track {
namespace Keys {
inline constexpr const char* CATEGORY = "Category";
inline constexpr const char* LEVEL = "Level";
inline constexpr const char* RESULT = "Result";
inline constexpr const char* BUTTON_NAME = "ButtonName";
inline constexpr const char* LABEL = "Label";
inline constexpr const char* VALUE = "Value";
inline constexpr const char* DIALOG_NAME = "DialogName";
}  // namespace Keys
namespace Category {
inline constexpr const char* SCENE_MENU_HOME = "scene_menu";
inline constexpr const char* SCENE_PLAYING = "scene_playing";
inline constexpr const char* SCENE_SETTING = "scene_setting";
}  // namespace Category
namespace Action {
inline constexpr const char* PLAY = "track_play";
inline constexpr const char* WATCH = "track_watch";
inline constexpr const char* CLICK = "track_click";
inline constexpr const char* DIALOG = "track_dialog";
}  // namespace Action
namespace Result {
namespace Watch {
inline constexpr const char* DONE = "watch_done";
inline constexpr const char* SHOW = "watch_show";
inline constexpr const char* NOVIDEO = "watch_no_ads";
inline constexpr const char* CANCEL = "watch_cancel";
}  // namespace Watch
namespace Play {
inline constexpr const char* PLAY_COMPLETED = "play_completed";
inline constexpr const char* PLAY_FAIL = "play_fail";
}  // namespace Play
}  // namespace Result
}  // namespace Track

class AnalyticsEvents {
  public:
    static inline pellavo::DependencyStatus dependencyStatus = pellavo::DependencyStatus::UnavailableOther;
    static inline bool analyticsReady = false;

    // Starts the readiness check; the answer arrives in a later frame.
    static void Init();

    static void TrackEventPlay(const std::string& category, const std::string& result);
    static void TrackEventWatch(const std::string& category, const std::string& result);
    static void TrackEventClick(const std::string& category, const std::string& buttonName);
    static void TrackEventNotEnoughCoins(const std::string& category, const std::string& why);
    static void TrackEvent(const std::string& category, const std::string& action, const std::string& label,
                           float value);

    // Back to not ready, as at process start (a new automation boot, tests). A check still
    // running when this is called is ignored when it answers.
    static void reset();
};

// {"cmd":"analytics"}: the events sent since the last call, each {"name","parameters":[{"name",
// "type","value"}]}.
void register_analytics_commands();
