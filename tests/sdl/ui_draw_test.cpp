// UI drawing in-process under the offscreen driver: rectangles land where their layout says,
// canvases and children stack in order, fills cut where they should, texts show in their rect.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "platform/resources.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/sdl/view_math.hpp"
#include "platform/ui.hpp"
#include "support/desktop_events.hpp"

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
        return static_cast<const Uint8*>(s->pixels) + static_cast<int>(p.y) * s->pitch +
               static_cast<int>(p.x) * 4;
    }
};

bool is(const Uint8* p, int r, int g, int b) {
    return std::abs(p[0] - r) < 12 && std::abs(p[1] - g) < 12 && std::abs(p[2] - b) < 12;
}

// A scratch directory with an assets folder, removed afterwards.
struct Scratch {
    fs::path dir;
    explicit Scratch(const std::string& name)
        : dir(fs::temp_directory_path() / ("pellavo_" + name + "_" + std::to_string(::getpid()))) {
        fs::create_directories(dir / "assets" / "Test");
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A plain-coloured PNG the drawer can load as Test/<name>.
    void solid_png(const std::string& name, int w, int h, Uint8 r, Uint8 g, Uint8 b) const {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
        IMG_SavePNG(s, (dir / "assets" / "Test" / (name + ".png")).c_str());
        SDL_FreeSurface(s);
    }
    // Red left half, blue right half.
    void two_tone_png(const std::string& name, int w, int h) const {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Rect left{0, 0, w / 2, h}, right{w / 2, 0, w - w / 2, h};
        SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
        SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
        IMG_SavePNG(s, (dir / "assets" / "Test" / (name + ".png")).c_str());
        SDL_FreeSurface(s);
    }
};

// Boots the engine in a 960x540 offscreen window, builds the scene and shoots the second frame.
void render(const Scratch& scratch, const std::function<void()>& build) {
    test_support::use_offscreen_desktop();
    sdl::HostOptions o;
    o.width = 960;
    o.height = 540;
    o.fit_display = false;
    o.screenshot = (scratch.dir / "shot.png").string();
    o.frames = 2;
    int rc = sdl::run(o, [&] {
        EngineConfig config;
        config.data_dir = scratch.dir / "data";
        config.assets_dir = scratch.dir / "assets";
        Engine::boot(config);
        build();
    });
    Engine::shutdown();
    ASSERT_EQ(rc, sdl::kExitOk);
}

void turn(GameObject* g, float z_degrees) { g->transform().set_local_euler_angles({0, 0, z_degrees}); }

}  // namespace

