// What the drawer lets go of at rest: the decoded images and scaled copies that the last frame
// did not draw. An image let go and drawn again comes back decoded afresh, the same pixels.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/resources.hpp"
#include "platform/sdl/sdl_draw.hpp"

using namespace pellavo;
namespace fs = std::filesystem;

namespace {

std::vector<Uint8> pixels_of(const SDL_Surface* s) {
    const auto* p = static_cast<const Uint8*>(s->pixels);
    return {p, p + static_cast<std::size_t>(s->h) * s->pitch};
}

GameObject* sprite(const std::string& path, Vec3 at, Vec2 size, float degrees = 0) {
    GameObject* g = GameObject::create(path);
    g->transform().set_position(at);
    g->transform().set_rotation(Quat::angle_axis(degrees, {0, 0, 1}));
    auto* sr = g->add_component<SpriteRenderer>();
    sr->sprite = load_sprite(path);
    sr->size = size;
    return g;
}

}  // namespace

TEST(DrawerMemory, ImagesOffScreenAreLetGoAtRestAndDrawTheSameWhenShownAgain) {
    const fs::path dir = fs::temp_directory_path() / ("pellavo_drawer_memory_" + std::to_string(::getpid()));
    EngineConfig config;
    config.data_dir = dir / "data";
    config.assets_dir = PELLAVO_ASSETS_DIR;
    config.seed = 1;
    Engine::boot(config);
    sprite("Textures/UI/table_0", {0, 0, 10}, {19.2f, 10.8f})
        ->get_component<SpriteRenderer>()
        ->sorting_order = -10;
    sprite("Textures/Cards/face_0_1", {-2, 0, 0}, {1.5f, 2.1f});
    // Scaled and turned: one image through a scaled copy, the other through its own pixels.
    GameObject* upright = sprite("Textures/Cards/face_1_5", {1, 0, 0}, {1.3f, 1.8f});
    GameObject* turned = sprite("Textures/Cards/face_2_9", {3, 1, 0}, {1.5f, 2.1f}, 20);

    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 960, 540, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(target && r);
    {
        sdl::Drawer drawer(r, target);
        auto draw = [&] {
            drawer.draw_frame();
            drawer.present();
        };
        // A scaled copy is made the second time a size is drawn.
        draw();
        draw();
        const std::vector<Uint8> shown = pixels_of(target);
        const std::size_t all = drawer.image_bytes();
        drawer.let_go_at_rest();
        EXPECT_EQ(drawer.image_bytes(), all) << "every image is still on screen";

        upright->set_active(false);
        turned->set_active(false);
        draw();
        const std::size_t copies = drawer.scaled_bytes();
        drawer.let_go_at_rest();
        EXPECT_EQ(drawer.image_bytes(), all - 2 * 240 * 336 * 4) << "the two hidden faces go";
        EXPECT_LT(drawer.scaled_bytes(), copies) << "and the copy made of the upright one";

        upright->set_active(true);
        turned->set_active(true);
        draw();
        draw();
        EXPECT_EQ(drawer.image_bytes(), all);
        EXPECT_TRUE(pixels_of(target) == shown) << "decoded again, they draw the same pixels";
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    Engine::shutdown();
    fs::remove_all(dir);
}
