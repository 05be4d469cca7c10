// The desktop's placeholder advert drawn in a real (offscreen) window: a dark full-screen
// overlay with its notice, the countdown and a red close button at the top right.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ads.hpp"
#include "platform/engine.hpp"
#include "platform/resources.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/sdl/view_math.hpp"
#include "platform/ui.hpp"
#include "support/desktop_events.hpp"

using namespace pellavo;
namespace fs = std::filesystem;

// Nothing presses or clicks here: the start callback boots the engine and asks for a video, the
// loaded handler shows it, and the host stops after ten frames with a screenshot. The checks then
// read single pixels of that picture.
TEST(PlaceholderAdvert, DrawsItsOverlayNoticeAndCloseButton) {
    const fs::path dir = fs::temp_directory_path() / ("pellavo_placeholder_ad_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    test_support::use_offscreen_desktop();
    // With PELLAVO_KEEP_SHOT set, the picture goes to that path instead of the temporary folder,
    // which is deleted at the end.
    const fs::path shot =
        std::getenv("PELLAVO_KEEP_SHOT") ? fs::path(std::getenv("PELLAVO_KEEP_SHOT")) : dir / "shot.png";
    sdl::HostOptions o;
    o.width = 960;
    o.height = 540;
    o.fit_display = false;
    o.screenshot = shot.string();
    o.frames = 10;
    int rc = sdl::run(o, [&] {
        EngineConfig config;
        config.data_dir = dir / "data";
        config.assets_dir = PELLAVO_ASSETS_DIR;
        Engine::boot(config);
        auto ads = std::make_unique<PlaceholderAdsService>(PlaceholderAdsSettings{true, 0, 5});
        RewardedVideoService& video = ads->rewarded_video();
        // Set before load is called, so a load that finishes at once still finds its handler. The
        // reference stays good after the move below, since moving a unique_ptr leaves the service
        // at its address.
        video.events.loaded = [&video] { video.show(); };
        set_ads_service(std::move(ads));
        video.load({}, "unit");
    });
    ASSERT_EQ(rc, sdl::kExitOk);
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr);
    // In RGBA32 the bytes lie in memory as red, green, blue, alpha on any byte order, which the
    // indices 0 to 2 below rely on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    auto at = [&](float x, float y) {
        Vec2 p = sdl::letterbox(960, 540).to_pixels(layout_to_screen({x, y}));
        return static_cast<const Uint8*>(s->pixels) + static_cast<int>(p.y) * s->pitch +
               static_cast<int>(p.x) * 4;
    };
    const Uint8* corner = at(40, 40);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 90);  // the dark backdrop
    const Uint8* close = at(1920 - 40 - 110, 1080 - 40 - 20);
    EXPECT_GT(close[0], 180);  // the red close button
    EXPECT_LT(close[1], 100);
    // The notice row holds bright text pixels somewhere along its middle.
    int bright = 0;
    // 380 samples, four layout units apart.
    for (float x = 200; x < 1720; x += 4) {
        const Uint8* p = at(x, 540 + 160);
        if (p[0] > 200 && p[1] > 160) ++bright;
    }
    EXPECT_GT(bright, 10);
    SDL_FreeSurface(s);
    Engine::shutdown();
    set_ads_service(nullptr);
    fs::remove_all(dir);
}
