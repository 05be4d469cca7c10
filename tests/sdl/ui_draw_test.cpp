// UI drawing in-process under the offscreen driver: rectangles land where their layout says,
// canvases and children stack in order, fills cut where they should, texts show in their rect.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/sdl/view_math.hpp"
#include "platform/ui.hpp"

using namespace pellavo;
namespace fs = std::filesystem;

namespace {

GameObject* box(const char* name, Transform* parent, Vec2 centre_layout, Vec2 size, Color c) {
    GameObject* g = GameObject::create(name, parent);
    auto* rt = g->add_component<RectTransform>();
    rt->anchor_min = rt->anchor_max = {0, 0};
    rt->anchored_position = centre_layout;
    rt->size_delta = size;
    g->add_component<Image>()->color = c;
    return g;
}

GameObject* canvas(const char* name, int order) {
    GameObject* g = GameObject::create(name);
    g->add_component<Canvas>()->sorting_order = order;
    g->add_component<RectTransform>()->stretch();
    return g;
}

struct Shot {
    SDL_Surface* s = nullptr;
    explicit Shot(const fs::path& f) {
        if (SDL_Surface* l = IMG_Load(f.c_str())) {
            s = SDL_ConvertSurfaceFormat(l, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(l);
        }
    }
    ~Shot() {
        if (s) SDL_FreeSurface(s);
    }
    // The pixel at a layout point (lower-left origin, y up) of a 960x540 window.
    const Uint8* at_layout(float x, float y) const {
        Vec2 p = sdl::letterbox(960, 540).to_pixels(layout_to_screen({x, y}));
        return static_cast<const Uint8*>(s->pixels) + static_cast<int>(p.y) * s->pitch + static_cast<int>(p.x) * 4;
    }
};

bool is(const Uint8* p, int r, int g, int b) {
    return std::abs(p[0] - r) < 12 && std::abs(p[1] - g) < 12 && std::abs(p[2] - b) < 12;
}

}  // namespace

TEST(UiDraw, RectsFillsCanvasesAndTextsLandWhereTheLayoutSays) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path dir = fs::temp_directory_path() / ("pellavo_ui_draw_" + std::to_string(::getpid()));
    fs::create_directories(dir);

    sdl::HostOptions o;
    o.width = 960;
    o.height = 540;
    o.screenshot = (dir / "ui.png").string();
    o.frames = 2;
    int rc = sdl::run(o, [&] {
        EngineConfig config;
        config.data_dir = dir / "data";
        Engine::boot(config);
        // Drawn first though created last: the lower sorting order.
        GameObject* top = canvas("top", 5);
        GameObject* low = canvas("low", 0);
        box("red", &low->transform(), {400, 400}, {200, 200}, Color(1, 0, 0));
        // A child draws over its parent.
        GameObject* blue = box("blue", &low->transform(), {900, 400}, {200, 200}, Color(0, 0, 1));
        GameObject* inner = box("inner", &blue->transform(), {0, 0}, {40, 40}, Color(1, 1, 0));
        auto* irt = inner->get_component<RectTransform>();
        irt->anchor_min = irt->anchor_max = {0.5f, 0.5f};
        // The top canvas covers the red box's right half.
        box("green", &top->transform(), {500, 400}, {200, 200}, Color(0, 1, 0));
        // Half filled from the left.
        GameObject* bar = box("bar", &low->transform(), {1400, 400}, {400, 100}, Color(1, 1, 1));
        auto* fill = bar->get_component<Image>();
        fill->type = Image::Type::filled;
        fill->fill_amount = 0.5f;
        // White text on the clear colour.
        GameObject* label = GameObject::create("label", &low->transform());
        auto* lrt = label->add_component<RectTransform>();
        lrt->anchor_min = lrt->anchor_max = {0, 0};
        lrt->anchored_position = {960, 150};
        lrt->size_delta = {800, 120};
        auto* t = label->add_component<Text>();
        t->text = "WWWWW";
        t->font_size = 100;
        t->bold = true;
    });
    ASSERT_EQ(rc, sdl::kExitOk);
    Shot shot(dir / "ui.png");
    ASSERT_TRUE(shot.s);

    EXPECT_TRUE(is(shot.at_layout(340, 400), 255, 0, 0));   // red's left part
    EXPECT_TRUE(is(shot.at_layout(460, 400), 0, 255, 0));   // covered by the top canvas
    EXPECT_TRUE(is(shot.at_layout(850, 400), 0, 0, 255));   // parent
    EXPECT_TRUE(is(shot.at_layout(900, 400), 255, 255, 0)); // child over it, centred
    EXPECT_TRUE(is(shot.at_layout(1250, 400), 255, 255, 255));  // filled half
    EXPECT_FALSE(is(shot.at_layout(1550, 400), 255, 255, 255)); // empty half
    EXPECT_FALSE(is(shot.at_layout(140, 300), 255, 0, 0));      // outside every box

    // The text's glyphs: white pixels inside its rectangle, none just above it.
    int inside = 0, above = 0;
    for (float x = 600; x < 1320; x += 2) {
        for (float y = 110; y < 190; y += 2) inside += is(shot.at_layout(x, y), 255, 255, 255);
        for (float y = 230; y < 260; y += 2) above += is(shot.at_layout(x, y), 255, 255, 255);
    }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(above, 0);

    Engine::shutdown();
    fs::remove_all(dir);
}
