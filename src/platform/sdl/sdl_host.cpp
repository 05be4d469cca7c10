#include "platform/sdl/sdl_host.hpp"

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <SDL_image.h>
#include <SDL_ttf.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/notifications.hpp"
#include "platform/resources.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_draw.hpp"

namespace pellavo::sdl {

namespace {

// The engine's name for a key: what game code binds its keys to.
KeyPress key_press(const SDL_Keysym& k) {
    KeyPress p;
    p.ctrl = (k.mod & (KMOD_CTRL | KMOD_GUI)) != 0;  // the command key counts as Control
    p.shift = (k.mod & KMOD_SHIFT) != 0;
    p.alt = (k.mod & KMOD_ALT) != 0;
    switch (k.sym) {
        case SDLK_ESCAPE:
            p.name = "escape";
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            p.name = "enter";
            break;
        case SDLK_SPACE:
            p.name = "space";
            break;
        case SDLK_TAB:
            p.name = "tab";
            break;
        case SDLK_LEFT:
            p.name = "left";
            break;
        case SDLK_RIGHT:
            p.name = "right";
            break;
        case SDLK_UP:
            p.name = "up";
            break;
        case SDLK_DOWN:
            p.name = "down";
            break;
        case SDLK_BACKSPACE:
            p.name = "backspace";
            break;
        default:
            if ((k.sym >= SDLK_a && k.sym <= SDLK_z) || (k.sym >= SDLK_0 && k.sym <= SDLK_9))
                p.name = std::string(1, static_cast<char>(k.sym));
            // Other keys have no name: they only count as "some key".
    }
    return p;
}

constexpr float kMaxFrameDt = 0.1f;  // a stall (window drag, breakpoint) does not jump the game
constexpr double kFallbackFps = 60;
constexpr double kHiddenFrame = 0.05;
// At rest the loop still looks up now and then (a clock the engine cannot see, such as the
// wall clock turning a day); each look costs next to nothing.
constexpr double kIdleWake = 1.0;

// Milestones of a desktop run (PELLAVO_VERBOSE=1) count from about when the process started.
const auto g_process_start = std::chrono::steady_clock::now();
long ms_since_start() {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - g_process_start)
                                 .count());
}
double cpu_ms() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
// All of this process's CPU, its children's that ended included (the GL probe): what it cost
// from exec.
double cpu_ms_with_children() {
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(self.ru_utime) + ms(self.ru_stime) + ms(children.ru_utime) + ms(children.ru_stime);
}

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// SDL, its image and font libraries, the window and the renderer, closed in reverse.
struct Session {
    bool sdl = false, ttf = false, img = false, audio = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    ~Session() {
        // The mixer's device belongs to this SDL session; go back to the null device first.
        if (audio) set_audio_device(nullptr);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (img) IMG_Quit();
        if (ttf) TTF_Quit();
        if (sdl) SDL_Quit();
    }
};

// The biggest 16:9 size from the list that fits the desktop, so a small screen still gets a
// window it can show whole.
void fit_to_display(int& w, int& h) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    const int sizes[][2] = {{w, h}, {1600, 900}, {1280, 720}, {960, 540}};
    for (auto& s : sizes) {
        if (s[0] <= usable.w * 0.95 && s[1] <= usable.h * 0.92) {
            w = s[0];
            h = s[1];
            return;
        }
    }
    w = 960;
    h = 540;
}

