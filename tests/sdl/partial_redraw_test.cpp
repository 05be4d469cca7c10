// What a frame draws again: the bounds of primitives new, gone or drawn in another order since
// the last frame, matched by their hashes (equal ones in turn).
#include "platform/sdl/partial_redraw.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace pellavo::sdl;

namespace {

const SDL_Rect kClip{0, 0, 1000, 1000};

Prim at(std::uint64_t hash, int x, int y = 0) { return {hash, SDL_Rect{x, y, 10, 10}, false}; }

bool same(const std::vector<SDL_Rect>& a, const std::vector<SDL_Rect>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SDL_RectEquals(&a[i], &b[i])) return false;
    return true;
}

}  // namespace

TEST(PartialRedraw, OnlyWhatIsNewGoneOrReorderedIsDrawnAgain) {
    struct Case {
        const char* what;
        std::vector<Prim> last, now;
        std::vector<SDL_Rect> drawn;
    };
    const std::vector<Case> cases{
        {"nothing changed", {at(1, 0), at(2, 100)}, {at(1, 0), at(2, 100)}, {}},
        {"one moved", {at(1, 0), at(2, 100)}, {at(1, 0), at(3, 300)}, {{300, 0, 10, 10}, {100, 0, 10, 10}}},
        // Two equal primitives (two backs of one size at one place): one going is one change.
        {"one of two equal ones gone",
         {at(5, 0), at(5, 0), at(6, 200)},
         {at(5, 0), at(6, 200)},
         {{0, 0, 10, 10}}},
        {"equal ones added", {at(5, 0)}, {at(5, 0), at(5, 0), at(5, 0)}, {{0, 0, 10, 10}}},
        // The one drawn out of order is drawn again, where it is now and where it was.
        {"two swapped",
         {at(1, 0), at(2, 100), at(3, 200, 500)},
         {at(1, 0), at(3, 200, 500), at(2, 100)},
         {{200, 500, 10, 10}}},
    };
    for (const Case& c : cases) {
        // Twice: the working space kept from the first call must not leak into the second.
        for (int round = 0; round < 2; ++round)
            EXPECT_TRUE(same(changed_rects(c.now, c.last, kClip), c.drawn)) << c.what << ", round " << round;
    }
}
