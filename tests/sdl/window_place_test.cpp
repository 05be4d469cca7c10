// The window's place between runs: fitted onto the screens present, and kept in the store.
#include "platform/sdl/window_place.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/kv_store.hpp"

namespace {

using pellavo::sdl::DisplayRect;
using pellavo::sdl::fit_to_screens;
using pellavo::sdl::WindowPlace;

TEST(WindowPlace, FitsOntoTheScreensPresent) {
    const std::vector<DisplayRect> one{{0, 0, 1920, 1080}};
    // The second screen adjoins the first at x 1920 and is only 1024 high, so a place can straddle
    // both and a height that fits one may not fit the other.
    const std::vector<DisplayRect> two{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* what;
        WindowPlace stored;
        std::vector<DisplayRect> screens;
        WindowPlace expected;
    };
    // Centring halves the spare room: 1000x600 on 1920x1080 lands at (460, 240). Moving on keeps
    // the size and shifts just enough: 1920 - 1280 gives x 640. The place at x 1900, 1600 wide,
    // has 20 columns on the first screen and the rest on the second, so it takes the second's
    // size. The sliver shows only 20x20, which counts as off screen and is centred.
    const Case cases[] = {
        {"wholly on screen: kept", {100, 80, 1280, 720}, one, {100, 80, 1280, 720}},
        {"on the second screen: kept there", {2000, 100, 1000, 600}, two, {2000, 100, 1000, 600}},
        {"that screen is gone: centred on the first", {2000, 100, 1000, 600}, one, {460, 240, 1000, 600}},
        {"hanging off the right edge: moved on", {1500, 200, 1280, 720}, one, {640, 200, 1280, 720}},
        {"larger than the screen now: shrunk to it", {0, 0, 2560, 1440}, one, {0, 0, 1920, 1080}},
        {"larger than the second screen", {1900, 10, 1600, 1200}, two, {1920, 0, 1280, 1024}},
        {"below the smallest window", {10, 10, 100, 50}, one, {10, 10, 480, 270}},
        {"a corner sliver on screen is not enough", {1900, 1060, 800, 600}, one, {560, 240, 800, 600}},
        {"no screen known: as stored", {-5000, 0, 800, 600}, {}, {-5000, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowPlace got = fit_to_screens(c.stored, c.screens);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.w, c.expected.w);
        EXPECT_EQ(got.h, c.expected.h);
    }
}

TEST(WindowPlace, KeptInTheStoreAndNothingStoredReadsAsUnknown) {
    const auto dir = std::filesystem::temp_directory_path() / ("pellavo-window-" + std::to_string(getpid()));
    // A process id can come round again, so leftovers are cleared first; the first read below
    // needs an empty store.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // This scope closes the first store, so the values read later must come from the file.
        pellavo::KeyValueStore store(dir / "prefs.sqlite");
        WindowPlace p;
        EXPECT_FALSE(pellavo::sdl::read_window_place(store, p));
        // The negative x is a legal place, left of the first screen, and must not read as unknown.
        pellavo::sdl::write_window_place(store, {-40, 30, 1500, 844, true});
    }
    pellavo::KeyValueStore store(dir / "prefs.sqlite");
    WindowPlace p;
    ASSERT_TRUE(pellavo::sdl::read_window_place(store, p));
    EXPECT_EQ(p.x, -40);
    EXPECT_EQ(p.y, 30);
    EXPECT_EQ(p.w, 1500);
    EXPECT_EQ(p.h, 844);
    EXPECT_TRUE(p.fullscreen);
    // Only the width is spoiled; the other stored values stay good, so it alone must make the read
    // fail.
    store.set_int("pellavo.window.w", 0);
    EXPECT_FALSE(pellavo::sdl::read_window_place(store, p)) << "a size that makes no sense";
    std::filesystem::remove_all(dir);
}

}  // namespace