void set_window_icon(SDL_Window* window) {
    std::string file = (assets_dir() / "Textures/Icon/app_icon.png").string();
    if (SDL_Surface* icon = IMG_Load(file.c_str())) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

// The GL_RENDERER string of the renderer's current GL context, empty when it has none.
std::string gl_renderer_string() {
    if (!SDL_GL_GetCurrentContext()) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* v = get ? get(kGlRenderer) : nullptr;
    return v ? reinterpret_cast<const char*>(v) : std::string();
}

// GL drivers that draw on the CPU: through them every frame costs more than SDL's own software
// renderer drawing straight into the window's pixels.
bool software_gl(const std::string& gl) {
    std::string low;
    for (char c : gl) low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (low.find(name) != std::string::npos) return true;
    return false;
}

// The GL_RENDERER string a GL context on this display gets, asked in a short-lived child
// process: loading a GL driver only to learn that it draws on the CPU would leave its tens of
// megabytes in this one. Empty when it cannot be told.
std::string probe_gl_renderer() {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {};
    }
    if (pid == 0) {
        close(fds[0]);
        std::string gl;
        if (SDL_Init(SDL_INIT_VIDEO) == 0)
            if (SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL))
                if (SDL_GL_CreateContext(w)) gl = gl_renderer_string();
        if (!gl.empty() && write(fds[1], gl.data(), gl.size()) < 0) gl.clear();
        _exit(0);
    }
    close(fds[1]);
    std::string gl;
    char buf[256];
    pollfd pfd{fds[0], POLLIN, 0};
    // A driver that hangs does not hold up the game: after 3 s it is left unknown.
    while (poll(&pfd, 1, 3000) > 0) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        gl.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return gl;
}

int driver_index(const std::string& name) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && name == info.name) return i;
    }
    return -1;
}

// The renderer for the window, by `choice` ("auto", "software" or an SDL driver name), with
// one log line on which one and why. The window is made once, with GL where GL may draw.
SDL_Renderer* make_renderer(SDL_Window* window, bool vsync, const std::string& choice,
                            const std::string& why_software) {
    const Uint32 flags = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    std::string why;
    SDL_Renderer* r = nullptr;
    // The software renderer draws into the window's pixels: plain memory (see run()).
    auto software = [&] {
        return SDL_CreateRenderer(window, driver_index("software"), SDL_RENDERER_SOFTWARE);
    };
    if (choice == "software") {
        r = software();
        why = why_software.empty() ? "asked for" : why_software;
    } else if (choice != "auto") {
        const int index = driver_index(choice);
        if (index < 0) {
            log_warning("desktop: no renderer '" + choice + "'; choosing one");
        } else {
            r = SDL_CreateRenderer(window, index, flags);
            if (r) why = "asked for";
        }
    }
    if (!r && choice != "software") {
        r = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED);
        if (r) {
            const std::string gl = gl_renderer_string();
            SDL_RendererInfo info;
            const bool is_software =
                SDL_GetRendererInfo(r, &info) == 0 && std::string_view(info.name) == "software";
            if (choice == "auto" && software_gl(gl)) {
                SDL_DestroyRenderer(r);
                r = software();
                why = "the GL driver draws on the CPU (" + gl + ")";
            } else if (is_software) {
                why = env_set("SDL_RENDER_DRIVER") ? "SDL_RENDER_DRIVER names it" : "no accelerated renderer";
            } else {
                why = gl.empty() ? "accelerated" : "accelerated (" + gl + ")";
            }
        }
    }
    if (!r) {
        r = software();
        why = "no accelerated renderer";
    }
    if (!r) return nullptr;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) == 0) {
        const bool got_vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        log_info(std::string("desktop: renderer ") + info.name +
                 (got_vsync ? " with vsync" : " without vsync") + ": " + why);
    }
    return r;
}

bool save_screenshot(SDL_Renderer* r, const std::string& file) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        log_error(std::string("screenshot: ") + SDL_GetError());
        return false;
    }
    bool ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    if (!ok) log_error(std::string("screenshot: cannot read the frame: ") + SDL_GetError());
    if (ok && IMG_SavePNG(s, file.c_str()) != 0) {
        log_error("screenshot: cannot write " + file + ": " + IMG_GetError());
        ok = false;
    }
    SDL_FreeSurface(s);
    if (ok) log_info("screenshot: wrote " + file + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
    return ok;
}

// Window points -> renderer pixels (they differ on high-DPI screens).
float pixels_per_point(SDL_Window* w, SDL_Renderer* r) {
    int ww = 0, wh = 0, rw = 0, rh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GetRendererOutputSize(r, &rw, &rh);
    return ww > 0 ? static_cast<float>(rw) / ww : 1.f;
}

