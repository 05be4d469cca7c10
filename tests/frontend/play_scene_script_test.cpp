// The play scene's opening: the circle-in sound, the mask growing open over the board and its
// top bar, then the area's music.
#include "frontend/play_scene_script.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "board/play_hud.hpp"
#include "board/play_scene.hpp"
#include "frontend/launcher.hpp"
#include "platform/engine.hpp"
#include "platform/null_audio.hpp"
#include "platform/scene.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"
#include "profile/data_manager.hpp"
#include "services/sound_clips.hpp"
#include "services/sound_manager.hpp"

namespace {

namespace fs = std::filesystem;
using namespace pellavo;
using frontend::CircleMask;

// The enabled quads of a UI mask, in layout units.
std::vector<Rect> mask_quads(const CircleMask& m) {
    std::vector<Rect> out;
    if (GameObject* cv = m.canvas())
        for (Image* img : cv->get_components_in_children<Image>())
            if (img->enabled()) out.push_back(img->game_object().get_component<RectTransform>()->rect());
    return out;
}

bool covered(const std::vector<Rect>& quads, Vec2 p) {
    for (const Rect& r : quads)
        if (r.contains(p)) return true;
    return false;
}

class PlaySceneOpening : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("pellavo-play-open-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        boot();
    }
    void TearDown() override {
        Engine::shutdown();
        detail::clear_scene_registry();
        DataManager::reset();
        for (std::size_t i = 0; i < SoundClips::musicArea.size(); ++i) SoundClips::musicArea[i] = AudioClip();
        SoundClips::soundCircleIn = AudioClip();
        fs::remove_all(dir);
    }

    void boot() {
        EngineConfig config;
        config.data_dir = dir;
        config.assets_dir = PELLAVO_ASSETS_DIR;
        config.seed = 3;
        Engine::boot(config);
        set_audio_device(nullptr);  // a fresh null device: an empty play log
        DataManager::set_data_dir(dir);
        DataManager::reset();
        SoundClips::soundCircleIn = AudioClip("SoundOgg/soundCircleIn");
        for (std::size_t i = 0; i < SoundClips::musicArea.size(); ++i)
            SoundClips::musicArea[i] = AudioClip("SoundOgg/soundBgmArea" + std::to_string(i + 1));
        detail::clear_scene_registry();
        ASSERT_EQ(board::register_play_scenes(), "");
    }

    // The area's play scene as the menu would open it, built now (before its first frame).
    void open_area(int area) {
        DataManager::Data.currentArea = area;
        DataManager::Data.CurrentLevel = (area - 1) * Constants::levelsPerArea + 1;
        ASSERT_TRUE(load_scene("area_" + std::to_string(area)));
        GameObject* m = GameObject::find("mask");
        ASSERT_NE(m, nullptr);
        mask_rt = m->get_component<RectTransform>();
        circle = m->get_component<CircleMask>();
        ASSERT_TRUE(mask_rt && circle);
    }
    static void run_until(double t) {
        while (time().time + 1e-6 < t) Engine::step(kFixedStep);
    }
    static nlohmann::json sounds() { return SoundManager::Instance().TakeSoundsReport(); }
    static int plays_of(const std::string& clip) {
        int n = 0;
        for (auto& p : null_audio_device()->log())
            if (p.clip == clip) ++n;
        return n;
    }

    fs::path dir;
    RectTransform* mask_rt = nullptr;
    CircleMask* circle = nullptr;
};

TEST_F(PlaySceneOpening, CircleInAtOnceThenTheMaskOpensInOneSecondAndTheAreaMusicStarts) {
    open_area(2);
    auto report = sounds();
    ASSERT_EQ(report["effects"].size(), 1u) << report.dump();
    EXPECT_EQ(report["effects"][0]["clip"], "soundCircleIn");
    EXPECT_FLOAT_EQ(report["effects"][0]["volume"].get<float>(), 0.5f);
    EXPECT_EQ(report["music"], nullptr);
    EXPECT_EQ(mask_rt->size().x, 0) << "the scene opens out of black";

    run_until(0.5);
    // The default ease starts fast: well past half the size at half time.
    EXPECT_GT(mask_rt->size().x, 600);
    EXPECT_LT(mask_rt->size().x, 1000);
    run_until(0.95);
    EXPECT_EQ(sounds()["music"], nullptr) << "the music waits for the circle";

    run_until(1.02);
    EXPECT_NEAR(mask_rt->size().x, 1000, 0.01);
    EXPECT_NEAR(mask_rt->size().y, 1000, 0.01);
    EXPECT_EQ(sounds()["music"], "musicArea[1]");
    EXPECT_TRUE(mask_quads(*circle).empty()) << "open, the mask covers nothing";
    ASSERT_NE(SoundManager::Existing(), nullptr);
    EXPECT_FLOAT_EQ(SoundManager::Existing()->musicSource->volume(), 0.4f);
}

