#include "platform/sdl/partial_redraw.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace pellavo::sdl {

namespace {
// Working space kept between frames: a frame's matching allocates nothing once warm.
struct Scratch {
    std::vector<std::pair<std::uint64_t, int>> old_sorted;  // (hash, index) of the last frame's
    std::vector<int> used;  // by the first index of a hash's run in old_sorted: how many matched
    std::vector<int> match, tails, tail_at, prev;
    std::vector<char> kept, old_kept;
};
}  // namespace

std::vector<SDL_Rect> changed_rects(const std::vector<Prim>& prims, const std::vector<Prim>& last_prims,
                                    const SDL_Rect& clip_px) {
    thread_local Scratch sc;
    std::vector<SDL_Rect> out;
    // The k-th primitive of a hash in this frame matches the k-th of that hash in the last.
    sc.old_sorted.clear();
    for (int i = 0; i < static_cast<int>(last_prims.size()); ++i)
        sc.old_sorted.emplace_back(last_prims[i].hash, i);
    std::sort(sc.old_sorted.begin(), sc.old_sorted.end());
    sc.used.assign(last_prims.size(), 0);
    sc.match.assign(prims.size(), -1);
    sc.old_kept.assign(last_prims.size(), 0);
    for (std::size_t j = 0; j < prims.size(); ++j) {
        const std::uint64_t h = prims[j].hash;
        const auto first =
            std::lower_bound(sc.old_sorted.begin(), sc.old_sorted.end(), std::make_pair(h, -1));
        if (first == sc.old_sorted.end() || first->first != h) continue;
        const auto run = first - sc.old_sorted.begin();
        const auto k = run + sc.used[static_cast<std::size_t>(run)];
        if (k < static_cast<long>(sc.old_sorted.size()) &&
            sc.old_sorted[static_cast<std::size_t>(k)].first == h) {
            sc.match[j] = sc.old_sorted[static_cast<std::size_t>(k)].second;
            ++sc.used[static_cast<std::size_t>(run)];
        }
    }
    // Matched primitives keep their place only along the longest run in the old order.
    std::vector<int>&tails = sc.tails, &tail_at = sc.tail_at, &prev = sc.prev, &match = sc.match;
    tails.clear();
    tail_at.clear();
    prev.assign(prims.size(), -1);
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
    std::vector<char>&kept = sc.kept, &old_kept = sc.old_kept;
    kept.assign(prims.size(), 0);
    for (int j = tail_at.empty() ? -1 : tail_at.back(); j >= 0; j = prev[j]) {
        kept[j] = 1;
        old_kept[match[j]] = 1;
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
