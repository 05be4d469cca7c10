// The automation protocol, driven line by line the way a bot or a test harness drives it.
#include "platform/automation.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/data_dir.hpp"
#include "platform/engine.hpp"
#include "platform/kv_store.hpp"
#include "platform/physics.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"

namespace pellavo {
namespace {

namespace fs = std::filesystem;

// Drives the automation protocol inside the test process: requests go to Automation::handle_line
// one at a time, or to Automation::run over string streams, and the JSON answers are checked
// against the engine's own state. The small components count taps, or throw from a tap or an
// update, and build_tiny_scene sets them out in a world that the fixture registers as "tiny". A
// test boots first, then sends requests, then looks at the world through taps_on, GameObject::find
// or a later answer. World, registries and click counter are shared by the whole process, so the
// fixture resets them around each test. The float text test at the end needs no engine.
struct TapCounter : Component {
    int taps = 0;
    void on_tap() override { ++taps; }
};

// Throws from on_tap: game code failing inside the tap itself.
struct ThrowsOnTap : Component {
    // The text matters: the test that taps "Bomb" looks for it in the error answer, to show that
    // the cause reaches the driver.
    void on_tap() override { throw std::runtime_error("tap went wrong"); }
};

// Armed by a tap, throws from its next update: game code failing inside a frame.
struct Fuse : Component {
    bool armed = false;
    void on_tap() override { armed = true; }
    void update() override {
        if (armed) {
            // Disarmed before the throw, so the fuse blows once. Left armed, it would throw again
            // in the next frame, and the advance that the test sends afterwards would fail too.
            armed = false;
            throw std::runtime_error("fuse blew");
        }
    }
};

// Counts clicks on PlayButton. It outlives a test, so SetUp sets it back to zero.
int g_button_clicks = 0;

// Makes an object that can be tapped by name and by screen point, since it has both a collider and
// a tap handler. The radius of 0.5 keeps cards apart: "Card" spans x -0.5 to 0.5 and "Side" spans
// 4.5 to 5.5, so a point on one cannot hit the other.
GameObject* world_card(const std::string& name, Vec3 pos, Transform* parent = nullptr) {
    auto* g = GameObject::create(name, parent);
    g->transform().set_position(pos);
    g->add_component<CircleCollider2D>()->radius = 0.5f;
    g->add_component<TapCounter>();
    return g;
}

// Layout: a card at the world origin with a UI button drawn over it, one card off to the side,
// two objects named card_1 under different parents, an inactive card, a plain object.
void build_tiny_scene() {
    world_card("Card", {0, 0, 0});
    world_card("Side", {5, 0, 0});
    auto* board = GameObject::create("Board");
    // Made before Deck's card of the same name. The bare name "card_1" resolves by creation order,
    // so swapping the two blocks would change which card the tap test hits.
    world_card("card_1", {-3, 2, 0}, &board->transform());
    auto* deck = GameObject::create("Deck");
    world_card("card_1", {-3, -2, 0}, &deck->transform());
    // Still carries its TapCounter, so a test can show that a refused tap did not reach it.
    world_card("Hidden", {3, 3, 0})->set_active(false);
    GameObject::create("Plain")->transform().set_position({1, 2, 3});
    // Bomb and Fuse get no collider, so the tests reach them by name and not through a screen
    // point.
    GameObject::create("Bomb")->add_component<ThrowsOnTap>();
    GameObject::create("Fuse")->add_component<Fuse>();

    auto* canvas = GameObject::create("Canvas");
    canvas->add_component<Canvas>();
    // The canvas rectangle fills its parent area, so the button's zero offset puts it at the
    // screen centre, (960, 540), right over the card at the world origin.
    canvas->add_component<RectTransform>()->stretch();
    auto* button = GameObject::create("PlayButton", &canvas->transform());
    auto* rt = button->add_component<RectTransform>();
    rt->anchored_position = {0, 0};
    rt->size_delta = {200, 100};
    button->add_component<Image>();
    button->add_component<Button>()->add_listener([] { ++g_button_clicks; });
}

// Inactive objects too, by name or path.
int taps_on(const std::string& name_or_path) {
    // Takes the first match in the world's list, so objects that share a name have to be asked for
    // by path. The object found must have a TapCounter, because the component is used without a
    // check.
    for (GameObject* g : Engine::world().objects())
        if (g->name() == name_or_path || g->path() == name_or_path)
            return g->get_component<TapCounter>()->taps;
    // Throws instead of returning 0, so that a misspelt name cannot pass as a card nobody tapped.
    throw std::runtime_error("no object " + name_or_path);
}

class AutomationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        detail::clear_automation_registry();
        // "tiny" has to be registered first: a boot that names no scene and gets none from a hook
        // falls back to the first one registered, and the tests that call boot() bare rely on
        // that.
        register_scene("tiny", build_tiny_scene);
        register_scene("empty", [] { GameObject::create("Nothing"); });
        g_button_clicks = 0;
        // Process id and test name together keep parallel runs out of each other's directory. What
        // an earlier run left there is removed, but the directory itself is not created here.
        dir_ = fs::temp_directory_path() / ("pellavo_automation_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    void TearDown() override {
        // The engine goes down before the directory is removed, since its preference file lives in
        // there. The registry is cleared as well, because handlers registered by a test may hold
        // references to that test's locals.
        Engine::shutdown();
        detail::clear_automation_registry();
        std::error_code ec;
        // The error_code form reports a failed removal without throwing, so cleaning up cannot
        // fail a test that has passed.
        fs::remove_all(dir_, ec);
    }

