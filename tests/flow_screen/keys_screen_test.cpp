// The keyboard and help pieces as the desktop host draws them at 1280 x 720, written as PNGs
// into the build tree (flow_screens/) for looking at: the focus ring, dimmed covered cards, the
// How to play dialog of sum 13 and the four-colour suits.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "board/board_keys.hpp"
#include "board/deck.hpp"
#include "board/play_scene.hpp"
#include "frontend/help_dialogs.hpp"
#include "frontend/play_settings.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/resources.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "profile/data_manager.hpp"
#include "support/game_env.hpp"

namespace {

namespace fs = std::filesystem;
using namespace pellavo;

// Only the name is filled in; whatever else a KeyPress holds keeps its default.
pellavo::KeyPress key(const char* name) {
    pellavo::KeyPress k;
    k.name = name;
    return k;
}

// Runs `scene` on a fresh profile; each action runs before its frame; the last frame is shot.
fs::path shoot(const std::string& name, const std::string& scene, int frames,
               std::map<int, std::function<void()>> acts) {
    const fs::path dir = test_support::fresh_test_dir("pellavo-keys-screen");
    // The picture goes beside the assets directory and not into `dir`, because `dir` is removed
    // before this function returns and the caller still checks the file.
    const fs::path out = fs::path(PELLAVO_ASSETS_DIR).parent_path() / "flow_screens" / (name + ".png");
    fs::create_directories(out.parent_path());
    sdl::HostOptions host;
    host.width = 1280;
    host.height = 720;
    host.fit_display = false;
    host.screenshot = out.string();
    host.frames = frames;
    // The actions are copied into the callback. A map holds one action per frame number, so two
    // steps meant for the same frame have to share one function; frames without an entry run
    // untouched.
    host.before_frame = [acts](int frame) {
        if (auto it = acts.find(frame); it != acts.end()) it->second();
    };
    set_assets_dir(PELLAVO_ASSETS_DIR);
    // The game is booted inside the host's run, and the registry is emptied before the scenes are
    // registered, since one test calls this function several times in the same process. An empty
    // string from register_play_scenes means no error.
    const int rc = sdl::run(host, [dir, scene] {
        test_support::boot_game(dir, 4);
        detail::clear_scene_registry();
        EXPECT_EQ(board::register_play_scenes(), "");
        DataManager::Load();
        load_scene(scene);
    });
    EXPECT_EQ(rc, sdl::kExitOk);
    // Engine, scene registry and profile outlive the run, so each is cleared here; otherwise the
    // next shot would start from the state this one left.
    Engine::shutdown();
    detail::clear_scene_registry();
    DataManager::reset();
    fs::remove_all(dir);
    return out;
}

}  // namespace

TEST(KeysScreens, FocusRingDimmedCardsHowToPlayAndFourColours) {
    if (!sdl::display_expected()) GTEST_SKIP() << "no display";
    // The actions write these locals by reference, which holds because shoot returns only after
    // the run has ended.
    bool ring = false;
    int dimmed = 0;
    // Enter answers the goals window first, then two Rights move the focus. The ring is read at
    // 329, the highest frame number in a run of 330, so the check and the picture show the same
    // moment.
    const fs::path focus = shoot("focus_ring", "area_1", 330,
                                 {{220, [] { input_key(key("enter")); }},  // the goals window's OK
                                  {290, [] { input_key(key("right")); }},
                                  {300, [] { input_key(key("right")); }},
                                  {329, [&] {
                                       // Without a keys component in the scene `ring` stays false,
                                       // and the test fails at the expectation below instead of
                                       // crashing here.
                                       auto* k = board::board_keys::in_scene();
                                       ring = k && k->ring_shown();
                                   }}});
    EXPECT_TRUE(ring);
    // Some covered cards turned face up, as a board's design may deal them.
    const fs::path dim = shoot("dimmed_blocked_cards", "area_1", 330,
                               {{220, [] { input_key(key("enter")); }},
                                {240,
                                 [] {
                                     deck* d = deck::this_deck;
                                     for (auto& c : d->cards_on_board)
                                         if (!c->This_card_is_free()) {
                                             // The flag and the rotation are set together by hand:
                                             // the rotation is what puts the card's face into the
                                             // picture without waiting for a turn.
                                             c->face_up = true;
                                             c->transform().set_rotation(c->current_my_rotation_up);
                                         }
                                 }},
                                {329, [&] { dimmed = board::board_keys::in_scene()->dimmed_count(); }}});
    EXPECT_GT(dimmed, 0);
    bool showing = false;
    // The dialog is opened by a direct call and looked at 109 frames later, which leaves it time
    // to slide in.
    const fs::path how = shoot("how_to_play_sum13", "area_1", 330,
                               {{220, [] { frontend::show_how_to_play(frontend::kRuleSum13); }},
                                {329, [&] { showing = frontend::how_to_play_showing(); }}});
    EXPECT_TRUE(showing);
    // The setting changes at frame 5, long before the goals window is answered. No state is read
    // back here; this shot is only checked to exist.
    const fs::path four =
        shoot("four_colour_suits", "area_1", 330,
              {{5, [] { frontend::set_four_colour_suits(true); }}, {220, [] { input_key(key("enter")); }}});
    for (const fs::path& p : {focus, dim, how, four}) EXPECT_TRUE(fs::exists(p)) << p;
}
