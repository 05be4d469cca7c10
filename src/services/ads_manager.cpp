/*
 * Drives two advert cycles, load, show, close and load again, from the events the platform service
 * raises. The first requests go out in start(), which must run before a rewarded video can load,
 * since it fetches the service pointer and hooks the events. A failed load comes back through a
 * delayed retry. The caller's callbacks wait in members from the show call until the close event,
 * where they are moved out and run. Two functions at the end let automation finish an advert and
 * read the state.
 */
#include "services/ads_manager.hpp"

#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/tween.hpp"
#include "services/analytics_events.hpp"
#include "services/service_settings.hpp"

using pellavo::GameObject;
using pellavo::Ref;

namespace {
// Read through get(), which gives null until Instance() has made the object; Existing() passes
// that null on.
Ref<AdsManager> g_instance;  // mInstance
}

AdsManager* AdsManager::Existing() { return g_instance.get(); }

AdsManager& AdsManager::Instance() {
    if (auto* m = g_instance.get()) return *m;
    GameObject* go = GameObject::create("AdsManager");
    go->transform().set_local_position({9999999.0f, 9999999.0f, 9999999.0f});
    auto* m = go->add_component<AdsManager>();
    m->testDevice = service_settings().test_device_id;
    GameObject::dont_destroy_on_load(go);
    g_instance = Ref<AdsManager>(m);
    return *m;
}

pellavo::AdRequest AdsManager::build_request() const {
    pellavo::AdRequest r;
    if (!testDevice.empty()) r.test_devices.push_back(testDevice);
    return r;
}

void AdsManager::start() {
    rewardBasedVideo = &pellavo::ads_service().rewarded_video();
    Ref<AdsManager> self(this);
    auto& ev = rewardBasedVideo->events;
    // The rewarded video service is shared and not owned here, so handlers from an earlier user
    // are wiped before new ones go in. The handlers capture a Ref and test it, so an event
    // arriving after this object is gone does nothing.
    ev = {};
    ev.failed_to_load = [self](const std::string& reason) {
        pellavo::log_debug("rewarded video failed to load: " + reason);
        if (self) self->retry_later(&AdsManager::RequestRewardBasedVideo);
    };
    ev.opening = [self] {
        if (self) AnalyticsEvents::TrackEventWatch(self->track_category, Track::Result::Watch::SHOW);
    };
    // Earning the reward only raises a flag; the reward callback waits for the close event, which
    // reads it.
    ev.rewarded = [self] {
        if (self) self->isRewarded = true;
    };
    ev.closed = [self] {
        if (self) self->HandleRewardBasedVideoClosed();
    };
    rewardCallback = nullptr;
    closeCallback = nullptr;
    track_category = "";
    RequestRewardBasedVideo();
    RequestInterstitial();
}

// Frees the retired interstitials outside their own events. Freeing one inside its handler would
// destroy the function still running. update_due_in() asks for a frame at once while this list has
// entries.
void AdsManager::update() { retired_.clear(); }

void AdsManager::on_destroy() {
    // The service outlives this object: leave it nothing that points here.
    if (rewardBasedVideo) rewardBasedVideo->events = {};
    if (interstitial) interstitial->events = {};
}

// Takes the request as a member pointer so both advert kinds share one delay. The wait uses
// unscaled time, so slowing or pausing game time does not stretch it.
void AdsManager::retry_later(void (AdsManager::*request)()) {
    Ref<AdsManager> self(this);
    auto t = pellavo::tween::delay(kRetrySeconds);
    t->set_unscaled().set_target(&game_object());
    t->on_complete([self, request] {
        if (self) (self.get()->*request)();
    });
}

void AdsManager::RequestRewardBasedVideo() {
    if (!rewardBasedVideo) return;
    rewardBasedVideo->load(build_request(), service_settings().rewarded_ad_unit_id);
}

