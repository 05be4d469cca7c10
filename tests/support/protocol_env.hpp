#pragma once
// In-process protocol tests on the small fixture content (tests/fixtures/rules/content): one
// request at a time through the real automation protocol, the board's commands registered.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "board/play_scene.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "profile/data_manager.hpp"

namespace test_support {

// One request line through the protocol; the answer must be ok.
inline nlohmann::json send_ok(const nlohmann::json& request) {
    const std::string line = pellavo::Automation::handle_line(request.dump());
    nlohmann::json answer = nlohmann::json::parse(line);
    EXPECT_TRUE(answer.value("ok", false)) << request.dump() << " -> " << line;
    return answer;
}

// Fresh registries, a profile on `dir`, the fixture play scenes and the board's commands; the
// load error, or "" when the content is sound.
inline std::string start_fixture_game(const std::filesystem::path& dir) {
    pellavo::detail::clear_automation_registry();
    pellavo::detail::clear_scene_registry();
    DataManager::set_data_dir(dir);
    DataManager::reset();
    std::string error =
        board::register_play_scenes(std::filesystem::path(PELLAVO_FIXTURES_DIR) / "rules" / "content");
    board::register_board_automation();
    return error;
}

inline void end_fixture_game(const std::filesystem::path& dir) {
    pellavo::Engine::shutdown();
    pellavo::detail::clear_automation_registry();
    pellavo::detail::clear_scene_registry();
    DataManager::reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace test_support
