/*
 * Picks the drawn size of a sprite and maps points between the reference screen and the world.
 */
#include "platform/render.hpp"

namespace pellavo {

Vec2 SpriteRenderer::draw_size() const {
    if (size.x != 0 || size.y != 0) return size;
    return sprite ? sprite->world_size() : Vec2{};
}

Vec2 Camera::screen_to_world(Vec2 screen) const {
    float view_h = 2 * half_height;
    float view_w = view_h * aspect;
    // With the default camera the view is 19.2 x 10.8, so screen (1920, 0) gives world (9.6, 5.4);
    // y is flipped because screen y grows downwards.
    return {position.x + (screen.x / kReferenceWidth - 0.5f) * view_w,
            position.y + (0.5f - screen.y / kReferenceHeight) * view_h};
}

Vec2 Camera::world_to_screen(Vec2 world) const {
    float view_h = 2 * half_height;
    float view_w = view_h * aspect;
    if (view_h == 0 || view_w == 0) return {kReferenceWidth / 2, kReferenceHeight / 2};
    return {((world.x - position.x) / view_w + 0.5f) * kReferenceWidth,
            (0.5f - (world.y - position.y) / view_h) * kReferenceHeight};
}

Camera& main_camera() {
    static Camera camera;
    return camera;
}

}  // namespace pellavo
