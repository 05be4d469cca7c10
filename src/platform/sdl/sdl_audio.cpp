#include "platform/sdl/sdl_audio.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/log.hpp"
#include "platform/null_audio.hpp"
#include "platform/resources.hpp"

namespace pellavo {

// --- mixing ----------------------------------------------------------------------------------

void MixStream::fill(std::int64_t from, std::int64_t to, bool loop) {
    // The buffer holds frames first to first + held(). This appends until frame to - 1 is there,
    // then drops what lies before from. Numbers run on over a loop: after a source of 1000 frames,
    // its second pass begins at frame 1000.
    const int ch = channels();
    if (ch <= 0) return;
    // A loop switched on after the source ran out goes on from the start.
    if (ended && loop && !rewound && source->rewind()) {
        ended = false;
        rewound = true;
    }
    // Blocks of at least this many frames keep the decoder's calls few.
    constexpr std::int64_t kBlock = 1024;
    while (!ended && first + held() < to) {
        const std::int64_t want = std::max(to - (first + held()), kBlock);
        const std::size_t old = buffer.size();
        // Grown for the whole request, then cut back to the frames that really came.
        buffer.resize(old + static_cast<std::size_t>(want * ch));
        const std::size_t got = source->read(buffer.data() + old, static_cast<std::size_t>(want));
        buffer.resize(old + got * static_cast<std::size_t>(ch));
        if (got > 0) {
            // Data came since the last rewind, so the next end of the source may rewind again.
            rewound = false;
        } else if (loop && !rewound && source->rewind()) {
            rewound = true;  // a source that gives nothing after a rewind must not spin
        } else {
            ended = true;
        }
    }
    // Playback only moves forward, so earlier frames are done with. The clamp covers a from
    // outside what is held.
    const std::int64_t drop = std::clamp<std::int64_t>(from - first, 0, held());
    if (drop > 0) {
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(drop * ch));
        first += drop;
    }
}