TEST_F(PlaySceneOpening, TheProfileDecidesWhatPlays) {
    struct Case {
        int area;
        bool music_off, sound_off;
        const char* music;  // null: none
        bool circle_in;
    };
    const Case cases[] = {
        {1, false, false, "musicArea[0]", true}, {3, false, false, "musicArea[2]", true},
        {2, true, false, nullptr, true},          // music off: the circle still sounds
        {2, false, true, "musicArea[1]", false},  // sound off: the music still plays
        {2, true, true, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("area " + std::to_string(c.area) + (c.music_off ? " music off" : "") +
                     (c.sound_off ? " sound off" : ""));
        boot();
        DataManager::Data.MusicOff = c.music_off;
        DataManager::Data.SoundOff = c.sound_off;
        open_area(c.area);
        run_until(1.1);
        auto report = sounds();
        int circle_ins = 0;
        for (auto& e : report["effects"]) circle_ins += e["clip"] == "soundCircleIn";
        EXPECT_EQ(circle_ins, c.circle_in ? 1 : 0) << report.dump();
        if (c.music)
            EXPECT_EQ(report["music"], c.music);
        else
            EXPECT_EQ(report["music"], nullptr);
    }
}

TEST_F(PlaySceneOpening, MusicAlreadyPlayingGoesOnAndABadAreaPlaysNone) {
    // The same area's music carried over from the scene before: not started again.
    SoundManager::Instance().PlayMusic(SoundClips::musicArea[1]);
    open_area(2);
    run_until(1.1);
    EXPECT_EQ(plays_of("SoundOgg/soundBgmArea2"), 1);
    EXPECT_EQ(sounds()["music"], "musicArea[1]");

    // Another area's music gives way.
    boot();
    SoundManager::Instance().PlayMusic(SoundClips::musicArea[0]);
    open_area(3);
    run_until(1.1);
    EXPECT_EQ(sounds()["music"], "musicArea[2]");

    // An area the game does not have (a damaged profile): the scene opens, nothing plays.
    boot();
    ASSERT_TRUE(load_scene("area_1"));
    DataManager::Data.currentArea = 7;
    run_until(1.1);
    EXPECT_EQ(sounds()["music"], nullptr);
}

TEST_F(PlaySceneOpening, TheClosedMaskHidesTheTopBarAndTakesTapsOpeningItLetsThemThrough) {
    open_area(1);
    GameObject* coin = GameObject::find("hud/leftMenuTop/coins/coin");
    GameObject* level = GameObject::find("hud/level");
    ASSERT_TRUE(coin && level);
    const Vec2 coin_at = coin->get_component<RectTransform>()->rect().center();
    const Vec2 level_at = level->get_component<RectTransform>()->rect().center();
    ASSERT_NE(circle->canvas(), nullptr);
    EXPECT_GT(circle->canvas()->get_component<Canvas>()->sorting_order,
              GameObject::find("hud")->get_component<Canvas>()->sorting_order)
        << "drawn over the bar";

    auto quads = mask_quads(*circle);
    EXPECT_TRUE(covered(quads, coin_at));
    EXPECT_TRUE(covered(quads, level_at));
    EXPECT_TRUE(covered(quads, {960, 540}));
    Graphic* hit = ui_hit(coin_at);
    ASSERT_NE(hit, nullptr) << "shut, the mask keeps taps from the scene";
    EXPECT_EQ(canvas_of(hit->game_object()), circle->canvas()->get_component<Canvas>());

    // Part way open: the corner with the coins is still dark, the middle shows, and a tap goes
    // through to whatever is under it.
    run_until(0.15);
    quads = mask_quads(*circle);
    EXPECT_TRUE(covered(quads, coin_at));
    EXPECT_FALSE(covered(quads, {960, 540}));
    EXPECT_EQ(ui_hit(coin_at), nullptr);
    EXPECT_EQ(ui_hit({960, 540}), nullptr);
}

// The UI mask's staircase against the true circle, for centred and off-centre circles from shut
// to wider than the screen: every point clearly outside is covered, every point clearly inside is
// not, so there is neither a seam nor a bite out of the circle.
TEST(CircleMaskUi, CoversExactlyTheOutsideOfTheCircleOnTheWholeScreen) {
    Engine::boot(EngineConfig{fs::temp_directory_path(), {}, 1, 0.0});
    GameObject* g = GameObject::create("mask");
    auto* rt = g->add_component<RectTransform>();
    rt->size_delta = {0, 0};
    auto* m = g->add_component<CircleMask>(CircleMask::Layer::ui);
    m->diameter_per_unit = frontend::kPlayMaskDiameterPerUnit;
    struct Case {
        float size;
        Vec2 offset;
    };
    const Case cases[] = {{0, {0, 0}},   {20, {0, 0}},   {150, {0, 0}},      {470, {0, 0}},
                          {800, {0, 0}}, {1000, {0, 0}}, {300, {-700, 350}}, {600, {500, -300}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " at offset " + std::to_string(c.offset.x) + "," +
                     std::to_string(c.offset.y));
        rt->size_delta = {c.size, c.size};
        rt->anchored_position = c.offset;
        m->layout();
        const auto quads = mask_quads(*m);
        const Vec2 centre = rt->rect().center();
        const float r = c.size * m->diameter_per_unit / 2;
        const float tolerance = m->band + 0.5f;
        int wrong = 0;
        for (float y = 0.5f; y < 1080 && wrong < 5; y += 5) {
            for (float x = 0.5f; x < 1920 && wrong < 5; x += 5) {
                const float d = std::hypot(x - centre.x, y - centre.y);
                if (std::abs(d - r) <= tolerance) continue;
                const bool outside = d > r;
                if (covered(quads, {x, y}) != outside) {
                    ++wrong;
                    ADD_FAILURE() << "(" << x << ", " << y << ") at " << d << " from the centre, radius " << r
                                  << (outside ? ": not covered" : ": covered");
                }
            }
        }
        for (const Rect& q : quads) {
            EXPECT_GE(q.x, -10.001f);
            EXPECT_LE(q.x + q.width, 1930.001f) << "quads stay on the screen";
        }
    }
    Engine::shutdown();
}

}  // namespace
