#include "frontend/launcher.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <filesystem>

#include "frontend/data_manager.hpp"
#include "platform/data_dir.hpp"
#include "platform/log.hpp"
#include "platform/resources.hpp"
#include "platform/scene.hpp"
#include "platform/tween.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace frontend {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr Vec2 kView{Camera::kReferenceWidth / Camera::kUnitsPerWorld, Camera::kReferenceHeight / Camera::kUnitsPerWorld};
// An opaque picture; tinted, it gives the mask and the closing picture their flat colour.
constexpr const char* kSolid = "Textures/UI/table_0";

// Mask sizes the launcher animates to.
constexpr Vec2 kMaskOpen{250, 250};
constexpr Vec2 kMaskClosed{0, 0};

// The logo: 1024 x 384 art shown a little smaller, above the middle.
constexpr Vec2 kLogoSize{9.6f, 3.6f};
constexpr Vec3 kLogoAt{0, 1.2f, 0};
constexpr float kLogoStartScale = 0.2f;

// A hand of five cards fanned below the logo: a run from 10 to Ace, as a chain would play it.
constexpr std::array<std::array<int, 2>, 5> kFanFaces{{{3, 9}, {0, 10}, {2, 11}, {1, 12}, {3, 0}}};
constexpr float kFanStep = 14;           // degrees between neighbouring cards
constexpr Vec3 kFanPivot{0, -8.1f, 0};   // the point the hand turns about, below the screen
constexpr float kFanRadius = 5.75f;      // from the pivot to a card's centre
constexpr float kFanRise = 3.2f;         // the hand comes up from this far below
constexpr Vec2 kFanCard{1.65f, 2.31f};

SpriteRenderer* add_sprite(GameObject* g, const std::string& path, Vec2 size, int order, Color c = Color::white()) {
    auto* sr = g->add_component<SpriteRenderer>();
    sr->sprite = load_sprite(path);
    sr->size = size;
    sr->sorting_order = order;
    sr->color = c;
    return sr;
}

std::string face_path(int suit, int rank) {
    return "Textures/Cards/face_" + std::to_string(suit) + "_" + std::to_string(rank);
}

// The hand rises, then opens out from a stack.
void build_fan() {
    GameObject* fan = GameObject::create("fan");
    fan->transform().set_position(kFanPivot - Vec3{0, kFanRise, 0});
    tween::move(fan->transform(), kFanPivot, 0.55f)->set_delay(0.25f).set_ease(Ease::OutCubic);
    const int n = static_cast<int>(kFanFaces.size());
    for (int i = 0; i < n; ++i) {
        const float offset = static_cast<float>(i) - static_cast<float>(n - 1) / 2;
        GameObject* pivot = GameObject::create("pivot_" + std::to_string(i), &fan->transform());
        GameObject* card = GameObject::create("card_" + std::to_string(i), &pivot->transform());
        card->transform().set_local_position({0, kFanRadius, 0});
        // A soft shadow, drawn under this card and over the one before it.
        GameObject* shadow = GameObject::create("shadow", &card->transform());
        shadow->transform().set_local_position({0.07f, -0.09f, 0});
        add_sprite(shadow, face_path(kFanFaces[i][0], kFanFaces[i][1]), kFanCard, 10 + i, Color(0, 0, 0, 0.32f));
        auto* face = add_sprite(card, face_path(kFanFaces[i][0], kFanFaces[i][1]), kFanCard, 10 + i, Color(1, 1, 1, 0));
        face->alpha_mode = SpriteRenderer::AlphaMode::highlight;
        tween::rotate_local(pivot->transform(), {0, 0, -offset * kFanStep}, 0.7f)
            ->set_delay(0.6f + 0.05f * std::abs(offset))
            .set_ease(Ease::OutBack);
    }
}

}  // namespace

// ---- CircleMask ----------------------------------------------------------------------------

void CircleMask::awake() {
    sides_.clear();
    edges_.clear();
    for (int i = 0; i < 4; ++i) {
        GameObject* e = GameObject::create("side_" + std::to_string(i), &transform());
        sides_.emplace_back(add_sprite(e, kSolid, {1, 1}, sorting_order, color));
    }
    for (int i = 0; i < kEdges; ++i) {
        GameObject* e = GameObject::create("edge_" + std::to_string(i), &transform());
        edges_.emplace_back(add_sprite(e, kSolid, {1, 1}, sorting_order, color));
    }
    layout();
}

float CircleMask::radius() const {
    auto* rt = game_object().get_component<RectTransform>();
    if (!rt) return 0;
    return std::max(0.0f, rt->rect().width) * diameter_per_unit / 2 / Camera::kUnitsPerWorld;
}

