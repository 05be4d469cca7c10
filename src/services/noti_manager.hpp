#pragma once
// Local reminder notifications. Scheduling comes with the reminders themselves; until then the
// launcher's start-up step has nothing to set up, and the hook says so once in the log.
class NotiManager {
  public:
    static NotiManager& Instance() {
        static NotiManager m;
        return m;
    }
    static NotiManager& instance() { return Instance(); }

    // Start-up: ask for permission and schedule the reminders.
    void Initialize();
    int initialize_calls() const { return initialized_; }

  private:
    int initialized_ = 0;
};
