#pragma once
// The analytics service the game reports to: an asynchronous readiness check whose answer
// arrives on the main thread, and named events with string, 64-bit integer or double
// parameters.
//
// Two implementations come with the engine: the local one (each event one JSON line in a file,
// nothing sent anywhere) and a scriptable fake for tests and automation. Install one with
// set_analytics_service(); until then analytics_service() is a fake that is ready.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

namespace pellavo {

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableMissing, UnavailableOther };
const char* to_string(DependencyStatus status);

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, std::int64_t, double> value;
};

struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
};

// An event as JSON: {"name":..., "parameters":[{"name":..,"type":"string"|"int64"|"double",
// "value":..}, ...]}.
nlohmann::json to_json(const AnalyticsEvent& event);

class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;
    // Checks (and where it can, fixes) what the service needs; `done` runs later on the main
    // thread with the outcome, never inside this call.
    virtual void check_and_fix_dependencies(std::function<void(DependencyStatus)> done) = 0;
    // Logs one event. Every event that reaches the service is also kept for drivers (below).
    void log_event(const std::string& name, std::vector<AnalyticsParameter> parameters);

    // Events logged since the last call, oldest first (automation's {"cmd":"analytics"}). At
    // most kMaxKept are kept; older ones are dropped.
    std::vector<AnalyticsEvent> take_sent();
    static constexpr std::size_t kMaxKept = 1000;

  protected:
    virtual void send(const AnalyticsEvent& event) = 0;

  private:
    std::deque<AnalyticsEvent> sent_;
};

AnalyticsService& analytics_service();
void set_analytics_service(std::unique_ptr<AnalyticsService> service);

// Answers the readiness check with `status` at the next engine frame (or at deliver_pending);
// events are only kept.
class FakeAnalyticsService : public AnalyticsService {
  public:
    explicit FakeAnalyticsService(DependencyStatus status = DependencyStatus::Available);
    ~FakeAnalyticsService() override;
    DependencyStatus status;
    int checks = 0;
    void check_and_fix_dependencies(std::function<void(DependencyStatus)> done) override;
    void deliver_pending();

  protected:
    void send(const AnalyticsEvent&) override {}

  private:
    std::vector<std::function<void(DependencyStatus)>> waiting_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Appends each event as one JSON line ({"time":unix seconds,"name":..,"parameters":[..]}) to
// a file; sends nothing anywhere. Switched off it is still ready, and writes nothing. A file
// that cannot be written costs one log line, never the game.
class LocalAnalyticsService : public AnalyticsService {
  public:
    LocalAnalyticsService(std::filesystem::path file, bool enabled);
    ~LocalAnalyticsService() override;
    void check_and_fix_dependencies(std::function<void(DependencyStatus)> done) override;
    const std::filesystem::path& file() const { return file_; }

  protected:
    void send(const AnalyticsEvent& event) override;

  private:
    std::filesystem::path file_;
    bool enabled_;
    bool warned_ = false;
    FakeAnalyticsService readiness_;
};

}  // namespace pellavo
