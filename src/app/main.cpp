// pellavo: the game in a window, or the automation protocol on stdin/stdout with --headless.
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/game_setup.hpp"
#include "app/level_check.hpp"
#include "board/play_scene.hpp"
#include "frontend/options.hpp"
#include "platform/app_version.hpp"
#include "platform/automation.hpp"
#include "platform/data_dir.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/not_saved.hpp"
#include "platform/random.hpp"
#include "platform/resources.hpp"
#include "platform/scene.hpp"
#include "platform/screen.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "profile/constants.hpp"
#include "progress/game_master.hpp"

#ifndef PELLAVO_ASSETS_DIR
// Only the default: --assets-dir replaces it, and so does the share directory of an installed
// game.
#define PELLAVO_ASSETS_DIR "assets"
#endif

namespace {

// Returned for a bad option and for an unknown scene. The other codes are 1 for an error while
// running and 2 for a data directory that can't be used.
constexpr int kExitUsage = 64;
// The limit for --level. The help text and the --levels test write 60 out themselves and don't
// follow this constant.
constexpr int kLastLevel = Constants::totalLevel;
// Another running copy holds the data directory.
constexpr int kExitDataDirInUse = 3;

// Printed with fputs or as a %s argument, not as a format, so a percent sign in it is written
// once. The defaults named here are typed by hand and have to be kept in step with Options and
// LevelCheckOptions.
constexpr const char* kUsage =
    "usage: pellavo [options]\n"
    "  --level N           start level N (1-60) in its area, as the menu would, without paying\n"
    "  --scene NAME        start in a scene; area_N starts that area's first level\n"
    "  --seed S            seed of the random source, for a repeatable deal (default: the clock)\n"
    "  --windowed WxH      start in a window of that size (default 1600x900, or fit the screen)\n"
    "  --fullscreen        start in full screen (F11 toggles it)\n"
    "  --data-dir DIR      where the profile, settings and statistics live (default: "
    "$XDG_DATA_HOME/pellavo)\n"
    "  --assets-dir DIR    generated art and sound (default: found beside the program)\n"
    "  --renderer NAME     auto (default), software, opengl, opengles2, ...\n"
    "  --safe-area X,Y,W,H the screen's safe area in view points from its lower-left corner\n"
    "                      (default: the whole 1920x1080 view)\n"
    "  --check-levels      deal every level through the game headless, solve each deal and play\n"
    "                      it with a greedy bot; write DIR/levels.md and DIR/levels.tsv;\n"
    "                      exit 1 when a level cannot load or its solver win rate is surely\n"
    "                      under 90 % (the top of its 95 % interval is)\n"
    "  --seeds N           deals per level for --check-levels (default 10, 1 to 10000)\n"
    "  --first-seed S      the first of those seeds (default 1)\n"
    "  --levels A-B        levels for --check-levels (default 1-60)\n"
    "  --out DIR           where --check-levels writes (default level-check)\n"
    "  --jobs N            processes for --check-levels (default: one per core)\n"
    "  --screenshot FILE   render --frames frames at 1/60 s, write the last as PNG, exit\n"
    "  --frames N          frames to run before --screenshot (default 1)\n"
    "  --headless          the automation protocol on stdin/stdout (see docs/automation.md)\n"
    "  --version           print the version line and exit\n"
    "  --help              print this text and exit\n";

// Holds the command line after parse(). The *_given flags and the optionals keep "not given" apart
// from a value that equals the default, which later decides whether something else may fill it in.
struct Options {
    bool headless = false;
    std::string data_dir;
    std::string assets_dir = PELLAVO_ASSETS_DIR;
    bool assets_given = false;
    std::optional<std::uint64_t> seed;
    std::string scene;
    std::optional<int> level;
    std::string screenshot;
    // 0 means --frames was not given; parse() accepts only 1 and up.
    int frames = 0;
    int width = 1600, height = 900;
    bool window_given = false;
    bool fullscreen = false;
    std::string renderer = "auto";
    bool help = false;
    bool version = false;
    std::optional<pellavo::Rect> safe_area;
    bool check_levels = false;
    pellavo::app::LevelCheckOptions check;
};

// The whole text must be the number: "", "12x", " 5" and "+5" are refused, and so is a value too
// large for T. out may have been written even when the result is false, as with "12x".
template <typename T>
bool parse_number(std::string_view s, T& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Returns an error message, or empty when the arguments are good.
std::string parse(int argc, char** argv, Options& o) {
    // Options are read left to right and a repeated one overwrites the earlier value: "--seed 1
    // --seed 2" leaves 2. The first error ends the parse.
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string& out) -> bool {
            // Takes the next argument whatever it looks like and moves i past it, so "--out
            // --seeds" names a directory "--seeds". False when nothing follows.
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--check-levels")
            o.check_levels = true;
        else if (a == "--seeds") {
            // The tests run in this order on purpose: the number is parsed only when there is a
            // value, and its range is looked at only when it parsed.
            if (!value(v) || !parse_number(v, o.check.seeds) || o.check.seeds < 1 || o.check.seeds > 10000)
                return "--seeds needs a whole number from 1 to 10000";
        } else if (a == "--first-seed") {
            if (!value(v) || !parse_number(v, o.check.first_seed) || o.check.first_seed < 1 ||
                o.check.first_seed > 1000000)
                return "--first-seed needs a whole number from 1 to 1000000";
        } else if (a == "--levels") {
            // "5-12" splits at the first dash into 5 and 12. A single level is written "7-7",
            // since a value without a dash is refused; "-5-9" fails because the part before its
            // first dash is empty.
            const auto dash = value(v) ? v.find('-') : std::string::npos;
            int first = 0, last = 0;
            if (dash == std::string::npos || !parse_number(std::string_view(v).substr(0, dash), first) ||
                !parse_number(std::string_view(v).substr(dash + 1), last) || first < 1 || last > 60 ||
                first > last)
                return "--levels needs a range like 1-60 (levels 1 to 60)";
            // Stored only after both ends passed, so the range is ordered and within 1 to 60.
            o.check.first = first;
            o.check.last = last;
        } else if (a == "--jobs") {
            // 0 is refused here although it is the field's default: leaving the option out is how
            // one process per core is asked for.
            if (!value(v) || !parse_number(v, o.check.jobs) || o.check.jobs < 1 || o.check.jobs > 256)
                return "--jobs needs a whole number from 1 to 256";
        } else if (a == "--out") {
            if (!value(o.check.out) || o.check.out.empty()) return "--out needs a directory";
        } else if (a == "--safe-area") {
            pellavo::Rect r;
            // The far edges may touch the view's: 88 + 1832 is exactly 1920 and passes.
            if (!value(v) || !pellavo::parse_safe_area(v.c_str(), r) || r.x < 0 || r.y < 0 ||
                r.x + r.width > 1920 || r.y + r.height > 1080)
                return "--safe-area needs X,Y,W,H inside the 1920x1080 view, like 88,0,1832,1080";
            o.safe_area = r;
        } else if (a == "--data-dir") {
            if (!value(o.data_dir) || o.data_dir.empty()) return "--data-dir needs a directory";
        } else if (a == "--assets-dir") {
            if (!value(o.assets_dir) || o.assets_dir.empty()) return "--assets-dir needs a directory";
            o.assets_given = true;
        } else if (a == "--scene") {
            if (!value(o.scene) || o.scene.empty()) return "--scene needs a scene name";
        } else if (a == "--level") {
            int n = 0;
            if (!value(v) || !parse_number(v, n) || n < 1 || n > kLastLevel)
                return "--level needs a level number from 1 to " + std::to_string(kLastLevel);
            o.level = n;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot) || o.screenshot.empty()) return "--screenshot needs a file name";
        } else if (a == "--renderer") {
            // Checks the form only: lower-case letters, digits and underscores, so "OpenGL" is
            // refused. Whether such a renderer exists isn't looked up here.
            const bool ok = value(o.renderer) && !o.renderer.empty() &&
                            std::all_of(o.renderer.begin(), o.renderer.end(), [](char c) {
                                return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
                            });
            if (!ok) return "--renderer needs a name: auto, software, opengl, opengles2, ...";
        } else if (a == "--seed") {
            // Unsigned and 64 bits wide, so "-1" doesn't parse and anything above the maximum in
            // the message is out of range.
            std::uint64_t s = 0;
            if (!value(v) || !parse_number(v, s))
                return "--seed needs a whole number from 0 to 18446744073709551615";
            o.seed = s;
        } else if (a == "--frames") {
            if (!value(v) || !parse_number(v, o.frames) || o.frames < 1 || o.frames > 1000000)
                return "--frames needs a whole number from 1 to 1000000";
        } else if (a == "--windowed" || a == "--window") {
            // "1280x720" splits at the 'x' into 1280 and 720. Both go through locals first, so a
            // bad size never reaches the options.
            auto x = value(v) ? v.find('x') : std::string::npos;
            int w = 0, h = 0;
            if (x == std::string::npos || !parse_number(std::string_view(v).substr(0, x), w) ||
                !parse_number(std::string_view(v).substr(x + 1), h) || w < 160 || h < 90 || w > 16384 ||
                h > 16384)
                return std::string(a) + " needs a size like 1280x720 (from 160x90 to 16384x16384)";
            o.width = w;
            o.height = h;
            // Makes run_desktop() use this size as given, with neither fitting to the display nor
            // the remembered place.
            o.window_given = true;
        } else {
            return "unknown option '" + std::string(a) + "'";
        }
    }
    // The rules between options come after the loop, so the order in which they were typed makes
    // no difference.
    if (o.level && !o.scene.empty()) return "--level starts its own area's scene; give --level or --scene";
    if (o.frames > 0 && o.screenshot.empty() && o.headless)
        return "--frames goes with --screenshot, not --headless";
    if (!o.screenshot.empty() && o.headless)
        return "--screenshot draws a window; it does not go with --headless";
    return {};
}

