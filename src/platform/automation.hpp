#pragma once
// The automation protocol: one JSON object per line in, exactly one JSON object per line out.
// Built-in commands: boot, advance, tap, tap_point, objects, state, set_clock, quit. Game code
// adds commands and sections of the state reply through the registries below. Everything it
// reports is read from the live objects.
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

namespace pellavo {

using Json = nlohmann::json;

// A command handler gets the whole request and answers a JSON object. Throwing
// std::invalid_argument (or any std::exception) answers {"ok":false,"error":what()}.
// Registering a name again replaces its handler; built-in names throw std::invalid_argument.
using CommandHandler = std::function<Json(const Json& request)>;
void register_command(const std::string& name, CommandHandler handler);

// A section of the state reply: state[name] = fn(). The reply's own keys (ok, error, id, scene,
// time, unscaled_time, frame, now) throw std::invalid_argument.
using StateSection = std::function<Json()>;
void register_state_section(const std::string& name, StateSection fn);

// Game hook run by boot after the engine is reset and before the scene loads; gets the request
// (so it can read fields such as "level"). Returns the scene to load when the request names none.
using BootHook = std::function<std::string(const Json& request)>;
void set_boot_hook(BootHook hook);

// Game check run by boot before anything is reset or written: throws std::invalid_argument for
// a bad game field (such as "level"), and returns the scene the boot hook will choose for this
// request ("" = no preference), so that an unknown one is refused while nothing has changed. A
// refused boot leaves the running game and the data directory as they were.
using BootCheck = std::function<std::string(const Json& request)>;
void set_boot_check(BootCheck check);

class Automation {
  public:
    // Longest request line accepted, in bytes (longer lines answer an error).
    static constexpr std::size_t kMaxLineBytes = 1 << 20;
    // Answers one line. Never throws. A blank line (only whitespace) is not a request: the
    // answer is the empty string and run() writes nothing for it.
    static std::string handle_line(const std::string& line);
    static Json handle(const Json& request);
    static bool quit_requested();
    // Reads lines until end of input or quit; returns the process exit code.
    static int run(std::istream& in, std::ostream& out);
};

// Argument helpers for handlers: throw std::invalid_argument naming the field.
double json_number(const Json& req, const char* field);
double json_number_or(const Json& req, const char* field, double fallback);
std::string json_string(const Json& req, const char* field);
int json_int(const Json& req, const char* field);

// A float for people and scripts to read: its shortest decimal form (-7.6, not
// -7.599999904632568).
double json_float(float f);

namespace detail {
// Forgets registered commands, state sections and the boot hook, and clears the quit request
// (tests).
void clear_automation_registry();
// The shortest decimal text that reads back as `f` (finite), without std::to_chars: what
// json_float uses where the library has no floating-point to_chars.
std::string shortest_float_text(float f);
}  // namespace detail

}  // namespace pellavo