    // Sends one request line and parses the single answer line.
    static Json send(const std::string& line) {
        // The checks here hold for every request a test sends this way: one line, a JSON object, a
        // boolean "ok". They are EXPECTs because gtest's ASSERT macros can only be used in
        // functions that return void.
        std::string answer = Automation::handle_line(line);
        EXPECT_EQ(answer.find('\n'), std::string::npos) << "answer spans lines: " << answer;
        Json j = Json::parse(answer);  // throws (fails the test) if the answer is not JSON
        EXPECT_TRUE(j.is_object());
        EXPECT_TRUE(j.contains("ok") && j["ok"].is_boolean()) << answer;
        return j;
    }
    static Json send_json(const Json& request) { return send(request.dump()); }

    Json boot(Json extra = Json::object()) {
        Json req = {{"cmd", "boot"}, {"data_dir", dir_.string()}, {"seed", 7}, {"now", 1700000000}};
        // Fields in extra replace the defaults of the same name, so boot({{"seed", 0}}) sends seed
        // 0 in place of 7. The helper expects success, which is why boots that should be refused
        // go through send or send_json.
        for (auto& [k, v] : extra.items()) req[k] = v;
        Json a = send_json(req);
        EXPECT_EQ(a["ok"], true) << a.dump();
        return a;
    }

