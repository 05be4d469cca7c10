#include "platform/sdl/sdl_audio.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/log.hpp"
#include "platform/null_audio.hpp"
#include "platform/resources.hpp"

namespace pellavo {

// --- mixing ----------------------------------------------------------------------------------

void mix_voices(std::span<MixVoice> voices, float* out, std::size_t frames) {
    for (auto& v : voices) {
        if (!v.playing) continue;
        const std::size_t n = v.clip ? v.clip->frames() : 0;
        if (n == 0) {
            v.playing = false;
            v.position = 0;
            continue;
        }
        const float* x = v.clip->samples.data();
        const double step = std::clamp(v.pitch, kMinPitch, kMaxPitch);
        const float gain = v.mute ? 0.0f : std::clamp(v.volume, 0.0f, 1.0f);
        double p = v.position;
        for (std::size_t i = 0; i < frames; ++i) {
            float env = 1.0f;
            if (v.fade_out >= 0) {
                if (v.fade_out == 0) {
                    v.playing = false;
                    break;
                }
                env = static_cast<float>(v.fade_out) / kFadeOutFrames;
                --v.fade_out;
            }
            if (v.fade_in > 0) {
                env *= 1.0f - static_cast<float>(v.fade_in) / kFadeInFrames;
                --v.fade_in;
            }
            if (p >= static_cast<double>(n)) {
                if (!v.loop) {
                    v.playing = false;
                    break;
                }
                p = std::fmod(p, static_cast<double>(n));
            }
            const std::size_t i0 = static_cast<std::size_t>(p);
            const float f = static_cast<float>(p - static_cast<double>(i0));
            // The frame after the last is the first for a loop, silence otherwise.
            std::size_t i1 = i0 + 1;
            float l1 = 0, r1 = 0;
            if (i1 < n) {
                l1 = x[2 * i1];
                r1 = x[2 * i1 + 1];
            } else if (v.loop) {
                l1 = x[0];
                r1 = x[1];
            }
            const float l = x[2 * i0] + (l1 - x[2 * i0]) * f;
            const float r = x[2 * i0 + 1] + (r1 - x[2 * i0 + 1]) * f;
            out[2 * i] += l * gain * env;
            out[2 * i + 1] += r * gain * env;
            p += step;
        }
        if (v.playing) {
            if (p >= static_cast<double>(n)) {
                if (v.loop)
                    p = std::fmod(p, static_cast<double>(n));
                else
                    v.playing = false;
            }
            v.position = v.playing ? p : 0;
        } else {
            v.position = 0;
        }
    }
}

void limit_output(float* s, std::size_t count) {
    constexpr float knee = 0.8f;
    constexpr float room = 1.0f - knee;
    for (std::size_t i = 0; i < count; ++i) {
        float a = std::abs(s[i]);
        if (a <= knee) continue;
        // Above the knee the level approaches 1 and never passes it.
        float over = (a - knee) / room;
        float shaped = knee + room * (over / (1.0f + over));
        s[i] = std::copysign(shaped, s[i]);
    }
}

std::shared_ptr<MixClip> load_wav_clip(const std::filesystem::path& file, int rate, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<MixClip> {
        if (error) *error = file.string() + ": " + why;
        return nullptr;
    };
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &spec, &buf, &len)) return fail(SDL_GetError());
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 2, rate) < 0) {
        SDL_FreeWAV(buf);
        return fail(SDL_GetError());
    }
    std::vector<Uint8> work(static_cast<std::size_t>(len) *
                            static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(work.data(), buf, len);
    SDL_FreeWAV(buf);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(len);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return fail(SDL_GetError());
    const std::size_t bytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : len;
    auto clip = std::make_shared<MixClip>();
    clip->samples.resize(bytes / sizeof(float) / 2 * 2);
    std::memcpy(clip->samples.data(), work.data(), clip->samples.size() * sizeof(float));
    return clip;
}

// --- the device ------------------------------------------------------------------------------

