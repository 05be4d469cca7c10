#pragma once
// The desktop host: a window, the frame loop, mouse input as pointer events, drawing, and the
// screenshot mode used by tests under the offscreen video driver.
#include <functional>
#include <string>

namespace pellavo::sdl {

struct HostOptions {
    int width = 1600;  // window size at start (points)
    int height = 900;
    bool fit_display = true;  // shrink the size (keeping 16:9) when the desktop is smaller
    bool fullscreen = false;
    // Open where the last run's window was (its size, place and full screen, from the
    // key-value store, fitted to the screens present). Without a screenshot the window's place
    // is stored at exit either way.
    bool remember_place = false;
    std::string title = "Pellavo";
    // How this copy is started without a window, for the no-display message: a source tree has
    // its scripts, an installed copy only the program.
    std::string headless_command = "scripts/play --headless";
    // With a screenshot file: run `frames` frames at fixed 1/60 s steps, write the last one as a
    // PNG and return. Without: run until the window closes; frames > 0 stops after that many
    // turns of the loop, seconds > 0 after that much real time.
    std::string screenshot;
    int frames = 0;
    double seconds = 0;
    // Renderer: "auto" (the accelerated one unless it is a software GL driver, then SDL's
    // software renderer), "software", or an SDL render driver name ("opengl", "opengles2").
    std::string renderer = "auto";
    // The software renderer draws again only what changed; off draws every frame whole.
    bool partial_redraw = true;
    // Called at the start of every turn of the loop, before events are read, with the turn's
    // index (tests push input events here). With it the loop turns at least every 1/60 s even
    // at rest, so a turn's index stays a frame's.
    std::function<void(int frame)> before_frame;
    // What the loop did, for tests and benchmarks.
    struct Stats {
        int turns = 0;
        int steps = 0;     // engine frames
        int presents = 0;  // frames drawn and shown
    };
    Stats* stats = nullptr;
};

// Exit codes of run().
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitNoDisplay = 2;

// Whether a display can be expected: a video driver was named, or X11 or Wayland is there.
bool display_expected();
// The one line printed when there is no display.
std::string no_display_message(const std::string& detail = {},
                               const std::string& headless_command = "scripts/play --headless");

// Opens the window and runs. `start` is called once the window exists: it boots the engine and
// loads the first scene. Returns a process exit code (kExitNoDisplay without a display).
int run(const HostOptions& options, const std::function<void()>& start);

// Asks the running window to close, as its close button would.
void request_quit();

// Draws the current frame of the engine's world, whole, with the software renderer into a
// width x height picture and writes it as PNG; needs no window. Returns "" or what went wrong.
std::string write_frame_png(const std::string& file, int width, int height);

}  // namespace pellavo::sdl
