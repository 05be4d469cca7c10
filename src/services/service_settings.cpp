/*
 * Reads the settings for adverts, analytics and the store from a JSON file and holds them for the
 * whole process. load_service_settings fetches the text, parse_service_settings checks it field by
 * field, and the result replaces the shared object only when everything passed. Both return an
 * empty string for success and an error text otherwise. Callers read the shared object through
 * service_settings.
 */
#include "services/service_settings.hpp"

#include <cctype>

#include "platform/content_read.hpp"
#include "platform/log.hpp"

using pellavo::content::bad_content;
using pellavo::content::object_reader;

namespace {

// The object is made on first use, so reading the settings before a load gives the defaults.
ServiceSettings& current() {
    static ServiceSettings s;
    return s;
}

// An empty string passes, so the caller tests the length as well. The unsigned char matters:
// isxdigit is undefined for negative values.
bool is_hex(const std::string& s) {
    for (unsigned char c : s)
        if (!std::isxdigit(c)) return false;
    return true;
}

// An identifier goes into requests as it is: printable ASCII, no spaces, not too long.
std::string identifier(object_reader& r, const char* key) {
    std::string s = r.string(key);
    if (s.empty()) r.fail(key, "must not be empty");
    if (s.size() > 200) r.fail(key, "must be at most 200 characters");
    for (unsigned char c : s)
        if (c <= 0x20 || c >= 0x7f) r.fail(key, "must be printable ASCII without spaces");
    return s;
}

}  // namespace

std::string parse_service_settings(const std::string& text, const std::string& file, ServiceSettings& out) {
    auto result =
        pellavo::content::read_document<ServiceSettings>(text, file, [&](const nlohmann::json& doc) {
            // Values are collected in a local object, so a document that fails halfway leaves the
            // caller's out as it was.
            ServiceSettings s;
            object_reader top(doc, file);
            {
                object_reader ads(top.raw("ads"), file, "ads.");
                s.ads_enabled = ads.boolean("enabled");
                s.rewarded_ad_unit_id = identifier(ads, "rewarded_ad_unit_id");
                s.interstitial_ad_unit_id = identifier(ads, "interstitial_ad_unit_id");
                s.test_device_id = ads.string("test_device_id");
                if (s.test_device_id.size() != 32 || !is_hex(s.test_device_id))
                    ads.fail("test_device_id", "must be 32 hexadecimal digits");
                s.ad_load_seconds = ads.number("placeholder_load_seconds", 0, 60);
                s.ad_show_seconds = ads.number("placeholder_advert_seconds", 1, 120);
                ads.finish();
            }
            {
                object_reader an(top.raw("analytics"), file, "analytics.");
                s.analytics_enabled = an.boolean("enabled");
                an.finish();
            }
            // The store section may be absent; the product list then keeps its default.
            if (top.has("store")) {
                object_reader st(top.raw("store"), file, "store.");
                const auto& list = st.raw("products");
                if (!list.is_array()) st.fail("products", "expected a list of {\"id\", \"price\"}");
                for (std::size_t i = 0; i < list.size(); ++i) {
                    // The index becomes part of the field name, so an error in the second product
                    // points to store.products[1].
                    object_reader p(list[i], file, "store.products[" + std::to_string(i) + "].");
                    ServiceSettings::StoreProduct sp;
                    sp.id = identifier(p, "id");
                    sp.price = p.string("price");
                    if (sp.price.empty() || sp.price.size() > 32)
                        p.fail("price", "must be 1 to 32 characters");
                    // Each id is compared with the products accepted so far, so of two equal ids
                    // the later one is reported.
                    for (const auto& other : s.store_products)
                        if (other.id == sp.id) p.fail("id", "names a product listed before");
                    p.finish();
                    s.store_products.push_back(std::move(sp));
                }
                st.finish();
            }
            top.finish();
            return std::make_shared<const ServiceSettings>(std::move(s));
        });
    if (!result) return result.error;
    out = *result.value;
    return {};
}

std::string load_service_settings(const std::filesystem::path& file) {
    std::error_code ec;
    // Only a definite "does not exist" counts as missing. If the lookup itself fails, the code
    // goes on to read the file and can report the error from there.
    if (!std::filesystem::exists(file, ec) && !ec) {
        pellavo::log_warning(file.string() + ": missing; adverts and analytics stay off");
        // A missing file is no error, but it does replace settings loaded earlier with the
        // defaults.
        current() = ServiceSettings{};
        return {};
    }
    std::string text, error;
    if (!pellavo::content::read_text_file(file, text, error)) return error;
    ServiceSettings s;
    // A bad file returns here, before the shared settings are touched, so the earlier ones stay in
    // force.
    if (std::string e = parse_service_settings(text, file.string(), s); !e.empty()) return e;
    current() = std::move(s);
    return {};
}

// The reference stays valid for the whole process, but a later load changes the values behind it.
const ServiceSettings& service_settings() { return current(); }

std::filesystem::path service_settings_path(const std::filesystem::path& content_dir) {
    return content_dir / "settings.json";
}