// The level a run starts in: --level, or the first level of the area --scene names ("area_2").
std::optional<int> start_level(const Options& o) {
    // An explicit level wins. parse() has already refused it together with --scene, so the two
    // can't disagree here.
    if (o.level) return o.level;
    int area = 0;
    constexpr std::string_view prefix = "area_";
    // rfind() at position 0 is a "starts with" test. The last condition refuses an area whose
    // first level would lie past the last one. Area 1 gives level 1, and area 2 the level just
    // after the first levelsPerArea. A name such as "area_x" gives no level and is treated as a
    // plain scene name.
    if (o.scene.rfind(prefix, 0) == 0 &&
        parse_number(std::string_view(o.scene).substr(prefix.size()), area) && area >= 1 &&
        (area - 1) * Constants::levelsPerArea < kLastLevel)
        return (area - 1) * Constants::levelsPerArea + 1;
    return std::nullopt;
}

// An installed game keeps its files beside the program (PREFIX/bin/pellavo and
// PREFIX/share/pellavo), so it runs from any working directory; a build runs from its own tree.
std::filesystem::path installed_share_dir() {
    // Linux keeps a link to the running program here. Where it can't be read the result is an
    // empty path, which callers take as "not installed".
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    // Goes up from the program file to its bin directory and then to the prefix:
    // /usr/local/bin/pellavo gives /usr/local/share/pellavo.
    const std::filesystem::path share = exe.parent_path().parent_path() / "share" / "pellavo";
    // Both directories must be there, so a share directory with just one of them is passed over
    // and the game keeps its other defaults.
    if (std::filesystem::is_directory(share / "assets", ec) &&
        std::filesystem::is_directory(share / "content", ec))
        return share;
    return {};
}

