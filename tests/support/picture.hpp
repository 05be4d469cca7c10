#pragma once
// A PNG that a screenshot test wrote, read back to look at its pixels.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

namespace test_support {

struct Rgb {
    int r, g, b;
};

class Picture {
  public:
    explicit Picture(const std::filesystem::path& file) {
        if (SDL_Surface* s = IMG_Load(file.c_str())) {
            s_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
        }
    }
    ~Picture() {
        if (s_) SDL_FreeSurface(s_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool ok() const { return s_ != nullptr; }
    // At a point of the 1920 x 1080 reference screen, whatever size the picture is.
    Rgb at(float x, float y) const {
        const int px = static_cast<int>(x / 1920 * s_->w), py = static_cast<int>(y / 1080 * s_->h);
        const auto* p = static_cast<const Uint8*>(s_->pixels) + py * s_->pitch + px * 4;
        return {p[0], p[1], p[2]};
    }

  private:
    SDL_Surface* s_ = nullptr;
};

}  // namespace test_support
