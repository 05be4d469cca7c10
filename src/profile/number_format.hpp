#pragma once
// Coin amounts as the player sees them: whole numbers with a comma between groups of three
// digits ("N0": 1234567 -> "1,234,567", -1500 -> "-1,500"). Cost labels use plain digits instead.
#include <string>

namespace profile {

inline std::string format_n0(long long value) {
    // Work on the magnitude as unsigned so the most negative value has a magnitude too.
    const bool negative = value < 0;
    unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (negative) out += '-';
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace profile