    fs::path dir_;
};

TEST_F(AutomationTest, BootLoadsTheSceneAndAppliesDataDirSeedAndClock) {
    Json a = boot({{"scene", "tiny"}});
    EXPECT_EQ(a["scene"], "tiny");
    EXPECT_EQ(active_scene_name(), "tiny");
    EXPECT_EQ(a["frame"], 1) << "boot steps one frame so the scene's objects have started";
    EXPECT_NE(GameObject::find("Card"), nullptr);
    // Both sides are resolved first, since the temporary directory may itself be reached through a
    // symbolic link and the plain strings could then differ.
    EXPECT_EQ(fs::weakly_canonical(data_dir()), fs::weakly_canonical(dir_));
    EXPECT_EQ(fs::weakly_canonical(prefs().file().parent_path()), fs::weakly_canonical(dir_));
    // Boot has already stepped one frame, which moves the wall clock as well. One step is about
    // 0.0167 s, well over the tolerance of 0.001, so a clock that had not moved would be noticed.
    EXPECT_NEAR(wall_clock_now(), 1700000000.0 + kFixedStep, 1e-3);

    // The same seed gives the same draws, seed 0 included.
    for (int seed : {7, 0}) {
        boot({{"seed", seed}});
        float first = random_value();
        // The first draw has moved the generator on, so equal values show that a boot puts it back
        // to the start of the seed's sequence.
        boot({{"seed", seed}});
        EXPECT_EQ(random_value(), first) << "seed " << seed;
    }
}

TEST_F(AutomationTest, BootPicksTheSceneFromRequestThenHookThenFirstRegistered) {
    EXPECT_EQ(boot()["scene"], "tiny") << "no hook, no scene: the first registered";

    // Filled by the hook through a reference, so it has to live as long as the hook can still be
    // called. The later set_boot_hook calls replace that hook within this test.
    Json seen;
    set_boot_hook([&](const Json& req) {
        seen = req;
        return std::string("empty");
    });
    EXPECT_EQ(boot({{"level", 4}})["scene"], "empty");
    EXPECT_EQ(seen["level"], 4) << "the hook sees the whole request";
    EXPECT_EQ(boot({{"scene", "tiny"}})["scene"], "tiny") << "a named scene wins over the hook";

    set_boot_hook([](const Json&) { return std::string(); });
    EXPECT_EQ(boot()["scene"], "tiny") << "an empty answer from the hook falls back to the first scene";

    set_boot_hook([](const Json&) { return std::string("nowhere"); });
    // Sent directly, because boot() would fail the test on a refusal. The error has to name the
    // scene that the hook chose, as the request itself names none.
    Json bad = send(R"({"cmd":"boot"})");
    EXPECT_EQ(bad["ok"], false);
    EXPECT_NE(bad["error"].get<std::string>().find("nowhere"), std::string::npos);
}

TEST_F(AutomationTest, AdvanceStepsFixedFramesOfEngineTime) {
    Json b = boot();
    double t0 = b["time"];
    int f0 = b["frame"];

    Json a = send(R"({"cmd":"advance","seconds":1.0})");
    ASSERT_EQ(a["ok"], true) << a.dump();
    EXPECT_NEAR(a["time"].get<double>() - t0, 1.0, 1e-4);
    // The count has to be exact. A division of 1.0 by the step that came out a hair above 60 and
    // was then rounded up would give 61.
    EXPECT_EQ(a["frame"].get<int>() - f0, 60);

    a = send(R"({"cmd":"advance","seconds":0.5})");
    EXPECT_EQ(a["frame"].get<int>() - f0, 90);
    a = send(R"({"cmd":"advance","seconds":0})");
    EXPECT_EQ(a["frame"].get<int>() - f0, 90) << "zero seconds steps nothing";
    // 0.001 s is 0.06 of a 1/60 s frame and still costs a whole one, so the count goes from 90 to
    // 91.
    a = send(R"({"cmd":"advance","seconds":0.001})");
    EXPECT_EQ(a["frame"].get<int>() - f0, 91) << "a part of a frame is a whole frame";

    // The wall clock moves with engine time.
    EXPECT_NEAR(wall_clock_now(), 1700000000.0 + a["unscaled_time"].get<double>(), 1e-3);
}

TEST_F(AutomationTest, AdvanceFinishesWhileScaledTimeIsPaused) {
    boot();
    register_command("pause", [](const Json&) {
        // With the scale at zero the scaled time stops growing. An advance that waited for that
        // time to move on by a second would never return; one that counts fixed frames still ends
        // after 60.
        time().time_scale = 0;
        return Json::object();
    });
    ASSERT_EQ(send(R"({"cmd":"pause"})")["ok"], true);
    Json before = send(R"({"cmd":"state"})");
    Json a = send(R"({"cmd":"advance","seconds":1})");
    ASSERT_EQ(a["ok"], true);
    EXPECT_EQ(a["frame"].get<int>() - before["frame"].get<int>(), 60);
    EXPECT_EQ(a["time"], before["time"]) << "scaled time stands still";
}

TEST_F(AutomationTest, TapByNameAndByPath) {
    boot();
    Json a = send(R"({"cmd":"tap","name":"Card"})");
    ASSERT_EQ(a["ok"], true) << a.dump();
    EXPECT_EQ(a["tapped"], "Card");
    EXPECT_EQ(taps_on("Card"), 1);
    EXPECT_EQ(taps_on("Side"), 0);

    // A bare name takes the first in creation order; a path picks exactly one.
    EXPECT_EQ(send(R"({"cmd":"tap","name":"card_1"})")["tapped"], "Board/card_1");
    EXPECT_EQ(send(R"({"cmd":"tap","name":"Deck/card_1"})")["tapped"], "Deck/card_1");
    // The leading slash is optional in a request, and the answer gives the path without it. Deck's
    // card has now been tapped twice by path and Board's once by its bare name.
    EXPECT_EQ(send(R"({"cmd":"tap","name":"/Deck/card_1"})")["tapped"], "Deck/card_1");
    EXPECT_EQ(taps_on("Board/card_1"), 1);
    EXPECT_EQ(taps_on("Deck/card_1"), 2);

    int frame = send(R"({"cmd":"state"})")["frame"];
    send(R"({"cmd":"tap","name":"PlayButton"})");
    EXPECT_EQ(g_button_clicks, 1);
    // The state request in between adds no frame of its own, so the difference of one comes from
    // the tap alone.
    EXPECT_EQ(send(R"({"cmd":"state"})")["frame"], frame + 1) << "a tap steps one frame";
}

// A point tap is tried on the UI first and stops at the button, so the card below it at the same
// point must stay at zero.
TEST_F(AutomationTest, TapPointReachesTheButtonBeforeTheCardUnderIt) {
    boot();
    // The button sits at the screen centre, over the card at the world origin.
    Json a = send(R"({"cmd":"tap_point","x":960,"y":540})");
    ASSERT_EQ(a["ok"], true) << a.dump();
    EXPECT_EQ(g_button_clicks, 1);
    EXPECT_EQ(taps_on("Card"), 0);

    // Off the button, the world collider takes it (world x 5 is screen x 1460).
    send(R"({"cmd":"tap_point","x":1460,"y":540})");
    // World x 5 lies 500 pixels right of the centre, so one world unit is 100 pixels. The card's
    // radius of 0.5 is 50 pixels, and the tap lands on its middle.
    EXPECT_EQ(taps_on("Side"), 1);
    EXPECT_EQ(g_button_clicks, 1);
}

TEST_F(AutomationTest, ObjectsListsActiveObjectsWithTapsAndPositions) {
    boot();
    Json a = send(R"({"cmd":"objects"})");
    ASSERT_EQ(a["ok"], true);
    std::map<std::string, Json> by_path;
    // Keyed by path, because two objects are called card_1 and a map by name would keep only one
    // of them.
    for (auto& o : a["objects"]) by_path[o["path"]] = o;

    EXPECT_FALSE(by_path.count("Hidden")) << "inactive objects are not listed";
    ASSERT_TRUE(by_path.count("Deck/card_1"));
    // Looked up only after the ASSERT above, since operator[] on a missing path would insert an
    // empty entry. The reference stays valid through later lookups because std::map does not move
    // its elements.
    const Json& card = by_path["Deck/card_1"];
    EXPECT_EQ(card["name"], "card_1");
    EXPECT_EQ(card["takes_taps"], true);
    EXPECT_EQ(card["ui"], false);
    EXPECT_FLOAT_EQ(card["x"].get<float>(), -3);
    EXPECT_FLOAT_EQ(card["y"].get<float>(), -2);

    ASSERT_TRUE(by_path.count("Plain"));
    EXPECT_EQ(by_path["Plain"]["takes_taps"], false);
    EXPECT_FLOAT_EQ(by_path["Plain"]["z"].get<float>(), 3);

    ASSERT_TRUE(by_path.count("Canvas/PlayButton"));
    const Json& button = by_path["Canvas/PlayButton"];
    EXPECT_EQ(button["takes_taps"], true);
    EXPECT_EQ(button["ui"], true);
    EXPECT_NEAR(button["screen"][0].get<double>(), 960, 0.5);
    EXPECT_NEAR(button["screen"][1].get<double>(), 540, 0.5);
    // The screen point listed for a world object is where tap_point finds it.
    EXPECT_NEAR(by_path["Side"]["screen"][0].get<double>(), 1460, 0.5);
}

TEST_F(AutomationTest, StateCarriesRegisteredSectionsReadLive) {
    // Registered while no scene is loaded. The callback runs for each state request and not here,
    // where taps_on would throw for want of a "Card". The section also outlives the boot that
    // follows.
    register_state_section("taps", [] { return Json{{"card", taps_on("Card")}}; });
    boot();
    Json s = send(R"({"cmd":"state"})");
    ASSERT_EQ(s["ok"], true);
    EXPECT_EQ(s["scene"], "tiny");
    EXPECT_TRUE(s["time"].is_number());
    EXPECT_TRUE(s["frame"].is_number());
    EXPECT_EQ(s["taps"]["card"], 0);
    send(R"({"cmd":"tap","name":"Card"})");
    EXPECT_EQ(send(R"({"cmd":"state"})")["taps"]["card"], 1);

    // A broken section says which one, rather than a partial state that looks whole.
    register_state_section("broken", []() -> Json { throw std::runtime_error("no board"); });
    Json bad = send(R"({"cmd":"state"})");
    EXPECT_EQ(bad["ok"], false);
    EXPECT_NE(bad["error"].get<std::string>().find("broken"), std::string::npos);

    // "time" and "advance" belong to the protocol itself. A second owner would hide the built-in
    // one, so the clash is thrown at the registering code and does not wait for a request.
    EXPECT_THROW(register_state_section("time", [] { return Json(); }), std::invalid_argument);
    EXPECT_THROW(register_command("advance", [](const Json&) { return Json(); }), std::invalid_argument);
}

TEST_F(AutomationTest, RegisteredCommandsAreDispatchedByName) {
    // An object returned by a command is merged into the answer, so "value" stands next to "ok". A
    // result that is not an object, such as the bare 42 below, goes under "result".
    register_command("double", [](const Json& req) { return Json{{"value", 2 * json_int(req, "n")}}; });
    register_command("bare", [](const Json&) { return Json(42); });
    boot();
    Json a = send(R"({"cmd":"double","n":21,"id":"r1"})");
    EXPECT_EQ(a["ok"], true);
    EXPECT_EQ(a["value"], 42);
    EXPECT_EQ(a["id"], "r1") << "the driver's tag comes back";
    Json b = send(R"({"cmd":"bare"})");
    EXPECT_EQ(b["ok"], true);
    EXPECT_EQ(b["result"], 42);
    // 1.5 is a number but not an integer, so json_int refuses it and the error quotes the field's
    // name.
    Json c = send(R"({"cmd":"double","n":1.5})");
    EXPECT_EQ(c["ok"], false);
    EXPECT_NE(c["error"].get<std::string>().find("'n'"), std::string::npos) << c.dump();
}

TEST_F(AutomationTest, SetClockFixesWallTime) {
    boot();
    Json a = send(R"({"cmd":"set_clock","now":86400})");
    ASSERT_EQ(a["ok"], true);
    // Exact, because set_clock steps no frame. The clock is not frozen by it: the two seconds
    // advanced next carry it from 86400 to 86402.
    EXPECT_DOUBLE_EQ(wall_clock_now(), 86400);
    send(R"({"cmd":"advance","seconds":2})");
    EXPECT_NEAR(wall_clock_now(), 86402, 1e-3);
}

TEST_F(AutomationTest, OnlyBootAndQuitWorkBeforeBoot) {
    // Registered so that its refusal below can only come from the missing boot and not from an
    // unknown name. The test also relies on the previous test's TearDown having shut the engine
    // down.
    register_command("custom", [](const Json&) { return Json::object(); });
    for (const char* line :
         {R"({"cmd":"state"})", R"({"cmd":"advance","seconds":1})", R"({"cmd":"tap","name":"Card"})",
          R"({"cmd":"objects"})", R"({"cmd":"custom"})"}) {
        Json a = send(line);
        EXPECT_EQ(a["ok"], false) << line;
        EXPECT_NE(a["error"].get<std::string>().find("boot"), std::string::npos) << line;
    }
    EXPECT_EQ(send(R"({"cmd":"quit"})")["ok"], true);
    // A quit passed to handle_line raises this flag and the process goes on, which leaves the
    // stopping to the caller.
    EXPECT_TRUE(Automation::quit_requested());
}

TEST_F(AutomationTest, GameCodeThrowingAnswersAnErrorAndTheProtocolGoesOn) {
    boot();
    Json a = send(R"({"cmd":"tap","name":"Bomb"})");
    EXPECT_EQ(a["ok"], false);
    EXPECT_NE(a["error"].get<std::string>().find("tap went wrong"), std::string::npos);

    // The tap itself only arms the fuse. The exception comes from the update in the frame that the
    // tap request steps, and is still reported in that same answer.
    Json b = send(R"({"cmd":"tap","name":"Fuse"})");
    EXPECT_EQ(b["ok"], false);
    EXPECT_NE(b["error"].get<std::string>().find("fuse blew"), std::string::npos) << b.dump();

    EXPECT_EQ(send(R"({"cmd":"advance","seconds":0.5})")["ok"], true);
    // A scene load after the failed frame still happens at once, not held as if mid-frame.
    EXPECT_EQ(send(R"({"cmd":"boot","scene":"empty"})")["scene"], "empty");
}

TEST_F(AutomationTest, MalformedRequestsAnswerAnErrorAndTheNextLineStillWorks) {
    boot();
    // A valid request except for its size: the padding alone fills the limit and the JSON around
    // it goes over. Only the length check can refuse it.
    const std::string too_long =
        R"({"cmd":"advance","seconds":0,"pad":")" + std::string(Automation::kMaxLineBytes, 'x') + "\"}";
    // The command is valid and the line is short, so what is tested here is the depth of a
    // thousand nested arrays.
    const std::string deep = R"({"cmd":"state","x":)" + std::string(1000, '[') + std::string(1000, ']') + "}";
    // Written after boot, which has created the directory. It is used below as a data_dir that is
    // a file.
    std::ofstream(dir_ / "not_a_dir") << "a file";
    const std::vector<std::string> cases = {
        "not json",
        "{\"cmd\":",
        R"({"cmd":"advance","seconds":1} trailing)",
        "[1,2,3]",
        "\"advance\"",
        "{}",
        R"({"cmd":5})",
        R"({"cmd":"nope"})",
        R"({"cmd":"advance"})",
        R"({"cmd":"advance","seconds":"1"})",
        R"({"cmd":"advance","seconds":-1})",
        R"({"cmd":"advance","seconds":NaN})",
        R"({"cmd":"advance","seconds":1e999})",
        R"({"cmd":"advance","seconds":1e9})",
        R"({"cmd":"advance","seconds":true})",
        R"({"cmd":"tap"})",
        R"({"cmd":"tap","name":7})",
        R"({"cmd":"tap","name":""})",
        R"({"cmd":"tap","name":"NoSuchThing"})",
        R"({"cmd":"tap","name":"Board/NoSuchThing"})",
        R"({"cmd":"tap","name":"Hidden"})",
        R"({"cmd":"tap_point","x":10})",
        R"({"cmd":"tap_point","x":"10","y":10})",
        R"({"cmd":"tap_point","x":-1,"y":10})",
        R"({"cmd":"tap_point","x":10,"y":5000})",
        R"({"cmd":"set_clock"})",
        R"({"cmd":"set_clock","now":-5})",
        R"({"cmd":"boot","seed":-1})",
        R"({"cmd":"boot","seed":1.5})",
        R"({"cmd":"boot","seed":"7"})",
        R"({"cmd":"boot","scene":"nowhere"})",
        R"({"cmd":"boot","scene":3})",
        R"({"cmd":"boot","data_dir":""})",
        R"({"cmd":"boot","data_dir":"a\u0000b"})",
        R"({"cmd":"boot","now":"tomorrow"})",
        Json{{"cmd", "boot"}, {"data_dir", (dir_ / "not_a_dir").string()}}.dump(),
        "\xff\xfe{\"cmd\":\"state\"}",
        too_long,
        deep,
    };
    for (const auto& line : cases) {
        // Cut to 80 characters, because the overlong and the deeply nested case would flood the
        // log.
        SCOPED_TRACE(line.substr(0, 80));
        Json a = send(line);
        EXPECT_EQ(a["ok"], false);
        ASSERT_TRUE(a.contains("error") && a["error"].is_string());
        EXPECT_FALSE(a["error"].get<std::string>().empty());
        // Sent after every bad line, so a request that upsets the session is caught at that case
        // and not at the end.
        Json next = send(R"({"cmd":"advance","seconds":0.1})");
        EXPECT_EQ(next["ok"], true) << next.dump();
    }
    EXPECT_EQ(active_scene_name(), "tiny") << "a refused boot leaves the running game alone";
    EXPECT_EQ(taps_on("Hidden"), 0);
}

