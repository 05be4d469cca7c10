#pragma once
// Diagnostics go to standard error (standard output belongs to the automation protocol).
// Tests can capture the lines.
#include <string>
#include <vector>

namespace pellavo {

enum class LogLevel { debug, info, warning, error };

void log(LogLevel level, const std::string& message);
inline void log_debug(const std::string& m) { log(LogLevel::debug, m); }
inline void log_info(const std::string& m) { log(LogLevel::info, m); }
inline void log_warning(const std::string& m) { log(LogLevel::warning, m); }
inline void log_error(const std::string& m) { log(LogLevel::error, m); }

// Lines at debug level are printed only when verbose (PELLAVO_VERBOSE=1).
void set_log_verbose(bool verbose);
// Capture every line (all levels) for inspection; stop_log_capture() returns them.
void start_log_capture();
std::vector<std::string> stop_log_capture();
const std::vector<std::string>& captured_log();

}  // namespace pellavo