// Joins the names with commas for the error about an unknown scene; "none" when nothing is
// registered.
std::string known_scenes() {
    std::string known;
    for (auto& n : pellavo::scene_names()) known += (known.empty() ? "" : ", ") + n;
    return known.empty() ? "none" : known;
}

int run_headless(const Options& o) {
    using namespace pellavo;
    if (!o.data_dir.empty())
        if (std::string bad = set_data_dir(o.data_dir); !bad.empty()) {
            std::fprintf(stderr, "pellavo: %s\n", bad.c_str());
            return 2;
        }
    // The command line gives defaults; a boot request's own fields win. --scene stands in for a
    // request that names no scene (nor a level, which picks its own), reading the profile included.
    // --level and an area's --scene stand in for a request's "level" the same way.
    const std::optional<int> level = start_level(o);
    // Captures copies, so the stored hooks don't depend on this function's variables. With --level
    // 5 an empty request becomes {"level": 5}, while one that names a scene or level comes back
    // unchanged.
    auto with_defaults = [o, level](const Json& req) {
        if (req.contains("scene") || req.contains("level") || (o.scene.empty() && !level)) return req;
        Json with_scene = req;
        // The level goes first: for --scene area_2 start_level() has already found one, so the
        // request gets that level and no scene.
        if (level)
            with_scene["level"] = *level;
        else
            with_scene["scene"] = o.scene;
        return with_scene;
    };
    set_boot_hook([o, with_defaults](const Json& req) {
        // A seed in the request wins over --seed. This has to happen in the boot hook, before the
        // scene loads and deals from the random source.
        if (o.seed && !req.contains("seed")) random_seed(*o.seed);
        const Json full = with_defaults(req);
        const std::string chosen = app::game_boot(full);
        // The command line's scene is returned only when it was really filled in by
        // with_defaults(); otherwise game_boot() decides.
        return full.contains("scene") && !req.contains("scene") ? o.scene : chosen;
    });
    // Applies the same defaults and the same choice as the boot hook. If the two drifted apart,
    // the scene checked before the reset would not be the one loaded after it.
    set_boot_check([with_defaults](const Json& req) {
        const Json full = with_defaults(req);
        const std::string planned = app::check_boot(full);
        return full.contains("scene") && !req.contains("scene") ? full["scene"].get<std::string>() : planned;
    });
    // The frame as the window would show it, drawn by the software renderer without a window.
    register_command("screenshot", [](const Json& req) {
        // Tests for presence, then type, then content, so get() is reached only on a string. A bad
        // field throws invalid_argument and a failed write runtime_error, which keeps the two
        // apart.
        if (!req.contains("file") || !req["file"].is_string() || req["file"].get<std::string>().empty())
            throw std::invalid_argument("field 'file' must be a file name");
        const std::string file = req["file"].get<std::string>();
        // The size is fixed at the full view and doesn't follow --windowed; the reply names the
        // same numbers.
        if (std::string error = sdl::write_frame_png(file, 1920, 1080); !error.empty())
            throw std::runtime_error(error);
        return Json{{"ok", true}, {"file", file}, {"width", 1920}, {"height", 1080}};
    });
    // Goes last: requests are served from here on, and the hooks and the screenshot command have
    // to be in place for the first one.
    return Automation::run(std::cin, std::cout);
}

