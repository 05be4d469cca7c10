#pragma once
// Which SDL renderer draws the window. GL drivers that draw on the CPU (llvmpipe, softpipe,
// swrast) cost more per frame than SDL's software renderer drawing straight into the window's
// pixels, so "auto" takes the software renderer where GL would be one of them.
#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace pellavo::sdl {

// Whether a GL_RENDERER string names a driver that draws on the CPU.
bool software_gl(const std::string& gl);
// The GL_RENDERER string a GL context on this display gets, asked in a short-lived child
// process: loading a GL driver only to learn that it draws on the CPU would leave its tens of
// megabytes in this one. Empty when it cannot be told.
std::string probe_gl_renderer();
// Whether the machine shows a GPU to programs at all. Without one, GL can only draw on the CPU
// and the probe (which loads a GL driver in a child, a tenth of a second of CPU) would only
// confirm it.
bool gpu_device_present();
// The renderer for the window, by `choice` ("auto", "software" or an SDL driver name), with
// one log line on which one and why.
SDL_Renderer* make_renderer(SDL_Window* window, bool vsync, const std::string& choice,
                            const std::string& why_software);

}  // namespace pellavo::sdl
