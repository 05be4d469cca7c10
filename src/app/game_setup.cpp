#include "app/game_setup.hpp"

#include <stdexcept>

#include "app/demo_scene.hpp"
#include "board/play_scene.hpp"
#include "frontend/coin_shop.hpp"
#include "frontend/daily_reward.hpp"
#include "frontend/dialog_action.hpp"
#include "frontend/dialog_registry.hpp"
#include "frontend/flow_dialog.hpp"
#include "frontend/help_dialogs.hpp"
#include "frontend/launcher.hpp"
#include "frontend/main_menu.hpp"
#include "frontend/navigation_part.hpp"
#include "frontend/not_saved_notice.hpp"
#include "frontend/safe_area.hpp"
#include "frontend/test_store.hpp"
#include "platform/ads.hpp"
#include "platform/analytics.hpp"
#include "platform/data_dir.hpp"
#include "platform/device.hpp"
#include "platform/notifications.hpp"
#include "platform/purchase.hpp"
#include "platform/scene.hpp"
#include "platform/screen.hpp"
#include "profile/data_manager.hpp"
#include "profile/profile_state.hpp"
#include "profile/statistics.hpp"
#include "progress/game_master.hpp"
#include "progress/keeper_automation.hpp"
#include "progress/keeper_part.hpp"
#include "progress/stage_scene.hpp"
#include "rules/end_part.hpp"
#include "rules/score_automation.hpp"
#include "services/ads_manager.hpp"
#include "services/analytics_events.hpp"
#include "services/iap_manager.hpp"
#include "services/noti_manager.hpp"
#include "services/reward_part.hpp"
#include "services/service_settings.hpp"
#include "services/sound_clips.hpp"
#include "services/sound_manager.hpp"
#include "solver/solver_automation.hpp"
#include "tutorial/tutorial_automation.hpp"

