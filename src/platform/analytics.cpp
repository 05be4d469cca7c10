/*
 * Holds the process-wide analytics service and the behaviour its implementations share. log_event
 * passes an event to the concrete send() and then keeps it in a bounded queue, which take_sent
 * empties. The fake collects readiness callbacks and answers them from a zero-delay tween, and the
 * local service reuses that by holding a fake of its own. Its send() then only has to turn the
 * event into one JSON line and append it to the file.
 */
#include "platform/analytics.hpp"

#include <fstream>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/tween.hpp"

namespace pellavo {

namespace {

// A function-local static is built on first use, so code that runs during static initialisation
// can already reach the slot.
std::unique_ptr<AnalyticsService>& service_slot() {
    static std::unique_ptr<AnalyticsService> s;
    return s;
}

}  // namespace

const char* to_string(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only for a value outside the enum, since each enumerator returns above.
    return "UnavailableOther";
}

// The type is written beside the value so a reader can tell an int64 3 from a double 3.0. An int64
// parameter "level" of 3 becomes {"name":"level","type":"int64","value":3}.
nlohmann::json to_json(const AnalyticsEvent& event) {
    nlohmann::json params = nlohmann::json::array();
    for (const auto& p : event.parameters) {
        nlohmann::json entry{{"name", p.name}};
        if (auto* s = std::get_if<std::string>(&p.value)) {
            entry["type"] = "string";
            entry["value"] = *s;
        } else if (auto* i = std::get_if<std::int64_t>(&p.value)) {
            entry["type"] = "int64";
            entry["value"] = *i;
        } else {
            entry["type"] = "double";
            entry["value"] = std::get<double>(p.value);
        }
        params.push_back(std::move(entry));
    }
    return {{"name", event.name}, {"parameters", std::move(params)}};
}

void AnalyticsService::log_event(const std::string& name, std::vector<AnalyticsParameter> parameters) {
    AnalyticsEvent event{name, std::move(parameters)};
    // send() must run before the event is moved into the queue, as the move leaves it empty.
    send(event);
    if (sent_.size() >= kMaxKept) sent_.pop_front();
    sent_.push_back(std::move(event));
}

std::vector<AnalyticsEvent> AnalyticsService::take_sent() {
    std::vector<AnalyticsEvent> out(std::make_move_iterator(sent_.begin()),
                                    std::make_move_iterator(sent_.end()));
    // Moved-from events still count as elements, so the queue has to be cleared as well.
    sent_.clear();
    return out;
}

AnalyticsService& analytics_service() {
    auto& s = service_slot();
    if (!s) s = std::make_unique<FakeAnalyticsService>();
    return *s;
}

void set_analytics_service(std::unique_ptr<AnalyticsService> service) { service_slot() = std::move(service); }

// ---- the fake ---------------------------------------------------------------------------------

FakeAnalyticsService::FakeAnalyticsService(DependencyStatus s) : status(s) {}

// Tweens still pending share this flag and test it before they touch the object.
FakeAnalyticsService::~FakeAnalyticsService() { *alive_ = false; }

void FakeAnalyticsService::check_and_fix_dependencies(std::function<void(DependencyStatus)> done) {
    ++checks;
    waiting_.push_back(std::move(done));
    // The answer comes on the main thread after this call has returned, as a real check's would.
    auto t = tween::delay(0);
    // Unscaled, so a paused game still gets its answer.
    t->set_unscaled();
    t->on_complete([this, alive = alive_] {
        if (*alive) deliver_pending();
    });
}

void FakeAnalyticsService::deliver_pending() {
    // The list is taken out first, so a callback that asks for another check adds to a fresh list
    // and not to the one being walked.
    auto now = std::move(waiting_);
    waiting_.clear();
    for (auto& f : now)
        if (f) f(status);
}

// ---- the local file ---------------------------------------------------------------------------

LocalAnalyticsService::LocalAnalyticsService(std::filesystem::path file, bool enabled)
    : file_(std::move(file)), enabled_(enabled) {}

LocalAnalyticsService::~LocalAnalyticsService() = default;

void LocalAnalyticsService::check_and_fix_dependencies(std::function<void(DependencyStatus)> done) {
    readiness_.check_and_fix_dependencies(std::move(done));
}

void LocalAnalyticsService::send(const AnalyticsEvent& event) {
    if (!enabled_ || file_.empty()) return;
    nlohmann::json line = to_json(event);
    line["time"] = wall_clock_now();
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    // Invalid UTF-8 in a name or value is replaced; the default handler would throw out of
    // log_event.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out.flush();
    if (!out && !warned_) {
        warned_ = true;
        log_warning("analytics: cannot append to " + file_.string() + "; events are not recorded");
    }
}

}  // namespace pellavo
