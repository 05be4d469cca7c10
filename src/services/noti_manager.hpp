#pragma once
// Local reminder notifications: one channel, and while the game is not in front a set of seven
// reminders (the daily bonus, the full time bonus, and five come-back reminders from one day to a
// month). Losing the focus schedules a fresh set in place of any earlier one; getting it back
// cancels them all. Nothing happens before Initialize.
#include <cstdint>
#include <string>

class NotiManager {
  public:
    static constexpr const char* ChannelId = "pellavo_channel0";
    static constexpr const char* Title = "Pellavo";
    static constexpr const char* SmallIcon = "icon_0";

    static NotiManager& Instance() {
        static NotiManager m;
        return m;
    }
    static NotiManager& instance() { return Instance(); }

    bool Initialized() const { return initialized_; }
    bool InForeground() const { return in_foreground_; }

    // Registers the channel and clears pending reminders; once per process.
    void Initialize();
    void SendNotification(const std::string& title, const std::string& body, std::int64_t fireTime);
    void OnApplicationFocus(bool hasFocus);

    // A new boot: not initialised, in front.
    void reset() {
        initialized_ = false;
        in_foreground_ = true;
    }

  private:
    bool initialized_ = false;
    bool in_foreground_ = true;
};

// Automation: state["notifications"] and {"cmd":"focus","has_focus":B}.
void register_notification_commands();
