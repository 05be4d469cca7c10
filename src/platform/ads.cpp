/*
 * Plays the part of an advert network with nothing behind it. A load or show changes flags at once
 * and queues its events on a zero-length or timed tween, so the game's handlers run after the call
 * has returned. One advert at a time can be on screen; it holds an input layer until
 * finish_showing() takes it down and fires the closing events itself. The placeholder service
 * wraps the fake one and adds an overlay whose button and countdown call finish_showing(). The
 * expected order is load, wait for loaded, show, then finish.
 */
#include "platform/ads.hpp"

#include <algorithm>
#include <cmath>

#include "platform/time.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"
#include "platform/ui_build.hpp"

namespace pellavo {

namespace {

void fire(const std::function<void()>& f) {
    if (f) f();
}

// Runs f after `seconds` of unscaled time, at the earliest after the call that asked has
// returned. A boot that clears the tweens drops what waited; `alive` guards against the service
// having gone meanwhile.
void later(float seconds, std::shared_ptr<bool> alive, std::function<void()> f) {
    auto t = tween::delay(seconds);
    t->set_unscaled();
    // The callback holds its own share of the flag, so it can still read it after the State that
    // cleared it has been destroyed.
    t->on_complete([alive = std::move(alive), f = std::move(f)] {
        if (*alive) f();
    });
}

std::unique_ptr<AdsService>& service_slot() {
    static std::unique_ptr<AdsService> s;
    return s;
}

}  // namespace

AdsService& ads_service() {
    auto& s = service_slot();
    // The default has fill off but still reports failures, so a load made before any service is
    // installed gets a "no fill" answer.
    if (!s) s = std::make_unique<FakeAdsService>(false);
    return *s;
}

// The old service is destroyed here, so references from earlier ads_service() calls end with it.
// Passing null empties the slot, and the next ads_service() builds the default again.
void set_ads_service(std::unique_ptr<AdsService> service) { service_slot() = std::move(service); }

// ---- the fake ---------------------------------------------------------------------------------

struct FakeAdsService::State {
    FakeAdsService* owner = nullptr;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // Events waiting for the next frame, drained together.
    std::vector<std::function<void()>> pending;
    // Tells post() whether a drain is already on its way. If that tween was cleared, the next post
    // starts another, and events left in the queue go out with it.
    std::weak_ptr<Tween> drain_tween;

    struct Ad {
        bool loaded = false;
        int load_serial = 0;  // a newer load makes an older one's answer moot
        bool destroyed = false;
        // Points at the events member of the advert object that made this record, so it may be
        // followed only while that object lives; `destroyed` marks when it no longer may.
        AdEvents* events = nullptr;
    };
    // A strong reference: an interstitial destroyed while on screen still counts as showing, and
    // keeps its input layer, until finish_showing() is called.
    std::shared_ptr<Ad> showing;
    bool showing_rewarded = false;
    // An advert on screen covers the game: nothing under it takes input.
    InputLayerId layer = 0;

    // Clearing the flag turns every callback still waiting in a tween into a no-op, which matters
    // because they capture this State by plain pointer.
    ~State() {
        *alive = false;
        pop_input_layer(layer);
    }

    void post(std::function<void()> f) {
        pending.push_back(std::move(f));
        // Posts made before the drain share one tween, so their events run together in the order
        // they were posted.
        if (auto t = drain_tween.lock(); t && t->alive()) return;
        auto t = tween::delay(0);
        t->set_unscaled();
        t->on_complete([this, a = alive] {
            if (*a) drain();
        });
        drain_tween = t;
    }
    void drain() {
        drain_tween.reset();  // what the handlers post needs a drain of its own
        std::vector<std::function<void()>> now;
        now.swap(pending);  // handlers may post again: those wait for the next drain
        for (auto& f : now) f();
    }

    // Only the newest load is answered. Two loads in a row take serials 1 and 2; the first answer
    // finds 2 on the record and returns, so the owner hears loaded once.
    void answer_load(const std::weak_ptr<Ad>& weak, int serial) {
        auto a = weak.lock();
        if (!a || a->destroyed || a->load_serial != serial) return;
        // Read when the answer is due, not when the load was asked for, so a change of `fill` in
        // between decides the outcome.
        if (owner->fill) {
            a->loaded = true;
            fire(a->events->loaded);
        } else if (owner->report_failures && a->events->failed_to_load) {
            a->events->failed_to_load("no fill");
        }
    }

    void load(const std::shared_ptr<Ad>& ad) {
        // Readiness goes at once, even for an advert that was already loaded, and comes back only
        // with the new answer.
        ad->loaded = false;
        const int serial = ++ad->load_serial;
        std::weak_ptr<Ad> weak = ad;
        // A delayed load gets a tween of its own and is not in `pending`, so deliver_pending()
        // does not bring it forward.
        if (owner->load_delay > 0)
            later(owner->load_delay, alive, [this, weak, serial] { answer_load(weak, serial); });
        else
            post([this, weak, serial] { answer_load(weak, serial); });
    }

