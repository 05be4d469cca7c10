#pragma once
// Scaled copies of textures, made once for the pixel size they are drawn at: the software
// renderer would otherwise scale into a scratch surface on every draw. Bounded in bytes: when a
// new copy would go over the budget, the copies used longest ago go first (never one used in
// the current frame), so a sprite that grows every frame holds about one copy, not one a size.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace pellavo::sdl {

struct ScaleKey {
    SDL_Texture* source = nullptr;
    int sx = 0, sy = 0, sw = 0, sh = 0;  // piece of the source; sw 0 = all of it
    int w = 0, h = 0;
    bool operator==(const ScaleKey&) const = default;
};
struct ScaleKeyHash {
    std::size_t operator()(const ScaleKey& k) const {
        std::size_t h = std::hash<const void*>()(k.source);
        for (int v : {k.sx, k.sy, k.sw, k.sh, k.w, k.h}) h = h * 1000003u ^ static_cast<std::size_t>(v);
        return h;
    }
};

struct Scaled {
    SDL_Texture* tex = nullptr;  // null until asked for twice: one-off sizes stay uncached
    std::uint64_t last_used = 0;
    std::size_t bytes = 0;  // of tex
    // For soft::blend_uniform: every texel the same, or at least its alpha (an opaque image).
    bool uniform = false, uniform_alpha = false, has_alpha = false;
    SDL_Color texel{};
    // A streaming texture, whose pixels soft::blend_copy and soft::blend_modulated read.
    bool readable = false;
    Uint32 format = 0;
};

class ScaledCache {
  public:
    using Destroy = std::function<void(SDL_Texture*)>;
    ScaledCache(std::size_t budget_bytes, Destroy destroy)
        : budget_(budget_bytes), destroy_(std::move(destroy)) {}
    ~ScaledCache() { forget_all(); }
    ScaledCache(const ScaledCache&) = delete;
    ScaledCache& operator=(const ScaledCache&) = delete;

    // The entry for key (the caller marks it used); `fresh` when it was not there.
    Scaled& find_or_add(const ScaleKey& key, bool* fresh = nullptr);
    // Before a copy of `bytes` is made: lets go of the copies used longest ago, none used in
    // `frame`, until it fits the budget (or nothing more can go).
    void make_room(std::size_t bytes, std::uint64_t frame);
    // A copy was made for `entry` (or failed: tex null).
    void made(Scaled& entry, SDL_Texture* tex, std::size_t bytes);
    // Copies and entries unused for more than `keep` frames; bytes freed.
    std::size_t forget_unused(std::uint64_t frame, std::uint64_t keep);
    // Every copy made from `source` (about to be destroyed: a later texture may get its
    // address); bytes freed.
    std::size_t forget_source(SDL_Texture* source);
    // Every copy; bytes freed.
    std::size_t forget_all();

    std::size_t bytes() const { return bytes_; }
    std::size_t budget() const { return budget_; }
    std::size_t copies() const;

  private:
    void drop(Scaled& s);
    // Lets go of the entries `gone` names; bytes freed.
    std::size_t forget_if(const std::function<bool(const ScaleKey&, const Scaled&)>& gone);
    std::size_t budget_;
    Destroy destroy_;
    std::size_t bytes_ = 0;
    std::unordered_map<ScaleKey, Scaled, ScaleKeyHash> entries_;
};

}  // namespace pellavo::sdl
