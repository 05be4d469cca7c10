/*
 * Checks small platform services that need no scene: random draws, animation curves, the wall
 * clock, logging, the data directory and sprite loading. Apart from the curves these work on
 * process-wide state such as the seed, the clock source, the log capture and the chosen
 * directories. No fixture resets that state, so each test sets what it relies on before it checks
 * anything.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/curve.hpp"
#include "platform/data_dir.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/render.hpp"
#include "platform/resources.hpp"
#include "platform/time.hpp"

using namespace pellavo;
namespace fs = std::filesystem;

namespace {
// Hands back an empty directory even if an earlier run left one of the same name. The caller
// removes it when done.
fs::path temp_dir(const std::string& tag) {
    fs::path d = fs::temp_directory_path() / ("pellavo_misc_" + std::to_string(::getpid()) + "_" + tag);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}
}  // namespace

TEST(Random, IntRangesExcludeTheTopAndFloatRangesStayInside) {
    // A fixed seed makes the coverage check below repeatable. The widest range it covers has 99
    // values, about 50 draws for each.
    random_seed(12345);
    struct Case {
        int min, max;
    };
    // The last range is wider than an int can hold, so a width worked out as max - min in int
    // would overflow.
    const Case cases[] = {{0, 4},
                          {1, 100},
                          {-3, 2},
                          {0, 2},
                          {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            int v = random_range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // Widened before subtracting for the same reason. 5000 draws could not cover the full int
        // range, so only narrow ranges must show every value.
        if (static_cast<long long>(c.max) - c.min <= 100) {
            EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.max - c.min)) << "every value comes up";
        }
    }
    // An empty or reversed range gives its first argument back instead of failing.
    EXPECT_EQ(random_range(5, 5), 5);
    EXPECT_EQ(random_range(7, 3), 7);
    for (int i = 0; i < 5000; ++i) {
        float f = random_range(-1.5f, 2.5f);
        ASSERT_GE(f, -1.5f);
        // The upper end is allowed for floats, unlike the int ranges above.
        ASSERT_LE(f, 2.5f);
        float u = random_value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    EXPECT_EQ(random_range(0.25f, 0.25f), 0.25f);
}

TEST(Random, TheSameSeedGivesTheSameDraws) {
    // Each draw mixes an int and a float, so both kinds must follow from the seed. Seeding inside
    // the lambda restarts the sequence on every call.
    auto draw = [](std::uint64_t seed) {
        random_seed(seed);
        std::vector<float> v;
        for (int i = 0; i < 20; ++i) v.push_back(static_cast<float>(random_range(0, 1000)) + random_value());
        return v;
    };
    EXPECT_EQ(draw(7), draw(7));
    EXPECT_NE(draw(7), draw(8));
}

TEST(Curve, HermiteSegmentsAndHeldEnds) {
    AnimationCurve smooth({{0, 0, 0, 0}, {1, 1, 0, 0}});  // flat tangents: smoothstep
    AnimationCurve line = AnimationCurve::linear(0, 0, 2, 4);
    // Each key is time, value, incoming slope, outgoing slope. Halfway from time 1 to 2 both
    // values are 0, so only the slopes count: 0.125 * 4 + 0.125 * 4 = 1.
    AnimationCurve hump({{1, 0, 0, 4}, {0, 2, 0, 0}, {2, 0, -4, 0}});  // keys given out of order
    // An infinite outgoing slope marks a step: the value stays 1 right up to the next key, then is
    // 5. Put through the Hermite formula it would give no finite result.
    AnimationCurve step({{0, 1, 0, INFINITY}, {1, 5, 0, 0}});
    struct Case {
        const char* name;
        const AnimationCurve& curve;
        float t, expected;
    };
    // The smooth quarter is 3t² - 2t³ at t = 0.25: 0.1875 - 0.03125 = 0.15625. Times outside the
    // keys take the nearest end value.
    const Case cases[] = {
        {"smooth start", smooth, 0, 0},
        {"smooth quarter", smooth, 0.25f, 0.15625f},
        {"smooth half", smooth, 0.5f, 0.5f},
        {"smooth end", smooth, 1, 1},
        {"before the keys", smooth, -3, 0},
        {"after the keys", smooth, 9, 1},
        {"line", line, 0.5f, 1},
        {"line end held", line, 3, 4},
        {"hump: first key", hump, 0, 2},
        {"hump: middle key", hump, 1, 0},
        {"hump: tangents lift it", hump, 1.5f, 1},
        {"hump: end", hump, 2, 0},
        {"step holds", step, 0.99f, 1},
        {"step lands", step, 1, 5},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.curve.evaluate(c.t), c.expected, 1e-5f) << c.name;
    EXPECT_EQ(AnimationCurve().evaluate(0.5f), 0);
    EXPECT_EQ(AnimationCurve::constant(3).evaluate(100), 3);
    // The key at time 0 was given second, so the constructor must have sorted them; evaluation
    // needs them in time order.
    EXPECT_EQ(hump.keys().front().time, 0);
}

TEST(Clock, AFixedClockAdvancesWithUnscaledEngineTime) {
    // Ends whatever engine an earlier test left, so no old objects or routines run during the
    // advance.
    Engine::shutdown();
    set_wall_clock(1700000000.0);
    pellavo::time().time_scale = 0;  // paused games still see wall time pass
    Engine::advance(2.0);
    EXPECT_NEAR(wall_clock_now(), 1700000002.0, 0.05);
    use_system_clock();
    double now = wall_clock_now();
    EXPECT_GT(now, 1.6e9);
    Engine::step(1.0f);
    // The one-second step returns almost at once. Had it pushed the clock, the difference would be
    // at least 1, well over the limit.
    EXPECT_LT(wall_clock_now() - now, 0.5) << "the system clock is not pushed by frames";
    Engine::shutdown();
}

TEST(Log, DebugLinesOnlyWhenVerboseButAlwaysCaptured) {
    start_log_capture();
    set_log_verbose(false);
    log_debug("quiet detail");
    log_warning("safety_stop");
    auto lines = stop_log_capture();
    // Verbosity does not filter the capture. Lines come in order, each with its level in front,
    // and stopping hands them over and leaves the capture empty.
    EXPECT_EQ(lines, (std::vector<std::string>{"debug: quiet detail", "warning: safety_stop"}));
    EXPECT_TRUE(captured_log().empty());
}

TEST(Log, ANulInAMessageIsShownAndTheRestKept) {
    ::testing::internal::CaptureStderr();
    // The length of 18 is needed: without it the string would end at the NUL and the text after it
    // would never reach the log.
    log_warning(std::string("file a\0b.json: bad", 18));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "warning: file a\\0b.json: bad\n");
}

TEST(DataDir, FollowsXdgAndIsCreated) {
    fs::path base = temp_dir("xdg");
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    // Copied because setenv() may invalidate the pointer from getenv(). Afterwards old_xdg only
    // tells whether the variable was set, as unset and empty are different states to restore.
    std::string saved = old_xdg ? old_xdg : "";
    setenv("XDG_DATA_HOME", base.c_str(), 1);
    EXPECT_EQ(default_data_dir(), base / "pellavo");
    // A relative path does not count, so the default under the home directory is used. Only its
    // tail is compared, since the home directory differs between machines.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_NE(default_data_dir().string().find(".local/share/pellavo"), std::string::npos);
    if (old_xdg)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");

    // Neither level exists yet, so missing parents have to be created as well.
    set_data_dir(base / "deep" / "er");
    EXPECT_EQ(data_dir(), base / "deep" / "er");
    EXPECT_TRUE(fs::is_directory(base / "deep" / "er"));
    fs::remove_all(base);
}

TEST(Resources, SpritesFromTheManifestPngHeadersOrPlaceholders) {
    fs::path assets = temp_dir("assets");
    fs::create_directories(assets / "Textures" / "Cards");
    fs::create_directories(assets / "Textures" / "UI");
    {
        std::ofstream m(assets / "Textures" / "manifest.json");
        m << R"({"pixels_per_unit_cards": 160, "images": [
              {"path": "Textures/Cards/back_0.png", "width": 240, "height": 336},
              {"path": "Textures/UI/coin.png", "width": 128, "height": 128},
              {"path": "Textures/UI/bad.png", "width": "wide", "height": 1}]})";
    }
    {
        // A PNG the manifest does not list: its size is read from the file's header.
        std::ofstream p(assets / "Textures" / "UI" / "extra.png", std::ios::binary);
        // PNG sizes are big-endian: 0, 0, 1, 44 is 256 + 44 = 300 wide, and the height is 50. The
        // bytes stop right after the height, so a loader that needed pixel data would fail here.
        const unsigned char header[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                          'I',  'H', 'D', 'R', 0,    0,    1,    44,   0, 0, 0, 50};
        p.write(reinterpret_cast<const char*>(header), sizeof header);
    }
    set_assets_dir(assets);
    start_log_capture();

    Sprite back = load_sprite("Textures/Cards/back_0");
    EXPECT_EQ(back->width, 240);
    EXPECT_EQ(back->height, 336);
    // Cards use the manifest's 160 pixels per unit: 240 / 160 = 1.5 and 336 / 160 = 2.1.
    EXPECT_FLOAT_EQ(back->world_size().x, 1.5f);
    EXPECT_FLOAT_EQ(back->world_size().y, 2.1f);
    EXPECT_EQ(load_sprite("Textures/Cards/back_0"), back) << "cached by path";
    EXPECT_EQ(load_sprite("Textures/Cards/back_0.png"), back);
    // Outside the card folder the scale is 100 pixels per unit, so 128 pixels make 1.28.
    EXPECT_FLOAT_EQ(load_sprite("Textures/UI/coin")->world_size().x, 1.28f);
    Sprite extra = load_sprite("Textures/UI/extra");
    EXPECT_EQ(extra->width, 300);
    EXPECT_EQ(extra->height, 50);
    EXPECT_TRUE(sprite_exists("Textures/UI/extra"));

    // A missing image still gives a sprite that can be used, while sprite_exists() says no. The
    // second load is there for the log count further down.
    Sprite missing = load_sprite("Textures/Icon/nothing");
    ASSERT_NE(missing, nullptr);
    load_sprite("Textures/Icon/nothing");
    EXPECT_FALSE(sprite_exists("Textures/Icon/nothing"));
    EXPECT_FALSE(sprite_exists("../outside"));
    // The extension works with or without its dot, and the path comes back although no such file
    // was made. A path that climbs out of the assets gives an empty one.
    EXPECT_EQ(resource_file("SoundOgg/button", "wav"), assets / "SoundOgg" / "button.wav");
    EXPECT_TRUE(resource_file("../../etc/passwd", ".wav").empty());

    auto lines = stop_log_capture();
    int about_missing = 0, about_bad = 0;
    for (auto& l : lines) {
        if (l.find("Textures/Icon/nothing") != std::string::npos) ++about_missing;
        // Entries are counted from 0, so this is the one whose width is text. The entries before
        // it have loaded all the same.
        if (l.find("images[2]") != std::string::npos) ++about_bad;
    }
    EXPECT_EQ(about_missing, 1) << "logged once";
    EXPECT_EQ(about_bad, 1) << "the bad manifest entry is named";

    // Without a sprite the size is zero; with one it is the sprite's world size, until an explicit
    // size takes over.
    SpriteRenderer sr;
    EXPECT_EQ(sr.draw_size(), (Vec2{0, 0}));
    sr.sprite = back;
    EXPECT_FLOAT_EQ(sr.draw_size().y, 2.1f);
    sr.size = {3, 1};
    EXPECT_EQ(sr.draw_size(), (Vec2{3, 1}));
    fs::remove_all(assets);
}
