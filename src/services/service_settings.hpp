#pragma once
// The settings of the outside services, from content/settings.json: the advert unit identifiers,
// the test device identifier, and the switches and timings of the desktop stand-ins. Read once
// at start and checked whole; a bad file stops the game with a message naming file and field.
#include <filesystem>
#include <string>
#include <vector>

struct ServiceSettings {
    // Adverts.
    std::string rewarded_ad_unit_id;
    std::string interstitial_ad_unit_id;
    std::string test_device_id;  // 32 hexadecimal digits
    bool ads_enabled = false;    // off: the desktop stand-in never loads an advert
    float ad_load_seconds = 2;
    float ad_show_seconds = 5;
    // Analytics.
    bool analytics_enabled = false;  // off: the desktop stand-in writes nothing
    // The store's products: identifier and the price text shown for it.
    struct StoreProduct {
        std::string id;
        std::string price;
    };
    std::vector<StoreProduct> store_products;
};

// Parses settings text; `file` names it in messages. Returns "" or the message.
std::string parse_service_settings(const std::string& text, const std::string& file, ServiceSettings& out);
// Reads and checks a settings file; on success it becomes service_settings(). Returns "" or the
// message (the settings in use then stay as they were). A folder without the file is not an
// error: one log line, and the defaults below (adverts and analytics off) are used.
std::string load_service_settings(const std::filesystem::path& file);
// The settings in use: the last good load, else the defaults (everything off, no identifiers).
const ServiceSettings& service_settings();
// The settings file of a content folder.
std::filesystem::path service_settings_path(const std::filesystem::path& content_dir);
