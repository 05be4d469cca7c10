#include "frontend/play_settings.hpp"

#include <algorithm>
#include <vector>

#include "platform/kv_store.hpp"

namespace frontend {

namespace {
std::vector<SettingsListener*> g_listeners;

// Stored as 1 (on) or 2 (off): a missing key reads 0, which keeps the default. The board asks
// every frame it changes; the answer is kept until the store is written or replaced.
struct Cached {
    std::uint64_t generation = 0;
    int value = 0;
};
bool read_flag(const char* key, bool fallback, Cached& cache) {
    const pellavo::KeyValueStore& store = pellavo::prefs();
    if (cache.generation != store.generation()) {
        cache.value = store.get_int(key, 0);
        cache.generation = store.generation();
    }
    return cache.value == 0 ? fallback : cache.value == 1;
}
Cached g_dim, g_four;

void write_flag(const char* key, bool on) {
    pellavo::prefs().set_int(key, on ? 1 : 2);
    // A copy: a listener may register or leave while it is told.
    const auto listeners = g_listeners;
    for (SettingsListener* l : listeners)
        if (std::find(g_listeners.begin(), g_listeners.end(), l) != g_listeners.end())
            l->play_settings_changed();
}
}  // namespace

bool dim_blocked_cards() { return read_flag(kDimBlockedKey, true, g_dim); }
void set_dim_blocked_cards(bool on) { write_flag(kDimBlockedKey, on); }
bool four_colour_suits() { return read_flag(kFourColourKey, false, g_four); }
void set_four_colour_suits(bool on) { write_flag(kFourColourKey, on); }
void add_settings_listener(SettingsListener* listener) {
    if (listener && std::find(g_listeners.begin(), g_listeners.end(), listener) == g_listeners.end())
        g_listeners.push_back(listener);
}

void remove_settings_listener(SettingsListener* listener) { std::erase(g_listeners, listener); }

}  // namespace frontend
