// Random play through the automation protocol on the fixture board of every obstacle and on
// shipped levels of each rule (tests/support/random_play.hpp): after each burst of inputs the
// board lands and its invariants are checked; a run that breaks one is written as a replay file
// (the test's output names it). The board's model takes the inputs (boot "board_model"), and the
// scene must have shown every move it took: a correction at rest is a broken run. The settled
// runs wait for each move to land before the next input; the others send inputs at any moment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/game_setup.hpp"
#include "board/play_scene.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/resources.hpp"
#include "platform/scene.hpp"
#include "profile/data_manager.hpp"
#include "support/game_env.hpp"
#include "support/random_play.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct SoakCase {
    const char* name;
    const char* content;  // "levels" or a fixture folder
    int level;
};

const SoakCase kCases[] = {
    {"obstacles_chain", "rules", 6}, {"pyramid_sum13", "rules", 22}, {"pyramid_same_rank", "rules", 42},
    {"level_10", "levels", 10},      {"level_26", "levels", 26},     {"level_46", "levels", 46},
};

int env_int(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

class RandomPlayTest : public ::testing::TestWithParam<SoakCase> {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-soak");
        pellavo::detail::clear_automation_registry();
        pellavo::detail::clear_scene_registry();
        const SoakCase& c = GetParam();
        board::set_content_dir(std::string(c.content) == "levels"
                                   ? fs::path(PELLAVO_CONTENT_DIR)
                                   : fs::path(PELLAVO_FIXTURES_DIR) / c.content / "content");
        pellavo::set_assets_dir(PELLAVO_ASSETS_DIR);
        pellavo::app::register_game();
        pellavo::set_boot_hook([](const json& req) { return pellavo::app::game_boot(req); });
        pellavo::set_boot_check([](const json& req) { return pellavo::app::check_boot(req); });
    }
    void TearDown() override {
        pellavo::Engine::shutdown();
        pellavo::detail::clear_automation_registry();
        pellavo::detail::clear_scene_registry();
        board::set_content_dir({});
        DataManager::reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void play(bool mid_flight) {
        const SoakCase& c = GetParam();
        const int seeds = env_int("PELLAVO_SOAK_SEEDS", 3);
        const int bursts = env_int("PELLAVO_SOAK_BURSTS", 25);
        for (int seed = 1; seed <= seeds; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            const json boot{{"level", c.level},
                            {"seed", seed},
                            {"tutorials", std::vector<bool>(12, true)},
                            {"board_model", true}};
            test_support::RandomPlay run([](const json& r) { return pellavo::Automation::handle(r); }, boot,
                                         c.content, static_cast<std::uint64_t>(seed) * 7919 + c.level,
                                         (dir / ("profile" + std::to_string(seed))).string());
            run.mid_flight = mid_flight;
            const std::vector<std::string> broken = run.run(bursts, 6);
            if (!broken.empty()) {
                const fs::path out = fs::temp_directory_path() / (std::string("pellavo-found-") + c.name +
                                                                  "-" + std::to_string(seed) + ".json");
                run.write_replay(out, broken);
                ADD_FAILURE() << broken[0] << " (" << broken.size() << " broken); the run is in "
                              << out.string();
            }
        }
    }

    fs::path dir;
};

}  // namespace

TEST_P(RandomPlayTest, SettledPlayKeepsTheBoardWhole) { play(false); }

TEST_P(RandomPlayTest, PlayAtAnyMomentKeepsTheBoardWhole) { play(true); }

INSTANTIATE_TEST_SUITE_P(Soak, RandomPlayTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
