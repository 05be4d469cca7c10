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
    std::string title = "Pellavo";
    // With a screenshot file: run `frames` frames at fixed 1/60 s steps, write the last one as a
    // PNG and return. Without: run until the window closes (frames > 0 stops after that many).
    std::string screenshot;
    int frames = 0;
    // Called at the start of every frame, before events are read, with the frame's index (tests
    // push input events here).
    std::function<void(int frame)> before_frame;
};

// Exit codes of run().
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitNoDisplay = 2;

// Whether a display can be expected: a video driver was named, or X11 or Wayland is there.
bool display_expected();
// The one line printed when there is no display.
std::string no_display_message(const std::string& detail = {});

// Opens the window and runs. `start` is called once the window exists: it boots the engine and
// loads the first scene. Returns a process exit code (kExitNoDisplay without a display).
int run(const HostOptions& options, const std::function<void()>& start);

}  // namespace pellavo::sdl
