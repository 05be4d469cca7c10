#include "frontend/launcher.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <filesystem>

#include "frontend/circle_transition.hpp"
#include "platform/data_dir.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/resources.hpp"
#include "platform/scene.hpp"
#include "platform/tween.hpp"
#include "profile/data_manager.hpp"
#include "profile/save/profile_file.hpp"
#include "services/ads_manager.hpp"
#include "services/analytics_events.hpp"
#include "services/noti_manager.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace frontend {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr Vec2 kView{Camera::kReferenceWidth / Camera::kUnitsPerWorld,
                     Camera::kReferenceHeight / Camera::kUnitsPerWorld};
// An opaque picture; tinted, it gives the mask and the closing picture their flat colour.
constexpr const char* kSolid = "Textures/UI/table_0";

// Mask sizes the launcher animates to.
constexpr Vec2 kMaskOpen{250, 250};
constexpr Vec2 kMaskClosed{0, 0};
constexpr float kAudibleClosing = 0.1f;  // seconds

// The logo: 1024 x 384 art shown a little smaller, above the middle.
constexpr Vec2 kLogoSize{9.6f, 3.6f};
constexpr Vec3 kLogoAt{0, 1.2f, 0};
constexpr float kLogoStartScale = 0.2f;

// A hand of five cards fanned below the logo: a run from 10 to Ace, as a chain would play it.
constexpr std::array<std::array<int, 2>, 5> kFanFaces{{{3, 9}, {0, 10}, {2, 11}, {1, 12}, {3, 0}}};
constexpr float kFanStep = 14;          // degrees between neighbouring cards
constexpr Vec3 kFanPivot{0, -8.1f, 0};  // the point the hand turns about, below the screen
constexpr float kFanRadius = 5.75f;     // from the pivot to a card's centre
constexpr float kFanRise = 3.2f;        // the hand comes up from this far below
constexpr Vec2 kFanCard{1.65f, 2.31f};

SpriteRenderer* add_sprite(GameObject* g, const std::string& path, Vec2 size, int order,
                           Color c = Color::white()) {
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
        add_sprite(shadow, face_path(kFanFaces[i][0], kFanFaces[i][1]), kFanCard, 10 + i,
                   Color(0, 0, 0, 0.32f));
        auto* face = add_sprite(card, face_path(kFanFaces[i][0], kFanFaces[i][1]), kFanCard, 10 + i,
                                Color(1, 1, 1, 0));
        face->alpha_mode = SpriteRenderer::AlphaMode::highlight;
        tween::rotate_local(pivot->transform(), {0, 0, -offset * kFanStep}, 0.7f)
            ->set_delay(0.6f + 0.05f * std::abs(offset))
            .set_ease(Ease::OutBack);
    }
}

}  // namespace

// ---- CircleMask ----------------------------------------------------------------------------

void CircleMask::awake() { build(); }

void CircleMask::build() {
    for (auto& r : sides_)
        if (r) GameObject::destroy(&r->game_object());
    for (auto& r : edges_)
        if (r) GameObject::destroy(&r->game_object());
    if (GameObject* cv = canvas_.get()) GameObject::destroy(cv);
    sides_.clear();
    edges_.clear();
    quads_.clear();
    canvas_ = nullptr;
    built_ = layer;
    if (layer == Layer::ui) {
        GameObject* cv = GameObject::create("mask_canvas", &transform());
        cv->set_decoration(true);
        cv->add_component<Canvas>()->sorting_order = canvas_order;
        cv->add_component<RectTransform>()->stretch();
        canvas_ = Ref<GameObject>(cv);
    } else {
        for (int i = 0; i < 4; ++i) {
            GameObject* e = GameObject::create("side_" + std::to_string(i), &transform());
            e->set_decoration(true);
            sides_.emplace_back(add_sprite(e, kSolid, {1, 1}, sorting_order, color));
        }
        for (int i = 0; i < kEdges; ++i) {
            GameObject* e = GameObject::create("edge_" + std::to_string(i), &transform());
            e->set_decoration(true);
            edges_.emplace_back(add_sprite(e, kSolid, {1, 1}, sorting_order, color));
        }
    }
    layout();
}

float CircleMask::radius() const {
    auto* rt = game_object().get_component<RectTransform>();
    if (!rt) return 0;
    return std::max(0.0f, rt->rect().width) * diameter_per_unit / 2 / Camera::kUnitsPerWorld;
}

std::array<float, 19> CircleMask::laid_out_for() const {
    const auto* rt = game_object().get_component<RectTransform>();
    const Rect r = rt ? rt->rect() : Rect{};
    const Vec3 c = rt ? rt->world_center() : Vec3{};
    const Camera& cam = main_camera();
    return {r.x,
            r.y,
            r.width,
            r.height,
            c.x,
            c.y,
            c.z,
            cam.position.x,
            cam.position.y,
            cam.half_height,
            cam.aspect,
            color.r,
            color.g,
            color.b,
            color.a,
            static_cast<float>(sorting_order),
            static_cast<float>(canvas_order),
            diameter_per_unit,
            band};
}