TEST_F(AutomationTest, ErrorsNameTheFieldAndTheCommand) {
    boot();
    struct Case {
        const char* line;
        const char* must_contain;
    };
    // Each needle is something the driver needs to correct the request: the quoted field, the
    // object, or the command. "tiny" does not occur in the request it belongs to, so it can only
    // come from a list of the registered scenes.
    for (auto [line, needle] : std::vector<Case>{
             {R"({"cmd":"advance","seconds":"1"})", "'seconds'"},
             {R"({"cmd":"tap"})", "'name'"},
             {R"({"cmd":"tap","name":"NoSuchThing"})", "NoSuchThing"},
             {R"({"cmd":"tap","name":"Hidden"})", "not active"},
             {R"({"cmd":"nope"})", "unknown command 'nope'"},
             {R"({"cmd":"boot","scene":"nowhere"})", "tiny"},  // lists the scenes there are
         }) {
        std::string error = send(line)["error"];
        EXPECT_NE(error.find(needle), std::string::npos) << line << " -> " << error;
    }
}

TEST_F(AutomationTest, BlankLinesAreNotRequests) {
    // Called directly, since send() would try to parse the empty answer as JSON and throw.
    EXPECT_EQ(Automation::handle_line(""), "");
    EXPECT_EQ(Automation::handle_line("  \t\r"), "");
}