    void show(const std::shared_ptr<Ad>& ad, bool rewarded) {
        // A show is silently ignored when the advert is not loaded, was destroyed, or another one
        // is on screen. One load pays for one show, as the flag is cleared next.
        if (!ad->loaded || ad->destroyed || showing) return;
        ad->loaded = false;
        ++owner->shows;
        showing = ad;
        showing_rewarded = rewarded;
        pop_input_layer(layer);
        // Pushed now rather than with the opening event, so no tap reaches the game in the gap
        // before that event is delivered.
        layer = push_input_layer(rewarded ? "rewarded video" : "advert", LayerKind::advert);
        std::weak_ptr<Ad> weak = ad;
        post([this, weak, rewarded] {
            auto a = weak.lock();
            // The advert may have been finished or destroyed before this event came round; then
            // neither opening nor on_show is reported.
            if (!a || a->destroyed || showing != a) return;
            fire(a->events->opening);
            if (rewarded) fire(a->events->started);
            if (owner->on_show) owner->on_show(rewarded);
        });
    }
};

namespace {

using Ad = FakeAdsService::State::Ad;

// Refers to the service's State and load list directly. This holds because the service owns all
// three and destroys this object before the other two.
class FakeRewarded final : public RewardedVideoService {
  public:
    FakeRewarded(FakeAdsService::State& s, std::vector<FakeAdsService::LoadCall>& loads)
        : s_(s), loads_(loads) {
        ad_->events = &events;
    }
    void load(const AdRequest& request, const std::string& unit) override {
        loads_.push_back({"rewarded", unit, request});
        s_.load(ad_);
    }
    bool is_loaded() const override { return ad_->loaded; }
    void show() override { s_.show(ad_, true); }

  private:
    FakeAdsService::State& s_;
    std::vector<FakeAdsService::LoadCall>& loads_;
    std::shared_ptr<Ad> ad_ = std::make_shared<Ad>();
};

// Belongs to the game and may outlive the service, hence the weak reference: once the service is
// gone, load() and show() do nothing.
class FakeInterstitial final : public Interstitial {
  public:
    FakeInterstitial(std::weak_ptr<FakeAdsService::State> s, std::string unit)
        : s_(std::move(s)), unit_(std::move(unit)) {
        ad_->events = &events;
    }
    // The record may live on as the advert on screen, while its events pointer would lead into
    // this destroyed object; the flag stops anyone following it.
    ~FakeInterstitial() override { ad_->destroyed = true; }
    void load(const AdRequest& request) override {
        auto s = s_.lock();
        if (!s || ad_->destroyed) return;
        // Recorded after the guard, so a load on a destroyed interstitial leaves no trace in the
        // list.
        s->owner->loads.push_back({"interstitial", unit_, request});
        s->load(ad_);
    }
    bool is_loaded() const override { return ad_->loaded && !ad_->destroyed; }
    void show() override {
        if (auto s = s_.lock()) s->show(ad_, false);
    }
    void destroy() override { ad_->destroyed = true; }

