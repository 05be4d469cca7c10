#pragma once
// The random choices of the shuffle and of destroy_some_card as plain functions on counts: the
// booster bar and the solver both run these on the board stream, so a solver line that spends a
// booster meets the same cards in the game.
#include <vector>

#include "platform/random.hpp"

namespace obstacles {

// The shuffle's placing of `count` cards: spot[i] is the index (among the cards taking part) of
// the card whose spot card i takes. The random placing gives up after 1001 attempts (`gave_up`
// says whether it did); the cards it left then take the spots still free, in order, so the
// placing is always a permutation and no two cards share a place.
inline std::vector<int> shuffle_spots(int count, pellavo::RandomStream& rng, bool* gave_up = nullptr) {
    std::vector<int> spot(static_cast<std::size_t>(count < 0 ? 0 : count), -1);
    std::vector<bool> used(spot.size(), false);
    int remaining = count;
    int safety = 1000;
    if (gave_up) *gave_up = false;
    while (remaining > 0) {
        int i = rng.range(0, count);
        const int a = rng.range(0, count);
        if (i == a && remaining >= 2) i = i > 0 ? i - 1 : remaining - 1;
        const auto si = static_cast<std::size_t>(i);
        const auto sa = static_cast<std::size_t>(a);
        if (spot[si] < 0 && !used[sa]) {
            spot[si] = a;
            used[sa] = true;
            remaining -= 1;
        }
        if (--safety < 0) {
            if (gave_up) *gave_up = true;
            break;
        }
    }
    std::size_t next_free = 0;
    for (auto& s : spot) {
        if (s >= 0) continue;
        while (used[next_free]) ++next_free;
        used[next_free] = true;
        s = static_cast<int>(next_free);
    }
    return spot;
}

// destroy_some_card's picks among `free_count` free cards: indices into the free list as it
// stood, in the order taken.
inline std::vector<int> pick_some(int free_count, int quantity, pellavo::RandomStream& rng) {
    std::vector<int> left;
    for (int i = 0; i < free_count; ++i) left.push_back(i);
    std::vector<int> chosen;
    const int n = quantity < free_count ? quantity : free_count;
    for (int k = 0; k < n; ++k) {
        const int at = rng.range(0, static_cast<int>(left.size()));
        chosen.push_back(left[static_cast<std::size_t>(at)]);
        left.erase(left.begin() + at);
    }
    return chosen;
}

}  // namespace obstacles
