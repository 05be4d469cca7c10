// The scaled copies stay within their budget, letting go of the copies used longest ago and
// never of one the current frame still draws.
#include "platform/sdl/scaled_cache.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace pellavo::sdl;

namespace {

// Textures are only compared and handed back here, never drawn: fake handles will do.
SDL_Texture* fake(int n) {
    return reinterpret_cast<SDL_Texture*>(static_cast<std::uintptr_t>(0x1000 + n * 16));
}

struct Fixture {
    std::vector<SDL_Texture*> destroyed;
    ScaledCache cache{100, [this](SDL_Texture* t) { destroyed.push_back(t); }};
    // A copy of source `n` at w x 1, `bytes` big, drawn in `frame`.
    void draw(int n, int w, std::size_t bytes, std::uint64_t frame) {
        Scaled& s = cache.find_or_add(ScaleKey{fake(n), 0, 0, 0, 0, w, 1});
        s.last_used = frame;
        if (!s.tex) {
            cache.make_room(bytes, frame);
            cache.made(s, fake(100 + n * 10 + w), bytes);
        }
    }
};

TEST(ScaledCache, LetsGoOfTheLeastRecentlyUsedToStayInBudget) {
    Fixture f;
    f.draw(1, 1, 40, 1);
    f.draw(2, 1, 40, 2);
    f.draw(1, 1, 40, 3);  // source 1 used again: source 2 is now the oldest
    f.draw(3, 1, 40, 4);
    EXPECT_EQ(f.destroyed, std::vector<SDL_Texture*>{fake(100 + 20 + 1)});
    EXPECT_EQ(f.cache.bytes(), 80u);
    EXPECT_EQ(f.cache.copies(), 2u);
}

TEST(ScaledCache, AGrowingSpriteHoldsOneSizeAtATime) {
    Fixture f;
    for (int frame = 1; frame <= 50; ++frame) {
        f.draw(7, frame, 60, static_cast<std::uint64_t>(frame));
        EXPECT_LE(f.cache.bytes(), f.cache.budget()) << "frame " << frame;
    }
    EXPECT_EQ(f.cache.copies(), 1u);
    EXPECT_EQ(f.destroyed.size(), 49u);
}

TEST(ScaledCache, NeverDropsACopyTheFrameStillDraws) {
    Fixture f;
    f.draw(1, 1, 60, 5);
    f.draw(2, 1, 60, 5);  // over budget, but both are on screen in frame 5
    EXPECT_TRUE(f.destroyed.empty());
    EXPECT_EQ(f.cache.bytes(), 120u);
    f.draw(3, 1, 60, 6);  // the next frame: room is made from the older ones
    EXPECT_EQ(f.destroyed.size(), 2u);
    EXPECT_EQ(f.cache.bytes(), 60u);
}

TEST(ScaledCache, ForgetsUnusedEntriesAndEverythingAtRest) {
    Fixture f;
    f.draw(1, 1, 10, 1);
    f.draw(2, 1, 20, 200);
    EXPECT_EQ(f.cache.forget_unused(200, 120), 10u);
    EXPECT_EQ(f.destroyed, std::vector<SDL_Texture*>{fake(100 + 10 + 1)});
    EXPECT_EQ(f.cache.forget_all(), 20u);
    EXPECT_EQ(f.cache.bytes(), 0u);
    EXPECT_EQ(f.cache.copies(), 0u);
}

// A source let go takes every size made of it, and only those: a later texture may be given its
// address, and must not find them.
TEST(ScaledCache, ASourceLetGoTakesItsCopiesWithIt) {
    Fixture f;
    f.draw(1, 1, 10, 1);
    f.draw(1, 2, 10, 1);
    f.draw(2, 1, 20, 1);
    EXPECT_EQ(f.cache.forget_source(fake(1)), 20u);
    EXPECT_EQ(f.destroyed.size(), 2u);
    EXPECT_EQ(f.cache.copies(), 1u);
    bool fresh = false;
    f.cache.find_or_add(ScaleKey{fake(1), 0, 0, 0, 0, 1, 1}, &fresh);
    EXPECT_TRUE(fresh);
}

}  // namespace