TEST_F(AutomationTest, RunAnswersEachRequestLineOnceAndStopsAtQuit) {
    std::string long_line(Automation::kMaxLineBytes + 10, 'x');
    // The directory is pasted into the JSON text as it stands, so its path must hold no quotes or
    // backslashes.
    std::istringstream in("{\"cmd\":\"boot\",\"data_dir\":\"" + dir_.string() +
                          "\"}\r\n"
                          "\n"
                          "garbage\n" +
                          long_line +
                          "\n"
                          "{\"cmd\":\"advance\",\"seconds\":1}\n"
                          "{\"cmd\":\"quit\"}\n"
                          "{\"cmd\":\"state\"}\n");
    std::ostringstream out;
    EXPECT_EQ(Automation::run(in, out), 0);

    std::vector<Json> answers;
    std::istringstream lines(out.str());
    for (std::string l; std::getline(lines, l);) answers.push_back(Json::parse(l));
    // Seven lines give five answers: the blank one gets none, and the one after quit is not read.
    // The overlong line must be dropped up to its newline, or its tail would be answered as a
    // further request.
    ASSERT_EQ(answers.size(), 5u) << out.str().substr(0, 2000);
    EXPECT_EQ(answers[0]["ok"], true) << "a CRLF line end is accepted";
    EXPECT_EQ(answers[1]["ok"], false);
    EXPECT_EQ(answers[2]["ok"], false);
    EXPECT_NE(answers[2]["error"].get<std::string>().find("too long"), std::string::npos);
    EXPECT_EQ(answers[3]["ok"], true);
    EXPECT_EQ(answers[4]["ok"], true);
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, "{\"cmd\":\"state\"}") << "nothing after quit is read";
}

