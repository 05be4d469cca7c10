#include "platform/sdl/sdl_host.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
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

SDL_Renderer* make_renderer(SDL_Window* window, bool vsync) {
    Uint32 flags = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED);
    if (!r) r = SDL_CreateRenderer(window, -1, flags);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) return nullptr;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) == 0) {
        const bool got_vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        log_info(std::string("desktop: renderer ") + info.name +
                 (got_vsync ? " with vsync" : " without vsync"));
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

// Feeds one event to the engine; false when the window is to close.
bool handle_event(const SDL_Event& e, SDL_Window* window, SDL_Renderer* renderer, const Drawer& drawer) {
    auto to_ref = [&](int x, int y) {
        return window_to_reference(drawer.viewport(), Vec2{static_cast<float>(x), static_cast<float>(y)},
                                   pixels_per_point(window, renderer));
    };
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
                    log_warning(std::string("desktop: full screen: ") + SDL_GetError());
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
    return env_set("SDL_VIDEODRIVER") || env_set("DISPLAY") || env_set("WAYLAND_DISPLAY");
}

std::string no_display_message(const std::string& detail) {
    std::string m = "pellavo: no display";
    if (!detail.empty()) m += " (" + detail + ")";
    return m +
           "; run `scripts/play --headless` for the automation protocol, or set SDL_VIDEODRIVER=offscreen";
}

int run(const HostOptions& options, const std::function<void()>& start) {
    if (!display_expected()) {
        std::fprintf(stderr, "%s\n",
                     no_display_message("neither DISPLAY nor WAYLAND_DISPLAY is set").c_str());
        return kExitNoDisplay;
    }
    // Left to itself SDL falls back to its offscreen driver when no X or Wayland server answers,
    // and the game would run in a window nobody sees. Unless a driver is named, try only the
    // display systems the environment points at.
    const bool driver_named = env_set("SDL_VIDEODRIVER");
    if (!driver_named) {
        std::string drivers;
        if (env_set("WAYLAND_DISPLAY")) drivers = "wayland";
        if (env_set("DISPLAY")) drivers += drivers.empty() ? "x11" : ",x11";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // A screenshot run shows nothing: keep the software renderer's window surface plain memory
    // rather than a GL texture uploaded every frame.
    if (!options.screenshot.empty()) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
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
        std::fprintf(stderr, "%s\n", no_display_message(why).c_str());
        return kExitNoDisplay;
    }
    s.sdl = true;
    if (const char* d = SDL_GetCurrentVideoDriver();
        !driver_named && d && (std::string_view(d) == "offscreen" || std::string_view(d) == "dummy")) {
        std::fprintf(stderr, "%s\n", no_display_message("no X or Wayland server answered").c_str());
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
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    s.window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!s.window) {
        std::fprintf(stderr, "%s\n", no_display_message(std::string("window: ") + SDL_GetError()).c_str());
        return kExitNoDisplay;
    }
    SDL_SetWindowMinimumSize(s.window, 480, 270);
    set_window_icon(s.window);
    s.renderer = make_renderer(s.window, !shooting);
    if (!s.renderer) {
        log_error(std::string("desktop: no renderer: ") + SDL_GetError());
        return kExitFailed;
    }
    Drawer drawer(s.renderer);
    // No sound card is not an error: the game goes on silent (the device logs one line).
    s.audio = true;
    install_sdl_audio();

    try {
        start();
    } catch (const std::exception& e) {
        log_error(std::string("desktop: the game failed to start: ") + e.what());
        return kExitFailed;
    }

    // With vsync, present() paces the loop; without it (or when the driver ignores it) the loop
    // sleeps off what is left of a 60 fps frame, so it never spins.
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const double min_frame = 1.0 / kFallbackFps;
    Uint64 last = SDL_GetPerformanceCounter();
    Uint64 rate_mark = last;
    int frame = 0;
    try {
        for (;;) {
            if (options.before_frame) options.before_frame(frame);
            SDL_Event e;
            bool open = true;
            while (SDL_PollEvent(&e))
                if (!handle_event(e, s.window, s.renderer, drawer)) open = false;
            if (!open) break;

            const Uint64 now = SDL_GetPerformanceCounter();
            float dt = static_cast<float>((now - last) / freq);
            last = now;
            if (shooting) dt = kFixedStep;
            Engine::step(std::clamp(dt, 0.f, kMaxFrameDt));
            drawer.draw_frame();
            ++frame;

            if (shooting && frame >= std::max(1, options.frames))
                return save_screenshot(s.renderer, options.screenshot) ? kExitOk : kExitFailed;
            SDL_RenderPresent(s.renderer);
            if (!shooting && options.frames > 0 && frame >= options.frames) break;

            if (!shooting) {
                const double spent = (SDL_GetPerformanceCounter() - now) / freq;
                // A minimised window shows nothing: tick slowly.
                const bool hidden =
                    (SDL_GetWindowFlags(s.window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
                const double left = (hidden ? kHiddenFrame : min_frame) - spent;
                if (left > 0.002) SDL_Delay(static_cast<Uint32>(left * 1000));
                // Frame rate now and then, for PELLAVO_VERBOSE=1 runs.
                if (frame % 600 == 0) {
                    const double secs = (SDL_GetPerformanceCounter() - rate_mark) / freq;
                    rate_mark = SDL_GetPerformanceCounter();
                    log_debug("desktop: " + std::to_string(static_cast<int>(600 / secs + 0.5)) + " fps");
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

}  // namespace pellavo::sdl
