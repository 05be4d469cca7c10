#include "frontend/play_settings.hpp"

#include "platform/kv_store.hpp"

namespace frontend {

namespace {
settings_listener g_listener = nullptr;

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
    if (g_listener) g_listener();
}
}  // namespace

bool dim_blocked_cards() { return read_flag(kDimBlockedKey, true, g_dim); }
void set_dim_blocked_cards(bool on) { write_flag(kDimBlockedKey, on); }
bool four_colour_suits() { return read_flag(kFourColourKey, false, g_four); }
void set_four_colour_suits(bool on) { write_flag(kFourColourKey, on); }
void set_settings_listener(settings_listener l) { g_listener = l; }

}  // namespace frontend