int run_desktop(const Options& o) {
    using namespace pellavo;
    sdl::HostOptions host;
    host.width = o.width;
    host.height = o.height;
    host.fullscreen = o.fullscreen;
    host.renderer = o.renderer;
    // Without --windowed the default size may be adapted to the display; a size that was asked for
    // is kept.
    host.fit_display = !o.window_given;
    // A size or full screen asked for on the command line wins over the remembered place.
    host.remember_place = !o.window_given && !o.fullscreen && o.screenshot.empty();
    host.screenshot = o.screenshot;
    host.frames = o.frames;  // the host takes at least one frame for a screenshot
    // Set for an installed game only; a build run from its own tree leaves the host's own default.
    if (!installed_share_dir().empty()) host.headless_command = "pellavo --headless";
    const std::optional<int> level = start_level(o);
    // Used when no level was found. It is still empty when no scene was named and none is
    // registered, which the boot callback handles.
    const std::string scene = o.scene.empty() ? app::first_scene() : o.scene;
    app::use_desktop_services();
    // Before the window opens: a second copy on the same profile says so and goes.
    std::filesystem::path dir;
    if (std::string bad =
            set_data_dir(o.data_dir.empty() ? default_data_dir() : std::filesystem::path(o.data_dir));
        !bad.empty()) {
        std::fprintf(stderr, "pellavo: %s\n", bad.c_str());
        return 2;
    }
    // Read back from the setting, because o.data_dir is empty when the default directory is in
    // use.
    dir = data_dir();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The directory is created before it is locked. The error code of creating it is dropped: the
    // access() test at boot reports a directory that can't be written.
    if (std::string in_use = lock_data_dir(dir); !in_use.empty()) {
        std::fprintf(stderr, "pellavo: %s\n", in_use.c_str());
        return kExitDataDirInUse;
    }
    // The stage screens' Quit closes the window like its close button.
    GameMaster::set_quit_handler(sdl::request_quit);
    // The callback refers to this function's variables, among them dir, level and scene, so it
    // must not be called after this function has returned.
    return sdl::run(host, [&] {
        // Comes before the tests below; clearing later would wipe the reports they have just made.
        clear_not_saved_reports();
        // Creating a file in a directory takes both write and search permission. Failing is not
        // fatal: the game starts and the player is told that nothing will be saved.
        if (::access(dir.c_str(), W_OK | X_OK) != 0)
            report_not_saved("data directory " + dir.string() + " is not writable (" + std::strerror(errno) +
                             "): the profile and settings will not be saved");
#ifdef __EMSCRIPTEN__
        // The page could not read the stored folder back, so it writes nothing over it this run.
        if (EM_ASM_INT({ return Module.pellavoSaves && !Module.pellavoSaves.loaded ? 1 : 0; }))
            report_not_saved("the browser's storage cannot be read: progress is not saved");
#endif
        EngineConfig config;
        config.data_dir = dir.string();
        config.assets_dir = o.assets_dir;
        config.seed = o.seed.value_or(0);
        Engine::boot(config);
        // Reached by --level and by --scene with an area's name. game_boot() runs after
        // Engine::boot() and returns the scene that goes with the level.
        if (level) {
            // As the menu starts a level: its area's scene with that board.
            load_scene(app::game_boot(Json{{"level", *level}}));
            return;
        }
        // Called for the choices it makes at boot; the scene it returns is not used, because the
        // one to load was settled before the window opened.
        app::game_boot(o.scene.empty() ? Json::object() : Json{{"scene", o.scene}});
        if (scene.empty())
            log_warning("no scene registered; showing an empty table");
        else
            load_scene(scene);
    });
}

}  // namespace

