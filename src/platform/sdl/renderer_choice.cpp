/*
 * Picks the SDL renderer for a window and gathers the facts behind the choice. make_renderer tries
 * the renderer asked for, then SDL's own accelerated pick, then the software renderer, and keeps
 * the reason for its log line. Under "auto" the GL driver's name decides whether a GL renderer is
 * given up again. That name is read from a live context here, or beforehand by probe_gl_renderer,
 * whose forked child sends it back through a pipe.
 */
#include "platform/sdl/renderer_choice.hpp"

#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "platform/log.hpp"

namespace pellavo::sdl {

namespace {

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The GL_RENDERER string of the renderer's current GL context, empty when it has none.
std::string gl_renderer_string() {
    // glGetString answers for the current context only, so one must be current on this thread.
    if (!SDL_GL_GetCurrentContext()) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* v = get ? get(kGlRenderer) : nullptr;
    // The driver owns the characters: they are copied, so the name outlives the context.
    return v ? reinterpret_cast<const char*>(v) : std::string();
}

int driver_index(const std::string& name) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        // -1 from here makes SDL_CreateRenderer choose by its flags instead.
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && name == info.name) return i;
    }
    return -1;
}

}  // namespace

bool software_gl(const std::string& gl) {
    std::string low;
    // Lower case first, so "Software Rasterizer" matches too; an empty, unknown name matches
    // nothing and gives false.
    for (char c : gl) low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (low.find(name) != std::string::npos) return true;
    return false;
}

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
        // _exit skips the exit handlers and stdio buffers copied from the parent, which must run
        // or be flushed only there.
        _exit(0);
    }
    // While the parent held this write end, read would never report the end of the pipe.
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
    // 0 means the child still runs, hung or just about to exit: it is killed, then waited for so
    // that no zombie stays.
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return gl;
}

bool gpu_device_present() {
#ifdef __linux__
    // F_OK asks only whether the path exists, not whether this user may open it.
    for (const char* dev : {"/dev/dri", "/dev/nvidia0", "/dev/nvidiactl"})
        if (access(dev, F_OK) == 0) return true;
    return false;
#else
    return true;
#endif
}

// The window is made once, with GL where GL may draw.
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
    // A named driver that is unknown or fails also comes here, but "software" never does.
    if (!r && choice != "software") {
        r = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED);
        if (r) {
            const std::string gl = gl_renderer_string();
            SDL_RendererInfo info;
            const bool is_software =
                SDL_GetRendererInfo(r, &info) == 0 && std::string_view(info.name) == "software";
            // Only "auto" gives up a CPU-drawn GL; gl was copied before its context goes with the
            // renderer.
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
    // Last resort, also a second try after software() failed above; null is returned only if this
    // fails too.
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

}  // namespace pellavo::sdl
