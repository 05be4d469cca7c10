#pragma once
// What most game tests start from: a data directory of their own and a booted headless engine
// whose profile lives there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/engine.hpp"
#include "profile/data_manager.hpp"
#include "services/sound_clips.hpp"

namespace test_support {

// An empty directory named after this process and the running test, so test programs that run
// side by side never share one.
inline std::filesystem::path fresh_test_dir(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "-" + std::to_string(::getpid());
    if (info) name += std::string("-") + info->test_suite_name() + "-" + info->name();
    auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Boots the engine on `dir` with a fixed seed and the generated assets, and points a fresh
// profile there that loads the game's sound clips, as the game sets it up.
inline void boot_game(const std::filesystem::path& dir, std::uint64_t seed) {
    pellavo::EngineConfig config;
    config.data_dir = dir;
    config.seed = seed;
    config.assets_dir = PELLAVO_ASSETS_DIR;
    pellavo::Engine::boot(config);
    DataManager::set_data_dir(dir);
    DataManager::set_sound_loader(SoundClips::load);
    DataManager::reset();
}

}  // namespace test_support
