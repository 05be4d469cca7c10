// The desktop host in-process under the offscreen driver: mouse events in a letterboxed window
// reach the right world collider and UI button.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/sdl/view_math.hpp"
#include "platform/ui.hpp"
#include "support/desktop_events.hpp"

using namespace pellavo;
using namespace test_support;
namespace fs = std::filesystem;

namespace {

// Two separate instances sit on the card and on the corner object, so a tap that reaches the wrong
// collider shows up in the wrong count.
struct TapCounter : Component {
    int taps = 0;
    void on_tap() override { ++taps; }
};

class HostInput : public ::testing::Test {
  protected:
    // The offscreen drivers are chosen here, before the test body starts the host. The process id
    // in the folder name keeps test processes running at once apart.
    void SetUp() override {
        test_support::use_offscreen_desktop();
        dir = fs::temp_directory_path() / ("pellavo_host_input_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    // The engine goes down first, since its data directory lies inside the folder being removed.
    void TearDown() override {
        Engine::shutdown();
        fs::remove_all(dir);
    }
    fs::path dir;
};

}  // namespace

TEST_F(HostInput, ClicksInALetterboxedWindowTapWhatIsUnderThem) {
    // Declared outside the start callback, which fills them while the host runs, so the checks
    // after the run can still read them.
    Ref<TapCounter> card, missed;
    int clicks = 0;
    auto start = [&] {
        EngineConfig config;
        config.data_dir = dir / "data";
        config.seed = 1;
        Engine::boot(config);
        GameObject* c = GameObject::create("card");
        c->transform().set_position({2, 1, 0});
        c->add_component<BoxCollider2D>()->size = {1.5f, 2.1f};
        card = c->add_component<TapCounter>();
        GameObject* other = GameObject::create("other");
        // The top-left corner of the view: where a click in the top bar would land if the host
        // forgot the bar.
        other->transform().set_position({-9.1f, 5.15f, 0});
        // Spans x -9.6 to -8.6 and y 4.9 to 5.4, flush with the view's corner.
        other->add_component<BoxCollider2D>()->size = {1, 0.5f};
        missed = other->add_component<TapCounter>();

        GameObject* canvas = GameObject::create("UI");
        canvas->add_component<Canvas>();
        canvas->add_component<RectTransform>()->stretch();
        GameObject* b = GameObject::create("button", &canvas->transform());
        auto* rt = b->add_component<RectTransform>();
        rt->anchored_position = {-400, -300};  // layout centre (560, 240)
        rt->size_delta = {200, 100};
        b->add_component<Image>()->color = Color(0.2f, 0.6f, 0.2f);
        b->add_component<Button>()->add_listener([&] { ++clicks; });
    };

    // 1280x800: the 16:9 picture is 1280x720 with 40 px bars above and below.
    const sdl::Viewport v = sdl::letterbox(1280, 800);
    const Vec2 card_px = v.to_pixels(sdl::project(Camera{}, {2, 1, 0}));
    // The layout counts y upwards from the bottom but to_pixels takes it downwards, hence 1080 -
    // 240 = 840. At a scale of 2/3 plus the 40 px bar, the button's centre lands at about (373,
    // 600).
    const Vec2 button_px = v.to_pixels({560, 1080 - 240});
    const Vec2 bar_px{30, 15};  // in the bar: off the picture

    sdl::HostOptions o;
    o.width = 1280;
    o.height = 800;
    // The pixel positions above hold only for a window of exactly 1280x800.
    o.fit_display = false;
    // The last event is pushed at frame 9, which leaves frames to handle it before the run ends.
    o.frames = 12;
    // Each press and its release go in on successive frames, with a frame free before the next
    // click, so the three clicks stay distinct.
    o.before_frame = [&](int frame) {
        switch (frame) {
            case 2:
                push_motion(card_px);
                push_button(SDL_MOUSEBUTTONDOWN, card_px);
                break;
            case 3:
                push_button(SDL_MOUSEBUTTONUP, card_px);
                break;
            case 5:
                push_button(SDL_MOUSEBUTTONDOWN, button_px);
                break;
            case 6:
                push_button(SDL_MOUSEBUTTONUP, button_px);
                break;
            case 8:
                push_button(SDL_MOUSEBUTTONDOWN, bar_px);
                break;
            case 9:
                push_button(SDL_MOUSEBUTTONUP, bar_px);
                break;
            default:
                break;
        }
    };
    ASSERT_EQ(sdl::run(o, start), sdl::kExitOk);
    // The engine stays up until TearDown, so the components can still be read here.
    ASSERT_TRUE(card && missed);
    EXPECT_EQ(card->taps, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(missed->taps, 0);
}
