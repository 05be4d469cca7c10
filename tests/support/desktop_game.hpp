#pragma once
// A fixture for tests that run the real game in the desktop host: the offscreen drivers, a data
// directory of the test's own, and the engine, scenes and profile reset after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "profile/data_manager.hpp"
#include "support/desktop_events.hpp"
#include "support/game_env.hpp"

namespace test_support {

class DesktopGame : public ::testing::Test {
  protected:
    explicit DesktopGame(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        use_offscreen_desktop();
        dir = fresh_test_dir(prefix_);
    }
    void TearDown() override {
        pellavo::Engine::shutdown();
        pellavo::detail::clear_scene_registry();
        DataManager::reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;

  private:
    std::string prefix_;
};

}  // namespace test_support