void AdsManager::RequestInterstitial() {
    // After a close the old interstitial is still held here and its handler is still running, so
    // it is parked rather than overwritten. After a failed load the pointer is already null and
    // nothing is parked.
    if (interstitial) retired_.push_back(std::move(interstitial));
    interstitial = pellavo::ads_service().create_interstitial(service_settings().interstitial_ad_unit_id);
    Ref<AdsManager> self(this);
    auto& ev = interstitial->events;
    ev.failed_to_load = [self](const std::string& reason) {
        pellavo::log_debug("interstitial failed to load: " + reason);
        if (self) self->HandleInterstitialFailedToLoad();
    };
    ev.closed = [self] {
        if (self) self->HandleInterstitialClosed();
    };
    interstitial->load(build_request());
}

bool AdsManager::IsRewardAdLoaded() const { return rewardBasedVideo && rewardBasedVideo->is_loaded(); }

void AdsManager::ShowRewardedAd(const std::string& category, Callback showRewardCallback,
                                Callback closeRewardCallback) {
    // Cleared at each show, or a reward earned in the previous video would make a cancelled one
    // count as watched.
    isRewarded = false;
    rewardCallback = std::move(showRewardCallback);
    closeCallback = std::move(closeRewardCallback);
    track_category = category;
    if (rewardBasedVideo) rewardBasedVideo->show();
}

void AdsManager::HandleRewardBasedVideoClosed() {
    RequestRewardBasedVideo();
    // Both callbacks are let go of before either runs, so a callback that shows another video
    // keeps the callbacks it gave.
    Callback reward = std::move(rewardCallback);
    Callback close = std::move(closeCallback);
    rewardCallback = nullptr;
    closeCallback = nullptr;
    // Example: rewarded then closed gives the reward callback and DONE; closed with the flag still
    // false gives the close callback and CANCEL. With an empty chosen callback, no event is
    // recorded either.
    Callback& chosen = isRewarded ? reward : close;
    const char* result = isRewarded ? Track::Result::Watch::DONE : Track::Result::Watch::CANCEL;
    if (chosen) {
        AnalyticsEvents::TrackEventWatch(track_category, result);
        chosen();
    }
}

bool AdsManager::IsInterstitialLoaded() const { return interstitial && interstitial->is_loaded(); }

void AdsManager::showInterstitial(Callback showInterstitalCallback) {
    // Uses the same slot as a video's reward callback, so storing one replaces the other.
    rewardCallback = std::move(showInterstitalCallback);
    if (interstitial) interstitial->show();
}

void AdsManager::HandleInterstitialFailedToLoad() {
    if (interstitial) {
        interstitial->destroy();
        // Leaves the pointer null, so IsInterstitialLoaded() answers false until the retry creates
        // a new one.
        retired_.push_back(std::move(interstitial));
    }
    retry_later(&AdsManager::RequestInterstitial);
}

void AdsManager::HandleInterstitialClosed() {
    if (interstitial) interstitial->destroy();
    RequestInterstitial();
    if (rewardCallback) {
        // Moved to a local first, so a callback that shows another interstitial can store its own
        // without it being cleared afterwards.
        Callback f = std::move(rewardCallback);
        rewardCallback = nullptr;
        f();
    }
}

// ---- automation ---------------------------------------------------------------------------------

void register_ads_commands() {
    pellavo::register_command("ad", [](const pellavo::Json& req) {
        const std::string action = pellavo::json_string(req, "action");
        if (action != "watch" && action != "close")
            throw std::invalid_argument("field 'action' must be \"watch\" or \"close\", got \"" + action +
                                        "\"");
        // Read before finishing, because the reply names the advert that was on screen.
        const std::string kind = pellavo::ads_service().showing();
        if (!pellavo::ads_service().finish_showing(action == "watch"))
            throw std::invalid_argument("no advert is showing");
        pellavo::Engine::step(pellavo::kFixedStep);
        return pellavo::Json{{"ok", true}, {"finished", kind}};
    });
    pellavo::register_state_section("ads", [] {
        // Existing() keeps a state query from creating the manager; without one, both loaded
        // fields read false.
        const AdsManager* m = AdsManager::Existing();
        const std::string showing = pellavo::ads_service().showing();
        return pellavo::Json{{"rewarded_loaded", m && m->IsRewardAdLoaded()},
                             {"interstitial_loaded", m && m->IsInterstitialLoaded()},
                             {"showing", showing.empty() ? pellavo::Json(nullptr) : pellavo::Json(showing)}};
    });
}