TEST_F(AutomationTest, RunWithoutQuitEndsAtEndOfInput) {
    std::istringstream in("{\"cmd\":\"boot\",\"data_dir\":\"" + dir_.string() + "\"}\n{\"cmd\":\"state\"}");
    std::ostringstream out;
    EXPECT_EQ(Automation::run(in, out), 0);
    const std::string text = out.str();
    // Counts the newlines written, so the last answer has to end in one even though the last
    // request did not.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << "a last line without a newline is answered";
}

// The CR of a CRLF line end is not part of the request: a line at the limit is accepted.
TEST_F(AutomationTest, ALineAtTheLimitEndingInCrlfIsAccepted) {
    auto padded = [](std::size_t size) {
        std::string line = R"({"cmd":"advance","seconds":0,"pad":")";
        // Two bytes are kept for the closing quote and brace, so the result is exactly size bytes
        // long. The opening text is 36 bytes: for size 100 that makes 36 + 62 + 2. A size below 38
        // would wrap the unsigned subtraction.
        line += std::string(size - line.size() - 2, 'x') + "\"}";
        return line;
    };
    // The three padded lines are at the limit with CRLF, one byte over with CRLF, and at the limit
    // with a CR and no newline at the end of the input. With the CR counted, the first and the
    // last would be too long.
    std::istringstream in("{\"cmd\":\"boot\",\"data_dir\":\"" + dir_.string() + "\"}\n" +
                          padded(Automation::kMaxLineBytes) + "\r\n" + padded(Automation::kMaxLineBytes + 1) +
                          "\r\n" + padded(Automation::kMaxLineBytes) + "\r");
    std::ostringstream out;
    EXPECT_EQ(Automation::run(in, out), 0);
    std::vector<Json> answers;
    std::istringstream lines(out.str());
    for (std::string l; std::getline(lines, l);) answers.push_back(Json::parse(l));
    ASSERT_EQ(answers.size(), 4u) << out.str().substr(0, 2000);
    EXPECT_EQ(answers[1]["ok"], true) << answers[1].dump();
    EXPECT_EQ(answers[2]["ok"], false);
    EXPECT_NE(answers[2]["error"].get<std::string>().find("too long"), std::string::npos);
    EXPECT_EQ(answers[3]["ok"], true) << "a last line ending in CR alone: " << answers[3].dump();
}

