/*
 * Passes image files through a queue to a worker thread and hands over the finished surfaces. One
 * mutex guards the queue, the claimed names, the results and busy_, while the decoding runs
 * outside it. A name stays claimed until drop_untaken() releases it, so queueing it again does
 * nothing.
 */
#include "platform/sdl/image_decoder.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace pellavo::sdl {

ImageDecoder::ImageDecoder(bool ahead) : ahead_(ahead && kCanDecodeAhead) {
    if (ahead_) thread_ = std::thread([this] { work(); });
}

ImageDecoder::~ImageDecoder() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
        todo_.clear();
    }
    cv_.notify_all();
    // Waits for a decode under way; after that done_ has no other user and needs no lock.
    if (thread_.joinable()) thread_.join();
    for (auto& [f, s] : done_)
        if (s) SDL_FreeSurface(s);
}

void ImageDecoder::queue(const std::string& file) {
    if (!ahead_) return;
    {
        std::lock_guard<std::mutex> lock(m_);
        if (!claimed_.insert(file).second) return;
        todo_.push_back(file);
    }
    cv_.notify_all();
}

SDL_Surface* ImageDecoder::take(const std::string& file) {
    if (!ahead_) return IMG_Load(file.c_str());
    std::unique_lock<std::mutex> lock(m_);
    if (claimed_.insert(file).second) {
        lock.unlock();
        return IMG_Load(file.c_str());
    }
    // Queued: drop it from the queue and decode here, or wait for the decoder to finish it.
    if (auto it = std::find(todo_.begin(), todo_.end(), file); it != todo_.end()) {
        todo_.erase(it);
        lock.unlock();
        return IMG_Load(file.c_str());
    }
    cv_.wait(lock, [&] { return done_.count(file) > 0 || busy_ != file; });
    auto it = done_.find(file);
    if (it == done_.end()) return nullptr;  // taken before (a second texture of one file)
    SDL_Surface* s = it->second;
    done_.erase(it);
    return s;
}

std::size_t ImageDecoder::drop_untaken() {
    std::lock_guard<std::mutex> lock(m_);
    std::size_t freed = 0;
    for (auto& [f, s] : done_) {
        // Released so that a later take() decodes the file itself; still claimed, it would get
        // null.
        claimed_.erase(f);
        if (s) {
            freed += static_cast<std::size_t>(s->pitch) * s->h;
            SDL_FreeSurface(s);
        }
    }
    done_.clear();
    return freed;
}

void ImageDecoder::work() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        cv_.wait(lock, [&] { return stop_ || !todo_.empty(); });
        if (stop_) return;
        busy_ = todo_.front();
        todo_.pop_front();
        const std::string file = busy_;
        lock.unlock();
        SDL_Surface* s = IMG_Load(file.c_str());
        lock.lock();
        // A failed decode is stored as null too. The result goes in and busy_ is cleared under one
        // lock, so a waiting take() sees both.
        done_[file] = s;
        busy_.clear();
        cv_.notify_all();
    }
}

}  // namespace pellavo::sdl
