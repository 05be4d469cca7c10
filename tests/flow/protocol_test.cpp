// The automation side: the shown dialogs in state, press and key commands, and the safe area.
#include "board/play_scene.hpp"
#include "flow_support.hpp"
#include "frontend/safe_area.hpp"
#include "platform/automation.hpp"
#include "platform/resources.hpp"

namespace flow_test {
namespace {

using nlohmann::json;

// Drives the game purely by JSON requests, handled in this process. SetUp boots nothing: it
// registers scenes and commands, and each test sends its own boot request.
class FlowProtocol : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_support::fresh_test_dir("pellavo-flow-proto");
        set_assets_dir(PELLAVO_ASSETS_DIR);
        // An empty text means the scenes were registered; anything else is the error.
        ASSERT_EQ(board::register_play_scenes(), "");
        board::register_board_automation();
        frontend::register_dialog_registry_commands();
        frontend::register_safe_area_commands();
        // The screen area outlives a boot, so it is reset before the level is loaded. Without this
        // a cut-out set earlier would carry into the next boot.
        set_boot_hook([](const json& req) {
            reset_screen_area();
            return board::boot_with_level(req);
        });
        set_boot_check([](const json& req) { return board::boot_level_scene(req); });
        // A loader that does nothing, so loading the data leaves the sound alone.
        DataManager::set_sound_loader([] {});
    }
    // The registries, hooks and data settings belong to the process, not to this object, and have
    // to be undone by hand.
    void TearDown() override {
        detail::clear_automation_registry();
        detail::clear_scene_registry();
        Engine::shutdown();
        reset_screen_area();
        DataManager::set_sound_loader({});
        DataManager::set_data_dir({});
        DataManager::reset();
        fs::remove_all(dir);
    }
    // Taking the request by value lets a test write it as a braced list in the call.
    static json ask(json req) { return Automation::handle(req); }
    static json state() { return ask({{"cmd", "state"}}); }
    fs::path dir;
};

// The same press command reaches the scene's button while no dialog is up and the top dialog's
// buttons once there is one.
TEST_F(FlowProtocol, DialogsPressAndKeysGoThroughTheRealButtons) {
    ASSERT_TRUE(ask({{"cmd", "boot"}, {"data_dir", dir.string()}, {"seed", 3}, {"level", 3}})["ok"]);
    ask({{"cmd", "advance"}, {"seconds", 3.5}});
    // With nothing shown the state has an empty array, not a missing entry.
    EXPECT_EQ(state()["dialogs"], json::array());

    // No dialog: the scene's pause button.
    ASSERT_TRUE(ask({{"cmd", "press"}, {"button", "pause"}})["ok"]);
    ask({{"cmd", "advance"}, {"seconds", 1.1}});
    json dialogs = state()["dialogs"];
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]["name"], "pause");
    EXPECT_EQ(dialogs[0]["title"], "PAUSED");
    // Main and back are both "continue", so Enter and Escape alike resume play.
    EXPECT_EQ(dialogs[0]["main"], "continue");
    EXPECT_EQ(dialogs[0]["back"], "continue");
    EXPECT_EQ(dialogs[0]["icons"]["sound"], "Textures/Icon/sound_icon");
    EXPECT_EQ(dialogs[0]["icons"]["music"], "Textures/Icon/music_icon");

    ASSERT_TRUE(ask({{"cmd", "press"}, {"button", "sound"}})["ok"]);
    // Read without advancing: the press has switched the icon by the time it returns.
    EXPECT_EQ(state()["dialogs"][0]["icons"]["sound"], "Textures/Icon/mute_icon");
    // An unknown button is answered with an error that quotes its name, and the dialog stays as it
    // was.
    json bad = ask({{"cmd", "press"}, {"button", "nope"}});
    EXPECT_FALSE(bad["ok"]);
    EXPECT_NE(bad["error"].get<std::string>().find("'nope'"), std::string::npos) << bad.dump();

    ASSERT_TRUE(ask({{"cmd", "key"}, {"key", "escape"}})["ok"]);
    // The closing dialog stays listed until its slide is over, so the list is read after half a
    // second.
    ask({{"cmd", "advance"}, {"seconds", 0.5}});
    EXPECT_EQ(state()["dialogs"], json::array());
    ASSERT_TRUE(ask({{"cmd", "key"}, {"key", "escape"}})["ok"]);
    // An opening dialog is listed at once, so no time is needed here.
    EXPECT_EQ(state()["dialogs"][0]["name"], "pause") << "Escape in play pauses";
}

TEST_F(FlowProtocol, TheSafeAreaIsTheWholeViewUntilSetAndRefusesBadRectangles) {
    ASSERT_TRUE(ask({{"cmd", "boot"}, {"data_dir", dir.string()}, {"seed", 3}, {"level", 2}})["ok"]);
    // The default is the full view of 1920 by 1080 from the origin.
    EXPECT_EQ(state()["safe_area"], (json{{"screen_width", 1920}, {"rect", {0, 0, 1920, 1080}}}));
    ASSERT_TRUE(ask({{"cmd", "set_safe_area"}, {"screen_width", 2400}, {"rect", {88, 0, 2312, 1080}}})["ok"]);
    EXPECT_EQ(state()["safe_area"]["rect"], (json{88, 0, 2312, 1080}));
    GameObject* left = GameObject::find("hud/leftMenuTop");
    ASSERT_NE(left, nullptr);
    // 88 pixels of 2400 become 88 * 1920 / 2400 = 70.4 view units. No advance comes in between, so
    // the menu has moved when the command returns.
    EXPECT_NEAR(left->get_component<RectTransform>()->anchored_position.x, 70.4f, 1e-3f);

    // In order: no screen width, three numbers instead of four, a text among the numbers, a right
    // edge at 100 + 2400 = 2500 beyond 2400, and a negative width.
    const json bad[] = {
        {{"cmd", "set_safe_area"}, {"screen_width", 0}, {"rect", {0, 0, 10, 10}}},
        {{"cmd", "set_safe_area"}, {"screen_width", 2400}, {"rect", {0, 0, 10}}},
        {{"cmd", "set_safe_area"}, {"screen_width", 2400}, {"rect", {0, 0, "a", 10}}},
        {{"cmd", "set_safe_area"}, {"screen_width", 2400}, {"rect", {100, 0, 2400, 1080}}},
        {{"cmd", "set_safe_area"}, {"screen_width", 2400}, {"rect", {0, 0, -5, 1080}}},
    };
    for (const json& req : bad) {
        SCOPED_TRACE(req.dump());
        EXPECT_FALSE(ask(req)["ok"]);
    }
    // A refused request must not leave a part of its rectangle behind.
    EXPECT_EQ(state()["safe_area"]["rect"], (json{88, 0, 2312, 1080})) << "unchanged";

    // A new boot starts on the whole view again.
    ASSERT_TRUE(ask({{"cmd", "boot"}, {"data_dir", dir.string()}, {"seed", 3}, {"level", 2}})["ok"]);
    // This relies on the reset in the boot hook.
    EXPECT_EQ(state()["safe_area"]["rect"], (json{0, 0, 1920, 1080}));
}

}  // namespace
}  // namespace flow_test
