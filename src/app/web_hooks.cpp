// The page's way into the running game (web build only): the automation state and the solver's
// answer for the board, read-only.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>

#include "platform/automation.hpp"

extern "C" EMSCRIPTEN_KEEPALIVE const char* pellavo_query(const char* request) {
    static std::string answer;
    // Only the commands that read (solve works on a copy of the board): one that steps frames
    // would run a frame inside the host's.
    const pellavo::Json req = pellavo::Json::parse(request ? request : "", nullptr, false);
    const bool reads = req.is_object() && req.contains("cmd") &&
                       (req["cmd"] == "state" || req["cmd"] == "objects" || req["cmd"] == "solve");
    answer = reads ? pellavo::Automation::handle_line(request)
                   : std::string(R"({"ok":false,"error":"query: only state, objects and solve"})");
    return answer.c_str();
}
#endif