void mix_voices(std::span<MixVoice> voices, float* out, std::size_t frames) {
    for (auto& v : voices) {
        if (!v.playing) continue;
        MixStream* st = v.stream.get();
        const MixClip* cl = st ? nullptr : v.clip.get();
        const std::size_t n = st ? st->frames() : cl ? cl->frames() : 0;
        const int ch = st ? st->channels() : cl ? cl->channels : 0;
        if (n == 0 || ch < 1) {
            v.playing = false;
            v.position = 0;
            continue;
        }
        const double nd = static_cast<double>(n);
        const double step = static_cast<double>(std::clamp(v.pitch, kMinPitch, kMaxPitch)) *
                            std::max(static_cast<double>(v.rate_scale), 1e-3);
        const float gain = (v.mute || v.doubled) ? 0.0f : std::clamp(v.volume, 0.0f, 1.0f);
        double p = v.position;
        if (st) {
            const auto from = static_cast<std::int64_t>(p);
            st->fill(from, static_cast<std::int64_t>(p + step * static_cast<double>(frames)) + 2, v.loop);
        }
        const float* x = st ? st->buffer.data() : cl->samples.data();
        const std::int64_t held = st ? st->held() : 0;
        // Frame i of the clip (i may be n: the frame after the last, which is the first for a
        // loop); false past the end of what there is.
        auto frame = [&](std::int64_t i, float& l, float& r) {
            const float* f = nullptr;
            if (st) {
                const std::int64_t k = i - st->first;
                if (k >= 0 && k < held) f = x + k * ch;
            } else if (i < static_cast<std::int64_t>(n)) {
                f = x + i * ch;
            } else if (v.loop) {
                f = x + (i - static_cast<std::int64_t>(n)) * ch;
            }
            if (!f) {
                l = r = 0;
                return false;
            }
            l = f[0];
            r = ch > 1 ? f[1] : f[0];
            return true;
        };
        std::size_t i = 0;
        // Music at its own rate, past its start ramp: whole frames in a row, nothing to
        // interpolate, so they are added straight from the buffer (the same sums as below).
        if (step == 1.0 && v.fade_out < 0 && v.fade_in == 0 && p == std::floor(p)) {
            const auto i0 = static_cast<std::int64_t>(p);
            const std::int64_t start = st ? i0 - st->first : i0;
            const std::int64_t end =
                st ? std::min<std::int64_t>(held, static_cast<std::int64_t>(n) - st->first)
                   : static_cast<std::int64_t>(n);
            if (start >= 0 && end > start) {
                const auto run = std::min<std::size_t>(frames, static_cast<std::size_t>(end - start));
                const float* src = x + start * ch;
                const int right = ch > 1 ? 1 : 0;
                if (gain != 0.0f)
                    for (std::size_t j = 0; j < run; ++j) {
                        out[2 * j] += src[j * ch] * gain;
                        out[2 * j + 1] += src[j * ch + right] * gain;
                    }
                i = run;
                p += static_cast<double>(run);
            }
        }
        for (; i < frames; ++i) {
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
            if (p >= nd) {
                if (!v.loop) {
                    v.playing = false;
                    break;
                }
                if (st) {
                    // The stream's frames run on into the next pass; renumber them.
                    while (p >= nd) {
                        p -= nd;
                        st->first -= static_cast<std::int64_t>(n);
                    }
                } else {
                    p = std::fmod(p, nd);
                }
            }
            const auto i0 = static_cast<std::int64_t>(p);
            const float f = static_cast<float>(p - static_cast<double>(i0));
            float l0, r0, l1, r1;
            if (!frame(i0, l0, r0)) {
                // A stream that ran out early (a damaged file) ends here.
                v.playing = false;
                break;
            }
            // The frame after the last is the first for a loop, silence otherwise.
            if (i0 + 1 >= static_cast<std::int64_t>(n) && !v.loop)
                l1 = r1 = 0;
            else
                frame(i0 + 1, l1, r1);
            out[2 * i] += (l0 + (l1 - l0) * f) * gain * env;
            out[2 * i + 1] += (r0 + (r1 - r0) * f) * gain * env;
            p += step;
        }
        if (v.playing) {
            if (p >= nd) {
                if (!v.loop) {
                    v.playing = false;
                } else if (st) {
                    while (p >= nd) {
                        p -= nd;
                        st->first -= static_cast<std::int64_t>(n);
                    }
                } else {
                    p = std::fmod(p, nd);
                }
            }
            v.position = v.playing ? p : 0;
        } else {
            v.position = 0;
        }
    }
}

// Levels up to 0.8 pass unchanged and louder ones are bent: 1.0 becomes 0.9, and 1.2 becomes about
// 0.93. The sign is kept.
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

// --- the device ------------------------------------------------------------------------------

