#include "platform/sdl/sdl_host.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "platform/audio.hpp"
#include "platform/log.hpp"
#include "platform/resources.hpp"
#include "platform/sdl/frame_loop.hpp"
#include "platform/sdl/host_clock.hpp"
#include "platform/sdl/host_events.hpp"
#include "platform/sdl/renderer_choice.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_draw.hpp"

namespace pellavo::sdl {

namespace {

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
        if (!gpu_device_present()) {
            renderer = "software";
            why_software = "no GPU device (/dev/dri, /dev/nvidia*): GL would draw on the CPU";
        } else if (const std::string gl = probe_gl_renderer(); software_gl(gl)) {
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
    // A remembered place is known only once the game has opened its store: the window waits
    // hidden until then.
    const bool restore = options.remember_place && !shooting;
    if (restore) flags |= SDL_WINDOW_HIDDEN;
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
    restore_window_place(s.window, restore);
    const int rc = FrameLoop(options, s.window, s.renderer, drawer).run();
    // Where the window was is kept for the next start.
    if (!shooting) store_window_place(s.window);
    return rc;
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

void request_quit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

}  // namespace pellavo::sdl