// Both hosts share this set-up, and its order counts: options first, then the places files come
// from, then registration, and only then the scene check and the run.
int main(int argc, char** argv) {
    Options o;
    // The whole line is parsed before --help is looked at, so "--help --bogus" prints the error
    // and the usage on stderr instead of the plain help.
    if (std::string err = parse(argc, argv, o); !err.empty()) {
        std::fprintf(stderr, "pellavo: %s\n%s", err.c_str(), kUsage);
        return kExitUsage;
    }
    if (o.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (o.version) {
        std::printf("%s\n", frontend::version_line().c_str());
        return 0;
    }
    // Set before the hosts part ways, so it holds for the window and for headless runs.
    if (o.safe_area) pellavo::set_default_screen_area({1920, *o.safe_area});
#ifdef __EMSCRIPTEN__
    // The page mounts the browser's storage here before the game starts.
    if (o.data_dir.empty()) o.data_dir = "/data";
#endif
    // An --assets-dir on the command line beats the installed one. The content directory has no
    // option of its own, so an installed game takes it from here.
    if (const std::filesystem::path share = installed_share_dir(); !share.empty()) {
        if (!o.assets_given) o.assets_dir = (share / "assets").string();
        board::set_content_dir(share / "content");
        pellavo::log_info("files from " + share.string());
    }
    // Errors thrown by registration, the level check or either host end up in the one handler
    // below.
    try {
        pellavo::set_assets_dir(o.assets_dir);
        pellavo::app::register_game();
        // Has to wait for register_game(), since no scene name is known before it; parse() can't
        // do this. An area's name must be a registered scene too.
        if (!o.scene.empty() && !pellavo::scene_exists(o.scene)) {
            std::fprintf(stderr, "pellavo: unknown scene '%s' (known: %s)\n", o.scene.c_str(),
                         known_scenes().c_str());
            return kExitUsage;
        }
        // Takes precedence over --headless and the window. It needs no shutdown here, because the
        // engines are booted in the forked workers, which shut down their own.
        if (o.check_levels) return pellavo::app::run_level_check(o.check);
        // Kept in a variable so that the engine can be shut down between the end of the run and
        // the return.
        const int rc = o.headless ? run_headless(o) : run_desktop(o);
        // The scene's objects go while the services they hold on to are still there; left to the
        // exit handlers, the world would outlive them.
        pellavo::Engine::shutdown();
        return rc;
    } catch (const std::exception& e) {
        // The error is printed before the shutdown, so the message is out even if shutting down
        // runs into trouble as well. The shutdown is needed on this path for the same reason as on
        // the normal one.
        std::fprintf(stderr, "pellavo: %s\n", e.what());
        pellavo::Engine::shutdown();
        return 1;
    }
}
