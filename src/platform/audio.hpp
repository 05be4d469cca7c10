#pragma once
// Audio as the game sees it: clips named by resource path, channels that play them, and one
// process-wide device behind them. The engine core has no sound hardware; the desktop host
// installs a real device, the headless host keeps the null device, which still keeps time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/object.hpp"

namespace pellavo {

// A sound resource named by its path under the assets dir, e.g. "SoundOgg/soundButton".
// An empty clip stands for "no clip" (a resource that was not found).
class AudioClip {
  public:
    AudioClip() = default;
    explicit AudioClip(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }
    bool empty() const { return path_.empty(); }
    explicit operator bool() const { return !empty(); }
    // Length in seconds at pitch 1, as the current device knows it.
    double length() const;
    friend bool operator==(const AudioClip&, const AudioClip&) = default;

  private:
    std::string path_;
};

using ChannelId = int;
inline constexpr ChannelId kNoChannel = -1;

// Pitch is a playback-rate factor: 2 plays an octave up and twice as fast. Devices clamp it.
inline constexpr float kMinPitch = 0.05f;
inline constexpr float kMaxPitch = 4.0f;

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual std::string_view name() const = 0;

    // Makes a clip ready to play (a device may read only what it needs to know, such as a file's
    // headers, and decode later); false when the resource does not exist or cannot be read.
    virtual bool load(const std::string& clip) = 0;
    // Seconds at pitch 1; 0 for an unknown clip.
    virtual double clip_length(const std::string& clip) const = 0;

    virtual ChannelId open_channel() = 0;
    virtual void close_channel(ChannelId ch) = 0;

    // Starts the clip from its beginning on the channel, replacing whatever it played.
    virtual void play(ChannelId ch, const std::string& clip, float volume, float pitch, bool loop) = 0;
    virtual void stop(ChannelId ch) = 0;
    virtual void set_volume(ChannelId ch, float volume) = 0;
    virtual void set_pitch(ChannelId ch, float pitch) = 0;
    virtual void set_loop(ChannelId ch, bool loop) = 0;
    // A muted channel goes on playing (and keeps time) without being heard.
    virtual void set_mute(ChannelId ch, bool mute) = 0;
    virtual bool is_playing(ChannelId ch) const = 0;

    // Advances playback time for devices that have no clock of their own.
    virtual void update(double /*dt*/) {}
};

// The process-wide device; the null device until a host installs another.
AudioDevice& audio_device();
// Installs a device (nullptr installs a fresh null device). Channels opened on the previous
// device reopen themselves on the new one the next time they are used.
void set_audio_device(std::unique_ptr<AudioDevice> device);
// Counts device changes, so channels can tell that theirs is gone.
std::uint64_t audio_device_generation();

// Loads a clip from the resources by path; an empty clip when it is not there.
AudioClip load_audio_clip(const std::string& path);

// One audio source: a clip with volume, pitch, loop and mute, played on a device channel.
class AudioChannel {
  public:
    AudioChannel() = default;
    ~AudioChannel();
    AudioChannel(const AudioChannel&) = delete;
    AudioChannel& operator=(const AudioChannel&) = delete;
    AudioChannel(AudioChannel&& o) noexcept;
    AudioChannel& operator=(AudioChannel&& o) noexcept;

    const AudioClip& clip() const { return clip_; }
    // Setting a clip does not start it; a different clip stops what was playing.
    void set_clip(AudioClip clip);
    float volume() const { return volume_; }
    void set_volume(float v);
    float pitch() const { return pitch_; }
    void set_pitch(float p);
    bool loop() const { return loop_; }
    void set_loop(bool l);
    bool mute() const { return mute_; }
    void set_mute(bool m);

    // Plays the clip from the start (nothing is heard for an empty clip).
    void play();
    void stop();
    bool is_playing() const;

  private:
    // The device channel, opened on the current device if needed; kNoChannel if the current
    // device is not the one it was opened on.
    ChannelId channel();
    ChannelId live_channel() const;
    void release();

    AudioClip clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool mute_ = false;
    ChannelId id_ = kNoChannel;
    std::uint64_t generation_ = 0;
};

// An audio channel as a component of a scene object: it goes with its object, and stops
// when the object is deactivated.
class AudioSource : public Component {
  public:
    const AudioClip& clip() const { return channel_.clip(); }
    void set_clip(AudioClip c) { channel_.set_clip(std::move(c)); }
    float volume() const { return channel_.volume(); }
    void set_volume(float v) { channel_.set_volume(v); }
    float pitch() const { return channel_.pitch(); }
    void set_pitch(float p) { channel_.set_pitch(p); }
    bool loop() const { return channel_.loop(); }
    void set_loop(bool l) { channel_.set_loop(l); }
    bool mute() const { return channel_.mute(); }
    void set_mute(bool m) { channel_.set_mute(m); }
    void play() { channel_.play(); }
    void stop() { channel_.stop(); }
    bool is_playing() const { return channel_.is_playing(); }

    void on_disable() override { channel_.stop(); }

  private:
    AudioChannel channel_;
};

}  // namespace pellavo
