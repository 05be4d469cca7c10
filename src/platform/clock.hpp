#pragma once
// Wall time (Unix seconds). Normally the system clock; tests and the automation protocol fix it
// to a value, after which it advances with unscaled engine time.
namespace pellavo {

double wall_clock_now();
void set_wall_clock(double unix_seconds);  // fixes the clock to this value
void use_system_clock();
namespace detail {
void advance_wall_clock(double seconds);
}

}  // namespace pellavo
