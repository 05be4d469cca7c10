#include "frontend/play_settings.hpp"

#include "platform/kv_store.hpp"

namespace frontend {

namespace {
settings_listener g_listener = nullptr;

// Stored as 1 (on) or 2 (off): a missing key reads 0, which keeps the default.
bool read_flag(const char* key, bool fallback) {
    const int v = pellavo::prefs().get_int(key, 0);
    return v == 0 ? fallback : v == 1;
}

void write_flag(const char* key, bool on) {
    pellavo::prefs().set_int(key, on ? 1 : 2);
    if (g_listener) g_listener();
}
}  // namespace

bool dim_blocked_cards() { return read_flag(kDimBlockedKey, true); }
void set_dim_blocked_cards(bool on) { write_flag(kDimBlockedKey, on); }
bool four_colour_suits() { return read_flag(kFourColourKey, false); }
void set_four_colour_suits(bool on) { write_flag(kFourColourKey, on); }
void set_settings_listener(settings_listener l) { g_listener = l; }

}  // namespace frontend