namespace pellavo::app {

namespace {

bool g_desktop_services = false;

// Every boot starts the services afresh: the desktop's stand-ins, or for automation the
// scriptable fakes, adverts filled or not as the request asks (none when it does not say).
std::vector<Product> store_products(const ServiceSettings& s) {
    std::vector<Product> out;
    for (const auto& p : s.store_products) out.push_back({p.id, p.price, ""});
    return out;
}

std::string data_file(const char* name) {
    try {
        return (data_dir() / name).string();
    } catch (const std::exception&) {
        return {};  // no data directory: kept in memory only
    }
}

void boot_services(const Json& request) {
    const ServiceSettings& s = service_settings();
    set_network_reachability(NetworkReachability::local_area_network);
    IAPManager::reset();
    // Headless runs show the same sheet as the desktop, so a driver answers it as a player would.
    set_purchase_service(
        make_test_store(store_products(s), data_file("store.json"),
                        g_desktop_services || request.value("store", std::string("ready")) == "ready"));
    set_notification_service(std::make_unique<RecordingNotificationService>(data_file("notifications.json")));
    NotiManager::Instance().reset();
    if (g_desktop_services) {
        set_ads_service(std::make_unique<PlaceholderAdsService>(
            PlaceholderAdsSettings{s.ads_enabled, s.ad_load_seconds, s.ad_show_seconds}));
        std::filesystem::path file;
        try {
            file = data_dir() / "analytics.jsonl";
        } catch (const std::exception&) {
            // No data directory: analytics has nowhere to write and stays silent.
        }
        set_analytics_service(std::make_unique<LocalAnalyticsService>(file, s.analytics_enabled));
    } else {
        const bool fill = request.value("ads", std::string("none")) == "ready";
        set_ads_service(std::make_unique<FakeAdsService>(fill));
        set_analytics_service(std::make_unique<FakeAnalyticsService>());
    }
    AnalyticsEvents::reset();
}

}  // namespace

void use_desktop_services() { g_desktop_services = true; }

void register_game() {
    // The profile's Load loads the sound clips first; the profile itself knows no sounds.
    DataManager::set_sound_loader(SoundClips::load);
    // At start the store completes what was deferred and the game pays what it still owes.
    DataManager::set_load_listener([] {
        purchase_service().deliver_deferred();
        IAPManager::DeliverUnfinished();
        settle_stage_award();
    });
    set_focus_listener([](bool has_focus) { NotiManager::Instance().OnApplicationFocus(has_focus); });
    frontend::set_shop_opener(open_coin_shop);
    navigation_part::set_coin_shop_opener(open_coin_shop);
    // First, so a run that names no scene starts in the launcher.
    frontend::register_launcher_scene();
    frontend::register_main_menu_scene();
    frontend::auto_how_to_play = true;
    profile::register_profile_state_sections();
    // Content is checked whole at start: a bad file stops the game with its message.
    if (std::string error = board::register_play_scenes(); !error.empty()) {
        // what() ends at a NUL; a name read from a file may hold one.
        for (std::size_t at = 0; (at = error.find('\0', at)) != std::string::npos;)
            error.replace(at, 1, "\\0");
        throw std::runtime_error(error);
    }
    if (std::string error = progress::register_stage_mode(board::content_dir()); !error.empty())
        throw std::runtime_error(error);
    board::register_board_automation();
    solver::register_solver_automation();
    rules::register_score_automation();
    register_sound_commands();
    if (std::string error = load_service_settings(service_settings_path(board::content_dir()));
        !error.empty())
        throw std::runtime_error(error);
    register_ads_commands();
    register_analytics_commands();
    register_dialog_commands();
    profile::register_statistics_automation();
    register_end_commands();
    frontend::register_safe_area_commands();
    register_store_commands();
    register_shop_commands();
    register_notification_commands();
    frontend::register_bonus_commands();
    register_reward_commands();
    frontend::register_dialog_registry_commands();
    frontend::register_menu_commands();
    progress::register_keeper_automation();
    tutorial::register_tutorial_automation();
    // The layer's demo until the first real scene exists; the real first scene goes above it.
    register_demo_scene();
}

std::string first_scene() {
    auto names = scene_names();
    return names.empty() ? std::string() : names.front();
}

std::string check_boot(const Json& request) {
    board::check_boot_level(request);
    board::check_boot_board_model(request);
    tutorial::check_boot_tutorials(request);
    if (request.contains("ads")) {
        const Json& ads = request["ads"];
        if (!ads.is_string() || (ads != "ready" && ads != "none"))
            throw std::invalid_argument("field 'ads' must be \"ready\" or \"none\"");
    }
    if (request.contains("store")) {
        const Json& store = request["store"];
        if (!store.is_string() || (store != "ready" && store != "offline"))
            throw std::invalid_argument("field 'store' must be \"ready\" or \"offline\"");
    }
    // The same choice game_boot makes, made without touching anything.
    if (request.contains("level")) return board::boot_level_scene(request);
    return frontend::kLauncherScene;
}

std::string game_boot(const Json& request) {
    const bool level = request.contains("level");
    board::apply_boot_board_model(request);
    // The engine reset took the keeper's object: a new run starts without stage mode.
    GameMaster::my_GameMaster = nullptr;
    // The services first: reading the profile settles the store's debts. A run straight into a
    // scene reads the profile, as the launcher would have; a level boot reads it itself before
    // setting the level.
    boot_services(request);
    // The window says once whatever this run will not save; headless runs answer it in boot.
    if (g_desktop_services) frontend::make_not_saved_notice();
    frontend::boot_profile(request.contains("scene") && !level);
    if (!level) tutorial::apply_boot_tutorials(request);
    // A board still open from the last run was left without a result.
    profile::Statistics::settle();
    reset_screen_area();
    // The launcher starts analytics, notifications and the adverts on its first frame; a run
    // straight into a scene does it here.
    if (request.contains("scene") || level) {
        AnalyticsEvents::Init();
        NotiManager::Instance().Initialize();
        AdsManager::Instance();
    }
    if (level) {
        std::string scene = board::boot_with_level(request);
        tutorial::apply_boot_tutorials(request);
        return scene;
    }
    return frontend::kLauncherScene;
}

}  // namespace pellavo::app
