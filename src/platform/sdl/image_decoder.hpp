#pragma once
// Decodes images on its own thread ahead of their first draw, so a card's face does not cost a
// frame the first time it turns up. The drawer takes what is ready, or decodes itself what is
// not (and the decoder then skips it). Without a thread (`ahead` false, and always where the
// platform has none) nothing is decoded ahead: take() decodes on the first draw.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

struct SDL_Surface;

namespace pellavo::sdl {

class ImageDecoder {
  public:
#ifdef __EMSCRIPTEN__
    static constexpr bool kCanDecodeAhead = false;
#else
    static constexpr bool kCanDecodeAhead = true;
#endif
    explicit ImageDecoder(bool ahead = kCanDecodeAhead);
    ~ImageDecoder();
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    // Asks for the file to be decoded ahead (nothing without a thread).
    void queue(const std::string& file);
    // The decoded image (null when it cannot be read); the caller owns it.
    SDL_Surface* take(const std::string& file);
    // Frees images decoded ahead that no draw has taken yet (a scene's sprites that are not on
    // screen); one that turns up later is decoded then. Bytes freed.
    std::size_t drop_untaken();

  private:
    void work();

    const bool ahead_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::string> todo_;
    std::unordered_set<std::string> claimed_;
    std::unordered_map<std::string, SDL_Surface*> done_;
    std::string busy_;
    bool stop_ = false;
    std::thread thread_;  // last: it starts once the rest exists
};

}  // namespace pellavo::sdl
