/*
 * Builds each diagnostic as one "level: message" line for standard error, with an optional copy
 * kept in memory. The verbose flag and the capture buffer share one static state, made on first
 * use and not locked here.
 */
#include "platform/log.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pellavo {

namespace {
struct LogState {
    bool verbose = false;
    bool capturing = false;
    std::vector<std::string> captured;
    LogState() {
        const char* v = std::getenv("PELLAVO_VERBOSE");
        verbose = v && std::strcmp(v, "1") == 0;
    }
};
LogState& state() {
    static LogState s;
    return s;
}
const char* level_name(LogLevel l) {
    switch (l) {
        case LogLevel::debug:
            return "debug";
        case LogLevel::info:
            return "info";
        case LogLevel::warning:
            return "warning";
        case LogLevel::error:
            return "error";
    }
    return "info";
}
}  // namespace

void log(LogLevel level, const std::string& message) {
    auto& s = state();
    std::string line = std::string(level_name(level)) + ": " + message;
    // Shown, not cut at: a NUL inside a message (from a file or a request) would end the line.
    for (std::size_t at = 0; (at = line.find('\0', at)) != std::string::npos;) line.replace(at, 1, "\\0");
    // Stored before the debug check and the newline, so a debug line is captured even when it is
    // not printed, and captured lines carry no line end.
    if (s.capturing) s.captured.push_back(line);
    if (level == LogLevel::debug && !s.verbose) return;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void set_log_verbose(bool verbose) { state().verbose = verbose; }

void start_log_capture() {
    state().captured.clear();
    state().capturing = true;
}

std::vector<std::string> stop_log_capture() {
    state().capturing = false;
    // Hands the buffer to the caller; start_log_capture() clears what remains before the next
    // capture.
    return std::move(state().captured);
}

const std::vector<std::string>& captured_log() { return state().captured; }

}  // namespace pellavo