TEST(UiDraw, RectsFillsCanvasesAndTextsLandWhereTheLayoutSays) {
    test_support::use_offscreen_desktop();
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

    EXPECT_TRUE(is(shot.at_layout(340, 400), 255, 0, 0));        // red's left part
    EXPECT_TRUE(is(shot.at_layout(460, 400), 0, 255, 0));        // covered by the top canvas
    EXPECT_TRUE(is(shot.at_layout(850, 400), 0, 0, 255));        // parent
    EXPECT_TRUE(is(shot.at_layout(900, 400), 255, 255, 0));      // child over it, centred
    EXPECT_TRUE(is(shot.at_layout(1250, 400), 255, 255, 255));   // filled half
    EXPECT_FALSE(is(shot.at_layout(1550, 400), 255, 255, 255));  // empty half
    EXPECT_FALSE(is(shot.at_layout(140, 300), 255, 0, 0));       // outside every box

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

TEST(UiDraw, TurnedElementsDrawTurnedAboutTheirPivotsAndCarryTheirChildren) {
    Scratch scratch("ui_turn");
    scratch.solid_png("cyan", 32, 16, 0, 255, 255);
    scratch.solid_png("magenta", 24, 24, 255, 0, 255);
    scratch.two_tone_png("halves", 64, 32);
    render(scratch, [] {
        GameObject* root = canvas("root", 0);
        // A plain bar turned 30 degrees counter-clockwise, with an unturned child at its right end.
        GameObject* bar = box("bar", &root->transform(), {480, 700}, {400, 100}, Color(1, 1, 1));
        turn(bar, 30);
        GameObject* tip = box("tip", &bar->transform(), {0, 0}, {40, 40}, Color(1, 1, 0));
        auto* trt = tip->get_component<RectTransform>();
        trt->anchor_min = trt->anchor_max = {1, 0.5f};
        // A textured image turned the other way.
        GameObject* pic = box("pic", &root->transform(), {1400, 700}, {400, 100}, Color(1, 1, 1));
        pic->get_component<Image>()->sprite = load_sprite("Test/cyan");
        turn(pic, -30);
        // A 9-slice standing on end.
        GameObject* panel = box("panel", &root->transform(), {480, 300}, {300, 80}, Color(1, 1, 1));
        auto* pim = panel->get_component<Image>();
        pim->sprite = load_sprite("Test/magenta");
        pim->type = Image::Type::sliced;
        pim->slice_border = 8;
        turn(panel, 90);
        // A quarter turn moves the texture with the quad: its left half ends at the bottom.
        GameObject* halves = box("halves", &root->transform(), {960, 300}, {300, 80}, Color(1, 1, 1));
        halves->get_component<Image>()->sprite = load_sprite("Test/halves");
        turn(halves, 90);
        // A text standing on end.
        GameObject* label = GameObject::create("label", &root->transform());
        auto* lrt = label->add_component<RectTransform>();
        lrt->anchor_min = lrt->anchor_max = {0, 0};
        lrt->anchored_position = {1400, 300};
        lrt->size_delta = {600, 120};
        auto* t = label->add_component<Text>();
        t->text = "WWWW";
        t->font_size = 100;
        t->bold = true;
        turn(label, 90);
    });
    Shot shot(scratch.dir / "shot.png");
    ASSERT_TRUE(shot.s);

    // The bar: along its turned axis (inside the turned rectangle, above the unturned one) ...
    EXPECT_TRUE(is(shot.at_layout(480 + 150 * 0.866f, 700 + 150 * 0.5f), 255, 255, 255));
    EXPECT_TRUE(is(shot.at_layout(480 - 150 * 0.866f, 700 - 150 * 0.5f), 255, 255, 255));
    // ... but not at the unturned rectangle's far corners, nor mirrored (turned the wrong way).
    EXPECT_FALSE(is(shot.at_layout(660, 700), 255, 255, 255));
    EXPECT_FALSE(is(shot.at_layout(300, 700), 255, 255, 255));
    EXPECT_FALSE(is(shot.at_layout(480 + 150 * 0.866f, 700 - 150 * 0.5f), 255, 255, 255));
    // The child rides on the bar's turned right end, not where the layout alone puts it.
    EXPECT_TRUE(is(shot.at_layout(480 + 200 * 0.866f, 700 + 200 * 0.5f), 255, 255, 0));
    EXPECT_FALSE(is(shot.at_layout(680, 700), 255, 255, 0));

    // The textured image turned clockwise.
    EXPECT_TRUE(is(shot.at_layout(1400 + 150 * 0.866f, 700 - 150 * 0.5f), 0, 255, 255));
    EXPECT_FALSE(is(shot.at_layout(1400 + 150 * 0.866f, 700 + 150 * 0.5f), 0, 255, 255));
    EXPECT_FALSE(is(shot.at_layout(1580, 700), 0, 255, 255));

    // The 9-slice is 80 wide and 300 tall now.
    EXPECT_TRUE(is(shot.at_layout(480, 420), 255, 0, 255));
    EXPECT_TRUE(is(shot.at_layout(480, 180), 255, 0, 255));
    EXPECT_FALSE(is(shot.at_layout(600, 300), 255, 0, 255));
    EXPECT_FALSE(is(shot.at_layout(360, 300), 255, 0, 255));

    for (float x : {935.f, 985.f}) {
        EXPECT_TRUE(is(shot.at_layout(x, 200), 255, 0, 0));
        EXPECT_TRUE(is(shot.at_layout(x, 400), 0, 0, 255));
    }
    EXPECT_FALSE(is(shot.at_layout(1060, 300), 0, 0, 255));

    // The text's glyphs run up the screen: inside a column around its pivot, none to its sides.
    int column = 0, sides = 0;
    for (float y = 150; y < 450; y += 2)
        for (float x = 1350; x < 1450; x += 2) column += is(shot.at_layout(x, y), 255, 255, 255);
    for (float y = 270; y < 330; y += 2)
        for (float x = 1200; x < 1600; x += 2)
            if (x < 1330 || x > 1470) sides += is(shot.at_layout(x, y), 255, 255, 255);
    EXPECT_GT(column, 200);
    EXPECT_EQ(sides, 0);
}

TEST(UiDraw, AnOutlinedTextThatJustFitsKeepsItsOutlineOnOneLine) {
    Scratch scratch("ui_outline");
    const int px = 40;  // font size 80 at the window's half scale
    int width_px = 0;
    render(scratch, [&] {
        TTF_Font* f = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", px);
        ASSERT_TRUE(f);
        int h = 0;
        TTF_SizeUTF8(f, "AB CD", &width_px, &h);
        TTF_CloseFont(f);
        GameObject* root = canvas("root", 0);
        GameObject* label = GameObject::create("label", &root->transform());
        auto* rt = label->add_component<RectTransform>();
        rt->anchor_min = rt->anchor_max = {0, 0};
        rt->anchored_position = {960, 540};
        rt->size_delta = {2.f * width_px, 200};  // exactly the text's width in window pixels
        auto* t = label->add_component<Text>();
        t->text = "AB CD";
        t->font_size = 2.f * px;
        t->bold = true;
        t->outline = Color(1, 0, 0);
    });
    ASSERT_GT(width_px, 0);
    Shot shot(scratch.dir / "shot.png");
    ASSERT_TRUE(shot.s);
    auto outline = [](const Uint8* p) { return p[0] > 150 && p[1] < 90 && p[2] < 90; };
    auto text = [](const Uint8* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    // One line centred on y 540: the outline rings the glyphs there, and nothing of it lies a
    // line lower (where a second outline line would put "CD").
    int ring = 0, glyphs = 0, below = 0;
    for (float x = 960 - width_px - 10; x < 960 + width_px + 10; x += 1) {
        for (float y = 510; y < 570; y += 2) {
            ring += outline(shot.at_layout(x, y));
            glyphs += text(shot.at_layout(x, y));
        }
        for (float y = 400; y < 480; y += 2) below += outline(shot.at_layout(x, y));
    }
    EXPECT_GT(glyphs, 100);
    EXPECT_GT(ring, 100);
    EXPECT_EQ(below, 0);
}
