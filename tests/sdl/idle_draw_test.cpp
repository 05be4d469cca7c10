// The desktop host draws only when something changed: a scene at rest costs no frames, while
// a tween, a routine's timer, a tap and an expose each bring frames. In-process, offscreen
// driver, real time.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/resources.hpp"
#include "platform/routine.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/sdl/view_math.hpp"
#include "platform/time.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"
#include "support/desktop_events.hpp"

using namespace pellavo;
using namespace test_support;
namespace fs = std::filesystem;

namespace {

// Pushes an SDL event from a timer thread after `ms` (SDL_PushEvent may be called from any
// thread). The event is copied into the timer's own storage.
struct Later {
    SDL_Event event{};
    SDL_TimerID id = 0;
    // Runs on SDL's timer thread. Returning 0 cancels the timer, so the event is pushed once and
    // not repeated every ms milliseconds.
    static Uint32 fire(Uint32, void* self) {
        SDL_PushEvent(&static_cast<Later*>(self)->event);
        return 0;
    }
    // The timer keeps a pointer to this object, so a Later must stay in place until it has fired.
    // The tests therefore declare theirs outside the start callback, in the scope that also waits
    // for run() to return.
    void at(Uint32 ms, const SDL_Event& e) {
        event = e;
        id = SDL_AddTimer(ms, &Later::fire, this);
    }
};

// Changes an image's colour once, after a wait, and records when the wait ended. The woke_at value
// stays -1 if the routine never resumes, which a check on the time then catches.
struct Recolor : Component {
    Ref<Image> target;
    double woke_at = -1;
    Routine later() {
        co_await wait_seconds(0.8f);
        woke_at = time().unscaled_time;
        // The image is looked up again after the wait, since it may have been destroyed while the
        // routine slept.
        if (Image* i = target.get()) i->color = Color(0.9f, 0.2f, 0.2f);
    }
};

// How many bytes of two PNGs of one size differ (-1: unreadable or sizes differ).
int differing_bytes(const fs::path& x, const fs::path& y) {
    SDL_Surface* a = IMG_Load(x.c_str());
    SDL_Surface* b = IMG_Load(y.c_str());
    // A failed load gives null, which is passed along as null here, so the result stays -1 instead
    // of counting as equal. Converting both to one format makes the bytes comparable whatever
    // format the PNGs were loaded in.
    SDL_Surface* ca = a ? SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_Surface* cb = b ? SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    int differ = -1;
    if (ca && cb && ca->w == cb->w && ca->h == cb->h) {
        differ = 0;
        // Rows are compared over width * 4 bytes and stepped by each surface's own pitch, because
        // a row may end in padding that is not picture. Bytes are counted, not pixels: one pixel
        // can add up to 4.
        for (int row = 0; row < ca->h; ++row)
            for (int i = 0; i < ca->w * 4; ++i)
                if (static_cast<Uint8*>(ca->pixels)[row * ca->pitch + i] !=
                    static_cast<Uint8*>(cb->pixels)[row * cb->pitch + i])
                    ++differ;
    }
    for (SDL_Surface* s : {a, b, ca, cb})
        if (s) SDL_FreeSurface(s);
    return differ;
}

// Moves its object a little every frame for half a second, as card flights do.
struct Glide : Component {
    Routine run() {
        const double end = time().time + 0.5;
        while (time().time < end) {
            // The step is per frame, not per second, so the distance depends on the frame rate: 30
            // frames move the object 0.3 units. The tests count frames and do not check where it
            // ends up.
            transform().set_local_position(transform().local_position() + Vec3{0.01f, 0, 0});
            co_await next_frame();
        }
    }
};

class IdleDraw : public ::testing::Test {
  protected:
    void SetUp() override {
        test_support::use_offscreen_desktop();
        dir = fs::temp_directory_path() / ("pellavo_idle_draw_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        Engine::shutdown();
        fs::remove_all(dir);
    }

    // A table, a sprite, a world text and a button, nothing moving; `extra` adds to it.
    sdl::HostOptions::Stats run(double seconds, const std::function<void()>& extra = {}) {
        // The host calls this during sdl::run, so the scene is built after the engine has booted.
        // The card and button_image members are filled in here and mean nothing before it.
        auto start = [&] {
            EngineConfig config;
            config.data_dir = dir / "data";
            config.seed = 1;
            Engine::boot(config);
            GameObject* table = GameObject::create("table");
            auto* t = table->add_component<SpriteRenderer>();
            t->size = {19.2f, 10.8f};
            t->color = Color(0.1f, 0.3f, 0.2f);
            t->sorting_order = -10;
            card = GameObject::create("card");
            card->add_component<SpriteRenderer>()->size = {1.5f, 2.1f};
            GameObject* label = GameObject::create("label");
            label->transform().set_position({0, 3, 0});
            label->add_component<Text>()->text = "At rest";
            GameObject* canvas = GameObject::create("UI");
            canvas->add_component<Canvas>();
            canvas->add_component<RectTransform>()->stretch();
            GameObject* b = GameObject::create("button", &canvas->transform());
            auto* rt = b->add_component<RectTransform>();
            rt->anchored_position = {-400, -300};  // layout centre (560, 240)
            rt->size_delta = {200, 100};
            button_image = b->add_component<Image>();
            button_image->color = Color(0.2f, 0.6f, 0.2f);
            b->add_component<Button>()->add_listener([this] {
                ++clicks;
                // The new colour makes the click a visible change, so a click that is handled also
                // gives the host something to draw.
                button_image->color = Color(0.9f, 0.9f, 0.2f);
            });
            // Comes last so that the additions can use card and button_image, and so that delays
            // set in it count from a finished scene.
            if (extra) extra();
        };
        sdl::HostOptions o;
        o.width = 960;
        o.height = 540;
        o.fit_display = false;
        // The run is limited by time, not by frames: a host at rest draws next to none, and how
        // few it draws is what is being measured.
        o.seconds = seconds;
        sdl::HostOptions::Stats stats;
        o.stats = &stats;
        EXPECT_EQ(sdl::run(o, start), sdl::kExitOk);
        return stats;
    }

    // The window is 16:9, so there are no bars and the scale is one half: layout (560, 240)
    // becomes view (560, 840) and pixel (280, 420).
    Vec2 button_px() const { return sdl::letterbox(960, 540).to_pixels({560, 1080 - 240}); }

    fs::path dir;
    GameObject* card = nullptr;
    Image* button_image = nullptr;
    int clicks = 0;
};

}  // namespace

TEST_F(IdleDraw, AtRestTheFirstFrameIsTheOnlyOne) {
    const auto stats = run(2.0);
    EXPECT_EQ(stats.presents, 1);
    EXPECT_LE(stats.steps, 2) << "nothing going on: no frames stepped either";
    EXPECT_LE(stats.turns, 6) << "the loop sleeps instead of turning";
}

TEST_F(IdleDraw, ATweenDrawsItsFramesThenTheHostRestsAgain) {
    const auto stats = run(1.5, [&] { tween::move(card->transform(), {3, 0, 0}, 0.5f); });
    // Half a second at up to 60 frames a second, then nothing for a second.
    EXPECT_GE(stats.presents, 10);
    // Half a second at 60 frames a second is about 30 presents. A host that kept drawing for the
    // whole 1.5 s would reach about 90, so 45 separates the two with room for timing noise.
    EXPECT_LE(stats.presents, 45);
}

TEST_F(IdleDraw, ARoutineWaitWakesTheHostOnTimeForOneFrame) {
    Recolor* r = nullptr;
    const auto stats = run(1.5, [&] {
        GameObject* g = GameObject::create("recolor");
        r = g->add_component<Recolor>();
        // button_image is already set at this point, because run() calls the extra function after
        // building the button.
        r->target = Ref<Image>(button_image);
        start_routine(*r, r->later());
    });
    ASSERT_NE(r, nullptr);
    // The time slept passes in the engine: the wait ends when it is due, not frames later.
    EXPECT_NEAR(r->woke_at, 0.8, 0.1);
    // One present for the first frame and one for the new colour; the 0.8 s wait itself must add
    // none.
    EXPECT_EQ(stats.presents, 2);
}

TEST_F(IdleDraw, ARoutineWaitingFramesRunsAtTheFrameRate) {
    const auto stats = run(1.0, [&] {
        auto* g = card->add_component<Glide>();
        start_routine(*g, g->run());
    });
    // The glide lasts half of the one-second run, so about 30 presents are expected. The lower
    // bound leaves room for a slow machine, and the upper one fails if drawing goes on for the
    // full second at 60.
    EXPECT_GE(stats.presents, 10);
    EXPECT_LE(stats.presents, 45) << "paced like frames, not as fast as the loop can turn";
}

TEST_F(IdleDraw, ATapDrawsAndAMoveOverNothingDoesNot) {
    // Declared before run() because the timers point into these objects and fire while the host
    // loop is running.
    Later down, up, move, move2;
    const auto stats = run(1.5, [&] {
        down.at(300, button_event(SDL_MOUSEBUTTONDOWN, button_px()));
        up.at(400, button_event(SDL_MOUSEBUTTONUP, button_px()));
        SDL_Event m{};
        m.type = SDL_MOUSEMOTION;
        m.motion.x = 20;
        m.motion.y = 20;
        move.at(800, m);
        // Changing m is harmless to the first move, as at() has stored its own copy. Both
        // positions, (20, 20) and (30, 20), are far from the button, which covers about x 230 to
        // 330 and y 395 to 445.
        m.motion.x = 30;
        move2.at(900, m);
    });
    EXPECT_EQ(clicks, 1);
    // The first frame, the press (the button shrinks), the release (it clicks).
    EXPECT_EQ(stats.presents, 3);
}

TEST_F(IdleDraw, AnExposedWindowIsDrawnAgain) {
    Later expose;
    const auto stats = run(1.0, [&] {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        expose.at(400, e);
    });
    // Nothing in the scene changes, so the second present can come only from the expose event: the
    // window's content has to be drawn again even when the game is at rest.
    EXPECT_EQ(stats.presents, 2);
}

// Scaled art is drawn through copies scaled once (from the second frame it is drawn at a size):
// what shows must be the same to the pixel as the renderer scaling it on every draw.
TEST_F(IdleDraw, ScaledCopiesDrawTheSamePixelsAsScalingEachTime) {
    // Builds the same still scene on each call, so the number of frames drawn before the
    // screenshot is the one difference that matters between the two pictures.
    auto shoot = [&](int frames, const fs::path& file) {
        auto start = [&] {
            EngineConfig config;
            config.data_dir = dir / "data";
            config.assets_dir = PELLAVO_ASSETS_DIR;
            config.seed = 1;
            Engine::boot(config);
            GameObject* table = GameObject::create("table");
            auto* t = table->add_component<SpriteRenderer>();
            t->sprite = load_sprite("Textures/UI/table_0");
            t->size = {19.2f, 10.8f};
            t->sorting_order = -10;
            for (int i = 0; i < 3; ++i) {
                GameObject* c = GameObject::create("card");
                c->transform().set_position({-3.0f + 2.7f * i, 0.4f * i, 0});
                auto* sr = c->add_component<SpriteRenderer>();
                sr->sprite = load_sprite("Textures/Cards/face_0_" + std::to_string(i));
                // Gives three different scales, 1.1 x 1.6, 1.47 x 2.1 and 1.84 x 2.6 units, so one
                // copy size cannot serve all the cards.
                sr->size = {1.1f + 0.37f * i, 1.6f + 0.5f * i};
                sr->color = Color(1, 1, 1, 0.3f * i);  // highlight amounts
                sr->alpha_mode = SpriteRenderer::AlphaMode::highlight;
            }
            GameObject* canvas = GameObject::create("UI");
            canvas->add_component<Canvas>();
            canvas->add_component<RectTransform>()->stretch();
            GameObject* b = GameObject::create("panel", &canvas->transform());
            auto* rt = b->add_component<RectTransform>();
            rt->anchored_position = {300, -250};
            rt->size_delta = {430, 170};
            auto* img = b->add_component<Image>();
            img->sprite = load_sprite("Textures/UI/button_green");
            img->type = Image::Type::sliced;
            img->slice_border = 40;
            img->color = Color(1, 1, 1, 0.8f);
        };
        sdl::HostOptions o;
        o.width = 1000;  // not the art's size: everything is scaled
        o.height = 563;
        o.fit_display = false;
        o.screenshot = file.string();
        o.frames = frames;
        ASSERT_EQ(sdl::run(o, start), sdl::kExitOk);
        // Ends this engine before the next call boots another one; the second picture must not
        // start from objects left by the first.
        Engine::shutdown();
    };
    // A single frame ends before scaled copies come into use, so this is the reference. Four
    // frames go past the second, where the copies take over.
    shoot(1, dir / "once.png");
    shoot(4, dir / "cached.png");
    // Zero also rules out the -1 given for a missing picture or a size mismatch, so two failed
    // screenshots cannot pass as equal.
    EXPECT_EQ(differing_bytes(dir / "once.png", dir / "cached.png"), 0);
}

// The software renderer draws again only what changed, over the last frame: after a stretch of
// moving, turning, fading and recoloured art, text and UI the frame is the one drawn whole.
TEST_F(IdleDraw, PartialRedrawsEndOnTheSameFrameAsWholeOnes) {
    auto shoot = [&](bool partial, const fs::path& file) {
        auto start = [&] {
            EngineConfig config;
            config.data_dir = dir / "data";
            config.assets_dir = PELLAVO_ASSETS_DIR;
            config.seed = 1;
            Engine::boot(config);
            GameObject* table = GameObject::create("table");
            auto* t = table->add_component<SpriteRenderer>();
            t->sprite = load_sprite("Textures/UI/table_0");
            t->size = {19.2f, 10.8f};
            t->sorting_order = -10;
            for (int i = 0; i < 6; ++i) {
                GameObject* c = GameObject::create("card");
                // The cards start in a rising row and their targets run the other way: card 0 goes
                // from (-6, -1) to (4, 2), card 5 from (4.5, 1.5) to (-2.5, -1.5). They cross on
                // the way, so redrawn areas overlap other cards.
                c->transform().set_position({-6.0f + 2.1f * i, -1.0f + 0.5f * i, -0.1f * i});
                auto* sr = c->add_component<SpriteRenderer>();
                sr->sprite = load_sprite("Textures/Cards/" +
                                         std::string(i % 2 ? "back_0" : "face_1_" + std::to_string(i)));
                tween::move(c->transform(), {4.0f - 1.3f * i, 2.0f - 0.7f * i, -0.1f * i}, 0.4f + 0.1f * i);
                // Cards 0 and 3 turn, by 90 and 360 degrees, so the area to redraw is not always
                // an upright rectangle of the card's size.
                if (i % 3 == 0) tween::rotate(c->transform(), {0, 0, 90.0f * (i + 1)}, 0.5f);
                if (i == 4) tween::scale(c->transform(), 1.6f, 0.3f);
                if (i == 5) tween::fade(*sr, 0.3f, 0.45f);
            }
            GameObject* label = GameObject::create("label");
            label->transform().set_position({0, 3.5f, 0});
            auto* tx = label->add_component<Text>();
            tx->text = "Moving";
            tx->outline = Color::black();
            tween::move(label->transform(), {2, 3.8f, 0}, 0.35f);
            GameObject* canvas = GameObject::create("UI");
            canvas->add_component<Canvas>();
            canvas->add_component<RectTransform>()->stretch();
            GameObject* b = GameObject::create("panel", &canvas->transform());
            auto* rt = b->add_component<RectTransform>();
            rt->anchored_position = {-500, 380};
            rt->size_delta = {330, 120};
            auto* img = b->add_component<Image>();
            img->sprite = load_sprite("Textures/UI/button_green");
            img->type = Image::Type::sliced;
            img->slice_border = 40;
            tween::size(*rt, {520, 150}, 0.3f);
        };
        sdl::HostOptions o;
        o.width = 1280;
        o.height = 720;
        o.fit_display = false;
        o.screenshot = file.string();
        // At 60 frames a second this is about 0.67 s in. The shorter tweens have ended, while
        // cards 3 to 5, whose moves last 0.7 to 0.9 s, are still on their way.
        o.frames = 40;  // mid-way through most of the motion
        // The one setting that differs between the two runs. Any trace left behind by a moved,
        // shrunk or faded item would show up as differing bytes.
        o.partial_redraw = partial;
        ASSERT_EQ(sdl::run(o, start), sdl::kExitOk);
        Engine::shutdown();
    };
    shoot(false, dir / "whole.png");
    shoot(true, dir / "partial.png");
    EXPECT_EQ(differing_bytes(dir / "whole.png", dir / "partial.png"), 0);
}
