/*
 * Reads wall time from a steady clock against a mark set during static initialisation, and CPU
 * time from std::clock() or getrusage(), all in milliseconds.
 */
#include "platform/sdl/host_clock.hpp"

#include <sys/resource.h>

#include <chrono>
#include <ctime>

namespace pellavo::sdl {

namespace {
// Set while the program's globals are made, before main.
const auto g_process_start = std::chrono::steady_clock::now();
}  // namespace

long ms_since_start() {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - g_process_start)
                                 .count());
}
double cpu_ms() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
double cpu_ms_with_children() {
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    // Counts only children that have ended and been waited for.
    getrusage(RUSAGE_CHILDREN, &children);
    // Whole seconds plus microseconds: 2 s and 500000 us give 2500 ms.
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(self.ru_utime) + ms(self.ru_stime) + ms(children.ru_utime) + ms(children.ru_stime);
}

}  // namespace pellavo::sdl