  private:
    std::weak_ptr<FakeAdsService::State> s_;
    std::string unit_;
    std::shared_ptr<Ad> ad_ = std::make_shared<Ad>();
};

}  // namespace

FakeAdsService::FakeAdsService(bool fill_) : fill(fill_), state_(std::make_shared<State>()) {
    state_->owner = this;
    rewarded_ = std::make_unique<FakeRewarded>(*state_, loads);
}

FakeAdsService::~FakeAdsService() = default;

RewardedVideoService& FakeAdsService::rewarded_video() { return *rewarded_; }

std::unique_ptr<Interstitial> FakeAdsService::create_interstitial(const std::string& ad_unit_id) {
    return std::make_unique<FakeInterstitial>(state_, ad_unit_id);
}

// Clears the showing state before firing anything, so a handler already sees an empty screen and
// can show another loaded advert. A watched rewarded video fires rewarded then closed; one closed
// early, or an interstitial, fires closed alone.
bool FakeAdsService::finish_showing(bool watched) {
    auto ad = state_->showing;
    if (!ad) return false;
    const bool rewarded = state_->showing_rewarded;
    state_->showing = nullptr;
    pop_input_layer(state_->layer);
    state_->layer = 0;
    // Still true, since an advert did leave the screen, though its owner is not told.
    if (ad->destroyed) return true;
    if (watched && rewarded) fire(ad->events->rewarded);
    fire(ad->events->closed);
    return true;
}

std::string FakeAdsService::showing() const {
    if (!state_->showing) return {};
    return state_->showing_rewarded ? "rewarded" : "interstitial";
}

// The tween that was to drain the queue still completes later and delivers whatever has been
// posted by then.
void FakeAdsService::deliver_pending() { state_->drain(); }

InputLayerId FakeAdsService::showing_layer() const { return state_->showing ? state_->layer : 0; }

// ---- the placeholder --------------------------------------------------------------------------

namespace {

constexpr int kOverlayOrder = 10000;  // over every canvas of the game

// Counts down in unscaled time; at zero the advert counts as watched.
class PlaceholderCountdown final : public Component {
  public:
    float remaining = 0;
    Ref<Text> label;
    std::function<void()> done;
    void update() override {
        // Once at zero nothing more happens, so `done` runs a single time.
        if (remaining <= 0) return;
        remaining -= time().unscaled_delta_time;
        if (Text* t = label.get()) {
            // Rounded up, so 4.2 seconds left reads 5 and 0 appears only at the end. The clamp
            // keeps a long frame that overshoots to -1.5 from showing -1.
            const int left = static_cast<int>(std::ceil(std::max(remaining, 0.0f)));
            t->text = std::to_string(left);
        }
        if (remaining <= 0 && done) {
            auto d = done;  // may destroy this object
            d();
        }
    }
};

using ui_build::rect;
using ui_build::text;

}  // namespace

PlaceholderAdsService::PlaceholderAdsService(PlaceholderAdsSettings settings) : core_(settings.enabled) {
    core_.report_failures = false;  // switched off: loads are never answered
    core_.load_delay = std::max(settings.load_seconds, 0.0f);
    // The countdown must start above zero: at 0 its update() returns at once and the advert would
    // never end by itself.
    const float seconds = std::max(settings.advert_seconds, 0.1f);
    core_.on_show = [this, seconds](bool rewarded) {
        if (GameObject* old = overlay_.get()) GameObject::destroy(old);
        GameObject* root = GameObject::create("PlaceholderAdvert");
        // The advert has to survive a scene change, or its input layer would stay with no button
        // or countdown left to end it.
        GameObject::dont_destroy_on_load(root);
        root->add_component<Canvas>()->sorting_order = kOverlayOrder;
        root->add_component<RectTransform>()->stretch();
        // The backdrop takes every tap, so nothing of the game under it can be touched.
        auto* back = root->add_component<Image>();
        back->color = Color(0.06f, 0.07f, 0.1f, 0.96f);

        GameObject* notice = GameObject::create("notice", &root->transform());
        rect(notice, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 160}, {1600, 80});
        text(notice, kPlaceholderAdvertNotice, 48, true, Color::rgb8(255, 216, 110));

        GameObject* kind = GameObject::create("kind", &root->transform());
        rect(kind, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {1600, 60});
        text(kind,
             rewarded ? "Rewarded video: watch to the end for the reward, close early to cancel"
                      : "Advert between boards: close it to go on",
             34, false, Color::white());

        GameObject* count = GameObject::create("countdown", &root->transform());
        rect(count, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {300, 120});
        // Rounded as in the countdown, so 5 seconds starts at 5 and 0.1 at 1.
        Text* count_text =
            text(count, std::to_string(static_cast<int>(std::ceil(seconds))), 96, true, Color::white());

        GameObject* close = GameObject::create("close", &root->transform());
        rect(close, {1, 1}, {1, 1}, {-40, -40}, {220, 90});
        close->add_component<Image>()->color = Color(0.85f, 0.25f, 0.2f, 1);
        close->add_component<Button>()->add_listener([this] { finish_showing(false); });
        GameObject* close_label = GameObject::create("label", &close->transform());
        close_label->add_component<RectTransform>()->stretch();
        text(close_label, "Close", 40, true, Color::white());

        auto* cd = root->add_component<PlaceholderCountdown>();
        cd->remaining = seconds;
        cd->label = count_text;
        cd->done = [this] { finish_showing(true); };
        overlay_ = root;
        // The core pushed this layer without objects when show() was called. Adding the overlay
        // lets its close button take taps while the game below stays blocked.
        add_input_layer_root(core_.showing_layer(), root);
    };
}

// The overlay outlives scenes and its button and countdown call back into this object, so it must
// go when the service does.
PlaceholderAdsService::~PlaceholderAdsService() {
    if (GameObject* g = overlay_.get()) GameObject::destroy(g);
}

RewardedVideoService& PlaceholderAdsService::rewarded_video() { return core_.rewarded_video(); }

std::unique_ptr<Interstitial> PlaceholderAdsService::create_interstitial(const std::string& ad_unit_id) {
    return core_.create_interstitial(ad_unit_id);
}

// The overlay is removed before the core fires closed, so that handler already finds overlay()
// null.
bool PlaceholderAdsService::finish_showing(bool watched) {
    if (GameObject* g = overlay_.get()) GameObject::destroy(g);
    overlay_ = nullptr;
    return core_.finish_showing(watched);
}

std::string PlaceholderAdsService::showing() const { return core_.showing(); }

GameObject* PlaceholderAdsService::overlay() const { return overlay_.get(); }

}  // namespace pellavo
