#pragma once
// Adverts: keeps one rewarded video and one interstitial loaded, says whether each is ready,
// shows them and hands the outcome to the caller's callbacks, recording the watch events.
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads.hpp"
#include "platform/object.hpp"

class AdsManager : public pellavo::Component {
  public:
    using Callback = std::function<void()>;

    // The one instance; the first call creates the hidden object that carries it, kept across
    // scene loads. It sets itself up on its first frame, so nothing is loaded at the first call.
    static AdsManager& Instance();
    static AdsManager& instance() { return Instance(); }
    // The instance if one exists, else nullptr (never creates one).
    static AdsManager* Existing();

    bool IsRewardAdLoaded() const;
    // Shows the loaded rewarded video. showRewardCallback runs when it closes after granting
    // its reward, closeRewardCallback when it closes without.
    void ShowRewardedAd(const std::string& category, Callback showRewardCallback,
                        Callback closeRewardCallback);
    bool IsInterstitialLoaded() const;
    // Shows the loaded interstitial; the callback runs when it closes.
    void showInterstitial(Callback showInterstitalCallback);

    std::string testDevice;  // from the settings file
    std::unique_ptr<pellavo::Interstitial> interstitial;
    pellavo::RewardedVideoService* rewardBasedVideo = nullptr;
    Callback rewardCallback;
    Callback closeCallback;
    bool isRewarded = false;
    std::string track_category;

    // A load that failed is asked for again after this pause rather than at once, so a service
    // with nothing to give is not asked every frame.
    static constexpr float kRetrySeconds = 2.0f;

    void start() override;
    void update() override;
    double update_due_in() const override {
        return retired_.empty() ? std::numeric_limits<double>::infinity() : 0;
    }
    void on_destroy() override;

  private:
    void RequestRewardBasedVideo();
    void RequestInterstitial();
    void HandleRewardBasedVideoClosed();
    void HandleInterstitialClosed();
    void HandleInterstitialFailedToLoad();
    void retry_later(void (AdsManager::*request)());
    pellavo::AdRequest build_request() const;

    // Interstitials let go of from inside their own events; freed at the next frame.
    std::vector<std::unique_ptr<pellavo::Interstitial>> retired_;
};

// Automation: {"cmd":"ad","action":"watch"|"close"} finishes the advert on screen, and
// state["ads"] says what is loaded and showing.
void register_ads_commands();
