#pragma once
// The local notification service the game reaches through: one channel, notifications scheduled
// on it with a fire time (whole Unix seconds, UTC), and cancelling them all. The engine's one
// implementation records instead of showing: the channel and the pending set, kept in memory and,
// with a file, written there whole at every change, marked as recorded only.
//
// Also here: the application's focus, which the desktop host reports (window focus, minimising,
// closing) and the automation protocol drives.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellavo {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string importance;  // "high" is the service's highest
    std::string description;
};

struct Notification {
    std::string title;
    std::string body;
    std::int64_t fire_time = 0;  // Unix seconds, UTC
    std::string icon;
    std::string channel;
};

class NotificationService {
  public:
    virtual ~NotificationService() = default;
    virtual void register_channel(const NotificationChannel& channel) = 0;
    virtual void schedule(const Notification& n) = 0;
    virtual void cancel_all() = 0;
    virtual std::optional<NotificationChannel> channel() const = 0;
    virtual std::vector<Notification> pending() const = 0;
};

inline constexpr const char* kNotificationsNote = "recorded only: nothing is shown or sent";

class RecordingNotificationService : public NotificationService {
  public:
    explicit RecordingNotificationService(std::string file = {});
    void register_channel(const NotificationChannel& channel) override;
    void schedule(const Notification& n) override;
    void cancel_all() override;
    std::optional<NotificationChannel> channel() const override { return channel_; }
    std::vector<Notification> pending() const override { return pending_; }

  private:
    void save() const;
    std::string file_;
    std::optional<NotificationChannel> channel_;
    std::vector<Notification> pending_;
};

NotificationService& notification_service();
void set_notification_service(std::unique_ptr<NotificationService> service);

// Focus: whoever listens (the game's reminders) hears every report, repeated ones too.
void set_focus_listener(std::function<void(bool has_focus)> listener);
void notify_focus(bool has_focus);

}  // namespace pellavo
