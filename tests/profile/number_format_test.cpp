// Coin amounts with group separators.
#include "profile/number_format.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Runs a table of amounts through format_n0 and compares each result with its exact text, from
// zero past the thousands boundaries to both ends of long long.
struct Case {
    long long value;
    const char* shown;
};

TEST(NumberFormat, GroupsOfThreeWithSignAndNoDecimals) {
    // -999 catches a sign counted as a digit, which would give "-,999"; LLONG_MIN has no positive
    // counterpart in long long, so negating it before formatting would overflow.
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {12345, "12,345"},
        {100000, "100,000"},
        {999999, "999,999"},
        {1234567, "1,234,567"},
        {-1, "-1"},
        {-999, "-999"},
        {-1000, "-1,000"},
        {-1234567, "-1,234,567"},
        {INT_MAX, "2,147,483,647"},
        {INT_MIN, "-2,147,483,648"},
        {LLONG_MAX, "9,223,372,036,854,775,807"},
        {LLONG_MIN, "-9,223,372,036,854,775,808"},
    };
    // EXPECT_EQ lets later rows run after a mismatch, and the streamed value names the failing
    // row.
    for (const Case& c : cases) EXPECT_EQ(profile::format_n0(c.value), c.shown) << c.value;
}

}  // namespace
