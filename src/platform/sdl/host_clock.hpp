#pragma once
// The desktop host's own clocks, for its PELLAVO_VERBOSE=1 milestones (bench/desktop.sh reads
// them): wall time since the process started, and CPU time.

namespace pellavo::sdl {

// Milliseconds of wall time since about when the process started.
long ms_since_start();
// This process's CPU (every thread) in milliseconds.
double cpu_ms();
// The same with the CPU of its children that ended (the GL probe): what it cost from exec.
double cpu_ms_with_children();

}  // namespace pellavo::sdl