double CircleMask::update_due_in() const {
    if (built_ != layer || !laid_out_) return 0;
    return *laid_out_ == laid_out_for() ? std::numeric_limits<double>::infinity() : 0;
}

void CircleMask::layout() {
    laid_out_.reset();
    if (built_ != layer) {
        build();
        return;
    }
    laid_out_ = laid_out_for();
    if (layer == Layer::ui)
        layout_ui();
    else
        layout_world();
}

void CircleMask::layout_world() {
    auto* rt = game_object().get_component<RectTransform>();
    if (!rt) return;
    const Camera& cam = main_camera();
    const Vec3 c = rt->world_center();
    const float r = radius();
    // The view with a margin, and whether the circle leaves anything of it to cover.
    const float m = 0.1f;
    const float left = cam.position.x - cam.half_height * cam.aspect - m,
                right = cam.position.x + cam.half_height * cam.aspect + m;
    const float bottom = cam.position.y - cam.half_height - m, top = cam.position.y + cam.half_height + m;
    const float fx = std::max(std::abs(left - c.x), std::abs(right - c.x)),
                fy = std::max(std::abs(bottom - c.y), std::abs(top - c.y));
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

void CircleMask::layout_ui() {
    GameObject* cv = canvas_.get();
    auto* rt = game_object().get_component<RectTransform>();
    if (!cv || !rt) return;
    cv->get_component<Canvas>()->sorting_order = canvas_order;
    // Layout units throughout: the canvas is the reference screen.
    const Vec2 c = rt->rect().center();
    const float r = radius() * Camera::kUnitsPerWorld;
    const float m = 10;
    const float left = -m, right = Camera::kReferenceWidth + m, bottom = -m,
                top = Camera::kReferenceHeight + m;
    const float fx = std::max(std::abs(left - c.x), std::abs(right - c.x)),
                fy = std::max(std::abs(bottom - c.y), std::abs(top - c.y));
    const bool shown = r * r < fx * fx + fy * fy;
    // Shut, the mask is one black screen: it keeps taps from the scene behind it. Opening, the
    // player may already play what shows.
    const bool shut = r <= 0;

    std::size_t used = 0;
    auto put = [&](float x0, float y0, float x1, float y1) {
        x0 = std::max(x0, left);
        y0 = std::max(y0, bottom);
        x1 = std::min(x1, right);
        y1 = std::min(y1, top);
        if (x1 <= x0 || y1 <= y0) return;
        if (used == quads_.size()) {
            GameObject* q = GameObject::create("quad_" + std::to_string(used), &cv->transform());
            auto* qrt = q->add_component<RectTransform>();
            qrt->anchor_min = qrt->anchor_max = {0, 0};
            qrt->pivot = {0, 0};
            quads_.push_back({Ref<RectTransform>(qrt), Ref<Image>(q->add_component<Image>())});
        }
        Quad& quad = quads_[used++];
        RectTransform* qrt = quad.rect.get();
        Image* img = quad.image.get();
        if (!qrt || !img) return;
        qrt->anchored_position = {x0, y0};
        qrt->size_delta = {x1 - x0, y1 - y0};
        img->color = color;
        img->raycast_target = shut;
        img->set_enabled(true);
    };

    if (shown) {
        const float sq_l = c.x - r, sq_r = c.x + r, sq_b = c.y - r, sq_t = c.y + r;
        // Every quad reaches a little further away from the circle than it must: the renderer
        // may round rectangles to whole pixels, and a neighbour further out always covers that
        // overlap anyway, so no seam shows and the circle keeps its shape.
        const float o = 4;
        // Outside the circle's bounding square: four upright bands.
        put(left, bottom, sq_l, top);
        put(sq_r, bottom, right, top);
        put(sq_l - o, sq_t, sq_r + o, top);
        put(sq_l - o, bottom, sq_r + o, sq_b);
        if (r > 0) {
            const float step = std::max(band, 0.5f);
            const float diag = r * std::sqrt(0.5f);  // where the edge turns from steep to flat
            const int k = static_cast<int>(std::ceil(diag / step));
            auto half_chord = [r](float d) { return std::sqrt(std::max(0.0f, r * r - d * d)); };
            // The square's corners beyond the diagonals lie wholly outside the circle.
            put(sq_l - o, c.y + diag, c.x - diag, sq_t + o);
            put(c.x + diag, c.y + diag, sq_r + o, sq_t + o);
            put(sq_l - o, sq_b - o, c.x - diag, c.y - diag);
            put(c.x + diag, sq_b - o, sq_r + o, c.y - diag);
            // Rows beside the circle and columns above and below it; each quad's inner edge meets
            // the circle in the middle of the quad. Only those on the screen are placed.
            const int row_lo = std::max(-k, static_cast<int>(std::floor((bottom - c.y) / step)) - 1);
            const int row_hi = std::min(k, static_cast<int>(std::ceil((top - c.y) / step)) + 1);
            for (int i = row_lo; i < row_hi; ++i) {
                const float y0 = c.y + i * step, y1 = y0 + step;
                const float w = half_chord(y0 + step / 2 - c.y);
                // Away from the centre: the row further out reaches further in.
                const float lo = i < 0 ? y0 - o : y0 - (i == 0 ? o : 0);
                const float hi = i >= 0 ? y1 + o : y1 + (i == -1 ? o : 0);
                put(sq_l - o, lo, c.x - w, hi);
                put(c.x + w, lo, sq_r + o, hi);
            }
            const int col_lo = std::max(-k, static_cast<int>(std::floor((left - c.x) / step)) - 1);
            const int col_hi = std::min(k, static_cast<int>(std::ceil((right - c.x) / step)) + 1);
            const bool above = c.y + diag<top, below = c.y - diag> bottom;
            for (int i = col_lo; (above || below) && i < col_hi; ++i) {
                const float x0 = c.x + i * step, x1 = x0 + step;
                const float h = half_chord(x0 + step / 2 - c.x);
                const float lo = i < 0 ? x0 - o : x0 - (i == 0 ? o : 0);
                const float hi = i >= 0 ? x1 + o : x1 + (i == -1 ? o : 0);
                if (above) put(lo, c.y + h, hi, sq_t + o);
                if (below) put(lo, sq_b - o, hi, c.y - h);
            }
        }
    }
    for (std::size_t i = used; i < quads_.size(); ++i)
        if (Image* img = quads_[i].image.get()) img->set_enabled(false);
}

// ---- LauncherScript ------------------------------------------------------------------------

void LauncherScript::awake() {
    note_transition(game_object(), mask.get(), TransitionPhase::opening);
    if (GameObject* l = logo.get()) {
        tween::scale(l->transform(), 1.0f, 1.0f);
        // Two whole turns while it grows: it ends upright.
        tween::rotate(l->transform(), {0, 0, 720}, 2.0f, RotateMode::Fast)->set_relative();
        if (auto* sr = l->get_component<SpriteRenderer>()) tween::fade(*sr, 1.0f, 0.6f);
    }
    Ref<LauncherScript> self(this);
    auto seq = tween::sequence();
    if (RectTransform* m = mask.get())
        seq->append(tween::size(*m, kMaskOpen, 1.0f));
    else
        seq->append_interval(1.0f);
    seq->append_callback([self] {
        if (self) end_transition(self->game_object());
    });
    seq->append_interval(2.0f);
    seq->append_callback([self] {
        if (self) self->Close();
    });
    seq->set_target(&game_object());
}

void LauncherScript::start() {
    AnalyticsEvents::Init();
    NotiManager::Instance().Initialize();
    // Made now, so the first video a player is offered has had time to load.
    AdsManager::Instance();
    // A save that reads means the player has seen this screen before: once the profile is loaded
    // there is nothing left to wait for. (A new player, or one whose save is damaged and gets
    // kept aside, sees the whole launcher.)
    const auto save = DataManager::save_path();
    const bool returning = !save.empty() && profile_file::read(save).status == profile_file::ReadStatus::ok;
    DataManager::Load();
    loaded_ = true;
    if (returning) Close();
}

void LauncherScript::update() {
    if (!loaded_ || closing_) return;
    const InputState& in = input();
    if (in.pointer_pressed_this_frame || in.key_pressed_this_frame) Close();
}

void LauncherScript::GoOn() {
    if (gone_) return;
    gone_ = true;
    load_scene(launcher_next_scene());
}

// The timer, a skip and a returning player all leave through this closing: the next scene loads
// only once the circle has shut. A skip closes from wherever the circle is, at the speed of the
// full closing, so a tap on the first frames does not keep the player in the dark for a second.
void LauncherScript::Close() {
    if (closing_) return;
    closing_ = true;
    // The opening stops where it is, and its timer can no longer close a second time.
    kill_tweens(game_object());
    RectTransform* m = mask.get();
    const float seconds = m ? std::clamp(m->size_delta.x / kMaskOpen.x, 0.0f, 1.0f) : 1.0f;
    // A circle still too small to see (a returning player's first frame) shuts without a sound.
    if (seconds >= kAudibleClosing) SoundManager::Instance().PlaySoundCircleOut();
    note_transition(game_object(), mask.get(), TransitionPhase::closing, launcher_next_scene());
    if (SpriteRenderer* img = image.get()) tween::fade(*img, 1.0f, std::max(seconds, 1e-3f));
    Ref<LauncherScript> self(this);
    auto next = [self] {
        if (LauncherScript* l = self.get()) l->GoOn();
    };
    if (m && seconds > 0) {
        kill_tweens(m->game_object());
        tween::size(*m, kMaskClosed, seconds)->on_complete(next);
    } else if (m) {
        next();
    } else {
        tween::delay(1.0f)->set_target(&game_object()).on_complete(next);
    }
}

std::string launcher_next_scene() { return DataManager::Data.MaxLevel != 0 ? "MainMenu" : "area_1"; }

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
    controller->add_component<LauncherScript>(Ref<GameObject>(logo), Ref<RectTransform>(mask_rt),
                                              Ref<SpriteRenderer>(image_sr));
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
