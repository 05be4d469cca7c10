#pragma once
// Runs the real game in the desktop host on SDL's offscreen driver and keeps the last frame as a
// PNG, for tests that look at what a player would see.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/engine.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "profile/data_manager.hpp"
#include "services/sound_clips.hpp"
#include "support/desktop_events.hpp"

namespace test_support {

// Boots the engine and a fresh profile in a data directory of its own, runs `start` (which sets
// the profile up and loads the first scene), then `frames` frames at 1600 x 900 (or the size
// given) with `at` called before each, and writes the last frame to `file`.
inline std::filesystem::path shoot_game(const std::filesystem::path& file, int frames,
                                        const std::function<void()>& start,
                                        std::function<void(int frame)> at = {}, int width = 1600,
                                        int height = 900) {
    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() /
                          ("pellavo-shot-data-" + std::to_string(getpid()) + "-" + file.stem().string());
    fs::remove_all(data);
    fs::create_directories(data);
    fs::create_directories(file.parent_path());
    fs::remove(file);
    pellavo::sdl::HostOptions o;
    o.width = width;
    o.height = height;
    o.fit_display = false;
    o.screenshot = file.string();
    o.frames = frames;
    o.before_frame = std::move(at);
    const int rc = pellavo::sdl::run(o, [&] {
        pellavo::EngineConfig config;
        config.data_dir = data;
        config.assets_dir = PELLAVO_ASSETS_DIR;
        config.seed = 3;
        config.now = 1700000000;
        pellavo::Engine::boot(config);
        ::DataManager::set_data_dir(data);
        ::DataManager::set_sound_loader(::SoundClips::load);
        ::DataManager::reset();
        ::DataManager::Load();
        start();
    });
    EXPECT_EQ(rc, pellavo::sdl::kExitOk);
    fs::remove_all(data);
    return file;
}

}  // namespace test_support