// Full screen and back. Without a window manager the desktop's full screen is asked for and
// never happens (SDL reports it done all the same); the window then covers its display itself,
// borderless, and gets its old place and size back on the next press. A window manager is known
// by the frame it draws around the window.
struct WindowedPlace {
    bool covering = false;
    int x = 0, y = 0, w = 0, h = 0;
};
WindowedPlace g_windowed;

void toggle_full_screen(SDL_Window* window) {
    if (g_windowed.covering) {
        g_windowed.covering = false;
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, g_windowed.w, g_windowed.h);
        SDL_SetWindowPosition(window, g_windowed.x, g_windowed.y);
        return;
    }
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        if (SDL_SetWindowFullscreen(window, 0) != 0)
            log_warning(std::string("desktop: full screen: ") + SDL_GetError());
        return;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool managed = SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
                         (top > 0 || left > 0 || bottom > 0 || right > 0);
    if (managed && SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) return;
    SDL_Rect display{};
    const int index = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) != 0) {
        log_warning(std::string("desktop: full screen: ") + SDL_GetError());
        return;
    }
    WindowedPlace place{true};
    SDL_GetWindowPosition(window, &place.x, &place.y);
    SDL_GetWindowSize(window, &place.w, &place.h);
    g_windowed = place;
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, display.x, display.y);
    SDL_SetWindowSize(window, display.w, display.h);
}

