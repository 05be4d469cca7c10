/*
 * Keeps the pending reminders in step with whether the game has the focus. Initialize registers
 * the channel and has to come first, because OnApplicationFocus returns early without it. Each
 * focus change then clears what is pending, and a loss computes new fire times from the profile
 * and the clock. The automation commands show the pending set and feed in focus changes.
 */
#include "services/noti_manager.hpp"

#include <algorithm>

#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/notifications.hpp"
#include "profile/constants.hpp"
#include "profile/data_manager.hpp"
#include "profile/epoch.hpp"

using namespace pellavo;

namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

}  // namespace

void NotiManager::Initialize() {
    // A repeated call stops here, so it cannot cancel reminders scheduled since the first one;
    // reset lets the setup run again.
    if (initialized_) return;
    initialized_ = true;
    notification_service().register_channel({ChannelId, "Default Channel", "high", "Generic notifications"});
    notification_service().cancel_all();
}

void NotiManager::SendNotification(const std::string& title, const std::string& body, std::int64_t fireTime) {
    notification_service().schedule({title, body, fireTime, SmallIcon, ChannelId});
}

// Every fire time is an instant: "now + 1 day" is 86400 s later whatever summer time does.
void NotiManager::OnApplicationFocus(bool hasFocus) {
    if (!initialized_) return;
    in_foreground_ = hasFocus;
    // At most one set is ever pending: a loss after a loss replaces it.
    notification_service().cancel_all();
    if (hasFocus) return;
    const std::int64_t now = Epoch::CurrentSeconds();
    const DataInfo& d = DataManager::Data;
    // With a last bonus date before today the reminder comes two hours from now; otherwise it
    // waits for the next bonus time.
    const std::int64_t daily =
        d.lastDailyBonusDate < Epoch::date_number(now) ? now + 2 * kHour : Epoch::next_daily_bonus_time();
    // The cap keeps the remainder from going below zero after a long absence. If the maximum were
    // 3600 and 1000 seconds had passed, 2600 would be left and the reminder would fire then.
    const std::int64_t filled =
        std::min<std::int64_t>(Epoch::elapsed_since(d.timeBonusCoinBegin, now), Constants::maxTimeBonusCoin);
    const std::int64_t left = Constants::maxTimeBonusCoin - filled;
    // A bonus that is already full gets its reminder an hour from now, not at the moment the
    // player leaves.
    const std::int64_t time_full = left < 1 ? now + kHour : now + left;
    SendNotification(Title, "Claim your free daily reward!", daily);
    SendNotification(Title, "Your time reward is full, claim it now!", time_full);
    SendNotification(Title, "Adventure is calling!", now + kDay);
    SendNotification(Title, "Time to flip some cards!", now + 3 * kDay);
    SendNotification(Title, "Time to return to adventure!", now + 7 * kDay);
    SendNotification(Title, "The cards miss you!", now + 14 * kDay);
    SendNotification(Title, "Adventure awaits!", now + 30 * kDay);
}

void register_notification_commands() {
    register_state_section("notifications", [] {
        NotiManager& m = NotiManager::Instance();
        NotificationService& s = notification_service();
        Json pending = Json::array();
        for (const auto& n : s.pending())
            pending.push_back({{"title", n.title},
                               {"body", n.body},
                               {"fire_time", n.fire_time},
                               {"icon", n.icon},
                               {"channel", n.channel}});
        // The channel may not be registered yet, in which case the state reports null.
        const auto ch = s.channel();
        return Json{{"initialized", m.Initialized()},
                    {"in_foreground", m.InForeground()},
                    {"channel", ch ? Json(ch->id) : Json(nullptr)},
                    {"pending", pending}};
    });
    register_command("focus", [](const Json& req) {
        if (!req.contains("has_focus") || !req["has_focus"].is_boolean())
            throw std::invalid_argument("field 'has_focus' must be true or false");
        notify_focus(req["has_focus"].get<bool>());
        // One fixed step runs before the reply, so a state read after it sees a frame later than
        // the focus change.
        Engine::step(kFixedStep);
        return Json{{"ok", true}};
    });
}
