#pragma once
// The advertising service the game reaches through: a rewarded-video service (one per process)
// and interstitials made per ad unit. Events are delivered on the main thread, never from inside
// the call that caused them, so a handler may load or show again at once.
//
// Two implementations come with the engine: the desktop placeholder (a full-screen overlay of our
// own that plays the part of an advert, nothing comes from any network) and a scriptable fake
// for tests and automation. Install one with set_ads_service(); until then ads_service() is a
// fake that never loads anything.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input_router.hpp"
#include "platform/object.hpp"

namespace pellavo {

struct AdRequest {
    std::vector<std::string> test_devices;
};

// What an advert tells its owner. Unset handlers are skipped.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& reason)> failed_to_load;
    std::function<void()> opening;
    std::function<void()> started;   // rewarded videos only
    std::function<void()> rewarded;  // rewarded videos only
    std::function<void()> closed;
    std::function<void()> leaving_application;
};

class RewardedVideoService {
  public:
    virtual ~RewardedVideoService() = default;
    AdEvents events;
    virtual void load(const AdRequest& request, const std::string& ad_unit_id) = 0;
    virtual bool is_loaded() const = 0;
    virtual void show() = 0;
};

class Interstitial {
  public:
    virtual ~Interstitial() = default;
    AdEvents events;
    virtual void load(const AdRequest& request) = 0;
    virtual bool is_loaded() const = 0;
    virtual void show() = 0;
    // Frees what the advert holds; afterwards it neither loads, shows nor reports anything.
    virtual void destroy() = 0;
};

class AdsService {
  public:
    virtual ~AdsService() = default;
    virtual RewardedVideoService& rewarded_video() = 0;
    virtual std::unique_ptr<Interstitial> create_interstitial(const std::string& ad_unit_id) = 0;

    // For drivers (automation, tests): ends the advert on screen as a player would, watched to
    // the end (a rewarded video grants its reward first) or closed early. False when none shows.
    virtual bool finish_showing(bool watched) = 0;
    // What kind of advert is on screen: "rewarded", "interstitial" or "" (none).
    virtual std::string showing() const = 0;
};

AdsService& ads_service();
// Replaces the service. Adverts made by the old one stop reporting. Replace it only while
// nothing holds its rewarded-video service (between boots): the holders are not told.
void set_ads_service(std::unique_ptr<AdsService> service);

// ---- the scriptable fake --------------------------------------------------------------------

// Loads complete (or, with fill off, fail) at the next engine frame; an advert shows until a
// driver finishes it. Records every request so tests can check identifiers.
class FakeAdsService : public AdsService {
  public:
    explicit FakeAdsService(bool fill = true);
    ~FakeAdsService() override;

    // With fill off nothing is ever loaded: every load fails ("no fill"), or with
    // report_failures off gets no answer at all.
    bool fill = true;
    bool report_failures = true;

    struct LoadCall {
        std::string kind;  // "rewarded" or "interstitial"
        std::string ad_unit_id;
        AdRequest request;
    };
    std::vector<LoadCall> loads;
    int shows = 0;

    RewardedVideoService& rewarded_video() override;
    std::unique_ptr<Interstitial> create_interstitial(const std::string& ad_unit_id) override;
    bool finish_showing(bool watched) override;
    std::string showing() const override;

    // Runs the events waiting for the next frame now (tests that step no frames).
    void deliver_pending();
    // The input layer of the advert on screen (0: none); it has no objects, so nothing under it
    // takes input until the advert is finished.
    InputLayerId showing_layer() const;

    // How the placeholder reuses this: loads complete after a delay (0: the next frame), and a
    // shown advert calls on_show (its close is then up to the caller, via finish_showing).
    float load_delay = 0;
    std::function<void(bool rewarded)> on_show;

    struct State;

  private:
    std::shared_ptr<State> state_;
    std::unique_ptr<RewardedVideoService> rewarded_;  // after state_: it uses it
};

// ---- the desktop placeholder ----------------------------------------------------------------

struct PlaceholderAdsSettings {
    bool enabled = true;       // off: nothing ever loads
    float load_seconds = 2;    // a load completes this long after it was asked for
    float advert_seconds = 5;  // the countdown of a shown advert
};

// Shows a full-screen overlay clearly marked as a placeholder, with a countdown and a close
// button. A rewarded one that runs to the end grants its reward and closes; closed early it
// cancels. Times run in unscaled time, so a paused game still counts down.
class PlaceholderAdsService : public AdsService {
  public:
    explicit PlaceholderAdsService(PlaceholderAdsSettings settings);
    ~PlaceholderAdsService() override;

    RewardedVideoService& rewarded_video() override;
    std::unique_ptr<Interstitial> create_interstitial(const std::string& ad_unit_id) override;
    bool finish_showing(bool watched) override;
    std::string showing() const override;

    // The overlay of the advert on screen, or null.
    GameObject* overlay() const;

  private:
    FakeAdsService core_;
    Ref<GameObject> overlay_;
};

// The overlay's texts, for tests and screenshots.
inline constexpr const char* kPlaceholderAdvertNotice =
    "placeholder advert \xE2\x80\x94 nothing is shown from any network";

}  // namespace pellavo