// Feeds one event to the engine; false when the window is to close.
bool handle_event(const SDL_Event& e, SDL_Window* window, SDL_Renderer* renderer, const Drawer& drawer) {
    auto to_ref = [&](int x, int y) {
        return window_to_reference(drawer.viewport(), Vec2{static_cast<float>(x), static_cast<float>(y)},
                                   pixels_per_point(window, renderer));
    };
    switch (e.type) {
        case SDL_QUIT:
            notify_focus(false);  // leaving counts as losing the focus
            return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                notify_focus(false);
                return false;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                notify_focus(false);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                notify_focus(true);
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                toggle_full_screen(window);
            } else if (e.key.keysym.sym == SDLK_q && (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0 &&
                       !e.key.repeat) {
                return false;  // Ctrl+Q quits like closing the window
            } else if (!e.key.repeat) {
                input_key(key_press(e.key.keysym));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) input_pointer_down(to_ref(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) input_pointer_up(to_ref(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            input_pointer_move(to_ref(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEWHEEL: {  // towards the user or to the right is forward
            int flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1, x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            if (e.wheel.x != 0 || e.wheel.y != 0)
                input_wheel(to_ref(x, y), static_cast<float>(flip * (e.wheel.x - e.wheel.y)));
            break;
        }
        default:
            break;
    }
    return true;
}

}  // namespace

bool display_expected() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#endif
    return env_set("SDL_VIDEODRIVER") || env_set("DISPLAY") || env_set("WAYLAND_DISPLAY");
}

std::string no_display_message(const std::string& detail, const std::string& headless_command) {
    std::string m = "pellavo: no display";
    if (!detail.empty()) m += " (" + detail + ")";
    return m + "; run `" + headless_command +
           "` for the automation protocol, start it under xvfb-run, or set SDL_VIDEODRIVER=offscreen";
}

int run(const HostOptions& options, const std::function<void()>& start) {
    if (!display_expected()) {
        std::fprintf(
            stderr, "%s\n",
            no_display_message("neither DISPLAY nor WAYLAND_DISPLAY is set", options.headless_command)
                .c_str());
        return kExitNoDisplay;
    }
    // Left to itself SDL falls back to its offscreen driver when no X or Wayland server answers,
    // and the game would run in a window nobody sees. Unless a driver is named, try only the
    // display systems the environment points at.
    const bool driver_named = env_set("SDL_VIDEODRIVER");
#ifndef __EMSCRIPTEN__  // the page has one video driver
    if (!driver_named) {
        std::string drivers;
        if (env_set("WAYLAND_DISPLAY")) drivers = "wayland";
        if (env_set("DISPLAY")) drivers += drivers.empty() ? "x11" : ",x11";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
#endif
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // When the software renderer draws, the window's pixels are plain memory shown as they
    // are, not a GL texture uploaded every frame (which on a software GL driver costs more
    // than the drawing).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Left to choose, find out first whether GL would draw on the CPU: then the window is made
    // without GL and the software renderer draws.
    std::string renderer = options.renderer, why_software;
    const char* video = std::getenv("SDL_VIDEODRIVER");
#ifdef __EMSCRIPTEN__
    const bool real_display = false;  // the page's GL is the browser's: nothing to probe
    (void)video;
#else
    const bool real_display =
        !video || (std::string_view(video) != "offscreen" && std::string_view(video) != "dummy");
#endif
    if (renderer == "auto" && real_display && !env_set("SDL_RENDER_DRIVER")) {
        const std::string gl = probe_gl_renderer();
        if (software_gl(gl)) {
            renderer = "software";
            why_software = "the GL driver draws on the CPU (" + gl + ")";
        }
    }
    Session s;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::string why = "video: " + std::string(SDL_GetError());
        if (!driver_named) {
            why = "cannot reach the display server at";
            if (env_set("WAYLAND_DISPLAY"))
                why += std::string(" WAYLAND_DISPLAY=") + std::getenv("WAYLAND_DISPLAY");
            if (env_set("DISPLAY")) why += std::string(" DISPLAY=") + std::getenv("DISPLAY");
        }
        SDL_Quit();
        std::fprintf(stderr, "%s\n", no_display_message(why, options.headless_command).c_str());
        return kExitNoDisplay;
    }
    s.sdl = true;
    if (const char* d = SDL_GetCurrentVideoDriver();
        !driver_named && d && (std::string_view(d) == "offscreen" || std::string_view(d) == "dummy")) {
        std::fprintf(stderr, "%s\n",
                     no_display_message("no X or Wayland server answered", options.headless_command).c_str());
        return kExitNoDisplay;
    }
    if (TTF_Init() != 0)
        log_error(std::string("desktop: fonts unavailable: ") + TTF_GetError());
    else
        s.ttf = true;
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
        log_error(std::string("desktop: PNG loading unavailable: ") + IMG_GetError());
    else
        s.img = true;

    const bool shooting = !options.screenshot.empty();
    int w = options.width, h = options.height;
    if (!shooting && options.fit_display) fit_to_display(w, h);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // A GL renderer made for a window without GL replaces the window with another: ask for GL
    // at once unless the software renderer is wanted anyway.
    const char* env_driver = std::getenv("SDL_RENDER_DRIVER");
    const bool wants_software =
        renderer == "software" || (env_driver && std::string_view(env_driver) == "software");
    if (!wants_software) flags |= SDL_WINDOW_OPENGL;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    s.window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!s.window) {
        std::fprintf(
            stderr, "%s\n",
            no_display_message(std::string("window: ") + SDL_GetError(), options.headless_command).c_str());
        return kExitNoDisplay;
    }
    log_debug("desktop: window made after " + std::to_string(ms_since_start()) + " ms");
    SDL_SetWindowMinimumSize(s.window, 480, 270);
    set_window_icon(s.window);
    s.renderer = make_renderer(s.window, !shooting, renderer, why_software);
    if (!s.renderer) {
        log_error(std::string("desktop: no renderer: ") + SDL_GetError());
        return kExitFailed;
    }
    Drawer drawer(s.renderer);
    drawer.set_partial(options.partial_redraw);
    // No sound card is not an error: the game goes on silent (the device logs one line).
    s.audio = true;
    install_sdl_audio();

    try {
        start();
    } catch (const std::exception& e) {
        log_error(std::string("desktop: the game failed to start: ") + e.what());
        return kExitFailed;
    }

    // Screenshot runs step fixed frames and draw each. A window draws only when something
    // changed: between changes it sleeps in SDL_WaitEventTimeout until input or the engine's
    // next timer, and the time slept passes in the engine without frames. While frames run,
    // vsync paces them; without it (or when the driver ignores it) the loop sleeps off what
    // is left of a 60 fps frame, so it never spins.
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const double min_frame = 1.0 / kFallbackFps;
    const Uint64 began = SDL_GetPerformanceCounter();
    Uint64 last = began;
    Uint64 rate_mark = last;
    std::uint64_t drawn_revision = 0;
    bool must_draw = true;  // the first frame, an expose, a resize
    bool was_idle = false;  // the last turn ended with nothing going on
    // For PELLAVO_VERBOSE=1 runs (bench/desktop.sh): when the scene first came to rest, that
    // is stayed idle for a second, with the frames and CPU it took to get there.
    bool rested = false;
    double first_cpu = 0;
    struct Calm {
        Uint64 at = 0;
        long ms = 0;
        int presents = 0;
        int steps = 0;
        double cpu = 0;
        double cpu_all = 0;  // from exec, children included
        bool on = false;     // the board has been calm since `at`
    };
    Calm calm;
    Calm last_rest;  // for the later rests' lines
    Uint64 idle_since = 0;
    bool undrawn_dropped = false;
    HostOptions::Stats local_stats;
    HostOptions::Stats& stats = options.stats ? *options.stats : local_stats;
    int frame = 0;
    try {
        for (;; ++stats.turns) {
            if (options.before_frame) options.before_frame(stats.turns);
            bool open = true, input = false;
            auto take = [&](const SDL_Event& e) {
                if (!handle_event(e, s.window, s.renderer, drawer)) open = false;
                if (e.type == SDL_WINDOWEVENT &&
                    (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                     e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                     e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)) {
                    must_draw = true;
                    drawer.invalidate();
                }
                if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
                    e.type == SDL_MOUSEMOTION || e.type == SDL_KEYDOWN)
                    input = true;
            };
            SDL_Event e;
            const double work_in = shooting ? 0 : Engine::next_work_in();
            if (!shooting && !must_draw && work_in > 0) {
                // Nothing going on: sleep until an event or the next timer.
                double wait = std::min(work_in, kIdleWake);
                if (options.before_frame) wait = std::min(wait, min_frame);
                if (options.seconds > 0)
                    wait = std::min(
                        wait, std::max(0.0, options.seconds - (SDL_GetPerformanceCounter() - began) / freq));
                if (SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(wait * 1000)))) take(e);
            }
            while (SDL_PollEvent(&e)) take(e);
            if (!open) break;

            const Uint64 now = SDL_GetPerformanceCounter();
            if (options.seconds > 0 && (now - began) / freq >= options.seconds) break;
            if (was_idle) {
                // Nothing ran since: the time slept passes at rest, up to a frame's worth is
                // kept for the frame that comes next.
                const double elapsed = (now - last) / freq;
                const double keep = std::min(elapsed, min_frame);
                Engine::skip_idle(elapsed - keep);
                last = now - static_cast<Uint64>(keep * freq);
            }
            const double pending = (now - last) / freq;
            const bool step = shooting || input || Engine::next_work_in() <= pending;
            if (step) {
                float dt = shooting ? kFixedStep : static_cast<float>(pending);
                last = now;
                Engine::step(std::clamp(dt, 0.f, kMaxFrameDt));
                ++stats.steps;
                ++frame;
            }
            was_idle = !shooting && Engine::next_work_in() > 0;

            if (shooting) {
                drawer.draw_frame();
                if (frame >= std::max(1, options.frames))
                    return save_screenshot(s.renderer, options.screenshot) ? kExitOk : kExitFailed;
                SDL_RenderPresent(s.renderer);
                ++stats.presents;
                continue;
            }
            if (must_draw || Engine::revision() != drawn_revision) {
                drawn_revision = Engine::revision();
                must_draw = false;
                drawer.draw_frame();
                SDL_RenderPresent(s.renderer);
#ifdef __EMSCRIPTEN__
                // The page counts frames and their cost (the loading bar goes at the first).
                EM_ASM(
                    {
                        if (Module.pellavoFrame) Module.pellavoFrame($0);
                    },
                    (SDL_GetPerformanceCounter() - now) * 1000.0 / freq);
#endif
                if (++stats.presents == 1) {
                    first_cpu = cpu_ms();
                    log_debug("desktop: first frame shown after " + std::to_string(ms_since_start()) + " ms");
                }
            }
            if (stats.presents > 0) {
                if (!was_idle) {
                    calm.on = false;
                } else if (!calm.on) {
                    calm = Calm{now,         ms_since_start(),     stats.presents,
                                stats.steps, cpu_ms() - first_cpu, cpu_ms_with_children(),
                                true};
                } else if ((now - calm.at) / freq >= 1.0 && calm.presents != last_rest.presents) {
                    char line[240];
                    if (!rested)
                        std::snprintf(
                            line, sizeof line,
                            "desktop: at rest after %ld ms: %d frames drawn, %.0f ms of CPU since the "
                            "first; %d engine steps; %.0f ms of CPU since exec",
                            calm.ms, calm.presents, calm.cpu, calm.steps, calm.cpu_all);
                    else
                        std::snprintf(line, sizeof line,
                                      "desktop: at rest again after %ld ms: %d frames drawn, %.1f ms of CPU "
                                      "since the last rest",
                                      calm.ms, calm.presents - last_rest.presents,
                                      calm.cpu_all - last_rest.cpu_all);
                    log_debug(line);
                    rested = true;
                    last_rest = calm;
                }
            }
            // A second at rest: images decoded ahead for draws that have not come are let go.
            if (!was_idle) {
                idle_since = 0;
                undrawn_dropped = false;
            } else if (idle_since == 0) {
                idle_since = now;
            } else if (!undrawn_dropped && (now - idle_since) / freq >= 1.0) {
                undrawn_dropped = true;
                const std::size_t freed = drawer.drop_undrawn_images();
#ifdef __GLIBC__
                malloc_trim(0);  // hand the freed pages back; the heap keeps them otherwise
#endif
                if (freed > 0)
                    log_debug("desktop: at rest, freed " + std::to_string(freed >> 20) +
                              " MB of images decoded ahead and scaled copies");
            }
            if (options.frames > 0 && stats.turns + 1 >= options.frames) break;

            if (step) {
                const double spent = (SDL_GetPerformanceCounter() - now) / freq;
                // A minimised window shows nothing: tick slowly.
                const bool hidden =
                    (SDL_GetWindowFlags(s.window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
                const double left = (hidden ? kHiddenFrame : min_frame) - spent;
                if (left > 0.002 && !was_idle) SDL_Delay(static_cast<Uint32>(left * 1000));
#ifdef __EMSCRIPTEN__
                // The page shows a frame and passes input only while the loop gives way.
                else if (!was_idle)
                    emscripten_sleep(0);
#endif
                // Frame rate now and then, for PELLAVO_VERBOSE=1 runs.
                if (frame % 600 == 0) {
                    const double secs = (SDL_GetPerformanceCounter() - rate_mark) / freq;
                    rate_mark = SDL_GetPerformanceCounter();
                    log_debug("desktop: " + std::to_string(static_cast<int>(600 / secs + 0.5)) + " frames/s");
                    for (const std::string& why : Engine::busy_with()) log_debug("desktop: busy: " + why);
                }
            }
        }
    } catch (const std::exception& e) {
        log_error(std::string("desktop: game code failed in frame ") + std::to_string(frame) + ": " +
                  e.what());
        return kExitFailed;
    }
    return kExitOk;
}

std::string write_frame_png(const std::string& file, int width, int height) {
    // Text and PNG loading, as the window has them; started once and kept for the process.
    static const bool ttf = TTF_WasInit() || TTF_Init() == 0;
    static const bool img = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (!img) return std::string("PNG support unavailable: ") + IMG_GetError();
    if (!ttf)
        log_warning(std::string("screenshot: fonts unavailable, texts are not drawn: ") + TTF_GetError());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return std::string("no picture: ") + SDL_GetError();
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        SDL_FreeSurface(surface);
        return std::string("no renderer: ") + SDL_GetError();
    }
    {
        Drawer drawer(r, surface);
        drawer.set_partial(false);
        drawer.draw_frame();
        SDL_RenderPresent(r);
    }
    SDL_DestroyRenderer(r);
    std::string error;
    if (IMG_SavePNG(surface, file.c_str()) != 0) error = "cannot write " + file + ": " + IMG_GetError();
    SDL_FreeSurface(surface);
    return error;
}

}  // namespace pellavo::sdl
