/*
 * Keeps the one audio device and the channels that play through it. A channel stores its own
 * settings and opens a device channel only when it first plays. Each device change raises a
 * generation number, and live_channel compares it with the one a channel was opened under, so an
 * id from a replaced device is never used on the new one.
 */
#include "platform/audio.hpp"

#include <algorithm>

#include "platform/null_audio.hpp"

namespace pellavo {

namespace {

struct DeviceSlot {
    std::unique_ptr<AudioDevice> device;
    // Starts above the 0 of an unopened channel, so the two never match.
    std::uint64_t generation = 1;
};

// Never destroyed: channels held by objects that outlive main() may still close theirs.
DeviceSlot& slot() {
    static DeviceSlot* s = new DeviceSlot;
    return *s;
}

}  // namespace

AudioDevice& audio_device() {
    auto& s = slot();
    if (!s.device) s.device = std::make_unique<NullAudioDevice>();
    return *s.device;
}

void set_audio_device(std::unique_ptr<AudioDevice> device) {
    auto& s = slot();
    // Null is swapped for a null device here, so audio_device() has something to return.
    s.device = device ? std::move(device) : std::make_unique<NullAudioDevice>();
    ++s.generation;
}

std::uint64_t audio_device_generation() { return slot().generation; }

double AudioClip::length() const { return empty() ? 0.0 : audio_device().clip_length(path_); }

AudioClip load_audio_clip(const std::string& path) {
    if (path.empty() || !audio_device().load(path)) return AudioClip();
    return AudioClip(path);
}

// --- AudioChannel ---------------------------------------------------------------------------

AudioChannel::~AudioChannel() { release(); }

AudioChannel::AudioChannel(AudioChannel&& o) noexcept
    : clip_(std::move(o.clip_)),
      volume_(o.volume_),
      pitch_(o.pitch_),
      loop_(o.loop_),
      mute_(o.mute_),
      id_(o.id_),
      generation_(o.generation_) {
    // The source forgets its id; otherwise its destructor would close the channel that now belongs
    // to this object.
    o.id_ = kNoChannel;
}

AudioChannel& AudioChannel::operator=(AudioChannel&& o) noexcept {
    if (this != &o) {
        // Our own channel is closed before its id is overwritten, or it would stay open on the
        // device.
        release();
        clip_ = std::move(o.clip_);
        volume_ = o.volume_;
        pitch_ = o.pitch_;
        loop_ = o.loop_;
        mute_ = o.mute_;
        id_ = o.id_;
        generation_ = o.generation_;
        o.id_ = kNoChannel;
    }
    return *this;
}

void AudioChannel::release() {
    // A stale id is dropped without a close, because the same number may name another owner's
    // channel on the new device.
    if (live_channel() != kNoChannel) audio_device().close_channel(id_);
    id_ = kNoChannel;
}

ChannelId AudioChannel::live_channel() const {
    return (id_ != kNoChannel && generation_ == audio_device_generation()) ? id_ : kNoChannel;
}

ChannelId AudioChannel::channel() {
    if (live_channel() == kNoChannel) {
        id_ = audio_device().open_channel();
        generation_ = audio_device_generation();
        auto& d = audio_device();
        // Mute is the one setting sent here, because play() passes volume, pitch and loop itself.
        d.set_mute(id_, mute_);
    }
    return id_;
}

void AudioChannel::set_clip(AudioClip clip) {
    // Setting the same clip again leaves it playing.
    if (clip == clip_) return;
    stop();
    clip_ = std::move(clip);
}

void AudioChannel::set_volume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (auto ch = live_channel(); ch != kNoChannel) audio_device().set_volume(ch, volume_);
}

void AudioChannel::set_pitch(float p) {
    pitch_ = p;
    if (auto ch = live_channel(); ch != kNoChannel) audio_device().set_pitch(ch, pitch_);
}

void AudioChannel::set_loop(bool l) {
    loop_ = l;
    if (auto ch = live_channel(); ch != kNoChannel) audio_device().set_loop(ch, loop_);
}

void AudioChannel::set_mute(bool m) {
    mute_ = m;
    if (auto ch = live_channel(); ch != kNoChannel) audio_device().set_mute(ch, mute_);
}

void AudioChannel::play() {
    auto ch = channel();
    if (clip_.empty()) {
        // Playing an empty clip still silences what the channel played before.
        audio_device().stop(ch);
        return;
    }
    audio_device().play(ch, clip_.path(), volume_, pitch_, loop_);
}

void AudioChannel::stop() {
    if (auto ch = live_channel(); ch != kNoChannel) audio_device().stop(ch);
}

bool AudioChannel::is_playing() const {
    auto ch = live_channel();
    return ch != kNoChannel && audio_device().is_playing(ch);
}

}  // namespace pellavo