// A boot the game would start in a scene that does not exist is refused before the reset: the
// running game goes on, and the new data directory gets nothing written into it.
TEST_F(AutomationTest, ABootRefusedForTheGamesSceneChoiceChangesNothing) {
    boot({{"scene", "tiny"}});
    const int frame = time().frame_count;
    // As the game does: the level picks its area's scene, and the hook reads and writes the
    // profile in the data directory.
    auto area_of = [](const Json& req) {
        // Twenty levels to an area: level 5 gives 4 / 20 + 1 = 1 and level 25 gives 24 / 20 + 1 =
        // 2. A request without a level counts as level 1.
        return "area_" + std::to_string((req.value("level", 1) - 1) / 20 + 1);
    };
    // The check only works out the scene's name, while the hook also writes a file. That is what
    // lets a boot be refused before the hook has touched the new directory.
    set_boot_check([area_of](const Json& req) { return area_of(req); });
    set_boot_hook([area_of](const Json& req) {
        std::ofstream(data_dir() / "gamesave.save") << "profile";
        return area_of(req);
    });
    // Only area_1 exists, so level 25 asks for a scene that is not registered and level 5 for one
    // that is.
    register_scene("area_1", [] { GameObject::create("Board"); });
    const fs::path fresh = dir_ / "fresh";
    Json refused = send_json({{"cmd", "boot"}, {"data_dir", fresh.string()}, {"level", 25}});
    EXPECT_EQ(refused["ok"], false);
    EXPECT_NE(refused["error"].get<std::string>().find("'area_2'"), std::string::npos) << refused.dump();
    EXPECT_FALSE(fs::exists(fresh) && !fs::is_empty(fresh)) << "nothing written into " << fresh;
    EXPECT_EQ(active_scene_name(), "tiny");
    EXPECT_EQ(time().frame_count, frame);
    EXPECT_NE(GameObject::find("Card"), nullptr) << "the running scene is untouched";

    // The same directory again, now with a level whose scene exists. The hook runs this time, and
    // its file is the sign of it.
    Json ok = send_json({{"cmd", "boot"}, {"data_dir", fresh.string()}, {"level", 5}});
    EXPECT_EQ(ok["scene"], "area_1") << ok.dump();
    EXPECT_TRUE(fs::exists(fresh / "gamesave.save"));
}

