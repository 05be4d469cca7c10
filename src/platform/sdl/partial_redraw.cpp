#include "platform/sdl/partial_redraw.hpp"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

namespace pellavo::sdl {

std::vector<SDL_Rect> changed_rects(const std::vector<Prim>& prims, const std::vector<Prim>& last_prims,
                                    const SDL_Rect& clip_px) {
    std::vector<SDL_Rect> out;
    std::unordered_map<std::uint64_t, std::vector<int>> old_at;
    for (int i = 0; i < static_cast<int>(last_prims.size()); ++i) old_at[last_prims[i].hash].push_back(i);
    std::unordered_map<std::uint64_t, std::size_t> used;
    std::vector<int> match(prims.size(), -1);
    std::vector<bool> old_kept(last_prims.size(), false);
    for (std::size_t j = 0; j < prims.size(); ++j) {
        auto it = old_at.find(prims[j].hash);
        if (it == old_at.end()) continue;
        std::size_t& k = used[prims[j].hash];
        if (k < it->second.size()) match[j] = it->second[k++];
    }
    // Matched primitives keep their place only along the longest run in the old order.
    std::vector<int> tails, tail_at, prev(prims.size(), -1);
    for (int j = 0; j < static_cast<int>(prims.size()); ++j) {
        if (match[j] < 0) continue;
        auto pos = std::lower_bound(tails.begin(), tails.end(), match[j]) - tails.begin();
        if (pos > 0) prev[j] = tail_at[pos - 1];
        if (pos == static_cast<long>(tails.size())) {
            tails.push_back(match[j]);
            tail_at.push_back(j);
        } else {
            tails[pos] = match[j];
            tail_at[pos] = j;
        }
    }
    std::vector<bool> kept(prims.size(), false);
    for (int j = tail_at.empty() ? -1 : tail_at.back(); j >= 0; j = prev[j]) {
        kept[j] = true;
        old_kept[match[j]] = true;
    }
    for (std::size_t j = 0; j < prims.size(); ++j)
        if (!kept[j]) out.push_back(prims[j].box);
    for (std::size_t i = 0; i < last_prims.size(); ++i)
        if (!old_kept[i]) out.push_back(last_prims[i].box);
    // Merge overlapping rectangles until none overlap, each grown over the triangles it
    // touches; many small ones become their bounds.
    for (auto& d : out) SDL_IntersectRect(&d, &clip_px, &d);
    std::erase_if(out, [](const SDL_Rect& d) { return d.w <= 0 || d.h <= 0; });
    if (out.size() > 24) {
        // Much changed at once (a mask opening): their bounds, as one.
        SDL_Rect all = out.front();
        for (const SDL_Rect& d : out) SDL_UnionRect(&all, &d, &all);
        out.assign(1, all);
    }
    for (bool merged = true; merged;) {
        merged = false;
        for (SDL_Rect& d : out)
            for (const Prim& p : prims) {
                if (!p.whole || !SDL_HasIntersection(&d, &p.box)) continue;
                SDL_Rect u;
                SDL_UnionRect(&d, &p.box, &u);
                SDL_IntersectRect(&u, &clip_px, &u);
                if (!SDL_RectEquals(&u, &d)) {
                    d = u;
                    merged = true;
                }
            }
        for (std::size_t i = 0; i < out.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < out.size(); ++j)
                if (SDL_HasIntersection(&out[i], &out[j])) {
                    SDL_UnionRect(&out[i], &out[j], &out[i]);
                    out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
    }
    long area = 0;
    for (auto& d : out) area += static_cast<long>(d.w) * d.h;
    if (out.size() > 12 || area * 10 > static_cast<long>(clip_px.w) * clip_px.h * 6) return {clip_px};
    return out;
}

}  // namespace pellavo::sdl