namespace {

// The sound library under SDL reports a missing sound card with many lines of its own on
// stderr; we say it once, in our words, so its chatter is muted while the device opens.
class QuietStderr {
  public:
    QuietStderr() {
#if defined(__unix__) || defined(__APPLE__)
        // Text buffered so far must still reach the real stderr, so it is flushed before the
        // switch. The switch works on the descriptor, which catches libraries that write to it
        // directly, and it holds for the whole process.
        std::fflush(stderr);
        saved_ = dup(2);
        int null = ::open("/dev/null", O_WRONLY);
        // Redirected only if the old target could be saved, as it could not be put back otherwise.
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
#endif
    }
    ~QuietStderr() {
#if defined(__unix__) || defined(__APPLE__)
        // Whatever was buffered meanwhile goes to /dev/null too, before stderr comes back.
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

// Bound on the fading tails that play at once.
constexpr std::size_t kMaxReleases = 32;

// Nothing to lock while the device is closed: there is no audio thread then.
struct DeviceLock {
    explicit DeviceLock(SDL_AudioDeviceID d) : d_(d) {
        if (d_) SDL_LockAudioDevice(d_);
    }
    ~DeviceLock() {
        if (d_) SDL_UnlockAudioDevice(d_);
    }
    SDL_AudioDeviceID d_;
};

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> dev(new SdlAudioDevice());
    if (!dev->start_device(error)) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    dev->releases_.reserve(kMaxReleases);
    return dev;
}

bool SdlAudioDevice::start_device(std::string* error) {
    finish_closing();
    QuietStderr quiet;
    SDL_AudioSpec want{};
    want.freq = kRate;
    // Sound servers and cards take 16-bit samples natively: sent as floats, the server would
    // convert every sample itself.
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // About 93 ms a period: with music playing at rest the game and the sound server wake a
    // quarter as often as with 1024 frames (half the CPU of 2048); a tap's sound comes within a
    // tenth of a second. (8192 makes SDL's PulseAudio backend spin.)
    want.samples = kBufferFrames;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants, and the mixer always
    // works in stereo at our rate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    rate_ = have.freq;
    mix_.assign(static_cast<std::size_t>(have.size) / sizeof(std::int16_t), 0.0f);
    silent_for_ = 0;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::stop_device() {
    if (!device_) return;
    // Once paused the callback never runs again, so the mixer's state is the main thread's alone
    // while the close goes on beside it.
    SDL_PauseAudioDevice(device_, 1);
    finish_closing();
    const SDL_AudioDeviceID closing = device_;
    device_ = 0;
    try {
        closing_ = std::thread([closing] { SDL_CloseAudioDevice(closing); });
    } catch (const std::system_error&) {
        // No thread to be had (the web build has none; a process at its limit): close it here,
        // a short wait once rather than a game that ends.
        SDL_CloseAudioDevice(closing);
    }
}

void SdlAudioDevice::finish_closing() {
    if (closing_.joinable()) closing_.join();
}

SdlAudioDevice::~SdlAudioDevice() {
    stop_device();
    finish_closing();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::callback(void* userdata, std::uint8_t* stream, int len) {
    auto* self = static_cast<SdlAudioDevice*>(userdata);
    auto* pcm = reinterpret_cast<std::int16_t*>(stream);
    std::size_t count = static_cast<std::size_t>(len) / sizeof(std::int16_t);
    std::vector<float>& mix = self->mix_;
    if (mix.size() < count) count = mix.size();  // SDL asks for the size it was opened with
    float* out = mix.data();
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
    // Rounded half away from zero in plain arithmetic, which the compiler vectorises (a call
    // to lrint for each sample cost a tenth of the audio thread).
    for (std::size_t i = 0; i < count; ++i) {
        const float y = std::clamp(out[i], -1.0f, 1.0f) * 32767.0f;
        pcm[i] = static_cast<std::int16_t>(y + (y < 0 ? -0.5f : 0.5f));
    }
    if (count * sizeof(std::int16_t) < static_cast<std::size_t>(len))
        std::memset(stream + count * sizeof(std::int16_t), 0, static_cast<std::size_t>(len) - count * 2);
}

bool SdlAudioDevice::audible() const {
    DeviceLock lock(device_);
    if (!releases_.empty()) return true;
    for (const Slot& s : slots_) {
        const MixVoice& v = s.voice;
        if (s.open && v.playing && !v.mute && !v.doubled && v.volume > 0) return true;
    }
    return false;
}

void SdlAudioDevice::wake() {
    if (device_ || !audible()) return;
    std::string error;
    if (start_device(&error)) {
        reopen_failed_ = false;
    } else if (!reopen_failed_) {
        reopen_failed_ = true;
        log_warning("audio: cannot open the sound device again (" + error + "); silent until it can");
    }
}

void SdlAudioDevice::advance_silent(double dt) {
    for (Slot& s : slots_) {
        MixVoice& v = s.voice;
        if (!s.open || !v.playing) continue;
        const double frames = v.clip     ? static_cast<double>(v.clip->frames())
                              : v.stream ? static_cast<double>(v.stream->frames())
                                         : 0.0;
        if (v.stream && v.loop) continue;  // muted music waits where it is
        v.position += dt * rate_ * v.rate_scale * v.pitch;
        v.fade_in = 0;
        if (frames <= 0) {
            v.playing = false;
        } else if (v.position >= frames) {
            if (v.loop) {
                v.position = std::fmod(v.position, frames);
            } else {
                v.playing = false;
                v.position = 0;
            }
        }
    }
}

// Warns once per clip. A name noted here is also not probed again by find_or_probe().
void SdlAudioDevice::fail(const std::string& clip, const std::string& error) {
    if (failed_[clip]) return;
    failed_[clip] = true;
    log_warning("audio: cannot load " + clip + " (" + error + ")");
}

// Reads only the file's info, not its samples; decoding waits for the first play(). Null means the
// clip cannot be used.
SdlAudioDevice::Clip* SdlAudioDevice::find_or_probe(const std::string& clip) {
    if (clip.empty()) return nullptr;
    if (auto it = clips_.find(clip); it != clips_.end()) return &it->second;
    if (failed_.count(clip)) return nullptr;
    const auto file = resource_file(clip, ".ogg");
    if (file.empty()) {
        fail(clip, "not a resource path");
        return nullptr;
    }
    std::string error;
    auto info = probe_ogg(file, &error);
    if (!info) {
        fail(clip, error);
        return nullptr;
    }
    Clip& c = clips_[clip];
    c.file = file;
    c.info = *info;
    return &c;
}

bool SdlAudioDevice::load(const std::string& clip) { return find_or_probe(clip) != nullptr; }

// Does not probe: a clip that was neither loaded nor played yet has length 0.
double SdlAudioDevice::clip_length(const std::string& clip) const {
    auto it = clips_.find(clip);
    return it == clips_.end() ? 0.0 : it->second.info.seconds();
}

std::size_t SdlAudioDevice::decoded_clips() const {
    return static_cast<std::size_t>(std::count_if(clips_.begin(), clips_.end(),
                                                  [](const auto& e) { return e.second.decoded != nullptr; }));
}

void SdlAudioDevice::update(double dt) {
    if (dt > 0) clock_ += dt;
    if (!device_) {
        if (dt > 0) advance_silent(dt);
    } else if (audible()) {
        silent_for_ = 0;
    } else if ((silent_for_ += std::max(dt, 0.0)) >= kCloseAfterSeconds) {
        stop_device();
    }
    if (clock_ - last_sweep_ < 1.0) return;
    last_sweep_ = clock_;
    for (auto& [name, c] : clips_) {
        // Only this table holds it: no voice plays it, and only this thread hands it out.
        if (c.decoded && c.decoded.use_count() == 1 && clock_ - c.last_play >= kKeepUnusedSeconds)
            c.decoded.reset();
    }
}

// Ids are indices into slots_. Closing a channel keeps its slot, so the other ids stay valid and
// the free one is handed out again.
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

// The caller holds the device lock and stops or refills the voice itself afterwards. What is added
// here is a copy that fades out, so that the cut does not click; a voice that was silent leaves
// none.
void SdlAudioDevice::release(const MixVoice& v) {
    if (!v.playing || v.mute || v.volume <= 0) return;
    if (!v.doubled && v.clip) {
        // A copy that lined up with this voice goes on being heard in its place.
        for (Slot& o : slots_) {
            MixVoice& w = o.voice;
            if (o.open && &w != &v && w.playing && w.doubled && w.clip == v.clip &&
                w.position == v.position && w.pitch == v.pitch) {
                // Say two channels began a clip in the same block and the second was silenced as a
                // double. Stopping the first makes the second audible at the very same position,
                // so no fading tail is needed.
                w.doubled = false;
                return;
            }
        }
    }
    if (v.doubled) return;  // nothing of it was heard
    // When full, the oldest tail is cut to make room.
    if (releases_.size() >= kMaxReleases) releases_.erase(releases_.begin());
    releases_.push_back(v);
    releases_.back().fade_out = kFadeOutFrames;
}

void SdlAudioDevice::play(ChannelId ch, const std::string& clip, float volume, float pitch, bool loop) {
    // Files are opened and decoded here, outside the lock, never on the audio thread.
    std::shared_ptr<const MixClip> data;
    std::shared_ptr<MixStream> stream;
    float rate_scale = 1;
    if (Clip* c = find_or_probe(clip)) {
        std::string error;
        if (c->streamed()) {
            if (auto s = open_ogg_stream(c->file, &error))
                stream = std::make_shared<MixStream>(std::move(s));
            else
                fail(clip, error);
        } else {
            if (!c->decoded) {
                if (auto d = decode_ogg(c->file, &error)) {
                    auto m = std::make_shared<MixClip>();
                    m->channels = d->info.channels;
                    m->samples = std::move(d->samples);
                    c->decoded = std::move(m);
                } else {
                    fail(clip, error);
                }
            }
            data = c->decoded;
        }
        c->last_play = clock_;
        rate_scale = static_cast<float>(c->info.rate) / static_cast<float>(rate_);
    }
    std::shared_ptr<MixStream> old_stream;  // closed after the lock is let go
    {
        DeviceLock lock(device_);
        if (ch < 0 || ch >= static_cast<ChannelId>(slots_.size()) || !slots_[ch].open) return;
        auto& v = slots_[ch].voice;
        release(v);
        old_stream = std::move(v.stream);
        v.clip = data;
        v.stream = stream;
        v.rate_scale = rate_scale;
        v.position = 0;
        v.fade_in = kFadeInFrames;
        v.fade_out = -1;
        v.volume = volume;
        v.pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
        v.loop = loop;
        v.playing = (data && data->frames() > 0) || (stream && stream->frames() > 0);
        v.doubled = false;
        if (data && v.playing) {
            for (const Slot& o : slots_) {
                const MixVoice& w = o.voice;
                if (&w == &v || !o.open || !w.playing || w.doubled || w.mute || w.clip != data) continue;
                // Not mixed yet: it starts in the same audio block as this one.
                if (w.position == 0 && w.fade_in == kFadeInFrames && w.pitch == v.pitch &&
                    w.volume >= v.volume) {
                    v.doubled = true;
                    break;
                }
            }
        }
    }
    wake();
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
    std::shared_ptr<MixStream> old_stream;
    std::shared_ptr<const MixClip> old_clip;
    PELLAVO_WITH_VOICE(ch, {
        release(v);
        v.playing = false;
        v.position = 0;
        // A stopped channel holds nothing: the clip can be let go, the stream closed.
        old_stream = std::move(v.stream);
        old_clip = std::move(v.clip);
    });
}
void SdlAudioDevice::set_volume(ChannelId ch, float volume) {
    PELLAVO_WITH_VOICE(ch, v.volume = volume);
    wake();
}
void SdlAudioDevice::set_pitch(ChannelId ch, float pitch) {
    PELLAVO_WITH_VOICE(ch, v.pitch = std::clamp(pitch, kMinPitch, kMaxPitch));
}
void SdlAudioDevice::set_loop(ChannelId ch, bool loop) { PELLAVO_WITH_VOICE(ch, v.loop = loop); }
void SdlAudioDevice::set_mute(ChannelId ch, bool mute) {
    PELLAVO_WITH_VOICE(ch, v.mute = mute);
    wake();
}

#undef PELLAVO_WITH_VOICE

// Needs the lock because the audio thread clears playing when a voice ends.
bool SdlAudioDevice::is_playing(ChannelId ch) const {
    DeviceLock lock(device_);
    return ch >= 0 && ch < static_cast<ChannelId>(slots_.size()) && slots_[ch].open &&
           slots_[ch].voice.playing;
}

// A missing sound device is not fatal: it is logged, the audio device is set to null, and the
// caller gets false.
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