TEST_F(AutomationTest, ABootOnADataDirectoryThatCannotBeWrittenSaysSo) {
    if (::geteuid() == 0) GTEST_SKIP() << "every directory is writable for root";
    const fs::path ro = dir_ / "read_only";
    fs::create_directories(ro);
    // Can be listed and entered, but no file can be created in it.
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
    Json a = send_json({{"cmd", "boot"}, {"data_dir", ro.string()}});
    // Given back before the checks, because a failed ASSERT leaves the test at once and the
    // directory would stay unwritable.
    fs::permissions(ro, fs::perms::owner_all);
    EXPECT_EQ(a["ok"], true);
    ASSERT_TRUE(a.contains("warning")) << a.dump();
    EXPECT_NE(a["warning"].get<std::string>().find("not be saved"), std::string::npos) << a.dump();
    // The warning belongs to the boot it was given for; the next boot, on a writable directory,
    // must not repeat it.
    EXPECT_FALSE(boot().contains("warning"));
}

struct KeyLog : Component, KeyHandler {
    // Points at a vector owned by the test and has to be set before the first key is sent, as
    // on_key uses it without a check.
    std::vector<std::string>* log = nullptr;
    std::string who;
    bool take = true;
    bool on_key(const KeyPress& k) override {
        // Logged before the verdict, so a handler that declines still shows up and the log gives
        // the order in which handlers were asked.
        log->push_back(who + ":" + k.name + (k.ctrl ? "+ctrl" : ""));
        return take;
    }
};

// Keys reach the newest handler first, pass on while a handler declines, skip what is hidden,
// and a name the desktop would never send is refused.
TEST_F(AutomationTest, KeysGoToTheNewestHandlerThatTakesThem) {
    boot({{"scene", "empty"}});
    std::vector<std::string> log;
    auto add = [&](const char* who, bool take) {
        auto* k = GameObject::create(who)->add_component<KeyLog>();
        k->log = &log;
        k->who = who;
        k->take = take;
        return k;
    };
    add("screen", true);
    KeyLog* dialog = add("dialog", false);
    // The newest of the three and willing to take the key, so it would be asked first and end the
    // search if inactive objects were not skipped.
    add("hidden", true)->game_object().set_active(false);

    EXPECT_EQ(send(R"({"cmd":"key","key":"escape"})")["ok"], true);
    EXPECT_EQ(log, (std::vector<std::string>{"dialog:escape", "screen:escape"}));
    log.clear();
    // Now the dialog takes the key, so the screen below it must not see it.
    dialog->take = true;
    send(R"({"cmd":"key","key":"z","ctrl":true})");
    EXPECT_EQ(log, (std::vector<std::string>{"dialog:z+ctrl"}));

    for (const char* bad : {R"({"cmd":"key","key":"Escape"})", R"({"cmd":"key","key":"zz"})",
                            R"({"cmd":"key","key":"u","ctrl":1})", R"({"cmd":"key"})"}) {
        Json a = send(bad);
        EXPECT_EQ(a["ok"], false) << bad;
        EXPECT_TRUE(a["error"].get<std::string>().find("key") != std::string::npos ||
                    a["error"].get<std::string>().find("ctrl") != std::string::npos)
            << a.dump();
    }
}

// The shortest-form text without to_chars (the web build's path) against to_chars itself, over
// the values that trip digit counting: powers of ten, neighbours of round numbers, the extremes
// and a spread of random bit patterns.
TEST(AutomationFloatText, ShortestTextMatchesToChars) {
    // 1e-45f becomes the smallest denormal, 1.17549435e-38f is the smallest normal and
    // 3.4028235e38f the largest finite value. Above 16777216, which is 2^24, a float cannot hold
    // every integer, so 16777217.f rounds back to it.
    std::vector<float> values = {0.f,           -0.f,       1.f,        -7.6f, 0.1f, 1e-45f, 1.17549435e-38f,
                                 3.4028235e38f, 16777216.f, 16777217.f, 0.3f,  2.9f, 1e7f,   123456.79f};
    for (float f : {1.f, 10.f, 1000.f, 0.001f}) {
        values.push_back(std::nextafter(f, 0.f));
        values.push_back(std::nextafter(f, 1e30f));
    }
    // A fixed start and unsigned wraparound give the same bit patterns on every run, so a failure
    // can be repeated.
    std::uint32_t bits = 12345;
    for (int i = 0; i < 20000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        // NaN has to stay out, because it does not compare equal to itself and would fail the
        // read-back below.
        if (std::isfinite(f)) values.push_back(f);
    }
    for (float f : values) {
        char buf[32];
        // to_chars writes no terminating zero, so its text is taken from buf up to res.ptr.
        auto res = std::to_chars(buf, buf + sizeof buf, f);
        const std::string text = detail::shortest_float_text(f);
        ASSERT_EQ(std::strtof(text.c_str(), nullptr), f) << text;
        // The same digits: both forms read back as the same double.
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), std::strtod(std::string(buf, res.ptr).c_str(), nullptr))
            << text << " vs " << std::string(buf, res.ptr);
    }
}

}  // namespace
}  // namespace pellavo
