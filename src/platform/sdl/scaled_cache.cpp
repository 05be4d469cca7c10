/*
 * Keeps scaled textures by source, piece and size, and counts their bytes against a budget. A
 * caller finds its entry, makes room, then hands the new copy to made. bytes_ stays the sum of the
 * entries' bytes because made adds and drop subtracts.
 */
#include "platform/sdl/scaled_cache.hpp"

#include <algorithm>

namespace pellavo::sdl {

Scaled& ScaledCache::find_or_add(const ScaleKey& key, bool* fresh) {
    auto [it, added] = entries_.try_emplace(key);
    if (fresh) *fresh = added;
    return it->second;
}

void ScaledCache::make_room(std::size_t bytes, std::uint64_t frame) {
    // With a budget of 100, 90 held and 30 wanted, dropping a copy of 40 leaves 50 + 30, which
    // fits.
    while (bytes_ + bytes > budget_) {
        Scaled* oldest = nullptr;
        for (auto& [k, s] : entries_)
            if (s.tex && s.last_used < frame && (!oldest || s.last_used < oldest->last_used)) oldest = &s;
        if (!oldest) return;
        // The entry stays in the map without its texture, so references from find_or_add remain
        // valid.
        drop(*oldest);
    }
}

void ScaledCache::made(Scaled& entry, SDL_Texture* tex, std::size_t bytes) {
    if (entry.tex) drop(entry);
    entry.tex = tex;
    entry.bytes = tex ? bytes : 0;
    bytes_ += entry.bytes;
}

void ScaledCache::drop(Scaled& s) {
    if (s.tex && destroy_) destroy_(s.tex);
    bytes_ -= s.bytes;
    s.tex = nullptr;
    s.bytes = 0;
}

std::size_t ScaledCache::forget_if(const std::function<bool(const ScaleKey&, const Scaled&)>& gone) {
    std::size_t freed = 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (gone(it->first, it->second)) {
            freed += it->second.bytes;
            drop(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    return freed;
}

std::size_t ScaledCache::forget_unused(std::uint64_t frame, std::uint64_t keep) {
    // With frame 100 and keep 60, last_used 39 goes and 40 stays; the subtraction is unsigned, so
    // last_used must not exceed frame.
    return forget_if([&](const ScaleKey&, const Scaled& s) { return frame - s.last_used > keep; });
}

std::size_t ScaledCache::forget_source(SDL_Texture* source) {
    return forget_if([&](const ScaleKey& k, const Scaled&) { return k.source == source; });
}

std::size_t ScaledCache::forget_all() {
    // Read first, as each drop lowers bytes_.
    const std::size_t freed = bytes_;
    for (auto& [k, s] : entries_) drop(s);
    entries_.clear();
    return freed;
}

std::size_t ScaledCache::copies() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                  [](const auto& e) { return e.second.tex != nullptr; }));
}

}  // namespace pellavo::sdl