namespace {

// The sound library under SDL reports a missing sound card with many lines of its own on
// stderr; we say it once, in our words, so its chatter is muted while the device opens.
class QuietStderr {
  public:
    QuietStderr() {
#if defined(__unix__) || defined(__APPLE__)
        std::fflush(stderr);
        saved_ = dup(2);
        int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
#endif
    }
    ~QuietStderr() {
#if defined(__unix__) || defined(__APPLE__)
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

constexpr std::size_t kMaxReleases = 32;

struct DeviceLock {
    explicit DeviceLock(SDL_AudioDeviceID d) : d_(d) { SDL_LockAudioDevice(d_); }
    ~DeviceLock() { SDL_UnlockAudioDevice(d_); }
    SDL_AudioDeviceID d_;
};

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string* error) {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> dev(new SdlAudioDevice());
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = dev.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants, and the mixer always
    // works in float stereo at our rate.
    dev->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev->device_ == 0) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    dev->rate_ = have.freq;
    dev->releases_.reserve(kMaxReleases);
    SDL_PauseAudioDevice(dev->device_, 0);
    return dev;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (device_) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioDevice::callback(void* userdata, std::uint8_t* stream, int len) {
    auto* self = static_cast<SdlAudioDevice*>(userdata);
    auto* out = reinterpret_cast<float*>(stream);
    const std::size_t count = static_cast<std::size_t>(len) / sizeof(float);
    std::fill(out, out + count, 0.0f);
    // SDL holds the device lock while the callback runs, so nothing here can change under us.
    for (auto& s : self->slots_)
        if (s.open && s.voice.playing) mix_voices(std::span<MixVoice>(&s.voice, 1), out, count / 2);
    auto& rel = self->releases_;
    if (!rel.empty()) {
        mix_voices(rel, out, count / 2);
        rel.erase(std::remove_if(rel.begin(), rel.end(), [](const MixVoice& v) { return !v.playing; }),
                  rel.end());
    }
    limit_output(out, count);
}

std::shared_ptr<const MixClip> SdlAudioDevice::find_or_load(const std::string& clip) {
    if (clip.empty()) return nullptr;
    if (auto it = clips_.find(clip); it != clips_.end()) return it->second;
    if (failed_.count(clip)) return nullptr;
    std::string error;
    auto loaded = load_wav_clip(resource_file(clip, ".wav"), rate_, &error);
    if (!loaded) {
        failed_[clip] = true;
        log_warning("audio: cannot load " + clip + " (" + error + ")");
        return nullptr;
    }
    clips_[clip] = loaded;
    return loaded;
}

bool SdlAudioDevice::load(const std::string& clip) { return find_or_load(clip) != nullptr; }

double SdlAudioDevice::clip_length(const std::string& clip) const {
    auto it = clips_.find(clip);
    return it == clips_.end() ? 0.0 : static_cast<double>(it->second->frames()) / rate_;
}

ChannelId SdlAudioDevice::open_channel() {
    DeviceLock lock(device_);
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (!slots_[i].open) {
            slots_[i] = Slot{true, MixVoice{}};
            return static_cast<ChannelId>(i);
        }
    slots_.push_back(Slot{true, MixVoice{}});
    return static_cast<ChannelId>(slots_.size() - 1);
}

void SdlAudioDevice::close_channel(ChannelId ch) {
    DeviceLock lock(device_);
    if (ch >= 0 && ch < static_cast<ChannelId>(slots_.size())) {
        release(slots_[ch].voice);
        slots_[ch] = Slot{};
    }
}

void SdlAudioDevice::release(const MixVoice& v) {
    if (!v.playing || v.mute || v.volume <= 0) return;
    if (releases_.size() >= kMaxReleases) releases_.erase(releases_.begin());
    releases_.push_back(v);
    releases_.back().fade_out = kFadeOutFrames;
}

void SdlAudioDevice::play(ChannelId ch, const std::string& clip, float volume, float pitch, bool loop) {
    auto data = find_or_load(clip);  // outside the lock: loading may read a file
    DeviceLock lock(device_);
    if (ch < 0 || ch >= static_cast<ChannelId>(slots_.size()) || !slots_[ch].open) return;
    auto& v = slots_[ch].voice;
    release(v);
    v.clip = data;
    v.position = 0;
    v.fade_in = kFadeInFrames;
    v.fade_out = -1;
    v.volume = volume;
    v.pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    v.loop = loop;
    v.playing = data && data->frames() > 0;
}

#define PELLAVO_WITH_VOICE(ch, body)                                                    \
    do {                                                                                \
        DeviceLock lock(device_);                                                       \
        if (ch >= 0 && ch < static_cast<ChannelId>(slots_.size()) && slots_[ch].open) { \
            auto& v = slots_[ch].voice;                                                 \
            body;                                                                       \
        }                                                                               \
    } while (0)

void SdlAudioDevice::stop(ChannelId ch) {
    PELLAVO_WITH_VOICE(ch, {
        release(v);
        v.playing = false;
        v.position = 0;
    });
}
void SdlAudioDevice::set_volume(ChannelId ch, float volume) { PELLAVO_WITH_VOICE(ch, v.volume = volume); }
void SdlAudioDevice::set_pitch(ChannelId ch, float pitch) {
    PELLAVO_WITH_VOICE(ch, v.pitch = std::clamp(pitch, kMinPitch, kMaxPitch));
}
void SdlAudioDevice::set_loop(ChannelId ch, bool loop) { PELLAVO_WITH_VOICE(ch, v.loop = loop); }
void SdlAudioDevice::set_mute(ChannelId ch, bool mute) { PELLAVO_WITH_VOICE(ch, v.mute = mute); }

#undef PELLAVO_WITH_VOICE

bool SdlAudioDevice::is_playing(ChannelId ch) const {
    DeviceLock lock(device_);
    return ch >= 0 && ch < static_cast<ChannelId>(slots_.size()) && slots_[ch].open &&
           slots_[ch].voice.playing;
}

bool install_sdl_audio() {
    std::string error;
    auto dev = SdlAudioDevice::open(&error);
    if (!dev) {
        log_warning("audio: no sound device (" + error + "); playing without sound");
        set_audio_device(nullptr);
        return false;
    }
    set_audio_device(std::move(dev));
    return true;
}

}  // namespace pellavo
