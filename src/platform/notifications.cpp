/*
 * Records notifications in memory and, when given a file name, rewrites that file as JSON after
 * each change. Registering, scheduling and cancelling all end in save(), which calls flush_saves()
 * once the write succeeds.
 */
#include "platform/notifications.hpp"

#include <nlohmann/json.hpp>

#include "platform/atomic_file.hpp"
#include "platform/log.hpp"
#include "platform/save_flush.hpp"

namespace pellavo {

namespace {

// Allocated on first use and never deleted, so it stays usable while other statics are destroyed
// at exit.
std::unique_ptr<NotificationService>& slot() {
    static auto* s = new std::unique_ptr<NotificationService>();
    return *s;
}

std::function<void(bool)>& focus_listener() {
    static auto* f = new std::function<void(bool)>();
    return *f;
}

}  // namespace

RecordingNotificationService::RecordingNotificationService(std::string file) : file_(std::move(file)) {}

void RecordingNotificationService::register_channel(const NotificationChannel& channel) {
    channel_ = channel;
    save();
}

void RecordingNotificationService::schedule(const Notification& n) {
    pending_.push_back(n);
    save();
}

void RecordingNotificationService::cancel_all() {
    pending_.clear();
    save();
}

void RecordingNotificationService::save() const {
    if (file_.empty()) return;
    using nlohmann::json;
    json list = json::array();
    for (const auto& n : pending_)
        list.push_back({{"title", n.title},
                        {"body", n.body},
                        {"fire_time", n.fire_time},
                        {"icon", n.icon},
                        {"channel", n.channel}});
    // Written as null until register_channel() has run.
    json ch = channel_ ? json{{"id", channel_->id},
                              {"name", channel_->name},
                              {"importance", channel_->importance},
                              {"description", channel_->description}}
                       : json(nullptr);
    const std::string text =
        json{{"note", kNotificationsNote}, {"channel", ch}, {"pending", list}}.dump(2) + "\n";
    std::string error;
    // A failed write is only logged: memory keeps the change, and the next change writes the whole
    // set again.
    if (!write_file_atomically(file_, text, error))
        log_warning("notifications: not recorded: " + error);
    else
        flush_saves();
}

NotificationService& notification_service() {
    auto& s = slot();
    // After set_notification_service(nullptr), the next call here makes a fresh recorder with no
    // file.
    if (!s) s = std::make_unique<RecordingNotificationService>();
    return *s;
}

// Destroys the previous service, so references taken earlier from notification_service() must not
// be used afterwards.
void set_notification_service(std::unique_ptr<NotificationService> service) { slot() = std::move(service); }

void set_focus_listener(std::function<void(bool)> listener) { focus_listener() = std::move(listener); }

void notify_focus(bool has_focus) {
    // An empty listener is skipped, and the report is not kept for a later one.
    if (auto& f = focus_listener()) f(has_focus);
}

}  // namespace pellavo