void CircleMask::layout() {
    auto* rt = game_object().get_component<RectTransform>();
    if (!rt) return;
    const Camera& cam = main_camera();
    const Vec3 c = rt->world_center();
    const float r = radius();
    // The view with a margin, and whether the circle leaves anything of it to cover.
    const float m = 0.1f;
    const float left = cam.position.x - cam.half_height * cam.aspect - m, right = cam.position.x + cam.half_height * cam.aspect + m;
    const float bottom = cam.position.y - cam.half_height - m, top = cam.position.y + cam.half_height + m;
    const float fx = std::max(std::abs(left - c.x), std::abs(right - c.x)), fy = std::max(std::abs(bottom - c.y), std::abs(top - c.y));
    const bool shown = r * r < fx * fx + fy * fy;

    auto place = [&](SpriteRenderer* sr, Vec3 at, Vec2 size, float degrees) {
        sr->color = color;
        sr->sorting_order = sorting_order;
        sr->size = size;
        sr->transform().set_position(at);
        sr->transform().set_rotation(Quat::angle_axis(degrees, {0, 0, 1}));
    };
    // Outside the circle's bounding square: four upright bands (cheap to draw at any size).
    // The top and bottom bands reach a little under the side ones so no seam shows between them.
    const float sq_l = c.x - r, sq_r = c.x + r, sq_b = c.y - r, sq_t = c.y + r, o = 0.05f;
    const std::array<Rect, 4> bands{{
        {left, bottom, sq_l - left, top - bottom},
        {sq_r, bottom, right - sq_r, top - bottom},
        {sq_l - o, sq_t, sq_r - sq_l + 2 * o, top - sq_t},
        {sq_l - o, bottom, sq_r - sq_l + 2 * o, sq_b - bottom},
    }};
    for (std::size_t i = 0; i < sides_.size(); ++i) {
        SpriteRenderer* sr = sides_[i].get();
        if (!sr) continue;
        const Rect& b = bands[i];
        const bool on = shown && b.width > 0 && b.height > 0;
        sr->set_enabled(on);
        if (on) place(sr, {b.x + b.width / 2, b.y + b.height / 2, c.z}, {b.width, b.height}, 0);
    }
    // Between the circle and the square: short quads tangent to the circle, each reaching the
    // square across its whole wedge (neighbours overlap, which the flat colour hides).
    const float half_step = kPi / kEdges;
    auto to_square = [r](float a) { return r / std::max(std::abs(std::cos(a)), std::abs(std::sin(a))); };
    for (int i = 0; i < static_cast<int>(edges_.size()); ++i) {
        SpriteRenderer* sr = edges_[i].get();
        if (!sr) continue;
        sr->set_enabled(shown);
        if (!shown) continue;
        const float a = 2 * kPi * static_cast<float>(i) / kEdges;
        const float reach = std::max({to_square(a - half_step), to_square(a), to_square(a + half_step)});
        const float length = reach - r + 0.04f;
        const float width = 2 * reach * std::tan(half_step) + 0.02f;
        const Vec3 dir{std::cos(a), std::sin(a), 0};
        place(sr, c + dir * (r + length / 2), {width, length}, a * 180 / kPi - 90);
    }
}

// ---- LauncherScript ------------------------------------------------------------------------

void LauncherScript::awake() {
    if (GameObject* l = logo.get()) {
        tween::scale(l->transform(), 1.0f, 1.0f);
        // Two whole turns while it grows: it ends upright.
        tween::rotate(l->transform(), {0, 0, 720}, 2.0f, RotateMode::Fast)->set_relative();
        if (auto* sr = l->get_component<SpriteRenderer>()) tween::fade(*sr, 1.0f, 0.6f);
    }
    Ref<LauncherScript> self(this);
    auto seq = tween::sequence();
    if (RectTransform* m = mask.get()) seq->append(tween::size(*m, kMaskOpen, 1.0f));
    else seq->append_interval(1.0f);
    seq->append_interval(2.0f);
    seq->append_callback([self] {
        if (self) self->Close();
    });
    seq->set_target(&game_object());
}

void LauncherScript::start() { DataManager::Load(); }

void LauncherScript::Close() {
    SoundManager::Instance().PlaySoundCircleOut();
    if (SpriteRenderer* img = image.get()) tween::fade(*img, 1.0f, 1.0f);
    auto next = [] { load_scene(launcher_next_scene()); };
    if (RectTransform* m = mask.get()) tween::size(*m, kMaskClosed, 1.0f)->on_complete(next);
    else tween::delay(1.0f)->set_target(&game_object()).on_complete(next);
}

std::string launcher_next_scene() {
    // The menu is not built yet: until it is registered, a returning player also starts in
    // the first area.
    if (DataManager::Data.MaxLevel != 0 && scene_exists("MainMenu")) return "MainMenu";
    return "area_1";
}

void build_launcher_scene() {
    GameObject* table = GameObject::create("table");
    table->transform().set_position({0, 0, 10});
    add_sprite(table, "Textures/UI/table_0", kView, -10);

    build_fan();

    GameObject* logo = GameObject::create("logo");
    logo->transform().set_position(kLogoAt);
    logo->transform().set_local_scale(Vec3::one() * kLogoStartScale);
    add_sprite(logo, "Textures/UI/logo", kLogoSize, 20, Color(1, 1, 1, 0));

    GameObject* image = GameObject::create("image");
    auto* image_sr = add_sprite(image, kSolid, kView, 90, Color(0.02f, 0.03f, 0.02f, 0));

    // The mask starts shut: the table opens out of black.
    GameObject* mask = GameObject::create("mask");
    auto* mask_rt = mask->add_component<RectTransform>();
    mask_rt->size_delta = kMaskClosed;
    mask->add_component<CircleMask>();

    GameObject* controller = GameObject::create("LauncherScript");
    controller->add_component<LauncherScript>(Ref<GameObject>(logo), Ref<RectTransform>(mask_rt), Ref<SpriteRenderer>(image_sr));
}

void register_launcher_scene() { register_scene(kLauncherScene, build_launcher_scene); }

void boot_profile(bool straight_into_scene) {
    std::filesystem::path dir;
    try {
        dir = pellavo::data_dir();
    } catch (const std::exception& e) {
        log_warning(std::string("profile: no data directory: ") + e.what());
    }
    DataManager::set_data_dir(dir);
    // A boot starts the game afresh: nothing of an earlier run's profile may leak into this one.
    DataManager::reset();
    if (straight_into_scene) DataManager::Load();
}

}  // namespace frontend
