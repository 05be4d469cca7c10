// The services' settings file: the shipped one loads, and every mistake names file and field.
#include "services/service_settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/log.hpp"

namespace {

// Every case below is a text edit of this one document, so its key order, spacing and quoting
// matter: the search strings must match it character for character. It has no store section, and
// it still parses, so that section is optional.
const char* kGood = R"({
  "ads": {"enabled": true, "rewarded_ad_unit_id": "r-1", "interstitial_ad_unit_id": "i-1",
          "test_device_id": "0123456789ABCDEF0123456789abcdef",
          "placeholder_load_seconds": 2, "placeholder_advert_seconds": 5},
  "analytics": {"enabled": false}})";

// Replaces only the first match of from. When a search string no longer matches, the expectation
// fails and prints it, so a case can't quietly go on to test the unedited text.
std::string with(const std::string& from, const std::string& to) {
    std::string s = kGood;
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
}

TEST(ServiceSettings, TheShippedFileAndAGoodOneLoad) {
    EXPECT_EQ(load_service_settings(std::filesystem::path(PELLAVO_CONTENT_DIR) / "settings.json"), "");
    ServiceSettings s;
    // ASSERT stops the test here on an error, because the checks below would otherwise report on
    // fields that were never filled.
    ASSERT_EQ(parse_service_settings(kGood, "settings.json", s), "");
    EXPECT_TRUE(s.ads_enabled);
    EXPECT_EQ(s.rewarded_ad_unit_id, "r-1");
    EXPECT_EQ(s.interstitial_ad_unit_id, "i-1");
    EXPECT_EQ(s.test_device_id, "0123456789ABCDEF0123456789abcdef");
    EXPECT_FALSE(s.analytics_enabled);
}

TEST(ServiceSettings, MistakesNameTheFileAndTheField) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Each row breaks one thing. The search text picks the section: "enabled": true occurs only
    // under ads, and {"enabled": false} only under analytics. The two device id rows split the
    // rule, since 0123 is too short while the other keeps 32 characters but ends in g. Renaming
    // analytics must report the missing field, not the unknown one.
    const Case cases[] = {
        {"{", "settings.json: not valid JSON"},
        {with(R"("enabled": true, )", ""), "settings.json: field \"ads.enabled\": missing"},
        {with(R"("r-1")", R"("")"), "settings.json: field \"ads.rewarded_ad_unit_id\": must not be empty"},
        {with(R"("i-1")", R"("a b")"),
         "settings.json: field \"ads.interstitial_ad_unit_id\": must be printable ASCII without spaces"},
        {with("0123456789ABCDEF0123456789abcdef", "0123"),
         "settings.json: field \"ads.test_device_id\": must be 32 hexadecimal digits"},
        {with("0123456789ABCDEF0123456789abcdef", "0123456789ABCDEF0123456789abcdeg"),
         "settings.json: field \"ads.test_device_id\": must be 32 hexadecimal digits"},
        {with(R"("placeholder_load_seconds": 2)", R"("placeholder_load_seconds": -1)"),
         "settings.json: field \"ads.placeholder_load_seconds\": must be from 0 to 60, got -1"},
        {with(R"({"enabled": false})", R"({"enabled": "no"})"),
         "settings.json: field \"analytics.enabled\": expected true or false, got a string"},
        {with(R"("analytics")", R"("analytic")"), "settings.json: field \"analytics\": missing"},
    };
    for (const Case& c : cases) {
        ServiceSettings s;
        const std::string error = parse_service_settings(c.text, "settings.json", s);
        // Only the start of the error is compared, as long as the expected message, so the parser
        // may append detail. A shorter error still fails, because substr then returns all of it.
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << c.text << "\n -> " << error;
    }
}

TEST(ServiceSettings, StoreProductsAreReadAndChecked) {
    ServiceSettings s;
    ASSERT_EQ(
        parse_service_settings(
            with(
                R"("analytics": {"enabled": false})",
                R"("analytics": {"enabled": false}, "store": {"products": [{"id": "p.one", "price": "$1"}]})"),
            "settings.json", s),
        "");
    ASSERT_EQ(s.store_products.size(), 1u);
    EXPECT_EQ(s.store_products[0].id, "p.one");
    EXPECT_EQ(s.store_products[0].price, "$1");
    // These messages leave out the file name and are searched for anywhere in the error. The index
    // counts from 0: in the third list the second product repeats the id "p", so products[1] is
    // blamed, not products[0].
    const std::pair<std::string, std::string> bad[] = {
        {R"([{"id": "p one", "price": "$1"}])", "field \"store.products[0].id\": must be printable ASCII"},
        {R"([{"id": "p", "price": ""}])", "field \"store.products[0].price\": must be 1 to 32 characters"},
        {R"([{"id": "p", "price": "$1"}, {"id": "p", "price": "$2"}])",
         "field \"store.products[1].id\": names a product listed before"},
        {R"([{"id": "p", "price": "$1", "cost": 1}])", "field \"store.products[0].cost\": unknown field"},
    };
    for (const auto& [list, message] : bad) {
        const std::string error = parse_service_settings(
            with(R"("analytics": {"enabled": false})",
                 R"("analytics": {"enabled": false}, "store": {"products": )" + list + "}"),
            "settings.json", s);
        EXPECT_NE(error.find(message), std::string::npos) << list << "\n -> " << error;
    }
}

TEST(ServiceSettings, AFolderWithoutTheFileRunsWithAdvertsAndAnalyticsOff) {
    // Capture starts just before the load and stops right after it, so the count of one line below
    // covers this load alone. A missing file gives no error, only that log line.
    pellavo::start_log_capture();
    EXPECT_EQ(load_service_settings("/nonexistent-pellavo/settings.json"), "");
    auto lines = pellavo::stop_log_capture();
    EXPECT_FALSE(service_settings().ads_enabled);
    EXPECT_FALSE(service_settings().analytics_enabled);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/nonexistent-pellavo/settings.json: missing"), std::string::npos);
}

}  // namespace
