/*
 * Lets an outside driver run the game through JSON requests, one per line. run() reads a line,
 * handle_line() parses it, handle() passes it to dispatch() by its "cmd", and the answer goes back
 * as one line. Functions below handle() report trouble by throwing, and handle() turns that into
 * an answer with "ok" false. Built-in commands step the engine in fixed frames; further commands,
 * state sections and boot hooks sit in one process-wide registry that game code fills. Everything
 * but boot and quit needs a booted engine.
 */
#include "platform/automation.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <istream>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "platform/data_dir.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/input_router.hpp"
#include "platform/log.hpp"
#include "platform/not_saved.hpp"
#include "platform/random.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>

#include <csignal>
#define PELLAVO_POSIX 1
#endif

namespace pellavo {

namespace {

// Bounds on arguments. Anything past them is a mistake in the driver, not a request to honour.
constexpr double kMaxAdvanceSeconds = 3600;
constexpr double kMaxUnixTime = 1e11;  // year 5138
constexpr int kMaxJsonDepth = 64;      // nesting of a request

// A name added here also needs a branch in dispatch(): register_command() refuses it, so the
// handler lookup there would find nothing to call.
const char* const kBuiltins[] = {"boot",  "advance",   "tap",  "tap_point", "objects",
                                 "state", "set_clock", "quit", "key"};
// Keys of the state reply that sections may not take.
const char* const kStateKeys[] = {"ok", "error", "id", "scene", "time", "unscaled_time", "frame", "now"};

struct Registry {
    std::map<std::string, CommandHandler> commands;
    // A vector rather than a map, so sections run in the order they were registered.
    std::vector<std::pair<std::string, StateSection>> sections;  // in registration order
    BootHook boot_hook;
    BootCheck boot_check;
    // Set by the quit command and read by the loop in run(), which clears it when it starts.
    bool quit = false;
};

Registry& registry() {
    // Built on first use, so commands can be registered from static initialisers in any order.
    static Registry r;
    return r;
}

bool is_builtin(const std::string& name) {
    return std::find(std::begin(kBuiltins), std::end(kBuiltins), name) != std::end(kBuiltins);
}

std::string in_quotes(const std::string& s) { return "'" + s + "'"; }

Json error_answer(const std::string& message) { return Json{{"ok", false}, {"error", message}}; }

// Dumps with "ok" first so a reader sees the verdict at once; invalid UTF-8 that slipped into
// a message is replaced rather than thrown on.
std::string dump_answer(Json answer) {
    // A bare value is wrapped: 42 goes out as {"ok":true,"result":42}.
    if (!answer.is_object()) answer = Json{{"ok", true}, {"result", std::move(answer)}};
    bool ok = true;
    if (auto it = answer.find("ok"); it != answer.end()) {
        // An "ok" that is not a boolean counts as success.
        ok = it->is_boolean() ? it->get<bool>() : true;
        answer.erase(it);
    }
    // The compact form escapes newlines inside strings, which keeps the answer on one line as the
    // protocol needs.
    std::string rest = answer.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string head = ok ? "{\"ok\":true" : "{\"ok\":false";
    if (rest == "{}") return head + "}";
    // Joins the verdict to the rest by dropping its opening brace: {"a":1} becomes
    // {"ok":true,"a":1}. The empty object is handled above, as it would leave a stray comma.
    return head + "," + rest.substr(1);
}

void require_booted() {
    if (!Engine::booted()) throw std::invalid_argument("not booted yet: send {\"cmd\":\"boot\"} first");
}

// Times to the microsecond (frames are 16667 us apart).
double tidy_seconds(double t) { return std::isfinite(t) ? std::round(t * 1e6) / 1e6 : t; }

// Reads the clock when called, so commands call it after stepping, and the answer describes the
// frame that has just run.
Json with_frame(Json answer) {
    answer["time"] = tidy_seconds(time().time);
    answer["unscaled_time"] = tidy_seconds(time().unscaled_time);
    answer["frame"] = time().frame_count;
    return answer;
}

// Game code can throw anywhere in a frame; say which frame failed.
void step_frame(const std::string& cmd) {
    try {
        Engine::step(kFixedStep);
    } catch (const std::exception& e) {
        // The message starts with the command name and a colon, a form handle() recognises, so it
        // does not add the name a second time.
        throw std::runtime_error(cmd + ": game code failed in frame " + std::to_string(time().frame_count) +
                                 ": " + e.what());
    } catch (...) {
        throw std::runtime_error(cmd + ": game code failed in frame " + std::to_string(time().frame_count) +
                                 " (unknown exception)");
    }
}

double unix_time_field(const Json& req, const char* field) {
    double t = json_number(req, field);
    if (t < 0 || t > kMaxUnixTime)
        throw std::invalid_argument(std::string("field '") + field +
                                    "' must be Unix seconds between 0 and 1e11");
    return t;
}

// A POSIX zone rule standing in for the machine's local zone.
std::string zone_field(const Json& req) {
    const std::string rule = json_string(req, "tz");
    if (!valid_zone_rule(rule))
        throw std::invalid_argument(
            "field 'tz' must be a POSIX zone rule such as \"UTC0\", \"XXX-2\" or "
            "\"CET-1CEST,M3.5.0,M10.5.0/3\"");
    return rule;
}

// ---- built-in commands ------------------------------------------------------------------

std::string known_scene_list() {
    std::string known;
    for (auto& n : scene_names()) known += (known.empty() ? "" : ", ") + n;
    return known.empty() ? "none" : known;
}

// Runs in three stages: check the request, claim the data directory, then reset the engine and
// start a scene. An exception before Engine::boot leaves the running game alone; one after it,
// such as a hook naming an unknown scene, comes when the old game is already gone.
Json cmd_boot(const Json& req) {
    // Everything is checked before the reset and before anything is written, so a refused boot
    // leaves the running game, and any data directory, as they were.
    EngineConfig config;
    std::string dir;
    if (req.contains("data_dir")) {
        dir = json_string(req, "data_dir");
        if (dir.empty()) throw std::invalid_argument("field 'data_dir' must not be empty");
        // The system calls take the path as a C string, which would end at the NUL and name a
        // different directory.
        if (dir.find('\0') != std::string::npos)
            throw std::invalid_argument("field 'data_dir' must not contain a NUL character");
    }
    std::uint64_t seed = 1;
    if (req.contains("seed")) {
        const Json& s = req["seed"];
        // Parsed JSON stores whole numbers from 0 up as unsigned, but a request built in code may
        // hold a signed 7; both are taken. -1 and 1.0 are refused.
        if (s.is_number_unsigned())
            seed = s.get<std::uint64_t>();
        else if (s.is_number_integer() && s.get<std::int64_t>() >= 0)
            seed = static_cast<std::uint64_t>(s.get<std::int64_t>());
        else
            throw std::invalid_argument("field 'seed' must be a whole number from 0 to 18446744073709551615");
    }
    config.seed = seed;
    if (req.contains("now")) config.now = unix_time_field(req, "now");
    const std::string zone = req.contains("tz") ? zone_field(req) : std::string();
    std::string scene;
    if (req.contains("scene")) {
        scene = json_string(req, "scene");
        if (!scene_exists(scene))
            throw std::invalid_argument("unknown scene " + in_quotes(scene) +
                                        " (known: " + known_scene_list() + ")");
    }
    // Runs even when the request names a scene, so it can still refuse the boot by throwing. The
    // scene it plans matters only when the request names none.
    if (BootCheck check = registry().boot_check) {
        const std::string planned = check(req);
        if (scene.empty() && !planned.empty() && !scene_exists(planned))
            throw std::invalid_argument("the game would start in unknown scene " + in_quotes(planned) +
                                        " (known: " + known_scene_list() + ")");
    }

    // Last, as it is the first thing that touches the disk.
    std::filesystem::path target = data_dir();
    // Without "data_dir" the current directory stays the target, and still goes through the checks
    // below.
    if (!dir.empty())
        if (std::string bad = resolve_data_dir(dir, target); !bad.empty()) throw std::invalid_argument(bad);
    std::error_code ec;
    // A directory that already exists is not an error here; the check after it catches a plain
    // file of that name.
    std::filesystem::create_directories(target, ec);
    if (ec || !std::filesystem::is_directory(target, ec))
        throw std::invalid_argument("data_dir " + in_quotes(target.string()) +
                                    " cannot be used as a directory" +
                                    (ec ? ": " + ec.message() : std::string()));
    // Locked before the engine is reset, so a directory in use elsewhere refuses the boot while
    // the old game still runs.
    if (std::string in_use = lock_data_dir(target); !in_use.empty()) throw std::invalid_argument(in_use);
    std::string warning;
    // Drops what an earlier boot reported, so the warning in this answer speaks of this start
    // alone.
    clear_not_saved_reports();
#ifdef PELLAVO_POSIX
    // A read-only directory is a warning, not a refusal: the game can run, it just will not save.
    if (::access(target.c_str(), W_OK | X_OK) != 0)
        warning = "data_dir " + in_quotes(target.string()) + " is not writable (" + std::strerror(errno) +
                  "): the profile and settings will not be saved";
    // Also sent to the shared list of reports. The loop that gathers those at the end skips lines
    // already in `warning`, so this one is not repeated.
    if (!warning.empty()) report_not_saved(warning);
#endif
    if (!dir.empty()) config.data_dir = target.string();

    // The zone and seed are applied after this call. A boot without "tz" goes back to the system
    // zone rather than keeping one set earlier.
    Engine::boot(config);
    if (zone.empty())
        use_system_zone();
    else
        set_local_zone(zone);
    // The engine takes seed 0 as "from the system clock"; here every seed is taken literally so
    // that a run is repeatable.
    random_seed(seed);

    // The hook is called on every boot for what it sets up, but its choice of scene gives way to
    // one named in the request.
    if (BootHook hook = registry().boot_hook) {
        std::string chosen = hook(req);
        if (scene.empty()) scene = chosen;
    }
    // Last resort when neither the request nor the hook chose: the first name in the scene list.
    if (scene.empty()) {
        auto names = scene_names();
        if (!names.empty()) scene = names.front();
    }
    if (!scene.empty()) {
        // Checked again because the hook may choose differently from the boot check, or no check
        // may be installed.
        if (!scene_exists(scene))
            throw std::runtime_error("boot hook chose unknown scene " + in_quotes(scene));
        load_scene(scene);
    } else {
        log_warning("automation: boot with no scene registered");
    }
    // One frame runs before the answer is built, so the reported time and frame already include
    // it.
    step_frame("boot");
    Json answer = with_frame(
        Json{{"ok", true}, {"scene", active_scene_name()}, {"now", tidy_seconds(wall_clock_now())}});
    // Whatever the start found it cannot save (a link, a store that would not open, a full disk).
    for (const std::string& line : not_saved_reports())
        if (warning.find(line) == std::string::npos) warning += (warning.empty() ? "" : "; ") + line;
    if (!warning.empty()) answer["warning"] = warning;
    return answer;
}

Json cmd_advance(const Json& req) {
    double seconds = json_number(req, "seconds");
    // Zero is allowed. The upper bound keeps a mistyped number from tying up the session.
    if (seconds < 0 || seconds > kMaxAdvanceSeconds)
        throw std::invalid_argument("field 'seconds' must be between 0 and 3600");
    try {
        Engine::advance(seconds, kFixedStep);
    } catch (const std::exception& e) {
        // Many frames may run in one call; the frame number tells the driver how far it got before
        // game code threw.
        throw std::runtime_error("advance: game code failed in frame " + std::to_string(time().frame_count) +
                                 ": " + e.what());
    } catch (...) {
        throw std::runtime_error("advance: game code failed in frame " + std::to_string(time().frame_count) +
                                 " (unknown exception)");
    }
    return with_frame(Json{{"ok", true}});
}

// A name matches any object called that; a name with a slash is a path from a root. The first
// active match in creation order wins.
GameObject* find_for_tap(std::string key) {
    // "/Canvas/Play" becomes the path "Canvas/Play". "/Play" becomes "Play", which has no slash
    // left and so matches any object of that name, not just a root.
    if (!key.empty() && key.front() == '/') key.erase(0, 1);
    if (key.empty()) throw std::invalid_argument("field 'name' must not be empty");
    const bool is_path = key.find('/') != std::string::npos;
    // Remembered rather than reported at once, since a later object of the same name may be
    // active. It also lets the error tell an inactive object from a missing one.
    bool inactive_match = false;
    for (GameObject* g : Engine::world().objects()) {
        if (g->destroyed()) continue;
        if (is_path ? g->path() != key : g->name() != key) continue;
        if (g->active_in_hierarchy()) return g;
        inactive_match = true;
    }
    if (inactive_match) throw std::invalid_argument("object " + in_quotes(key) + " is not active");
    throw std::invalid_argument("no object " + in_quotes(key) +
                                (is_path ? " (looked for a path from a root)" : ""));
}

Json cmd_tap(const Json& req) {
    GameObject* obj = find_for_tap(json_string(req, "name"));
    std::string path = obj->path();  // the tap may destroy it
    if (!tap_object(*obj)) throw std::invalid_argument("object " + in_quotes(path) + " is not active");
    // The frame after the tap lets the game react, so the answer and the next request see its
    // effect.
    step_frame("tap");
    return with_frame(Json{{"ok", true}, {"tapped", path}});
}

Json cmd_tap_point(const Json& req) {
    double x = json_number(req, "x");
    double y = json_number(req, "y");
    // The edges count as on screen: (0, 0) and (1920, 1080) both pass. The check uses the doubles
    // as sent, before they are narrowed to float.
    if (x < 0 || x > Camera::kReferenceWidth || y < 0 || y > Camera::kReferenceHeight)
        throw std::invalid_argument("point (" + Json(x).dump() + ", " + Json(y).dump() +
                                    ") is off the 1920x1080 reference screen");
    tap_point(Vec2{static_cast<float>(x), static_cast<float>(y)});
    step_frame("tap_point");
    return with_frame(Json{{"ok", true}});
}

// A key as the desktop sends it: the handlers of the game answer it in the next frame.
Json cmd_key(const Json& req) {
    KeyPress k;
    k.name = json_string(req, "key");
    static const std::set<std::string> named = {"escape", "enter", "space",  "tab",      "left",      "right",
                                                "up",     "down",  "pageup", "pagedown", "backspace", "f11"};
    // A single character must be a lower-case letter or a digit, so "a" and "7" pass while "A" and
    // "?" are refused.
    const bool single = k.name.size() == 1 &&
                        ((k.name[0] >= 'a' && k.name[0] <= 'z') || (k.name[0] >= '0' && k.name[0] <= '9'));
    if (!single && !named.count(k.name))
        throw std::invalid_argument(
            "field 'key' must be a key name (escape, enter, space, tab, left, right, up, "
            "down, pageup, pagedown, backspace, f11, or a lower-case letter or digit), got " +
            in_quotes(k.name));
    // Checked by hand first, because value() below throws a less helpful JSON type error when,
    // say, "ctrl" is a string.
    for (const char* mod : {"ctrl", "shift", "alt"}) {
        if (!req.contains(mod)) continue;
        if (!req[mod].is_boolean())
            throw std::invalid_argument(std::string("field '") + mod + "' must be true or false");
    }
    k.ctrl = req.value("ctrl", false);
    k.shift = req.value("shift", false);
    k.alt = req.value("alt", false);
    // Clears the outcome of an earlier key, which would otherwise be reported if this one reached
    // no handler.
    reset_key_outcome();
    input_key(k);
    step_frame("key");
    // What the router did with it: taken by a handler of the top layer, or refused by that layer.
    const KeyOutcome& o = last_key_outcome();
    Json out{{"ok", true}, {"key", k.name}, {"taken", o.delivered && o.taken}};
    // When nobody took the key, the driver learns where it stopped: the layer that had it and
    // declined, or "scene" when it was not delivered to a layer at all.
    if (!o.taken) out["layer"] = o.delivered ? o.layer : "scene";
    return with_frame(std::move(out));
}

// Where an object sits on the reference screen, so a driver can tap_point it.
Vec2 screen_point_of(const GameObject& g) {
    // Canvas objects are placed by the layout, so the centre of their rectangle is used. Others,
    // and a canvas object without a RectTransform, are projected from world space through the main
    // camera.
    if (canvas_of(g)) {
        if (auto* rt = g.get_component<RectTransform>()) {
            return layout_to_screen(rt->rect().center());
        }
    }
    Vec3 p = g.transform().position();
    return main_camera().world_to_screen(p.xy());
}

const GameObject* parent_of(const GameObject& g) {
    const Transform* p = g.transform().parent();
    return p ? &p->game_object() : nullptr;
}

// The object itself counts too, so marking one parent as decoration hides its whole subtree from
// the listing.
bool decoration_or_under_one(const GameObject& g) {
    for (const GameObject* at = &g; at; at = parent_of(*at))
        if (at->decoration()) return true;
    return false;
}

// True for the root itself, so a listing "under" an object includes that object.
bool is_under(const GameObject& g, const GameObject& root) {
    for (const GameObject* at = &g; at; at = parent_of(*at))
        if (at == &root) return true;
    return false;
}

Json cmd_objects(const Json& req) {
    const GameObject* root = nullptr;
    if (req.contains("under")) {
        if (!req["under"].is_string() || req["under"].get<std::string>().empty())
            throw std::invalid_argument("field 'under' must be an object's name or path");
        const std::string under = req["under"].get<std::string>();
        // An unknown name is an error rather than an empty list, so a typo does not look like an
        // object without children.
        root = GameObject::find(under);
        if (!root) throw std::invalid_argument("no active object " + in_quotes(under));
    }
    if (req.contains("decoration") && !req["decoration"].is_boolean())
        throw std::invalid_argument("field 'decoration' must be true or false");
    const bool with_decoration = req.value("decoration", false);
    Json list = Json::array();
    for (GameObject* g : Engine::world().objects()) {
        if (g->destroyed() || !g->active_in_hierarchy()) continue;
        if (root && !is_under(*g, *root)) continue;
        // Left out unless asked for, including objects that merely sit below a decoration.
        if (!with_decoration && decoration_or_under_one(*g)) continue;
        Vec3 p = g->transform().position();
        Vec2 s = screen_point_of(*g);
        list.push_back(Json{{"path", g->path()},
                            {"name", g->name()},
                            {"takes_taps", takes_taps(*g)},
                            {"ui", canvas_of(*g) != nullptr},
                            {"x", json_float(p.x)},
                            {"y", json_float(p.y)},
                            {"z", json_float(p.z)},
                            {"screen", Json::array({json_float(s.x), json_float(s.y)})}});
    }
    return with_frame(Json{{"ok", true}, {"objects", std::move(list)}});
}

Json cmd_state(const Json&) {
    Json answer = with_frame(
        Json{{"ok", true}, {"scene", active_scene_name()}, {"now", tidy_seconds(wall_clock_now())}});
    const auto sections = registry().sections;  // sections may register others while running
    for (auto& [name, fn] : sections) {
        try {
            // Cannot overwrite "scene", "time" and the other fixed keys, as
            // register_state_section() refuses those names. One failing section fails the whole
            // reply, with its name in the error.
            answer[name] = fn();
        } catch (const std::exception& e) {
            throw std::runtime_error("state section " + in_quotes(name) + " failed: " + e.what());
        } catch (...) {
            throw std::runtime_error("state section " + in_quotes(name) + " failed (unknown exception)");
        }
    }
    return answer;
}

Json cmd_set_clock(const Json& req) {
    const double now = unix_time_field(req, "now");
    // Both fields are read before either is applied, so a bad "tz" leaves the clock untouched.
    const std::string zone = req.contains("tz") ? zone_field(req) : std::string();
    set_wall_clock(now);
    // Without "tz" the zone in force stays as it is, unlike in a boot.
    if (!zone.empty()) set_local_zone(zone);
    Json answer{{"ok", true}, {"now", tidy_seconds(wall_clock_now())}};
    answer["tz"] = local_zone_rule().empty() ? Json(nullptr) : Json(local_zone_rule());
    return answer;
}

Json cmd_quit(const Json&) {
    // Only raises the flag; run() still writes this answer before its loop looks at it.
    registry().quit = true;
    return Json{{"ok", true}};
}

Json dispatch(const std::string& cmd, const Json& req) {
    // These two come before the booted check, as they must work with no game running.
    if (cmd == "quit") return cmd_quit(req);
    if (cmd == "boot") return cmd_boot(req);
    const bool builtin = is_builtin(cmd);
    auto it = registry().commands.find(cmd);
    // Tested before require_booted(), so a misspelt command is reported as unknown instead of
    // asking for a boot.
    if (!builtin && it == registry().commands.end()) {
        std::string known;
        for (auto* b : kBuiltins) known += (known.empty() ? "" : ", ") + std::string(b);
        for (auto& [n, h] : registry().commands) known += ", " + n;
        throw std::invalid_argument("unknown command " + in_quotes(cmd) + " (known: " + known + ")");
    }
    require_booted();
    if (cmd == "advance") return cmd_advance(req);
    if (cmd == "tap") return cmd_tap(req);
    if (cmd == "tap_point") return cmd_tap_point(req);
    if (cmd == "key") return cmd_key(req);
    if (cmd == "objects") return cmd_objects(req);
    if (cmd == "state") return cmd_state(req);
    if (cmd == "set_clock") return cmd_set_clock(req);

    // A copy, so a handler that registers commands cannot pull itself out from under its own call.
    CommandHandler handler = it->second;
    Json answer = handler(req);
    // A handler may return any JSON value: [1,2] is answered as {"ok":true,"result":[1,2]}.
    if (!answer.is_object()) return Json{{"ok", true}, {"result", std::move(answer)}};
    if (!answer.contains("ok")) answer["ok"] = true;
    // Keeps the rule that a failed answer carries an error text, even when the handler gave none.
    if (answer["ok"] == false && !answer.contains("error")) answer["error"] = cmd + " failed";
    return answer;
}

bool blank(const std::string& line) {
    return std::all_of(line.begin(), line.end(),
                       [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Reads one line of at most `limit` bytes, the newline and a '\r' just before it not counted.
// Returns false at end of input with nothing read; sets too_long (and skips the rest of the
// line) when over the limit.
bool read_line(std::istream& in, std::string& line, std::size_t limit, bool& too_long) {
    line.clear();
    too_long = false;
    // Reads from the buffer directly, which leaves the stream's state alone; that is why the
    // end-of-file flag is set by hand below.
    std::streambuf* buf = in.rdbuf();
    if (!buf) return false;
    bool any = false;
    // One byte of room past the limit, for a '\r' that turns out to end the line.
    auto finish = [&] {
        // With a limit of 5, "hello\r" is stored as 6 bytes and drops to 5, which passes. "hello!"
        // stays at 6 and is too long.
        if (!too_long && !line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > limit) too_long = true;
    };
    for (;;) {
        int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            finish();
            // A last line without a newline is still returned; the call after it reads nothing and
            // returns false.
            return any;
        }
        any = true;
        if (c == '\n') {
            finish();
            return true;
        }
        // Bytes past the limit are read but not stored, so memory stays bounded and the next call
        // starts at the next line.
        if (line.size() <= limit)
            line.push_back(static_cast<char>(c));
        else
            too_long = true;
    }
}

}  // namespace

// ---- registries ---------------------------------------------------------------------------

void register_command(const std::string& name, CommandHandler handler) {
    if (name.empty()) throw std::invalid_argument("register_command: empty command name");
    if (is_builtin(name))
        throw std::invalid_argument("register_command: " + in_quotes(name) + " is a built-in command");
    if (!handler) throw std::invalid_argument("register_command: no handler for " + in_quotes(name));
    // Registering a name again replaces its handler.
    registry().commands[name] = std::move(handler);
}

void register_state_section(const std::string& name, StateSection fn) {
    if (name.empty()) throw std::invalid_argument("register_state_section: empty section name");
    if (std::find(std::begin(kStateKeys), std::end(kStateKeys), name) != std::end(kStateKeys))
        throw std::invalid_argument("register_state_section: " + in_quotes(name) +
                                    " is a key of the state reply");
    if (!fn) throw std::invalid_argument("register_state_section: no function for " + in_quotes(name));
    auto& sections = registry().sections;
    for (auto& [n, f] : sections)
        if (n == name) {
            // Replaced in place, so the section keeps its position in the order.
            f = std::move(fn);
            return;
        }
    sections.emplace_back(name, std::move(fn));
}

void set_boot_hook(BootHook hook) { registry().boot_hook = std::move(hook); }
void set_boot_check(BootCheck check) { registry().boot_check = std::move(check); }

namespace detail {
// Also drops both boot hooks and the quit flag, not just the commands and sections.
void clear_automation_registry() { registry() = Registry{}; }
}  // namespace detail

// ---- argument helpers ---------------------------------------------------------------------

double json_float(float f) {
    // Passed through unchanged; the JSON library writes a number that is not finite as null.
    if (!std::isfinite(f)) return f;
#ifdef __EMSCRIPTEN__
    // The web build's library has no floating-point to_chars.
    return std::strtod(detail::shortest_float_text(f).c_str(), nullptr);
#else
    char buf[32];
    // Goes through the shortest text that reads back as the same float. Widened directly, 0.1f
    // would print as 0.10000000149011612; by way of "0.1" it prints as 0.1.
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
#endif
}

namespace detail {
std::string shortest_float_text(float f) {
    // The fewest significant digits that read back as the same float (printf rounds to the
    // nearest), in the shorter of the plain and the exponent form, plain on a tie.
    char buf[32];
    // Nine significant digits are enough to tell any two floats apart, so the loop ends with an
    // exact text at the latest there.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    std::string text = buf;
    const auto e = text.find('e');
    if (e != std::string::npos && text[e + 1] == '+' && std::floor(f) == f) {
        // A whole number: its plain form carries every digit.
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(f));
        // With one digit 20 prints as "2e+01"; the plain "20" is shorter and wins. 100000 needs
        // six characters against five for "1e+05", so it keeps the exponent.
        if (std::strlen(buf) <= text.size()) text = buf;
    }
    return text;
}
}  // namespace detail

double json_number(const Json& req, const char* field) {
    if (!req.is_object() || !req.contains(field))
        throw std::invalid_argument(std::string("missing field '") + field + "'");
    const Json& v = req[field];
    if (!v.is_number()) throw std::invalid_argument(std::string("field '") + field + "' must be a number");
    double d = v.get<double>();
    // JSON text has no NaN or infinity, but a request built in code can carry one.
    if (!std::isfinite(d))
        throw std::invalid_argument(std::string("field '") + field + "' must be a finite number");
    return d;
}

double json_number_or(const Json& req, const char* field, double fallback) {
    // Only a missing field gives the fallback; one that is present with the wrong type, null
    // included, still throws.
    if (!req.is_object() || !req.contains(field)) return fallback;
    return json_number(req, field);
}

std::string json_string(const Json& req, const char* field) {
    if (!req.is_object() || !req.contains(field))
        throw std::invalid_argument(std::string("missing field '") + field + "'");
    const Json& v = req[field];
    if (!v.is_string()) throw std::invalid_argument(std::string("field '") + field + "' must be a string");
    return v.get<std::string>();
}

int json_int(const Json& req, const char* field) {
    double d = json_number(req, field);
    // The range is tested while the value is a double, because converting one that does not fit an
    // int is undefined. 3.0 gives 3; 3.5 and 2147483648 are refused.
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        throw std::invalid_argument(std::string("field '") + field + "' must be a whole number");
    if (req[field].is_number_integer()) return static_cast<int>(req[field].get<std::int64_t>());
    return static_cast<int>(d);
}

// ---- the protocol -------------------------------------------------------------------------

Json Automation::handle(const Json& request) {
    Json answer;
    std::string cmd;
    bool known = false;
    try {
        if (!request.is_object()) throw std::invalid_argument("a request must be a JSON object");
        auto it = request.find("cmd");
        if (it == request.end()) throw std::invalid_argument("missing field 'cmd'");
        if (!it->is_string()) throw std::invalid_argument("field 'cmd' must be a string");
        cmd = it->get<std::string>();
        // Set before dispatch so the catch blocks know whether to put the command's name before
        // the message. An unknown name is already quoted in its own error.
        known = is_builtin(cmd) || registry().commands.count(cmd) > 0;
        answer = dispatch(cmd, request);
    } catch (const std::exception& e) {
        std::string what = e.what();
        // "object 'Play' is not active" becomes "tap: object 'Play' is not active", while a
        // message that already starts with "tap:" is left alone.
        if (known && what.rfind(cmd + ":", 0) != 0) what = cmd + ": " + what;
        answer = error_answer(what);
    } catch (...) {
        answer = error_answer((known ? cmd + ": " : std::string()) + "unknown exception");
    }
    // A driver may tag requests; the tag comes back so it can match answers.
    if (request.is_object()) {
        auto id = request.find("id");
        // Copied onto failures as well, and over any "id" a handler set itself. Tags of other
        // types are dropped.
        if (id != request.end() && (id->is_string() || id->is_number())) answer["id"] = *id;
    }
    return answer;
}

std::string Automation::handle_line(const std::string& line) {
    try {
        // run() cuts long lines off while reading; this covers callers that pass a line in
        // directly.
        if (line.size() > kMaxLineBytes)
            return dump_answer(error_answer("line too long: " + std::to_string(line.size()) +
                                            " bytes (limit " + std::to_string(kMaxLineBytes) + ")"));
        // An empty result means there is nothing to answer, and run() then writes nothing.
        if (blank(line)) return {};
        Json request;
        try {
            auto depth_guard = [](int depth, Json::parse_event_t, Json&) {
                // Throwing from the callback stops the parse as soon as the nesting passes the
                // limit, before the rest of the request is built.
                if (depth > kMaxJsonDepth) throw std::invalid_argument("request nested too deeply");
                return true;
            };
            request = Json::parse(line, depth_guard);
        } catch (const std::invalid_argument& e) {
            return dump_answer(error_answer(std::string("not a valid request: ") + e.what()));
        } catch (const Json::exception& e) {
            return dump_answer(error_answer(std::string("not valid JSON: ") + e.what()));
        }
        return dump_answer(handle(request));
    } catch (...) {
        // Only running out of memory gets here; the answer is still one line.
        return "{\"ok\":false,\"error\":\"internal error\"}";
    }
}

bool Automation::quit_requested() { return registry().quit; }

int Automation::run(std::istream& in, std::ostream& out) {
    // A quit from an earlier session must not end this one before it reads anything.
    registry().quit = false;
    std::ostream* sink = &out;

#ifdef PELLAVO_POSIX
    // Standard output carries answers only: anything else that writes to it (game code, a
    // library) is sent to standard error, and answers go to a private copy of the descriptor.
    struct FdBuf : std::streambuf {
        int fd;
        explicit FdBuf(int f) : fd(f) {}
        // Loops because a write may take only part of the data. On an error it returns the short
        // count, which marks the stream as failed, and run() checks for that.
        std::streamsize xsputn(const char* s, std::streamsize n) override {
            std::streamsize done = 0;
            while (done < n) {
                ssize_t w = ::write(fd, s + done, static_cast<std::size_t>(n - done));
                if (w < 0) {
                    if (errno == EINTR) continue;
                    return done;
                }
                done += w;
            }
            return done;
        }
        // The buffer has no storage, so characters written singly, such as the newline after an
        // answer, come through here.
        int overflow(int c) override {
            if (c == traits_type::eof()) return 0;
            char ch = static_cast<char>(c);
            return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
        }
    };
    int saved_stdout = -1;
    std::unique_ptr<FdBuf> fdbuf;
    std::unique_ptr<std::ostream> fdout;
    // Done only for the real standard output; a caller's own stream, such as a string stream, is
    // used as it is.
    if (&out == &std::cout) {
        // Both libraries' buffers are emptied first, so text written earlier still reaches
        // standard output rather than following the redirect.
        std::cout.flush();
        std::fflush(stdout);
        saved_stdout = ::dup(STDOUT_FILENO);
        // From here descriptor 1 leads to standard error and the saved copy is the only way to the
        // driver. If the redirect fails, the copy is closed and answers go through `out` as usual.
        if (saved_stdout >= 0 && ::dup2(STDERR_FILENO, STDOUT_FILENO) >= 0) {
            fdbuf = std::make_unique<FdBuf>(saved_stdout);
            fdout = std::make_unique<std::ostream>(fdbuf.get());
            sink = fdout.get();
        } else if (saved_stdout >= 0) {
            ::close(saved_stdout);
            saved_stdout = -1;
        }
    }
    // A reader that went away ends the session instead of killing the process.
    auto old_pipe = std::signal(SIGPIPE, SIG_IGN);
#endif

    log_info("automation: reading requests, one JSON object per line");
    int code = 0;
    std::string line;
    bool too_long = false;
    // The flag is tested before reading, so after a quit the loop does not wait for another line.
    while (!registry().quit && read_line(in, line, kMaxLineBytes, too_long)) {
        std::string answer = too_long ? dump_answer(error_answer("line too long (limit " +
                                                                 std::to_string(kMaxLineBytes) + " bytes)"))
                                      : handle_line(line);
        if (answer.empty()) continue;
        *sink << answer << '\n';
        // Flushed after each answer, as the driver may wait for it before sending its next
        // request.
        sink->flush();
        // With SIGPIPE ignored, a reader that has gone shows up here as a failed write, and the
        // session ends with code 1.
        if (!*sink) {
            log_error("automation: cannot write answers; stopping");
            code = 1;
            break;
        }
    }

#ifdef PELLAVO_POSIX
    std::signal(SIGPIPE, old_pipe);
    if (saved_stdout >= 0) {
        // Text still buffered by game code is pushed out while descriptor 1 leads to standard
        // error; after the restore it would land among the answers.
        std::cout.flush();
        std::fflush(stdout);
        fdout.reset();
        ::dup2(saved_stdout, STDOUT_FILENO);
        ::close(saved_stdout);
    }
#endif
    return code;
}

}  // namespace pellavo
